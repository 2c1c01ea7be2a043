// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the treatments' own output files as the last complete pass left them, so that a
// calibration cancelled in the middle of a pass can put them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

class PassOutputKeeper {
public:
    PassOutputKeeper() = default;
    ~PassOutputKeeper();
    PassOutputKeeper(const PassOutputKeeper&) = delete;
    PassOutputKeeper& operator=(const PassOutputKeeper&) = delete;

    // At the start of a pass: remembers each file as it stands now, or that it does not exist.
    // A second name of the file (a hard link beside it, or a copy where no link can be made)
    // holds its contents while the pass replaces or appends to it. Names that are no plain
    // file, such as a device, are not kept.
    void keep(const std::vector<std::string>& files);

    // Puts every file kept back as it stood: a replaced file gets its old contents again, an
    // appended one is cut back to its old length, one that did not exist is removed.
    void restore();

    // Forgets what was kept, as the end of a pass that completed does.
    void release();

private:
    struct Kept {
        std::string target; // the file, its links followed
        std::string copy;   // the second name holding its contents; empty when it did not exist
        std::uintmax_t size = 0;
    };
    std::vector<Kept> mKept;
};

} // namespace kestrin
