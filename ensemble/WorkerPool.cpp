// SPDX-License-Identifier: GPL-3.0-or-later
// Forking the pool's workers once, feeding them members over their sockets, and ending them.
#include "ensemble/WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrin {

namespace {

// A message to a worker: its kind, the length of what follows, and that.
constexpr char kContext = 'c';
constexpr char kMember = 'm';

bool readFully(int fd, void* into, std::size_t size)
{
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool sendFully(int fd, const void* from, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(from);
    while (size > 0) {
        // A worker that has ended must not end this process with SIGPIPE.
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

[[noreturn]] void runWorker(int socket, const WorkerPool::RunMember& runMember)
{
    installWorkerStopHandlers();
    // A parent killed outright leaves no one to collect the results: stop after this member.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::string context;
    std::string message;
    for (;;) {
        char kind = 0;
        std::uint64_t size = 0;
        if (!readFully(socket, &kind, 1) || !readFully(socket, &size, sizeof size))
            _exit(0); // the pool has closed: no more members
        message.resize(size);
        if (!readFully(socket, message.data(), size))
            _exit(0);
        if (kind == kContext) {
            context.swap(message);
            continue;
        }
        std::uint64_t member = 0;
        if (kind != kMember || size != sizeof member)
            _exit(1);
        // Told to stop before this member began: it stays missing, and the pool sees this worker end.
        if (stopRequested())
            _exit(0);
        std::memcpy(&member, message.data(), sizeof member);
        char report = 'f';
        try {
            report = runMember(context, static_cast<std::size_t>(member)) ? 'o' : 'f';
        } catch (const std::exception& error) {
            // The result could not be stored: the member stays missing, and the user is told why.
            std::fprintf(stderr, "\n%s\n", error.what());
            _exit(1);
        }
        if (::write(socket, &report, 1) != 1)
            _exit(1);
    }
}

} // namespace

WorkerPool::WorkerPool(std::size_t workers, RunMember runMember) : mRunMember(std::move(runMember))
{
    grow(workers);
}

void WorkerPool::grow(std::size_t workers)
{
    while (mWorkers.size() < workers) {
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0)
            return;
        const pid_t child = ::fork();
        if (child == 0) {
            // The other workers' sockets are not this one's: each must see its own end alone.
            for (const Worker& other : mWorkers)
                if (other.socket >= 0)
                    ::close(other.socket);
            ::close(sockets[0]);
            runWorker(sockets[1], mRunMember);
        }
        ::close(sockets[1]);
        if (child < 0) {
            ::close(sockets[0]);
            return;
        }
        mWorkers.push_back({child, sockets[0], false});
    }
}

WorkerPool::~WorkerPool()
{
    for (const Worker& worker : mWorkers)
        if (worker.socket >= 0)
            ::close(worker.socket);
    for (const Worker& worker : mWorkers) {
        int status = 0;
        while (worker.pid > 0 && ::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

std::size_t WorkerPool::workers() const
{
    std::size_t alive = 0;
    for (const Worker& worker : mWorkers)
        alive += worker.socket >= 0 ? 1 : 0;
    return alive;
}

bool WorkerPool::send(Worker& worker, char kind, std::string_view bytes)
{
    const std::uint64_t size = bytes.size();
    mMessage.assign(1, kind);
    mMessage.append(reinterpret_cast<const char*>(&size), sizeof size);
    mMessage.append(bytes);
    return sendFully(worker.socket, mMessage.data(), mMessage.size());
}

void WorkerPool::lose(Worker& worker, WorkerOutcome& outcome)
{
    ::close(worker.socket);
    worker.socket = -1;
    worker.busy = false;
    ::kill(worker.pid, SIGTERM); // ended already, or no longer to be trusted
    int status = 0;
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    worker.pid = -1;
    outcome.workerLost = true;
}

WorkerOutcome WorkerPool::run(std::string_view context, const std::vector<std::size_t>& members,
                              WorkerObserver& observer, const std::function<void()>& whileRunning)
{
    WorkerOutcome outcome;
    for (Worker& worker : mWorkers)
        if (worker.socket >= 0 && !send(worker, kContext, context))
            lose(worker, outcome);
    std::size_t next = 0;
    const auto giveNext = [&](Worker& worker) {
        if (next == members.size() || outcome.workerLost || stopRequested())
            return;
        const std::uint64_t member = members[next];
        if (!send(worker, kMember, {reinterpret_cast<const char*>(&member), sizeof member})) {
            lose(worker, outcome);
            return;
        }
        worker.busy = true;
        ++next;
    };
    for (Worker& worker : mWorkers)
        if (worker.socket >= 0)
            giveNext(worker);
    // Thrown only once the members given are done.
    std::exception_ptr failure;
    if (whileRunning) {
        try {
            whileRunning();
        } catch (...) {
            failure = std::current_exception();
        }
    }

    for (Worker* worker; (worker = waitForReport(outcome)) != nullptr;) {
        observer.memberFinished(worker->reportedOk);
        giveNext(*worker);
    }
    if (failure)
        std::rethrow_exception(failure);
    outcome.stopped = stopRequested() != 0;
    outcome.stopSignal = stopRequested();
    return outcome;
}

bool WorkerPool::hasFreeWorker() const
{
    return std::any_of(mWorkers.begin(), mWorkers.end(),
                       [](const Worker& worker) { return worker.socket >= 0 && !worker.busy; });
}

bool WorkerPool::give(std::string_view context, std::size_t member, std::size_t tag, WorkerOutcome& outcome)
{
    const auto free = std::find_if(mWorkers.begin(), mWorkers.end(),
                                   [](const Worker& worker) { return worker.socket >= 0 && !worker.busy; });
    if (free == mWorkers.end())
        return false;
    const std::uint64_t number = member;
    if (!send(*free, kContext, context) ||
        !send(*free, kMember, {reinterpret_cast<const char*>(&number), sizeof number})) {
        lose(*free, outcome);
        return false;
    }
    free->busy = true;
    free->tag = tag;
    return true;
}

std::optional<WorkerPool::Ended> WorkerPool::waitForOne(WorkerOutcome& outcome)
{
    if (const Worker* worker = waitForReport(outcome))
        return Ended{worker->tag, worker->reportedOk};
    return std::nullopt;
}

WorkerPool::Worker* WorkerPool::waitForReport(WorkerOutcome& outcome)
{
    for (;;) {
        // A SIGTERM sent to this process alone reaches the workers only from here; a signal
        // that came between two polls is seen at the next turn, when a member finishes.
        if (stopRequested() && !mStopPassedOn) {
            for (const Worker& worker : mWorkers)
                if (worker.socket >= 0)
                    ::kill(worker.pid, SIGTERM);
            mStopPassedOn = true;
        }
        mWaiting.clear();
        mWaitingFor.clear();
        for (Worker& worker : mWorkers)
            if (worker.busy) {
                mWaiting.push_back({worker.socket, POLLIN, 0});
                mWaitingFor.push_back(&worker);
            }
        if (mWaiting.empty())
            return nullptr;
        if (::poll(mWaiting.data(), mWaiting.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return nullptr;
        }
        for (std::size_t i = 0; i < mWaiting.size(); ++i) {
            if (mWaiting[i].revents == 0)
                continue;
            Worker& worker = *mWaitingFor[i];
            char report = 0;
            const ssize_t got = ::recv(worker.socket, &report, 1, 0);
            if (got == 1) {
                worker.busy = false;
                worker.reportedOk = report == 'o';
                ++outcome.finished;
                outcome.failed += report == 'f' ? 1 : 0;
                return &worker;
            }
            if (got == 0 || errno != EINTR)
                lose(worker, outcome); // ended before its member was done
        }
    }
}

} // namespace kestrin
