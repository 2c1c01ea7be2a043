// One table from the catalogue's unit texts to UDUNITS units.
#include "exchange/ModelUnits.h"

#include <array>
#include <utility>

namespace kestrin {

namespace {

// Element names (C, N, H2O) and where an area lies (ground, leaf) are dropped: UDUNITS counts
// mass and area only. The cumulative totals keep the "yr-1" their texts carry.
constexpr std::array<std::pair<std::string_view, std::string_view>, 48> kUnits{{
    {"g C m-2 day-1", "g m-2 day-1"},
    {"g N m-2 day-1", "g m-2 day-1"},
    {"unitless", "1"},
    {"g C g-1 N", "1"},
    {"day-1", "day-1"},
    {"g N m-2 ground", "g m-2"},
    {"g C m-2 yr-1", "g m-2 yr-1"},
    {"g C m-2 ground", "g m-2"},
    {"oC", "degC"},
    {"g N m-2 yr-1", "g m-2 yr-1"},
    {"umol N L-1 H2O", "umol L-1"},
    {"mm H2O day-1", "mm day-1"},
    {"fraction", "1"},
    {"oC day", "K day"},
    {"mm H2O yr-1", "mm yr-1"},
    {"mm H2O", "mm"},
    {"g C m-2", "g m-2"},
    {"o/oo", "1e-3"},
    {"Julian Day", "1"},
    {"g N m-2", "g m-2"},
    {"days", "day"},
    {"MPa", "MPa"},
    {"oC-1", "K-1"},
    {"m H2O sec-1", "m s-1"},
    {"g N g-1 dry soil", "1"},
    {"empirical relationship", "1"},
    {"degree C day", "K day"},
    {"sec m2 MPa mmol-1", "s m2 MPa mmol-1"},
    {"mmH2O m2 gnd m-2 leaf day-1", "mm day-1"},
    {"mm H2O m2 g-1 C day-1", "mm m2 g-1 day-1"},
    {"ml m-3", "ppm"},
    {"m2 leaf m-2 ground", "1"},
    {"m2 leaf m-2 grd", "1"},
    {"m2 gnd g-1 C", "m2 g-1"},
    {"m2 g-1 C", "m2 g-1"},
    {"m", "m"},
    {"hours", "hour"},
    {"gN LH2O umol-1N m-2 day-1", "g L umol-1 m-2 day-1"},
    {"gC m3air ml-1 m-2 day-1", "g m3 ml-1 m-2 day-1"},
    {"gC g-1 N MJ-1", "MJ-1"},
    {"g m-3", "g m-3"},
    {"g N g-1 Cr day-1", "day-1"},
    {"g C m-2 leaf", "g m-2"},
    {"g C g-1 N day-1", "day-1"},
    {"degrees", "degree"},
    {"day number", "1"},
    {"Julian day", "1"},
    {"MJ m-2 day-1", "MJ m-2 day-1"},
}};

} // namespace

std::string udunitsOfModelUnit(std::string_view modelUnit)
{
    for (const auto& [text, unit] : kUnits)
        if (text == modelUnit)
            return std::string(unit);
    return std::string(modelUnit); // a text the catalogue does not hold: as it stands
}

} // namespace kestrin
