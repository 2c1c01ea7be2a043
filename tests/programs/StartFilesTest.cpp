// SPDX-License-Identifier: GPL-3.0-or-later
// The window programs' command lines: the old positional forms and the files a file manager
// passes, in any order, sorted by their extensions.
#include "programs/DravikStartFiles.h"
#include "programs/OstrelStartFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
namespace {

using Arguments = std::vector<std::string>;

// Hands literal argument lists to the two parsers and compares the fields that come back; no file
// is opened here, so the names need not exist. Each test covers recognition by extension, the
// fallback to position, and lists that must end in UsageError.
TEST(OstrelStartFiles, TakesTheOrderOrTheExtensions)
{
    const struct {
        Arguments arguments;
        std::string param, driver, output;
    } cases[] = {
        {{}, "", "", ""},
        {{"/home/a/site.par"}, "/home/a/site.par", "", ""}, // a double-clicked parameter file
        {{"b.DRR"}, "", "b.DRR", ""},
        {{"c.out", "a.par", "b.drr"}, "a.par", "b.drr", "c.out"},
        {{"a.txt", "b.txt"}, "a.txt", "b.txt", ""}, // any names in the old order
        {{"a.par", "b.drr", "run.csv"}, "a.par", "b.drr", "run.csv"},
    };
    for (const auto& c : cases) {
        const OstrelStartFiles files = parseOstrelArguments(c.arguments);
        // Joining the three fields with a bar checks them at once and still tells a name in the
        // wrong field from one in the right field: "|b.DRR|" is not "b.DRR||".
        EXPECT_EQ(files.paramFile + "|" + files.driverFile + "|" + files.outputFile,
                  c.param + "|" + c.driver + "|" + c.output);
    }
    // Refused are a lone name whose extension says nothing, an option-like "-x", and four names
    // for three fields.
    for (const Arguments& refused : {Arguments{"a.txt"}, Arguments{"a.par", "-x"},
                                     Arguments{"a", "b", "c", "d"}})
        EXPECT_THROW(parseOstrelArguments(refused), UsageError) << refused.front();
}

TEST(DravikStartFiles, TakesTheOrderOrTheExtensions)
{
    const DravikStartFiles one = parseDravikArguments({"/data/measured.dat"});
    EXPECT_EQ(one.measuredFile, "/data/measured.dat");
    EXPECT_TRUE(one.batchFile.empty() && one.logFile.empty() && one.calSetFile.empty());

    const DravikStartFiles shuffled = parseDravikArguments({"s.cst", "l.cal", "b.bch", "m.dat"});
    EXPECT_EQ(shuffled.batchFile + shuffled.measuredFile + shuffled.logFile + shuffled.calSetFile,
              "b.bchm.datl.cals.cst");
    // A calibration set on its own fills calSetFile but leaves anyNamed() false.
    const DravikStartFiles set = parseDravikArguments({"s.cst"});
    EXPECT_EQ(set.calSetFile, "s.cst");
    EXPECT_FALSE(set.anyNamed());

    const DravikStartFiles positional = parseDravikArguments({"batch.txt", "data.txt", "log.txt"});
    EXPECT_EQ(positional.batchFile + positional.measuredFile + positional.logFile, "batch.txtdata.txtlog.txt");

    // An unknown extension beside a known one, two files of one kind, and a calibration set given
    // both by extension and by --calset are all refused.
    for (const Arguments& refused : {Arguments{"b.bch", "x.txt"}, Arguments{"a.bch", "b.bch"},
                                     Arguments{"s.cst", "--calset", "t.cst"}})
        EXPECT_THROW(parseDravikArguments(refused), UsageError) << refused.front();
}

} // namespace
} // namespace kestrin
