// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the file tests.
#include "FilesTestSupport.h"

#include "engine/ModelStartUp.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kestrin::test {

// Gives the file tests a scratch folder that lives as long as its object, byte-exact file access
// and a single start of the model. Reading and writing use binary streams, so the CR LF pairs that
// the line splitter looks for arrive unchanged.
TempDir::TempDir()
{
    std::random_device random;
    mPath = std::filesystem::temp_directory_path() / ("kestrin-files-test-" + std::to_string(random()));
    std::filesystem::create_directories(mPath);
}

TempDir::~TempDir()
{
    // The overload with an error code does not throw on a file system error, which would end the
    // program if it left a destructor.
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
}

std::string TempDir::path(std::string_view name) const
{
    return (mPath / name).string();
}

std::vector<std::string> TempDir::fileNames() const
{
    std::vector<std::string> names;
    // The order of the entries is unspecified, so sort before comparing several names.
    for (const auto& entry : std::filesystem::directory_iterator(mPath))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string readBytes(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        throw std::runtime_error("test cannot read " + fileName);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeBytes(const std::string& fileName, std::string_view bytes)
{
    std::ofstream file(fileName, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> crlfLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final CR LF adds no empty line: "a\r\nb\r\n" and "a\r\nb" both give two lines.
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void defineModelOnce()
{
    // A static local is initialised once, even with several threads; if the start throws, the next
    // call tries again.
    static const bool defined = [] {
        startModel();
        return true;
    }();
    (void)defined;
}

std::string examplePath(std::string_view name)
{
    return std::string(KESTRIN_SOURCE_DIR) + "/examples/" + std::string(name);
}

} // namespace kestrin::test
