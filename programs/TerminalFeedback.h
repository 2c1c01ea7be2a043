// The command-line programs' run feedback: a progress bar on standard error, and Ctrl-C as the
// run's cancel.
#pragma once

#include "engine/RunFeedback.h"

namespace kestrin {

// Makes Ctrl-C ask the run to stop instead of ending the program.
void installInterruptHandler();

// True once Ctrl-C was pressed.
bool interruptRequested();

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
