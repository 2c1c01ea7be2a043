// SPDX-License-Identifier: GPL-3.0-or-later
// A user's naming of a table's column for a driver or a state: SYMBOL=NAME[:UNIT].
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

struct ColumnMapping {
    std::string symbol; // the model's driver or state symbol
    std::string column; // the table's header
    std::string unit;   // empty: the model's own unit
};

// Reads "Tamax=tmax:degC". Throws std::runtime_error for a text without "=" or with an empty
// symbol or column.
ColumnMapping parseColumnMapping(std::string_view text);

} // namespace kestrin
