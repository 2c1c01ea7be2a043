// SPDX-License-Identifier: GPL-3.0-or-later
// The model's calendar: years of 365 days, day 1 the first day of the chosen start.
#pragma once

#include "exchange/MetSeries.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// Which day of a leap year is left out.
enum class LeapPolicy { DropFebruary29, DropDecember31 };

// "drop-feb29" or "drop-dec31"; nothing for any other text.
std::optional<LeapPolicy> parseLeapPolicy(std::string_view text);
std::string_view leapPolicyName(LeapPolicy policy);

// The day a leap year loses under the policy.
CivilDate droppedDay(int year, LeapPolicy policy);

// The series in years of 365 days: a source in the standard calendar loses the policy's day
// of every leap year (listed in `dropped`); one that has 365-day years already is kept whole.
MetSeries toModelCalendar(MetSeries series, LeapPolicy policy, std::vector<CivilDate>& dropped);

// "2004" (its January 1; for an end, its last day) or "2004-03-01". Nothing for another text.
std::optional<CivilDate> parseStartDate(std::string_view text);
std::optional<CivilDate> parseEndDate(std::string_view text);

// The day number in the model's calendar of `date` (1 for `start`, 366 for start + one model
// year): the days between them, leaving out the day each leap year loses. Nothing when `date`
// is that day. Dates before `start` give 0 or less.
std::optional<long> modelDayNumber(const CivilDate& start, const CivilDate& date, LeapPolicy policy);

} // namespace kestrin
