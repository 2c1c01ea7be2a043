// SPDX-License-Identifier: GPL-3.0-or-later
// When the main window offers a run, and what it says is missing when it does not.
#include "ui/runner/RunReadiness.h"

#include <gtest/gtest.h>

using namespace kestrin;

// Each row gives the three file names, then the start and stop times. Equal times such as 5 and 5
// count as missing, and missing names are joined into one sentence that comes before the one about
// the times.
TEST(RunReadinessTest, SaysWhatKeepsARunFromStarting)
{
    struct Case {
        RunSetting setting;
        std::string missing;
    };
    const Case cases[] = {
        {{"a.par", "a.drr", "a.out", 1, 2}, ""},
        {{"", "a.drr", "a.out", 1, 2}, "Name a parameter file."},
        {{"", "", "a.out", 1, 2}, "Name a parameter file and a driver file."},
        {{"", "", "", 1, 2}, "Name a parameter file, a driver file and an output file."},
        {{"a.par", "a.drr", "a.out", 5, 5}, "The stop time must be greater than the start time."},
        {{"a.par", "a.drr", "", 100, 50}, "Name an output file. The stop time must be greater than the start time."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunReadiness::whatIsMissing(c.setting), c.missing);
        // The yes-or-no answer must agree with the text: ready exactly when nothing is missing.
        EXPECT_EQ(RunReadiness::ready(c.setting), c.missing.empty());
    }
}
