// SPDX-License-Identifier: GPL-3.0-or-later
// An exclusive lock on a file (flock), held while the object lives, so that one process at a
// time does what must not be done twice at once, here or on a node sharing the folder.
#pragma once

#include <string>

namespace kestrin {

class FileLock {
public:
    // Opens the lock file, making it when it is not there. Throws EFileError.
    explicit FileLock(std::string fileName);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting; false when another process holds it. Throws EFileError.
    bool tryLock();
    // Takes the lock, waiting for the process that holds it. Throws EFileError.
    void lock();
    // True when the file system holds no locks (some shared ones are mounted so): the lock was
    // "taken" without excluding anyone, which the caller should say.
    bool unsupported() const { return mUnsupported; }

    const std::string& fileName() const { return mFileName; }

private:
    std::string mFileName;
    int mFd = -1;
    bool mUnsupported = false;
};

} // namespace kestrin
