// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the ranges file reader: any text gives ranges of known parameters, each once,
// with finite bounds in order, or an error that names the file and quotes a short text.
#include "FuzzSupport.h"

#include "ensemble/RangesFile.h"
#include "files/FileError.h"
#include "model/stypes.h"

#include <cmath>

// Feeds the same bytes to parseRanges under both conventions and checks every range returned
// against the catalogue's parameter count, its own bounds and the ranges before it. The model must
// be defined first, because ModelDef.numparam limits the index. The try block sits inside the
// loop, so a refusal under one convention does not skip the other.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrin;
    fuzz::defineModelOnce();
    for (const RangesConvention convention : {RangesConvention::Salib, RangesConvention::FolderCopy}) {
        try {
            const std::vector<ParameterRange> ranges = parseRanges(fuzz::asText(data, size), "fuzz.txt", convention);
            fuzz::require(!ranges.empty(), "a file without ranges is refused");
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                const ParameterRange& range = ranges[i];
                fuzz::require(range.paramIndex >= 1 && range.paramIndex <= ModelDef.numparam, "ranges name parameters");
                fuzz::require(std::isfinite(range.first) && std::isfinite(range.second), "bounds are finite");
                // What first and second mean depends on the distribution: a bounded one needs
                // first below second, so equal bounds fail, while for the others second is a
                // standard deviation.
                fuzz::require(!isBounded(range.distribution) || range.first < range.second, "bounds are in order");
                fuzz::require(isBounded(range.distribution) || range.second > 0, "a standard deviation is above 0");
                fuzz::require(range.group != "NA", "NA is no group");
                for (std::size_t j = 0; j < i; ++j)
                    fuzz::require(ranges[j].paramIndex != range.paramIndex, "a parameter is varied once");
                // Finite bounds alone do not settle this: adding two bounds near the largest
                // double, for instance, overflows to infinity.
                const double middle = range.median();
                fuzz::require(std::isfinite(middle), "a range's median is finite");
            }
        } catch (const EFileError& error) {
            fuzz::require(error.fileName() == "fuzz.txt", "errors name the file");
            fuzz::require(error.text().size() <= 40, "errors quote a short text");
        }
    }
    return 0;
}
