// SPDX-License-Identifier: GPL-3.0-or-later
// Posterior summaries and the chains' CSV text.
#include "fitting/PosteriorSummary.h"

#include "fitting/ChainDiagnostics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kestrin {

namespace {

// Condenses a DREAM(ZS) run into one summary per factor and writes summaries and raw samples as
// CSV, with a plain sentence on convergence. posteriorSummary takes the draws chain by chain for
// the diagnostics and pooled for the moments and quantiles; posteriorSummaryCsv and
// convergenceText work from its result alone, while chainsCsv goes back to the run's samples.
// Undefined values travel as NaN and appear in the CSV as nan.
std::string numberText(double value)
{
    if (std::isnan(value))
        return "nan";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Four significant digits are enough for a sentence: 1.23456 reads 1.235.
std::string briefText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4);
    return std::string(buffer, result.ptr);
}

void appendRow(std::string& text, std::initializer_list<std::string> cells)
{
    bool first = true;
    for (const std::string& cell : cells) {
        if (!first)
            text += ',';
        text += cell;
        first = false;
    }
    text += '\n';
}

} // namespace

// Interpolates linearly between the two nearest values. For 10, 20, 30, 40 and p = 0.25 the
// position is 0.75, so the result is 10 + 0.75 * 10 = 17.5. The values must be in ascending order
// and p must lie from 0 to 1.
double sortedQuantile(std::span<const double> sorted, double p)
{
    if (sorted.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const double position = p * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    // At p = 1 the position is the last index and there is no value above it; the limit makes both
    // neighbours the last value.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double fraction = position - static_cast<double>(below);
    return sorted[below] + fraction * (sorted[above] - sorted[below]);
}

std::vector<FactorSummary> posteriorSummary(const DreamZs& dream, std::size_t burnIn)
{
    std::vector<FactorSummary> summary;
    for (std::size_t j = 0; j < dream.dimensions(); ++j) {
        const std::vector<std::vector<double>> chains = dream.chainValues(j, burnIn);
        // A pooled copy, so that sorting it later leaves the chains in the order they were drawn.
        std::vector<double> draws;
        for (const auto& chain : chains)
            draws.insert(draws.end(), chain.begin(), chain.end());
        FactorSummary factor;
        const FactorPrior& prior = dream.priors()[j];
        factor.name = prior.name;
        factor.lower = prior.lower();
        factor.upper = prior.upper();
        factor.rhat = gelmanRubin(chains);
        factor.ess = effectiveSampleSize(chains);
        // A burn-in that leaves no draws still yields a row with the factor's name and bounds, so
        // entry j of the summary stays factor j. Going on would divide by zero for the mean.
        if (draws.empty()) {
            const double nan = std::numeric_limits<double>::quiet_NaN();
            factor.mean = factor.sd = factor.q2_5 = factor.q25 = factor.q50 = factor.q75 = factor.q97_5 = nan;
            summary.push_back(factor);
            continue;
        }
        double sum = 0.0;
        for (const double v : draws)
            sum += v;
        factor.mean = sum / static_cast<double>(draws.size());
        double squares = 0.0;
        for (const double v : draws)
            squares += (v - factor.mean) * (v - factor.mean);
        // Divides by n - 1, so a single draw has no standard deviation.
        factor.sd = draws.size() > 1 ? std::sqrt(squares / static_cast<double>(draws.size() - 1))
                                     : std::numeric_limits<double>::quiet_NaN();
        // sortedQuantile does not sort for itself; one sort here serves all five quantiles.
        std::sort(draws.begin(), draws.end());
        factor.q2_5 = sortedQuantile(draws, 0.025);
        factor.q25 = sortedQuantile(draws, 0.25);
        factor.q50 = sortedQuantile(draws, 0.5);
        factor.q75 = sortedQuantile(draws, 0.75);
        factor.q97_5 = sortedQuantile(draws, 0.975);
        summary.push_back(factor);
    }
    return summary;
}

std::string posteriorSummaryCsv(const std::vector<FactorSummary>& summary)
{
    // The names must keep the order of the cells passed to appendRow below.
    std::string text = "factor,mean,sd,q2.5,q25,q50,q75,q97.5,rhat,ess,lower,upper\n";
    for (const FactorSummary& f : summary)
        appendRow(text, {f.name, numberText(f.mean), numberText(f.sd), numberText(f.q2_5), numberText(f.q25),
                         numberText(f.q50), numberText(f.q75), numberText(f.q97_5), numberText(f.rhat),
                         numberText(f.ess), numberText(f.lower), numberText(f.upper)});
    return text;
}

std::string chainsCsv(const DreamZs& dream, std::size_t firstGeneration)
{
    std::string text = "chain,generation";
    for (const FactorPrior& prior : dream.priors())
        text += ',' + prior.name;
    text += ",log_likelihood,log_prior,accepted\n";
    const std::size_t chains = dream.chainCount();
    // The samples lie generation by generation, one per chain, so generation g starts at index g *
    // chains. With 3 chains, index 7 is chain 7 % 3 + 1 = 2 of generation 7 / 3 = 2: chains count
    // from 1, generations from 0. A first generation past the end leaves just the heading.
    for (std::size_t i = firstGeneration * chains; i < dream.samples().size(); ++i) {
        const ChainSample& sample = dream.samples()[i];
        text += std::to_string(i % chains + 1);
        text += ',';
        text += std::to_string(i / chains);
        for (const double v : sample.x) {
            text += ',';
            text += numberText(v);
        }
        text += ',';
        text += numberText(sample.logLikelihood);
        text += ',';
        text += numberText(sample.logPrior);
        text += sample.accepted ? ",1\n" : ",0\n";
    }
    return text;
}

// Sorts the factors into two lists by R-hat and words a sentence for each list that has entries;
// the good news is given only when both are empty.
std::string convergenceText(const std::vector<FactorSummary>& summary)
{
    std::string notConverged;
    std::string doubtful;
    for (const FactorSummary& f : summary) {
        const std::string entry = f.name + " (R-hat " + briefText(f.rhat) + ")";
        // The negated comparisons are deliberate in effect: NaN fails both and counts as not
        // converged, where a plain > 1.2 would let it pass. 1.15 fails the first test but meets
        // the second, so it goes to the doubtful list, as do exactly 1.1 and 1.2.
        if (!(f.rhat < 1.1) && !(f.rhat <= 1.2))
            notConverged += (notConverged.empty() ? "" : ", ") + entry;
        else if (!(f.rhat < 1.1))
            doubtful += (doubtful.empty() ? "" : ", ") + entry;
    }
    if (notConverged.empty() && doubtful.empty())
        return "The chains have converged: every R-hat is below 1.1.";
    std::string text;
    if (!notConverged.empty())
        text += "The chains have not converged: R-hat is above 1.2 for " + notConverged +
                "; run more generations before using the posterior.";
    if (!doubtful.empty())
        text += std::string(text.empty() ? "" : " ") + "R-hat is between 1.1 and 1.2 for " + doubtful +
                ": the chains may not have converged yet.";
    return text;
}

} // namespace kestrin
