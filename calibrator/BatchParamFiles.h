// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter files a batch file's lines name. A calibration starts every treatment from the
// last line's file; the others are only checked, so that a wrong name on any line is found.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// Checks that the parameter file a batch line names can be read and was written for this
// model. Throws EFileError naming the batch file, the line and its text, with the parameter
// file's own error.
void checkBatchParamFile(const std::string& paramFile, const std::string& batchFile, int line,
                         std::string_view lineText);

// The parameter file of each data line of the batch file, in the batch's folder. Throws what
// reading the batch file throws.
std::vector<std::string> batchParamFiles(const std::string& batchFile);

// When the files differ, a note that every treatment starts from the last one; else empty.
std::string differentParamFilesNotice(const std::vector<std::string>& paramFiles);

} // namespace kestrin
