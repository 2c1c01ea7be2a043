// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the reader of FLUXNET's half-hourly, hourly and daily tables: any text gives a whole series in the standard, or an
// error that names the file.
#include "MetSeriesChecks.h"

#include "exchange/FluxnetReader.h"

namespace {

using namespace kestrin;

constexpr std::string_view kName = "fuzz.csv";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::defineModelOnce();
    const std::string_view text = fuzz::asText(data, size);
    fuzz::requireSeriesOrNamedFile(kName, [&] { return readFluxnet(text, kName, {"TMAX", "TMIN"}); });
    return 0;
}
