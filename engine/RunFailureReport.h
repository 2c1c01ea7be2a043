// SPDX-License-Identifier: GPL-3.0-or-later
// What a run that an error ended reports: the error's message and, on a line of its own, the
// model time at which the run stopped, in the same words in the windows and on the terminal.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// A model time with the model's time unit, as every message says it: "5 (days)".
std::string timeWithUnit(double time);

// "message" + "\n" + "The run stopped at time 5 (days)." with the model's time unit; with a
// `runName` such as "treatment 2", "The run of treatment 2 stopped at ...".
std::string runFailureReport(std::string_view message, double stoppedAt, std::string_view runName = {});

} // namespace kestrin
