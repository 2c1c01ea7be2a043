// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's view of an ensemble run: members done and failed, members a second and the
// time left, redrawn on one line of standard error.
#pragma once

#include "ensemble/EnsembleWorkers.h"

#include <chrono>
#include <cstddef>

namespace kestrin {

class EnsembleProgressBar final : public WorkerObserver {
public:
    EnsembleProgressBar(std::size_t total, bool show);
    ~EnsembleProgressBar() override;

    void memberFinished(bool ok) override;

private:
    void draw();

    std::size_t mTotal;
    bool mShow;
    std::size_t mDone = 0;
    std::size_t mFailed = 0;
    std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
};

} // namespace kestrin
