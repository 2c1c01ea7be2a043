// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the reader of yearly CO2 values: any text gives years with finite values, or
// an error that names the file.
#include "FuzzSupport.h"

#include "exchange/Co2Supply.h"
#include "files/FileError.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrin;
    try {
        const Co2Supply supply = parseCo2Years(fuzz::asText(data, size), "co2.txt");
        for (const auto& [year, ppm] : supply.ppmByYear)
            fuzz::require(std::isfinite(ppm) && supply.ppmIn(year) == ppm, "every year has its finite value");
    } catch (const EFileError& error) {
        fuzz::require(error.fileName() == "co2.txt", "errors name the file");
    }
    return 0;
}
