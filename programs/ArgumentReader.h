// SPDX-License-Identifier: GPL-3.0-or-later
// What both command-line programs do with their arguments alike: options that take a value,
// options that stand alone, and numbers read without the locale.
#pragma once

#include "programs/UsageError.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kestrin {

// Stores an option's value; it receives the option too, for its messages.
using OptionSetter = std::function<void(const std::string& option, const std::string& value)>;

// Reads the arguments (without the program name): each is a flag of `flags`, which is set, or
// an option of `valued` followed by its value. Throws UsageError for anything else.
void readArguments(const std::vector<std::string>& arguments, const std::map<std::string, bool*>& flags,
                   const std::map<std::string, OptionSetter>& valued);

// The option's value as a finite number, read without the locale. Throws UsageError.
double parseNumber(const std::string& option, const std::string& text);

} // namespace kestrin
