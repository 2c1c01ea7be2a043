// Refusing outputs that would overwrite the run's own inputs.
#include "files/FileRoles.h"

#include <optional>
#include <sys/stat.h>

namespace kestrin {

namespace {

// Registers the files of a run and compares outputs with inputs by device and inode, not by name.
// addInput and addOutput fill two lists; refuseOutputsThatAreInputs then queries the disk afresh,
// so it has to run after the last registration and before the first write. The first match found
// ends the check with an exception.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    // Both members count: inode numbers are unique only within one device.
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::string& fileName)
{
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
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

void FileRoles::refuseOutputsThatAreInputs() const
{
    for (const NamedFile& output : mOutputs) {
        const std::optional<FileIdentity> written = identityOf(output.fileName);
        if (!written)
            continue;
        for (const NamedFile& input : mInputs) {
            // An input that cannot be queried yields an empty optional, which differs from the
            // filled `written` and is passed over.
            if (identityOf(input.fileName) != written)
                continue;
            throw EFileConflict(capitalised("the " + output.role) + " \"" + output.fileName
                                + "\" is the same file as the " + input.role + " \"" + input.fileName
                                + "\"; writing it would destroy the " + input.role + ". Nothing was written.");
        }
    }
}

} // namespace kestrin
