// SPDX-License-Identifier: GPL-3.0-or-later
// What a treatment's own output file receives during a calibration: runs that must write at the
// default output settings (so every measurement day has a line) are redirected to a temporary
// file, and the records the treatment's own settings ask for are copied into its own file.
#pragma once

#include "calibrator/Treatment.h"
#include "files/OutputCells.h"
#include "files/ResultFile.h"

#include <memory>
#include <string>

namespace kestrin {

class TreatmentOutput {
public:
    TreatmentOutput() = default;
    TreatmentOutput(const TreatmentOutput&) = delete;
    TreatmentOutput& operator=(const TreatmentOutput&) = delete;

    // Brief output keeps only the last segment in a treatment's own file; full output keeps
    // every segment of the pass.
    void setBriefOutput(bool brief) { mBriefOutput = brief; }

    // Whether a treatment with these batch-line options is redirected to its temporary file.
    bool redirects(const TRunOptions& options) const;

    // Before treatment t's run: redirects its output to folder/tempoutput<t>.out when its own
    // settings would not give a line on every measurement day (or full output is asked for),
    // and opens its own file for the copy: a new copy is written beside the old file, which it
    // replaces only once complete.
    void PrepareOutput(const std::string& folder, int t, TTreatment& treatment);

    // After the update of a redirected treatment: copies the records its own settings ask for
    // from `temporary`, the temporary file of the segment that started at segmentStart and
    // stopped at segmentStop as read back for the update, then completes the own file. With
    // end-of-run-only output, the records from `endOfRun` on are copied.
    void CopyOutput(TTreatment& treatment, const OutputCells& temporary, double endOfRun, double segmentStart,
                    double segmentStop);

    // Puts a redirected treatment's own file and output settings back, for a repeat pass.
    static void restoreOwnOutput(TTreatment& treatment);

    // The end of a pass: no treatment is redirected any more, each starts its copy afresh.
    static void EndPass(TTreatment& treatment);

    // Gives up a copy left unfinished by an error: the own output file stays as it was.
    void closeCopyFile();

    // The temporary output file of treatment t.
    static std::string temporaryFileName(const std::string& folder, int t);

private:
    void OpenCopyFile(const std::string& fileName, bool append, const TTreatment& treatment);
    void WriteCopyLine(const OutputCells& temporary, std::size_t record);

    bool mBriefOutput = true;
    std::unique_ptr<ResultFile> mCopyFile;
    std::string mLine;
};

} // namespace kestrin
