// SPDX-License-Identifier: GPL-3.0-or-later
// The loop's stop criterion and maximum of passes as a user types them, with what is wrong with
// each; the command line's and the loop options dialog's tests share the table.
#pragma once

namespace kestrin::testing {

struct LoopLimitCase {
    const char* criterion;  // percent
    const char* maxPasses;  // empty: no limit (the dialog) or no --max-passes (the command line)
    const char* refusal;    // what is wrong, after the limit's name; empty when both are taken
    double criterionTaken;  // percent, when taken
    int maxPassesTaken;
};

inline constexpr LoopLimitCase kLoopLimitCases[] = {
    {"25", "", "", 25, 0},
    {"0", "3", "", 0, 3},
    {"0.01", "1", "", 0.01, 1},
    {"-5", "", "\"-5\" is negative: the criterion is a percentage of 0 or more.", 0, 0},
    {"1,5", "", "\"1,5\" is not a number.", 0, 0},
    {"inf", "", "\"inf\" is not a number.", 0, 0},
    {"many", "", "\"many\" is not a number.", 0, 0},
    {"1", "0", "\"0\" is not a whole number of at least 1.", 0, 0},
    {"1", "2.5", "\"2.5\" is not a whole number of at least 1.", 0, 0},
    {"1", "-1", "\"-1\" is not a whole number of at least 1.", 0, 0},
};

} // namespace kestrin::testing
