// SPDX-License-Identifier: GPL-3.0-or-later
// The UDUNITS unit that CF files give for each of the catalogue's unit texts, and what it measures.
#pragma once

#include <optional>
#include <string_view>

namespace kestrin {

// The catalogue's unit texts name the element and the area they count ("g C m-2 ground"),
// which UDUNITS would read as units of their own (C as coulomb, N as newton) or not at all, so
// a CF file writes `units` and says the rest in words.
struct CfUnit {
    std::string_view units;   // what UDUNITS parses as meant: "g m-2"
    std::string_view meaning; // the element and the basis: "grams of carbon per square metre of ground"
};

// The unit of a catalogue unit text, matched character for character; nothing for a text that
// is not the catalogue's.
std::optional<CfUnit> cfUnitOf(std::string_view catalogueUnits);

} // namespace kestrin
