// Floating-point faults of the model's arithmetic, raised as exceptions the integrator can tell apart.
#pragma once

#include <stdexcept>

namespace kestrin {

class EFloatingPointFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A non-zero value divided by zero (also the logarithm of 0). The integrator absorbs it
// by halving its trial step; every other fault ends the run.
class EDivisionByZero : public EFloatingPointFault {
public:
    EDivisionByZero() : EFloatingPointFault("Floating point division by zero") {}
};
// 0/0, the square root or logarithm of a negative number, a fractional power of a negative number.
class EInvalidOperation : public EFloatingPointFault {
public:
    EInvalidOperation() : EFloatingPointFault("Invalid floating point operation") {}
};
class EFloatOverflow : public EFloatingPointFault {
public:
    EFloatOverflow() : EFloatingPointFault("Floating point overflow") {}
};

// Clears the fault flags of the floating-point unit; a fault raised after this is seen by
// raiseIfFloatingPointFault.
void clearFloatingPointFaults();

// Throws the exception for a fault flagged since the last clear. `computed` must point at
// the values whose computation is being checked: passing it to a function the compiler
// cannot see into forces every one of them to be computed before the flags are read.
// When several faults are flagged, division by zero is reported first and overflow before
// an invalid operation, since the infinity of either usually causes the later ones.
void raiseIfFloatingPointFault(const void* computed);

// Throws EFloatOverflow for an infinite value and EInvalidOperation for a NaN.
void raiseIfNotFinite(double value);

} // namespace kestrin
