// SPDX-License-Identifier: GPL-3.0-or-later
// What a fit's folder says once run: the best values and their distance from the bounds
// (fit.csv), every evaluation (evaluations.csv), the fit statistics of every measurement at the
// best values (fit-statistics.csv), a parameter file with the best values (best.par), and the
// measured states over time at the best values with the measured points (fit-series.nc); for a
// sampler also the posterior, its predictive (posterior-predictive.nc) and its coverage.
#pragma once

#include "ensemble/FitFolder.h"
#include "ensemble/FitGenerations.h"
#include "ensemble/PosteriorPredictive.h"
#include "ensemble/ParameterRange.h"
#include "fitting/FitStatisticsTable.h"
#include "fitting/PosteriorSummary.h"

#include <span>
#include <string>
#include <vector>

namespace kestrin {

class FitProblem;

// A value's distance from its range's lower and upper bound, in percent of the range.
struct BoundDistances {
    double fromLower = 0.0;
    double fromUpper = 0.0;
};
BoundDistances boundDistances(const ParameterRange& range, double value);

// fit.csv: parameter,value,lower,upper,from_lower_percent,from_upper_percent; the distances in
// percent of the range, so a value at a bound (0) stands out.
std::string fitCsv(const std::vector<ParameterRange>& ranges, std::span<const double> best);

// evaluations.csv: generation,member, the factors' names, then the objective and status; a
// sampler's begin chain,run (its records' member and generation) and have the log_likelihood.
std::string evaluationsCsv(const std::vector<FactorPrior>& factors, bool sampler,
                           const std::vector<FitEvaluationRecord>& evaluations);

struct FitAnalysisOptions {
    std::size_t predictiveDraws = kPredictiveDraws; // the most posterior draws the predictive runs
    int jobs = 1;                                   // worker processes for the predictive's runs
};

struct FitAnalysis {
    std::vector<FitStatisticsRow> statistics; // at the best values, or the posterior medians
    std::vector<FactorSummary> posterior;     // a sampler's
    std::string convergence;                  // a sampler's, in words
    // A sampler's best draw: the highest posterior density (log-likelihood + log-prior) after
    // burn-in, its values and the statistics there.
    std::vector<double> bestDraw;
    double bestLogDensity = 0.0;
    std::vector<FitStatisticsRow> bestStatistics;
    std::size_t posteriorDraws = 0; // a sampler's draws after burn-in
    PosteriorPredictive predictive; // of a sampler's posterior draws
    std::vector<CoverageRow> coverage;
    std::vector<std::string> written; // the files' names
};

// Writes the files above into the folder, each beside and renamed; for a sampler chains.csv,
// posterior.csv (the draws after burn-in: the first half of the generations),
// posterior-summary.csv (of the same draws) and posterior.par (the posterior medians) in place
// of fit.csv and best.par, fit-series.nc at the posterior medians, fit-statistics-best.csv and
// best.par at the best draw, and posterior-predictive.nc and predictive-coverage.csv of at most
// `options.predictiveDraws` of the draws, run on `options.jobs` workers. One more run of every
// treatment at the best values (the posterior medians) gives the statistics. ParamArray holds
// the best values (the posterior medians) afterwards. Throws std::runtime_error when there is
// no best value yet, and the errors of the runs and of writing.
FitAnalysis analyseFit(const FitFolder& folder, FitProblem& problem, const FitGenerations& generations,
                       const FitAnalysisOptions& options = {});

} // namespace kestrin
