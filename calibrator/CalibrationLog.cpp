// Writing the calibration log.
#include "calibrator/CalibrationLog.h"

#include "files/FieldFormats.h"
#include "files/FileError.h"

#include <cerrno>

namespace kestrin {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSeparator = ", ";

} // namespace

std::string formatCalLine(int treatment, const calsetarray& entries, double time)
{
    std::string line = std::to_string(treatment);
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
    return line;
}

CalibrationLog::CalibrationLog(std::string fileName) : mFileName(std::move(fileName))
{
    mFile = std::fopen(mFileName.c_str(), "wb");
    if (!mFile)
        throw systemFileError("Cannot create file", mFileName, errno);
    writeLine(kCalLogHeading);
}

CalibrationLog::~CalibrationLog()
{
    if (mFile)
        std::fclose(mFile);
}

void CalibrationLog::WriteCalLine(int treatment, const calsetarray& entries, double time)
{
    writeLine(formatCalLine(treatment, entries, time));
}

void CalibrationLog::writeLine(std::string_view text)
{
    if (!mFile)
        throw EFileError("File not open", mFileName);
    if (std::fwrite(text.data(), 1, text.size(), mFile) != text.size()
        || std::fwrite(kLineEnd.data(), 1, kLineEnd.size(), mFile) != kLineEnd.size() || std::fflush(mFile) != 0)
        throw systemFileError("Cannot write file", mFileName, errno);
}

void CalibrationLog::CloseCalLog()
{
    if (!mFile)
        return;
    std::FILE* file = mFile;
    mFile = nullptr;
    if (std::fclose(file) != 0)
        throw systemFileError("Cannot write file", mFileName, errno);
}

} // namespace kestrin
