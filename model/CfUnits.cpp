// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's unit texts as UDUNITS units.
#include "model/CfUnits.h"

#include <algorithm>
#include <array>

namespace kestrin {

namespace {

// Translates the catalogue's free-form unit texts into a unit UDUNITS can parse plus a description
// in words. The table pairs each text with its translation, and cfUnitOf searches it from the top
// and hands back a copy of the pair it finds. What the unit has to drop survives in the
// description: "g C m-2 leaf" and "g C m-2 ground" both become "g m-2" and differ only in their
// words. The table is constant and built at compile time, so lookups share no changing state and
// need no set-up call.
struct UnitText {
    std::string_view catalogue;
    // Both views point at string literals in the table, which last as long as the program, so a
    // copy of this pair stays valid wherever the caller keeps it.
    CfUnit unit;
};

// Every "yr-1" text belongs to a cumulative state, which sums a flux since the states were last
// reset: an amount, a year's total with yearly resets, and no rate a CF reader could convert.
// A temperature difference or a degree day counts kelvin, since degree_Celsius is a scale with
// an offset.
constexpr std::array kUnitTexts{
    UnitText{"Julian Day", {"1", "day of the year"}},
    UnitText{"Julian day", {"1", "day of the year"}},
    UnitText{"MJ m-2 day-1", {"MJ m-2 day-1", "megajoules per square metre per day"}},
    UnitText{"MPa", {"MPa", "megapascals"}},
    UnitText{"day-1", {"day-1", "per day"}},
    UnitText{"day number", {"1", "day of the year"}},
    UnitText{"days", {"day", "days"}},
    UnitText{"degree C day", {"K day", "degree Celsius days"}},
    UnitText{"degrees", {"degree", "degrees of arc"}},
    UnitText{"empirical relationship", {"1", "coefficient of an empirical relationship"}},
    UnitText{"fraction", {"1", "fraction"}},
    UnitText{"g C g-1 N", {"g g-1", "grams of carbon per gram of nitrogen"}},
    UnitText{"g C g-1 N day-1", {"g g-1 day-1", "grams of carbon per gram of nitrogen per day"}},
    UnitText{"g C m-2", {"g m-2", "grams of carbon per square metre"}},
    UnitText{"g C m-2 day-1", {"g m-2 day-1", "grams of carbon per square metre per day"}},
    UnitText{"g C m-2 ground", {"g m-2", "grams of carbon per square metre of ground"}},
    UnitText{"g C m-2 leaf", {"g m-2", "grams of carbon per square metre of leaf"}},
    UnitText{"g C m-2 yr-1", {"g m-2", "grams of carbon per square metre, summed since the last reset"}},
    UnitText{"g N g-1 Cr day-1", {"g g-1 day-1", "grams of nitrogen per gram of root carbon per day"}},
    UnitText{"g N g-1 dry soil", {"g g-1", "grams of nitrogen per gram of dry soil"}},
    UnitText{"g N m-2", {"g m-2", "grams of nitrogen per square metre"}},
    UnitText{"g N m-2 day-1", {"g m-2 day-1", "grams of nitrogen per square metre per day"}},
    UnitText{"g N m-2 ground", {"g m-2", "grams of nitrogen per square metre of ground"}},
    UnitText{"g N m-2 yr-1", {"g m-2", "grams of nitrogen per square metre, summed since the last reset"}},
    UnitText{"g m-3", {"g m-3", "grams per cubic metre"}},
    UnitText{"gC g-1 N MJ-1", {"g g-1 MJ-1", "grams of carbon per gram of nitrogen per megajoule"}},
    UnitText{"gC m3air ml-1 m-2 day-1",
             {"g m3 mL-1 m-2 day-1", "grams of carbon times cubic metres of air per millilitre of CO2 per square metre per day"}},
    UnitText{"gN LH2O umol-1N m-2 day-1",
             {"g L umol-1 m-2 day-1", "grams of nitrogen times litres of water per micromole of nitrogen per square metre per day"}},
    UnitText{"hours", {"hour", "hours"}},
    UnitText{"m", {"m", "metres"}},
    UnitText{"m H2O sec-1", {"m s-1", "metres of water per second"}},
    UnitText{"m2 g-1 C", {"m2 g-1", "square metres per gram of carbon"}},
    UnitText{"m2 gnd g-1 C", {"m2 g-1", "square metres of ground per gram of carbon"}},
    UnitText{"m2 leaf m-2 grd", {"m2 m-2", "square metres of leaf per square metre of ground"}},
    UnitText{"m2 leaf m-2 ground", {"m2 m-2", "square metres of leaf per square metre of ground"}},
    UnitText{"ml m-3", {"mL m-3", "millilitres of CO2 per cubic metre of air"}},
    UnitText{"mm H2O", {"mm", "millimetres of water"}},
    UnitText{"mm H2O day-1", {"mm day-1", "millimetres of water per day"}},
    UnitText{"mm H2O m2 g-1 C day-1", {"mm m2 g-1 day-1", "millimetres of water times square metres per gram of carbon per day"}},
    UnitText{"mm H2O yr-1", {"mm", "millimetres of water, summed since the last reset"}},
    UnitText{"mmH2O m2 gnd m-2 leaf day-1",
             {"mm m2 m-2 day-1", "millimetres of water times square metres of ground per square metre of leaf per day"}},
    UnitText{"o/oo", {"1e-3", "per mil"}},
    UnitText{"oC", {"degree_Celsius", "degrees Celsius"}},
    UnitText{"oC day", {"K day", "degree Celsius days"}},
    UnitText{"oC-1", {"K-1", "per degree Celsius"}},
    UnitText{"sec m2 MPa mmol-1", {"s m2 MPa mmol-1", "seconds times square metres times megapascals per millimole"}},
    UnitText{"umol N L-1 H2O", {"umol L-1", "micromoles of nitrogen per litre of water"}},
    UnitText{"unitless", {"1", "dimensionless"}},
};

} // namespace

// The search goes one way, from catalogue text to UDUNITS unit: "g C m-2" is found, but its own
// result "g m-2" is not a catalogue text and gives nothing. The argument is only read during the
// call, and the result never refers to it, so a temporary string may be passed.
std::optional<CfUnit> cfUnitOf(std::string_view catalogueUnits)
{
    // Comparing whole texts makes case, spaces and length count, which is why "Julian Day" and
    // "Julian day" each have an entry, and "days" is found while "day" is not. The first match
    // wins, so a second entry with the same text would never be reached.
    const auto found = std::find_if(kUnitTexts.begin(), kUnitTexts.end(),
                                    [&](const UnitText& text) { return text.catalogue == catalogueUnits; });
    // An unknown or empty text gives an empty optional and not the unit "1", which stands for
    // texts known to be dimensionless, such as "unitless" or "fraction". Callers must test the
    // result before reading it.
    if (found == kUnitTexts.end())
        return std::nullopt;
    return found->unit;
}

} // namespace kestrin
