// SPDX-License-Identifier: GPL-3.0-or-later
// Dates of the proleptic Gregorian calendar, counted as days, read and written as ISO text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;

    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// Days since 1970-01-01 (negative before it).
long daysFromCivil(const CivilDate& date);
CivilDate civilFromDays(long days);

// The day of the year, from 1.
int dayOfYear(const CivilDate& date);

// The date of day `yday` (from 1) of `year`; nothing when the year has no such day.
std::optional<CivilDate> dateFromYearDay(int year, int yday);

// "2004-02-29", or "20040229" as FLUXNET writes it; nothing for any other text or a date that
// does not exist.
std::optional<CivilDate> parseIsoDate(std::string_view text);

std::string isoDate(const CivilDate& date);

} // namespace kestrin
