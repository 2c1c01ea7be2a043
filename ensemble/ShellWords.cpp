// SPDX-License-Identifier: GPL-3.0-or-later
#include "ensemble/ShellWords.h"

#include <algorithm>

namespace kestrin {

// Returns text unchanged if every character is on a short list of plain ones, and otherwise wraps
// it in single quotes.
std::string shellQuoted(std::string_view text)
{
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        return alphanumeric || std::string_view("/._-+:,=").find(static_cast<char>(c)) != std::string_view::npos;
    });
    if (plain)
        return std::string(text);
    std::string quoted = "'";
    for (char c : text) {
        // The quoting is closed, an escaped quote added and the quoting opened again: it's becomes
        // 'it'\''s'.
        if (c == '\'')
            quoted += "'\\'";
        quoted += c;
    }
    quoted += '\'';
    return quoted;
}

} // namespace kestrin
