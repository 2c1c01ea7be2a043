// SPDX-License-Identifier: GPL-3.0-or-later
// Storage of the run options records.
#include "model/RunOptions.h"

namespace kestrin {

TRunOptions CurrentOptions;
TRunOptions SavedOptions;
TRunOptions DefaultOptions;

} // namespace kestrin
