// SPDX-License-Identifier: GPL-3.0-or-later
// Words for a POSIX shell: a file name that holds blanks, quotes or a `$` stays one word and means
// nothing but itself in the scripts and command lines the ensemble programs write.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// The text in single quotes, each single quote in it written as '\''; plain words
// (letters, digits and / . _ - + : , =) as they are.
std::string shellQuoted(std::string_view text);

} // namespace kestrin
