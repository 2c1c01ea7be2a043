// SPDX-License-Identifier: GPL-3.0-or-later
// What tells a kept run from the current one.
#include "ui/display/RunDifference.h"

#include "files/FieldFormats.h"

namespace kestrin {

// Compares parameters 1 to count, names the first three that differ and merely counts the rest.
std::string RunDifference::describe(const paramarray& kept, const paramarray& current, int count)
{
    std::string text;
    int differing = 0;
    for (int i = 1; i <= count; ++i) {
        if (kept[i].value == current[i].value)
            continue;
        if (++differing > namedAtMost)
            continue;
        if (!text.empty())
            text += ", ";
        text += kept[i].symbol + " = " + G15(kept[i].value).str();
    }
    // With five differing, three are named and the text ends in " and 2 more".
    if (differing > namedAtMost)
        text += " and " + std::to_string(differing - namedAtMost) + " more";
    return text;
}

} // namespace kestrin
