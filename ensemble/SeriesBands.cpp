// SPDX-License-Identifier: GPL-3.0-or-later
// Gathering a series of an ensemble's members and its quantile bands.
#include "ensemble/SeriesBands.h"

#include "ensemble/EnsembleNetcdf.h"
#include "ensemble/MemberResult.h"

#include <algorithm>
#include <cmath>

namespace kestrin {

// Gathers one series member by member and turns it into quantiles per time, then into text. The
// first member taken fixes the times, and later ones must match their count. Values are stored by
// time, not by member, so bands() reads one row for each time, while valuesOf() picks one position
// out of every row.
static_assert(std::size(kSeriesQuantiles) == std::tuple_size_v<decltype(SeriesBands::quantiles)>);

std::string formatBandsTable(const SeriesBands& bands)
{
    std::string table = "time,q2.5,q25,q50,q75,q97.5\n";
    for (std::size_t t = 0; t < bands.times.size(); ++t) {
        table += shortestText(bands.times[t]);
        for (const std::vector<double>& quantile : bands.quantiles)
            table.append(",").append(shortestText(quantile[t]));
        table += "\n";
    }
    return table;
}

SeriesValues::SeriesValues(const EnsembleFolder& folder, std::size_t series) : mFolder(&folder), mSeries(series) {}

bool SeriesValues::add(std::size_t member)
{
    // The last argument is true until a member has been taken; only then are the times copied from
    // the result below.
    const std::optional<MemberSeries> result = loadMemberSeries(*mFolder, member, mSeries, mMembers.empty());
    if (!result || !result->ok)
        return false;
    // Should this first member fail the length check that follows, mMembers stays empty and the
    // next member sets the times anew.
    if (mMembers.empty()) {
        mTimes = result->times;
        mAtTime.assign(mTimes.size(), {});
    }
    // Every member that ran to its end has the same output lines.
    if (result->values.size() != mTimes.size())
        return false;
    // The position in mMembers is also the position in each row of mAtTime, so both grow together.
    // A member added twice would count twice in the quantiles.
    mMembers.push_back(member);
    for (std::size_t t = 0; t < mTimes.size(); ++t)
        mAtTime[t].push_back(result->values[t]);
    return true;
}

std::optional<std::vector<double>> SeriesValues::valuesOf(std::size_t member) const
{
    const auto found = std::find(mMembers.begin(), mMembers.end(), member);
    if (found == mMembers.end())
        return std::nullopt;
    const auto index = static_cast<std::size_t>(found - mMembers.begin());
    std::vector<double> values;
    values.reserve(mTimes.size());
    for (const std::vector<double>& row : mAtTime)
        values.push_back(row[index]);
    return values;
}

SeriesBands SeriesValues::bands() const
{
    SeriesBands bands;
    bands.times = mTimes;
    // Counts the members taken, even those whose value at some time is not finite and drops out of
    // that time's quantiles.
    bands.members = mMembers.size();
    for (std::vector<double>& quantile : bands.quantiles)
        quantile.resize(mTimes.size());
    std::vector<double> column;
    column.reserve(mMembers.size());
    std::array<double, std::size(kSeriesQuantiles)> atTime{};
    for (std::size_t t = 0; t < mTimes.size(); ++t) {
        // The finite values go to a scratch column, so the stored row keeps the member order
        // valuesOf() needs.
        column.clear();
        for (double value : mAtTime[t])
            if (std::isfinite(value))
                column.push_back(value);
        selectedQuantiles(column, kSeriesQuantiles, atTime);
        for (std::size_t q = 0; q < atTime.size(); ++q)
            bands.quantiles[q][t] = atTime[q];
    }
    return bands;
}

} // namespace kestrin
