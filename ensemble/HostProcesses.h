// SPDX-License-Identifier: GPL-3.0-or-later
// Which machine and process wrote a file, for names that carry HOST and PID: the result files and
// the writers' scratch files, on a file system that several machines may share.
#pragma once

#include <string>

namespace kestrin {

// This machine's host name, or "host" when it has none.
std::string thisHostName();

// True when no process of this machine has that id any more; false for an id that is no
// process's (0 or below) and for one that lives.
bool processHasEnded(long pid);

} // namespace kestrin
