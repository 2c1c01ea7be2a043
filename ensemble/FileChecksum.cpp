// SPDX-License-Identifier: GPL-3.0-or-later
// Checksums of an ensemble's input files.
#include "ensemble/FileChecksum.h"

#include "files/FileText.h"

#include <cstdint>
#include <cstdio>

namespace kestrin {

std::string textChecksum(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    // Read as unsigned char, so a byte above 127 changes only the low eight bits of the hash.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen digits and the closing null; the zero padding keeps every checksum the same length.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::string fileChecksum(const std::string& fileName)
{
    return textChecksum(readFileText(fileName));
}

} // namespace kestrin
