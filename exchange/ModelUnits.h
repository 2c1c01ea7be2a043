// SPDX-License-Identifier: GPL-3.0-or-later
// The model's unit texts as UDUNITS reads them, for files that other tools convert.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// The UDUNITS unit of a catalogue unit text, as the ensemble's NetCDF file gives it (cfUnitOf):
// "g C m-2 ground" is "g m-2", "oC" is "degree_Celsius", "unitless" is "1". A text the catalogue
// does not hold is returned as it stands.
std::string udunitsOfModelUnit(std::string_view modelUnit);

} // namespace kestrin
