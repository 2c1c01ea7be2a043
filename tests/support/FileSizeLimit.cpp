// SPDX-License-Identifier: GPL-3.0-or-later
// Limiting the size of the files a test writes.
#include "tests/support/FileSizeLimit.h"

#include <stdexcept>

namespace kestrin::testing {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &mOldLimit) != 0)
        throw std::runtime_error("cannot read the file size limit");
    rlimit limit = mOldLimit;
    limit.rlim_cur = bytes;
    // The signal would end the process; ignored, the write fails with EFBIG instead.
    mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot set the file size limit");
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &mOldLimit);
    std::signal(SIGXFSZ, mOldHandler);
}

} // namespace kestrin::testing
