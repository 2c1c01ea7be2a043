// SPDX-License-Identifier: GPL-3.0-or-later
// The driver file as the driver editor shows it: a fixed-width table of 26-character columns,
// a line of names, a line of units, then one line per record.
#pragma once

#include "model/stypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin {

// One column more than the driver file's own, so that no number ever touches the next.
inline constexpr std::size_t DriverTextFieldWidth = 26;

// The two header lines: "Time" and the names of drivers[1..numdrive], then the model's time
// unit and their units; each line ends with "\n".
std::string driverTextHeader(int numdrive, const drivearray& drivers);

// Appends one line: the time and the values of values[1..numdrive] in the general 15-digit
// form, whatever the locale.
void appendDriverTextRecord(std::string& text, double time, int numdrive, const drivearray& values);

// Appends a line for every record of the driver file `fileName`, read into the values of
// `values` (which then hold the last record's), and closes the file. Throws the reader's error;
// the lines of the records read before it stay appended.
void appendDriverTextRecords(std::string& text, const std::string& fileName, int numdrive, drivearray& values);

// The edited text as the file stores it: every line ending in CR LF, the last one included.
std::string driverFileContents(std::string_view text);

} // namespace kestrin
