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

// A file written under its scratch name and renamed into place when whole; the scratch file is
// removed when it never gets there, so a failure anywhere leaves nothing half-written behind.
class ScratchWriting {
public:
    explicit ScratchWriting(std::string fileName);
    ~ScratchWriting();
    ScratchWriting(const ScratchWriting&) = delete;
    ScratchWriting& operator=(const ScratchWriting&) = delete;

    const std::string& scratchName() const { return mScratch; }
    // Renames the scratch file over the file; throws EFileError when it cannot.
    void renameIntoPlace();

private:
    std::string mFileName;
    std::string mScratch;
    bool mRenamed = false;
};

// The scratch files of `fileName` left by processes of this host that have ended; those of other
// hosts, which a shared file system shows too, are theirs to judge.
std::vector<std::string> deadWritersScratch(const std::string& fileName);

} // namespace kestrin
