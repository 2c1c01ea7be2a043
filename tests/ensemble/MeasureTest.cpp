// SPDX-License-Identifier: GPL-3.0-or-later
// Measures: their text, their refusals, and a member's numbers against ostrel-cli's output file
// read back.
#include "ensemble/Measure.h"
#include "ensemble/MeasureRecorder.h"

#include "engine/ModelStartUp.h"
#include "engine/RunController.h"
#include "files/OutputFile.h"
#include "files/ParamFile.h"
#include "model/RunOptions.h"
#include "programs/CommandLine.h"
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace kestrin {
namespace {

// A measure without a named statistic gets Value, and its single day fills both ends of the
// period, so later code can treat a day as a period of length one.
TEST(MeasureTest, ReadsDaysAndPeriodsWithTheirStatistics)
{
    const Measure day = parseMeasure("NepT@730");
    EXPECT_EQ(day.symbol, "NepT");
    EXPECT_EQ(day.statistic, MeasureStatistic::Value);
    EXPECT_EQ(day.firstDay, 730.0);
    EXPECT_EQ(day.lastDay, 730.0);
    const Measure period = parseMeasure("Cf:mean@366-730");
    EXPECT_EQ(period.text, "Cf:mean@366-730");
    EXPECT_EQ(period.statistic, MeasureStatistic::Mean);
    EXPECT_EQ(period.firstDay, 366.0);
    EXPECT_EQ(period.lastDay, 730.0);
    EXPECT_EQ(parseMeasure("LAI:last@1-2").statistic, MeasureStatistic::Last);
}

TEST(MeasureTest, RefusesEachFaultQuotingTheMeasure)
{
    startModel();
    struct Case {
        const char* text;
        const char* message;
    };
    // A fault may come from parsing or from checking against days 1 to 730. The loop runs both
    // calls in one try, so a row need not say which of them refuses it.
    const Case cases[] = {
        {"NepT", "write SYMBOL@DAY"},
        {"@5", "write SYMBOL@DAY"},
        {"NepT@x", "\"x\" is not a day"},
        {"NepT:median@1-5", "unknown statistic \"median\""},
        {"NepT:mean@5", "a statistic needs a period"},
        {"NepT:mean@9-5", "the period ends before it starts"},
        {"NoSuch@5", "unknown symbol \"NoSuch\""},
        {"dCfdt@5", "unknown symbol \"dCfdt\""}, // derivatives are not on the output lines
        {"NepT@0", "day outside the run (days 1 to 730)"},
        {"NepT:sum@700-731", "day outside the run"},
    };
    for (const Case& c : cases) {
        // The rows share the same assertions, so the trace puts the measure's text into a failure
        // message.
        SCOPED_TRACE(c.text);
        try {
            checkMeasure(parseMeasure(c.text), 1, 730);
            // Reached only when neither call threw. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            const std::string message = error.what();
            // Searching backwards from position 0 can match only at the very start, so the message
            // has to open with the quoted measure, such as Measure "NepT@x": for the third row.
            EXPECT_EQ(message.rfind(std::string("Measure \"") + c.text + "\": ", 0), 0u) << message;
            // A substring is enough here, which is why the last row can leave out the range of
            // days.
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
    // The period 1-730 equals the run's own range, so both ends must count as inside the run.
    for (const char* symbol : {"Cf", "Tamax", "LAI"}) // a state, a driver, a process
        EXPECT_NO_THROW(checkMeasure(parseMeasure(std::string(symbol) + ":max@1-730"), 1, 730));
}

// The measures computed the plain way from an output file's lines.
std::vector<double> measuresFromOutputFile(const std::string& file, const std::vector<Measure>& measures)
{
    // One value is returned for each measure, in the order given. The file is read from the start
    // again for each one, and every read overwrites the global driver, state and process arrays.
    // Each measure's period must contain at least one line, because the last, smallest and largest
    // values are taken without a check for an empty list.
    std::vector<double> values;
    for (const Measure& measure : measures) {
        OpenOutputFile(file, ModelDef.numstate, StateArray, ModelDef.numprocess, ProcessArray, false);
        // The pointer is fetched once and followed after each read, so it yields the symbol's
        // value on the line just loaded into the arrays.
        const double* variable = modelVariable(measure.symbol);
        std::vector<double> taken;
        double time = 0;
        // Both ends of the period are included: 100-400 takes 301 daily lines.
        while (ReadOutputLine(time, DriverArray, StateArray, ModelDef.numstate, ProcessArray, ModelDef.numprocess))
            if (time >= measure.firstDay && time <= measure.lastDay)
                taken.push_back(*variable);
        CloseOutputFile();
        double total = 0;
        for (double v : taken)
            total += v;
        switch (measure.statistic) {
        // A single day leaves one value in the list, so taking the last one serves both cases.
        case MeasureStatistic::Value:
        case MeasureStatistic::Last:
            values.push_back(taken.back());
            break;
        case MeasureStatistic::Mean:
            values.push_back(total / static_cast<double>(taken.size()));
            break;
        case MeasureStatistic::Sum:
            values.push_back(total);
            break;
        case MeasureStatistic::Min:
            values.push_back(*std::min_element(taken.begin(), taken.end()));
            break;
        case MeasureStatistic::Max:
            values.push_back(*std::max_element(taken.begin(), taken.end()));
            break;
        }
    }
    return values;
}

TEST(MeasureTest, AMembersMeasuresAndSeriesAreThoseOfOstrelClisOutputFileReadBack)
{
    const auto folder = std::filesystem::temp_directory_path() / "kestrin-measure-test";
    std::filesystem::create_directories(folder);
    const std::string output = (folder / "out.txt").string();
    const std::string options = "--params " + testing::sourcePath("examples/forest.par") + " --drivers "
                                + testing::sourcePath("examples/forest.drr") + " --start 1 --stop 400 --reset-states 365";
    // Everything below compares against this file, so a nonzero exit status ends the test here.
    ASSERT_EQ(std::system((std::string(OSTREL_CLI) + " " + options + " --output " + output + " --quiet").c_str()), 0);

    std::vector<Measure> measures;
    for (const char* text : {"NepT@365", "Cf@1", "Cf:mean@100-400", "LAI:min@1-400", "Tamax:max@30-60",
                             "NepT:sum@200-300", "Wr:last@10-20"})
        measures.push_back(parseMeasure(text));

    startModel();
    // Worked out before the member's run is set up, because reading the file overwrites the state
    // array that the parameter file fills below.
    const std::vector<double> expected = measuresFromOutputFile(output, measures);

    // The run as a member makes it: the same options, the lines to the recorder.
    CommandLine line = parseCommandLine({"--params", testing::sourcePath("examples/forest.par"), "--drivers",
                                         testing::sourcePath("examples/forest.drr"), "--output", output, "--start", "1",
                                         "--stop", "400", "--reset-states", "365"});
    // Starting from default options keeps settings left by an earlier test in the same process out
    // of this run.
    CurrentOptions = TRunOptions{};
    applyCommandLine(line);
    double residual = 0;
    ReadParamFile(line.paramFile, ModelDef.numparam, ParamArray, residual, StateArray, ModelDef.numstate);
    MeasureRecorder recorder(measures, {"LAI"});
    RunController controller;
    // The controller is given the recorder's address before the run starts, so the recorder has to
    // outlive the run.
    controller.sendOutputTo(&recorder);
    SilentRunFeedback feedback;
    controller.run(feedback);
    // The vectors are compared exactly, with no tolerance, so the recorder must give the very
    // numbers that come back from the file's text.
    EXPECT_EQ(recorder.measureValues(), expected);
    EXPECT_EQ(recorder.times().size(), 401u); // day 0's line and one a day

    // The series too are the file's numbers, line by line.
    OpenOutputFile(output, ModelDef.numstate, StateArray, ModelDef.numprocess, ProcessArray, false);
    double time = 0;
    for (std::size_t i = 0; ReadOutputLine(time, DriverArray, StateArray, ModelDef.numstate, ProcessArray, ModelDef.numprocess); ++i) {
        // Stops the test before the recorder is indexed past its end if the file holds more lines
        // than were recorded.
        ASSERT_LT(i, recorder.times().size());
        EXPECT_EQ(recorder.times()[i], time);
        // Series 0 is LAI, the only symbol in the recorder's second argument.
        EXPECT_EQ(recorder.series(0)[i], *modelVariable("LAI"));
    }
    CloseOutputFile();
    std::filesystem::remove_all(folder);
}

TEST(MeasureTest, AMeasureWithoutALineInItsPeriodIsNotANumber)
{
    startModel();
    // Lines are handed over directly for days 1 and 2, while the periods begin on days 5 and 3, so
    // neither measure receives a value. The sum matters most: adding up nothing would give a
    // plausible 0.
    MeasureRecorder recorder({parseMeasure("Cf@5"), parseMeasure("Cf:sum@3-4")}, {});
    recorder.outputLine(1.0);
    recorder.outputLine(2.0);
    const auto values = recorder.measureValues();
    // NaN is unequal even to itself, so an equality check could not confirm it.
    EXPECT_TRUE(std::isnan(values[0]));
    EXPECT_TRUE(std::isnan(values[1]));
}

} // namespace
} // namespace kestrin
