// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping and restoring the treatments' own output files of a pass.
#include "calibrator/PassOutputKeeper.h"

#include <filesystem>
#include <unistd.h>

namespace kestrin {

namespace fs = std::filesystem;

PassOutputKeeper::~PassOutputKeeper()
{
    release();
}

void PassOutputKeeper::keep(const std::vector<std::string>& files)
{
    release();
    for (const std::string& file : files) {
        std::error_code error;
        Kept kept;
        kept.target = file;
        if (fs::is_symlink(file, error))
            kept.target = fs::weakly_canonical(file, error).string();
        if (!fs::exists(kept.target, error)) {
            mKept.push_back(std::move(kept));
            continue;
        }
        if (!fs::is_regular_file(kept.target, error))
            continue;
        kept.size = fs::file_size(kept.target, error);
        kept.copy = kept.target + ".pass-" + std::to_string(::getpid());
        fs::remove(kept.copy, error);
        fs::create_hard_link(kept.target, kept.copy, error);
        if (error && !fs::copy_file(kept.target, kept.copy, fs::copy_options::overwrite_existing, error))
            continue; // nothing can hold its contents: the file stays as the pass leaves it
        mKept.push_back(std::move(kept));
    }
}

void PassOutputKeeper::restore()
{
    for (const Kept& kept : mKept) {
        std::error_code error;
        if (kept.copy.empty()) {
            fs::remove(kept.target, error);
        } else if (fs::equivalent(kept.target, kept.copy, error)) {
            // Appended to in place: the second name is the same file.
            fs::resize_file(kept.target, kept.size, error);
            fs::remove(kept.copy, error);
        } else {
            fs::rename(kept.copy, kept.target, error);
        }
    }
    mKept.clear();
}

void PassOutputKeeper::release()
{
    for (const Kept& kept : mKept) {
        std::error_code error;
        if (!kept.copy.empty())
            fs::remove(kept.copy, error);
    }
    mKept.clear();
}

} // namespace kestrin
