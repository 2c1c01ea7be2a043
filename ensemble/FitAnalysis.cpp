// SPDX-License-Identifier: GPL-3.0-or-later
// Writing what a fit found.
#include "ensemble/FitAnalysis.h"

#include "ensemble/FitProblem.h"
#include "ensemble/FitSeriesNetcdf.h"
#include "ensemble/PredictiveNetcdf.h"
#include "ensemble/MemberResult.h"
#include "files/AtomicFile.h"
#include "files/ParamFile.h"
#include "model/ModelGlobalsKept.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace kestrin {

BoundDistances boundDistances(const ParameterRange& range, double value)
{
    const double width = range.second - range.first;
    // The two distances add up to 100: the value 3 in a range from 2 to 6 gives 25 and 75. A value
    // outside the range makes one of them negative. The range must have a width other than zero.
    return {100 * (value - range.first) / width, 100 * (range.second - value) / width};
}

std::string fitCsv(const std::vector<ParameterRange>& ranges, std::span<const double> best)
{
    std::string text = "parameter,value,lower,upper,from_lower_percent,from_upper_percent\n";
    // The rows follow the ranges, so `best` needs at least one value per range; values after
    // those, such as fitted errors, get no row here.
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

std::string evaluationsCsv(const std::vector<FactorPrior>& factors, bool sampler,
                           const std::vector<FitEvaluationRecord>& evaluations)
{
    std::string text = sampler ? "chain,run" : "generation,member";
    for (const FactorPrior& factor : factors)
        text.append(",").append(factor.name);
    text.append(sampler ? ",log_likelihood" : ",objective").append(",status\n");
    for (const FitEvaluationRecord& evaluation : evaluations) {
        // The column order follows the heading: generation 4 of member 1 begins "4,1" for an
        // optimiser and "1,4" for a sampler, whose chain is the record's member.
        const std::size_t first = sampler ? evaluation.member : evaluation.generation;
        const std::size_t second = sampler ? evaluation.generation : evaluation.member;
        text.append(std::to_string(first)).append(",").append(std::to_string(second));
        for (const double value : evaluation.values)
            text.append(",").append(shortestText(value));
        text.append(",").append(shortestText(evaluation.objective)).append(evaluation.ok ? ",ok\n" : ",failed\n");
    }
    return text;
}

namespace {

// The draws after burn-in, generation by generation and chain by chain, as posterior.csv.
std::vector<const ChainSample*> posteriorDraws(const DreamZs& sampler, std::size_t burnIn)
{
    std::vector<const ChainSample*> draws;
    // Samples lie generation by generation with one per chain, so burnIn counts generations and is
    // multiplied by the chains: 50 generations of 3 chains skip the first 150 samples. The
    // pointers refer to the sampler's own samples and hold only while these stay in place.
    for (std::size_t i = burnIn * sampler.chainCount(); i < sampler.samples().size(); ++i)
        draws.push_back(&sampler.samples()[i]);
    return draws;
}

// The first of the draws with the highest log-likelihood + log-prior.
const ChainSample* highestDensity(const std::vector<const ChainSample*>& draws)
{
    const ChainSample* best = nullptr;
    for (const ChainSample* draw : draws) {
        const double density = draw->logLikelihood + draw->logPrior;
        // A draw whose density is infinite or not a number is passed over, so the result is null
        // when no draw has a finite one. The strict comparison keeps the earliest of equal draws.
        if (std::isfinite(density) && (!best || density > best->logLikelihood + best->logPrior))
            best = draw;
    }
    return best;
}

// The measurement error's deviates come from a generator of their own, seeded from the fit's.
constexpr std::uint64_t kPredictiveSeedMix = 0x9e3779b97f4a7c15;

// fit-statistics-best.csv and best.par at the best draw; ParamArray stays as it was.
void writeBestDraw(const FitFolder& folder, FitProblem& problem, const ChainSample& best, FitAnalysis& analysis)
{
    const std::vector<int> indices = folder.paramIndices();
    analysis.bestDraw = best.x;
    analysis.bestLogDensity = best.logLikelihood + best.logPrior;
    // Run before either file is written, so a failed run leaves no new statistics or parameter
    // file for this draw.
    const MemberResult atBest = problem.evaluate(indices, best.x);
    if (!atBest.ok)
        throw std::runtime_error("The run at the best draw failed: " + atBest.message);
    analysis.bestStatistics = fitStatisticsTable(problem.series(), problem.simulatedOf(atBest.measures));
    writeFileAtomically(folder.file("fit-statistics-best.csv"), fitStatisticsCsv(analysis.bestStatistics));
    std::vector<double> kept;
    // WriteParamFile takes its values from ParamArray, so the draw's values must stand there
    // during the call. This object lives until the function returns, after the write.
    const ParamValuesSet atBestDraw(indices, best.x, kept);
    // A sampler's draw has no objective to record, so 0.0 goes where an optimiser's file gets its
    // best objective.
    WriteParamFile(folder.file("best.par"), ModelDef.numparam, ParamArray, 0.0, problem.startStates(),
                   ModelDef.numstate);
}

// predictive-coverage.csv and posterior-predictive.nc of the draws, thinned, on the days of
// `daily` (the posterior medians' runs).
void writePredictive(const FitFolder& folder, FitProblem& problem, const std::vector<const ChainSample*>& draws,
                     const std::vector<MeasuredTreatments::DailyValues>& daily, const FitAnalysisOptions& options,
                     FitAnalysis& analysis)
{
    // The days of each treatment, in the order of `daily`, so that the predictive runs are taken
    // on the same days as the medians' runs in fit-series.nc.
    std::vector<std::vector<double>> grid;
    for (const MeasuredTreatments::DailyValues& one : daily)
        grid.push_back(one.days);
    std::vector<std::vector<double>> chosen;
    // The thinning yields positions in `draws`, not draws. Whole value vectors are copied, the
    // fitted errors included, because the predictive needs each draw's own errors as well as its
    // parameters.
    for (const std::size_t d : evenlyThinned(draws.size(), options.predictiveDraws))
        chosen.push_back(draws[d]->x);
    const std::vector<int> indices = folder.paramIndices();
    const PredictiveRuns runs = runPredictiveDraws(problem.treatments(), indices, chosen, std::move(grid), options.jobs);
    // The XOR with a constant other than zero gives a seed that differs from the fit's, yet the
    // same fit seed gives the same deviates at each analysis.
    const std::uint64_t seed = folder.setup().seed ^ kPredictiveSeedMix;
    // Each chosen vector has the parameters' values first and the fitted errors' after them;
    // indices.size() is where the first part ends.
    analysis.predictive = posteriorPredictive(runs, chosen, indices.size(), problem.likelihoodErrors(), seed);
    analysis.coverage = predictiveCoverage(problem.series(), analysis.predictive);
    writeFileAtomically(folder.file("predictive-coverage.csv"), predictiveCoverageCsv(analysis.coverage));

    PredictiveProvenance provenance;
    provenance.posteriorDraws = draws.size();
    provenance.mostDraws = options.predictiveDraws;
    char mix[24];
    // to_chars writes no closing null, so the string below is built from the start of the buffer
    // to the returned end. Base 16 needs at most 16 of the 24 characters.
    const auto mixEnd = std::to_chars(mix, mix + sizeof mix, kPredictiveSeedMix, 16).ptr;
    provenance.seed = "the fit's seed " + std::to_string(folder.setup().seed) + " XOR 0x" + std::string(mix, mixEnd)
                      + " (" + std::to_string(seed) + ")";
    writePredictiveNetcdf(folder.file("posterior-predictive.nc"), problem.series(), analysis.predictive,
                          analysis.coverage, provenance);
}

} // namespace

// The order of the steps matters because they share ParamArray. The best draw is handled first,
// since it only borrows the array; then the values the results are shown at are run and stored in
// it, and the parameter file and the daily runs are made from there. The predictive comes last, as
// it needs the days of those daily runs.
FitAnalysis analyseFit(const FitFolder& folder, FitProblem& problem, const FitGenerations& generations,
                       const FitAnalysisOptions& options)
{
    const GenerationalSearch& search = generations.search();
    // Checked before the first file is written, so a fit without results leaves the folder as it
    // was.
    if (search.best().empty() || !std::isfinite(search.bestValue()))
        throw std::runtime_error(folder.path() + ": the fit has no evaluation that ran to its end yet; run it first.");
    FitAnalysis analysis;
    // A name is listed only once its file is written. Files written by other functions do not pass
    // through here and are added to the list by hand after each call.
    const auto write = [&](const std::string& name, const std::string& text) {
        writeFileAtomically(folder.file(name), text);
        analysis.written.push_back(name);
    };
    // Null for an optimiser; every later choice between the two kinds of fit rests on this
    // pointer.
    const auto* dream = dynamic_cast<const DreamSearch*>(&search);
    write("evaluations.csv",
          evaluationsCsv(generations.factors(), dream != nullptr, generations.history(problem.measureCount())));
    // The values the statistics and the parameter file are made of: the parameters', then the
    // fitted errors'.
    std::vector<double> values = search.best();
    std::vector<const ChainSample*> draws;
    if (dream) {
        // One burn-in serves the draws, posterior.csv and the summary, so that the medians, the
        // best draw and the predictive all describe the same part of the chains.
        const std::size_t burnIn = halfOfTheChains(dream->sampler());
        draws = posteriorDraws(dream->sampler(), burnIn);
        analysis.posteriorDraws = draws.size();
        write("chains.csv", chainsCsv(dream->sampler()));
        write("posterior.csv", chainsCsv(dream->sampler(), burnIn));
        analysis.posterior = posteriorSummary(dream->sampler(), burnIn);
        analysis.convergence = convergenceText(analysis.posterior);
        write("posterior-summary.csv", posteriorSummaryCsv(analysis.posterior));
        // Each factor's median is taken on its own, so the combination need not be a point that a
        // chain visited, and it gets a run of its own below.
        for (std::size_t i = 0; i < values.size() && i < analysis.posterior.size(); ++i)
            values[i] = analysis.posterior[i].q50;
    } else {
        write("fit.csv", fitCsv(folder.ranges(), values));
    }

    // Null for an optimiser, and for a sampler without a draw of finite density; these two files
    // are then not written and bestDraw stays empty.
    if (const ChainSample* best = dream ? highestDensity(draws) : nullptr) {
        writeBestDraw(folder, problem, *best, analysis);
        analysis.written.insert(analysis.written.end(), {"fit-statistics-best.csv", "best.par"});
    }

    const std::vector<int> indices = folder.paramIndices();
    // `values` can be longer than `indices`: the fitted errors follow the parameters. A failed run
    // throws here, with the files written so far left in the folder.
    const MemberResult result = problem.evaluate(indices, values);
    if (!result.ok)
        throw std::runtime_error("The run at the " + std::string(dream ? "posterior medians" : "best values")
                                 + " failed: " + result.message);
    analysis.statistics = fitStatisticsTable(problem.series(), problem.simulatedOf(result.measures));
    write("fit-statistics.csv", fitStatisticsCsv(analysis.statistics));

    // Only the parameters go into ParamArray, the fitted errors having no index there. They are
    // not put back: WriteParamFile and simulateDaily below get no values as arguments and depend
    // on these.
    for (std::size_t i = 0; i < indices.size(); ++i)
        ParamArray[indices[i]].value = values[i];
    // For a sampler best.par already names the best draw's file, so the medians need another name.
    const std::string parFile = dream ? "posterior.par" : "best.par";
    WriteParamFile(folder.file(parFile), ModelDef.numparam, ParamArray, dream ? 0.0 : search.bestValue(),
                   problem.startStates(), ModelDef.numstate);
    analysis.written.push_back(parFile);

    const std::string seriesFile = "fit-series.nc";
    const std::vector<MeasuredTreatments::DailyValues> daily = problem.treatments().simulateDaily();
    writeFitSeriesNetcdf(folder.file(seriesFile),
                         std::string("Measured states at the fit's ") + (dream ? "posterior medians" : "best values"),
                         problem.series(), daily);
    analysis.written.push_back(seriesFile);
    // An optimiser has no posterior draws to run, so its analysis is complete here.
    if (!dream)
        return analysis;

    writePredictive(folder, problem, draws, daily, options, analysis);
    analysis.written.insert(analysis.written.end(), {"predictive-coverage.csv", "posterior-predictive.nc"});
    return analysis;
}

} // namespace kestrin
