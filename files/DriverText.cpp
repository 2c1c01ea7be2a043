// SPDX-License-Identifier: GPL-3.0-or-later
// The driver editor's text.
#include "files/DriverText.h"

#include "files/DriverFile.h"
#include "files/FieldFormats.h"

namespace kestrin {

namespace {

// Lays out drivers as a fixed-width text table and turns edited text into file lines. Header and
// records go through the same field padding, so time and drivers 1 to numdrive line up. A driver
// file is read one record at a time into the caller's array, each formatted before the next read.
void appendField(std::string& text, std::string_view field)
{
    const std::string_view cut = field.substr(0, DriverTextFieldWidth);
    text += cut;
    // The cut is at most 26 long, so this unsigned subtraction cannot wrap; "Time" gets 22 blanks.
    text.append(DriverTextFieldWidth - cut.size(), ' ');
}

} // namespace

std::string driverTextHeader(int numdrive, const drivearray& drivers)
{
    std::string text;
    appendField(text, "Time");
    for (int i = 1; i <= numdrive; ++i)
        appendField(text, drivers[i].name);
    text += '\n';
    appendField(text, ModelDef.timeunit);
    for (int i = 1; i <= numdrive; ++i)
        appendField(text, drivers[i].units);
    text += '\n';
    return text;
}

void appendDriverTextRecord(std::string& text, double time, int numdrive, const drivearray& values)
{
    appendField(text, G15(time));
    for (int i = 1; i <= numdrive; ++i)
        appendField(text, G15(values[i].value));
    text += '\n';
}

void appendDriverTextRecords(std::string& text, const std::string& fileName, int numdrive, drivearray& values)
{
    // Declared before the open, so it is in scope if opening or reading throws.
    DriverFileCloser closer;
    OpenDriverFile(fileName, numdrive, values, false);
    double time = 0.0;
    while (ReadDriverLine(time, numdrive, values))
        appendDriverTextRecord(text, time, numdrive, values);
}

std::string driverFileContents(std::string_view text)
{
    std::string contents;
    contents.reserve(text.size() + text.size() / 64 + 2);
    for (char c : text) {
        if (c == '\r')
            continue; // a pasted CR LF must not become CR CR LF
        if (c == '\n')
            contents += '\r';
        contents += c;
    }
    // Empty text stays empty, while "a\nb" becomes "a\r\nb\r\n".
    if (!text.empty() && text.back() != '\n')
        contents += "\r\n";
    return contents;
}

} // namespace kestrin
