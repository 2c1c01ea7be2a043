// SPDX-License-Identifier: GPL-3.0-or-later
// Redirecting a treatment's runs and copying the records its own output settings ask for.
#include "calibrator/TreatmentOutput.h"

#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "model/ModelMath.h"
#include "model/RunOptions.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace kestrin {

namespace {

// Lets a treatment run at the default output interval into a temporary file while its own file
// receives the records its own settings select. PrepareOutput comes before a segment's run and
// opens the own file; CopyOutput comes after it, filters the temporary records and commits. The
// first PrepareOutput of a pass saves the own settings in the treatment and overwrites its
// options, while later ones find Redirected set and just reopen the copy. restoreOwnOutput has to
// precede EndPass, which clears the flag it tests. One copy file and one line buffer serve every
// treatment, so copies cannot overlap.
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
    // With a default interval of 1, an own interval of 7 gives 7 records, while 0.3 rounds to 0
    // and is refused.
    const double ratio = nint(outputStep / DefaultOptions.OutputTimeStep);
    // The negated form also refuses a NaN, and the upper bound keeps the cast below in range.
    if (!(ratio >= 1 && ratio <= std::numeric_limits<std::int32_t>::max()))
        throw std::runtime_error("The output interval, " + G15(outputStep).str()
                                 + ", is shorter than the calibration's output interval, "
                                 + G15(DefaultOptions.OutputTimeStep).str() + ".");
    return static_cast<std::int32_t>(ratio);
}

} // namespace

std::string TreatmentOutput::temporaryFileName(const std::string& folder, int t)
{
    return (std::filesystem::path(folder) / ("tempoutput" + std::to_string(t) + ".out")).string();
}

void TreatmentOutput::PrepareOutput(const std::string& folder, int t, TTreatment& treatment)
{
    TRunOptions& options = treatment.Options;
    if (treatment.Redirected) {
        // Brief output starts the own file afresh with every segment, so it ends with the last;
        // a file the batch line appends to goes on where the segment before ended.
        if (mBriefOutput && !treatment.AppendUserOutput) {
            treatment.FirstRecord = true;
            treatment.CopyCounter = DefaultOptions.OutputCounter;
        }
        OpenCopyFile(treatment.UserOutputFile, treatment.AppendUserOutput, treatment);
        return;
    }
    if (!redirects(options))
        return;

    // Comes before the first change to the treatment, so a refused interval leaves it as it was.
    treatment.CopyEvery = recordsPerInterval(options.OutputTimeStep);
    treatment.Redirected = true;
    treatment.AppendUserOutput = options.AppendOutput;
    treatment.CopyCounter = DefaultOptions.OutputCounter;
    treatment.UserOutputFile = treatment.OutputFile;
    treatment.OutputFile = temporaryFileName(folder, t);
    OpenCopyFile(treatment.UserOutputFile, treatment.AppendUserOutput, treatment);

    // The own settings must be saved before the defaults overwrite them: CopyOutput filters by the
    // saved ones.
    treatment.UserOutputTimeStep = options.OutputTimeStep;
    treatment.UserOutputOffset = options.OutputOffset;
    treatment.UserEndOfRunOnly = options.OutputEndOfRunOnly;
    options.OutputTimeStep = DefaultOptions.OutputTimeStep;
    options.OutputOffset = DefaultOptions.OutputOffset;
    options.OutputEndOfRunOnly = DefaultOptions.OutputEndOfRunOnly;
    // The own append setting lives on in AppendUserOutput; the temporary file is to hold one
    // segment's records.
    options.AppendOutput = false;
}

bool TreatmentOutput::redirects(const TRunOptions& options) const
{
    // With a default interval of 1, an own interval of 7 redirects even under brief output; full
    // output redirects whatever the options say.
    return !(mBriefOutput && options.OutputTimeStep == DefaultOptions.OutputTimeStep && !options.OutputEndOfRunOnly);
}

void TreatmentOutput::CopyOutput(TTreatment& treatment, const OutputCells& temporary, double endOfRun,
                                 double segmentStart, double segmentStop)
{
    try {
        const std::size_t records = temporary.recordCount();
        // The loop below starts at record 1, so the opening record of a later segment is left out
        // once FirstRecord is cleared.
        if (records > 0 && treatment.FirstRecord && !treatment.UserEndOfRunOnly
            && treatment.UserOutputOffset == DefaultOptions.OutputOffset) {
            WriteCopyLine(temporary, 0);
            treatment.FirstRecord = false;
        }
        for (std::size_t r = 1; r < records; ++r) {
            ++treatment.CopyCounter;
            // The last record of the segment is always considered, whatever the count.
            if (treatment.CopyCounter != treatment.CopyEvery && r + 1 < records)
                continue;
            const double time = temporary.fileValue(r, 0);
            // With several steps a day the run has already labelled each record with its day.
            const bool wanted = treatment.UserEndOfRunOnly
                                    ? time >= endOfRun
                                    : time >= segmentStart && time >= treatment.UserOutputOffset;
            if (wanted)
                WriteCopyLine(temporary, r);
            // Reset even when the record was not wanted, so the filter does not shift the spacing
            // of later records.
            treatment.CopyCounter = 0;
            if (time >= segmentStop)
                break;
        }
        // The next segment's PrepareOutput then appends to the own file instead of replacing it
        // and writing the header again.
        if (!mBriefOutput)
            treatment.AppendUserOutput = true;
    } catch (...) {
        closeCopyFile();
        throw;
    }
    // Moving the file into a local leaves the member empty even if commit throws.
    if (const std::unique_ptr<ResultFile> file = std::move(mCopyFile))
        file->commit();
}

void TreatmentOutput::restoreOwnOutput(TTreatment& treatment)
{
    // Without redirection the saved fields may never have been filled, and copying them would
    // overwrite valid settings.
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
    mCopyFile.reset();
}

void TreatmentOutput::OpenCopyFile(const std::string& fileName, bool append, const TTreatment& treatment)
{
    closeCopyFile();
    mCopyFile = std::make_unique<ResultFile>(fileName, append ? ResultFile::Mode::Append : ResultFile::Mode::Replace);
    if (append)
        return;
    const int numstate = ModelDef.numstate;
    // The first round writes the names, the second the units. The column order must match the
    // temporary file's, because WriteCopyLine copies cells by position.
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
        mCopyFile->write(mLine);
    }
}

void TreatmentOutput::WriteCopyLine(const OutputCells& temporary, std::size_t record)
{
    mLine.clear();
    appendField(mLine, G15(temporary.fileValue(record, 0)));
    const std::size_t columns = temporary.columnCount();
    for (std::size_t c = 1; c < columns; ++c)
        appendField(mLine, E13(temporary.fileValue(record, c)));
    mLine += kLineEnd;
    mCopyFile->write(mLine);
}

} // namespace kestrin
