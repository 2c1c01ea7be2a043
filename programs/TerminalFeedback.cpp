// A progress bar on standard error and Ctrl-C as cancel.
#include "programs/TerminalFeedback.h"

#include <csignal>
#include <iostream>
#include <string>

namespace kestrin {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;

void onInterrupt(int)
{
    gInterrupted = 1;
}

} // namespace

void installInterruptHandler()
{
    std::signal(SIGINT, onInterrupt);
}

bool interruptRequested()
{
    return gInterrupted != 0;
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
