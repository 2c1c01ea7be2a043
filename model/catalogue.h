// SPDX-License-Identifier: GPL-3.0-or-later
// The compiled-in model's catalogue and the routine that enters it into the global arrays.
#pragma once

#include <array>
#include <cstdint>

namespace kestrin {

struct CatalogueEntry {
    const char* symbol;
    const char* name;
    const char* units;
};

struct ProcessCatalogueEntry {
    const char* symbol;
    const char* name;
    const char* units;
    std::int32_t parameters;
    std::uint8_t proctype;
};

extern const std::array<CatalogueEntry, 61> kStateCatalogue;
extern const std::array<CatalogueEntry, 18> kDriverCatalogue;
extern const std::array<ProcessCatalogueEntry, 147> kProcessCatalogue;
extern const std::array<CatalogueEntry, 112> kParameterCatalogue;

// Fills ModelDef and the names, units, symbols, parameter counts and categories of the
// global arrays. Sets no value and no flag.
void DefineModel();

// Number of parameters that precede the block of process p (numstate < p <= numprocess).
int ParamBase(int p);

} // namespace kestrin
