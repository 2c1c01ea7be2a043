// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the measured-table reader: any text gives days in ascending order, each with
// the same known states and finite values, whose file the calibrator reads back the same; or an
// error that names the file.
#include "FuzzSupport.h"

#include "calibrator/MeasuredData.h"
#include "exchange/MeasuredTable.h"
#include "files/FileError.h"

#include <cmath>

namespace {

using namespace kestrin;

constexpr std::string_view kName = "fuzz.csv";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::defineModelOnce();
    const std::string_view text = fuzz::asText(data, size);
    MeasuredTableOptions options;
    options.startDate = {2001, 1, 1};
    options.columns = {{"Cf", "foliage", "kg m-2"}};
    for (int form = 0; form < 2; ++form) {
        try {
            const MeasuredConversion measured = readMeasuredTable(text, kName, options);
            for (std::size_t d = 0; d < measured.days.size(); ++d) {
                fuzz::require(d == 0 || measured.days[d].day > measured.days[d - 1].day, "days ascend");
                fuzz::require(measured.days[d].values.size() == measured.states.size(), "every day has every state");
                for (const auto& [state, value] : measured.days[d].values)
                    fuzz::require(state >= 1 && state <= 61 && std::isfinite(value), "known states, finite values");
            }
            MeasurementStores stores;
            parseMeasuredText(measuredDataText(measured, 1), "fuzz.dat", stores);
            fuzz::require(stores[1].MeasCount() == static_cast<int>(measured.days.size()),
                          "the calibrator reads every day back");
        } catch (const EFileError& error) {
            fuzz::require(error.fileName() == kName, "errors name the table");
        }
        options.columns.clear();
    }
    return 0;
}
