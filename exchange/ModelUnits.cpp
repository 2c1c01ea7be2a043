// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's unit texts as UDUNITS units, for the files that other tools convert.
#include "exchange/ModelUnits.h"

#include "model/CfUnits.h"

namespace kestrin {

std::string udunitsOfModelUnit(std::string_view modelUnit)
{
    if (const std::optional<CfUnit> unit = cfUnitOf(modelUnit))
        return std::string(unit->units);
    return std::string(modelUnit); // a text the catalogue does not hold: as it stands
}

} // namespace kestrin
