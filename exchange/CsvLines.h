// SPDX-License-Identifier: GPL-3.0-or-later
// The lines and comma-separated fields of a table that someone else wrote: line ends of any
// system, quoted fields, blanks around fields, a byte-order mark.
#pragma once

#include <string_view>
#include <vector>

namespace kestrin {

// Walks the lines of a text with their numbers, from 1.
class LineCursor {
public:
    explicit LineCursor(std::string_view text);

    // The next line without its line end; false at the end of the text.
    bool next(std::string_view& line);
    int lineNumber() const { return mLine; }

private:
    std::string_view mText;
    std::size_t mPos = 0;
    int mLine = 0;
};

// Splits a line at its commas into `fields` (reused, so a loop over a million lines allocates
// nothing), trimming blanks and dropping the quotes around a quoted field. With `maxFields`,
// stops after that many (the rest of a wide table's line is not looked at).
void splitCsvLine(std::string_view line, std::vector<std::string_view>& fields,
                  std::size_t maxFields = std::string_view::npos);

// The column whose header equals `name` (case and blanks ignored), or -1.
int findColumn(const std::vector<std::string_view>& header, std::string_view name);

// A field that means "no value": empty, NA, NaN, or the given missing-value mark.
bool isMissingField(std::string_view field, std::string_view missingMark = {});

// Called in a catch block round the reading of one row: throws the error caught as one that
// names the file and the line, with the field that did not parse or else the whole line.
[[noreturn]] void rethrowNamingRow(std::string_view fileName, int lineNumber, std::string_view line);

} // namespace kestrin
