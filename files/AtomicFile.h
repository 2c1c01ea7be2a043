// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file whole: into a temporary file beside it, renamed over the old one only when
// complete, so a failure never leaves a half-written file in its place. A name that is a
// symbolic link stays one: the file it points to is the one replaced, and it keeps its
// permissions.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kestrin {

class AtomicFileWriter {
public:
    // Creates the temporary file beside `fileName`, or beside the file that it links to.
    // Throws EFileError.
    explicit AtomicFileWriter(std::string fileName);
    // Removes the temporary file unless it was committed.
    ~AtomicFileWriter();

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    const std::string& fileName() const { return mFileName; }

    // Throws EFileError when the text cannot be written.
    void write(std::string_view text);

    // Completes the temporary file and renames it over the file. Throws EFileError.
    void commit();

private:
    void discard();

    std::string mFileName;
    std::string mTargetName; // mFileName with its links followed
    std::string mTempName;
    std::FILE* mFile = nullptr;
};

// The file that `fileName` names after following its symbolic links, which need not exist
// yet. Renaming over a link, or removing it, would replace the link with a plain file and leave
// the file it points to as it was. Throws EFileError.
std::string linkTarget(const std::string& fileName);

// Replaces (or creates) `fileName` with `contents` in one step.
void writeFileAtomically(const std::string& fileName, std::string_view contents);

} // namespace kestrin
