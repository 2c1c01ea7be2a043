// SPDX-License-Identifier: GPL-3.0-or-later
// Converting values between units through UDUNITS: the units the field's files write, into the
// standard's and the model's.
#pragma once

#include "exchange/MetSeries.h"

#include <string>
#include <string_view>

namespace kestrin {

// value × scale + offset: every conversion between the units these files use is of this form.
struct LinearConversion {
    double scale = 1;
    double offset = 0;
    double operator()(double value) const { return value * scale + offset; }
};

// The unit text as UDUNITS reads it: the spellings of degrees Celsius ("°C", "deg c", "oC")
// become "degC", and the element a mass is counted in ("g N m-2", "mm H2O") is dropped.
std::string udunitsSpelling(std::string_view unit);

// The conversion from one unit to another. Throws std::runtime_error naming the unit UDUNITS
// cannot read, or both when they measure different things.
LinearConversion unitConversion(std::string_view from, std::string_view to);

// True when UDUNITS reads both and can convert one into the other.
bool unitsConvertible(std::string_view from, std::string_view to);

// The conversion of a daily value in `unit` into the standard unit of `quantity`. Beyond what
// UDUNITS converts, a precipitation may be a depth of water (mm day-1, or m for a day's total,
// at 1000 kg m-3) and a radiation or a deposition a day's total (J m-2, g N m-2). Throws
// std::runtime_error as unitConversion does, naming the quantity.
LinearConversion conversionToStandard(MetQuantity quantity, std::string_view unit);

} // namespace kestrin
