// SPDX-License-Identifier: GPL-3.0-or-later
// Naming a writer's temporary file after its process, and finding those of ended processes.
#include "ensemble/WriterScratch.h"

#include "ensemble/HostProcesses.h"
#include "files/FileError.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace kestrin {

namespace {

// Builds the scratch name under which a process writes a file before renaming it over the real
// one, and lists the scratch files whose process on this host is over. Writing and searching start
// from the same prefix, so a name made by one process can be recognised by another. ScratchWriting
// fixes the name on construction, its user writes the file there and calls renameIntoPlace, and
// the destructor removes what was not renamed.
std::string scratchPrefix(const std::string& fileName)
{
    return fileName + ".writing-" + thisHostName() + "-";
}

bool processEnded(std::string_view pidText)
{
    int pid = 0;
    const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    // The whole suffix must be a positive number: "", "0" and "123x" count as not ended, which
    // keeps such a file out of the list.
    if (error != std::errc() || end != pidText.data() + pidText.size() || pid <= 0)
        return false;
    return processHasEnded(pid);
}

} // namespace

std::string writerScratchName(const std::string& fileName)
{
    return scratchPrefix(fileName) + std::to_string(::getpid());
}

std::vector<std::string> deadWritersScratch(const std::string& fileName)
{
    namespace fs = std::filesystem;
    const std::string prefix = fs::path(scratchPrefix(fileName)).filename().string();
    const fs::path folder = fs::path(fileName).parent_path();
    std::vector<std::string> leftovers;
    std::error_code error;
    // A folder that cannot be opened or read sets the error and ends the loop, so the caller gets
    // the names found so far.
    for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with(prefix) && processEnded(std::string_view(name).substr(prefix.size())))
            leftovers.push_back(entry->path().string());
    }
    return leftovers;
}

// The scratch name is built from mFileName, as the parameter has been moved from; mFileName must
// therefore stay declared before mScratch.
ScratchWriting::ScratchWriting(std::string fileName)
    : mFileName(std::move(fileName)), mScratch(writerScratchName(mFileName))
{
}

ScratchWriting::~ScratchWriting()
{
    if (!mRenamed)
        std::remove(mScratch.c_str());
}

void ScratchWriting::renameIntoPlace()
{
    std::error_code error;
    std::filesystem::rename(mScratch, mFileName, error);
    if (error)
        throw EFileError("Cannot replace the file: " + error.message(), mFileName);
    mRenamed = true;
}

} // namespace kestrin
