// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the parameter file reader: any text gives every value, finite, or an error
// that names the file.
#include "FuzzSupport.h"

#include "files/FileError.h"
#include "files/ParamFile.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrin;
    fuzz::defineModelOnce();
    try {
        const ParamFileValues values =
            parseParamFile(fuzz::asText(data, size), "fuzz.par", ModelDef.numstate, ModelDef.numparam);
        for (int i = 1; i <= ModelDef.numstate; ++i)
            fuzz::require(std::isfinite(values.states[i].value), "state values are finite");
        for (int i = 1; i <= ModelDef.numparam; ++i)
            fuzz::require(std::isfinite(values.params[i]), "parameter values are finite");
        fuzz::require(std::isfinite(values.totalResidual) && values.totalResidual != 0,
                      "the residual is finite and not 0");
    } catch (const EFileError& error) {
        fuzz::require(error.fileName() == "fuzz.par", "errors name the file");
    } catch (const EInvalidParFile&) {
    }
    return 0;
}
