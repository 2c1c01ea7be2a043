// SPDX-License-Identifier: GPL-3.0-or-later
// Gregorian dates as day counts (the algorithm of days_from_civil and civil_from_days).
#include "exchange/CivilDate.h"

#include <charconv>
#include <cstdio>

namespace kestrin {

// Converts between calendar dates and day counts in integer arithmetic, and builds on that pair:
// the day of a year is a difference of two counts, and the date of a year's day is a count plus an
// offset. Inside the conversions the year starts in March, so that a leap day comes last and the
// month lengths follow one formula. The conversions do not check their input, while parsing and
// dateFromYearDay do.
bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

long daysFromCivil(const CivilDate& date)
{
    const long y = date.year - (date.month <= 2 ? 1 : 0);
    // Division truncates towards zero, so negative years are shifted first to round down: y = -1
    // gives era -1 and yoe 399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long mp = (date.month + 9) % 12;
    const long doy = (153 * mp + 2) / 5 + date.day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 puts the zero at 1970-01-01: that date has
    // era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

CivilDate civilFromDays(long days)
{
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long doe = days - era * 146097;
    // The corrections for leap days keep the last day of an era in its own year: doe 146096 gives
    // (146096 - 100 + 4 - 1) / 365 = 399, where plain division would give 400.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

int dayOfYear(const CivilDate& date)
{
    return static_cast<int>(daysFromCivil(date) - daysFromCivil({date.year, 1, 1})) + 1;
}

std::optional<CivilDate> dateFromYearDay(int year, int yday)
{
    if (year < -9999 || year > 99999 || yday < 1 || yday > (isLeapYear(year) ? 366 : 365))
        return std::nullopt;
    return civilFromDays(daysFromCivil({year, 1, 1}) + yday - 1);
}

namespace {

bool readDigits(std::string_view text, int& value)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    // At most four digits arrive here, so the value fits an int and the conversion cannot fail.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return true;
}

} // namespace

std::optional<CivilDate> parseIsoDate(std::string_view text)
{
    CivilDate date;
    bool read = false;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        read = readDigits(text.substr(0, 4), date.year) && readDigits(text.substr(5, 2), date.month)
            && readDigits(text.substr(8, 2), date.day);
    else if (text.size() == 8)
        read = readDigits(text.substr(0, 4), date.year) && readDigits(text.substr(4, 2), date.month)
            && readDigits(text.substr(6, 2), date.day);
    // The month's range is tested first because daysInMonth indexes its table with it.
    if (!read || date.month < 1 || date.month > 12 || date.day < 1 || date.day > daysInMonth(date.year, date.month))
        return std::nullopt;
    return date;
}

std::string isoDate(const CivilDate& date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

} // namespace kestrin
