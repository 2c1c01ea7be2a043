// SPDX-License-Identifier: GPL-3.0-or-later
// Output > Export...: the output file in force written as CSV or CF-NetCDF, chosen by the name
// the user gives in the file dialog.
#pragma once

namespace kestrin {

class DialogService;

// Asks for the file to write and writes it; errors are shown through `dialogs`. False when
// cancelled or refused.
bool exportOutputFile(DialogService& dialogs);

} // namespace kestrin
