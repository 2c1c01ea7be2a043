// SPDX-License-Identifier: GPL-3.0-or-later
// The one standard every climate source is converted to before anything else happens: daily
// values under their CF names and in CF units, one record per day, NaN where a value is missing.
#pragma once

#include "exchange/CivilDate.h"
#include "exchange/ColumnMapping.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

enum class MetQuantity {
    TemperatureMax,
    TemperatureMin,
    Precipitation,
    Shortwave,
    Co2,
    SoilTemperature,
    Nh4Deposition,
    No3Deposition,
};
inline constexpr std::size_t kMetQuantities = 8;

struct MetQuantityInfo {
    std::string_view cfName;
    std::string_view standardUnit; // UDUNITS text of the value held in MetSeries
    std::string_view driverSymbol; // the model's driver it becomes
};

const MetQuantityInfo& metQuantityInfo(MetQuantity quantity);
// The quantity whose driver symbol is `symbol`, or false.
bool metQuantityOfDriver(std::string_view symbol, MetQuantity& quantity);

inline std::size_t index(MetQuantity quantity) { return static_cast<std::size_t>(quantity); }

// The days a source holds, in order and without holes (a day the source lacks holds NaN).
// A source in a calendar of 365-day years never holds a February 29.
struct MetSeries {
    std::string source;   // the file it was read from
    bool noLeap = false;  // the source's years have 365 days already
    std::vector<CivilDate> dates;
    std::array<std::vector<double>, kMetQuantities> values;
    std::array<bool, kMetQuantities> provided{}; // the source has the quantity at all
    std::vector<std::string> notes;              // what the reader wants the user to know
    std::vector<ColumnMapping> columns;          // what the reader took for each driver, in what unit

    std::size_t dayCount() const { return dates.size(); }
    std::vector<double>& of(MetQuantity q) { return values[index(q)]; }
    const std::vector<double>& of(MetQuantity q) const { return values[index(q)]; }
};

// Keeps the days whose date `keep` accepts, with their values, in their order; `keep` is asked
// once for each day, in order.
template <class Keep>
void keepDays(MetSeries& series, Keep keep)
{
    std::size_t kept = 0;
    for (std::size_t d = 0; d < series.dayCount(); ++d) {
        if (!keep(series.dates[d]))
            continue;
        series.dates[kept] = series.dates[d];
        for (auto& values : series.values)
            values[kept] = values[d];
        ++kept;
    }
    series.dates.resize(kept);
    for (auto& values : series.values)
        values.resize(kept);
}

// Collects a reader's days in any order of arrival within the file's own order, and makes the
// series: days missing between the first and last become NaN rows. Throws std::runtime_error
// for a day that comes twice, before the one before it, or 2000 years after the first (the
// reader adds where).
class MetSeriesBuilder {
public:
    MetSeriesBuilder(std::string source, bool noLeap);

    void provide(MetQuantity quantity) { mSeries.provided[index(quantity)] = true; }
    void note(std::string text) { mSeries.notes.push_back(std::move(text)); }
    void takeColumn(std::string symbol, std::string column, std::string unit)
    {
        mSeries.columns.push_back({std::move(symbol), std::move(column), std::move(unit)});
    }

    // Starts the record of `date`, all values NaN; returns its values to fill.
    std::array<double, kMetQuantities>& addDay(const CivilDate& date);

    MetSeries finish();

private:
    MetSeries mSeries;
    std::vector<long> mDays;
    std::vector<std::array<double, kMetQuantities>> mRows;
};

} // namespace kestrin
