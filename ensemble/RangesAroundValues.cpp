// SPDX-License-Identifier: GPL-3.0-or-later
// Writing ranges around the parameters' values.
#include "ensemble/RangesAroundValues.h"

#include "files/FieldFormats.h"
#include "model/stypes.h"

#include <algorithm>
#include <vector>

namespace kestrin {

// Builds the text of a ranges file from ParamArray. The first overload copies the current values,
// the second turns the flag into a list of indices, and the third writes the lines. Indices run
// from 1, leaving slot 0 of the values unused.
std::string rangesAroundValues(double fraction, bool commentedOut)
{
    std::vector<double> values(static_cast<std::size_t>(ModelDef.numparam) + 1);
    for (int i = 1; i <= ModelDef.numparam; ++i)
        values[static_cast<std::size_t>(i)] = ParamArray[i].value;
    return rangesAroundValues(values, fraction, commentedOut);
}

std::string rangesAroundValues(std::span<const double> values, double fraction, bool commentedOut)
{
    std::vector<int> varied;
    // With commentedOut the list stays empty, which comments out every line.
    for (int i = 1; !commentedOut && i <= ModelDef.numparam; ++i)
        varied.push_back(i);
    return rangesAroundValues(values, fraction, varied);
}

// Needs numparam + 1 values, since the index is not checked.
std::string rangesAroundValues(std::span<const double> values, double fraction, std::span<const int> varied)
{
    std::string text = "# symbol lower upper [group] [distribution]; bounds "
                       + G15(fraction * 100).str() + " % either side of each value\n";
    for (int i = 1; i <= ModelDef.numparam; ++i) {
        const Tparamvariable& parameter = ParamArray[i];
        const double value = values[static_cast<std::size_t>(i)];
        std::string line = parameter.symbol;
        line.resize(std::max<std::size_t>(line.size() + 1, 14), ' ');
        // Both bounds would be 0, so the line stays commented out even when varied lists the
        // parameter.
        if (value == 0.0) {
            line = "# " + line + "-        -        ";
        } else {
            // A negative value reverses the ends: -2 with fraction 0.1 gives a = -1.8 and b =
            // -2.2, hence the min and max.
            const double a = value * (1 - fraction);
            const double b = value * (1 + fraction);
            std::string lower = G15(std::min(a, b)).str();
            lower.resize(std::max<std::size_t>(lower.size() + 1, 9), ' ');
            const bool commentedOut = std::find(varied.begin(), varied.end(), i) == varied.end();
            line = (commentedOut ? "# " : "") + line + lower + G15(std::max(a, b)).str();
        }
        line += "  # " + parameter.name + " (" + parameter.units + "), value " + G15(value).str();
        if (value == 0.0)
            line += ": no range around 0, give the bounds";
        text += line + "\n";
    }
    return text;
}

} // namespace kestrin
