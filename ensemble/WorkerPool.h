// SPDX-License-Identifier: GPL-3.0-or-later
// Worker processes that stay alive across batches of members: forked once, each is given a
// batch's context and then one member at a time over a socket of its own, so that a run of many
// small batches (a fit's generations) pays for the forks once and no worker waits for another's
// share while members are left.
#pragma once

#include "ensemble/EnsembleWorkers.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <poll.h>
#include <sys/types.h>
#include <vector>

namespace kestrin {

class WorkerPool {
public:
    // Runs `member` in a worker given the context of its batch; says whether the member ran to
    // its end. What it throws is printed and ends the worker, its member left without a result.
    using RunMember = std::function<bool(std::string_view context, std::size_t member)>;

    // Forks `workers` workers that run members through `runMember`.
    WorkerPool(std::size_t workers, RunMember runMember);
    // Ends the workers and waits for them.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The workers still alive.
    std::size_t workers() const;
    // Forks workers until `workers` have been forked, for batches larger than those before; a
    // worker that cannot be forked is left out.
    void grow(std::size_t workers);

    // Gives every worker `context`, then each of `members` to the next worker free, calling
    // `whileRunning` in this process once the first are given (what it throws is thrown once the
    // members given are done). Returns when every member given is done: after a stop (SIGINT or
    // SIGTERM, passed on to the workers) or a worker lost, no more are given.
    WorkerOutcome run(std::string_view context, const std::vector<std::size_t>& members, WorkerObserver& observer,
                      const std::function<void()>& whileRunning);

    // For members handed out one at a time as they become ready, each with a context of its own
    // (a sampler's chains, each going on as soon as its last run is done): gives `context`, then
    // `member`, to a free worker, to be known again by `tag`. Returns false when no worker is
    // free, or when the one given to ended (outcome.workerLost is then set).
    bool give(std::string_view context, std::size_t member, std::size_t tag, WorkerOutcome& outcome);
    bool hasFreeWorker() const;
    struct Ended {
        std::size_t tag = 0;
        bool ok = false; // the member ran to its end
    };
    // Waits for one member given to be done: its tag, or nothing once none is running. A stop
    // (SIGINT or SIGTERM) is passed on to the workers; a worker that ends before its member is
    // done sets outcome.workerLost, and its member is not reported.
    std::optional<Ended> waitForOne(WorkerOutcome& outcome);

private:
    struct Worker {
        pid_t pid = -1;
        int socket = -1; // this process's end
        bool busy = false;
        std::size_t tag = 0;
        bool reportedOk = false; // its last member ran to its end
    };

    // Waits for a busy worker to report its member done, passing a stop on to the workers;
    // nothing once none is busy.
    Worker* waitForReport(WorkerOutcome& outcome);

    bool send(Worker& worker, char kind, std::string_view bytes);
    void lose(Worker& worker, WorkerOutcome& outcome);

    RunMember mRunMember;
    std::vector<Worker> mWorkers;
    std::string mMessage; // the message being sent, kept to allocate once
    bool mStopPassedOn = false;
    std::vector<pollfd> mWaiting;
    std::vector<Worker*> mWaitingFor;
};

} // namespace kestrin
