// SPDX-License-Identifier: GPL-3.0-or-later
// The one way every program and test starts the model: the catalogue entered into the global
// arrays and the driver reader's working records made from it.
#pragma once

namespace kestrin {

// Fills ModelDef and the names, units and symbols of the global arrays (DefineModel), and makes
// the driver reader's two working records copies of DriverArray, so that the driver lookups of a
// run keep the drivers' names and units. Sets no value and no flag; calling it again is harmless.
void startModel();

} // namespace kestrin
