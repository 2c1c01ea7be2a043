// SPDX-License-Identifier: GPL-3.0-or-later
// Floating-point faults of the model's arithmetic, read from the status flags and, when the
// order of several faults matters, from a trapped repetition.
#include "model/FloatingPointFaults.h"

#include <cfenv>
#include <cmath>
#include <csetjmp>
#include <csignal>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestrin {

namespace {

constexpr int kFaultFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

#if defined(__x86_64__)
// Double arithmetic, the model's and the math library's, runs in the SSE unit, whose fault
// flags sit in MXCSR at the bit positions of FE_INVALID, FE_DIVBYZERO and FE_OVERFLOW.
// Reading MXCSR alone costs a fraction of fetestexcept, which also reads the x87 unit.
static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08);

int readFaultFlags()
{
    return static_cast<int>(_mm_getcsr()) & kFaultFlags;
}

void clearFaultFlags()
{
    _mm_setcsr(_mm_getcsr() & ~static_cast<unsigned>(kFaultFlags));
}
#else
int readFaultFlags()
{
    return std::fetestexcept(kFaultFlags);
}

void clearFaultFlags()
{
    std::feclearexcept(kFaultFlags);
}
#endif

bool isSingleFlag(int flags)
{
    return (flags & (flags - 1)) == 0;
}

#if defined(__GLIBC__)
sigjmp_buf* gTrapJump = nullptr;
volatile std::sig_atomic_t gTrapCode = 0;

void onFloatingPointTrap(int, siginfo_t* info, void*)
{
    gTrapCode = info->si_code;
    siglongjmp(*gTrapJump, 1);
}

// Runs `repeat` with the faults unmasked and returns the flag of the first one, 0 if none.
// The evaluations leave nothing behind that a jump out of them could leak.
int firstTrappedFlag(void (*repeat)(void*), void* context)
{
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_sigaction = onFloatingPointTrap;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, &previous);

    sigjmp_buf jump;
    gTrapJump = &jump;
    gTrapCode = 0;
    if (sigsetjmp(jump, 1) == 0) {
        std::feclearexcept(kFaultFlags);
        feenableexcept(kFaultFlags);
        repeat(context);
    }
    fedisableexcept(kFaultFlags);
    std::feclearexcept(kFaultFlags);
    sigaction(SIGFPE, &previous, nullptr);
    gTrapJump = nullptr;

    switch (gTrapCode) {
    case FPE_FLTDIV:
        return FE_DIVBYZERO;
    case FPE_FLTOVF:
        return FE_OVERFLOW;
    case FPE_FLTINV:
        return FE_INVALID;
    default:
        return 0;
    }
}
#else
int firstTrappedFlag(void (*)(void*), void*)
{
    return 0;
}
#endif

} // namespace

void clearFloatingPointFaults()
{
    // Reading the flags is cheaper than writing them, and they are nearly always clear.
    if (readFaultFlags())
        clearFaultFlags();
}

int raisedFaultFlags(const void* /*computed*/)
{
    return readFaultFlags();
}

int firstFault(int flags, void (*repeat)(void*), void* context)
{
    flags &= kFaultFlags;
    if (!isSingleFlag(flags)) {
        if (const int first = firstTrappedFlag(repeat, context))
            return first;
    }
    // Without a trapped answer, division by zero is named first and overflow before an
    // invalid operation, since the infinity of either usually causes the later ones.
    if (flags & FE_DIVBYZERO)
        return FE_DIVBYZERO;
    if (flags & FE_OVERFLOW)
        return FE_OVERFLOW;
    return FE_INVALID;
}

void throwFault(int flag, std::string_view where)
{
    if (flag & FE_DIVBYZERO)
        throw EDivisionByZero(where);
    if (flag & FE_OVERFLOW)
        throw EFloatOverflow(where);
    throw EInvalidOperation(where);
}

void raiseIfNotFinite(double value, std::string_view where)
{
    if (std::isnan(value))
        throw EInvalidOperation(where);
    if (std::isinf(value))
        throw EFloatOverflow(where);
}

} // namespace kestrin
