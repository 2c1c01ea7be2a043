// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/FileLock.h"

#include "files/FileError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kestrin {

// Holds an exclusive flock on a file through a descriptor opened at construction and closed at
// destruction. Locking is a separate step, either waiting or not, and both ways treat a file
// system without locks as success with a flag set.
FileLock::FileLock(std::string fileName) : mFileName(std::move(fileName))
{
    // Close-on-exec keeps a started program from inheriting the descriptor, which would hold the
    // lock after this object is gone.
    mFd = ::open(mFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (mFd < 0)
        throw systemFileError("Cannot open the lock file", mFileName, errno);
}

FileLock::~FileLock()
{
    ::close(mFd); // the lock goes with the descriptor
}

namespace {

bool noLocksHere(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

} // namespace

bool FileLock::tryLock()
{
    while (::flock(mFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return false;
        if (noLocksHere(errno)) {
            mUnsupported = true;
            return true;
        }
        // An interrupting signal is no failure; the loop asks again.
        if (errno != EINTR)
            throw systemFileError("Cannot lock", mFileName, errno);
    }
    return true;
}

void FileLock::lock()
{
    while (::flock(mFd, LOCK_EX) != 0) {
        if (noLocksHere(errno)) {
            mUnsupported = true;
            return;
        }
        if (errno != EINTR)
            throw systemFileError("Cannot lock", mFileName, errno);
    }
}

} // namespace kestrin
