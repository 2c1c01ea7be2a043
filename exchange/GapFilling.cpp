// SPDX-License-Identifier: GPL-3.0-or-later
// Linear filling of short gaps.
#include "exchange/GapFilling.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace kestrin {

namespace {

// Replaces runs of NaN in the provided quantities by straight lines between the neighbouring
// values. fillGaps finds each run and either fills it in place or hands it to refuseGap, which
// throws with the driver, the inclusive first and last dates, the length and the reason.
[[noreturn]] void refuseGap(const MetSeries& series, MetQuantity q, std::size_t first, std::size_t last,
                            const std::string& why)
{
    const MetQuantityInfo& info = metQuantityInfo(q);
    const std::size_t days = last - first + 1;
    throw std::runtime_error(std::string(info.driverSymbol) + " (" + std::string(info.cfName) + ") has no value "
                             + (days == 1 ? "on " + isoDate(series.dates[first])
                                          : "from " + isoDate(series.dates[first]) + " to "
                                                + isoDate(series.dates[last]))
                             + " (" + std::to_string(days) + (days == 1 ? " day" : " days") + "): " + why
                             + "; the model cannot run across it");
}

} // namespace

// Works directly on the series, so gaps filled before a refusal stay filled when it throws.
FilledDays fillGaps(MetSeries& series, int maxDays)
{
    FilledDays filled{};
    const std::size_t n = series.dayCount();
    for (std::size_t q = 0; q < kMetQuantities; ++q) {
        if (!series.provided[q])
            continue;
        const auto quantity = static_cast<MetQuantity>(q);
        std::vector<double>& v = series.values[q];
        std::size_t d = 0;
        while (d < n) {
            if (!std::isnan(v[d])) {
                ++d;
                continue;
            }
            std::size_t end = d;
            // Stops one past the run, so the gap is d to end - 1 and holds end - d days.
            while (end < n && std::isnan(v[end]))
                ++end;
            // Comes before the reads of v[d - 1] and v[end], which would otherwise leave the
            // array.
            if (d == 0 || end == n)
                refuseGap(series, quantity, d, end - 1,
                          d == 0 ? "at the start, with no earlier value to fill from"
                                 : "at the end, with no later value to fill from");
            if (static_cast<long>(end - d) > maxDays)
                refuseGap(series, quantity, d, end - 1,
                          "longer than the " + std::to_string(maxDays) + " days --fill allows");
            const double before = v[d - 1];
            const double after = v[end];
            // A gap of n days spans n + 1 intervals. With 10 before, 16 after and two days absent,
            // the span is 3 and the days become 12 and 14.
            const double span = static_cast<double>(end - d + 1);
            for (std::size_t k = d; k < end; ++k)
                v[k] = before + (after - before) * static_cast<double>(k - d + 1) / span;
            filled[q] += end - d;
            d = end;
        }
    }
    return filled;
}

} // namespace kestrin
