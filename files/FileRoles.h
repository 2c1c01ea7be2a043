// SPDX-License-Identifier: GPL-3.0-or-later
// The files one run reads and writes, each with its role, so that an output that is in fact
// one of the inputs (under the same name, through a symbolic link or as a second hard link) is
// refused before anything is written.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace kestrin {

// An output that is the same file as an input: writing it would destroy the input.
class EFileConflict : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FileRoles {
public:
    // `role` says what the file is to the user, such as "parameter file" or "driver file of
    // batch line 2". Empty names are ignored.
    void addInput(std::string role, std::string fileName);
    void addOutput(std::string role, std::string fileName);
    // A file the run writes that it may also have been given to read, such as a working copy
    // of its parameters: compared with the other outputs only.
    void addWorkingOutput(std::string role, std::string fileName);

    // Throws EFileConflict naming both roles when an output is the same file on the disk as an
    // input: the same device and inode once links are followed. An output that does not exist
    // yet is none of the inputs.
    void refuseOutputsThatAreInputs() const;

    // Throws EFileConflict naming both roles when two outputs, working ones included, are one
    // file: the same file on the disk, or the same name in the same folder before either exists.
    void refuseOutputsWrittenTwice() const;

private:
    struct NamedFile {
        std::string role;
        std::string fileName;
    };
    std::vector<NamedFile> mInputs;
    std::vector<NamedFile> mOutputs;
    std::vector<NamedFile> mWorkingOutputs;
};

} // namespace kestrin
