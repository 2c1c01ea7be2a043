// Reading a whole file into memory, the first step of every model file reader.
#pragma once

#include <string>

namespace kestrin {

// The bytes of the file. Throws EFileError ("File not found", or the system's reason).
std::string readFileText(const std::string& fileName);

} // namespace kestrin
