// SPDX-License-Identifier: GPL-3.0-or-later
// What a run reports while it goes and how it learns that the user wants it stopped.
#pragma once

namespace kestrin {

class RunFeedback {
public:
    virtual ~RunFeedback() = default;
    // The run has covered `percent` (0 to 100) of its way from the start to the stop time.
    virtual void progress(int percent) = 0;
    // Called once per step so that windows stay responsive; an implementation decides how
    // often it really hands control to its event loop.
    virtual void yield() = 0;
    // Read right after yield(); true ends the run at the end of the step in progress.
    virtual bool cancelRequested() = 0;
};

// Feedback of a run that nobody watches: no progress, no events, no cancel.
class SilentRunFeedback final : public RunFeedback {
public:
    void progress(int) override {}
    void yield() override {}
    bool cancelRequested() override { return false; }
};

} // namespace kestrin
