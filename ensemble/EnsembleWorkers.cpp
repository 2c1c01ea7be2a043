// SPDX-License-Identifier: GPL-3.0-or-later
// Forking the workers, hearing from them through a pipe, and stopping them cleanly.
#include "ensemble/EnsembleWorkers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrin {

namespace {

volatile std::sig_atomic_t gStopRequested = 0; // the signal that asked to stop

void onStopSignal(int signal)
{
    gStopRequested = signal;
}

void setStopHandlers(bool restartCalls)
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // The parent's read of the pipe must return at a signal, so it can pass SIGTERM on; a
    // worker's file calls simply go on.
    action.sa_flags = restartCalls ? SA_RESTART : 0;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

[[noreturn]] void runWorker(const std::vector<std::size_t>& members, std::size_t first, std::size_t stride,
                            const std::function<bool(std::size_t)>& runMember, int reportFd)
{
    setStopHandlers(true);
    // A parent killed outright leaves no one to collect the results: stop after this member.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int status = 0;
    std::size_t i = first;
    for (; i < members.size() && !gStopRequested; i += stride) {
        char report = 'f';
        try {
            report = runMember(members[i]) ? 'o' : 'f';
        } catch (const std::exception& error) {
            // The result could not be stored: the member stays missing, and the user is told why.
            std::fprintf(stderr, "\n%s\n", error.what());
            status = 1;
            break;
        }
        if (write(reportFd, &report, 1) != 1)
            break;
    }
    // Told to stop with members left: the parent counts them missing and says so.
    if (i < members.size() && status == 0)
        status = 1;
    _exit(status); // the parent's buffers and exit handlers are not the worker's to flush
}

} // namespace

void installStopHandlers()
{
    setStopHandlers(false);
}

void installWorkerStopHandlers()
{
    setStopHandlers(true);
}

int stopRequested()
{
    return gStopRequested;
}

WorkerOutcome runOnWorkers(const std::vector<std::size_t>& members, int jobs,
                           const std::function<bool(std::size_t member)>& runMember, WorkerObserver& observer)
{
    return runOnWorkers(members, jobs, runMember, observer, {});
}

WorkerOutcome runOnWorkers(const std::vector<std::size_t>& members, int jobs,
                           const std::function<bool(std::size_t member)>& runMember, WorkerObserver& observer,
                           const std::function<void()>& whileRunning)
{
    WorkerOutcome outcome;
    const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), members.size());
    int reports[2];
    if (workers == 0 || pipe(reports) != 0)
        return outcome;
    std::vector<pid_t> children;
    for (std::size_t w = 0; w < workers; ++w) {
        const pid_t child = fork();
        if (child == 0) {
            close(reports[0]);
            runWorker(members, w, workers, runMember, reports[1]);
        }
        if (child > 0)
            children.push_back(child);
        else
            outcome.workerLost = true; // its members stay missing for the next run
    }
    close(reports[1]);
    // Thrown only once every worker has been waited for.
    std::exception_ptr failure;
    if (whileRunning) {
        try {
            whileRunning();
        } catch (...) {
            failure = std::current_exception();
        }
    }

    bool forwarded = false;
    for (;;) {
        // A SIGTERM sent to this process alone reaches the workers only from here; a signal
        // that came between two reads is seen at the next turn, when a member finishes.
        if (gStopRequested && !forwarded) {
            for (pid_t child : children)
                kill(child, SIGTERM);
            forwarded = true;
        }
        char report = 0;
        const ssize_t got = read(reports[0], &report, 1);
        if (got == 1) {
            ++outcome.finished;
            outcome.failed += report == 'f' ? 1 : 0;
            observer.memberFinished(report == 'o');
        } else if (got == 0 || errno != EINTR) {
            break; // every worker has closed its end
        }
    }
    close(reports[0]);
    for (pid_t child : children) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            outcome.workerLost = true;
    }
    if (failure)
        std::rethrow_exception(failure);
    outcome.stopped = gStopRequested != 0;
    outcome.stopSignal = gStopRequested;
    return outcome;
}

} // namespace kestrin
