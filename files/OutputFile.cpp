// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and reading output files.
#include "files/OutputFile.h"

#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/OutputTable.h"
#include "files/OutputWriterThread.h"
#include "files/ResultFile.h"
#include "files/TextReader.h"
#include "files/TextSource.h"
#include "model/RunOptions.h"

#include <cstdio>
#include <memory>
#include <span>

namespace kestrin {

namespace {

// Keeps the program's one output file in gFile, open either for writing or for reading. On the way
// out, WriteOutputLine gathers a line's values as doubles and writeDataLine formats them, through
// the writer thread's queue or by a direct call. On the way in, a text source feeds the reader,
// which fills gFile.record before the values go to the caller's arrays. Opening begins with
// CloseOutputFile, so a file still open is finished before the state is used again.
constexpr std::string_view kFileNotOpen = "File not open";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kWriteBufferSize = 1 << 20;
// The states need no room of their own: the first numstate processes are left out of a line, and
// the states take their columns.
constexpr std::size_t kMaxColumns = 1 + MaxDrivers + MaxProcesses;

// The memory the processor moves between its cores as one piece.
constexpr std::size_t kCacheLine = 64;

// The one output file the program has open.
struct OpenOutputFileState {
    std::string fileName;
    std::unique_ptr<ResultFile> writer; // while open for writing
    // Reused for every line written, on the writer thread while there is one. It has a cache
    // line of its own: sharing one with what the run's thread reads for every line would slow
    // both threads down, by a third of a run, whenever the linker happened to place them so.
    alignas(kCacheLine) std::string line;
    alignas(kCacheLine) std::unique_ptr<OutputWriterThread> writerThread;
    std::unique_ptr<TextSource> source; // the file while it is open for reading
    TextReader reader;
    std::array<double, kMaxColumns> record{}; // one line's values, read or written in place
};

OpenOutputFileState gFile;
OutputWriting gWriting = OutputWriting::Background;
bool gGivenUp = false;

void appendField(std::string& line, std::string_view text)
{
    appendR25(line, text);
    line += ' ';
}

void writeLine(const std::string& line)
{
    gFile.writer->write(line);
}

void openForWriting(const std::string& fileName, ResultFile::Mode mode)
{
    gFile.writer = std::make_unique<ResultFile>(fileName, mode);
    // setvbuf has to come before any output to the stream, hence ahead of the header.
    std::setvbuf(gFile.writer->stream(), nullptr, _IOFBF, kWriteBufferSize);
    gFile.line.reserve(kMaxColumns * (FieldWidth + 1) + kLineEnd.size());
}

// One data line from its values: the time, then the drivers, states and processes.
void writeDataLine(std::span<const double> values)
{
    std::string& line = gFile.line;
    line.clear();
    appendField(line, G15(values[0]));
    for (const double value : values.subspan(1))
        appendField(line, E13(value));
    line += kLineEnd;
    writeLine(line);
}

// Starts the thread that writes the data lines, once the header is written.
void startWritingData()
{
    // Once the thread runs, writeDataLine uses gFile.line and gFile.writer there without a lock.
    // The header uses both from the caller's thread, so it must be finished first.
    if (gWriting == OutputWriting::Background)
        gFile.writerThread = std::make_unique<OutputWriterThread>(kMaxColumns, writeDataLine);
}

// The values of one data line, in file order; returns how many there are.
std::size_t collectLineValues(std::span<double> values, int numstate, const statearray& states, int numprocess,
                              const processarray& processes, double time)
{
    std::size_t column = 0;
    values[column++] = time;
    for (int i = 1; i <= ModelDef.numdrive; ++i)
        values[column++] = DriverArray[i].value;
    for (int i = 1; i <= numstate; ++i)
        values[column++] = states[i].value;
    // Skips the state derivatives, which fill processes[1..numstate]. With 3 drivers, 2 states and
    // 10 processes, the time is at 0, the drivers at 1 to 3, the states at 4 and 5, and processes
    // 3 to 10 at 6 to 13, so the count is 14.
    for (int i = numstate + 1; i <= numprocess; ++i)
        values[column++] = processes[i].value;
    return column;
}

// Both header lines must follow the column order of collectLineValues, or names and units would
// stand over the wrong values.
void writeHeader(int numstate, const statearray& states, int numprocess, const processarray& processes)
{
    std::string& line = gFile.line;
    line.clear();
    appendField(line, "Time");
    for (int i = 1; i <= ModelDef.numdrive; ++i)
        appendField(line, DriverArray[i].name);
    for (int i = 1; i <= numstate; ++i)
        appendField(line, states[i].name);
    for (int i = numstate + 1; i <= numprocess; ++i)
        appendField(line, processes[i].name);
    line += kLineEnd;
    writeLine(line);

    line.clear();
    appendField(line, ModelDef.timeunit);
    for (int i = 1; i <= ModelDef.numdrive; ++i)
        appendField(line, DriverArray[i].units);
    for (int i = 1; i <= numstate; ++i)
        appendField(line, states[i].units);
    for (int i = numstate + 1; i <= numprocess; ++i)
        appendField(line, processes[i].units);
    line += kLineEnd;
    writeLine(line);
}

void startReading(std::unique_ptr<TextSource> source, std::string fileName)
{
    gFile.fileName = std::move(fileName);
    gFile.source = std::move(source);
    // The reader is built on the source held in gFile, so the source is stored first;
    // CloseOutputFile lets go of them in the opposite order.
    gFile.reader = TextReader(*gFile.source);
    gFile.reader.skipLine();
    gFile.reader.skipLine();
}

} // namespace

void setOutputWriting(OutputWriting writing)
{
    gWriting = writing;
}

void CloseOutputFile()
{
    // The queued lines go out before the file closes; a failed line is the error to report,
    // and the file is then given up, leaving the old one as it was.
    gGivenUp = false;
    std::exception_ptr writeError;
    if (gFile.writerThread) {
        try {
            // Joins the thread, so from here on the writer is used by the caller's thread alone.
            // An error is held back until the reading and writing state has been cleared.
            gFile.writerThread->finish();
        } catch (...) {
            writeError = std::current_exception();
        }
        gFile.writerThread.reset();
    }
    // Taken out of gFile before anything below can throw, so the file counts as closed even when
    // commit() fails, and a second close does not try it again.
    std::unique_ptr<ResultFile> writer = std::move(gFile.writer);
    gFile.reader = TextReader();
    gFile.source.reset();
    if (!writer)
        return;
    // Set ahead of time because commit() may throw; it is cleared only after commit() has
    // returned.
    gGivenUp = true;
    if (writer->failed()) {
        writer->abandon();
        // A line written in the caller's thread has thrown its error already.
        if (writeError)
            std::rethrow_exception(writeError);
        return;
    }
    writer->commit();
    gGivenUp = false;
}

void openOutputText(std::string text, std::string fileName)
{
    CloseOutputFile();
    startReading(std::make_unique<StringTextSource>(std::move(text)), std::move(fileName));
}

void OpenOutputFile(const std::string& fileName, int numstate, const statearray& states, int numprocess,
                    const processarray& processes, bool create)
{
    CloseOutputFile();
    // Stored before the file is opened, so if opening throws, a later "File not open" error still
    // names this file.
    gFile.fileName = fileName;
    if (!create) {
        startReading(std::make_unique<FileTextSource>(fileName), fileName);
        return;
    }
    if (CurrentOptions.AppendOutput) {
        openForWriting(fileName, ResultFile::Mode::Append);
        startWritingData();
        return;
    }
    openForWriting(fileName, ResultFile::Mode::Replace);
    writeHeader(numstate, states, numprocess, processes);
    startWritingData();
}

void WriteOutputLine(int numstate, const statearray& states, int numprocess, const processarray& processes,
                     double time)
{
    if (!gFile.writer)
        throw EFileError(kFileNotOpen, gFile.fileName);
    if (OutputWriterThread* thread = gFile.writerThread.get()) {
        // The values go straight into the queue's own slot, so the caller may change its arrays as
        // soon as this returns. An earlier background failure comes out of nextLine(), before the
        // new line is queued.
        thread->queueLine(collectLineValues(thread->nextLine(), numstate, states, numprocess, processes, time));
        return;
    }
    const std::span<double> values(gFile.record);
    writeDataLine(values.first(collectLineValues(values, numstate, states, numprocess, processes, time)));
}

bool OutputFileGivenUp()
{
    return gGivenUp;
}

bool OutputFileAtEnd()
{
    return !gFile.source || atOutputEnd(gFile.reader);
}

bool ReadOutputLine(double& time, drivearray& drivers, statearray& states, int numstate, processarray& processes,
                    int numprocess)
{
    if (!gFile.source)
        throw EFileError(kFileNotOpen, gFile.fileName);
    if (atOutputEnd(gFile.reader))
        return false;
    const int numdrive = ModelDef.numdrive;
    // Equals the count from collectLineValues, as numstate states plus numprocess - numstate
    // processes make numprocess columns.
    const auto count = static_cast<std::size_t>(1 + numdrive + numprocess);
    const std::span<double> record(gFile.record.data(), count);
    try {
        // The whole line is read into the record first, so a parse error leaves the caller's time
        // and arrays unchanged.
        readOutputRecord(gFile.reader, record);
    } catch (const ParseError& error) {
        throw gFile.reader.located(error, gFile.fileName);
    }
    std::size_t column = 0;
    time = record[column++];
    for (int i = 1; i <= numdrive; ++i)
        drivers[i].value = record[column++];
    for (int i = 1; i <= numstate; ++i)
        states[i].value = record[column++];
    for (int i = numstate + 1; i <= numprocess; ++i)
        processes[i].value = record[column++];
    return true;
}

} // namespace kestrin
