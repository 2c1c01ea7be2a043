// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a whole file into memory.
#include "files/FileText.h"

#include "files/FileError.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace kestrin {

// Opens input files and loads them whole, turning away folders, pipes and devices by their stat
// result before fopen could block on them. readFileText gets its stream from openInputFile, which
// asks notAPlainFile for the kind of special file to name in the error. The text is then read in
// blocks while lines are counted, so that an overlong line is reported with its number.
const char* notAPlainFile(const std::string& fileName)
{
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0 || S_ISREG(status.st_mode))
        return nullptr;
    if (S_ISDIR(status.st_mode))
        return "a folder";
    if (S_ISFIFO(status.st_mode))
        return "a named pipe";
    return "a device or other special file";
}

std::FILE* openInputFile(const std::string& fileName)
{
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0) {
        if (errno == ENOENT)
            throw EFileError(kFileNotFound, fileName);
        throw systemFileError("Cannot open file", fileName, errno);
    }
    if (S_ISDIR(status.st_mode))
        throw EFileError("Cannot read file: it is a folder", fileName);
    if (const char* kind = notAPlainFile(fileName))
        throw EFileError(std::string("Cannot read file: it is ") + kind + ", not a file", fileName);
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) {
        // The file can vanish between the stat above and this call, so a missing file is
        // recognised here as well.
        if (errno == ENOENT)
            throw EFileError(kFileNotFound, fileName);
        throw systemFileError("Cannot open file", fileName, errno);
    }
    return file;
}

std::string readFileText(const std::string& fileName)
{
    // Closes the stream on every way out, including the throws below.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openInputFile(fileName), &std::fclose);
    std::string text;
    // The size only saves reallocations; when seeking fails, the text simply grows as it is read.
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(file.get());
        std::rewind(file.get());
        if (size > 0)
            text.reserve(static_cast<std::size_t>(size));
    }
    // Read on to the end whatever the size said (a file growing), checking the lines' length
    // as they come.
    char buffer[1 << 16];
    std::size_t count = 0;
    std::size_t lineStart = 0;
    int line = 1;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        const std::size_t from = text.size();
        text.append(buffer, count);
        // Starts at the new block, so earlier bytes are not searched again. After "ab\ncd",
        // lineStart is 3 and line is 2.
        for (std::size_t i = text.find('\n', from); i != std::string::npos; i = text.find('\n', i + 1)) {
            lineStart = i + 1;
            ++line;
        }
        // Measures the unfinished last line after each block, so it exceeds the limit by at most
        // one 64 KiB block before the throw.
        if (text.size() - lineStart > kMaxLineLength)
            throw EFileError(kLineTooLong, fileName, line);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    if (std::ferror(file.get()))
        throw systemFileError("Cannot read file", fileName, errno);
    return text;
}

} // namespace kestrin
