// SPDX-License-Identifier: GPL-3.0-or-later
// What tells a kept run from the current one: the parameters whose values differ, named with
// the kept run's values ("mF = 120"), so kept runs are labelled by what was changed.
#pragma once

#include "model/stypes.h"

#include <string>

namespace kestrin {

class RunDifference {
public:
    // At most this many parameters are named; more are counted.
    static constexpr int namedAtMost = 3;

    // The parameters 1 to `count` whose values differ between `kept` and `current`, as
    // "mF = 120, kCf = 0.3" with the kept values, and " and 2 more" beyond three; empty when
    // none differs.
    static std::string describe(const paramarray& kept, const paramarray& current, int count);
};

} // namespace kestrin
