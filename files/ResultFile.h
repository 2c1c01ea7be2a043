// SPDX-License-Identifier: GPL-3.0-or-later
// A file that a run writes as its result. A new file is written beside the one it replaces and
// takes its place only when complete, so that a failed or killed run leaves the old result as
// it was; a file appended to is cut back to its old length when a write fails.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace kestrin {

class ResultFile {
public:
    enum class Mode { Replace, Append };

    // Replace: opens "<file>.unfinished-<process id>" beside the file, or beside the file that
    // its links lead to, with the old file's permissions; an old file the user may not write is
    // refused. A name that is no plain file (a device such as /dev/null) is written directly,
    // and so is a writable file in a folder where no file can be made.
    // Append: opens the existing file for appending and remembers its length.
    // Throws EFileError.
    ResultFile(std::string fileName, Mode mode);
    // Abandons the file unless it was committed.
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    const std::string& fileName() const { return mFileName; }
    // The name being written: the unfinished file while replacing, otherwise the file itself.
    const std::string& writtenName() const { return mWrittenName; }
    std::FILE* stream() const { return mFile; }

    // Throws EFileError when the text cannot be written; the file is then abandoned at the end.
    void write(std::string_view text);
    // Hands what is buffered to the system. Throws EFileError as write() does.
    void flush();
    // True once a write has failed.
    bool failed() const { return mWriteError != 0; }

    // Completes the file: the unfinished file takes the file's place (the old one stepping
    // aside as "<file>.previous-<process id>" for that instant), an appended file is written out. After a failed write, or when completing fails, abandons the file and throws
    // EFileError with the first failure.
    void commit();

    // Gives the file up: the unfinished file is removed, an appended file is cut back to the
    // length it had, and the old file stays as it was.
    void abandon();

private:
    // Opens the unfinished file beside `target`; 0, or the system's error number.
    int openUnfinished(const std::string& target);

    std::string mFileName;
    std::string mTargetName;  // mFileName with its links followed
    std::string mWrittenName; // the file open for writing
    std::FILE* mFile = nullptr;
    bool mBesideTarget = false; // the written file replaces the target when committed
    off_t mAppendedFrom = -1;   // the length of an appended file before this run
    int mWriteError = 0;        // the first failed write's error number
};

} // namespace kestrin
