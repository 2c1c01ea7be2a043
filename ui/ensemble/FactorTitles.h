// SPDX-License-Identifier: GPL-3.0-or-later
// How a fitted factor is named on a chart's axis: a parameter by its symbol and units from the
// model's catalogue, a fitted error ("sd:STATE") by its state's units.
#pragma once

#include <QString>

#include <string>

namespace kestrin {

// "gf (g/m2)", "sd:Cf (g/m2)", or the name alone when no units are known. The model must be
// started for the units.
QString factorTitle(const std::string& name);

} // namespace kestrin
