// SPDX-License-Identifier: GPL-3.0-or-later
// Converting a series to the model's 365-day years and counting its days.
#include "exchange/ModelCalendar.h"

#include <algorithm>

namespace kestrin {

// Fits real dates into years of 365 days by leaving out one day of each leap year, chosen by the
// policy. toModelCalendar removes those days from a series, while modelDayNumber counts across
// them without needing a series.
std::optional<LeapPolicy> parseLeapPolicy(std::string_view text)
{
    if (text == "drop-feb29")
        return LeapPolicy::DropFebruary29;
    if (text == "drop-dec31")
        return LeapPolicy::DropDecember31;
    return std::nullopt;
}

std::string_view leapPolicyName(LeapPolicy policy)
{
    return policy == LeapPolicy::DropFebruary29 ? "drop-feb29" : "drop-dec31";
}

CivilDate droppedDay(int year, LeapPolicy policy)
{
    return policy == LeapPolicy::DropFebruary29 ? CivilDate{year, 2, 29} : CivilDate{year, 12, 31};
}

MetSeries toModelCalendar(MetSeries series, LeapPolicy policy, std::vector<CivilDate>& dropped)
{
    // A series already in 365-day years passes unchanged, so a second conversion removes nothing
    // more.
    if (series.noLeap)
        return series;
    keepDays(series, [&](const CivilDate& date) {
        if (isLeapYear(date.year) && date == droppedDay(date.year, policy)) {
            dropped.push_back(date);
            return false;
        }
        return true;
    });
    series.noLeap = true;
    return series;
}

std::optional<CivilDate> parseStartDate(std::string_view text)
{
    if (text.size() == 4 && text.find_first_not_of("0123456789") == std::string_view::npos)
        return parseIsoDate(std::string(text) + "-01-01");
    return text.size() == 10 ? parseIsoDate(text) : std::nullopt;
}

std::optional<CivilDate> parseEndDate(std::string_view text)
{
    if (text.size() == 4 && text.find_first_not_of("0123456789") == std::string_view::npos)
        return parseIsoDate(std::string(text) + "-12-31");
    return text.size() == 10 ? parseIsoDate(text) : std::nullopt;
}

namespace {

// Leap days lost from January 1 of `from` up to (not including) `date`.
long droppedBefore(int fromYear, const CivilDate& date, LeapPolicy policy)
{
    long count = 0;
    for (int year = fromYear; year <= date.year; ++year)
        if (isLeapYear(year) && daysFromCivil(droppedDay(year, policy)) < daysFromCivil(date))
            ++count;
    return count;
}

} // namespace

std::optional<long> modelDayNumber(const CivilDate& start, const CivilDate& date, LeapPolicy policy)
{
    if (isLeapYear(date.year) && date == droppedDay(date.year, policy))
        return std::nullopt;
    // Both counts of lost days start from the earlier year, so their difference also holds for a
    // date before the start.
    const int firstYear = std::min(start.year, date.year);
    const long days = daysFromCivil(date) - daysFromCivil(start);
    // From 2004-01-01 to 2004-03-01 are 60 days; dropping February 29 loses 1, which gives day 60.
    // With the start on 2004-03-01, February 28 is 2 days earlier, loses -1 and becomes day 0.
    const long lost = droppedBefore(firstYear, date, policy) - droppedBefore(firstYear, start, policy);
    return days - lost + 1;
}

} // namespace kestrin
