// SPDX-License-Identifier: GPL-3.0-or-later
// Summing up and checking driver records.
#include "exchange/DriverChecks.h"

#include "files/FieldFormats.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {

// Turns daily driver records into per-year summaries and a list of problems, then renders both as
// text. checkDriverRecords makes one pass that gathers sums and problems, then divides the
// temperature and CO2 sums into means. describeDriverCheck prints that result, and
// DriverCheck::stopsRun tells whether a problem in it would make the run fail. The constants here
// are positions in DriverRecord::values, which counts from 1.
constexpr std::size_t kCa = 1, kTamax = 2, kTamin = 3, kTs = 4, kPpt = 5, kII = 6, kDNH4 = 7, kDNO3 = 8;
constexpr double kCo2Low = 150, kCo2High = 2000;
constexpr long kDaysPerYear = 365;

std::string number(double value, int digits = 6)
{
    return formatGeneral(value, digits).str();
}

// Right-aligns a table cell. Text already as wide as the column comes back whole, so a long value
// shifts its row instead of being cut.
std::string padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

} // namespace

bool DriverCheck::stopsRun() const
{
    return std::any_of(problems.begin(), problems.end(), [](const DriverProblem& p) { return p.stopsRun; });
}

DriverCheck checkDriverRecords(const std::vector<DriverRecord>& records)
{
    DriverCheck check;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const DriverRecord& record = records[r];
        const auto& v = record.values;
        const double time = std::abs(record.time);
        check.lastTime = time;
        // Years go by position, not by the record's time: records 0 to 364 give year 1 and record
        // 365 gives year 2. The last year may be shorter.
        const int year = static_cast<int>(r / kDaysPerYear) + 1;
        if (check.years.empty() || check.years.back().year != year) {
            check.years.emplace_back();
            check.years.back().year = year;
        }
        // Taken after emplace_back, which may move the elements and would leave an earlier
        // reference dangling.
        YearSummary& y = check.years.back();
        ++y.days;
        // The mean fields hold plain sums until the loop after the records divides them.
        y.meanTamax += v[kTamax];
        y.meanTamin += v[kTamin];
        y.meanTs += v[kTs];
        y.meanCa += v[kCa];
        y.totalPpt += v[kPpt];
        y.totalII += v[kII];
        y.totalNdep += v[kDNH4] + v[kDNO3];

        auto say = [&](bool stops, std::string text) { check.problems.push_back({stops, time, std::move(text)}); };
        // Written as a negation so that NaN is reported too; a plain <= 0 would let it through.
        if (!(v[kII] > 0))
            say(true, "radiation II is " + number(v[kII]) + " MJ m-2 day-1: the equations divide by it");
        if (v[kTamax] == kTemperatureMaxDividingByZero)
            say(true, "the maximum temperature Tamax is exactly -14.78 oC: an equation divides by zero there");
        if (v[kPpt] < 0)
            say(true, "precipitation Ppt is negative (" + number(v[kPpt]) + " mm H2O day-1)");
        if (v[kTamin] > v[kTamax])
            say(false, "the minimum temperature Tamin (" + number(v[kTamin]) + " oC) is above the maximum Tamax ("
                           + number(v[kTamax]) + " oC)");
        if (!(v[kCa] >= kCo2Low && v[kCa] <= kCo2High))
            say(false, "CO2 Ca is " + number(v[kCa]) + " ppm, outside 150 to 2000 ppm");
    }
    for (YearSummary& y : check.years) {
        // A year is created together with its first record, so days is at least 1 here.
        const auto days = static_cast<double>(y.days);
        y.meanTamax /= days;
        y.meanTamin /= days;
        y.meanTs /= days;
        y.meanCa /= days;
    }
    return check;
}

std::string describeDriverCheck(const DriverCheck& check, std::size_t maxProblems)
{
    // Six is the least width; a longer label widens the column and keeps two spaces before it.
    std::size_t labelWidth = 6;
    for (const YearSummary& y : check.years)
        labelWidth = std::max(labelWidth, y.label.size() + 2);
    std::string text = padded("year", labelWidth)
                     + "  days     Tamax     Tamin        Ts        Ca       Ppt        II   DNH4+DNO3\n"
                     + std::string(labelWidth, ' ') + "            mean      mean      mean      mean     total     total       total\n";
    for (const YearSummary& y : check.years) {
        text += padded(y.label.empty() ? std::to_string(y.year) : y.label, labelWidth);
        // The widths 6, 10 and 12 match the spacing of the two header lines and must change with
        // them.
        text += padded(std::to_string(y.days), 6);
        for (const double value : {y.meanTamax, y.meanTamin, y.meanTs, y.meanCa, y.totalPpt, y.totalII})
            text += padded(number(value, 5), 10);
        text += padded(number(y.totalNdep, 5), 12) + '\n';
    }
    for (std::size_t i = 0; i < check.problems.size() && i < maxProblems; ++i) {
        const DriverProblem& p = check.problems[i];
        // Fifteen digits keep a long day number exact, where the default six would round it.
        text += std::string(p.stopsRun ? "Cannot run: " : "Outside the model's range: ") + "day "
              + number(p.time, 15) + ": " + p.text + '\n';
    }
    if (check.problems.size() > maxProblems)
        text += std::to_string(check.problems.size() - maxProblems) + " more problems\n";
    return text;
}

} // namespace kestrin
