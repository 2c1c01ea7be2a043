// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a whole file into memory, the first step of every model file reader.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kestrin {

// The longest line a model file may hold: a longer one means a file of another kind (binary
// data, a device that never ends a line), which is refused before it fills the memory.
inline constexpr std::size_t kMaxLineLength = 1 << 20;
inline constexpr std::string_view kLineTooLong = "A line is longer than 1 MiB: this is not a text file of the model";

// What the name stands for when it exists and is no plain file: "a folder", "a named pipe" or
// "a device or other special file"; null for a plain file or a name that does not exist.
const char* notAPlainFile(const std::string& fileName);

// Opens the file for reading. A name that is no plain file (a directory, a named pipe that
// would wait for a writer, a device such as /dev/zero that never ends) is refused at once.
// Throws EFileError ("File not found", what else the name is, or the system's reason).
std::FILE* openInputFile(const std::string& fileName);

// The bytes of the file. Throws EFileError as openInputFile does, and kLineTooLong with the
// line for a line longer than kMaxLineLength.
std::string readFileText(const std::string& fileName);

} // namespace kestrin
