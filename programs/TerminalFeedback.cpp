// SPDX-License-Identifier: GPL-3.0-or-later
// A progress bar on standard error, and Ctrl-C and SIGTERM as cancel.
#include "programs/TerminalFeedback.h"

#include <csignal>
#include <iostream>
#include <string>

namespace kestrin {

namespace {

// Turns interrupt signals into a flag that a run polls through cancelRequested, and draws its
// progress bar on standard error. The handler only stores a number in this variable, whose type
// may be written from a signal handler.
volatile std::sig_atomic_t gInterruptSignal = 0;

void onInterrupt(int signal)
{
    // Keeps the first signal, which decides the exit status and the message.
    if (gInterruptSignal == 0)
        gInterruptSignal = signal;
}

} // namespace

void installInterruptHandler()
{
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

bool interruptRequested()
{
    return gInterruptSignal != 0;
}

int interruptSignal()
{
    return gInterruptSignal;
}

int interruptedExitStatus(int signal)
{
    // Ctrl-C (2) gives 130 and SIGTERM (15) gives 143.
    return 128 + signal;
}

const char* interruptName(int signal)
{
    return signal == SIGTERM ? "the terminate signal (SIGTERM)" : "Ctrl-C";
}

TerminalFeedback::~TerminalFeedback()
{
    breakLine();
}

void TerminalFeedback::progress(int percent)
{
    if (!mShowBar || percent == mLastPercent)
        return;
    mLastPercent = percent;
    constexpr int kWidth = 40;
    // Rounds down: 99 % fills 39 of 40 places. The percentage has to lie within 0 to 100, or one
    // of the two lengths would be negative.
    const int filled = percent * kWidth / 100;
    std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(kWidth - filled), ' ') << "] " << percent << " %" << std::flush;
}

void TerminalFeedback::breakLine()
{
    if (mShowBar && mLastPercent >= 0)
        std::cerr << '\n';
    mLastPercent = -1;
}

} // namespace kestrin
