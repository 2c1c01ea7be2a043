// SPDX-License-Identifier: GPL-3.0-or-later
// The words of a line of the ensemble's own files, which separate them by blanks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kestrin {

// Calls `use(word, offset)` for each word of `text` between blanks, in order, with the offset at
// which the word starts; copies nothing.
template <typename UseWord>
void forEachWord(std::string_view text, UseWord&& use)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string_view::npos)
            return;
        const std::size_t end = std::min(text.find(' ', start), text.size());
        use(text.substr(start, end - start), start);
        pos = end;
    }
}

} // namespace kestrin
