// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share.
#include "FuzzSupport.h"

#include "engine/ModelStartUp.h"

#include <cstdio>
#include <cstdlib>

namespace kestrin::fuzz {

// Start-up runs in the initialiser of a function-local static, so repeated calls do it once; a
// broken promise ends in abort, which libFuzzer reports as a crash.
void defineModelOnce()
{
    static const bool defined = [] {
        startModel();
        return true;
    }();
    (void)defined;
}

void require(bool holds, const char* promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "Broken: %s\n", promise);
    std::abort();
}

} // namespace kestrin::fuzz
