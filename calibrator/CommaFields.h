// SPDX-License-Identifier: GPL-3.0-or-later
// A cursor over one line of comma-separated fields, as the calibrator's text files are read:
// a field is the text up to the next comma, and the comma goes with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrin {

class CommaFields {
public:
    explicit CommaFields(std::string_view line) : mLine(line) {}

    // The text up to the next comma, which is passed; the rest of the line when none is left.
    std::string_view next();

    // The rest of the line, all of it.
    std::string_view rest();

    // True when a comma remains in the rest of the line.
    bool hasComma() const { return mLine.find(',', mPos) != std::string_view::npos; }

    // True when nothing is left of the line.
    bool atEnd() const { return mPos >= mLine.size(); }

    // The text not taken yet, without taking it.
    std::string_view remaining() const { return mLine.substr(mPos); }

    // 1-based column of the field taken last, for error messages.
    int column() const { return static_cast<int>(mFieldStart) + 1; }

private:
    std::string_view mLine;
    std::size_t mPos = 0;
    std::size_t mFieldStart = 0;
};

// The text without blanks (and tabs) at either end.
std::string_view trimBlanks(std::string_view text);

// A whole number field: blanks may come before the digits but not after them, and the value
// must fit 32 bits. Throws ParseError naming the field.
std::int32_t parseWholeField(std::string_view field);

// A number field that may have blanks on both sides. Throws ParseError naming the field.
double parseNumberField(std::string_view field);

} // namespace kestrin
