// SPDX-License-Identifier: GPL-3.0-or-later
// The integrator driven by the compiled-in model, with the version of both built for the
// instruction set in use (see model/InstructionSet.h).
#pragma once

#include "engine/ModelSystem.h"
#include "engine/integrator.h"

namespace kestrin {

// ODEIntegrator(system, ...) for the model: the same arguments, the same results bit for bit.
void integrateModel(ModelSystem& system, StateVector& Y, int NVar, double& H, double X1, double X2,
                    double DriverTime, double Eps, double HMin, int& NOk, int& NBad,
                    IntegratorStatistics& statistics);

using ModelIntegration = void (*)(ModelSystem& system, StateVector& Y, int NVar, double& H, double X1,
                                  double X2, double DriverTime, double Eps, double HMin, int& NOk,
                                  int& NBad, IntegratorStatistics& statistics);

namespace baseline {
extern const ModelIntegration integrateModel;
}
namespace x86_64_v2 {
extern const ModelIntegration integrateModel;
}
namespace x86_64_v3 {
extern const ModelIntegration integrateModel;
}

} // namespace kestrin
