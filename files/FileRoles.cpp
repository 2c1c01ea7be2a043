// SPDX-License-Identifier: GPL-3.0-or-later
// Refusing outputs that would overwrite the run's own inputs.
#include "files/FileRoles.h"

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <variant>

namespace kestrin {

namespace {

// Tells whether two names lead to the same file and throws EFileConflict when an output would
// overwrite an input or another output. The add methods collect names with their roles, and the
// two refuse methods compare what has been collected by then, so they belong after the last add
// and before the first write. Files on the disk are matched by device and inode; the comparison
// among outputs falls back on resolved names for files that do not exist yet.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    // An inode number is unique only within its device, so both members have to match.
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::string& fileName)
{
    struct stat status {};
    // stat follows symbolic links, so a link yields the identity of its target. Any failure, not
    // only a missing file, gives no identity.
    if (::stat(fileName.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

// What makes two outputs one file: the file on the disk, or, before it exists, its name with
// its folder's links followed.
std::variant<FileIdentity, std::string> outputIdentityOf(const std::string& fileName)
{
    // An existing file and a missing one hold different alternatives of the variant, so they never
    // compare equal.
    if (const std::optional<FileIdentity> identity = identityOf(fileName))
        return *identity;
    std::error_code error;
    // Resolves the part of the path that exists and tidies the rest, so "a.csv" and "./a.csv" give
    // one path.
    const std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(fileName, error), error);
    return error ? fileName : path.string();
}

std::string capitalised(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

} // namespace

void FileRoles::addInput(std::string role, std::string fileName)
{
    if (!fileName.empty())
        mInputs.push_back({std::move(role), std::move(fileName)});
}

void FileRoles::addOutput(std::string role, std::string fileName)
{
    if (!fileName.empty())
        mOutputs.push_back({std::move(role), std::move(fileName)});
}

void FileRoles::addWorkingOutput(std::string role, std::string fileName)
{
    if (!fileName.empty())
        mWorkingOutputs.push_back({std::move(role), std::move(fileName)});
}

void FileRoles::refuseOutputsWrittenTwice() const
{
    std::vector<const NamedFile*> outputs;
    for (const std::vector<NamedFile>* list : {&mOutputs, &mWorkingOutputs}) {
        for (const NamedFile& output : *list)
            outputs.push_back(&output);
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto identity = outputIdentityOf(outputs[i]->fileName);
        // Looking only at earlier outputs meets each pair once and never compares an output with
        // itself.
        for (std::size_t j = 0; j < i; ++j) {
            if (outputIdentityOf(outputs[j]->fileName) != identity)
                continue;
            throw EFileConflict(capitalised("the " + outputs[i]->role) + " \"" + outputs[i]->fileName
                                + "\" is the same file as the " + outputs[j]->role + " \"" + outputs[j]->fileName
                                + "\"; one would overwrite the other. Nothing was written.");
        }
    }
}

void FileRoles::refuseOutputsThatAreInputs() const
{
    for (const NamedFile& output : mOutputs) {
        const std::optional<FileIdentity> written = identityOf(output.fileName);
        // Needed for the comparison below too: two empty optionals are equal, so a missing output
        // would otherwise match a missing input.
        if (!written)
            continue;
        for (const NamedFile& input : mInputs) {
            if (identityOf(input.fileName) != written)
                continue;
            throw EFileConflict(capitalised("the " + output.role) + " \"" + output.fileName
                                + "\" is the same file as the " + input.role + " \"" + input.fileName
                                + "\"; writing it would destroy the " + input.role + ". Nothing was written.");
        }
    }
}

} // namespace kestrin
