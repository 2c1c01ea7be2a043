// SPDX-License-Identifier: GPL-3.0-or-later
// The version line and the --help and --version of the window programs.
#include "programs/ProgramInformation.h"

#include <iostream>
#include <string_view>

namespace kestrin {

std::string versionText(const std::string& program)
{
    return program + " " OSTREL_VERSION " (Kestrin Tovara model 6.4.4.3)\n";
}

std::optional<int> answerInformationOption(int argc, char** argv, const std::string& program, const std::string& usage)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << usage;
            return 0;
        }
        if (argument == "--version") {
            std::cout << versionText(program);
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace kestrin
