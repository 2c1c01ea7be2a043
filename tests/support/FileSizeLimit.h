// SPDX-License-Identifier: GPL-3.0-or-later
// A disk that fills up, for tests: while a FileSizeLimit lives, no file of this process grows
// beyond the given size, and a write past it fails as a full disk's would.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace kestrin::testing {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mOldLimit{};
    void (*mOldHandler)(int) = nullptr;
};

} // namespace kestrin::testing
