// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/ChildProcess.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with posix_spawnp, collects its standard output and standard error through two
// pipes, and then waits for its exit status. The pipes are drained before the wait, because a
// child blocked on a full pipe would never exit. A separate search of PATH tells whether a program
// can be found without starting it.
extern char** environ;

namespace kestrin {

namespace {

// Reads both pipes until the child closes them, so neither can fill up and block it.
void drain(int outFd, int errFd, std::string& output, std::string& errors)
{
    std::array<pollfd, 2> fds{{{outFd, POLLIN, 0}, {errFd, POLLIN, 0}}};
    std::array<std::string*, 2> into{&output, &errors};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // Any event leads to a read, not just POLLIN: a hang-up without data then yields 0 and
            // retires the pipe below.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll ignores negative descriptors, so the finished pipe drops out while the
                // other is still served.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

ChildOutcome runChild(const std::vector<std::string>& command)
{
    ChildOutcome outcome;
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0)
        return outcome;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return outcome;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    // The argument list must end with a null pointer. The other entries borrow the strings of
    // command, which outlive the spawn.
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write ends before draining; while it held them, the reads
    // would never reach end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return outcome;
    }
    drain(outPipe[0], errPipe[0], outcome.output, outcome.errors);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.started = true;
    // A child killed by signal 9 is reported as 137, the way shells do it.
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

bool onPath(const std::string& program)
{
    // A name with a slash is tested as a path and not searched for, matching how posix_spawnp
    // treats it.
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (true) {
        // Without a further colon, find gives npos and min cuts it to the remaining length, which
        // marks the last entry.
        const std::size_t colon = std::min(rest.find(':'), rest.size());
        // An empty entry, as between the colons of "/usr/bin::/bin", stands for the current
        // directory.
        const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon).empty() ? "." : rest.substr(0, colon)) / program;
        if (access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate))
            return true;
        if (colon == rest.size())
            return false;
        rest.remove_prefix(colon + 1);
    }
}

} // namespace kestrin
