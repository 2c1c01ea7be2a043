// SPDX-License-Identifier: GPL-3.0-or-later
// Writing what a fit found.
#include "ensemble/FitAnalysis.h"

#include "ensemble/FitProblem.h"
#include "ensemble/FitSeriesNetcdf.h"
#include "ensemble/MemberResult.h"
#include "files/AtomicFile.h"
#include "files/ParamFile.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"

#include <cmath>
#include <stdexcept>

namespace kestrin {

BoundDistances boundDistances(const ParameterRange& range, double value)
{
    const double width = range.second - range.first;
    return {100 * (value - range.first) / width, 100 * (range.second - value) / width};
}

std::string fitCsv(const std::vector<ParameterRange>& ranges, std::span<const double> best)
{
    std::string text = "parameter,value,lower,upper,from_lower_percent,from_upper_percent\n";
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const ParameterRange& range = ranges[i];
        const BoundDistances distances = boundDistances(range, best[i]);
        text.append(range.symbol);
        for (const double number : {best[i], range.first, range.second, distances.fromLower, distances.fromUpper})
            text.append(",").append(shortestText(number));
        text.append("\n");
    }
    return text;
}

std::string evaluationsCsv(const std::vector<FactorPrior>& factors, const std::string& valueName,
                           const std::vector<FitEvaluationRecord>& evaluations)
{
    std::string text = "generation,member";
    for (const FactorPrior& factor : factors)
        text.append(",").append(factor.name);
    text.append(",").append(valueName).append(",status\n");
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
    const auto* dream = dynamic_cast<const DreamSearch*>(&search);
    write("evaluations.csv", evaluationsCsv(generations.factors(), dream ? "log_likelihood" : "objective",
                                            generations.history(problem.measureCount())));
    // The values the statistics and the parameter file are made of: the parameters', then the
    // fitted errors'.
    std::vector<double> values = search.best();
    if (dream) {
        const std::size_t burnIn = halfOfTheChains(dream->sampler());
        write("chains.csv", chainsCsv(dream->sampler()));
        write("posterior.csv", chainsCsv(dream->sampler(), burnIn));
        analysis.posterior = posteriorSummary(dream->sampler(), burnIn);
        analysis.convergence = convergenceText(analysis.posterior);
        write("posterior-summary.csv", posteriorSummaryCsv(analysis.posterior));
        for (std::size_t i = 0; i < values.size() && i < analysis.posterior.size(); ++i)
            values[i] = analysis.posterior[i].q50;
    } else {
        write("fit.csv", fitCsv(folder.ranges(), values));
    }

    const std::vector<int> indices = folder.paramIndices();
    const MemberResult result = problem.evaluate(indices, values);
    if (!result.ok)
        throw std::runtime_error("The run at the " + std::string(dream ? "posterior medians" : "best values")
                                 + " failed: " + result.message);
    analysis.statistics = fitStatisticsTable(problem.series(), problem.simulatedOf(result.measures));
    write("fit-statistics.csv", fitStatisticsCsv(analysis.statistics));

    for (std::size_t i = 0; i < indices.size(); ++i)
        ParamArray[indices[i]].value = values[i];
    const std::string parFile = dream ? "posterior.par" : "best.par";
    WriteParamFile(folder.file(parFile), ModelDef.numparam, ParamArray, dream ? 0.0 : search.bestValue(),
                   problem.startStates(), ModelDef.numstate);
    analysis.written.push_back(parFile);

    const std::string seriesFile = "fit-series.nc";
    writeFitSeriesNetcdf(folder.file(seriesFile),
                         std::string("Measured states at the fit's ") + (dream ? "posterior medians" : "best values"),
                         problem.series(), problem.treatments().simulateDaily());
    analysis.written.push_back(seriesFile);
    return analysis;
}

} // namespace kestrin
