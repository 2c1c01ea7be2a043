// SPDX-License-Identifier: GPL-3.0-or-later
// How the chains of a DREAM(ZS) run converged: each factor's Gelman-Rubin R-hat over the second
// half of the chains as they stood at regular steps of the generations done.
#pragma once

#include "fitting/DreamZs.h"

#include <cstddef>
#include <vector>

namespace kestrin {

struct RhatHistory {
    std::vector<std::size_t> generations;  // the steps, rising, the last the generations done
    std::vector<std::vector<double>> rhat; // [step][factor]; NaN while a half holds under two values
};

// R-hat at about `steps` generations spread evenly up to the generations done (fewer when fewer
// are done), each over the chains' generations from halfway (as the burn-in) to that generation.
RhatHistory rhatOverGenerations(const DreamZs& dream, std::size_t steps = 20);

} // namespace kestrin
