// SPDX-License-Identifier: GPL-3.0-or-later
// Writing an ensemble's results and indices.
#include "ensemble/EnsembleAnalysis.h"

#include "ensemble/EnsembleNetcdf.h"
#include "ensemble/MemberResult.h"
#include "ensemble/MorrisIndices.h"
#include "ensemble/OneAtATimeIndices.h"
#include "ensemble/PartialRankCorrelations.h"
#include "ensemble/SobolIndices.h"
#include "files/AtomicFile.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <map>
#include <optional>

namespace kestrin {

namespace {

// %.8e without the locale: 1.23456789e+00.
std::string eightDigits(double value)
{
    // Gives every NaN the same text; to_chars may write a sign in front of it.
    if (std::isnan(value))
        return "nan";
    // The longest finite result, such as -1.23456789e-300, has 16 characters, so the conversion
    // has room to spare and its error code need not be read.
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 8);
    return std::string(buffer, result.ptr);
}

// Quotes a field only when a comma, a quote or a line feed would break the row, and doubles the
// quotes inside it: a,"b" becomes "a,""b""".
std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}


// Throws unless the list is as long as the folder's member count and each entry holds a result. A
// failed run counts as a result here. indicesOfMeasure relies on this when it dereferences the
// entries without a test.
void refuseMissingMembers(const EnsembleFolder& folder, const std::vector<std::optional<MemberHead>>& members)
{
    const auto missing = static_cast<std::size_t>(std::count(members.begin(), members.end(), std::nullopt));
    if (missing > 0 || members.size() != folder.memberCount())
        throw AnalysisRefused(std::to_string(missing) + " of " + std::to_string(folder.memberCount())
                              + " members have no result yet; run them first (ostrel-ensemble run " + folder.path() + ").");
}

// An uncertainty ensemble's rows of a measure: its spread, then its indices.
std::vector<SensitivityIndex> withSpread(const MeasureIndices& measure)
{
    const MeasureSpread& spread = measure.spread;
    std::vector<SensitivityIndex> rows{{"", "mean", spread.mean, spread.meanLow, spread.meanHigh},
                                       {"", "sd", spread.deviation, NAN, NAN}};
    for (std::size_t q = 0; q < spread.quantiles.size(); ++q) {
        std::string name = "q";
        name += shortestText(kSeriesQuantiles[q]); // appended rather than "q" + text, which GCC 12 warns of
        rows.push_back({"", std::move(name), spread.quantiles[q], NAN, NAN});
    }
    rows.insert(rows.end(), measure.indices.begin(), measure.indices.end());
    return rows;
}

} // namespace

std::vector<std::string> groupedFailures(const std::vector<std::string>& messages)
{
    // The map orders the lines by message text, not by count or member order, so the messages b,
    // a, b give "1 x a" and then "2 x b".
    std::map<std::string, std::size_t> counts;
    for (const std::string& message : messages)
        ++counts[message];
    std::vector<std::string> lines;
    for (const auto& [message, count] : counts)
        lines.push_back(std::to_string(count) + " x " + message);
    return lines;
}

MeasureIndices indicesOfMeasure(const EnsembleFolder& folder, const std::vector<std::optional<MemberHead>>& members,
                                std::size_t measure, std::vector<std::string>& notes)
{
    const EnsembleSetup& setup = folder.setup();
    refuseMissingMembers(folder, members);
    const bool sobol = setup.method == EnsembleMethod::Sobol;
    const bool morris = setup.method == EnsembleMethod::Morris;
    const bool oneAtATime = setup.method == EnsembleMethod::OneAtATime;
    const bool uncertainty = !sobol && !morris && !oneAtATime;
    const Factors& factors = folder.factors();
    const UnitDesign unit = morris ? unitDesignOf(setup, factors) : UnitDesign{};
    // One-at-a-time runs share their median run, so their failures are counted by run; an
    // uncertainty ensemble's members stand alone.
    const std::size_t blockSize = oneAtATime || uncertainty ? 1
        : members.size() / std::max<std::size_t>(sobol ? setup.baseSamples : setup.trajectories, 1);
    const std::size_t k = measure;
    std::vector<double> outputs;
    outputs.reserve(members.size());
    for (const std::optional<MemberHead>& row : members)
        outputs.push_back(row->ok && k < row->measures.size() ? row->measures[k] : NAN);
    // Latin hypercube and Monte Carlo columns are drawn one per parameter, groups or not.
    std::vector<std::string> parameters;
    for (const ParameterRange& range : folder.ranges())
        parameters.push_back(range.symbol);
    const IndexEstimates estimates = sobol ? sobolIndices(factors, outputs, setup.secondOrder, setup.resamples, setup.seed)
        : morris     ? morrisIndices(factors, unit, outputs, setup.resamples, setup.seed)
        : oneAtATime ? oneAtATimeIndices(factors, folder.ranges(), folder.values(), outputs)
                     : partialRankCorrelations(folder.values(), parameters, outputs);
    const std::size_t blocks = estimates.blocksUsed + estimates.blocksDropped;
    const std::string blockName = sobol ? "base points" : morris ? "trajectories" : oneAtATime ? "factors" : "members";
    std::string note;
    if (estimates.blocksDropped > 0) {
        std::vector<std::string> messages;
        for (std::size_t b = 0; b < (oneAtATime || uncertainty ? members.size() : blocks); ++b) {
            bool counted = false;
            for (std::size_t r = b * blockSize; r < (b + 1) * blockSize && !counted; ++r)
                if (!std::isfinite(outputs[r])) {
                    messages.push_back(members[r]->ok ? "no output line in the measure's period" : members[r]->message);
                    counted = true;
                }
        }
        note = setup.measures[k] + ": " + std::to_string(estimates.blocksDropped) + " of " + std::to_string(blocks) + " "
               + blockName + " dropped for failed members:";
        for (const std::string& line : groupedFailures(messages))
            note += "\n  " + line;
        notes.push_back(note);
    }
    if (uncertainty && estimates.blocksUsed < parameters.size() + 3)
        notes.push_back(setup.measures[k] + ": partial rank correlations of " + std::to_string(parameters.size())
                        + " parameters need at least " + std::to_string(parameters.size() + 3) + " members with a value, not "
                        + std::to_string(estimates.blocksUsed) + ".");
    if (estimates.blocksUsed * 2 < blocks)
        throw AnalysisRefused(setup.measures[k] + ": only " + std::to_string(estimates.blocksUsed) + " of "
                              + std::to_string(blocks) + " " + blockName
                              + " are complete, fewer than half; the indices would not be reliable.\n" + note);
    return {setup.measures[k], estimates.indices, measureSpread(outputs)};
}

AnalysisSummary ensembleIndices(const EnsembleFolder& folder, const std::vector<std::optional<MemberHead>>& members)
{
    AnalysisSummary summary;
    refuseMissingMembers(folder, members);
    for (std::size_t k = 0; k < folder.setup().measures.size(); ++k)
        summary.measures.push_back(indicesOfMeasure(folder, members, k, summary.notes));
    return summary;
}

std::string formatIndicesTable(const EnsembleSetup& setup, const AnalysisSummary& summary)
{
    const bool uncertainty = setup.method == EnsembleMethod::LatinHypercube || setup.method == EnsembleMethod::MonteCarlo;
    std::string indices = "measure,parameter,method,index,value,low,high\n";
    for (const MeasureIndices& measure : summary.measures)
        for (const SensitivityIndex& index : uncertainty ? withSpread(measure) : measure.indices)
            indices += csvField(measure.measure) + "," + csvField(index.factor) + "," + std::string(methodName(setup.method))
                       + "," + index.index + "," + shortestText(index.value) + "," + shortestText(index.low) + ","
                       + shortestText(index.high) + "\n";
    return indices;
}

std::string formatMembersTable(const EnsembleFolder& folder, const std::vector<std::optional<MemberHead>>& members)
{
    const EnsembleSetup& setup = folder.setup();
    std::string table = "member";
    for (const ParameterRange& range : folder.ranges())
        table.append(",").append(csvField(range.symbol));
    table += ",status,message,stop_time";
    for (const std::string& measure : setup.measures)
        table.append(",").append(csvField(measure));
    table += "\n";
    for (std::size_t m = 0; m < members.size(); ++m) {
        const std::optional<MemberHead>& row = members[m];
        table += std::to_string(m + 1);
        for (double value : folder.values().row(m))
            table.append(",").append(shortestText(value));
        if (!row) {
            table += ",missing,,nan";
            for (std::size_t k = 0; k < setup.measures.size(); ++k)
                table += ",nan";
        } else {
            table += std::string(row->ok ? ",ok," : ",failed,") + csvField(row->message) + "," + shortestText(row->stopTime);
            for (std::size_t k = 0; k < setup.measures.size(); ++k)
                table.append(",").append(shortestText(row->ok && k < row->measures.size() ? row->measures[k] : NAN));
        }
        table += "\n";
    }
    return table;
}

AnalysisSummary analyseEnsemble(const EnsembleFolder& folder)
{
    std::vector<std::optional<MemberHead>> members;
    members.reserve(folder.memberCount());
    for (std::size_t m = 1; m <= folder.memberCount(); ++m) {
        // A member counts only with its series checked too, as the NetCDF file takes them.
        if (!folder.setup().series.empty())
            hasCompleteResult(folder, m);
        members.push_back(loadMemberHead(folder, m));
    }
    const AnalysisSummary summary = ensembleIndices(folder, members);

    std::string x;
    std::string y;
    for (std::size_t m = 0; m < members.size(); ++m) {
        const auto values = folder.values().row(m);
        for (std::size_t c = 0; c < values.size(); ++c)
            x.append(c == 0 ? "" : " ").append(eightDigits(values[c]));
        const MemberHead& row = *members[m];
        for (std::size_t k = 0; k < folder.setup().measures.size(); ++k)
            y.append(k == 0 ? "" : " ").append(shortestText(row.ok && k < row.measures.size() ? row.measures[k] : NAN));
        x += "\n";
        y += "\n";
    }
    writeFileAtomically(folder.file("indices.csv"), formatIndicesTable(folder.setup(), summary));
    writeFileAtomically(folder.file("members.csv"), formatMembersTable(folder, members));
    writeFileAtomically(folder.file("X.txt"), x);
    writeFileAtomically(folder.file("Y.txt"), y);
    return summary;
}

} // namespace kestrin
