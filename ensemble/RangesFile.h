// SPDX-License-Identifier: GPL-3.0-or-later
// The ranges file of an ensemble: which parameters vary, over what, and in which groups.
//
// One parameter a line, `symbol lower upper [group] [distribution]` as SALib reads them, fields
// separated by blanks, tabs or commas, `#` starting a comment. A group of NA or none leaves the
// parameter on its own.
#pragma once

#include "ensemble/ParameterRange.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// How a fourth field that names a distribution, and a group "-", are read.
enum class RangesConvention {
    Salib,      // refused with the reason: SALib would read both as group names
    FolderCopy, // the distribution and no group, as an ensemble's folder made before holds them
};

// Throws EFileError naming the file, the line, the column and the offending text for a line
// with too few or too many fields, a number that does not read, an unknown parameter symbol or
// distribution, a bound with a decimal comma, a parameter given twice, a lower bound not below
// the upper, a log-uniform bound not above zero, or a standard deviation not above zero; and for
// a file without ranges. A leading byte-order mark is skipped; texts are quoted clipped.
std::vector<ParameterRange> parseRanges(std::string_view text, std::string_view fileName,
                                        RangesConvention convention = RangesConvention::Salib);

// Reads the file and parses it as above.
std::vector<ParameterRange> readRangesFile(const std::string& fileName,
                                           RangesConvention convention = RangesConvention::Salib);

} // namespace kestrin
