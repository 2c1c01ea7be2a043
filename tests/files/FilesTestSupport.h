// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the file tests: a scratch folder, whole-file access and the model catalogue.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(std::string_view name) const;
    std::vector<std::string> fileNames() const;

private:
    std::filesystem::path mPath;
};

std::string readBytes(const std::string& fileName);
void writeBytes(const std::string& fileName, std::string_view bytes);

// The lines of a text, split at CR LF.
std::vector<std::string> crlfLines(std::string_view text);

// Starts the model once per test program, as the programs do.
void defineModelOnce();

// A file of the example site.
std::string examplePath(std::string_view name);

} // namespace kestrin::test
