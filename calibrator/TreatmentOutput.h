// What a treatment's own output file receives during a calibration: runs that must write at the
// default output settings (so every measurement day has a line) are redirected to a temporary
// file, and the records the treatment's own settings ask for are copied into its own file.
#pragma once

#include "calibrator/Treatment.h"

#include <cstdio>
#include <string>

namespace kestrin {

class TreatmentOutput {
public:
    TreatmentOutput() = default;
    ~TreatmentOutput();
    TreatmentOutput(const TreatmentOutput&) = delete;
    TreatmentOutput& operator=(const TreatmentOutput&) = delete;

    // Brief output keeps only the last segment in a treatment's own file; full output keeps
    // every segment of the pass.
    void setBriefOutput(bool brief) { mBriefOutput = brief; }

    // Before treatment t's run: redirects its output to folder/tempoutput<t>.out when its own
    // settings would not give a line on every measurement day (or full output is asked for),
    // and opens its own file for the copy.
    void PrepareOutput(const std::string& folder, int t, TTreatment& treatment);

    // After the update of a redirected treatment: copies the records its own settings ask for
    // from the temporary file of the segment that started at segmentStart and stopped at
    // segmentStop, then closes both files.
    void CopyOutput(TTreatment& treatment, double finalTime, double segmentStart, double segmentStop);

    // Puts a redirected treatment's own file and output settings back, for a repeat pass.
    static void restoreOwnOutput(TTreatment& treatment);

    // The end of a pass: no treatment is redirected any more, each starts its copy afresh.
    static void EndPass(TTreatment& treatment);

    // Closes the own output file if a copy left it open (after an error).
    void closeCopyFile();

    // The temporary output file of treatment t.
    static std::string temporaryFileName(const std::string& folder, int t);

private:
    void OpenCopyFile(const std::string& fileName, bool append, const TTreatment& treatment);
    void WriteCopyLine(const double* record);

    bool mBriefOutput = true;
    std::FILE* mCopyFile = nullptr;
    std::string mCopyFileName;
    std::string mLine;
};

} // namespace kestrin
