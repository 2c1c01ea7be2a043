// What the fuzz targets share.
#include "FuzzSupport.h"

#include "files/DriverFile.h"
#include "model/catalogue.h"

#include <cstdio>
#include <cstdlib>

namespace kestrin::fuzz {

void defineModelOnce()
{
    static const bool defined = [] {
        DefineModel();
        PrevDriverValues = DriverArray;
        NextDriverValues = DriverArray;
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
