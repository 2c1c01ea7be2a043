// SPDX-License-Identifier: GPL-3.0-or-later
// What an estimator gives: its indices, and how many blocks (base points or trajectories) it used
// and dropped because one of their members failed.
#pragma once

#include "ensemble/SensitivityIndex.h"

#include <cstddef>
#include <vector>

namespace kestrin {

struct IndexEstimates {
    std::vector<SensitivityIndex> indices;
    std::size_t blocksUsed = 0;
    std::size_t blocksDropped = 0;
};

} // namespace kestrin
