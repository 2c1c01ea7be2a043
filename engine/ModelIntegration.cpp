// SPDX-License-Identifier: GPL-3.0-or-later
// The integrator driven by the model, in the version built for the instruction set in use.
#include "engine/ModelIntegration.h"

#include "model/InstructionSet.h"

namespace kestrin {

void integrateModel(ModelSystem& system, StateVector& Y, int NVar, double& H, double X1, double X2,
                    double DriverTime, double Eps, double HMin, int& NOk, int& NBad,
                    IntegratorStatistics& statistics)
{
#if KESTRIN_NEWER_INSTRUCTION_SETS
    static constexpr InstructionSetVersions<const ModelIntegration*> versions{
        &baseline::integrateModel, &x86_64_v2::integrateModel, &x86_64_v3::integrateModel};
    (*versions.active())(system, Y, NVar, H, X1, X2, DriverTime, Eps, HMin, NOk, NBad, statistics);
#else
    baseline::integrateModel(system, Y, NVar, H, X1, X2, DriverTime, Eps, HMin, NOk, NBad, statistics);
#endif
}

} // namespace kestrin
