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
    std::string text;
    char buffer[1 << 16];
    std::size_t count = 0;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(file.get());
        if (size > 0)
            text.reserve(static_cast<std::size_t>(size));
        std::rewind(file.get());
    }
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        text.append(buffer, count);
    if (std::ferror(file.get()))
        throw systemFileError("Cannot read file", fileName, errno);
    return text;
}

} // namespace kestrin
