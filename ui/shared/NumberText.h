// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers typed into and shown in the windows. Reading never depends on the C library's
// locale, which Qt switches to the user's: "1,5" is refused, not read as 1 or 1.5.
#pragma once

#include "files/FieldFormats.h"

#include <QString>

#include <cstdint>

namespace kestrin {

// The text as a number, blanks around it ignored. Throws std::runtime_error naming the text.
double numberFromText(const QString& text);

// The text as a whole number that fits 32 bits. Throws std::runtime_error naming the text.
std::int32_t wholeNumberFromText(const QString& text);

QString toQString(const FormattedNumber& number);

// The general 15-digit form the windows show numbers in.
QString g15Text(double value);

} // namespace kestrin
