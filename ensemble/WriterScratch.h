// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary name a writer gives a file it writes beside and renames into place: one of this
// process's own, so that two processes writing one file at once (two analyses of a folder, a
// gather job and one by hand) each write a whole file and the last renamed stays; and the
// leftovers of writers that were killed before their rename.
#pragma once

#include <string>
#include <vector>

namespace kestrin {

// `fileName.writing-HOST-PID`.
std::string writerScratchName(const std::string& fileName);

// The scratch files of `fileName` left by processes of this host that have ended; those of other
// hosts, which a shared file system shows too, are theirs to judge.
std::vector<std::string> deadWritersScratch(const std::string& fileName);

} // namespace kestrin
