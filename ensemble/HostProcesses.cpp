// SPDX-License-Identifier: GPL-3.0-or-later
// The host name and the processes of this machine.
#include "ensemble/HostProcesses.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace kestrin {

std::string thisHostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "host";
    return name;
}

bool processHasEnded(long pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace kestrin
