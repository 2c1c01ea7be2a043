// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: the model's catalogue, the input as text, and a check that
// stops the fuzzer with a message when a reader breaks its promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// libFuzzer calls this once per input; every fuzz target defines it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kestrin::fuzz {

// Starts the model once per program, as the programs do at start-up.
void defineModelOnce();

inline std::string_view asText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Aborts, naming the broken promise, when `holds` is false; the fuzzer keeps the input.
void require(bool holds, const char* promise);

} // namespace kestrin::fuzz
