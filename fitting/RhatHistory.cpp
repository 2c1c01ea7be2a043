// SPDX-License-Identifier: GPL-3.0-or-later
// R-hat over the generations of a run.
#include "fitting/RhatHistory.h"

#include "fitting/ChainDiagnostics.h"

namespace kestrin {

RhatHistory rhatOverGenerations(const DreamZs& dream, std::size_t steps)
{
    RhatHistory history;
    const std::size_t done = dream.generation();
    if (done == 0 || steps == 0)
        return history;
    for (std::size_t k = 1; k <= steps; ++k) {
        const std::size_t generation = (k * done + steps - 1) / steps;
        if (history.generations.empty() || generation > history.generations.back())
            history.generations.push_back(generation);
    }
    history.rhat.assign(history.generations.size(), std::vector<double>(dream.dimensions()));
    std::vector<std::vector<double>> window(dream.chainCount());
    for (std::size_t j = 0; j < dream.dimensions(); ++j) {
        // Each chain's values once; every step takes its window out of them.
        const std::vector<std::vector<double>> chains = dream.chainValues(j, 0);
        for (std::size_t s = 0; s < history.generations.size(); ++s) {
            // Generations 0 to g, their first half left out as the analysis does.
            const std::size_t end = history.generations[s] + 1;
            const std::size_t from = end - end / 2;
            for (std::size_t c = 0; c < chains.size(); ++c)
                window[c].assign(chains[c].begin() + static_cast<std::ptrdiff_t>(from),
                                 chains[c].begin() + static_cast<std::ptrdiff_t>(end));
            history.rhat[s][j] = gelmanRubin(window);
        }
    }
    return history;
}

} // namespace kestrin
