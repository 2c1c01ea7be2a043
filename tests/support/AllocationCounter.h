// SPDX-License-Identifier: GPL-3.0-or-later
// Counts the heap allocations of the test program, so tests can show that a hot path makes none.
#pragma once

#include <cstddef>

namespace kestrin::test {

std::size_t allocationCount();

} // namespace kestrin::test
