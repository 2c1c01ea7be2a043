// The ranges file of an ensemble: which parameters vary, over what, and in which groups.
//
// One parameter a line, `symbol lower upper [group] [distribution]`, fields separated by blanks,
// tabs or commas, `#` starting a comment. A fourth field that is a distribution's keyword and no
// fifth is taken as the distribution. A group of "-" or none leaves the parameter on its own.
#pragma once

#include "ensemble/ParameterRange.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// Throws EFileError naming the file, the line, the column and the offending text for a line
// with too few or too many fields, a number that does not read, an unknown parameter symbol or
// distribution, a parameter given twice, a lower bound not below the upper, a log-uniform bound
// not above zero, or a standard deviation not above zero; and for a file without ranges.
std::vector<ParameterRange> parseRanges(std::string_view text, std::string_view fileName);

// Reads the file and parses it as above.
std::vector<ParameterRange> readRangesFile(const std::string& fileName);

} // namespace kestrin
