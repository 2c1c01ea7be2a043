// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the CF-NetCDF meteorology reader: any bytes, as a file, give a whole series
// in the standard or an error that names the file.
#include "MetSeriesChecks.h"

#include "exchange/NetcdfMetReader.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrin;
    fuzz::defineModelOnce();
    static const std::string name =
        (std::filesystem::temp_directory_path() / ("netcdf-met-fuzz-" + std::to_string(getpid()) + ".nc")).string();
    if (std::FILE* file = std::fopen(name.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    fuzz::requireSeriesOrNamedFile(name, [] { return readNetcdfMet(name); });
    std::remove(name.c_str());
    return 0;
}
