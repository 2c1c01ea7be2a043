// SPDX-License-Identifier: GPL-3.0-or-later
// A ranges file made from the parameter values in the model: each parameter within a fraction
// of its value, with its name, units and value beside it.
#pragma once

#include <span>
#include <string>

namespace kestrin {

// One line per parameter of ParamArray, `symbol lower upper  # name (units), value V`, the bounds
// `fraction` below and above the value. A parameter of value 0 has no relative range: its line
// says so and is always commented out. With `commentedOut`, every line starts with "# ", so the
// user uncomments the parameters to vary.
std::string rangesAroundValues(double fraction, bool commentedOut);

// The same around other values of the parameters: `values[i]` for ParamArray[i], from 1.
std::string rangesAroundValues(std::span<const double> values, double fraction, bool commentedOut);

// The same with the lines of `varied` (indices into ParamArray) alone not commented out.
std::string rangesAroundValues(std::span<const double> values, double fraction, std::span<const int> varied);

} // namespace kestrin
