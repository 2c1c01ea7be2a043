// SPDX-License-Identifier: GPL-3.0-or-later
// The integrator's steps over the model, built once per instruction set: its vector arithmetic
// is what the newer instructions speed up, besides the equations themselves.
#include "engine/ModelSystem.h"
#include "model/FloatingPointFaults.h"
#include "model/equations.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/InstructionSetVersion.h"

// The integrator's templates are read only now, so that what this file instantiates of them is
// built with the version's instructions; ModelIntegration.h includes them once more, to no effect.
#include "engine/integrator.h"

#include "engine/ModelIntegration.h"

namespace kestrin::KESTRIN_VERSION_NAMESPACE {

namespace {

// The model under a type of this file's own, so that the integrator's templates instantiated
// for it belong to this version alone and never stand in for another version's at link time.
class VersionSystem {
public:
    explicit VersionSystem(ModelSystem& model) : mModel(model) {}
    void lookUpDrivers(double driverTime) { mModel.lookUpDrivers(driverTime); }
    void derivs(const StateVector& y, double x, double driverTime, StateVector& dydx)
    {
        mModel.derivs(y, x, driverTime, dydx);
    }
    const std::string& stateName(int i) const { return mModel.stateName(i); }

private:
    ModelSystem& mModel;
};

void integrate(ModelSystem& system, StateVector& Y, int NVar, double& H, double X1, double X2, double DriverTime,
               double Eps, double HMin, int& NOk, int& NBad, IntegratorStatistics& statistics)
{
    VersionSystem versionSystem(system);
    ODEIntegrator(versionSystem, Y, NVar, H, X1, X2, DriverTime, Eps, HMin, NOk, NBad, statistics);
}

} // namespace

const ModelIntegration integrateModel = integrate;

} // namespace kestrin::KESTRIN_VERSION_NAMESPACE
