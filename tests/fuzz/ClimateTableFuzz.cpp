// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the reader of plain daily climate tables: any text gives a whole series in the standard, or an
// error that names the file.
#include "MetSeriesChecks.h"

#include "exchange/CsvClimateReader.h"

namespace {

using namespace kestrin;

constexpr std::string_view kName = "fuzz.csv";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::defineModelOnce();
    const std::string_view text = fuzz::asText(data, size);
    fuzz::requireSeriesOrNamedFile(kName, [&] {
        return readCsvClimate(text, kName, {{"Tamax", "tx", "K"}, {"Tamin", "tn", ""}, {"Ppt", "p", "m"}, {"II", "r", "J m-2"}});
    });
    return 0;
}
