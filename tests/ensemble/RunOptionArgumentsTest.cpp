// SPDX-License-Identifier: GPL-3.0-or-later
// The run options in force written as ostrel-cli's options read back to the same options.
#include "ensemble/RunOptionArguments.h"

#include "engine/ModelStartUp.h"
#include "model/ProgramSettings.h"
#include "programs/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kestrin {
namespace {

// Each case is a round trip: a command line is applied to the global settings, runOptionArguments
// writes those settings as arguments, and applying these must give equal settings again. The
// helpers split a case's text at white space and pass the words through the program's own parser.
// The model is started once, before the first case.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> all;
    for (std::string word; in >> word;)
        all.push_back(word);
    return all;
}

void apply(std::vector<std::string> arguments)
{
    // The file paths are added here to both the given and the written arguments, since
    // runOptionArguments writes none. The vector is taken by value, so the caller's list stays as
    // it was.
    arguments.insert(arguments.end(), {"--params", "p.par", "--drivers", "d.drr", "--output", "o.txt"});
    applyCommandLine(parseCommandLine(arguments));
}

TEST(RunOptionArgumentsTest, TheOptionsInForceReadBackToTheSameOptions)
{
    startModel();
    struct Case {
        const char* given;
        const char* written;
    };
    // An option may be written though it was not given: with a time step of 0.3 the output step in
    // force is 0.3 and is spelled out, while the first case shows that settings left alone are
    // not.
    const Case cases[] = {
        {"--start 1 --stop 730", "--start 1 --stop 730"},
        {"--start -5 --stop 36500 --reset-states 365", "--start -5 --stop 36500 --reset-states 365"},
        {"--start 1 --stop 100 --time-step 0.3 --discrete-step 0.6",
         "--start 1 --stop 100 --time-step 0.3 --discrete-step 0.6 --output-step 0.3"},
        {"--start 1 --stop 100 --time-step 0.5 --discrete-step 2 --output-step 5 --output-offset 10",
         "--start 1 --stop 100 --time-step 0.5 --discrete-step 2 --output-step 5 --output-offset 10"},
        {"--start 1 --stop 999 --end-of-run-only --repeat-drivers 365 --hold-states",
         "--start 1 --stop 999 --end-of-run-only --repeat-drivers 365 --hold-states"},
        {"--start 1 --stop 9999 --steady-state 0.1 --steady-period 365",
         "--start 1 --stop 9999 --steady-state 0.1 --steady-period 365"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        apply(words(c.given));
        // These are copies because the second apply overwrites the globals; without them the
        // checks would compare the globals with themselves.
        const TRunOptions options = CurrentOptions;
        const double start = StartTime;
        const double stop = StopTime;
        const std::vector<std::string> written = runOptionArguments(options, start, stop);
        EXPECT_EQ(written, words(c.written));
        apply(written);
        EXPECT_EQ(CurrentOptions, options);
        EXPECT_EQ(StartTime, start);
        EXPECT_EQ(StopTime, stop);
    }
}

} // namespace
} // namespace kestrin
