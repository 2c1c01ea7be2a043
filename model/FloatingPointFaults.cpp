// Floating-point faults of the model's arithmetic, read from the status flags.
#include "model/FloatingPointFaults.h"

#include <cfenv>
#include <cmath>

namespace kestrin {

namespace {
constexpr int kFaultFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
}

void clearFloatingPointFaults()
{
    std::feclearexcept(kFaultFlags);
}

void raiseIfFloatingPointFault(const void* /*computed*/)
{
    const int raised = std::fetestexcept(kFaultFlags);
    if (raised == 0)
        return;
    if (raised & FE_DIVBYZERO)
        throw EDivisionByZero();
    if (raised & FE_OVERFLOW)
        throw EFloatOverflow();
    throw EInvalidOperation();
}

void raiseIfNotFinite(double value)
{
    if (std::isnan(value))
        throw EInvalidOperation();
    if (std::isinf(value))
        throw EFloatOverflow();
}

} // namespace kestrin
