// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration run on a few years of the example site: segments and the treatments run in
// each, the update rule, the log, output redirection and copying, repeat passes, cancel and
// the errors that end a run.
#include "calibrator/BatchFile.h"
#include "calibrator/BatchParamFiles.h"
#include "calibrator/CalibrationLog.h"
#include "calibrator/CalibrationRun.h"
#include "calibrator/CalibrationSummary.h"
#include "calibrator/ConvergenceWatch.h"
#include "calibrator/UpdateRule.h"

#include "files/FieldFormats.h"
#include "files/OutputCells.h"
#include "files/OutputTable.h"
#include "model/ModelSymbols.h"
#include "model/calculate.h"
#include "tests/files/FilesTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// One line of the batch file, by default a run over three years of 365 days with daily steps and
// daily output. The treatment number is not a field of its own: it is read from the output name,
// as 1 from site_t1.out. Steps and offset are text, so that a test can write them exactly as a
// user would.
struct TreatmentLine {
    std::string output;
    double start = 0;
    double stop = 1095;
    std::string step = "1";
    std::string outputStep = "1";
    std::string offset = "0";
    bool endOfRunOnly = false;
    bool append = false;
    std::string holdList = ""; // "1,Cf,Cr": field 16 set and the states held
};

// Everything the run reports, as the history window and the terminal see it.
struct Recorder final : CalibrationObserver {
    void runStarting(double initialTime, double finalTime) override { timeSpan = {initialTime, finalTime}; }
    // The first state is enough, as the tests measure Cf alone; the list of states must not be
    // empty. Both vectors grow together, so simulated[i] belongs to compared[i].
    void segmentCompared(const SegmentComparison& c) override
    {
        compared.emplace_back(c.treatment, c.segmentStart, c.segmentStop, c.measurementDay);
        simulated.push_back(c.states.front().simulated);
    }
    // An update without parameters is recorded as a change of 0, which keeps one record for each
    // call. With several parameters the first one's change stands for the update.
    void parametersUpdated(const ParameterUpdate& u) override
    {
        updates.emplace_back(u.treatment, u.time, u.parameters.empty() ? 0.0 : u.parameters.front().change);
    }
    void passEnded(const PassSummary& p) override { passes.emplace_back(p.pass, p.maxChange, p.anotherPass); }

    std::vector<std::tuple<int, double, double, int>> compared;
    std::vector<double> simulated;
    std::vector<std::tuple<int, double, double>> updates;
    std::vector<std::tuple<int, double, bool>> passes;
    std::pair<double, double> timeSpan;
};

// Cancels when first asked after a treatment step, or when asked for the cancelAtCall-th time,
// as the progress window's Cancel does.
struct ProgressRecorder final : RunFeedback {
    void progress(int percent) override { percents.push_back(percent); }
    void yield() override {}
    bool cancelRequested() override { return cancelAtOnce || ++calls == cancelAtCall; }
    std::vector<int> percents;
    bool cancelAtOnce = false;
    int cancelAtCall = 0;
    int calls = 0;
};

class CalibrationRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::defineModelOnce();
        testing::copyExampleSiteYears(folder.path("site.par"), folder.path("site.drr"));
        files = {folder.path("site.bch"), folder.path("site.dat"), folder.path("site.cal")};
    }

    void writeBatch(const std::vector<TreatmentLine>& lines)
    {
        std::string text = "param,driver,output,start,stop,...\r\n";
        // The hold list sits at the end of the line, behind the append flag, while field 16 tells
        // whether it is there. Both must change together: with "1,Cf,Cr" the field is T and three
        // more fields follow. The file names are relative and are looked up beside the batch file.
        for (const TreatmentLine& l : lines)
            text += "site.par,site.drr," + l.output + "," + G15(l.start).str() + "," + G15(l.stop).str() + ","
                    + l.step + ",1,T,F,0,F,0,F,0,0," + (l.holdList.empty() ? "F" : "T") + "," + l.outputStep + ","
                    + l.offset + "," + (l.endOfRunOnly ? "T" : "F") + "," + (l.append ? "T" : "F")
                    + (l.holdList.empty() ? "" : "," + l.holdList) + "\r\n";
        test::writeBytes(files.batchFile, text);
    }
    // Cf measured on each day, with the same value.
    void writeMeasured(const std::vector<std::pair<int, int>>& treatmentDays, double value = 100)
    {
        std::string text = "Treatment,Day,State,Value\r\n";
        for (const auto& [t, day] : treatmentDays)
            text += std::to_string(t) + "," + std::to_string(day) + ",Cf," + G15(value).str() + "\r\n";
        test::writeBytes(files.measuredFile, text);
    }
    // Takes the entry of the next row and fills it for state Cf. Fields not named here, such as
    // the last change, go back to their defaults. The symbols must be resolved afterwards, because
    // the entry is given names while ParamArray and StateArray are read by index.
    int addEntry(int treatment, const std::string& parameter, double alpha, double beta)
    {
        const int e = set.entryOfRow(++rows);
        set.CalSet[e] = {.Row = e, .Treatment = treatment, .StateSymbol = "Cf", .ParamSymbol = parameter, .Alpha = alpha,
                         .Beta = beta};
        set.resolveSymbols();
        return e;
    }
    // Returns a reference into the shared array, so reading it after a run gives the value the
    // calibration reached, also when the run ended with an exception.
    double& parameter(const std::string& symbol) { return ParamArray[GetArrayIndex(TArrayKind::akParameter, symbol)].value; }
    // A new CalibrationRun is made for each call, but the recorder, the feedback and the set are
    // the fixture's own: a test that runs twice finds the reports of both runs one after the
    // other.
    CalibrationResult run()
    {
        return CalibrationRun().run(files, options, set, feedback, recorder);
    }
    // A run that succeeds gives the text "no error", so a test that expects a message fails on the
    // comparison and shows what happened. Exceptions not derived from std::exception pass through.
    std::string runError()
    {
        try {
            run();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }
    std::vector<std::string> logLines() { return test::crlfLines(test::readBytes(files.logFile)); }
    // Column 0 holds the record times. The column count is asked of the model, so the model must
    // be defined before a table is read, which SetUp sees to.
    std::vector<double> outputTimes(const std::string& name)
    {
        const OutputTable table = readOutputTable(folder.path(name), outputColumnCount());
        std::vector<double> times;
        for (std::size_t r = 0; r < table.rowCount(); ++r)
            times.push_back(table.value(r, 0));
        return times;
    }

    test::TempDir folder;
    CalibrationFiles files;
    CalibrationOptions options;
    CalibrationSet set;
    int rows = 0;
    Recorder recorder;
    ProgressRecorder feedback;
};

TEST_F(CalibrationRunTest, SegmentsEndAtTheYearOfTheNextMeasurementAndRunTheTreatmentsMeasuredInThem)
{
    writeBatch({{"site_t1.out"}, {"site_t2.out"}});
    // Day 200 ends the first segment at 365, days 400 and 565 share the one that ends at 730, and
    // day 930 gives 1095. Treatment 2 has no measurement before day 366 and so is left out of the
    // first segment.
    writeMeasured({{1, 200}, {1, 565}, {1, 930}, {2, 400}, {2, 930}});
    addEntry(1, "aNf", 1e-6, 1e-3);
    addEntry(2, "gf", 1e-6, 1e-3);
    const CalibrationResult result = run();

    using Segment = std::tuple<int, double, double, int>;
    // A segment starts one day after the last one stopped, and within it the treatments go in
    // order of number. Each treatment is compared on its own measurement day, not at the segment's
    // end.
    EXPECT_EQ(recorder.compared, (std::vector<Segment>{{1, 0, 365, 200}, {1, 366, 730, 565}, {2, 366, 730, 400},
                                                        {1, 731, 1095, 930}, {2, 731, 1095, 930}}));
    EXPECT_EQ(recorder.timeSpan, std::make_pair(0.0, 1095.0));
    // The pass ends normally once no treatment has a later measurement.
    EXPECT_EQ(result.passes, 1);
    EXPECT_FALSE(result.cancelled);
    const std::vector<std::string> log = logLines();
    // The heading and one line for each of the five comparisons. The time in a line is the day
    // after the segment, as in 366 for the segment that stops at 365.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0], kCalLogHeading);
    EXPECT_EQ(log[1].substr(0, 21), "1, 366, Ps leaf N con");
    EXPECT_EQ(log[3].substr(0, 8), "2, 731, ");
    EXPECT_EQ(log[5].substr(0, 9), "2, 1096, ");
    // The first update of each treatment has no slope, whatever beta; later ones do.
    const double firstChange = std::get<2>(recorder.updates[0]);
    // The records are in the order of the comparisons: 0 and 1 are treatment 1 in its first two
    // segments, 2 is treatment 2 in its first. Hence 0 and 2 follow from alpha alone, while 1 also
    // carries the beta term.
    EXPECT_DOUBLE_EQ(firstChange, 1e-6 * (recorder.simulated[0] - 100));
    EXPECT_DOUBLE_EQ(std::get<2>(recorder.updates[2]), 1e-6 * (recorder.simulated[2] - 100));
    EXPECT_NE(std::get<2>(recorder.updates[1]), 1e-6 * (recorder.simulated[1] - 100));
    EXPECT_EQ(feedback.percents.front(), 0);
    // The first segment ends at day 365 of 1095, which is 33.3 percent and is reported as 33.
    EXPECT_EQ(feedback.percents[1], 33);
}

TEST_F(CalibrationRunTest, EachTreatmentHoldsTheStatesOfItsOwnBatchLineOnly)
{
    // Treatment 1 holds Cf and Cr, treatment 2 runs after it and holds nothing. If the hold list
    // carried over from one batch line to the next, both would report the same foliar carbon. The
    // tiny gains keep the update between them from mattering.
    TreatmentLine held{"site_t1.out", 0, 365};
    held.holdList = "1,Cf,Cr";
    writeBatch({held, {"site_t2.out", 0, 365}});
    writeMeasured({{1, 200}, {2, 200}});
    addEntry(1, "aNf", 1e-9, 1e-9);
    run();
    ASSERT_EQ(recorder.simulated.size(), 2u);
    EXPECT_EQ(recorder.simulated[0], 4); // the initial foliar carbon of the example site
    EXPECT_GT(recorder.simulated[1], 100);
}

TEST_F(CalibrationRunTest, EveryBatchLinesParameterFileIsCheckedBeforeTheRun)
{
    writeMeasured({{1, 200}, {2, 200}});
    addEntry(1, "aNf", 1e-9, 1e-9);
    std::string foreign = test::readBytes(folder.path("site.par"));
    // The replacement has the same length as the text it replaces, so nothing else in the file
    // moves. That text must occur in the example file, as find has to give a valid position.
    foreign.replace(foreign.find("6.4.4.3"), 7, "9.9.9.9");
    test::writeBytes(folder.path("other-model.par"), foreign);
    const std::string tail = ",site.drr,site_t1.out,0,365,1,1,T,F,0,F,0,F,0,0,F,1,0,F,F\r\n"
                             "site.par,site.drr,site_t2.out,0,365,1,1,T,F,0,F,0,F,0,0,F,1,0,F,F\r\n";
    for (const std::string first : {"missing.par", "other-model.par"}) {
        test::writeBytes(files.batchFile, "param,driver,output,...\r\n" + first + tail);
        const std::string error = runError();
        EXPECT_NE(error.find("The parameter file of this line cannot be used."), std::string::npos) << error;
        EXPECT_NE(error.find("site.bch\", line 2: \"" + first + ",site.drr"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(files.logFile)); // refused before anything is written
        // The note a program shows before such a run names the file every treatment starts from.
        EXPECT_EQ(differentParamFilesNotice(batchParamFiles(files.batchFile)),
                  "Note: the batch file's lines name different parameter files. Every treatment starts from the "
                  "parameters and initial states of the last line's, "
                      + folder.path("site.par") + "; the other lines' files are only checked.");
    }
    EXPECT_EQ(differentParamFilesNotice({"a.par", "a.par"}), "");
}

TEST_F(CalibrationRunTest, TheUpdateThatChangesASignIsLoggedBeforeTheRunStops)
{
    writeBatch({{"site_t1.out", 0, 730}});
    writeMeasured({{1, 200}, {1, 565}}, 1e6);
    addEntry(1, "aNf", 1, 1e-9);
    CalibrationRun calibration;
    EXPECT_THROW(calibration.run(files, options, set, feedback, recorder), std::runtime_error);
    EXPECT_LT(parameter("aNf"), 0); // the change stays applied
    const std::vector<std::string> log = logLines();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "Pass 1 not completed (ended by an error): its updates follow.");
    EXPECT_EQ(log[2], "1, 366, Ps leaf N conversion, " + G15(parameter("aNf")).str() + ", ");
    // What each file holds is said: the own file was written before the update failed.
    EXPECT_EQ(calibration.brokenOffNotes(),
              (std::vector<std::string>{
                  "The parameters are as the error left them; tempparfile.par holds those of the start: no pass was "
                  "complete.",
                  folder.path("site_t1.out") + " holds pass 1 up to time 365.",
                  "The log holds every update made; those of pass 1, not completed, follow the line that marks it."}));
}

TEST_F(CalibrationRunTest, AMeasuredZeroChangesNothing)
{
    writeBatch({{"site_t1.out", 0, 365}});
    writeMeasured({{1, 200}}, 0);
    addEntry(1, "aNf", 1, 1e-9);
    // ParamArray may hold what an earlier test reached. Loading the site first makes the
    // remembered value the one the run itself starts from.
    testing::loadForestSite();
    const double before = parameter("aNf");
    run();
    EXPECT_EQ(parameter("aNf"), before);
    // The update is logged although nothing changed, with the old value, so a log line alone does
    // not show that a parameter moved.
    EXPECT_EQ(logLines()[1], "1, 366, Ps leaf N conversion, " + G15(before).str() + ", ");
}

TEST_F(CalibrationRunTest, LoopedPassesStartAgainFromTheInitialStatesWithTheParametersReached)
{
    writeBatch({{"site_t1.out", 0, 730}});
    writeMeasured({{1, 200}, {1, 565}});
    addEntry(1, "aNf", 1e-6, 1e-9);
    options.loopContinuously = true;
    // Two segments in each of three passes give six comparisons. The log goes on across the
    // passes: its heading and six updates make seven lines.
    options.stopCriterion = 0; // only the pass limit ends it
    options.maxPasses = 3;
    const CalibrationResult result = run();
    EXPECT_EQ(result.passes, 3);
    ASSERT_EQ(recorder.passes.size(), 3u);
    EXPECT_TRUE(std::get<2>(recorder.passes[0]));
    EXPECT_FALSE(std::get<2>(recorder.passes[2]));
    ASSERT_EQ(recorder.compared.size(), 6u);
    EXPECT_EQ(recorder.compared[2], recorder.compared[0]); // the second pass starts at the initial time
    EXPECT_EQ(logLines().size(), 7u);
    // The working parameter file beside the batch file holds the parameters reached.
    ASSERT_TRUE(fs::exists(folder.path("tempparfile.par")));
    // The value is looked for in the same 15-digit notation the parameter file uses; a shorter
    // form of the number would not be found as text.
    EXPECT_NE(test::readBytes(folder.path("tempparfile.par")).find(E15(parameter("aNf")).view()), std::string::npos);
    // The 0 is reported once, then each pass adds 50, 100, 50. The first two are the segment ends,
    // 365 and 730 days out of 730.
    EXPECT_EQ(feedback.percents, (std::vector<int>{0, 50, 100, 50, 50, 100, 50, 50, 100, 50}));
}

// A cancel in the middle of a pass puts the parameters and the treatments' own files back as
// the last complete pass left them, as the working parameter file holds them; the log keeps
// every update and marks where the unfinished pass begins.
TEST_F(CalibrationRunTest, ACancelLeavesTheParametersAndOutputsOfTheLastCompletePass)
{
    TreatmentLine appended{"site_t3.out", 0, 730};
    appended.append = true;
    writeBatch({{"site_t1.out", 0, 730, "1", "5"}, {"site_t2.out", 0, 730}, appended});
    writeMeasured({{1, 200}, {1, 565}, {2, 200}, {2, 565}, {3, 200}, {3, 565}});
    addEntry(1, "aNf", 1e-6, 1e-9);
    addEntry(2, "gf", 1e-6, 1e-9);
    const std::string names[] = {"site_t1.out", "site_t2.out", "site_t3.out", "tempparfile.par"};
    const auto contents = [&] {
        std::vector<std::string> bytes;
        for (const std::string& name : names)
            bytes.push_back(fs::exists(folder.path(name)) ? test::readBytes(folder.path(name)) : "(none)");
        return bytes;
    };
    test::writeBytes(folder.path("site_t3.out"), "Time\r\ndays\r\n"); // appending needs the file
    const std::vector<std::string> before = contents();
    options.loopContinuously = true;
    options.stopCriterion = 0;
    options.maxPasses = 1;
    run();
    const std::vector<std::string> afterPass1 = contents();
    const std::vector<std::string> pass1Log = logLines();
    const double aNf = parameter("aNf");
    const double gf = parameter("gf");

    // Cancelled after the first treatment step of pass 2 (each segment asks once per treatment).
    test::writeBytes(folder.path("site_t3.out"), "Time\r\ndays\r\n");
    options.maxPasses = 0;
    feedback.calls = 0;
    feedback.cancelAtCall = 7;
    CalibrationRun calibration;
    CalibrationResult result = calibration.run(files, options, set, feedback, recorder);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.passes, 1);
    EXPECT_EQ(parameter("aNf"), aNf);
    EXPECT_EQ(parameter("gf"), gf);
    const std::vector<std::string> afterCancel = contents();
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_TRUE(afterCancel[i] == afterPass1[i]) << names[i];
    std::vector<std::string> log = logLines();
    ASSERT_EQ(log.size(), pass1Log.size() + 2);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(pass1Log.size())), pass1Log);
    EXPECT_EQ(log[pass1Log.size()], "Pass 2 not completed (cancelled): its updates follow.");
    EXPECT_EQ(log.back().substr(0, 8), "1, 366, ");
    EXPECT_EQ(calibration.brokenOffNotes().front(), "The parameters, tempparfile.par and the treatments' output files "
                                                    "are those of the end of pass 1, the last complete pass.");
    for (const std::string& name : folder.fileNames())
        EXPECT_EQ(name.find(".pass-"), std::string::npos) << name;

    // Cancelled in the first pass: back at the start, files that did not exist are gone again.
    fs::remove(folder.path("site_t1.out"));
    fs::remove(folder.path("site_t2.out"));
    test::writeBytes(folder.path("site_t3.out"), "Time\r\ndays\r\n");
    testing::loadForestSite();
    const double start = parameter("aNf");
    feedback.calls = 0;
    feedback.cancelAtCall = 1;
    result = calibration.run(files, options, set, feedback, recorder);
    EXPECT_EQ(result.passes, 0);
    EXPECT_EQ(parameter("aNf"), start);
    const std::vector<std::string> atStart = contents();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(atStart[i] == before[i]) << names[i];
    log = logLines();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "Pass 1 not completed (cancelled): its updates follow.");
}

TEST_F(CalibrationRunTest, TheSummaryTellsHowTheRunEndedAndEveryFileWritten)
{
    TreatmentLine endOfRun{"site_t2.out", 0, 730};
    endOfRun.endOfRunOnly = true; // redirected to a temporary file
    writeBatch({{"site_t1.out", 0, 730}, endOfRun});
    writeMeasured({{1, 200}, {1, 565}, {2, 200}, {2, 565}});
    addEntry(1, "aNf", 1e-6, 1e-9);
    // The same object serves all three runs of this test, while each run gets a new summary, since
    // a summary gathers what it observes.
    CalibrationRun calibration;
    CalibrationSummary summary(set);
    calibration.run(files, options, set, feedback, summary);
    // The list follows the order of first writing. Treatment 1 writes its own file directly;
    // treatment 2 writes the temporary file first and its own file is copied from it.
    EXPECT_EQ(calibration.filesWritten(),
              (std::vector<std::string>{(fs::path(folder.path("")) / "tempparfile.par").string(), files.logFile,
                                        folder.path("site_t1.out"), folder.path("tempoutput2.out"),
                                        folder.path("site_t2.out")}));
    // The text lists the files handed to it, not those of the run, so "a.cal" stands alone here.
    // The start value 1.2 is that of the example site.
    const std::string done = summary.text(CalibrationSummary::Ending::Done, {"a.cal"});
    EXPECT_TRUE(done.starts_with("Calibration done: 1 pass; the largest change in the last pass was ")) << done;
    EXPECT_TRUE(done.ends_with(" %.\nParameters:\n  aNf: start 1.2, reached " + G15(parameter("aNf")).str()
                               + "\nFiles written:\n  a.cal"))
        << done;

    // A loop that its maximum of passes ends before the criterion is met says so.
    const CalibrationOptions onePass = options;
    options.loopContinuously = true;
    options.stopCriterion = 1e-9;
    options.maxPasses = 1;
    CalibrationSummary notMet(set);
    notMet.setStopCriterion(options.stopCriterion);
    const CalibrationResult looped = calibration.run(files, options, set, feedback, notMet);
    ASSERT_EQ(CalibrationSummary::endingOf(options, looped), CalibrationSummary::Ending::CriterionNotMet);
    const std::string notMetText = notMet.text(CalibrationSummary::Ending::CriterionNotMet, {});
    EXPECT_TRUE(notMetText.starts_with("Calibration ended after 1 pass without meeting the stop criterion: the "
                                       "largest change of the last pass was "))
        << notMetText;
    // The criterion is held as a fraction and shown in percent: 1e-9 becomes 1E-7 %.
    EXPECT_NE(notMetText.find(" %, the criterion 1E-7 %.\nParameters:\n"), std::string::npos) << notMetText;
    // The same result is judged again under another criterion without a new run. Any change lies
    // below 1e300, so the loop now counts as done.
    options.stopCriterion = 1e300;
    EXPECT_EQ(CalibrationSummary::endingOf(options, looped), CalibrationSummary::Ending::Done);
    options = onePass;

    feedback.cancelAtOnce = true;
    CalibrationSummary cancelled(set);
    calibration.run(files, options, set, feedback, cancelled);
    const std::string text = cancelled.text(CalibrationSummary::Ending::Cancelled, {});
    EXPECT_TRUE(text.starts_with("Calibration cancelled in pass 1 (0 passes complete).\nParameters:\n")) << text;
}

// A parameter that two entries move is listed once, with the states it answers.
TEST_F(CalibrationRunTest, TheSummaryListsAParameterMovedAgainstTwoStatesOnce)
{
    const int first = addEntry(1, "gf", 1e-6, 1e-9);
    const int second = addEntry(2, "gf", 1e-6, 1e-9);
    set.CalSet[second].StateSymbol = "Cr";
    addEntry(2, "aNf", 1e-6, 1e-9);
    set.resolveSymbols();
    ASSERT_EQ(set.CalSetCount, 3);
    ASSERT_EQ(set.CalSet[first].ParamIndex, set.CalSet[second].ParamIndex);
    CalibrationSummary summary(set);
    summary.runStarting(0, 365);
    const std::string text = summary.text(CalibrationSummary::Ending::Done, {});
    const std::string gf = G15(parameter("gf")).str();
    EXPECT_NE(text.find("\nParameters:\n  gf: start " + gf + ", reached " + gf
                        + " (moved against Cf of treatment 1, Cr of treatment 2)\n  aNf: start "),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("aNf: start " + G15(parameter("aNf")).str() + ", reached " + G15(parameter("aNf")).str() + " ("),
              std::string::npos)
        << text;
}

// A disk that fills up during a calibration: every output being written when it failed keeps
// its old contents, and nothing unfinished is left beside them.
TEST_F(CalibrationRunTest, AFullDiskLeavesTheOutputsOfTheLastCalibrationAsTheyWere)
{
    writeBatch({{"site_t1.out", 0, 730, "1", "5"}, {"site_t2.out", 0, 730}});
    writeMeasured({{1, 200}, {1, 565}, {2, 200}, {2, 565}});
    addEntry(1, "aNf", 1e-6, 1e-9);
    run();
    const std::string names[] = {"site_t1.out", "site_t2.out", "tempoutput1.out"};
    std::vector<std::string> before;
    for (const std::string& name : names)
        before.push_back(test::readBytes(folder.path(name)));
    CalibrationRun calibration;
    {
        const testing::FileSizeLimit diskFull(200000);
        try {
            calibration.run(files, options, set, feedback, recorder);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("Cannot write file"), std::string::npos) << error.what();
        }
    }
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_TRUE(test::readBytes(folder.path(names[i])) == before[i]) << names[i];
    // Where it stopped and what each file holds is said, and the log marks the unfinished pass.
    EXPECT_EQ(calibration.brokenOffNotes(),
              (std::vector<std::string>{
                  "The parameters are as the error left them; tempparfile.par holds those of the start: no pass was "
                  "complete.",
                  folder.path("site_t1.out") + " is as it was before the calibration.",
                  folder.path("site_t2.out") + " is as it was before the calibration.",
                  "The log holds every update made; those of pass 1, not completed, follow the line that marks it."}));
    EXPECT_EQ(logLines().at(1), "Pass 1 not completed (ended by an error): its updates follow.");
    for (const std::string& name : folder.fileNames())
        EXPECT_EQ(name.find(".unfinished-"), std::string::npos) << name;
}

TEST_F(CalibrationRunTest, FullOutputCopiesEveryFifthRecordOfEachSegmentIntoTheTreatmentsOwnFile)
{
    TreatmentLine endOfRun{"site_t2.out", 0, 730};
    endOfRun.endOfRunOnly = true;
    writeBatch({{"site_t1.out", 0, 730, "1", "5"}, endOfRun});
    writeMeasured({{1, 200}, {1, 565}, {2, 200}, {2, 565}});
    addEntry(1, "aNf", 1e-6, 1e-9);
    options.briefOutput = false;
    run();
    // The last record of a run to day 730 is the one of day 730, so end-of-run output comes down
    // to a single time.
    EXPECT_EQ(outputTimes("site_t2.out"), std::vector<double>{730}); // from the final time on
    std::vector<double> expected{0};
    // Counting day 0 as the first record, the fifth is day 4, and so on to day 364. The next
    // segment begins with day 366, so its fifth record is day 370, and its last, day 730, falls on
    // the interval by itself.
    for (int day = 4; day < 365; day += 5)
        expected.push_back(day);
    expected.push_back(365); // a segment's last record is always considered
    for (int day = 370; day <= 730; day += 5)
        expected.push_back(day);
    EXPECT_EQ(outputTimes("site_t1.out"), expected);
    // The runs wrote the temporary file, at the default interval.
    EXPECT_EQ(outputTimes("tempoutput1.out").size(), 366u);
}

// Output at the end of the run only means the end of the treatment's own run, also when
// another treatment goes on longer.
TEST_F(CalibrationRunTest, EndOfRunOnlyCopiesTheRecordsFromTheTreatmentsOwnStopTime)
{
    TreatmentLine endOfRun{"site_t2.out", 0, 730};
    endOfRun.endOfRunOnly = true;
    writeBatch({{"site_t1.out", 0, 1095}, endOfRun});
    // Day 900 gives treatment 1 a third segment, up to 1095, in which treatment 2 no longer runs.
    // Its record must still be the one of its own stop at 730, and not be lost or written again.
    writeMeasured({{1, 200}, {1, 565}, {1, 900}, {2, 200}, {2, 565}});
    addEntry(1, "aNf", 1e-6, 1e-9);
    // The second turn runs over the files the first one left, so a copy that was added to the old
    // file instead of replacing it would show two records.
    for (const bool brief : {true, false}) {
        options.briefOutput = brief;
        run();
        EXPECT_EQ(outputTimes("site_t2.out"), std::vector<double>{730}) << brief;
    }
}

// An error in a later segment leaves the copy of the segments before it: the new copy is
// written beside the treatment's own file and replaces it only when complete.
TEST_F(CalibrationRunTest, AnErrorUnderBriefOutputKeepsTheLastCompleteCopy)
{
    writeBatch({{"site_t1.out", 0, 730, "1", "5"}});
    // The second measurement pulls aNf below zero, which ends the run before that segment's copy.
    test::writeBytes(files.measuredFile, "Treatment,Day,State,Value\r\n1,200,Cf,100\r\n1,565,Cf,1E12\r\n");
    // The first change is a millionth of the difference from 100 and leaves aNf positive. The
    // second is about a millionth of -1E12, or -1e6, which takes it below zero after the first
    // segment has been copied.
    addEntry(1, "aNf", 1e-6, 1e-9);
    EXPECT_NE(runError().find("changed sign"), std::string::npos);
    std::vector<double> firstSegment{0};
    for (int day = 4; day < 365; day += 5)
        firstSegment.push_back(day);
    firstSegment.push_back(365);
    EXPECT_EQ(outputTimes("site_t1.out"), firstSegment);
}

TEST_F(CalibrationRunTest, BriefOutputKeepsTheLastSegmentOnly)
{
    writeBatch({{"site_t1.out", 0, 730, "1", "5"}, {"site_t2.out", 0, 730}});
    writeMeasured({{1, 200}, {1, 565}, {2, 200}, {2, 565}});
    addEntry(1, "aNf", 1e-6, 1e-9);
    run();
    // The record at time 0 is there although the first segment is gone. From then on the copy
    // takes every fifth record of days 366 to 730, starting at 370.
    std::vector<double> redirected{0};
    for (int day = 370; day <= 730; day += 5)
        redirected.push_back(day);
    EXPECT_EQ(outputTimes("site_t1.out"), redirected);
    std::vector<double> direct{0};
    for (int day = 366; day <= 730; ++day)
        direct.push_back(day);
    EXPECT_EQ(outputTimes("site_t2.out"), direct); // written by the runs themselves
    // With a step of 1 and an output step of 1 there is nothing to thin out, so treatment 2 needs
    // no temporary file.
    EXPECT_FALSE(fs::exists(folder.path("tempoutput2.out")));
}

TEST_F(CalibrationRunTest, BriefOutputAppendedByTheBatchLineKeepsEverySegmentAsFullOutputDoes)
{
    TreatmentLine appended{"site_t1.out", 0, 730, "1", "5"};
    appended.append = true;
    writeBatch({appended});
    writeMeasured({{1, 200}, {1, 565}});
    addEntry(1, "aNf", 1e-6, 1e-9);
    // The file holds two heading lines and no records, so the times read back afterwards are those
    // of this run.
    test::writeBytes(folder.path("site_t1.out"), "Time\r\ndays\r\n"); // appending needs the file
    std::vector<double> expected{0};
    for (int day = 4; day < 365; day += 5)
        expected.push_back(day);
    expected.push_back(365);
    for (int day = 370; day <= 730; day += 5)
        expected.push_back(day);
    run();
    // Each segment goes on where the one before ended: no second record of the start.
    EXPECT_EQ(outputTimes("site_t1.out"), expected);
}

TEST_F(CalibrationRunTest, CopiedRecordsOfHalfDaySteps)
{
    // From day 1, as from day 0 the half-day runs label their records with the half days.
    writeBatch({{"site_t1.out", 1, 730, "0.5", "1"}, {"site_t2.out", 1, 730, "0.5", "5"}});
    writeMeasured({{1, 200}, {1, 565}, {2, 200}, {2, 565}});
    addEntry(1, "aNf", 1e-6, 1e-9);
    options.briefOutput = false;
    run();
    // The copies keep the times the runs gave their records, one a day or one every five days.
    const std::vector<double> temporary = outputTimes("tempoutput1.out");
    const std::vector<double> daily = outputTimes("site_t1.out");
    ASSERT_GT(daily.size(), 700u);
    // The temporary file holds the last segment while the copy holds both, so their last 365 times
    // are what can be compared.
    EXPECT_EQ(std::vector<double>(daily.end() - 365, daily.end()), std::vector<double>(temporary.end() - 365, temporary.end()));
    // The comparison begins with the second gap, as the one after the starting record need not be
    // a whole interval.
    for (std::size_t i = 2; i < daily.size(); ++i)
        EXPECT_EQ(daily[i] - daily[i - 1], 1) << i;
    const std::vector<double> fifth = outputTimes("site_t2.out");
    for (std::size_t i = 2; i + 1 < fifth.size(); ++i) {
        // Day 365 is kept as the last record of its segment even when it is off the five-day
        // interval, so the gaps on both sides of it may be shorter. The final gap is left out for
        // the same reason.
        if (fifth[i] != 365 && fifth[i - 1] != 365) {
            EXPECT_EQ(fifth[i] - fifth[i - 1], 5) << i;
        }
    }
}

// A run that fails after an update names the treatment, the segment, where it stopped and the
// update its parameters came from: a gain far too large shows as the value it set.
TEST_F(CalibrationRunTest, ARunThatFailsAfterAnUpdateNamesTheTreatmentAndTheUpdate)
{
    writeBatch({{"site_t1.out", 0, 730}, {"site_t2.out", 0, 730}});
    writeMeasured({{1, 200}, {2, 200}, {1, 565}, {2, 565}}, 1000);
    // Both treatments share the parameters. The update after treatment 1 multiplies the difference
    // from 1000 by -1e300, which makes gf enormous while the simulated carbon is below 1000, and
    // treatment 2 then fails over the same segment, 0 to 365, without having been updated itself.
    addEntry(1, "gf", -1e300, 1e-9);
    const std::string error = runError();
    EXPECT_NE(error.find("\nThe run of treatment 2 from time 0 to 365 stopped at time "), std::string::npos)
        << error;
    EXPECT_NE(error.find(". The update before it, of treatment 1 at time 366, set gf ("
                         + ParamArray[GetArrayIndex(TArrayKind::akParameter, "gf")].name + ") to "),
              std::string::npos)
        << error;
}

TEST_F(CalibrationRunTest, RunsThatCannotGoOnEndWithAMessage)
{
    using Case = std::tuple<std::vector<TreatmentLine>, std::vector<std::pair<int, int>>, std::string>;
    // In the first case treatment 2 covers the segment to 365, and day 400 calls for one to 730.
    // Treatment 1, measured there, stops at 500, and treatment 2 has no measurement in it, so
    // nobody can run.
    const Case cases[] = {
        {{{"site_t1.out", 0, 500}, {"site_t2.out", 0, 1095}}, {{1, 400}, {2, 200}, {2, 900}},
         "No treatment can be run over the segment from 366 to 730: each treatment measured in it stops before the "
         "segment's end."},
        {{{"site_t1.out", 0, 365, "1", "1", "300"}}, {{1, 200}},
         "holds no line for day 200, the measurement of treatment 1."},
        {{{"site_t1.out", 0, 365}}, {{2, 200}}, "No measurement found for state variable, Cf. Run aborted."},
        {{{"site_t2.out", 0, 365}}, {{1, 200}}, "No run information found for treatment 1. Calibration run aborted."},
        {{{"site_t1.out", 0, 365}, {"site_T1.out", 0, 365}}, {{1, 200}}, "Duplicate treatments in the batchfile."},
        {{{"site_t9.out", 0, 365}}, {{1, 200}}, "Invalid treatment number in batchfile."},
        {{{"site.out", 0, 365}}, {{1, 200}}, "No treatment number in the output file name, site.out"},
        {{{"site_t1.out", 400, 730}}, {{1, 200}}, "Current Time, 400, not found in measurements."},
        {{{"site_t1.out", 0, 365, "0"}}, {{1, 200}}, "Integrator time step must be greater than 0. \nFile"},
        {{{"site_t1.out", 0, 365, "-1"}}, {{1, 200}}, "Integrator time step must be greater than 0. \nFile"},
    };
    // One entry serves every case, and each case writes both files anew, so the order of the cases
    // does not matter. The message is searched for within the error, which may add a file name or
    // more text.
    addEntry(1, "aNf", 1e-6, 1e-9);
    for (const auto& [lines, measured, message] : cases) {
        writeBatch(lines);
        writeMeasured(measured);
        const std::string error = runError();
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(UpdateRuleTest, TheWorkedExamples)
{
    // A day is rounded up to a multiple of 365. A day that is one already stays, except 0, which
    // belongs to the first year.
    EXPECT_EQ(CalculateEndofYear(200), 365);
    EXPECT_EQ(CalculateEndofYear(365), 365);
    EXPECT_EQ(CalculateEndofYear(366), 730);
    EXPECT_EQ(CalculateEndofYear(0), 365);
    // alpha -0.1, measured 100, simulated 120: a parameter of 2 falls to 0, which is a change of sign.
    const double change = parameterChange(120, 100, -0.1, 0, 0);
    EXPECT_DOUBLE_EQ(change, -2);
    // Reaching 0 from above counts as a change of sign, and so does leaving 0 upwards. Going from
    // 0 to -1 does not: zero is grouped with the negative values.
    EXPECT_TRUE(changedSign(2, 2 + change));
    EXPECT_TRUE(changedSign(0, 1));
    EXPECT_FALSE(changedSign(0, -1));
    // The measured 0 wins over the slope term as well, which would otherwise add 5 times 3.
    EXPECT_EQ(parameterChange(120, 0, -0.1, 5, 3), 0); // a measured 0 is no measurement
    // The alpha part is -0.1 times 20, or -2, and the slope part adds 2 times 0.5, giving -1.
    EXPECT_DOUBLE_EQ(parameterChange(120, 100, -0.1, 2, 0.5), -1);

    test::defineModelOnce();
    calsetarray entries;
    paramarray params;
    entries[1].Valid = entries[2].Valid = true;
    entries[1].ParamIndex = 1;
    entries[2].ParamIndex = 2;
    entries[1].LastChange = 0.25;
    entries[2].LastChange = -0.5;
    params[1].value = 1.25;
    params[2].value = 4.5;
    // Each change is set against the value before it, which is the present value less the change.
    // Entry 1 gives 0.25 / 1 and entry 2 gives 0.5 / 5, or 0.1, so the first is the largest.
    EXPECT_DOUBLE_EQ(largestRelativeChange(entries, params), 0.25);
    params[2].value = 0.5; // fell by half: that is a change of 50%
    EXPECT_DOUBLE_EQ(largestRelativeChange(entries, params), 0.5);
    // The value before the change is now -0.5 + 0.5 = 0, from which no relative change can be
    // formed, so an exception ends the calculation.
    params[2].value = -0.5;
    params[2].symbol = "aNf";
    EXPECT_THROW(largestRelativeChange(entries, params), std::runtime_error);

    EXPECT_EQ(calibrationProgress(365, 0, 730), 50);
    // A time beyond the end of the span is reported as 100, not as a multiple of it.
    EXPECT_EQ(calibrationProgress(365, 0, 0.2), 100);
}

// The passes' largest changes as a loop that converges, one that runs away after a good start
// and one that swings about a value that never falls give them.
TEST(ConvergenceWatchTest, ALoopWhoseChangesGrowOrNeverFallIsNotConverging)
{
    const auto watched = [](const std::vector<double>& changes) {
        ConvergenceWatch watch;
        for (std::size_t p = 0; p < changes.size(); ++p)
            watch.passEnded(static_cast<int>(p) + 1, changes[p]);
        return watch.warning();
    };
    std::vector<double> converging;
    for (int p = 0; p < 200; ++p)
        converging.push_back(0.5 / (1 + p) * (p % 2 == 0 ? 1 : 1.5)); // falling, not at every pass
    EXPECT_EQ(watched(converging), "");

    std::vector<double> runaway{0.2, 0.05, 0.01, 0.0036};
    for (int p = 0; p < 9; ++p)
        runaway.push_back(runaway.back() * 1.5);
    EXPECT_EQ(watched(runaway), ""); // nine passes of growth may still turn
    runaway.push_back(runaway.back() * 1.5);
    EXPECT_EQ(watched(runaway), "The largest change has grown in each of the last 10 passes, to "
                                + std::string(formatGeneral(runaway.back() * 100, 6).view())
                                + " % in pass 14: the calibration is not converging.");
    runaway.push_back(runaway.back() / 2); // a pass that falls resets the count
    EXPECT_EQ(watched(runaway), "");

    std::vector<double> swinging{0.01};
    for (int p = 1; p < 50; ++p)
        swinging.push_back(p % 2 == 0 ? 0.02 : 0.03);
    EXPECT_EQ(watched(swinging), "");
    swinging.push_back(0.02);
    EXPECT_EQ(watched(swinging), "The largest change has not fallen below 1 %, that of pass 1, in the 50 passes "
                                 "since: the calibration is getting no closer to its stop criterion.");
}

// While the loop runs the summary tells the last pass's largest change, and then that the
// calibration is not converging once it is not; the end summary says so too.
TEST_F(CalibrationRunTest, TheSummaryFollowsThePassesAndSaysWhenTheyDoNotConverge)
{
    addEntry(1, "gf", 1e-6, 1e-9);
    CalibrationSummary summary(set);
    summary.runStarting(0, 365);
    EXPECT_EQ(summary.progressText(), "Calibrating: pass 1.");
    double change = 0.001;
    for (int pass = 1; pass <= 11; ++pass, change *= 2)
        summary.passEnded({pass, change, true, {}});
    const std::string progress = summary.progressText();
    EXPECT_TRUE(progress.starts_with("Calibrating: pass 12; the largest change in pass 11 was 102.4 %.\nThe largest "
                                     "change has grown in each of the last 10 passes, to 102.4 % in pass 11: "))
        << progress;
    const std::string ending = summary.text(CalibrationSummary::Ending::Cancelled, {});
    EXPECT_NE(ending.find(").\nThe largest change has grown in each of the last 10 passes"), std::string::npos)
        << ending;
}

// A "_t" counts when a digit follows it, and the last such one wins: run_t2_tx.out gives 2. Folder
// names are left out, so the "_t" in my_tests is never looked at. The number is not checked for
// range here; 9 is returned and refused later as an invalid treatment.
TEST(GetTreatmentTest, TheDigitAfterTheLastUnderscoreTOfTheFilesOwnName)
{
    const std::pair<const char*, int> cases[] = {
        {"run_t1.out", 1},        {"my_tests/run_t3.out", 3}, {"run_test_t1.out", 1}, {"RUN_T4.OUT", 4},
        {"run_t2_tx.out", 2},     {"x_t9.out", 9},             {"my_tests/run.out", -1}, {"run_t.out", -1},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(GetTreatment(name), expected) << name;
    // A relative name is joined to the batch file's folder. An absolute one is kept, and so is any
    // name when the folder is empty, as for a batch file named without a path.
    EXPECT_EQ(inBatchFolder("calib", "site.par"), (fs::path("calib") / "site.par").string());
    EXPECT_EQ(inBatchFolder("calib", "/data/site.par"), "/data/site.par");
    EXPECT_EQ(inBatchFolder("", "site.par"), "site.par");
}

} // namespace
} // namespace kestrin
