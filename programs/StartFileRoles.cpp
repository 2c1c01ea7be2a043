// SPDX-License-Identifier: GPL-3.0-or-later
// Sorting start files into their roles by extension.
#include "programs/StartFileRoles.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace kestrin {

namespace {

// Matches each file to an extension and hands out the roles only when every file has found a free
// one. The comparison runs from the end of both texts, so "RUN.PAR" matches ".par"; a name that is
// nothing but the extension does not match.
bool endsWithIgnoringCase(const std::string& text, const std::string& ending)
{
    return text.size() > ending.size() &&
           std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

bool assignByExtension(const std::vector<std::string>& files, const std::vector<std::string>& extensions,
                       std::span<std::string* const> roles)
{
    // Holds the matches until all files are checked, so that an early return leaves the caller's
    // roles untouched.
    std::vector<std::optional<std::string>> sorted(extensions.size());
    for (const std::string& file : files) {
        const auto role = std::find_if(extensions.begin(), extensions.end(),
                                       [&](const std::string& extension) { return endsWithIgnoringCase(file, extension); });
        if (role == extensions.end())
            return false;
        std::optional<std::string>& place = sorted[role - extensions.begin()];
        if (place)
            return false;
        place = file;
    }
    // Roles without a file keep the value they had.
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i])
            *roles[i] = *sorted[i];
    return true;
}

} // namespace kestrin
