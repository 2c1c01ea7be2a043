// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line programs' run feedback: a progress bar on standard error, and Ctrl-C or a
// terminate signal (what a cluster's scheduler sends at a time limit) as the run's cancel.
#pragma once

#include "engine/RunFeedback.h"

namespace kestrin {

// Makes Ctrl-C (SIGINT) and SIGTERM ask the run to stop instead of ending the program.
void installInterruptHandler();

// True once either signal came.
bool interruptRequested();

// The signal that asked the run to stop (the first, if both came); 0 when none did.
int interruptSignal();

// What a program stopped by `signal` exits with, as a shell reports a signal: 128 + signal.
int interruptedExitStatus(int signal);

// "Ctrl-C" or "the terminate signal (SIGTERM)", for messages.
const char* interruptName(int signal);

class TerminalFeedback final : public RunFeedback {
public:
    explicit TerminalFeedback(bool showBar) : mShowBar(showBar) {}
    ~TerminalFeedback() override;

    // Redrawn only when the percentage changes.
    void progress(int percent) override;
    void yield() override {}
    bool cancelRequested() override { return interruptRequested(); }

    // Ends the bar's line, so that other text can be written; the bar starts again below it.
    void breakLine();

private:
    bool mShowBar;
    int mLastPercent = -1;
};

} // namespace kestrin
