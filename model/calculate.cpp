// SPDX-License-Identifier: GPL-3.0-or-later
// Lookup of a model variable by its symbol.
#include "model/calculate.h"

#include "model/stypes.h"

#include <string>

namespace kestrin {

namespace {

// Finds a variable's index by scanning the array its kind selects, over 1-based bounds taken from
// ModelDef, which must therefore be filled in first.
template <class Array>
int lastMatch(const Array& array, int first, int last, std::string_view symbol)
{
    // Zero can mean "not found" because the searched ranges start at 1 or above.
    int found = 0;
    for (int i = first; i <= last; ++i)
        if (array[i].symbol == symbol)
            found = i;
    return found;
}

} // namespace

int GetArrayIndex(TArrayKind kind, std::string_view symbol)
{
    int found = 0;
    switch (kind) {
    case TArrayKind::akDriver:
        found = lastMatch(DriverArray, 1, ModelDef.numdrive, symbol);
        break;
    case TArrayKind::akState:
        found = lastMatch(StateArray, 1, ModelDef.numstate, symbol);
        break;
    case TArrayKind::akParameter:
        found = lastMatch(ParamArray, 1, ModelDef.numparam, symbol);
        break;
    case TArrayKind::akProcess:
        // Processes are searched after the first numstate entries: with 10 states and 50
        // processes, indices 11 to 50.
        found = lastMatch(ProcessArray, ModelDef.numstate + 1, ModelDef.numprocess, symbol);
        break;
    }
    if (found == 0)
        throw std::runtime_error("Could not find symbol, " + std::string(symbol) + " in array.");
    return found;
}

} // namespace kestrin
