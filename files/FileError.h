// SPDX-License-Identifier: GPL-3.0-or-later
// The errors of reading and writing model files: a bare one for parsing code that does not
// know where its text came from, and the located one that the user sees.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrin {

inline constexpr std::string_view kInvalidNumber = "Invalid numeric format";
inline constexpr std::string_view kMissingNumber = "Number expected";
inline constexpr std::string_view kNumberOutOfRange = "Number out of range";
inline constexpr std::string_view kFileNotFound = "File not found";

// Thrown by inner parsing code: what is wrong and the offending text, but not where.
class ParseError : public std::runtime_error {
public:
    ParseError(std::string_view message, std::string_view text);
    const std::string& text() const { return mText; }

private:
    std::string mText;
};

// A model file could not be opened, read or written. what() is the message, then a line that
// names the file and, when known, the line, the column and the offending text.
class EFileError : public std::runtime_error {
public:
    EFileError(std::string_view message, std::string_view fileName, int line = 0, int column = 0,
               std::string_view text = {});

    const std::string& message() const { return mMessage; }
    const std::string& fileName() const { return mFileName; }
    int line() const { return mLine; }     // 1-based; 0 when the failure is not at a line
    int column() const { return mColumn; } // 1-based; 0 when not known
    const std::string& text() const { return mText; }

private:
    std::string mMessage;
    std::string mFileName;
    int mLine;
    int mColumn;
    std::string mText;
};

// `text` as it can be shown on a terminal: tabs as \t, other control characters and bytes
// that are not UTF-8 as \xNN, a byte-order mark as <byte-order mark>.
std::string printableText(std::string_view text);

// The line that EFileError adds to its message: File "name", line 3, column 27: "abc".
// Line and column are left out when 0; the text is left out when the line is, and shown
// printable.
std::string describeFileLocation(std::string_view fileName, int line, int column, std::string_view text);

// A message followed, on its own line, by the location; the message stays as given.
std::string withFileLocation(std::string_view message, std::string_view fileName, int line, int column,
                             std::string_view text);

// An EFileError for a failed system call on `fileName`: the action and the system's reason.
EFileError systemFileError(std::string_view action, std::string_view fileName, int errorNumber);

} // namespace kestrin
