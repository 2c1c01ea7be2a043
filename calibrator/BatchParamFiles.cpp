// SPDX-License-Identifier: GPL-3.0-or-later
// Checking the parameter files of a batch file's lines.
#include "calibrator/BatchParamFiles.h"

#include "calibrator/BatchFile.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "files/ParamFile.h"
#include "model/stypes.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace kestrin {

// Tests and lists the parameter files that a batch file names, and words a notice when they
// differ. The test parses a file and discards the result: what counts is whether parsing throws,
// and its error is thrown again with the batch line attached. Listing reads through the batch
// module's one open file, so it must not run while another reader is using that file.
void checkBatchParamFile(const std::string& paramFile, const std::string& batchFile, int line,
                         std::string_view lineText)
{
    try {
        parseParamFile(readFileText(paramFile), paramFile, ModelDef.numstate, ModelDef.numparam);
    } catch (const std::exception& error) {
        throw EFileError("The parameter file of this line cannot be used. " + std::string(error.what()), batchFile,
                         line, 0, lineText);
    }
}

std::vector<std::string> batchParamFiles(const std::string& batchFile)
{
    // Declared before the file is opened, so that the batch file is closed on every way out, a
    // throw from ReadBatchLine included.
    struct BatchCloser {
        ~BatchCloser() { CloseBatchFile(); }
    } closer;
    OpenBatchFile(batchFile);
    const std::string folder = std::filesystem::path(batchFile).parent_path().string();
    std::vector<std::string> files;
    std::string paramFile, driverFile, outputFile;
    double start = 0.0;
    double stop = 0.0;
    statearray states = StateArray;
    TRunOptions options;
    while (ReadBatchLine(paramFile, driverFile, outputFile, start, stop, states, options))
        files.push_back(inBatchFolder(folder, paramFile));
    return files;
}

std::string differentParamFilesNotice(const std::vector<std::string>& paramFiles)
{
    // Each name is compared with the last: a, b, b gives the note with b, while b, b or a single
    // line gives none.
    if (paramFiles.empty()
        || std::all_of(paramFiles.begin(), paramFiles.end(), [&](const std::string& file) { return file == paramFiles.back(); }))
        return {};
    return "Note: the batch file's lines name different parameter files. Every treatment starts from the "
           "parameters and initial states of the last line's, " + paramFiles.back()
           + "; the other lines' files are only checked.";
}

} // namespace kestrin
