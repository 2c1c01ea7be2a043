// Writing what a fit found.
#include "ensemble/FitAnalysis.h"

#include "calibrator/FitEvaluation.h"
#include "ensemble/FitProblem.h"
#include "ensemble/MemberResult.h"
#include "files/AtomicFile.h"
#include "files/ParamFile.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"

#include <cmath>
#include <stdexcept>

namespace kestrin {

std::string fitCsv(const std::vector<ParameterRange>& ranges, std::span<const double> best)
{
    std::string text = "parameter,value,lower,upper,from_lower_percent,from_upper_percent\n";
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const ParameterRange& range = ranges[i];
        const double width = range.second - range.first;
        text.append(range.symbol);
        for (const double number : {best[i], range.first, range.second, 100 * (best[i] - range.first) / width,
                                    100 * (range.second - best[i]) / width})
            text.append(",").append(shortestText(number));
        text.append("\n");
    }
    return text;
}

std::string evaluationsCsv(const std::vector<ParameterRange>& ranges,
                           const std::vector<FitEvaluationRecord>& evaluations)
{
    std::string text = "generation,member";
    for (const ParameterRange& range : ranges)
        text.append(",").append(range.symbol);
    text += ",objective,status\n";
    for (const FitEvaluationRecord& evaluation : evaluations) {
        text.append(std::to_string(evaluation.generation)).append(",").append(std::to_string(evaluation.member));
        for (const double value : evaluation.values)
            text.append(",").append(shortestText(value));
        text.append(",").append(shortestText(evaluation.objective)).append(evaluation.ok ? ",ok\n" : ",failed\n");
    }
    return text;
}

FitAnalysis analyseFit(const FitFolder& folder, FitProblem& problem, const FitGenerations& generations)
{
    const GenerationalSearch& search = generations.search();
    if (search.best().empty() || !std::isfinite(search.bestValue()))
        throw std::runtime_error(folder.path() + ": the fit has no evaluation that ran to its end yet; run it first.");
    FitAnalysis analysis;
    const auto write = [&](const std::string& name, const std::string& text) {
        writeFileAtomically(folder.file(name), text);
        analysis.written.push_back(name);
    };
    write("fit.csv", fitCsv(folder.ranges(), search.best()));
    write("evaluations.csv", evaluationsCsv(folder.ranges(), generations.history(problem.measureCount())));

    const std::vector<int> indices = folder.paramIndices();
    FitEvaluation evaluation(problem.treatments(), indices);
    SimulatedSeries simulated;
    evaluation.objective(problem.objective(), search.best(), simulated);
    if (!evaluation.failure().empty())
        throw std::runtime_error("The run at the best values failed: " + evaluation.failure());
    analysis.statistics = fitStatisticsTable(problem.objective().series(), simulated);
    write("fit-statistics.csv", fitStatisticsCsv(analysis.statistics));

    for (std::size_t i = 0; i < indices.size(); ++i)
        ParamArray[indices[i]].value = search.best()[i];
    WriteParamFile(folder.file("best.par"), ModelDef.numparam, ParamArray, search.bestValue(), problem.startStates(),
                   ModelDef.numstate);
    analysis.written.push_back("best.par");
    return analysis;
}

} // namespace kestrin
