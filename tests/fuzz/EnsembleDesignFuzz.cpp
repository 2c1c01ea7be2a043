// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the design reader: any text gives whole rows of finite values, or an error
// that names the file. The first byte chooses the columns.
#include "FuzzSupport.h"

#include "ensemble/EnsembleFolder.h"
#include "files/FileError.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrin;
    if (size == 0)
        return 0;
    const std::size_t columns = data[0] % 8;
    try {
        const UnitDesign design = EnsembleFolder::parseDesign(fuzz::asText(data + 1, size - 1), "fuzz.txt", columns);
        fuzz::require(design.columns == columns, "the design has the columns asked for");
        fuzz::require(columns == 0 || design.values.size() % columns == 0, "rows are whole");
        for (const double value : design.values)
            fuzz::require(std::isfinite(value), "values are finite");
    } catch (const EFileError& error) {
        fuzz::require(error.fileName() == "fuzz.txt", "errors name the file");
    }
    return 0;
}
