// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line calibrator: its refusals, its exit codes, and the example calibration
// finding the example site's parameters again.
#include "files/FieldFormats.h"
#include "files/OutputFile.h"
#include "files/ParamFile.h"
#include "model/calculate.h"
#include "engine/ModelStartUp.h"
#include "programs/CalibrationCommandLine.h"
#include "tests/support/ForestSite.h"
#include "tests/support/LoopLimitCases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// The four options a command line cannot do without, each with its value. The tests that use them
// only parse and never create these files, so the parser has to accept the names without the files
// being there.
const std::vector<std::string> kFiles{"--batch", "b.bch", "--measured", "m.dat", "--calset", "c.cst", "--log", "l.cal"};

// Takes its argument by value and puts the four file options in front of it, so a case's own
// arguments come last. The case {"--log"} depends on that order: its second --log ends the line
// with nothing behind it to be taken as its value.
std::vector<std::string> withFiles(std::vector<std::string> extra)
{
    extra.insert(extra.begin(), kFiles.begin(), kFiles.end());
    return extra;
}

TEST(CalibrationCommandLine, RefusesWhatDoesNotGoTogether)
{
    // Each row pairs arguments with the whole text of the refusal. Only the first row goes without
    // withFiles, because it tests the missing files. "-1" has to be taken as the value of
    // --stop-criterion and not as an option, or the message would be a different one.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--batch", "b.bch"}, "--batch, --measured, --calset and --log are required."},
        {withFiles({"--loop"}), "--loop and --stop-criterion go together."},
        {withFiles({"--stop-criterion", "1"}), "--loop and --stop-criterion go together."},
        {withFiles({"--loop", "--stop-criterion", "-1"}),
         "--stop-criterion: \"-1\" is negative: the criterion is a percentage of 0 or more."},
        {withFiles({"--loop", "--stop-criterion", "1,5"}), "--stop-criterion: \"1,5\" is not a number."},
        {withFiles({"--max-passes", "3"}), "--max-passes ends a loop: it needs --loop."},
        {withFiles({"--loop", "--stop-criterion", "1", "--max-passes", "0"}),
         "--max-passes: \"0\" is not a whole number of at least 1."},
        {withFiles({"--log"}), "--log needs a value."},
        {withFiles({"--brief"}), "Unknown argument \"--brief\"."},
    };
    // A row passes only if the parser throws UsageError with exactly this text. A parser that
    // returns reaches ADD_FAILURE, which prints the expected message to show which row was
    // accepted.
    for (const auto& [arguments, message] : cases) {
        try {
            parseCalibrationCommandLine(arguments);
            ADD_FAILURE() << message;
        } catch (const UsageError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    // The accepted counterpart of the rows above. The criterion is typed as a percentage and kept
    // as a fraction, so 0.5 becomes 0.5 / 100 = 0.005.
    const CalibrationCommandLine line =
        parseCalibrationCommandLine(withFiles({"--full-output", "--loop", "--stop-criterion", "0.5", "--max-passes", "4"}));
    const CalibrationOptions options = line.options();
    EXPECT_FALSE(options.briefOutput);
    EXPECT_TRUE(options.loopContinuously);
    EXPECT_DOUBLE_EQ(options.stopCriterion, 0.005);
    EXPECT_EQ(options.maxPasses, 4);
}

// The loop's limits are checked as the loop options dialog checks them (the same table).
TEST(CalibrationCommandLine, TheLoopLimitsAreCheckedAsTheLoopOptionsCheckThem)
{
    for (const testing::LoopLimitCase& limit : testing::kLoopLimitCases) {
        std::vector<std::string> arguments = withFiles({"--loop", "--stop-criterion", limit.criterion});
        // A row with an empty maxPasses leaves the option out altogether, which is a different
        // case from giving it an empty value.
        if (*limit.maxPasses != '\0') {
            arguments.push_back("--max-passes");
            arguments.push_back(limit.maxPasses);
        }
        try {
            const CalibrationOptions options = parseCalibrationCommandLine(arguments).options();
            // Reaching this line means nothing was thrown, which is right only for a row without
            // refusal text. The streamed limits tell which row went wrong.
            EXPECT_STREQ(limit.refusal, "") << limit.criterion << ' ' << limit.maxPasses;
            // The table holds the criterion as a percentage, as it is typed, while the options
            // hold a fraction, hence the division by 100.
            EXPECT_DOUBLE_EQ(options.stopCriterion, limit.criterionTaken / 100);
            EXPECT_EQ(options.maxPasses, limit.maxPassesTaken);
        } catch (const UsageError& error) {
            // The table's refusal lacks the option's name, which the command line puts in front.
            // The name is taken from the start of the message itself, and the comparison below
            // then checks the whole text, so a message about neither option fails there.
            const std::string option = std::string(error.what()).starts_with("--max") ? "--max-passes: " : "--stop-criterion: ";
            EXPECT_EQ(error.what(), option + limit.refusal);
        }
    }
}

// The example calibration in a scratch copy of the examples folder, so that its outputs stay
// out of the source tree.
class DravikCliProgram : public ::testing::Test {
protected:
    // Rebuilds the layout of the examples folder two levels below the scratch root, so that paths
    // going up one level from the calibration folder, as a batch file may hold, still resolve.
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time apart. A shared
        // folder would also make SetUp throw, because create_symlink and copy_file refuse a target
        // that already exists.
        mRoot = fs::temp_directory_path() / ("dravik-cli-" + std::to_string(::getpid()) + "-"
                                             + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        mFolder = mRoot / "examples" / "calibration";
        fs::create_directories(mFolder);
        for (const char* name : {"forest.par", "forest.drr"})
            fs::create_symlink(testing::sourcePath(std::string("examples/") + name), mRoot / "examples" / name);
        // These files are copied and not linked because the tests rewrite several of them in
        // place; writing through a link would change the source tree.
        for (const char* name : {"calibration.bch", "calibration.cst", "measured.dat", "start.par", "doubled-n.drr"})
            fs::copy_file(testing::sourcePath(std::string("examples/calibration/") + name), mFolder / name);
    }
    // remove_all deletes symbolic links themselves and does not follow them, so the linked example
    // files survive.
    void TearDown() override { fs::remove_all(mRoot); }

    // Runs the program in the scratch folder through the shell and returns its exit status. The
    // prefix stands directly before the program, which lets a test wrap it in another command such
    // as timeout. Each call replaces errors and output, so they have to be checked before the next
    // run.
    int run(const std::string& arguments, const std::string& prefix = "")
    {
        // The cd comes first, so the relative names in the arguments and the two redirected files
        // all fall in the scratch folder.
        const std::string command = "cd " + mFolder.string() + " && " + prefix + DRAVIK_CLI + " " + arguments
                                    + " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        errors = read("stderr.txt");
        output = read("stdout.txt");
        // system() returns a wait status, not an exit code, so it has to be unpacked. A shell that
        // did not exit normally gives -1, which no expected status can equal, since exit statuses
        // run from 0 to 255.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file that cannot be opened reads as an empty string without any error, so tests that a
    // file is absent use exists() instead.
    std::string read(const std::string& name) const
    {
        std::ifstream in(mFolder / name);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool exists(const std::string& name) const { return fs::exists(mFolder / name); }

    // The names are relative and work only because run() changes to the scratch folder first.
    // There is no --loop here, so a run with these arguments alone makes a single pass; tests
    // append further options behind it.
    static constexpr const char* kExample =
        "--batch calibration.bch --measured measured.dat --calset calibration.cst --log calibration.cal";

    fs::path mRoot;
    fs::path mFolder;
    // What the last run() wrote to standard error and standard output.
    std::string errors;
    std::string output;
};

TEST_F(DravikCliProgram, TheExampleCalibrationFindsTheSitesParametersAgain)
{
    // Starting from start.par, the loop repeats passes until the largest change of a pass is
    // within 0.1 %. The pass lines are expected below although --quiet is given, so that option
    // must not silence them.
    ASSERT_EQ(run(std::string(kExample) + " --loop --stop-criterion 0.1 --save-params reached.par --quiet"), 0)
        << errors;
    EXPECT_NE(output.find("Pass 1: largest change "), std::string::npos) << output;
    EXPECT_NE(output.find("  gf = "), std::string::npos) << output;
    // The calibration ran in a process of its own, so its model tables are not visible here. They
    // have to be set up in this process before ReadParamFile, which is handed the parameter count
    // and the arrays to fill.
    startModel();
    double residual = 0;
    ReadParamFile((mFolder / "reached.par").string(), ModelDef.numparam, ParamArray, residual, StateArray,
                  ModelDef.numstate);
    // The tolerances are 1 % of the values expected: 400 of 40000 and 100 of 10000.
    EXPECT_NEAR(ParamArray[GetArrayIndex(TArrayKind::akParameter, "gf")].value, 40000, 400);
    EXPECT_NEAR(ParamArray[GetArrayIndex(TArrayKind::akParameter, "gr")].value, 10000, 100);
    EXPECT_TRUE(exists("site_t1.out"));
    EXPECT_TRUE(exists("doubled-n_t2.out"));
    EXPECT_TRUE(exists("tempparfile.par"));
}

// Before it starts the calibration says what its segments leave out; at its end it shows how the
// parameters reached fit every measurement, the one added in the middle of a segment too.
TEST_F(DravikCliProgram, SaysWhatItDoesNotCompareAndFitsEveryMeasurementAtTheEnd)
{
    std::string measured = read("measured.dat");
    // The new record goes in after the first line of the file. Day 100 lies inside the segment
    // that ends on day 365 and is not the latest measurement there, so its two values, Cf and Cr,
    // are the 2 of 14 that are not compared.
    measured.insert(measured.find('\n') + 1, "1, 100, Cf, 180, Cr, 930\n");
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before the program reads it. The other rewrites of input files in these
    // tests rely on the same thing.
    std::ofstream(mFolder / "measured.dat", std::ios::binary) << measured;
    ASSERT_EQ(run(std::string(kExample) + " --loop --stop-criterion 0.1"), 0) << errors;
    // The notes and the summary go with the passes, to standard output.
    EXPECT_NE(output.find("Of the 14 measured values, 2 are not compared: of a treatment's measurements in one "
                          "segment (the segments end on days 365, 730, 1095, ...) only the latest is.\n"),
              std::string::npos)
        << output;
    EXPECT_LT(output.find("not compared"), output.find("Calibration done"));
    // The position of the table's heading is where the searches for its rows begin, so a similar
    // line earlier in the output cannot satisfy them.
    const std::size_t table = output.find("Fit of the parameters reached to every measurement (one more run of each "
                                          "treatment):\ntreatment  state  n ");
    ASSERT_NE(table, std::string::npos) << output;
    // The counts include the added record: treatment 1 has 4 values of Cf, and all treatments
    // together have 7 of Cr, which with 7 of Cf makes the 14 values of the note.
    EXPECT_NE(output.find("\n1          Cf     4 ", table), std::string::npos) << output;
    EXPECT_NE(output.find("\nall        Cr     7 ", table), std::string::npos) << output;
}

// The first two lines of a text file.
std::string headerLines(const fs::path& file)
{
    // getline removes only the line feed, so a carriage return at the end of a line stays in the
    // text and a difference in line ends shows up in the comparison.
    std::ifstream in(file, std::ios::binary);
    std::string names, units;
    std::getline(in, names);
    std::getline(in, units);
    return names + "\n" + units;
}

TEST_F(DravikCliProgram, EveryOutputFileHasTheHeaderOfARun)
{
    // Treatment 1 writes every second day: its runs go to a temporary file that is copied to
    // its own; treatment 2 writes its own file directly.
    std::string batch = read("calibration.bch");
    const std::string daily = ", 1, 0, F, F, Jday";
    // find gives the first match, which is the line of treatment 1. Only that one is changed from
    // 1 to 2, so treatment 2 keeps its daily output and both ways of writing are covered by one
    // run.
    const std::size_t first = batch.find(daily);
    ASSERT_NE(first, std::string::npos);
    batch.replace(first, daily.size(), ", 2, 0, F, F, Jday");
    std::ofstream(mFolder / "calibration.bch", std::ios::binary) << batch;
    ASSERT_EQ(run(std::string(kExample) + " --quiet"), 0) << errors;

    startModel();
    // The expected header comes from the model's own output routine and not from a text kept here,
    // so it follows changes in the states and processes. The file is opened and closed without a
    // row being written; closing comes before reading so that the header is on disk.
    const fs::path runFile = mFolder / "header-of-a-run.out";
    OpenOutputFile(runFile.string(), ModelDef.numstate, StateArray, ModelDef.numprocess, ProcessArray, true);
    CloseOutputFile();
    const std::string expected = headerLines(runFile);
    // Guards the comparison below: the files could all agree on a header that lacks the drivers,
    // so the name of a driver has to be in the expected one.
    ASSERT_NE(expected.find(DriverArray[1].name), std::string::npos);
    for (const char* name : {"site_t1.out", "tempoutput1.out", "doubled-n_t2.out"}) {
        ASSERT_TRUE(exists(name)) << name;
        EXPECT_EQ(headerLines(mFolder / name), expected) << name;
    }
}

// Exit status 2 stands for a request or input that is refused, 1 for a calibration that started
// and failed. Each case changes one thing and puts it back before the next, so that the status can
// come only from the fault under test.
TEST_F(DravikCliProgram, RefusalsWriteNothingAndFailuresExitWithOne)
{
    EXPECT_EQ(run("--batch calibration.bch --measured missing.dat --calset calibration.cst --log calibration.cal"), 2);
    EXPECT_NE(errors.find("File not found\nFile \"missing.dat\""), std::string::npos) << errors;
    fs::create_directory(mFolder / "adir");
    EXPECT_EQ(run("--batch calibration.bch --measured adir --calset calibration.cst --log calibration.cal"), 2);
    EXPECT_NE(errors.find("Cannot read file: it is a folder\nFile \"adir\""), std::string::npos) << errors;
    // The folder "nowhere" does not exist, so neither the saved parameters nor the log could be
    // written there; both are refused at the start and not after the passes.
    EXPECT_EQ(run(std::string(kExample) + " --save-params nowhere/reached.par"), 2);
    EXPECT_EQ(run("--batch calibration.bch --measured measured.dat --calset calibration.cst --log nowhere/c.cal"), 2);
    EXPECT_EQ(run(std::string(kExample) + " --loop"), 2);

    // Inputs that cannot be read or do not fit together are refused as well.
    const std::string batch = read("calibration.bch");
    std::string folderAsDrivers = batch;
    // 13 is the length of "doubled-n.drr". Seen from the scratch folder, "../calibration" is that
    // folder itself, so the path exists but is not a file.
    folderAsDrivers.replace(folderAsDrivers.find("doubled-n.drr"), 13, "../calibration");
    std::ofstream(mFolder / "calibration.bch", std::ios::binary) << folderAsDrivers;
    EXPECT_EQ(run(kExample), 2);
    EXPECT_NE(errors.find("the driver file is a folder, not a file."), std::string::npos) << errors;
    std::ofstream(mFolder / "calibration.bch", std::ios::binary) << batch;
    const std::string measured = read("measured.dat");
    std::ofstream(mFolder / "measured.dat", std::ios::binary) << measured << "1, 1000, Cf, abc\n";
    EXPECT_EQ(run(kExample), 2);
    EXPECT_NE(errors.find("measured.dat"), std::string::npos) << errors;
    std::ofstream(mFolder / "measured.dat", std::ios::binary) << measured;
    // The second line asks for Cr under number 3, for which measured.dat holds no measurement. The
    // files themselves can be read; it is the combination that is refused.
    std::ofstream(mFolder / "calibration.cst", std::ios::binary) << "1, Cf, gf, -200, 1E-9\n3, Cr, gr, -50, 1E-9\n";
    EXPECT_EQ(run(kExample), 2);
    EXPECT_NE(errors.find("No measurement found for state variable, Cr. Run aborted."), std::string::npos) << errors;
    // Checked once for all the refusals above, and before the run below, which gets past them and
    // may write files.
    EXPECT_FALSE(exists("calibration.cal"));
    EXPECT_FALSE(exists("tempparfile.par"));

    // A gain so large that the first update changes the parameter's sign stops the calibration.
    std::ofstream(mFolder / "calibration.cst", std::ios::binary) << "1, Cf, gf, 1E9, 1E-9\n";
    EXPECT_EQ(run(kExample), 1);
    EXPECT_NE(errors.find("Parameter, gf, changed sign. Run aborted."), std::string::npos) << errors;
}

// Inputs refused only once the calibration has read its files still exit with 2 and write
// nothing: a device as a batch line's drivers, a treatment whose output cannot fit.
TEST_F(DravikCliProgram, RefusalsFoundAfterReadingTheFilesExitWithTwo)
{
    const std::string batch = read("calibration.bch");
    std::string deviceAsDrivers = batch;
    // /dev/zero can be opened and read without end, so being able to open the file is no
    // sufficient test; the kind of file has to be looked at.
    deviceAsDrivers.replace(deviceAsDrivers.find("doubled-n.drr"), 13, "/dev/zero");
    std::string outputCannotFit = batch;
    // Moves the end of a run from day 1095 to day 1000000000. The expected 5.9 TB then come to
    // roughly 5,900 bytes for each daily row.
    outputCannotFit.replace(outputCannotFit.find(", 1, 1095,"), 10, ", 1, 1000000000,");
    // Days 11 and 12 of the second treatment's drivers swapped.
    std::string drivers = read("doubled-n.drr");
    std::size_t day11 = 0;
    for (int line = 0; line < 12; ++line)
        day11 = drivers.find('\n', day11) + 1;
    const std::size_t day12 = drivers.find('\n', day11) + 1;
    const std::size_t day13 = drivers.find('\n', day12) + 1;
    const std::string line12 = drivers.substr(day12, day13 - day12);
    drivers.replace(day11, day13 - day11, line12 + drivers.substr(day11, day12 - day11));
    std::ofstream(mFolder / "swapped.drr", std::ios::binary) << drivers;
    std::string swappedDays = batch;
    swappedDays.replace(swappedDays.find("doubled-n.drr"), 13, "swapped.drr");
    const std::pair<std::string, std::string> cases[] = {
        {swappedDays,
         "the record at time 11 comes after the one at time 12, at line 13\nFile \"swapped.drr\", line 14: \"11 "},
        {deviceAsDrivers, "/dev/zero: the driver file is a device or other special file, not a file.\n"
                          "File \"calibration.bch\", line 3"},
        {outputCannotFit, "The output would take about 5.9 TB, but only "},
    };
    // Only the batch file differs between the cases, and each turn overwrites it completely, so
    // nothing has to be restored.
    for (const auto& [text, message] : cases) {
        std::ofstream(mFolder / "calibration.bch", std::ios::binary) << text;
        EXPECT_EQ(run(kExample), 2);
        EXPECT_NE(errors.find(message), std::string::npos) << errors;
        EXPECT_FALSE(exists("calibration.cal"));
        EXPECT_FALSE(exists("tempparfile.par"));
    }
}

TEST_F(DravikCliProgram, AModelFaultNamesItsProcessTreatmentAndTime)
{
    // A respiration optimum above its maximum gives a negative base to a fractional power.
    std::ifstream in(testing::sourcePath("examples/calibration/start.par"), std::ios::binary);
    // The parentheses around the first iterator are needed: without them the statement would
    // declare a function and not a string.
    std::string parameters((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search includes the padding and the full number, so the ASSERT below stops the test if
    // the layout of the file changes. The value goes from 35 to 55 in a text of the same length,
    // which leaves the columns as they were.
    const std::string optimum = "Resp opt temp             3.50000000000000E+001";
    const std::size_t at = parameters.find(optimum);
    ASSERT_NE(at, std::string::npos);
    parameters.replace(at, optimum.size(), "Resp opt temp             5.50000000000000E+001");
    std::ofstream(mFolder / "start.par", std::ios::binary) << parameters;
    // The changed file is well formed and passes the checks at the start, so this is a failure
    // during the run, with status 1, and not a refusal with status 2.
    EXPECT_EQ(run(std::string(kExample) + " --quiet"), 1);
    EXPECT_NE(errors.find("Invalid floating point operation in the equation of HR (Resp: temp response)\n"
                          "The run of treatment 1 from time 1 to 365 stopped at time 1 (days)."),
              std::string::npos)
        << errors;
}

TEST(CalibrationCommandLineHelp, TheReadmeHoldsTheExitStatusTableOfTheHelp)
{
    std::ifstream readme(testing::sourcePath("README.md"));
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    const std::string usage = calibrationUsageText();
    const std::size_t table = usage.find("Exit status:\n");
    ASSERT_NE(table, std::string::npos);
    // Takes everything from the heading to the end of the usage text, so the table has to stay the
    // last part of it; text added behind it would be looked for in the README too.
    std::istringstream rows(usage.substr(table));
    int count = 0;
    // Each row has to stand in the README as a complete line indented by four spaces.
    for (std::string row; std::getline(rows, row); ++count)
        EXPECT_NE(text.find("\n    " + row + "\n"), std::string::npos) << row;
    // The heading is counted too: 7 is "Exit status:" and six lines below it. The count has to be
    // changed together with the table.
    EXPECT_EQ(count, 7);
}

// Every file the calibration writes is compared with every file it reads, through links too;
// an overlap is refused with both roles named, before anything is written.
TEST_F(DravikCliProgram, AnOutputThatIsAnInputIsRefusedAndTheInputKept)
{
    // The two links need different recognition. A symbolic link leads to the other path when
    // followed, while a hard link is a second name with nothing to follow, so only the identity of
    // the file itself gives it away.
    fs::create_symlink("measured.dat", mFolder / "measured-link.dat");
    fs::create_hard_link(mFolder / "calibration.cst", mFolder / "set-link.cst");
    const std::string batch = read("calibration.bch");
    const std::string set = read("calibration.cst");
    const std::string measured = read("measured.dat");
    const std::string parameters = read("start.par");
    const std::pair<std::string, std::string> cases[] = {
        {"--log calibration.bch", "The calibration log \"calibration.bch\" is the same file as the batch file"},
        {"--log measured-link.dat", "is the same file as the measured data file \"measured.dat\""},
        {"--log set-link.cst", "is the same file as the calibration set file \"calibration.cst\""},
        {"--log start.par", "is the same file as the parameter file of batch line 2"},
        {"--log other.cal --save-params start.par",
         "The file for the parameters reached \"start.par\" is the same file as the parameter file of batch line 2"},
    };
    for (const auto& [log, message] : cases) {
        EXPECT_EQ(run("--batch calibration.bch --measured measured.dat --calset calibration.cst " + log), 2) << log;
        EXPECT_NE(errors.find(message), std::string::npos) << errors;
    }
    // A batch line whose output is another line's driver file.
    fs::create_hard_link(mFolder / "doubled-n.drr", mFolder / "drivers_t1.out");
    std::string drivesOther = batch;
    drivesOther.replace(drivesOther.find("site_t1.out"), 11, "drivers_t1.out");
    std::ofstream(mFolder / "other.bch", std::ios::binary) << drivesOther;
    EXPECT_EQ(run("--batch other.bch --measured measured.dat --calset calibration.cst --log c.cal"), 2);
    EXPECT_NE(errors.find("The output file of batch line 2 \"drivers_t1.out\" is the same file as the driver file "
                          "of batch line 3 \"doubled-n.drr\""),
              std::string::npos)
        << errors;
    EXPECT_EQ(read("calibration.bch"), batch);
    EXPECT_EQ(read("calibration.cst"), set);
    EXPECT_EQ(read("measured.dat"), measured);
    EXPECT_EQ(read("start.par"), parameters);
    EXPECT_EQ(read("drivers_t1.out"), read("doubled-n.drr"));
    EXPECT_FALSE(exists("tempparfile.par"));
    EXPECT_FALSE(exists("c.cal"));
}

// The summary follows the passes on standard output, errors alone go to standard error, and a
// line of the set held back by a gain of 0 is named.
TEST_F(DravikCliProgram, TheSummaryGoesWithThePassesAndUnusedSetLinesAreNamed)
{
    // Appends a third line to the set and leaves the two before it in use. It ends in a carriage
    // return and line feed, which the reader has to cope with.
    std::ofstream(mFolder / "calibration.cst", std::ios::binary | std::ios::app) << "1, Cr, alambdaR, 0, 1E-9\r\n";
    ASSERT_EQ(run(kExample), 0) << errors;
    EXPECT_EQ(errors, "");
    // starts_with pins the order: the note on the unused line is the very first output, directly
    // followed by the first pass.
    EXPECT_TRUE(output.starts_with("calibration.cst, line 3: alpha is 0, so the calibration does not use this line.\n"
                                   "Pass 1: largest change "))
        << output;
    EXPECT_NE(output.find("\nCalibration done: 1 pass; "), std::string::npos) << output;
    // The two positions are equal if the name does not occur at all, or if its first mention has
    // ", 0" behind it as in the set's own line. A list of results that came first, with "alambdaR
    // = ", would make them differ.
    EXPECT_EQ(output.find("alambdaR"), output.find("alambdaR, 0")); // not among the parameters calibrated
}

// The outputs are checked against each other, and every output's folder, before anything is
// written: an old log stays as it was and no working parameter file appears.
TEST_F(DravikCliProgram, OutputsThatAreOneFileOrHaveNoFolderAreRefusedBeforeAnythingIsWritten)
{
    // Stands in for the log of an earlier calibration; a run that opened its log before finishing
    // the checks would empty it.
    std::ofstream(mFolder / "calibration.cal", std::ios::binary) << "the last calibration's log\n";
    std::string missingFolder = read("calibration.bch");
    missingFolder.replace(missingFolder.find("doubled-n_t2.out"), 16, "nowhere/doubled-n_t2.out");
    std::ofstream(mFolder / "missing.bch", std::ios::binary) << missingFolder;
    const std::string batchCalls = "--measured measured.dat --calset calibration.cst --log calibration.cal";
    const std::pair<std::string, std::string> cases[] = {
        {std::string(kExample) + " --save-params calibration.cal",
         "The file for the parameters reached \"calibration.cal\" is the same file as the calibration log "
         "\"calibration.cal\"; one would overwrite the other. Nothing was written."},
        {std::string(kExample) + " --save-params ./tempparfile.par",
         "The working parameter file \"tempparfile.par\" is the same file as the file for the parameters reached "
         "\"./tempparfile.par\""},
        {"--batch calibration.bch --measured measured.dat --calset calibration.cst --log site_t1.out",
         "The output file of batch line 2 \"site_t1.out\" is the same file as the calibration log \"site_t1.out\""},
        {"--batch missing.bch " + batchCalls,
         "nowhere/doubled-n_t2.out: the output file's folder, nowhere, does not exist.\nFile \"missing.bch\", line 3"},
    };
    for (const auto& [arguments, message] : cases) {
        EXPECT_EQ(run(arguments), 2) << arguments;
        EXPECT_NE(errors.find(message), std::string::npos) << errors;
        EXPECT_EQ(read("calibration.cal"), "the last calibration's log\n");
        EXPECT_FALSE(exists("tempparfile.par"));
        // The output file of the first treatment is missing as well, so no treatment was run
        // before the refusal.
        EXPECT_FALSE(exists("site_t1.out"));
    }
}

// A loop cut off by --max-passes before the stop criterion was met says so and exits with a
// status of its own, so that a script does not take it for a calibration that converged.
TEST_F(DravikCliProgram, ALoopEndedByMaxPassesBeforeTheCriterionSaysSo)
{
    // A single pass from the starting parameters changes them by far more than 0.0001 %, so the
    // limit of passes ends the loop first. With --quiet the notice goes to standard error, so it
    // is not lost.
    EXPECT_EQ(run(std::string(kExample) + " --loop --stop-criterion 0.0001 --max-passes 1 --quiet"), 3) << errors;
    EXPECT_NE(errors.find("1 pass without meeting the stop criterion: the largest change of the last pass was "),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find(" %, the criterion 0.0001 %; the log is calibration.cal"), std::string::npos) << errors;
    EXPECT_EQ(run(std::string(kExample) + " --loop --stop-criterion 0.0001 --max-passes 1"), 3) << errors;
    // Without --quiet the summary follows the passes on standard output.
    EXPECT_EQ(errors, "");
    EXPECT_NE(output.find("\nCalibration ended after 1 pass without meeting the stop criterion: "), std::string::npos)
        << output;
    EXPECT_NE(output.find(" %, the criterion 0.0001 %.\nParameters:\n"), std::string::npos) << output;
}

// Ctrl-C, or SIGTERM as a cluster's scheduler sends it, ends the loop after the treatment run
// in progress; the parameters saved are those of the last complete pass, never a mix of two.
TEST_F(DravikCliProgram, AnInterruptionEndsTheLoopAndSavesTheLastCompletePass)
{
    // The statuses follow the shell's convention of 128 plus the signal's number: 128 + 2 for
    // SIGINT and 128 + 15 for SIGTERM.
    const std::pair<const char*, int> signals[] = {{"INT", 130}, {"TERM", 143}};
    for (const auto& [signal, status] : signals) {
        // A stop criterion of 0 repeats passes until the user stops them.
        EXPECT_EQ(run(std::string(kExample) + " --loop --stop-criterion 0 --save-params reached.par",
                      std::string("timeout --preserve-status -s ") + signal + " 1 "),
                  status)
            << errors;
        EXPECT_NE(errors.find("Calibration interrupted by "), std::string::npos) << errors;
        EXPECT_EQ(read("calibration.cal").substr(0, 9), "Treatment");
        const std::size_t lastPass = output.rfind("\nPass ");
        // How many passes fit into the second depends on the machine. If none was completed, the
        // saved file must hold the starting parameters, and there is no pass line to compare it
        // with.
        if (lastPass == std::string::npos) {
            EXPECT_NE(output.find("reached.par holds the parameters at the start: no pass was complete."),
                      std::string::npos)
                << output;
            continue;
        }
        // Cuts the number out of the last pass line: 6 is the length of "\nPass ", and the text
        // runs to the colon. With the match at 100 and the colon at 108 the length is 108 - 100 -
        // 6 = 2 digits. The interruption itself falls in the pass after it.
        const std::string pass = output.substr(lastPass + 6, output.find(':', lastPass) - lastPass - 6);
        EXPECT_NE(errors.find(" in pass " + std::to_string(std::stoi(pass) + 1) + ".\n"), std::string::npos) << errors;
        EXPECT_NE(output.find("reached.par holds the parameters reached at the end of pass " + pass
                              + ", the last complete pass."),
                  std::string::npos)
            << output;
        // The summary's values are those saved, and the treatments' own files those of the same pass.
        EXPECT_NE(output.find("The parameters, tempparfile.par and the treatments' output files are those of the end "
                              "of pass " + pass + ", the last complete pass."),
                  std::string::npos)
            << output;
        startModel();
        double residual = 0;
        ReadParamFile((mFolder / "reached.par").string(), ModelDef.numparam, ParamArray, residual, StateArray,
                      ModelDef.numstate);
        // The search for the end starts one character on, because lastPass points at the line feed
        // before the line and would otherwise find that one.
        const std::string passLine = output.substr(lastPass, output.find('\n', lastPass + 1) - lastPass);
        for (const char* symbol : {"gf", "gr"}) {
            const double value = ParamArray[GetArrayIndex(TArrayKind::akParameter, symbol)].value;
            // The value read back from reached.par is formatted with G15 and compared as text, so
            // the saved file, the pass line and the summary have to agree in every digit shown.
            // Values from a pass cut short would differ.
            EXPECT_NE(passLine.find(std::string(symbol) + " = " + G15(value).str()), std::string::npos)
                << passLine << ' ' << symbol << ' ' << G15(value).str();
            EXPECT_NE(output.find(std::string(symbol) + ": start "), std::string::npos) << output;
            EXPECT_NE(output.find(", reached " + G15(value).str() + "\n"), std::string::npos) << output;
        }
    }
}

} // namespace
} // namespace kestrin
