// SPDX-License-Identifier: GPL-3.0-or-later
// The versions of the hot paths built for newer instruction sets give the example site's
// output files byte for byte as the base version does, under every run option that changes
// how the integrator and the discrete step go, on every version this processor can run.
#include "engine/RunController.h"
#include "files/FileText.h"
#include "model/InstructionSet.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/stypes.h"
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Runs the example site once per option set with the baseline instruction set and once with each
// other runnable one, and compares the output files as whole strings. The settings and the chosen
// instruction set are shared by the whole program, so runExample prepares them afresh for each run
// and the fixture puts the best set back after each test. The last test relies on that choice
// being in force.
struct OptionSet {
    const char* name;
    double stop;
    std::function<void(TRunOptions&)> set;
};

const OptionSet kOptionSets[] = {
    {"a century, one line a year", 36500, [](TRunOptions& o) { o.OutputTimeStep = 365; o.OutputOffset = 365; }},
    {"three years, every day", 1095, [](TRunOptions&) {}},
    {"integrator step 0.5", 1095, [](TRunOptions& o) { o.IntegratorTimeStep = 0.5; }},
    {"integrator step 0.25", 730, [](TRunOptions& o) { o.IntegratorTimeStep = 0.25; }},
    {"integrator and discrete step 2", 1095,
     [](TRunOptions& o) { o.IntegratorTimeStep = 2; o.DiscreteTimeStep = 2; o.OutputTimeStep = 2; }},
    {"every 7 days from day 3", 1095, [](TRunOptions& o) { o.OutputTimeStep = 7; o.OutputOffset = 3; }},
    {"flagged states held", 1095, [](TRunOptions& o) { o.HoldStatesConstant = true; }},
    {"drivers repeated every year", 1095, [](TRunOptions& o) { o.RepeatDrivers = true; o.RepeatDriverTime = 365; }},
    {"to steady state", 3650,
     [](TRunOptions& o) { o.RunToSteadyState = true; o.SteadyStateCriterion = 0.05; o.SteadyStateTime = 365; o.OutputEndOfRunOnly = true; }},
};

// GoogleTest calls this to print a parameter, so a failure shows the option set's name instead of
// the struct's bytes.
void PrintTo(const OptionSet& optionSet, std::ostream* out)
{
    *out << optionSet.name;
}

std::string runExample(const OptionSet& optionSet, InstructionSet set)
{
    // The process number keeps test programs that run at the same time from writing to each
    // other's file.
    const fs::path output = fs::temp_directory_path() /
                            ("instruction-set-" + std::to_string(::getpid()) + "-" +
                             std::string(instructionSetName(set)) + ".out");
    testing::prepareExampleCentury(output.string());
    // The stop time and the options are set after the preparation, so that they apply on top of
    // what it sets up.
    StopTime = optionSet.stop;
    optionSet.set(CurrentOptions);
    useInstructionSet(set);
    SilentRunFeedback feedback;
    RunController controller;
    controller.run(feedback);
    std::string text = readFileText(output.string());
    fs::remove(output);
    return text;
}

class InstructionSetTest : public ::testing::TestWithParam<OptionSet> {
protected:
    // The last runnable set is the one chosen by default, as InstructionSetChoice expects.
    void TearDown() override { useInstructionSet(runnableInstructionSets().back()); }
};

TEST_P(InstructionSetTest, EveryVersionWritesTheBaseVersionsFile)
{
    const std::string base = runExample(GetParam(), InstructionSet::Baseline);
    // Two empty or nearly empty files would also be equal, so the base output must have a real
    // length first.
    ASSERT_GT(base.size(), 1000u);
    for (InstructionSet set : runnableInstructionSets()) {
        if (set == InstructionSet::Baseline)
            continue;
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole output files.
        EXPECT_TRUE(runExample(GetParam(), set) == base) << instructionSetName(set) << " differs";
    }
}

INSTANTIATE_TEST_SUITE_P(OptionSets, InstructionSetTest, ::testing::ValuesIn(kOptionSets),
                         [](const auto& info) {
                             // GoogleTest does not accept spaces or punctuation in test names, so
                             // just letters and digits are kept: "integrator step 0.5" becomes
                             // "integratorstep05". Names must still differ after this.
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

TEST(InstructionSetChoice, TheBestRunnableIsChosenAndNoOtherCanBeForced)
{
    const auto runnable = runnableInstructionSets();
    EXPECT_EQ(runnable.front(), InstructionSet::Baseline);
    EXPECT_EQ(activeInstructionSet(), runnable.back());
    // Where X86_64_V3 is the best runnable set there is nothing to refuse, and the check is left
    // out.
    if (runnable.back() != InstructionSet::X86_64_V3) {
        EXPECT_THROW(useInstructionSet(InstructionSet::X86_64_V3), std::invalid_argument);
    }
}

} // namespace
} // namespace kestrin
