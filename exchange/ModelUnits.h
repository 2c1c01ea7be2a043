// The model's unit texts as UDUNITS reads them, for files that other tools convert.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// The UDUNITS unit of a catalogue unit text: "g C m-2 ground" is "g m-2", "oC" is "degC",
// "unitless" is "1". A text that names no physical unit ("empirical relationship") is "1".
std::string udunitsOfModelUnit(std::string_view modelUnit);

} // namespace kestrin
