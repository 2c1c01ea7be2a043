// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the calibration log.
#include "calibrator/CalibrationLog.h"

#include "files/FieldFormats.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace kestrin {

namespace {

// Builds the log's lines and writes them through to the file one by one. Each update line also
// goes into a copy in memory, because marking an unfinished pass overwrites its lines from their
// start: the mark is written there and the copy after it. startPass must come before a pass's
// first line, as it sets that position and empties the copy.
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSeparator = ", ";

// The update line, in place of what `line` held: a log's buffer keeps its room from line to line.
void formatCalLineInto(std::string& line, int treatment, const calsetarray& entries, double time)
{
    line.clear();
    // Sixteen characters hold any 32-bit int, the longest being -2147483648 with 11, so to_chars
    // cannot run out of room.
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), treatment).ptr;
    line.append(digits.data(), end);
    line += kSeparator;
    line += G15(time).view();
    line += kSeparator;
    for (int e = 1; e <= MaxCalSetEntries; ++e) {
        const TCalSetEntry& entry = entries[e];
        if (!entry.Valid || entry.Treatment != treatment)
            continue;
        const Tparamvariable& parameter = ParamArray[entry.ParamIndex];
        line += parameter.name;
        line += kSeparator;
        line += G15(parameter.value).view();
        line += kSeparator;
    }
}

} // namespace

std::string formatCalLine(int treatment, const calsetarray& entries, double time)
{
    std::string line;
    formatCalLineInto(line, treatment, entries, time);
    return line;
}

CalibrationLog::CalibrationLog(std::string fileName) : mFile(std::move(fileName), ResultFile::Mode::Replace)
{
    writeLine(kCalLogHeading);
}

void CalibrationLog::WriteCalLine(int treatment, const calsetarray& entries, double time)
{
    formatCalLineInto(mLine, treatment, entries, time);
    writeLine(mLine);
    mPassLines += mLine;
    mPassLines += kLineEnd;
}

void CalibrationLog::startPass()
{
    mFile.flush();
    // The position is -1 where the file has none to give; markUnfinishedPass then appends the
    // mark.
    mPassStart = std::ftell(mFile.stream());
    mPassLines.clear();
}

void CalibrationLog::markUnfinishedPass(std::string_view mark)
{
    mFile.flush();
    const bool rewound = mPassStart >= 0 && std::fseek(mFile.stream(), mPassStart, SEEK_SET) == 0;
    writeLine(mark);
    // The mark has overwritten the start of the pass's lines, so they are all written again behind
    // it.
    if (rewound)
        mFile.write(mPassLines);
    mFile.flush();
    mPassLines.clear();
    mPassStart = -1;
}

void CalibrationLog::writeLine(std::string_view text)
{
    mFile.write(text);
    mFile.write(kLineEnd);
    mFile.flush();
}

void CalibrationLog::CloseCalLog()
{
    if (mFile.stream())
        mFile.commit();
}

} // namespace kestrin
