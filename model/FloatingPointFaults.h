// SPDX-License-Identifier: GPL-3.0-or-later
// Floating-point faults of the model's arithmetic, raised as exceptions the integrator can tell apart.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrin {

// Each fault's message may go on with where it arose (`where`, such as " in the equation of
// HR (Resp: temp response)").
class EFloatingPointFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A non-zero value divided by zero (also the logarithm of 0). The integrator absorbs it
// by halving its trial step; every other fault ends the run.
class EDivisionByZero : public EFloatingPointFault {
public:
    explicit EDivisionByZero(std::string_view where = {})
        : EFloatingPointFault("Floating point division by zero" + std::string(where))
    {
    }
};
// 0/0, the square root or logarithm of a negative number, a fractional power of a negative number.
class EInvalidOperation : public EFloatingPointFault {
public:
    explicit EInvalidOperation(std::string_view where = {})
        : EFloatingPointFault("Invalid floating point operation" + std::string(where))
    {
    }
};
class EFloatOverflow : public EFloatingPointFault {
public:
    explicit EFloatOverflow(std::string_view where = {})
        : EFloatingPointFault("Floating point overflow" + std::string(where))
    {
    }
};

// Evaluations run with the faults masked and read the status flags at a few checkpoints,
// which costs next to nothing. Only when a checkpoint finds more than one kind of fault is
// the computation repeated with the faults unmasked, to learn which came first.

// Clears the fault flags; a fault raised after this is seen by raisedFaultFlags.
void clearFloatingPointFaults();

// The fault flags raised since the last clear, 0 when none. `computed` must point at the
// values being checked: handing it to a function the compiler cannot see into forces every
// one of them to be computed before the flags are read.
int raisedFaultFlags(const void* computed);

// The flag of the first fault among `flags`. When they name more than one kind, `repeat(context)`
// is run again with the faults unmasked and the first one trapped decides; `repeat` must be
// free of side effects outside its context.
int firstFault(int flags, void (*repeat)(void*), void* context);

// Throws the exception of the fault `flag`, its message followed by `where`.
[[noreturn]] void throwFault(int flag, std::string_view where = {});

// Throws EFloatOverflow for an infinite value and EInvalidOperation for a NaN, their messages
// followed by `where`.
void raiseIfNotFinite(double value, std::string_view where = {});

} // namespace kestrin
