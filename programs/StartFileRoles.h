// SPDX-License-Identifier: GPL-3.0-or-later
// Files passed to a window program sorted into their roles by their extensions.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace kestrin {

// When every file ends in one of the extensions (compared without case) and no two share one,
// stores each in the role of its extension (roles[i] for extensions[i]) and returns true;
// otherwise changes nothing and returns false. No files at all is true.
bool assignByExtension(const std::vector<std::string>& files, const std::vector<std::string>& extensions,
                       std::span<std::string* const> roles);

} // namespace kestrin
