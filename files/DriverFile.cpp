// SPDX-License-Identifier: GPL-3.0-or-later
// Reading, looking up and writing driver files.
#include "files/DriverFile.h"

#include "files/AtomicFile.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/MessageService.h"
#include "files/TextReader.h"
#include "files/TextSource.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace kestrin {

// Serves driver values by time from the one open file, and writes new driver files through an
// AtomicFileWriter. The open functions place the reader at the first record; GetDrivers then pulls
// records through ReadDriverLine until the next one lies after the lookup time or the data end,
// keeping the record in force and the next one in the Prev and Next globals. It moves forward
// only, so an earlier lookup time, or another file, needs ResetDriverReader first. A written file
// takes its place when CloseDriverFile commits it.
double PrevDriverTime = 0.0;
double NextDriverTime = 0.0;
drivearray PrevDriverValues;
drivearray NextDriverValues;

namespace {

constexpr std::string_view kFileNotOpen = "File not open";
constexpr std::string_view kLineEnd = "\r\n";

// What tells one version of a file from another: a file rewritten or edited changes one of them.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileVersion& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
               && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<FileVersion> versionOf(const std::string& fileName)
{
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0)
        return std::nullopt;
    return FileVersion{status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

// The one driver file the program has open.
struct OpenDriverFileState {
    std::string fileName;
    std::unique_ptr<TextSource> source; // the file while it is open for reading
    TextReader reader;
    std::unique_ptr<AtomicFileWriter> writer;
    std::string line; // reused for every record written
    // The data have ended: the last record holds for every later time. A flag, not a time
    // beyond the run, so no lookup time can make the reader try again and again.
    bool dataEnded = false;
    int recordLine = 0; // where the record read last starts
    std::optional<FileVersion> version; // of the file open for reading; none for a text
};

OpenDriverFileState gFile;

// The files read whole by driverFileHasRecords lately, so that the runs of a calibration, which
// open its treatments' files again and again, do not read them whole each time.
struct CheckedDriverFile {
    std::string fileName;
    FileVersion version;
    bool hasRecords = false;
};
constexpr std::size_t kCheckedFilesKept = 16; // twice the treatments of a calibration
std::vector<CheckedDriverFile> gChecked;

void appendField(std::string& line, std::string_view text)
{
    // appendL25 cuts a long text to the field width, so only the added blank separates a full
    // field from the next.
    appendL25(line, text);
    line += ' ';
}

void rewindToFirstRecord()
{
    if (!gFile.source)
        throw EFileError(kFileNotOpen, gFile.fileName);
    gFile.reader.rewind();
    gFile.reader.skipLine();
    gFile.reader.skipLine();
}

void startReading(std::unique_ptr<TextSource> source, std::string fileName)
{
    gFile.version.reset();
    gFile.fileName = std::move(fileName);
    gFile.source = std::move(source);
    gFile.reader = TextReader(*gFile.source);
    rewindToFirstRecord();
}

} // namespace

void CloseDriverFile()
{
    // Taking the writer out first leaves the state closed even when commit throws. The reader goes
    // before the source it was built on. The lookup times are not touched here.
    std::unique_ptr<AtomicFileWriter> writer = std::move(gFile.writer);
    gFile.reader = TextReader();
    gFile.source.reset();
    if (writer)
        writer->commit();
}

void openDriverText(std::string text, std::string fileName)
{
    CloseDriverFile();
    startReading(std::make_unique<StringTextSource>(std::move(text)), std::move(fileName));
}

void OpenDriverFile(const std::string& fileName, int numdrive, const drivearray& drivers, bool create)
{
    CloseDriverFile();
    gFile.fileName = fileName;
    if (!create) {
        std::error_code error;
        if (!std::filesystem::exists(fileName, error)) {
            messageService().showMessage(MessageKind::Error, kDriverFileMissing, MessageButtons::Ok);
            return;
        }
        startReading(std::make_unique<FileTextSource>(fileName), fileName);
        gFile.version = versionOf(fileName);
        return;
    }
    gFile.writer = std::make_unique<AtomicFileWriter>(fileName);
    std::string& line = gFile.line;
    line.clear();
    appendField(line, "Time");
    for (int i = 1; i <= numdrive; ++i)
        appendField(line, drivers[i].name);
    line += kLineEnd;
    appendField(line, ModelDef.timeunit);
    for (int i = 1; i <= numdrive; ++i)
        appendField(line, drivers[i].units);
    line += kLineEnd;
    gFile.writer->write(line);
}

// A record runs on across lines only when its line holds too few numbers. When the line after
// it then holds more than the record needs, the record was short and the lines are misaligned.
void refuseShortRecord(TextReader& reader, int recordLine, int numdrive)
{
    // The last number stood on the record's first line, so the record is complete; the caller's
    // skipLine drops whatever follows it there.
    if (reader.tokenLine() == recordLine)
        return;
    // With two drivers, the lines "1 5" and "2 6 7" are read as 1, 5, 2 and leave "6 7" over,
    // which is refused; "1 5" and "2" leave nothing and pass as one record.
    const std::string_view rest = reader.readChunk(std::string_view::npos);
    if (rest.find_first_not_of(" \t\r") == std::string_view::npos)
        return;
    throw EFileError("The driver record that starts at line " + std::to_string(recordLine) + " holds fewer than "
                         + std::to_string(numdrive + 1) + " numbers (the time and one value per driver): it takes "
                         + "numbers from the next line, which has some left over",
                     gFile.fileName, reader.tokenLine(), 0, rest);
}

bool ReadDriverLine(double& time, int numdrive, drivearray& values)
{
    if (!gFile.source)
        throw EFileError(kFileNotOpen, gFile.fileName);
    TextReader& reader = gFile.reader;
    // Blanks and blank lines at the end are not a record.
    if (reader.atEndIgnoringBlanks())
        return false;
    // The record is gathered in locals and handed over only when complete, so an error or the end
    // of the data leaves the caller's time and values as they were.
    double recordTime = 0.0;
    std::array<double, MaxDrivers + 1> recordValues{};
    bool allZero = true;
    int recordLine = 0;
    try {
        recordTime = reader.readNumber();
        recordLine = reader.tokenLine();
        allZero = recordTime == 0.0;
        for (int i = 1; i <= numdrive; ++i) {
            if (reader.atEndIgnoringBlanks())
                throw EFileError("The driver record that starts at line " + std::to_string(recordLine)
                                     + " ends with the file after " + std::to_string(i) + " of its "
                                     + std::to_string(numdrive + 1) + " numbers (the time and one value per driver)",
                                 gFile.fileName, recordLine);
            recordValues[static_cast<std::size_t>(i)] = reader.readNumber();
            allZero = allZero && recordValues[static_cast<std::size_t>(i)] == 0.0;
        }
    } catch (const ParseError& error) {
        throw reader.located(error, gFile.fileName);
    }
    refuseShortRecord(reader, recordLine, numdrive);
    reader.skipLine();
    // A record at time 0 whose drivers are all 0 also counts as the end mark. Skipping the rest
    // makes a repeated call find the end again.
    if (allZero) {
        reader.skipToEnd();
        return false;
    }
    time = recordTime;
    gFile.recordLine = recordLine;
    for (int i = 1; i <= numdrive; ++i)
        values[i].value = recordValues[static_cast<std::size_t>(i)];
    return true;
}

namespace {

// The text of line `line` of the open file, for an error about the record that starts there.
std::string lineText(int line)
{
    TextReader& reader = gFile.reader;
    reader.rewind();
    for (int n = 1; n < line; ++n)
        reader.skipLine();
    return std::string(reader.readLine());
}

// Reads every record, refusing one out of order or one that gives its time a second time with
// other values; true when there is one.
bool readAllRecordsInOrder()
{
    rewindToFirstRecord();
    const int numdrive = ModelDef.numdrive;
    drivearray values = NextDriverValues;
    drivearray previous = values;
    double time = 0.0;
    double previousTime = 0.0;
    int previousLine = 0;
    bool found = false;
    while (ReadDriverLine(time, numdrive, values)) {
        if (found && std::abs(time) < std::abs(previousTime)) {
            const int line = gFile.recordLine;
            throw EFileError("Driver records must follow each other in time: the record at time "
                                 + G15(std::abs(time)).str() + " comes after the one at time "
                                 + G15(std::abs(previousTime)).str() + ", at line " + std::to_string(previousLine),
                             gFile.fileName, line, 0, lineText(line));
        }
        if (found && std::abs(time) == std::abs(previousTime)) {
            for (int i = 1; i <= numdrive; ++i) {
                if (values[i].value == previous[i].value)
                    continue;
                const int line = gFile.recordLine;
                throw EFileError("Two driver records give time " + G15(std::abs(time)).str()
                                     + " different values: this one and the one at line " + std::to_string(previousLine)
                                     + " (" + values[i].name + " " + G15(previous[i].value).str() + " there, "
                                     + G15(values[i].value).str() + " here)",
                                 gFile.fileName, line, 0, lineText(line));
            }
        }
        found = true;
        previousTime = time;
        previousLine = gFile.recordLine;
        for (int i = 1; i <= numdrive; ++i)
            previous[i].value = values[i].value;
    }
    return found;
}

} // namespace

bool driverFileHasRecords()
{
    bool found = false;
    const auto checked = std::find_if(gChecked.begin(), gChecked.end(), [](const CheckedDriverFile& file) {
        return gFile.version && file.fileName == gFile.fileName && file.version == *gFile.version;
    });
    if (checked != gChecked.end()) {
        found = checked->hasRecords;
    } else {
        std::erase_if(gChecked, [](const CheckedDriverFile& file) { return file.fileName == gFile.fileName; });
        found = readAllRecordsInOrder();
        if (gFile.version) {
            if (gChecked.size() == kCheckedFilesKept)
                gChecked.erase(gChecked.begin());
            gChecked.push_back({gFile.fileName, *gFile.version, found});
        }
    }
    rewindToFirstRecord();
    ResetDriverReader();
    return found;
}

void refuseDriverFileWithoutRecords(const std::string& fileName)
{
    const DriverFileCloser closer;
    ResetDriverReader();
    OpenDriverFile(fileName, ModelDef.numdrive, DriverArray, false);
    if (!driverFileHasRecords())
        throw EFileError("The driver file holds no driver records.", fileName);
}

void WriteDriverLine(double time, int numdrive, const drivearray& values)
{
    if (!gFile.writer)
        throw EFileError(kFileNotOpen, gFile.fileName);
    std::string& line = gFile.line;
    line.clear();
    // The time is written with its sign, since a negative one tells GetDrivers to interpolate
    // towards that record.
    appendField(line, E13(time));
    for (int i = 1; i <= numdrive; ++i)
        appendField(line, E13(values[i].value));
    line += kLineEnd;
    gFile.writer->write(line);
}

namespace {

[[noreturn]] void refuseRecordOutOfOrder()
{
    const int line = gFile.recordLine;
    throw EFileError("Driver records must follow each other in time: the record at time "
                         + G15(std::abs(NextDriverTime)).str() + " comes after the one at time "
                         + G15(std::abs(PrevDriverTime)).str(),
                     gFile.fileName, line, 0, lineText(line));
}

} // namespace

void GetDrivers(drivearray& drivers, double time)
{
    const int numdrive = ModelDef.numdrive;
    // Making the first record both previous and next lets its values hold for lookup times before
    // it.
    if (PrevDriverTime == 0.0 && NextDriverTime == 0.0) {
        rewindToFirstRecord();
        gFile.dataEnded = false;
        ReadDriverLine(NextDriverTime, numdrive, NextDriverValues);
        // Whole records are copied, names and units with the values.
        PrevDriverTime = NextDriverTime;
        PrevDriverValues = NextDriverValues;
        drivers = NextDriverValues;
    }
    // With several records at the same time, the last one wins: the loop passes all that are not
    // after the lookup time, and equal times are not out of order.
    while (!gFile.dataEnded && std::abs(NextDriverTime) <= time) {
        PrevDriverTime = NextDriverTime;
        drivers = NextDriverValues;
        PrevDriverValues = NextDriverValues;
        if (!ReadDriverLine(NextDriverTime, numdrive, NextDriverValues)) {
            gFile.dataEnded = true;
            NextDriverTime = std::numeric_limits<double>::infinity();
        } else if (std::abs(NextDriverTime) < std::abs(PrevDriverTime)) {
            refuseRecordOutOfOrder();
        }
    }
    const double prevTime = std::abs(PrevDriverTime);
    const double nextTime = std::abs(NextDriverTime);
    // A negative time means a straight line from the previous record; otherwise that record's
    // values hold as a step. From 10 at time 0 to 20 at time -10, a lookup at 2.5 has fraction
    // 0.25 and gives 12.5. Equal times occur before a first record with a negative time, where the
    // division would be by zero.
    if (NextDriverTime < 0.0 && nextTime != prevTime) {
        const double fraction = (time - prevTime) / (nextTime - prevTime);
        for (int i = 1; i <= numdrive; ++i) {
            const double prevValue = PrevDriverValues[i].value;
            drivers[i].value = prevValue + (NextDriverValues[i].value - prevValue) * fraction;
        }
    }
}

void ResetDriverReader()
{
    PrevDriverTime = 0.0;
    NextDriverTime = 0.0;
    gFile.dataEnded = false;
}

DriverFileCloser::~DriverFileCloser()
{
    // Nothing is committed here, unlike in CloseDriverFile; after a successful close there is
    // nothing left to release.
    gFile.writer.reset(); // its destructor removes the temporary file
    gFile.reader = TextReader();
    gFile.source.reset();
}

} // namespace kestrin
