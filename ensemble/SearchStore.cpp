// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing a fit's search state and the rows it keeps apart.
#include "ensemble/SearchStore.h"

#include "files/AtomicFile.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "fitting/StateText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace kestrin {

namespace {

constexpr std::string_view kGenerationKey = "generation ";
constexpr std::string_view kRowsKey = "rows ";

// The number after `key` on the line at `text`'s start, and where the next line starts.
bool readCount(std::string_view text, std::string_view key, std::size_t& count, std::size_t& next)
{
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!line.starts_with(key) || end == std::string_view::npos)
        return false;
    const auto [stop, parsed] = std::from_chars(line.data() + key.size(), line.data() + line.size(), count);
    next = end + 1;
    return parsed == std::errc() && stop == line.data() + line.size();
}

} // namespace

SearchStore::SearchStore(std::string stateFile, std::string rowsFile)
    : mStateFile(std::move(stateFile)), mRowsFile(std::move(rowsFile))
{
}

bool SearchStore::exists() const
{
    std::error_code error;
    return std::filesystem::exists(mStateFile, error);
}

std::string SearchStore::formatState(std::size_t generation, const GenerationalSearch& search)
{
    std::string text = std::string(kGenerationKey) + std::to_string(generation) + "\n";
    if (search.keepsRowsApart())
        text += std::string(kRowsKey) + std::to_string(search.rowsApart()) + "\n";
    return text + search.stateWithoutRows();
}

std::size_t SearchStore::read(const FitSetup& setup, std::unique_ptr<GenerationalSearch>& search)
{
    const std::string text = readFileText(mStateFile);
    std::size_t generation = 0;
    std::size_t start = 0;
    if (!readCount(text, kGenerationKey, generation, start) || generation == 0)
        throw EFileError("Not a fit's search state: its first line names no generation", mStateFile, 1, 0,
                         std::string_view(text).substr(0, text.find('\n')));
    const std::string_view rest = std::string_view(text).substr(start);
    std::size_t rows = 0;
    std::size_t stateStart = 0;
    try {
        if (!readCount(rest, kRowsKey, rows, stateStart)) {
            // A state with everything in it, as folders made before rows were kept apart hold it.
            search = searchFromState(setup, rest);
            mRows = 0;
            mRowsBytes = 0;
            return generation;
        }
        std::string rowsText;
        if (rows > 0)
            rowsText = readFileText(mRowsFile);
        // The rows the state goes with; what follows is a store cut short.
        std::size_t length = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            const std::size_t end = rowsText.find('\n', length);
            if (end == std::string::npos)
                throw EFileError("The fit's search state counts " + std::to_string(rows)
                                     + " rows kept apart, and this file holds " + std::to_string(row),
                                 mRowsFile);
            length = end + 1;
        }
        search = searchFromState(setup, rest.substr(stateStart), std::string_view(rowsText).substr(0, length));
        mRows = rows;
        mRowsBytes = length;
    } catch (const StateTextError& failure) {
        throw EFileError(std::string("The search's state does not read: ") + failure.what(), mStateFile);
    }
    return generation;
}

void SearchStore::appendRows(const GenerationalSearch& search)
{
    const std::size_t rows = search.rowsApart();
    const int fd = ::open(mRowsFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw systemFileError("Cannot open file", mRowsFile, errno);
    // What a store cut short left after the rows the state goes with is written over.
    const std::string text = search.rowsText(mRows);
    bool written = ::ftruncate(fd, static_cast<off_t>(mRowsBytes)) == 0;
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t wrote =
            ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(mRowsBytes + done));
        if (wrote < 0 && errno == EINTR)
            continue;
        written = wrote > 0;
        done += written ? static_cast<std::size_t>(wrote) : 0;
    }
    // The rows are on the disk before the state that counts them.
    written = written && ::fdatasync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!written)
        throw systemFileError("Cannot write file", mRowsFile, error);
    mRows = rows;
    mRowsBytes += text.size();
}

void SearchStore::write(std::size_t generation, const GenerationalSearch& search)
{
    if (search.keepsRowsApart() && search.rowsApart() != mRows)
        appendRows(search);
    writeFileAtomically(mStateFile, formatState(generation, search));
}

} // namespace kestrin
