// Building the messages of file errors.
#include "files/FileError.h"

#include <system_error>

namespace kestrin {

ParseError::ParseError(std::string_view message, std::string_view text)
    : std::runtime_error(std::string(message)), mText(text)
{
}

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

std::string describeFileLocation(std::string_view fileName, int line, int column, std::string_view text)
{
    std::string result = "File \"";
    result += fileName;
    result += '"';
    if (line > 0) {
        result += ", line " + std::to_string(line);
        if (column > 0)
            result += ", column " + std::to_string(column);
        result += ": \"";
        result += text;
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
    std::string message(action);
    message += ": ";
    message += std::generic_category().message(errorNumber);
    return EFileError(message, fileName);
}

} // namespace kestrin
