// Reading, looking up and writing driver files.
#include "files/DriverFile.h"

#include "files/AtomicFile.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/MessageService.h"
#include "files/TextReader.h"
#include "files/TextSource.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

namespace kestrin {

double PrevDriverTime = 0.0;
double NextDriverTime = 0.0;
drivearray PrevDriverValues;
drivearray NextDriverValues;

namespace {

constexpr std::string_view kFileNotOpen = "File not open";
constexpr std::string_view kLineEnd = "\r\n";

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
};

OpenDriverFileState gFile;

void appendField(std::string& line, std::string_view text)
{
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
    gFile.fileName = std::move(fileName);
    gFile.source = std::move(source);
    gFile.reader = TextReader(*gFile.source);
    rewindToFirstRecord();
}

} // namespace

void CloseDriverFile()
{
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

bool ReadDriverLine(double& time, int numdrive, drivearray& values)
{
    if (!gFile.source)
        throw EFileError(kFileNotOpen, gFile.fileName);
    TextReader& reader = gFile.reader;
    if (reader.atEnd())
        return false;
    double recordTime = 0.0;
    std::array<double, MaxDrivers + 1> recordValues{};
    bool allZero = true;
    try {
        recordTime = reader.readNumber();
        allZero = recordTime == 0.0;
        for (int i = 1; i <= numdrive; ++i) {
            recordValues[static_cast<std::size_t>(i)] = reader.readNumber();
            allZero = allZero && recordValues[static_cast<std::size_t>(i)] == 0.0;
        }
    } catch (const ParseError& error) {
        throw reader.located(error, gFile.fileName);
    }
    reader.skipLine();
    if (allZero) {
        reader.skipToEnd();
        return false;
    }
    time = recordTime;
    for (int i = 1; i <= numdrive; ++i)
        values[i].value = recordValues[static_cast<std::size_t>(i)];
    return true;
}

void WriteDriverLine(double time, int numdrive, const drivearray& values)
{
    if (!gFile.writer)
        throw EFileError(kFileNotOpen, gFile.fileName);
    std::string& line = gFile.line;
    line.clear();
    appendField(line, E13(time));
    for (int i = 1; i <= numdrive; ++i)
        appendField(line, E13(values[i].value));
    line += kLineEnd;
    gFile.writer->write(line);
}

void GetDrivers(drivearray& drivers, double time)
{
    const int numdrive = ModelDef.numdrive;
    if (PrevDriverTime == 0.0 && NextDriverTime == 0.0) {
        rewindToFirstRecord();
        gFile.dataEnded = false;
        ReadDriverLine(NextDriverTime, numdrive, NextDriverValues);
        // Whole records are copied, names and units with the values.
        PrevDriverTime = NextDriverTime;
        PrevDriverValues = NextDriverValues;
        drivers = NextDriverValues;
    }
    while (!gFile.dataEnded && std::abs(NextDriverTime) <= time) {
        PrevDriverTime = NextDriverTime;
        drivers = NextDriverValues;
        PrevDriverValues = NextDriverValues;
        if (!ReadDriverLine(NextDriverTime, numdrive, NextDriverValues)) {
            gFile.dataEnded = true;
            NextDriverTime = std::numeric_limits<double>::infinity();
        }
    }
    const double prevTime = std::abs(PrevDriverTime);
    const double nextTime = std::abs(NextDriverTime);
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
    gFile.writer.reset(); // its destructor removes the temporary file
    gFile.reader = TextReader();
    gFile.source.reset();
}

} // namespace kestrin
