// SPDX-License-Identifier: GPL-3.0-or-later
// The checks of the calibration loop's stop criterion and maximum of passes, which the command
// line and the loop options dialog share, so that both refuse what would never end a loop.
#pragma once

#include <stdexcept>
#include <string_view>

namespace kestrin {

// What is wrong with a typed limit, as "\"-5\" is negative: the criterion is a percentage of 0
// or more."; the caller says which limit it is.
class ELoopLimit : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The stop criterion in percent: a finite number of 0 or more. Throws ELoopLimit.
double stopCriterionPercentFromText(std::string_view text);

// The maximum of passes: a whole number of at least 1. Throws ELoopLimit.
int maxPassesFromText(std::string_view text);

} // namespace kestrin
