// SPDX-License-Identifier: GPL-3.0-or-later
// A file's checksum (64-bit FNV-1a of its bytes, in hexadecimal), so that an ensemble notices an
// input changed after its members started.
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

std::string textChecksum(std::string_view text);

// Throws EFileError when the file cannot be read.
std::string fileChecksum(const std::string& fileName);

} // namespace kestrin
