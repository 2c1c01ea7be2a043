// Redirecting a treatment's runs and copying the records its own output settings ask for.
#include "calibrator/TreatmentOutput.h"

#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/OutputTable.h"
#include "model/ModelMath.h"
#include "model/RunOptions.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace kestrin {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void appendField(std::string& line, std::string_view text)
{
    appendR25(line, text);
    line += ' ';
}

// Records of the temporary file per own output interval. The temporary file has one record
// per default output interval, whatever the integrator's step.
std::int32_t recordsPerInterval(double outputStep)
{
    const double ratio = nint(outputStep / DefaultOptions.OutputTimeStep);
    if (!(ratio >= 1 && ratio <= std::numeric_limits<std::int32_t>::max()))
        throw std::runtime_error("The output interval, " + G15(outputStep).str()
                                 + ", is shorter than the calibration's output interval, "
                                 + G15(DefaultOptions.OutputTimeStep).str() + ".");
    return static_cast<std::int32_t>(ratio);
}

} // namespace

TreatmentOutput::~TreatmentOutput()
{
    if (mCopyFile)
        std::fclose(mCopyFile);
}

std::string TreatmentOutput::temporaryFileName(const std::string& folder, int t)
{
    return (std::filesystem::path(folder) / ("tempoutput" + std::to_string(t) + ".out")).string();
}

void TreatmentOutput::PrepareOutput(const std::string& folder, int t, TTreatment& treatment)
{
    TRunOptions& options = treatment.Options;
    if (treatment.Redirected) {
        // Brief output starts the own file afresh with every segment, so it ends with the last.
        if (mBriefOutput) {
            treatment.FirstRecord = true;
            treatment.CopyCounter = DefaultOptions.OutputCounter;
        }
        OpenCopyFile(treatment.UserOutputFile, treatment.AppendUserOutput, treatment);
        return;
    }
    if (mBriefOutput && options.OutputTimeStep == DefaultOptions.OutputTimeStep && !options.OutputEndOfRunOnly)
        return;

    treatment.CopyEvery = recordsPerInterval(options.OutputTimeStep);
    treatment.Redirected = true;
    treatment.AppendUserOutput = options.AppendOutput;
    treatment.CopyCounter = DefaultOptions.OutputCounter;
    treatment.UserOutputFile = treatment.OutputFile;
    treatment.OutputFile = temporaryFileName(folder, t);
    OpenCopyFile(treatment.UserOutputFile, treatment.AppendUserOutput, treatment);

    treatment.UserOutputTimeStep = options.OutputTimeStep;
    treatment.UserOutputOffset = options.OutputOffset;
    treatment.UserEndOfRunOnly = options.OutputEndOfRunOnly;
    options.OutputTimeStep = DefaultOptions.OutputTimeStep;
    options.OutputOffset = DefaultOptions.OutputOffset;
    options.OutputEndOfRunOnly = DefaultOptions.OutputEndOfRunOnly;
    options.AppendOutput = false;
}

void TreatmentOutput::CopyOutput(TTreatment& treatment, double finalTime, double segmentStart, double segmentStop)
{
    try {
        const OutputTable table = readOutputTable(treatment.OutputFile, outputColumnCount());
        const std::size_t records = table.rowCount();
        if (records > 0 && treatment.FirstRecord && !treatment.UserEndOfRunOnly
            && treatment.UserOutputOffset == DefaultOptions.OutputOffset) {
            WriteCopyLine(table.row(0).data());
            treatment.FirstRecord = false;
        }
        for (std::size_t r = 1; r < records; ++r) {
            ++treatment.CopyCounter;
            // The last record of the segment is always considered, whatever the count.
            if (treatment.CopyCounter != treatment.CopyEvery && r + 1 < records)
                continue;
            const double* record = table.row(r).data();
            const double time = record[0];
            // With several steps a day the run has already labelled each record with its day.
            const bool wanted = treatment.UserEndOfRunOnly
                                    ? time >= finalTime
                                    : time >= segmentStart && time >= treatment.UserOutputOffset;
            if (wanted)
                WriteCopyLine(record);
            treatment.CopyCounter = 0;
            if (time >= segmentStop)
                break;
        }
        if (!mBriefOutput)
            treatment.AppendUserOutput = true;
    } catch (...) {
        closeCopyFile();
        throw;
    }
    std::FILE* file = mCopyFile;
    mCopyFile = nullptr;
    if (file && std::fclose(file) != 0)
        throw systemFileError("Cannot write file", mCopyFileName, errno);
}

void TreatmentOutput::restoreOwnOutput(TTreatment& treatment)
{
    if (!treatment.Redirected)
        return;
    treatment.OutputFile = treatment.UserOutputFile;
    treatment.Options.OutputTimeStep = treatment.UserOutputTimeStep;
    treatment.Options.OutputOffset = treatment.UserOutputOffset;
    treatment.Options.OutputEndOfRunOnly = treatment.UserEndOfRunOnly;
}

void TreatmentOutput::EndPass(TTreatment& treatment)
{
    treatment.Redirected = false;
    treatment.FirstRecord = true;
}

void TreatmentOutput::closeCopyFile()
{
    if (mCopyFile)
        std::fclose(mCopyFile);
    mCopyFile = nullptr;
}

void TreatmentOutput::OpenCopyFile(const std::string& fileName, bool append, const TTreatment& treatment)
{
    closeCopyFile();
    mCopyFileName = fileName;
    if (append && !std::filesystem::exists(fileName))
        throw EFileError(kFileNotFound, fileName);
    mCopyFile = std::fopen(fileName.c_str(), append ? "ab" : "wb");
    if (!mCopyFile)
        throw systemFileError("Cannot create file", fileName, errno);
    if (append)
        return;
    const int numstate = ModelDef.numstate;
    for (const bool names : {true, false}) {
        mLine.clear();
        appendField(mLine, names ? "Time" : ModelDef.timeunit);
        for (int i = 1; i <= ModelDef.numdrive; ++i)
            appendField(mLine, names ? treatment.Drivers[i].name : treatment.Drivers[i].units);
        for (int i = 1; i <= numstate; ++i)
            appendField(mLine, names ? treatment.States[i].name : treatment.States[i].units);
        for (int i = numstate + 1; i <= ModelDef.numprocess; ++i)
            appendField(mLine, names ? ProcessArray[i].name : ProcessArray[i].units);
        mLine += kLineEnd;
        if (std::fwrite(mLine.data(), 1, mLine.size(), mCopyFile) != mLine.size())
            throw systemFileError("Cannot write file", fileName, errno);
    }
}

void TreatmentOutput::WriteCopyLine(const double* record)
{
    mLine.clear();
    appendField(mLine, G15(record[0]));
    const std::size_t columns = outputColumnCount();
    for (std::size_t c = 1; c < columns; ++c)
        appendField(mLine, E13(record[c]));
    mLine += kLineEnd;
    if (std::fwrite(mLine.data(), 1, mLine.size(), mCopyFile) != mLine.size())
        throw systemFileError("Cannot write file", mCopyFileName, errno);
}

} // namespace kestrin
