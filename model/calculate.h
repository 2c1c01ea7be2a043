// SPDX-License-Identifier: GPL-3.0-or-later
// Lookup of a model variable by its symbol.
#pragma once

#include <string_view>

namespace kestrin {

enum class TArrayKind { akDriver, akState, akParameter, akProcess };

// Index of the variable of the given kind whose symbol equals `symbol` exactly (the last
// match wins); throws std::runtime_error "Could not find symbol, <symbol> in array." otherwise.
int GetArrayIndex(TArrayKind kind, std::string_view symbol);

} // namespace kestrin
