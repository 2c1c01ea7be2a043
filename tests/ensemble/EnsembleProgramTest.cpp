// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble from the outside: its refusals before anything is written, and results that
// are the same bytes whatever the workers, the slices or an interruption.
#include "engine/ModelStartUp.h"
#include "ensemble/EnsembleCreation.h"
#include "ensemble/MemberResult.h"
#include "ensemble/MemberRunner.h"
#include "ensemble/MembersToRun.h"
#include "ensemble/ResultStore.h"
#include "ensemble/RangesFile.h"
#include "model/stypes.h"
#include "tests/support/EnsembleCommandTest.h"
#include "tests/support/ForestSite.h"
#include "tests/support/UdunitsReader.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// The fixture drives the program through shell commands run by ensemble(), which returns the exit
// status and leaves the standard output in out.txt and the messages in mErrors. Most tests build a
// folder with createArguments, run its members, and then compare the text of files or records.
// Library calls such as loadEnsembleFolder serve only to look into a folder the program made,
// except in the test of planEnsemble.
class EnsembleProgramTest : public testing::EnsembleCommandTest {
protected:
    EnsembleProgramTest() : EnsembleCommandTest("kestrin-ensemble") {}

    void SetUp() override
    {
        EnsembleCommandTest::SetUp();
        // One line gives bounds alone, the other the longer form with a distribution. With two
        // parameters and 8 base samples the Sobol design has 8 x (2 + 2) = 32 members. The slices,
        // counts and lists of missing members in the tests below all rest on that 32, so another
        // parameter here would change them.
        write("ranges.txt", "# the two parameters\nTas -2 2\nbIf 0.05 0.2 NA logunif\n");
    }

    // The folder and the ranges file are names under the test's own root; the example inputs come
    // from the source tree. The measures stand last, so a test can append further options. An
    // option given again takes the later value: "--base-samples 8" followed by " --base-samples 3"
    // is judged as 3.
    std::string createArguments(const std::string& folder, const std::string& ranges = "ranges.txt",
                                const std::string& measures = "--measure NepT@60 --measure Cf:mean@31-60") const
    {
        return "create " + path(folder) + " --params " + testing::sourcePath("examples/forest.par") + " --drivers "
               + testing::sourcePath("examples/forest.drr") + " --start 1 --stop 60 --ranges " + path(ranges)
               + " --method sobol --base-samples 8 --seed 7 --resamples 50 --series LAI " + measures;
    }

    // A shell command that prints how many records the folder's record files hold.
    static std::string countRecords(const std::string& folder)
    {
        // While no record file exists yet, cat fails silently and grep -c still prints 0, so the
        // text always is a number the polling loops can compare with -lt. grep's own exit status
        // is lost inside the $( ) where this is used.
        return "cat " + folder + "/results/*.rec 2>/dev/null | grep -c '^record '";
    }

    // The text of the member's record in the folder's record files.
    std::string recordOf(const std::string& folder, std::size_t member) const
    {
        // The folder is loaded afresh on each call, so the text is what the files hold now, also
        // after a run or an edit by hand.
        return loadEnsembleFolder(path(folder)).results().recordText(member);
    }

    // Replaces the first `from` after the member's head line in the record file holding it.
    void editRecord(const std::string& folder, std::size_t member, const std::string& from, const std::string& to) const
    {
        // The directory is walked in no particular order, so if two files hold a record of the
        // member, whichever comes first is edited. Call this while the member has one record.
        for (const auto& entry : fs::directory_iterator(path(folder + "/results"))) {
            std::string text = read(entry.path().string());
            // The newlines on both sides make the match exact: member 1 does not match the line of
            // member 12.
            const std::size_t head = text.find("\nmember " + std::to_string(member) + "\n");
            // When the head line is not in this file, npos is carried over and the search for the
            // text is skipped. Searching from the head line keeps the edit away from the records
            // of earlier members, though nothing stops it from reaching a later one if this record
            // lacks the text.
            const std::size_t at = head == std::string::npos ? head : text.find(from, head);
            if (at == std::string::npos)
                continue;
            // Opening the stream empties the file, which is harmless because its whole text was
            // read before. The rest of the file is written back byte for byte, checksum included,
            // so the record no longer agrees with it.
            std::ofstream(entry.path(), std::ios::binary) << text.replace(at, from.size(), to);
            return;
        }
        // A test whose edit did not take hold would go on to check an undamaged folder, so this
        // counts as a failure.
        ADD_FAILURE() << "no record of member " << member << " holds " << from;
    }

    // Joins what analyse writes into one string, each file under its name, so that one comparison
    // covers them all. As ensemble.nc is compared by its bytes too, nothing that differs between
    // two runs, such as a time of writing, may go into it.
    std::string results(const std::string& folder) const
    {
        std::string all;
        for (const char* name : {"indices.csv", "members.csv", "X.txt", "Y.txt", "ensemble.nc"})
            all += std::string(name) + ":\n" + read(path(folder + "/" + name));
        return all;
    }

};

// Each case must end with status 2, its own message, and neither the folder nor a half-made one
// left behind. The cases share the folder name "e", which works only because none of them creates
// it.
TEST_F(EnsembleProgramTest, CreateRefusesEachFaultBeforeWritingAnything)
{
    write("unknown.txt", "Tas -2 2\nNoSuch 1 2\n");
    write("reversed.txt", "Tas 2 -2\n");
    write("logzero.txt", "bIf 0 0.2 NA logunif\n");
    write("comma.txt", "Tas 0,5 2\n");
    // The example's driver file has two heading lines, names and units, and then one record a day.
    // The broken files keep the heading intact so that the records are what gets refused.
    const std::string drivers = read(testing::sourcePath("examples/forest.drr"));
    std::istringstream lines(drivers);
    std::string header;
    std::string records[3];
    std::getline(lines, header);
    header += "\n";
    std::string units;
    std::getline(lines, units);
    header += units + "\n";
    for (std::string& record : records)
        std::getline(lines, record);
    write("no-records.drr", header);
    // The records come in the order day 2, day 1, day 3, so the very second one goes back in time.
    write("out-of-order.drr", header + records[1] + "\n" + records[0] + "\n" + records[2] + "\n");
    // An ordinary open of a FIFO for reading waits until something opens it for writing. Nothing
    // ever does here, so a program that opened it before looking at its type would hang instead of
    // failing.
    ASSERT_EQ(::mkfifo(path("fifo.drr").c_str(), 0600), 0);
    // A plain file used as the parent folder in "a-file/e" makes the creation fail with the
    // system's "Not a directory".
    write("a-file", "");
    // The path is put in as it stands, not taken relative to the test's root, so that /dev/zero
    // can be given as well as files of the test.
    auto withDrivers = [&](const std::string& file) {
        std::string arguments = createArguments("e");
        const std::string examples = testing::sourcePath("examples/forest.drr");
        return arguments.replace(arguments.find(examples), examples.size(), file);
    };
    // The example's drivers with the records of days 2 and 3 swapped.
    std::size_t day2 = 0;
    for (int line = 0; line < 3; ++line)
        day2 = drivers.find('\n', day2) + 1;
    const std::size_t day3 = drivers.find('\n', day2) + 1;
    const std::size_t day4 = drivers.find('\n', day3) + 1;
    write("swapped.drr", drivers.substr(0, day2) + drivers.substr(day3, day4 - day3) + drivers.substr(day2, day3 - day2)
                             + drivers.substr(day4));
    std::string swappedDrivers = createArguments("e");
    swappedDrivers.replace(swappedDrivers.find(testing::sourcePath("examples/forest.drr")),
                           testing::sourcePath("examples/forest.drr").size(), path("swapped.drr"));
    struct Case {
        std::string arguments;
        std::string message;
    };
    // Several values sit just past a limit: day 61 of a run to day 60, 3 base points where 4 are
    // needed, and the seed 18446744073709551616, which is 2^64 and one more than an unsigned
    // 64-bit number holds. The 1099511627776 base samples are 2^40, a power of two, so only the
    // memory check can object to them.
    const Case cases[] = {
        {createArguments("e", "comma.txt"), "\"0,5\" is not a number: a bound takes a decimal point, as in \"0.5\""},
        {createArguments("e", "ranges.txt", "--measure NepT@1.5"), "no output line of the run falls on its day"},
        {createArguments("e", "ranges.txt", "--measure NepT@60 --measure NepT@60"), "--measure: \"NepT@60\" is given twice."},
        {createArguments("e") + " --series Cf,Cf", "--series: \"Cf\" is given twice."},
        {withDrivers(path("no-records.drr")), "The driver file holds no driver records."},
        {withDrivers(path("out-of-order.drr")), "Driver records must follow each other in time"},
        {withDrivers(path("fifo.drr")), "the driver file is a named pipe, not a file."},
        {withDrivers("/dev/zero"), "the driver file is a device or other special file, not a file."},
        {createArguments("a-file/e"), "Cannot create the ensemble's folder: Not a directory"},
        {createArguments("e") + " --base-samples 3", "--base-samples 3: the estimators need at least 4 base points"},
        {createArguments("e") + " --base-samples 1099511627776", "of memory, more than half of this machine's"},
        {createArguments("e") + " --resamples 1000000000", "--resamples: \"1000000000\" is more than the largest, 100000."},
        {createArguments("e") + " --seed 18446744073709551616",
         "--seed: \"18446744073709551616\" is more than the largest, 18446744073709551615."},
        {createArguments("e") + " --method morris --trajectories 1", "--trajectories 1: the estimators need at least 2"},
        {createArguments("e") + " --method morris --trajectories 4 --levels 10000",
         "--levels: \"10000\" is more than the largest, 1000."},
        {createArguments("e") + " --method mc --size 1", "--size 1: the estimators need at least 2 members"},
        {createArguments("e", "unknown.txt"), "Unknown parameter symbol"},
        {createArguments("e", "reversed.txt"), "The lower bound must be below the upper bound"},
        {createArguments("e", "logzero.txt"), "A log-uniform range needs bounds above zero"},
        {createArguments("e", "ranges.txt", "--measure NoSuch@5"), "unknown symbol \"NoSuch\""},
        {createArguments("e", "ranges.txt", "--measure NepT@61"), "day outside the run (days 1 to 60)"},
        {createArguments("e") + " --time-step 0", "--time-step 0: the integrator time step must be greater than 0."}, // ostrel-cli's check
        {createArguments("e") + " --no-such-flag", "--no-such-flag"},
        {swappedDrivers, "the record at time 2 comes after the one at time 3, at line 4\nFile \"" + path("swapped.drr")
                             + "\", line 5: \"2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(ensemble(c.arguments), 2);
        EXPECT_NE(mErrors.find(c.message), std::string::npos) << mErrors;
        EXPECT_FALSE(fs::exists(path("e")));
        // The folder is built under a name containing "e.writing" before it gets its own, so a
        // refusal must clear that one away too.
        for (const auto& entry : fs::directory_iterator(mRoot))
            EXPECT_EQ(entry.path().filename().string().find("e.writing"), std::string::npos) << entry.path();
    }
    // A disk that fills while the folder is made (here a limit on the size of files) leaves no
    // half-made folder, and says so in the project's words.
    EXPECT_EQ(ensemble(createArguments("e"), "trap '' XFSZ; ulimit -f 1000; "), 2);
    // Passing the limit raises SIGXFSZ, which by default ends the process. The trap makes the
    // shell ignore it, the program inherits that, and the write fails with an error it can report
    // and clean up after.
    EXPECT_NE(mErrors.find("Cannot copy the driver file: File too large"), std::string::npos) << mErrors;
    EXPECT_FALSE(fs::exists(path("e")));
    for (const auto& entry : fs::directory_iterator(mRoot))
        EXPECT_EQ(entry.path().filename().string().find("e.writing"), std::string::npos) << entry.path();

    // The folder is made whole or not at all; an empty one in its place is taken.
    fs::create_directories(path("e"));
    // The number of base samples is only warned about, so the status is 0 although mErrors holds
    // text. Six base samples and two parameters give 6 x (2 + 2) = 24 members.
    EXPECT_EQ(ensemble(createArguments("e") + " --base-samples 6"), 0) << mErrors;
    EXPECT_NE(mErrors.find("--base-samples 6 is not a power of two"), std::string::npos) << mErrors;
    EXPECT_NE(read(path("out.txt")).find("24 members of 2 factors (2 parameters), about "), std::string::npos)
        << read(path("out.txt"));
    EXPECT_TRUE(fs::exists(path("e/ensemble.txt")));
    EXPECT_EQ(ensemble(createArguments("e", "unknown.txt")), 2);
    EXPECT_NE(mErrors.find("line 2"), std::string::npos) << mErrors;
    EXPECT_NE(mErrors.find("NoSuch"), std::string::npos) << mErrors;
}

// Six folders are made from the same arguments and seed, and each is brought to 32 results by a
// different route. After analyse, the files of all six must be equal; "one", run by a single
// worker without a break, is the reference.
TEST_F(EnsembleProgramTest, ResultsAreTheSameBytesWhateverTheWorkersSlicesOrAnInterruption)
{
    for (const char* folder : {"one", "two", "sliced", "stopped", "killed", "overlapped"})
        ASSERT_EQ(ensemble(createArguments(folder)), 0) << mErrors;
    EXPECT_EQ(read(path("one/design.txt")), read(path("two/design.txt")));

    ASSERT_EQ(ensemble("run " + path("one") + " --jobs 1 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("two") + " --jobs 2 --quiet"), 0) << mErrors;
    // The two slices hold 4 and 8 members, so 12 are done and 20 missing: 1-16 and 21-24. Status
    // prints that list in the form --members takes, and the run further down gives it back
    // unchanged.
    ASSERT_EQ(ensemble("run " + path("sliced") + " --members 17-20,25-32 --jobs 2 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("status " + path("sliced")), 0);
    EXPECT_NE(read(path("out.txt")).find("20 missing"), std::string::npos) << read(path("out.txt"));
    EXPECT_NE(read(path("out.txt")).find("Missing members (--members): 1-16,21-24\n"), std::string::npos);
    EXPECT_EQ(ensemble("analyse " + path("sliced")), 1); // refused while members are missing
    ASSERT_EQ(ensemble("run " + path("sliced") + " --members 1-16,21-24 --jobs 1 --quiet"), 0) << mErrors;

    // Stopped with SIGTERM once a few members are stored, then run again.
    const std::string stopped = path("stopped");
    // The run goes to the background, and the loop looks every 0.01 s until three records are
    // stored. The signal then lands after some results exist and, with one worker and 32 members,
    // well before the end. The status that wait reports goes to a file because system() sees only
    // that of the whole script.
    const std::string script = "cd " + mRoot.string() + " && (" + OSTREL_ENSEMBLE + " run " + stopped
                               + " --jobs 1 --quiet & pid=$!; while [ $(" + countRecords(stopped) + ") -lt 3 ]; do sleep 0.01; done;"
                               + " kill -TERM $pid; wait $pid; echo $? > " + path("stop-status") + ")";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(read(path("stop-status")), "143\n"); // as ostrel-cli: 128 + SIGTERM
    ASSERT_EQ(ensemble("status " + stopped), 0);
    // Had all 32 members been done before the signal, the second run would have nothing to
    // continue and the comparison would prove nothing about an interruption.
    EXPECT_EQ(read(path("out.txt")).find("32 done"), std::string::npos) << read(path("out.txt"));
    ASSERT_EQ(ensemble("run " + stopped + " --jobs 2 --quiet"), 0) << mErrors;

    // Killed outright: its workers stop after their members in progress, and nothing they were
    // writing is taken for a result.
    const std::string killed = path("killed");
    // SIGKILL cannot be caught, so the program gets no chance to tidy up or to tell its workers.
    // The closing "true" drops the status wait gives for a killed process, which would otherwise
    // make system() report a failure.
    const std::string killScript = "cd " + mRoot.string() + " && (" + OSTREL_ENSEMBLE + " run " + killed
                                   + " --jobs 2 --quiet & pid=$!; while [ $(" + countRecords(killed) + ") -lt 4 ]; do sleep 0.01; done;"
                                   + " kill -KILL $pid; wait $pid; true)";
    ASSERT_EQ(std::system(killScript.c_str()), 0);
    // Only the killed process was waited for, not its workers. This run may therefore start while
    // they still finish a member, and the result must be the same even so.
    ASSERT_EQ(ensemble("run " + killed + " --jobs 2 --quiet"), 0) << mErrors;

    // Two runs at once over overlapping slices: each process appends to files of its own, and
    // either record of a member run twice is taken.
    const std::string overlapped = path("overlapped");
    // The slices share members 9 to 20, so up to 12 members are run by both. The first run is in
    // the background and the second in front; wait then holds the script until the first has ended
    // too, and passes on its status.
    const std::string twoRuns = std::string(OSTREL_ENSEMBLE) + " run " + overlapped + " --members 1-20 --jobs 2 --quiet & "
                                + OSTREL_ENSEMBLE + " run " + overlapped + " --members 9-32 --jobs 2 --quiet; wait $!";
    ASSERT_EQ(std::system(twoRuns.c_str()), 0);
    ASSERT_EQ(ensemble("status " + overlapped), 0);
    EXPECT_NE(read(path("out.txt")).find("32 done, 0 failed, 0 missing"), std::string::npos) << read(path("out.txt"));

    for (const char* folder : {"one", "two", "sliced", "stopped", "killed", "overlapped"})
        ASSERT_EQ(ensemble("analyse " + path(folder)), 0) << folder << mErrors;

    // A changed input would mix two ensembles in one: refused, naming the file.
    std::ofstream(path("two/params.par"), std::ios::app) << "\n";
    // One added newline is enough for the refusal, although it changes no parameter. The file is
    // edited only after "two" was analysed, so the results compared below are already written.
    EXPECT_EQ(ensemble("run " + path("two") + " --quiet"), 2);
    EXPECT_NE(mErrors.find("The file changed after the ensemble was made"), std::string::npos) << mErrors;
    EXPECT_NE(mErrors.find("params.par"), std::string::npos) << mErrors;
    EXPECT_EQ(ensemble("run " + path("one") + " --tell"), 2);
    EXPECT_NE(mErrors.find("--tell and --generation are a fit's"), std::string::npos) << mErrors;
    const std::string expected = results("one");
    // Makes sure the reference holds a real index, so that the comparisons are not between texts
    // that are equal because they are empty.
    EXPECT_NE(expected.find("NepT@60,Tas,sobol,S1,"), std::string::npos) << expected;
    EXPECT_EQ(results("two"), expected);
    EXPECT_EQ(results("sliced"), expected);
    EXPECT_EQ(results("stopped"), expected);
    EXPECT_EQ(results("killed"), expected);
    EXPECT_EQ(results("overlapped"), expected);

    // The series file: every member over every output line, and the quantiles beside them.
    int nc = 0;
    ASSERT_EQ(nc_open(path("one/ensemble.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
    int dimension = 0;
    std::size_t length = 0;
    ASSERT_EQ(nc_inq_dimid(nc, "realization", &dimension), NC_NOERR);
    nc_inq_dimlen(nc, dimension, &length);
    EXPECT_EQ(length, 32u);
    ASSERT_EQ(nc_inq_dimid(nc, "time", &dimension), NC_NOERR);
    nc_inq_dimlen(nc, dimension, &length);
    // Days 1 to 60 give 61 output lines, one more than the number of days.
    EXPECT_EQ(length, 61u);
    // Each member a row (realization before time), as a stored result holds it.
    int variable = 0;
    ASSERT_EQ(nc_inq_varid(nc, "LAI", &variable), NC_NOERR);
    int dimensions[2] = {};
    // netCDF lists a variable's dimensions from the slowest varying to the fastest, so the first
    // being realization means that the values of one member lie side by side.
    ASSERT_EQ(nc_inq_vardimid(nc, variable, dimensions), NC_NOERR);
    char name[NC_MAX_NAME + 1] = {};
    nc_inq_dimname(nc, dimensions[0], name);
    EXPECT_STREQ(name, "realization");
    // Members count from 1 and series from 0: this is member 5 and its first series, LAI, the only
    // one asked for.
    const std::optional<MemberSeries> member = loadMemberSeries(loadEnsembleFolder(path("one")), 5, 0);
    ASSERT_TRUE(member && member->values.size() == 61);
    std::vector<double> row(61);
    // Indices in the file count from 0, so member 5 is row 4. One row of 61 times is read.
    const std::size_t start[] = {4, 0};
    const std::size_t count[] = {1, 61};
    ASSERT_EQ(nc_get_vara_double(nc, variable, start, count, row.data()), NC_NOERR);
    // The numbers are compared exactly, with no tolerance: any rounding on the way from the record
    // to the netCDF file fails here.
    EXPECT_EQ(row, member->values);
    // Every variable's units as a CF reader takes them, the model's own text beside them.
    const testing::UdunitsReader udunits;
    int variables = 0;
    nc_inq_nvars(nc, &variables);
    for (int v = 0; v < variables; ++v) {
        nc_inq_varname(nc, v, name);
        std::size_t size = 0;
        // Asking for the length fails when a variable has no units. Only realization may go
        // without; any other name reaching this branch fails the test.
        if (nc_inq_attlen(nc, v, "units", &size) != NC_NOERR) {
            EXPECT_STREQ(name, "realization"); // a number, no quantity
            continue;
        }
        // nc_get_att_text adds no closing zero, so the string is made to the attribute's length
        // first and the text is read into it.
        std::string units(size, ' ');
        nc_get_att_text(nc, v, "units", units.data());
        EXPECT_TRUE(udunits.parses(units)) << name << ": " << units;
    }
    for (const char* series : {"LAI", "LAI_quantile"}) {
        ASSERT_EQ(nc_inq_varid(nc, series, &variable), NC_NOERR);
        // The buffer starts filled with zeros, which ends the text wherever the attribute stops.
        char units[64] = {};
        ASSERT_EQ(nc_get_att_text(nc, variable, "units", units), NC_NOERR);
        // Parsing alone would also accept a unit of the wrong size. Converting 1 to the plain
        // number 1 shows that the unit has no dimension and a factor of exactly one.
        EXPECT_EQ(udunits.convert(1.0, units, "1"), 1.0) << units; // square metres of leaf per square metre
        char modelUnits[64] = {};
        ASSERT_EQ(nc_get_att_text(nc, variable, "model_units", modelUnits), NC_NOERR);
        EXPECT_STREQ(modelUnits, "m2 leaf m-2 ground");
    }
    nc_close(nc);
}

// Runs a Latin hypercube of 40 members with one measure that depends on the parameters and one
// that does not. It checks both the printed report and the rows of indices.csv.
TEST_F(EnsembleProgramTest, AnUncertaintyEnsembleGetsItsSpreadAndRankCorrelationsAndAConstantMeasureNoIndices)
{
    const std::string folder = path("lhs");
    ASSERT_EQ(ensemble("create " + folder + " --params " + testing::sourcePath("examples/forest.par") + " --drivers "
                       + testing::sourcePath("examples/forest.drr") + " --start 1 --stop 60 --ranges " + path("ranges.txt")
                       + " --method lhs --size 40 --seed 3 --measure NepT@60 --measure Tamax@60"),
              0)
        << mErrors;
    ASSERT_EQ(ensemble("run " + folder + " --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("analyse " + folder), 0) << mErrors;
    const std::string printed = read(path("out.txt"));
    EXPECT_NE(printed.find("NepT@60: mean "), std::string::npos) << printed;
    EXPECT_NE(printed.find(" over 40 members\n  quantiles  2.5 %: "), std::string::npos) << printed;
    // The Tas row must come directly below the table's heading, so the order of the rows is
    // checked along with their presence.
    EXPECT_NE(printed.find("PRCC        low       high\n  Tas "), std::string::npos) << printed; // Tas matters most
    // A driver: the same in every member, so there is nothing for indices to say.
    const std::size_t constant = printed.find("Tamax@60: mean ");
    // The position is the starting point of the searches below, so the test stops here if the
    // measure was not printed. Tamax is the second of the two measures, so a PRCC table found
    // after this point could only be its own.
    ASSERT_NE(constant, std::string::npos) << printed;
    EXPECT_NE(printed.find("sd 0 over 40 members\n  It hardly varies (coefficient of variation 0, below 1e-06)", constant),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("PRCC", constant), std::string::npos) << printed;

    const std::string indices = read(folder + "/indices.csv");
    // Rows about the measure as a whole leave the parameter field empty, hence the two commas. The
    // newline in front ties each match to the start of a row. The constant measure has a spread of
    // 0 and nan for both of its bounds.
    for (const char* row : {"\nNepT@60,,lhs,mean,", "\nNepT@60,,lhs,sd,", "\nNepT@60,,lhs,q0.025,", "\nNepT@60,,lhs,q0.975,",
                            "\nNepT@60,Tas,lhs,PRCC,", "\nNepT@60,bIf,lhs,PRCC,", "\nTamax@60,,lhs,sd,0,nan,nan\n"})
        EXPECT_NE(indices.find(row), std::string::npos) << row << '\n' << indices;
}

TEST_F(EnsembleProgramTest, AnEnsembleThatWouldNotFitTheFreeSpaceIsRefusedBeforeItsDesign)
{
    // This test calls planEnsemble in its own process instead of running the program, so it has to
    // start the model itself.
    startModel();
    EnsembleRequest request;
    request.folder = path("e");
    request.paramFile = testing::sourcePath("examples/forest.par");
    request.driverFile = testing::sourcePath("examples/forest.drr");
    request.startTime = 1;
    request.stopTime = 60;
    request.rangesText = "Tas -2 2\n";
    request.rangesName = "ranges.txt";
    request.setup.method = EnsembleMethod::Sobol;
    request.setup.baseSamples = 8;
    request.setup.measures = {"NepT@60"};
    request.setup.series = {"LAI"};
    // The second argument is the number of output lines each member gives, 61 for days 1 to 60.
    // With one parameter the design has 8 x (1 + 2) = 24 members.
    const CreatedEnsemble plan = planEnsemble(request, 61);
    EXPECT_EQ(plan.members, 24u);
    // The ensemble's folder holds its own copy of the driver file, so the estimate must be larger
    // than that file alone.
    EXPECT_GT(plan.bytes, fs::file_size(request.driverFile));
    // Series of a trillion lines a member: more than any disk holds.
    try {
        // Even at a single byte a number, 24 members of 10^12 lines would need 24 terabytes for
        // the one series. The refusal comes as an exception, and reaching the next line means the
        // plan was accepted.
        planEnsemble(request, 1'000'000'000'000);
        ADD_FAILURE() << "planned";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("24 members would take about "), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(" with their results, more than the "), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(path("e")));
}

// A single analysis gives the expected files. Then pairs of analyses write the same files at the
// same moment, four times over, and after each round every file must be whole and unchanged.
TEST_F(EnsembleProgramTest, TwoAnalysesAtOnceEachLeaveWholeFiles)
{
    ASSERT_EQ(ensemble(createArguments("e")), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("e") + " --jobs 2 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("analyse " + path("e")), 0) << mErrors;
    const std::string expected = results("e");
    // A scratch file of an analysis killed outright on this host (no process has this id).
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // A scratch file is named after its target, the host and the process id. The host matters
    // because an id can only be looked up on the machine it belongs to. The name is spelled out
    // twice since fs::exists needs the full path and write takes one under the test's root.
    const std::string leftover = path("e/ensemble.nc.writing-") + host + "-999999999";
    write("e/ensemble.nc.writing-" + std::string(host) + "-999999999", "half a file");
    for (int round = 0; round < 4; ++round) {
        const std::string analyse = std::string(OSTREL_ENSEMBLE) + " analyse " + path("e") + " > /dev/null";
        // Both analyses run in the background and are waited for one by one, the first status
        // being kept in a before the second wait replaces it. Each has an error file of its own,
        // so a failure shows which of the two it was.
        const std::string both = "(" + analyse + " 2>" + path("first.txt") + " & " + analyse + " 2>" + path("second.txt")
                                 + " & wait %1; a=$?; wait %2; echo $a $? > " + path("statuses") + ")";
        ASSERT_EQ(std::system(both.c_str()), 0);
        EXPECT_EQ(read(path("statuses")), "0 0\n") << read(path("first.txt")) << read(path("second.txt"));
        // Both analyses read the same records, so it does not matter whose file ends up in place.
        // A mixture of the two, or a file cut short, would differ from the expected text.
        EXPECT_EQ(results("e"), expected) << "round " << round;
    }
    // The leftover of the dead process must have been removed by the analyses, which is why their
    // scratch names carry enough to tell whose they were.
    EXPECT_FALSE(fs::exists(leftover));
    for (const auto& entry : fs::directory_iterator(path("e")))
        EXPECT_EQ(entry.path().filename().string().find(".writing"), std::string::npos) << entry.path();
}

// Status 2 stands for a request or folder that is refused, 1 for work that could not be completed,
// and 130 and 143 for a stop by SIGINT and SIGTERM, as 128 + 2 and 128 + 15.
TEST_F(EnsembleProgramTest, EachExitStatusMeansWhatTheHelpSays)
{
    EXPECT_EQ(ensemble("--help"), 0);
    const std::string help = read(path("out.txt"));
    for (const char* line : {"\n  0    ", "\n  1    ", "\n  2    ", "\n  130  ", "\n  143  "})
        EXPECT_NE(help.find(line), std::string::npos) << line << help;

    EXPECT_EQ(ensemble(""), 2);
    EXPECT_EQ(ensemble("status " + path("none")), 2);
    ASSERT_EQ(ensemble(createArguments("e")), 0) << mErrors;
    EXPECT_EQ(ensemble("analyse " + path("e")), 1); // its members have not run
    EXPECT_NE(mErrors.find("32 of 32 members have no result yet"), std::string::npos) << mErrors;

    // Ctrl-C stops after the members in progress.
    const std::string interrupt = "cd " + mRoot.string() + " && (" + OSTREL_ENSEMBLE + " run " + path("e")
                                  + " --jobs 1 --quiet & pid=$!; while [ -z \"$(find " + path("e")
                                  + "/results -name '*.rec' -size +0)\" ]; do sleep 0.01; done; kill -INT $pid; wait $pid; echo $? > "
                                  + path("stop-status") + ")";
    ASSERT_EQ(std::system(interrupt.c_str()), 0);
    EXPECT_EQ(read(path("stop-status")), "130\n");

    // A file analyse cannot write is a failure of the analysis, not a refused folder.
    ASSERT_EQ(ensemble("run " + path("e") + " --jobs 2 --quiet"), 0) << mErrors;
    // Puts a folder that is not empty where the file should go. No file can replace it, and unlike
    // a withdrawn permission this also holds when the tests run as root.
    fs::create_directories(path("e/indices.csv/taken"));
    EXPECT_EQ(ensemble("analyse " + path("e")), 1);
    EXPECT_NE(mErrors.find("indices.csv"), std::string::npos) << mErrors;
}

// A result copied from another ensemble, one member's record passed off as another's and a
// flipped digit are each refused, named by status, and run again by run, also for one member.
TEST_F(EnsembleProgramTest, ACopiedAForeignAndADamagedResultAreMissingAndRunAgain)
{
    ASSERT_EQ(ensemble(createArguments("one")), 0) << mErrors;
    ASSERT_EQ(ensemble(createArguments("e")), 0) << mErrors;
    // The same design and seed but another day for the first measure makes this a different
    // ensemble, although its records look alike and carry valid checksums.
    ASSERT_EQ(ensemble(createArguments("other", "ranges.txt", "--measure NepT@59 --measure Cf:mean@31-60")), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("one") + " --jobs 2 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("e") + " --members 1-16 --jobs 2 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("other") + " --members 17-32 --jobs 1 --quiet"), 0) << mErrors;

    // The prefix keeps a copied file from meeting one of the same name, which would make copy_file
    // throw. The names still end in .rec, so they are read as record files.
    for (const auto& entry : fs::directory_iterator(path("other/results")))
        fs::copy_file(entry.path(), path("e/results/copied-" + entry.path().filename().string()));
    editRecord("e", 5, "measures ", "measures 1"); // a digit more in its first measure
    const std::string three = recordOf("e", 3);
    std::string asNine = three;
    // Both texts are 9 characters long, newline included. The checksum in the record stays that of
    // member 3, so the altered head line no longer fits it.
    asNine.replace(asNine.find("member 3\n"), 9, "member 9\n");
    std::ofstream(path("e/results/copied-over.rec"), std::ios::binary) << asNine;

    ASSERT_EQ(ensemble("status " + path("e")), 0) << mErrors;
    const std::string said = read(path("out.txt"));
    // Members 1 to 16 were run here and member 5 was damaged, which leaves 15 done. Missing are
    // member 5 and the 16 copied ones. Member 9 counts as done: the false record beside its own
    // must not displace it.
    EXPECT_NE(said.find("32 members: 15 done, 0 failed, 17 missing"), std::string::npos) << said;
    EXPECT_NE(said.find("Missing members (--members): 5,17-32\n"), std::string::npos) << said;
    EXPECT_NE(said.find("member 5: results/"), std::string::npos) << said;
    EXPECT_NE(said.find("its checksum does not match its content"), std::string::npos) << said;
    EXPECT_NE(said.find("member 17: results/copied-"), std::string::npos) << said;
    EXPECT_NE(said.find("it is a result of another ensemble"), std::string::npos) << said;
    EXPECT_EQ(ensemble("analyse " + path("e")), 1);

    // One member asked for is run again, then the rest.
    ASSERT_EQ(ensemble("run " + path("e") + " --members 5 --jobs 1 --quiet"), 0) << mErrors;
    // The damaged record was not taken out by the test, so the new one has to win over it. Its
    // text equals that of the other folder's record, which shows that a record depends on the
    // set-up and the member, not on the folder or the moment it was run.
    EXPECT_EQ(recordOf("e", 5), recordOf("one", 5));
    ASSERT_EQ(ensemble("run " + path("e") + " --jobs 2 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("status " + path("e")), 0);
    EXPECT_NE(read(path("out.txt")).find("32 done, 0 failed, 0 missing"), std::string::npos) << read(path("out.txt"));
    for (std::size_t member = 1; member <= 32; ++member)
        EXPECT_EQ(recordOf("e", member), recordOf("one", member)) << member;
    ASSERT_EQ(ensemble("analyse " + path("e")), 0) << mErrors;
    ASSERT_EQ(ensemble("analyse " + path("one")), 0) << mErrors;
    EXPECT_EQ(results("e"), results("one"));
}

// The set-up is part of what the members' results belong to: an edit of it by hand, a checksum
// line deleted included, is refused by every command that reads the folder.
TEST_F(EnsembleProgramTest, ASetUpChangedAfterTheMembersRanIsRefused)
{
    ASSERT_EQ(ensemble(createArguments("e")), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("e") + " --members 1-4 --jobs 1 --quiet"), 0) << mErrors;
    const std::string setup = read(path("e/ensemble.txt"));
    // Takes out the whole line that starts with the given text, its newline included, from a fresh
    // copy of the set-up. If the text is not found, the check names it before erase throws for the
    // bad position.
    const auto without = [&](const std::string& line) {
        std::string text = setup;
        const std::size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        return text.erase(at, text.find('\n', at) + 1 - at);
    };
    std::string longer = setup;
    // The lengths 9 and 15 in these two edits are those of the texts searched for and must change
    // with them. Both edits leave a set-up that still reads well, one with a longer run and one
    // with another measure, so only the checksum can tell.
    longer.replace(longer.find("--stop 60"), 9, "--stop 800");
    std::string renamed = setup;
    renamed.replace(renamed.find("measure NepT@60"), 15, "measure LAI:max@1-60");
    struct Case {
        std::string text;
        std::string message;
    };
    // An edit, or the loss of the line for params.par, is caught by the set-up's own checksum.
    // Without that last checksum, whether deleted or cut off with half of the file, the set-up is
    // refused as well and not taken as unchecked.
    const Case cases[] = {
        {longer, "The set-up changed after the ensemble was made"},
        {renamed, "The set-up changed after the ensemble was made"},
        {without("checksum params.par"), "The set-up changed after the ensemble was made"},
        {without("setup-checksum"), "The set-up has no checksum line of its own"},
        {setup.substr(0, setup.size() / 2), "The set-up has no checksum line of its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every case writes a whole text made from the original, so the edits do not add up from
        // one case to the next.
        std::ofstream(path("e/ensemble.txt"), std::ios::binary) << c.text;
        for (const std::string& command : {"status " + path("e"), "run " + path("e") + " --quiet", "analyse " + path("e")}) {
            EXPECT_EQ(ensemble(command), 2) << command;
            EXPECT_NE(mErrors.find(c.message), std::string::npos) << command << mErrors;
            EXPECT_NE(mErrors.find("ensemble.txt"), std::string::npos) << mErrors;
        }
    }
    // With the original bytes back, the folder is accepted again and its four members still count.
    // The refused commands, run among them, have not touched the results.
    std::ofstream(path("e/ensemble.txt"), std::ios::binary) << setup;
    ASSERT_EQ(ensemble("status " + path("e")), 0) << mErrors;
    EXPECT_NE(read(path("out.txt")).find("4 done"), std::string::npos);
}

// A worker told to stop on its own, not through run, leaves members undone: run says how many
// and fails, and the next run does them.
TEST_F(EnsembleProgramTest, AWorkerStoppedBySigtermMakesRunSayMembersAreMissing)
{
    // Two-year members, 128 a worker: seconds of work, which the worker cannot end before it is stopped.
    std::string arguments = createArguments("e");
    // The default measures end at day 60 and so stay inside the longer run. With 64 base samples
    // the design has 64 x (2 + 2) = 256 members, shared by two workers.
    arguments.replace(arguments.find("--stop 60"), 9, "--stop 730");
    arguments.replace(arguments.find("--base-samples 8"), 16, "--base-samples 64");
    ASSERT_EQ(ensemble(arguments), 0) << mErrors;
    // pgrep -P lists the children of the run, and the first one found gets the signal while the
    // run itself gets none. The loop has no pause so as to catch the worker early. It also tests
    // for an empty answer, because the status of the pipeline is that of head, which succeeds with
    // nothing to print.
    const std::string script = "cd " + mRoot.string() + " && (" + OSTREL_ENSEMBLE + " run " + path("e")
                               + " --jobs 2 --quiet 2>" + path("run-err.txt") + " & pid=$!;"
                               + " until worker=$(pgrep -P $pid | head -n 1) && [ -n \"$worker\" ]; do :; done;"
                               + " kill -TERM $worker; wait $pid; echo $? > " + path("run-status") + ")";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(read(path("run-status")), "1\n");
    const std::string said = read(path("run-err.txt"));
    EXPECT_NE(said.find("A worker ended before its members were done: "), std::string::npos) << said;
    // How many members are missing depends on when the signal lands, so only the total of 256 is
    // checked.
    EXPECT_NE(said.find(" of 256 members are missing."), std::string::npos) << said;
    ASSERT_EQ(ensemble("status " + path("e")), 0);
    EXPECT_NE(read(path("out.txt")).find("Missing members"), std::string::npos) << read(path("out.txt"));
    ASSERT_EQ(ensemble("run " + path("e") + " --jobs 2 --quiet"), 0) << mErrors;
}

// A FIFO where a record file would be is refused at once, never waited on.
TEST_F(EnsembleProgramTest, AFifoInTheResultsIsIgnoredWithoutWaiting)
{
    ASSERT_EQ(ensemble(createArguments("e")), 0) << mErrors;
    // The name ends in .rec, so the FIFO is met by everything that goes through the record files.
    ASSERT_EQ(::mkfifo(path("e/results/waiting.rec").c_str(), 0600), 0);
    for (const std::string& command : {"status " + path("e"), "run " + path("e") + " --quiet", "analyse " + path("e")})
        EXPECT_NE(ensemble(command, "timeout 60 "), 124) << command; // timeout's status
    ASSERT_EQ(ensemble("status " + path("e")), 0);
    EXPECT_NE(read(path("out.txt")).find("results/waiting.rec: not a regular file; ignored"), std::string::npos);
    EXPECT_NE(read(path("out.txt")).find("32 done"), std::string::npos) << read(path("out.txt"));
}

TEST_F(EnsembleProgramTest, WithoutSlurmTheScriptsAreWrittenButNothingIsSubmitted)
{
    ASSERT_EQ(ensemble(createArguments("e")), 0) << mErrors;
    fs::create_directories(path("no-slurm"));
    // The folder is empty and is the whole search path, so no sbatch is found even on a machine
    // that has Slurm.
    const std::string noSlurm = "env PATH=" + path("no-slurm") + " ";

    // With --submit the absence of sbatch is a refusal, and it comes before any script is written.
    // Without it the same absence is only mentioned, and the scripts and the command to submit
    // them are produced.
    EXPECT_EQ(ensemble("slurm " + path("e") + " --tasks 3 --submit", noSlurm), 2);
    EXPECT_NE(mErrors.find("sbatch was not found"), std::string::npos) << mErrors;
    EXPECT_FALSE(fs::exists(path("e/slurm")));

    // Without --tasks, one member is timed here and kept; a quick ensemble is one task.
    ASSERT_EQ(ensemble("slurm " + path("e"), noSlurm), 0) << mErrors;
    const std::string said = read(path("out.txt"));
    EXPECT_NE(said.find("Member 1 took"), std::string::npos) << said;
    EXPECT_NE(said.find("No sbatch here"), std::string::npos) << said;
    // One task makes an array of the single index 0, and its slice covers all members, 1-32.
    // Member 1 may stay in it although it has a result already.
    EXPECT_NE(said.find("sbatch --parsable --array=0-0 " + path("e/slurm/array.sh") + " 0"), std::string::npos) << said;
    EXPECT_NE(read(path("e/slurm/array.sh")).find("slices=(\n  1-32\n)\n"), std::string::npos);
    const EnsembleFolder folder = loadEnsembleFolder(path("e"));
    EXPECT_TRUE(hasCompleteResult(folder, 1));
    EXPECT_FALSE(hasCompleteResult(folder, 2));
    EXPECT_TRUE(fs::exists(path("e/slurm/gather.sh")));
}

// Takes the printed ranges file as a user would, by uncommenting its lines, and checks that
// --vary-all draws up as many ranges from the same parameters.
TEST_F(EnsembleProgramTest, ParametersPrintARangesFileToUncommentAndVaryAllUsesTheSameRanges)
{
    ASSERT_EQ(ensemble("parameters --params " + testing::sourcePath("examples/forest.par")), 0) << mErrors;
    std::string printed = read(path("out.txt"));
    std::string uncommented;
    std::size_t zeros = 0;
    for (std::size_t pos = 0; pos < printed.size();) {
        const std::size_t end = printed.find('\n', pos);
        std::string line = printed.substr(pos, end - pos);
        pos = end + 1;
        // A percentage around 0 gives a range of no width, whose lower bound is not below the
        // upper one. Such parameters stay commented out and are only counted. Of the other comment
        // lines, all but the headings lose their "# " and become ranges.
        if (line.find(": no range around 0") != std::string::npos)
            ++zeros;
        else if (line.rfind("# ", 0) == 0 && line.find("# symbol") == std::string::npos && line.find("# Ranges") == std::string::npos)
            line = line.substr(2);
        uncommented += line + "\n";
    }
    const auto ranges = parseRanges(uncommented, "printed");
    // Every parameter must turn up once, either with a range or as one without, which makes 112
    // together.
    EXPECT_EQ(ranges.size() + zeros, 112u);
    for (const ParameterRange& range : ranges)
        if (range.symbol == "aNf") {
            // The bounds are 20 % either side of 1.2: 1.2 x 0.8 = 0.96 and 1.2 x 1.2 = 1.44. They
            // are compared exactly, so the printed text must read back as these very numbers.
            EXPECT_EQ(range.first, 0.96);
            EXPECT_EQ(range.second, 1.44);
        }

    ASSERT_EQ(ensemble("create " + path("all") + " --params " + testing::sourcePath("examples/forest.par") + " --drivers "
                       + testing::sourcePath("examples/forest.drr") + " --start 1 --stop 30 --vary-all 20 --method mc"
                       + " --size 3 --measure NepT@30"),
              0)
        << mErrors;
    EXPECT_EQ(parseRanges(read(path("all/ranges.txt")), "all").size(), ranges.size());
    EXPECT_EQ(ensemble("run " + path("all") + " --quiet"), 0) << mErrors;
    EXPECT_EQ(ensemble("analyse " + path("all")), 0) << mErrors;
    // Three members say something of the spread, but nothing of the parameters' correlations.
    const std::string indices = read(path("all/indices.csv"));
    // A search backwards from position 0 can only match at the very start, so the header must be
    // the first line and the mean the first row.
    EXPECT_EQ(indices.rfind("measure,parameter,method,index,value,low,high\nNepT@30,,mc,mean,", 0), 0u) << indices;
    EXPECT_NE(indices.find("\nNepT@30,aNf,mc,PRCC,nan,nan,nan\n"), std::string::npos) << indices;
    // The estimate needs three members more than there are parameters; with two parameters that
    // would be 5. Here 3 members stand against all the ranges, so the file gives nan and the
    // printed report a note in place of the table.
    const std::string note = "NepT@30: partial rank correlations of " + std::to_string(ranges.size()) + " parameters need at least "
                             + std::to_string(ranges.size() + 3) + " members with a value, not 3.";
    EXPECT_NE(read(path("out.txt")).find(note), std::string::npos) << read(path("out.txt"));
    EXPECT_EQ(read(path("out.txt")).find("PRCC"), std::string::npos) << read(path("out.txt"));
}

// Every column of a run's output file, as series symbols: the states, drivers and processes.
std::string everyOutputColumn()
{
    // The model's counts and symbol tables are read below, so the model has to be started first.
    startModel();
    std::string symbols;
    const auto add = [&](const std::string& symbol) { symbols += (symbols.empty() ? "" : ",") + symbol; };
    // The model's arrays are used from index 1 up to and including the count, not from 0.
    for (int i = 1; i <= ModelDef.numstate; ++i)
        add(StateArray[i].symbol);
    for (int i = 1; i <= ModelDef.numdrive; ++i)
        add(DriverArray[i].symbol);
    // The first numstate entries of the process array are passed over, so the list has numstate +
    // numdrive + (numprocess - numstate) symbols in all.
    for (int i = ModelDef.numstate + 1; i <= ModelDef.numprocess; ++i)
        add(ProcessArray[i].symbol);
    return symbols;
}

// Every parameter at random within 50 % of the example's, two years with the yearly reset: most
// members stop with a model error. Each must end completed or stopped by the model (never by a
// fault of the program), and every number of every output line it gave must be finite.
TEST_F(EnsembleProgramTest, ARandomSweepAroundTheExampleEndsEveryMemberByTheModelWithFiniteNumbers)
{
    ASSERT_EQ(ensemble("create " + path("sweep") + " --params " + testing::sourcePath("examples/forest.par") + " --drivers "
                       + testing::sourcePath("examples/forest.drr") + " --start 1 --stop 730 --reset-states 365"
                       + " --vary-all 50 --method mc --size 30 --seed 1 --measure NepT@730 --measure Cf:sum@1-730"
                       + " --series " + everyOutputColumn()),
              0)
        << mErrors;
    // A member stopped by the model counts as done with a failure as its result, so the run still
    // ends with status 0.
    ASSERT_EQ(ensemble("run " + path("sweep") + " --jobs 2 --quiet"), 0) << mErrors;
    std::size_t completed = 0;
    const EnsembleFolder folder = loadEnsembleFolder(path("sweep"));
    for (std::size_t member = 1; member <= 30; ++member) {
        SCOPED_TRACE("member " + std::to_string(member));
        const std::optional<MemberResult> result = loadMemberResult(folder, member);
        // Failed members have a stored result too; a missing one would mean that its run ended
        // without leaving any.
        ASSERT_TRUE(result);
        if (result->ok) {
            ++completed;
            // Days 1 to 730 give 731 lines, by the same rule as the 61 lines of a 60-day run.
            EXPECT_EQ(result->times.size(), 731u); // every day's line
            for (const double value : result->measures)
                EXPECT_TRUE(std::isfinite(value));
        } else {
            // The search looks at position 0 only, so npos means that the message does not begin
            // with the words kept for errors the program did not foresee.
            EXPECT_EQ(result->message.rfind(kUnexpectedError, 0), std::string::npos) << result->message;
            EXPECT_FALSE(result->message.empty());
            EXPECT_LT(result->stopTime, 730);
        }
        // The series are checked for failed members as well, up to the line where they stopped.
        // The test ends at the first number that is not finite, since one bad value tends to be
        // followed by many more.
        for (const std::vector<double>& series : result->series)
            for (const double value : series)
                ASSERT_TRUE(std::isfinite(value));
    }
    // Both bounds are needed for the sweep to mean anything: some members must reach the end and
    // some must be stopped by the model, or one branch above would never have been tried.
    EXPECT_GT(completed, 0u);
    EXPECT_LT(completed, 30u); // the sweep reaches the model's errors
    ASSERT_EQ(ensemble("status " + path("sweep")), 0);
    // Status groups equal failures behind a count; the search starts at the " x " so that the
    // count itself may vary.
    EXPECT_NE(read(path("out.txt")).find(" x Invalid floating point operation in the equation of"), std::string::npos)
        << read(path("out.txt"));
}

} // namespace
} // namespace kestrin
