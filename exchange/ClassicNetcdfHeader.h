// SPDX-License-Identifier: GPL-3.0-or-later
// A check of a classic NetCDF file's header (CDF-1, CDF-2, CDF-5) before the NetCDF library
// reads it: the library takes the header's counts and lengths on trust, and a damaged file can
// make it allocate gigabytes or crash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrin {

// What is wrong with the header at the start of `bytes`, the first bytes of a file of
// `fileSize` bytes; nothing when it holds together (or is no classic header, or lies beyond
// the bytes given in a larger file).
std::optional<std::string> classicHeaderFault(std::string_view bytes, std::uint64_t fileSize);

} // namespace kestrin
