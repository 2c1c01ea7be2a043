// SPDX-License-Identifier: GPL-3.0-or-later
// Morris's screening measures from the outputs of a Morris design: for each factor the mean of
// its elementary effects (mu), the mean of their absolute values (mu_star) and their standard
// deviation (sigma), with bootstrap intervals over the trajectories.
#pragma once

#include "ensemble/Factors.h"
#include "ensemble/IndexEstimates.h"
#include "ensemble/UnitDesign.h"

#include <cstdint>
#include <span>

namespace kestrin {

// An elementary effect is the change of the output over the change of the moved factor's unit
// value. `outputs` holds one value per row of `design`; a value that is not finite marks a
// failed member, and its trajectory is dropped whole.
IndexEstimates morrisIndices(const Factors& factors, const UnitDesign& design, std::span<const double> outputs,
                             int resamples, std::uint64_t seed);

} // namespace kestrin
