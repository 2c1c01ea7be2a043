// SPDX-License-Identifier: GPL-3.0-or-later
// One chosen series of an ensemble over time: the values of every member that ran to its end,
// gathered as members come in, and their per-time quantiles for a chart of bands.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class EnsembleFolder;

// The quantiles at each time, in the order of kSeriesQuantiles: 2.5, 25, 50, 75, 97.5 %.
struct SeriesBands {
    std::vector<double> times;
    std::array<std::vector<double>, 5> quantiles;
    std::size_t members = 0; // how many members they are taken over
};

// The bands as CSV: time, then each quantile (q2.5, q25, q50, q75, q97.5).
std::string formatBandsTable(const SeriesBands& bands);

class SeriesValues {
public:
    // The series numbered `series` (from 0, in the set-up's order) of the folder, which must
    // outlive this.
    SeriesValues(const EnsembleFolder& folder, std::size_t series);

    // Reads the member's series (numbered from 1) when it ran to its end; a failed member
    // stopped early and is left out, as in the quantiles of the ensemble's NetCDF file, and so is
    // one whose series fail their check. Returns whether it was taken.
    bool add(std::size_t member);

    std::size_t series() const { return mSeries; }
    std::size_t memberCount() const { return mMembers.size(); }
    const std::vector<double>& times() const { return mTimes; }
    // The values of a member taken, or nothing for one not taken.
    std::optional<std::vector<double>> valuesOf(std::size_t member) const;

    // The quantiles over the members taken, at each time; values that are not finite are
    // left out.
    SeriesBands bands() const;

private:
    const EnsembleFolder* mFolder;
    std::size_t mSeries;
    std::vector<double> mTimes;
    std::vector<std::size_t> mMembers;
    // One row per time of the members' values in their order: the quantiles of a time read
    // its row straight through.
    std::vector<std::vector<double>> mAtTime;
};

} // namespace kestrin
