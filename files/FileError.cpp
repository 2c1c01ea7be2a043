// SPDX-License-Identifier: GPL-3.0-or-later
// Building the messages of file errors.
#include "files/FileError.h"

#include <system_error>

namespace kestrin {

// Builds the exceptions for bad model files and the text they show. A parse error carries only the
// message and the offending text; the located error also composes its what() string from message,
// file, line and column, and keeps each part for separate access. Offending text is escaped on its
// way into the location line, but the stored copy stays raw. System call failures become located
// errors without a line.
ParseError::ParseError(std::string_view message, std::string_view text)
    : std::runtime_error(std::string(message)), mText(text)
{
}

// The base is built from the parameters, not the members, because it is initialised before them.
EFileError::EFileError(std::string_view message, std::string_view fileName, int line, int column,
                       std::string_view text)
    : std::runtime_error(withFileLocation(message, fileName, line, column, text)),
      mMessage(message),
      mFileName(fileName),
      mLine(line),
      mColumn(column),
      mText(text)
{
}

namespace {

// The length of the valid UTF-8 sequence that starts `text`, or 0.
std::size_t utf8SequenceLength(std::string_view text)
{
    // Reads the first byte unchecked, so the text must not be empty; the loop in printableText
    // ensures that.
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || length > text.size() || lead >= 0xF8)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        // Continuation bytes have the top bits 10, so 0xA9 passes and 0x41 ends the sequence
        // early.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

std::string printableText(std::string_view text)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string result;
    while (!text.empty()) {
        // Tested before the general UTF-8 branch, which would accept these three bytes and copy
        // the mark invisibly.
        if (text.starts_with(kByteOrderMark)) {
            result += "<byte-order mark>";
            text.remove_prefix(kByteOrderMark.size());
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte == '\t') {
            result += "\\t";
        } else if (byte >= 0x20 && byte < 0x7F) {
            result += static_cast<char>(byte);
        } else if (const std::size_t length = byte >= 0x80 ? utf8SequenceLength(text) : 0; length > 0) {
            result += text.substr(0, length);
            text.remove_prefix(length);
            continue;
        } else {
            // Consumes a single byte, so decoding resumes at the very next one; 0x1B gives \x1B.
            result += "\\x";
            result += kHexDigits[byte >> 4];
            result += kHexDigits[byte & 0xF];
        }
        text.remove_prefix(1);
    }
    return result;
}

std::string describeFileLocation(std::string_view fileName, int line, int column, std::string_view text)
{
    std::string result = "File \"";
    result += fileName;
    result += '"';
    // Without a line, column and text are dropped even if given.
    if (line > 0) {
        result += ", line " + std::to_string(line);
        if (column > 0)
            result += ", column " + std::to_string(column);
        result += ": \"";
        result += printableText(text);
        result += '"';
    }
    return result;
}

std::string withFileLocation(std::string_view message, std::string_view fileName, int line, int column,
                             std::string_view text)
{
    std::string result(message);
    result += '\n';
    result += describeFileLocation(fileName, line, column, text);
    return result;
}

EFileError systemFileError(std::string_view action, std::string_view fileName, int errorNumber)
{
    // The error number comes in as an argument, so building strings here cannot disturb it.
    std::string message(action);
    message += ": ";
    message += std::generic_category().message(errorNumber);
    return EFileError(message, fileName);
}

} // namespace kestrin
