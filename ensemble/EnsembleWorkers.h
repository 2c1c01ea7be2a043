// SPDX-License-Identifier: GPL-3.0-or-later
// Runs members on worker processes: the model keeps its state in globals, so members run side by
// side only in processes of their own, each running many members in turn.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace kestrin {

// Told of each member as a worker finishes it, in the parent process.
class WorkerObserver {
public:
    virtual ~WorkerObserver() = default;
    virtual void memberFinished(bool ok) = 0;
};

// For runs whose members' ends nobody follows.
class QuietObserver final : public WorkerObserver {
public:
    void memberFinished(bool) override {}
};

struct WorkerOutcome {
    std::size_t finished = 0;
    std::size_t failed = 0;
    bool stopped = false;     // Ctrl-C or SIGTERM: the workers stopped after their members in progress
    int stopSignal = 0;       // SIGINT or SIGTERM when stopped
    bool workerLost = false;  // a worker could not start, or ended (a signal included) before its members were done
};

// Makes SIGINT and SIGTERM ask the workers to stop after the members they are running.
void installStopHandlers();
// In a worker: SIGINT and SIGTERM ask it to stop after its member in progress, its file calls going on.
void installWorkerStopHandlers();
// The signal that asked to stop (SIGINT or SIGTERM), or 0.
int stopRequested();

// Forks `jobs` workers; worker w runs members[w], members[w + jobs], ... through `runMember`,
// which stores the member's result and says whether the member ran to its end. Returns when
// every worker has ended.
WorkerOutcome runOnWorkers(const std::vector<std::size_t>& members, int jobs,
                           const std::function<bool(std::size_t member)>& runMember, WorkerObserver& observer);
// The same, calling `whileRunning` in this process once the workers are started, for work that
// need not wait for them; what it throws is thrown once the workers have ended.
WorkerOutcome runOnWorkers(const std::vector<std::size_t>& members, int jobs,
                           const std::function<bool(std::size_t member)>& runMember, WorkerObserver& observer,
                           const std::function<void()>& whileRunning);

} // namespace kestrin
