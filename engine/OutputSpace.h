// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a run's output can fit where it is written: a run whose output is clearly larger than
// the free space of its folder is refused before it starts, instead of filling the disk.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrin {

// The bytes the output file of a run from StartTime to StopTime with CurrentOptions will take
// at most (the lines it adds, when appending); none when that cannot be told beforehand (a run
// to steady state may stop early) or is only a few lines (output at the end of the run only).
std::optional<double> estimatedOutputBytes();

// Throws EFileError, naming OutputFileName with the estimated size and the free space, when
// the estimate exceeds the space free in the output file's folder.
void refuseOutputThatCannotFit();

} // namespace kestrin
