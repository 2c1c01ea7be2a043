// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the start-up that every program and test shares.
#include "engine/ModelStartUp.h"

#include "files/DriverFile.h"
#include "model/catalogue.h"
#include "model/stypes.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

// A lookup copies whole driver records; after the shared start-up they carry the catalogue's
// names and units, so output headers written after a run are whole.
TEST(ModelStartUp, DriverLookupsKeepTheDriversNamesAndUnits)
{
    startModel();
    openDriverText("Time\r\ndays\r\n1 380 26 15 18 2 22 0.0011 0.0011 -1 -1 -1 -1 -1 -1 -1 -1 0 0\r\n", "one.drr");
    GetDrivers(DriverArray, 1);
    CloseDriverFile();
    ResetDriverReader();
    for (int i = 1; i <= ModelDef.numdrive; ++i) {
        const CatalogueEntry& entry = kDriverCatalogue[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(DriverArray[i].name, entry.name) << i;
        EXPECT_EQ(DriverArray[i].units, entry.units) << i;
        EXPECT_EQ(DriverArray[i].symbol, entry.symbol) << i;
    }
    EXPECT_EQ(DriverArray[1].value, 380);
}

} // namespace
} // namespace kestrin
