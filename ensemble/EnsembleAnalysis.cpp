// Writing an ensemble's results and indices.
#include "ensemble/EnsembleAnalysis.h"

#include "ensemble/MemberResult.h"
#include "ensemble/MorrisIndices.h"
#include "ensemble/OneAtATimeIndices.h"
#include "ensemble/SobolIndices.h"
#include "files/AtomicFile.h"

#include <charconv>
#include <cmath>
#include <map>

namespace kestrin {

namespace {

// %.8e without the locale: 1.23456789e+00.
std::string eightDigits(double value)
{
    if (std::isnan(value))
        return "nan";
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 8);
    return std::string(buffer, result.ptr);
}

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

struct MemberRow {
    bool ok;
    std::string message;
    double stopTime;
    std::vector<double> measures;
};

} // namespace

std::vector<std::string> groupedFailures(const std::vector<std::string>& messages)
{
    std::map<std::string, std::size_t> counts;
    for (const std::string& message : messages)
        ++counts[message];
    std::vector<std::string> lines;
    for (const auto& [message, count] : counts)
        lines.push_back(std::to_string(count) + " x " + message);
    return lines;
}

AnalysisSummary analyseEnsemble(const EnsembleFolder& folder)
{
    const EnsembleSetup& setup = folder.setup();
    const std::size_t members = folder.memberCount();
    std::vector<MemberRow> rows;
    rows.reserve(members);
    std::size_t missing = 0;
    for (std::size_t m = 1; m <= members; ++m) {
        std::optional<MemberResult> result = loadMemberResult(folder.path(), m);
        if (!result) {
            ++missing;
            continue;
        }
        result->measures.resize(setup.measures.size(), NAN);
        rows.push_back({result->ok, std::move(result->message), result->stopTime, std::move(result->measures)});
    }
    if (missing > 0)
        throw AnalysisRefused(std::to_string(missing) + " of " + std::to_string(members)
                              + " members have no result yet; run them first (ostrel-ensemble run " + folder.path() + ").");

    AnalysisSummary summary;
    const bool sobol = setup.method == EnsembleMethod::Sobol;
    const bool morris = setup.method == EnsembleMethod::Morris;
    const bool oneAtATime = setup.method == EnsembleMethod::OneAtATime;
    if (sobol || morris || oneAtATime) {
        const Factors& factors = folder.factors();
        const UnitDesign unit = morris ? unitDesignOf(setup, factors) : UnitDesign{};
        // One-at-a-time runs share their median run, so their failures are counted by run.
        const std::size_t blockSize = oneAtATime ? 1
            : rows.size() / std::max<std::size_t>(sobol ? setup.baseSamples : setup.trajectories, 1);
        for (std::size_t k = 0; k < setup.measures.size(); ++k) {
            std::vector<double> outputs;
            for (const MemberRow& row : rows)
                outputs.push_back(row.ok ? row.measures[k] : NAN);
            const IndexEstimates estimates = sobol ? sobolIndices(factors, outputs, setup.secondOrder, setup.resamples, setup.seed)
                : morris ? morrisIndices(factors, unit, outputs, setup.resamples, setup.seed)
                         : oneAtATimeIndices(factors, folder.ranges(), folder.values(), outputs);
            const std::size_t blocks = estimates.blocksUsed + estimates.blocksDropped;
            const std::string blockName = sobol ? "base points" : morris ? "trajectories" : "factors";
            if (estimates.blocksDropped > 0) {
                std::vector<std::string> messages;
                for (std::size_t b = 0; b < (oneAtATime ? rows.size() : blocks); ++b) {
                    bool counted = false;
                    for (std::size_t r = b * blockSize; r < (b + 1) * blockSize && !counted; ++r)
                        if (!std::isfinite(outputs[r])) {
                            messages.push_back(rows[r].ok ? "no output line in the measure's period" : rows[r].message);
                            counted = true;
                        }
                }
                std::string note = setup.measures[k] + ": " + std::to_string(estimates.blocksDropped) + " of "
                                   + std::to_string(blocks) + " " + blockName + " dropped for failed members:";
                for (const std::string& line : groupedFailures(messages))
                    note += "\n  " + line;
                summary.notes.push_back(note);
            }
            if (estimates.blocksUsed * 2 < blocks)
                throw AnalysisRefused(setup.measures[k] + ": only " + std::to_string(estimates.blocksUsed) + " of "
                                      + std::to_string(blocks) + " " + blockName
                                      + " are complete, fewer than half; the indices would not be reliable.\n"
                                      + (summary.notes.empty() ? "" : summary.notes.back()));
            summary.measures.push_back({setup.measures[k], estimates.indices});
        }
    }

    std::string indices = "measure,parameter,method,index,value,low,high\n";
    for (const MeasureIndices& measure : summary.measures)
        for (const SensitivityIndex& index : measure.indices)
            indices += csvField(measure.measure) + "," + csvField(index.factor) + "," + std::string(methodName(setup.method))
                       + "," + index.index + "," + shortestText(index.value) + "," + shortestText(index.low) + ","
                       + shortestText(index.high) + "\n";

    std::string table = "member";
    for (const ParameterRange& range : folder.ranges())
        table += "," + csvField(range.symbol);
    table += ",status,message,stop_time";
    for (const std::string& measure : setup.measures)
        table += "," + csvField(measure);
    table += "\n";
    std::string x;
    std::string y;
    for (std::size_t m = 0; m < rows.size(); ++m) {
        const MemberRow& row = rows[m];
        const auto values = folder.values().row(m);
        table += std::to_string(m + 1);
        for (std::size_t c = 0; c < values.size(); ++c) {
            table += "," + shortestText(values[c]);
            x += (c == 0 ? "" : " ") + eightDigits(values[c]);
        }
        table += std::string(row.ok ? ",ok," : ",failed,") + csvField(row.message) + "," + shortestText(row.stopTime);
        for (std::size_t k = 0; k < row.measures.size(); ++k) {
            table += "," + shortestText(row.ok ? row.measures[k] : NAN);
            y += (k == 0 ? "" : " ") + shortestText(row.ok ? row.measures[k] : NAN);
        }
        table += "\n";
        x += "\n";
        y += "\n";
    }
    writeFileAtomically(folder.file("indices.csv"), indices);
    writeFileAtomically(folder.file("members.csv"), table);
    writeFileAtomically(folder.file("X.txt"), x);
    writeFileAtomically(folder.file("Y.txt"), y);
    return summary;
}

} // namespace kestrin
