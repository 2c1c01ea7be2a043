// SPDX-License-Identifier: GPL-3.0-or-later
// What a driver file holds, year by year, and the values the model cannot run on, found before
// any run.
#pragma once

#include "exchange/DriverRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// The maximum temperature at which an equation divides by zero.
inline constexpr double kTemperatureMaxDividingByZero = -14.78;

struct DriverProblem {
    bool stopsRun = false; // the run would fail, not only leave the model's range
    double time = 0;
    std::string text;
};

struct YearSummary {
    int year = 0;      // 1 for the first 365 days
    std::string label; // how the year is shown: its calendar year or first date when known
    long days = 0;
    double meanTamax = 0, meanTamin = 0, meanTs = 0, meanCa = 0;
    double totalPpt = 0, totalII = 0, totalNdep = 0;
};

struct DriverCheck {
    std::vector<YearSummary> years;
    std::vector<DriverProblem> problems;
    double lastTime = 0;

    bool stopsRun() const;
};

// Sums up the records per 365 days from the first and finds: radiation of 0 or less, a maximum
// temperature of exactly -14.78 oC, a minimum above the maximum, negative precipitation and CO2
// outside 150 to 2000 ppm.
DriverCheck checkDriverRecords(const std::vector<DriverRecord>& records);

// The check as text for a terminal: a table of the years (by their labels, else their numbers)
// and one line per problem, at most `maxProblems` of them and then how many more.
std::string describeDriverCheck(const DriverCheck& check, std::size_t maxProblems = 20);

} // namespace kestrin
