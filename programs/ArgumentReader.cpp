// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the command-line programs' arguments.
#include "programs/ArgumentReader.h"

#include <charconv>
#include <cmath>

namespace kestrin {

// Looks each argument up by its exact text, flags before valued options, and reads numbers
// strictly with from_chars. Options take effect as they are met, so those before a refused
// argument have already been stored when UsageError is thrown.
void readArguments(const std::vector<std::string>& arguments, const std::map<std::string, bool*>& flags,
                   const std::map<std::string, OptionSetter>& valued)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (const auto flag = flags.find(option); flag != flags.end()) {
            *flag->second = true;
        } else if (const auto setter = valued.find(option); setter != valued.end()) {
            if (i + 1 >= arguments.size())
                throw UsageError(option + " needs a value.");
            // The increment steps over the value, which is taken whatever it looks like: in "--log
            // --quiet", --quiet becomes the log's name.
            setter->second(option, arguments[++i]);
        } else {
            throw UsageError("Unknown argument \"" + option + "\".");
        }
    }
}

double parseNumber(const std::string& option, const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "5x" leaves ptr short of end. It
    // also accepts "inf" and "nan", hence the isfinite test.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        throw UsageError(option + ": \"" + text + "\" is not a number.");
    return value;
}

} // namespace kestrin
