// SPDX-License-Identifier: GPL-3.0-or-later
// What every climate reader promises, checked on whatever it made of a fuzzed input.
#pragma once

#include "FuzzSupport.h"

#include "exchange/MetSeries.h"
#include "files/FileError.h"

#include <cmath>
#include <string_view>

namespace kestrin::fuzz {

// Days in order without repeats, one value per day of every quantity, finite or missing.
inline void requireWholeSeries(const MetSeries& series)
{
    for (const auto& values : series.values)
        require(values.size() == series.dayCount(), "every quantity has a value per day");
    for (std::size_t d = 1; d < series.dayCount(); ++d)
        require(daysFromCivil(series.dates[d]) > daysFromCivil(series.dates[d - 1]), "days follow each other");
    for (const auto& values : series.values)
        for (const double v : values)
            require(std::isnan(v) || std::isfinite(v), "values are finite or missing");
}

inline void requireNamedFile(const EFileError& error, std::string_view fileName)
{
    require(error.fileName() == fileName, "errors name the file");
}

// What `read` makes of the file `fileName`: a whole series, or an error that names the file.
template <class Read>
void requireSeriesOrNamedFile(std::string_view fileName, Read read)
{
    try {
        requireWholeSeries(read());
    } catch (const EFileError& error) {
        requireNamedFile(error, fileName);
    }
}

} // namespace kestrin::fuzz
