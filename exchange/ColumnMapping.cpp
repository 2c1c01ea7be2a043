// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the SYMBOL=NAME[:UNIT] form of --column.
#include "exchange/ColumnMapping.h"

#include <stdexcept>

namespace kestrin {

// Splits the text at its first "=" into the symbol and the rest, and the rest at its first ":"
// into column and unit, so a unit may hold further colons but a column name none.
ColumnMapping parseColumnMapping(std::string_view text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == text.size())
        throw std::runtime_error("A column is named as SYMBOL=NAME or SYMBOL=NAME:UNIT, not \"" + std::string(text)
                                 + "\"");
    ColumnMapping mapping;
    mapping.symbol = std::string(text.substr(0, equals));
    const std::string_view rest = text.substr(equals + 1);
    const std::size_t colon = rest.find(':');
    mapping.column = std::string(rest.substr(0, colon));
    if (colon != std::string_view::npos)
        mapping.unit = std::string(rest.substr(colon + 1));
    // The first test lets "Tamax=:degC" through, as text follows the "=", so the empty name is
    // caught here.
    if (mapping.column.empty())
        throw std::runtime_error("A column is named as SYMBOL=NAME or SYMBOL=NAME:UNIT, not \"" + std::string(text)
                                 + "\"");
    return mapping;
}

} // namespace kestrin
