// SPDX-License-Identifier: GPL-3.0-or-later
// The standard daily series and the table of what each of its quantities is.
#include "exchange/MetSeries.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace kestrin {

namespace {

// A longer series is a mistyped date, whose days between would fill the memory.
constexpr long kMaxSpanDays = 2000L * 365;

// Gathers daily climate records in ascending order of date and turns them into a series without
// holes. addDay keeps the day numbers and their rows in two parallel vectors; finish lays them out
// over the whole span from first to last day and fills the gaps with NaN. The table here ties each
// quantity to its unit and driver symbol by position, so its rows must stay in the order of
// MetQuantity.
constexpr std::array<MetQuantityInfo, kMetQuantities> kInfo{{
    {"air_temperature_max", "K", "Tamax"},
    {"air_temperature_min", "K", "Tamin"},
    {"precipitation_flux", "kg m-2 s-1", "Ppt"},
    {"surface_downwelling_shortwave_flux_in_air", "W m-2", "II"},
    {"mole_fraction_of_carbon_dioxide_in_air", "mol mol-1", "Ca"},
    {"soil_temperature", "K", "Ts"},
    {"ammonium_deposition_flux", "kg m-2 s-1", "DNH4"},
    {"nitrate_deposition_flux", "kg m-2 s-1", "DNO3"},
}};

} // namespace

const MetQuantityInfo& metQuantityInfo(MetQuantity quantity)
{
    return kInfo[index(quantity)];
}

// Leaves `quantity` untouched when no driver has the symbol.
bool metQuantityOfDriver(std::string_view symbol, MetQuantity& quantity)
{
    for (std::size_t i = 0; i < kMetQuantities; ++i)
        if (kInfo[i].driverSymbol == symbol) {
            quantity = static_cast<MetQuantity>(i);
            return true;
        }
    return false;
}

MetSeriesBuilder::MetSeriesBuilder(std::string source, bool noLeap)
{
    mSeries.source = std::move(source);
    mSeries.noLeap = noLeap;
}

// The returned reference points into mRows, which may move when it grows, so it must be filled
// before the next call. All checks come before the first change, so a refused day leaves the
// builder as it was.
std::array<double, kMetQuantities>& MetSeriesBuilder::addDay(const CivilDate& date)
{
    const long day = daysFromCivil(date);
    if (!mDays.empty() && day <= mDays.back())
        throw std::runtime_error(day == mDays.back() ? "The day " + isoDate(date) + " comes twice"
                                                     : "The day " + isoDate(date) + " comes after a later day");
    if (!mDays.empty() && day - mDays.front() >= kMaxSpanDays)
        throw std::runtime_error("The day " + isoDate(date) + " is more than " + std::to_string(kMaxSpanDays / 365)
                                 + " years after the first, " + isoDate(civilFromDays(mDays.front()))
                                 + ": is a date mistyped?");
    mDays.push_back(day);
    mRows.emplace_back();
    mRows.back().fill(std::numeric_limits<double>::quiet_NaN());
    return mRows.back();
}

MetSeries MetSeriesBuilder::finish()
{
    // Moves the collected series out, so the builder is spent afterwards. Without any day the
    // source, notes and columns are still returned.
    MetSeries series = std::move(mSeries);
    if (mDays.empty())
        return series;
    const long first = mDays.front();
    const std::size_t span = static_cast<std::size_t>(mDays.back() - first + 1);
    // Row number for each day of the span, -1 for a gap: days 10 and 12 give 0, -1, 1.
    std::vector<int> rowOfDay(span, -1);
    for (std::size_t r = 0; r < mDays.size(); ++r)
        rowOfDay[static_cast<std::size_t>(mDays[r] - first)] = static_cast<int>(r);

    // A source of 365-day years lacks one day of each leap year, February 29 or December 31
    // as its calendar has it; that day is no gap.
    std::vector<bool> outsideCalendar(span, false);
    if (series.noLeap) {
        auto at = [&](const CivilDate& date) { return daysFromCivil(date) - first; };
        for (int year = civilFromDays(first).year; year <= civilFromDays(mDays.back()).year; ++year) {
            if (!isLeapYear(year))
                continue;
            // February 29 is tried first. If it is absent it is the year's lost day, and the break
            // keeps December 31 from being taken out as well.
            for (const CivilDate date : {CivilDate{year, 2, 29}, CivilDate{year, 12, 31}}) {
                const long d = at(date);
                if (d < 0 || d >= static_cast<long>(span))
                    continue;
                if (rowOfDay[static_cast<std::size_t>(d)] < 0) {
                    outsideCalendar[static_cast<std::size_t>(d)] = true;
                    break;
                }
                // Reached only when December 31 is present. If February 29 lies within the series
                // it was present too, or the loop would have ended; if the series starts after it,
                // nothing can be concluded.
                if (date.month == 12 && at({year, 2, 29}) >= 0)
                    throw std::runtime_error("The year " + std::to_string(year)
                                             + " has 366 days in a calendar of 365-day years");
            }
        }
    }

    for (auto& values : series.values)
        values.reserve(span);
    series.dates.reserve(span);
    for (std::size_t d = 0; d < span; ++d) {
        if (outsideCalendar[d])
            continue;
        series.dates.push_back(civilFromDays(first + static_cast<long>(d)));
        // Days inside the calendar but without a row become NaN in every quantity, which keeps all
        // value vectors as long as dates.
        for (std::size_t q = 0; q < kMetQuantities; ++q)
            series.values[q].push_back(rowOfDay[d] < 0 ? std::numeric_limits<double>::quiet_NaN()
                                                       : mRows[static_cast<std::size_t>(rowOfDay[d])][q]);
    }
    return series;
}

} // namespace kestrin
