// SPDX-License-Identifier: GPL-3.0-or-later
// Storage of the global model state.
#include "model/stypes.h"

namespace kestrin {

TModelDef ModelDef;
statearray StateArray;
processarray ProcessArray;
paramarray ParamArray;
drivearray DriverArray;

} // namespace kestrin
