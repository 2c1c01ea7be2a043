// Reading a whole file into memory.
#include "files/FileText.h"

#include "files/FileError.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace kestrin {

std::string readFileText(const std::string& fileName)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
    if (!file) {
        if (errno == ENOENT)
            throw EFileError(kFileNotFound, fileName);
        throw systemFileError("Cannot open file", fileName, errno);
    }
    // Read straight into the string: an output file of a century is some 200 MB.
    std::string text;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(file.get());
        std::rewind(file.get());
        if (size > 0) {
            text.resize(static_cast<std::size_t>(size));
            text.resize(std::fread(text.data(), 1, text.size(), file.get()));
        }
    }
    // Whatever the size said, read on to the end (a file growing, or one without a size).
    char buffer[1 << 16];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        text.append(buffer, count);
    if (std::ferror(file.get()))
        throw systemFileError("Cannot read file", fileName, errno);
    return text;
}

} // namespace kestrin
