// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's statistics and plots at chosen values.
#include "ensemble/FitAtValues.h"

#include "ensemble/FitProblem.h"
#include "fitting/PosteriorSummary.h"
#include "model/ModelGlobalsKept.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace kestrin {

std::vector<double> fitShownValues(const GenerationalSearch& search)
{
    const auto* dream = dynamic_cast<const DreamSearch*>(&search);
    // The summary is computed only when there are draws to summarise. In the other cases an empty
    // one is passed, and the overload below decides: an optimiser gets its best values, a sampler
    // gets none.
    if (!dream || dream->sampler().generation() == 0 || search.best().empty())
        return fitShownValues(search, {});
    return fitShownValues(search, posteriorSummary(dream->sampler(), halfOfTheChains(dream->sampler())));
}

std::vector<double> fitShownValues(const GenerationalSearch& search, const std::vector<FactorSummary>& posterior)
{
    if (search.best().empty() || !std::isfinite(search.bestValue()))
        return {};
    std::vector<double> values = search.best();
    if (const auto* dream = dynamic_cast<const DreamSearch*>(&search)) {
        if (dream->sampler().generation() == 0)
            return {}; // the starting points are burn-in
        // Should the summary have fewer entries than the factors, the remaining values stay the
        // best ones.
        for (std::size_t i = 0; i < values.size() && i < posterior.size(); ++i)
            values[i] = posterior[i].q50;
    }
    return values;
}

FitShape fitShapeOf(const FitFolder& folder)
{
    // Declared before the problem and so destroyed after it: the globals are put back last, also
    // when reading the folder throws.
    const ModelGlobalsKept kept;
    const FitProblem problem = fitProblemOf(folder);
    return {folder.factors(problem.errorFactorPriors()), problem.measureCount()};
}

FitAtValues fitAtValues(const FitFolder& folder, std::span<const double> values)
{
    const ModelGlobalsKept kept;
    FitProblem problem = fitProblemOf(folder);
    const std::vector<int> indices = folder.paramIndices();
    // The run gets all the values, because the fitted errors come after the parameters in them.
    const MemberResult result = problem.evaluate(indices, values);
    if (!result.ok)
        throw std::runtime_error("The run at these values failed: " + result.message);
    FitAtValues at;
    at.statistics = fitStatisticsTable(problem.series(), problem.simulatedOf(result.measures));
    // The plots' runs below are given no values and take the parameters from ParamArray. With 5
    // parameters and 2 fitted errors, only the first 5 of the 7 values are stored. `kept` undoes
    // this on return.
    for (std::size_t i = 0; i < indices.size() && i < values.size(); ++i)
        ParamArray[indices[i]].value = values[i];
    at.plots = simulatedAndMeasured(folder.batchFile(), folder.measuredFile(), problem.startStates());
    return at;
}

} // namespace kestrin
