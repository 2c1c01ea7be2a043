// SPDX-License-Identifier: GPL-3.0-or-later
// Replacement of the global operator new that counts every allocation.
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> gAllocations{0};

} // namespace

void* operator new(std::size_t size)
{
    ++gAllocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace kestrin::test {

std::size_t allocationCount()
{
    return gAllocations.load();
}

} // namespace kestrin::test
