// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the model the same way in every program.
#include "engine/ModelStartUp.h"

#include "files/DriverFile.h"
#include "model/catalogue.h"
#include "model/stypes.h"

namespace kestrin {

void startModel()
{
    DefineModel();
    // A lookup copies whole records into DriverArray, names and units included.
    PrevDriverValues = DriverArray;
    NextDriverValues = DriverArray;
}

} // namespace kestrin
