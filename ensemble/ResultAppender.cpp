// SPDX-License-Identifier: GPL-3.0-or-later
// Writing members' records into a file of this process's own.
#include "ensemble/ResultAppender.h"

#include "ensemble/EnsembleFolder.h"
#include "ensemble/HostProcesses.h"
#include "ensemble/ResultRecord.h"
#include "ensemble/ResultStore.h"
#include "files/FileError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin {

ResultAppender::ResultAppender(const EnsembleFolder& folder)
    : mResults(folder.file("results")), mFingerprint(folder.fingerprint()),
      mDesign(&folder.values())
{
}

ResultAppender::ResultAppender(std::string results, std::string fingerprint, const UnitDesign& design)
    : mResults(std::move(results)), mFingerprint(std::move(fingerprint)), mDesign(&design)
{
}

ResultAppender::~ResultAppender()
{
    if (mFd >= 0 && mOwner == ::getpid())
        ::close(mFd);
}

void ResultAppender::open()
{
    if (mFd >= 0)
        ::close(mFd); // a copy inherited from the process this one was forked from
    mFd = -1;
    if (::mkdir(mResults.c_str(), 0777) != 0 && errno != EEXIST)
        throw systemFileError("Cannot create folder", mResults, errno);
    const std::string host = thisHostName();
    for (unsigned attempt = 0; mFd < 0; ++attempt) {
        mFileName = mResults + "/" + recordFileName(host, static_cast<long>(::getpid()), attempt);
        mFd = ::open(mFileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666);
        if (mFd < 0 && (errno != EEXIST || attempt > 10000))
            throw systemFileError("Cannot create file", mFileName, errno);
    }
    mOwner = ::getpid();
}

void ResultAppender::append(std::size_t member, const MemberResult& result)
{
    if (mFd < 0 || mOwner != ::getpid())
        open();
    const std::string record = formatResultRecord(member, mFingerprint, mDesign->row(member - 1), result);
    const off_t before = ::lseek(mFd, 0, SEEK_END);
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t wrote = ::write(mFd, record.data() + done, record.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            const int error = wrote < 0 ? errno : EIO;
            // Taking back a part-written record keeps the file whole; were that to fail too,
            // readers take the record for one cut short and skip it.
            if (before >= 0 && ::ftruncate(mFd, before) != 0)
                std::fprintf(stderr, "%s: a record cut short is left at its end.\n", mFileName.c_str());
            throw systemFileError("Cannot write file", mFileName, error);
        }
        done += static_cast<std::size_t>(wrote);
    }
}

} // namespace kestrin
