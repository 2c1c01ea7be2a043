// SPDX-License-Identifier: GPL-3.0-or-later
// Reading typed numbers and writing shown ones, independent of the locale.
#include "ui/shared/NumberText.h"

#include "files/FileError.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace kestrin {

double numberFromText(const QString& text)
{
    const std::string trimmed = text.trimmed().toStdString();
    try {
        return parseNumber(trimmed);
    } catch (const ParseError&) {
        // Turns the parser's error into one whose message quotes the trimmed text, ready to be
        // shown to the user.
        throw std::runtime_error("\"" + trimmed + "\" is not a valid number. ");
    }
}

std::int32_t wholeNumberFromText(const QString& text)
{
    const std::string trimmed = text.trimmed().toStdString();
    const std::runtime_error refusal("\"" + trimmed + "\" is not a valid whole number. ");
    double value = 0;
    try {
        value = parseNumber(trimmed);
    } catch (const ParseError&) {
        throw refusal;
    }
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined. 2.5 is refused as it truncates to 2, and 3000000000 as it exceeds 2147483647; a
    // NaN never equals its truncation, so it is refused too.
    if (value != std::trunc(value) || value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        throw refusal;
    return static_cast<std::int32_t>(value);
}

QString toQString(const FormattedNumber& number)
{
    const std::string_view view = number.view();
    // Copies by length, so the result does not depend on the number's buffer afterwards.
    return QString::fromLatin1(view.data(), static_cast<qsizetype>(view.size()));
}

QString g15Text(double value)
{
    return toQString(G15(value));
}

} // namespace kestrin
