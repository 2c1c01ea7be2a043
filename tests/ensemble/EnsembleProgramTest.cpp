// ostrel-ensemble from the outside: its refusals before anything is written, and results that
// are the same bytes whatever the workers, the slices or an interruption.
#include "engine/ModelStartUp.h"
#include "ensemble/MemberResult.h"
#include "ensemble/MemberRunner.h"
#include "ensemble/MembersToRun.h"
#include "ensemble/ResultStore.h"
#include "ensemble/RangesFile.h"
#include "model/stypes.h"
#include "tests/support/ForestSite.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

class EnsembleProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mRoot = fs::temp_directory_path() / ("kestrin-ensemble-" + std::to_string(::getpid()));
        fs::remove_all(mRoot);
        fs::create_directories(mRoot);
        write("ranges.txt", "# the two parameters\nTas -2 2\nbIf 0.05 0.2 - logunif\n");
    }
    void TearDown() override { fs::remove_all(mRoot); }

    std::string path(const std::string& name) const { return (mRoot / name).string(); }

    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }

    static std::string read(const std::string& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs the program, after `environment` (such as "env PATH=... "); its exit status, and what
    // it wrote to standard error in mErrors.
    int ensemble(const std::string& arguments, const std::string& environment = "")
    {
        const std::string command = environment + OSTREL_ENSEMBLE + " " + arguments + " >" + path("out.txt") + " 2>" + path("err.txt");
        const int status = std::system(command.c_str());
        mErrors = read(path("err.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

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
        return "cat " + folder + "/results/*.rec 2>/dev/null | grep -c '^record '";
    }

    // The text of the member's record in the folder's record files.
    std::string recordOf(const std::string& folder, std::size_t member) const
    {
        return loadEnsembleFolder(path(folder)).results().recordText(member);
    }

    // Replaces the first `from` after the member's head line in the record file holding it.
    void editRecord(const std::string& folder, std::size_t member, const std::string& from, const std::string& to) const
    {
        for (const auto& entry : fs::directory_iterator(path(folder + "/results"))) {
            std::string text = read(entry.path().string());
            const std::size_t head = text.find("\nmember " + std::to_string(member) + "\n");
            const std::size_t at = head == std::string::npos ? head : text.find(from, head);
            if (at == std::string::npos)
                continue;
            std::ofstream(entry.path(), std::ios::binary) << text.replace(at, from.size(), to);
            return;
        }
        ADD_FAILURE() << "no record of member " << member << " holds " << from;
    }

    std::string results(const std::string& folder) const
    {
        std::string all;
        for (const char* name : {"indices.csv", "members.csv", "X.txt", "Y.txt", "ensemble.nc"})
            all += std::string(name) + ":\n" + read(path(folder + "/" + name));
        return all;
    }

    fs::path mRoot;
    std::string mErrors;
};

TEST_F(EnsembleProgramTest, CreateRefusesEachFaultBeforeWritingAnything)
{
    write("unknown.txt", "Tas -2 2\nNoSuch 1 2\n");
    write("reversed.txt", "Tas 2 -2\n");
    write("logzero.txt", "bIf 0 0.2 logunif\n");
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {createArguments("e", "unknown.txt"), "Unknown parameter symbol"},
        {createArguments("e", "reversed.txt"), "The lower bound must be below the upper bound"},
        {createArguments("e", "logzero.txt"), "A log-uniform range needs bounds above zero"},
        {createArguments("e", "ranges.txt", "--measure NoSuch@5"), "unknown symbol \"NoSuch\""},
        {createArguments("e", "ranges.txt", "--measure NepT@61"), "day outside the run (days 1 to 60)"},
        {createArguments("e") + " --time-step 0", "--time-step 0: the integrator time step must be greater than 0."}, // ostrel-cli's check
        {createArguments("e") + " --no-such-flag", "--no-such-flag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(ensemble(c.arguments), 2);
        EXPECT_NE(mErrors.find(c.message), std::string::npos) << mErrors;
        EXPECT_FALSE(fs::exists(path("e")));
    }
    EXPECT_EQ(ensemble(createArguments("e", "unknown.txt")), 2);
    EXPECT_NE(mErrors.find("line 2"), std::string::npos) << mErrors;
    EXPECT_NE(mErrors.find("NoSuch"), std::string::npos) << mErrors;
}

TEST_F(EnsembleProgramTest, ResultsAreTheSameBytesWhateverTheWorkersSlicesOrAnInterruption)
{
    for (const char* folder : {"one", "two", "sliced", "stopped", "killed", "overlapped"})
        ASSERT_EQ(ensemble(createArguments(folder)), 0) << mErrors;
    EXPECT_EQ(read(path("one/design.txt")), read(path("two/design.txt")));

    ASSERT_EQ(ensemble("run " + path("one") + " --jobs 1 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("two") + " --jobs 2 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("sliced") + " --members 17-20,25-32 --jobs 2 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("status " + path("sliced")), 0);
    EXPECT_NE(read(path("out.txt")).find("20 missing"), std::string::npos) << read(path("out.txt"));
    EXPECT_NE(read(path("out.txt")).find("Missing members (--members): 1-16,21-24\n"), std::string::npos);
    EXPECT_EQ(ensemble("analyse " + path("sliced")), 1); // refused while members are missing
    ASSERT_EQ(ensemble("run " + path("sliced") + " --members 1-16,21-24 --jobs 1 --quiet"), 0) << mErrors;

    // Stopped with SIGTERM once a few members are stored, then run again.
    const std::string stopped = path("stopped");
    const std::string script = "cd " + mRoot.string() + " && (" + OSTREL_ENSEMBLE + " run " + stopped
                               + " --jobs 1 --quiet & pid=$!; while [ $(" + countRecords(stopped) + ") -lt 3 ]; do sleep 0.01; done;"
                               + " kill -TERM $pid; wait $pid; echo $? > " + path("stop-status") + ")";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(read(path("stop-status")), "130\n");
    ASSERT_EQ(ensemble("status " + stopped), 0);
    EXPECT_EQ(read(path("out.txt")).find("32 done"), std::string::npos) << read(path("out.txt"));
    ASSERT_EQ(ensemble("run " + stopped + " --jobs 2 --quiet"), 0) << mErrors;

    // Killed outright: its workers stop after their members in progress, and nothing they were
    // writing is taken for a result.
    const std::string killed = path("killed");
    const std::string killScript = "cd " + mRoot.string() + " && (" + OSTREL_ENSEMBLE + " run " + killed
                                   + " --jobs 2 --quiet & pid=$!; while [ $(" + countRecords(killed) + ") -lt 4 ]; do sleep 0.01; done;"
                                   + " kill -KILL $pid; wait $pid; true)";
    ASSERT_EQ(std::system(killScript.c_str()), 0);
    ASSERT_EQ(ensemble("run " + killed + " --jobs 2 --quiet"), 0) << mErrors;

    // Two runs at once over overlapping slices: each process appends to files of its own, and
    // either record of a member run twice is taken.
    const std::string overlapped = path("overlapped");
    const std::string twoRuns = std::string(OSTREL_ENSEMBLE) + " run " + overlapped + " --members 1-20 --jobs 2 --quiet & "
                                + OSTREL_ENSEMBLE + " run " + overlapped + " --members 9-32 --jobs 2 --quiet; wait $!";
    ASSERT_EQ(std::system(twoRuns.c_str()), 0);
    ASSERT_EQ(ensemble("status " + overlapped), 0);
    EXPECT_NE(read(path("out.txt")).find("32 done, 0 failed, 0 missing"), std::string::npos) << read(path("out.txt"));

    for (const char* folder : {"one", "two", "sliced", "stopped", "killed", "overlapped"})
        ASSERT_EQ(ensemble("analyse " + path(folder)), 0) << folder << mErrors;

    // A changed input would mix two ensembles in one: refused, naming the file.
    std::ofstream(path("two/params.par"), std::ios::app) << "\n";
    EXPECT_EQ(ensemble("run " + path("two") + " --quiet"), 2);
    EXPECT_NE(mErrors.find("The file changed after the ensemble was made"), std::string::npos) << mErrors;
    EXPECT_NE(mErrors.find("params.par"), std::string::npos) << mErrors;
    const std::string expected = results("one");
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
    EXPECT_EQ(length, 61u);
    int variable = 0;
    ASSERT_EQ(nc_inq_varid(nc, "LAI_quantile", &variable), NC_NOERR);
    char units[64] = {};
    ASSERT_EQ(nc_get_att_text(nc, variable, "units", units), NC_NOERR);
    EXPECT_STREQ(units, "m2 leaf m-2 ground");
    nc_close(nc);
}

// A result copied from another ensemble, one member's record passed off as another's and a
// flipped digit are each refused, named by status, and run again by run, also for one member.
TEST_F(EnsembleProgramTest, ACopiedAForeignAndADamagedResultAreMissingAndRunAgain)
{
    ASSERT_EQ(ensemble(createArguments("one")), 0) << mErrors;
    ASSERT_EQ(ensemble(createArguments("e")), 0) << mErrors;
    ASSERT_EQ(ensemble(createArguments("other", "ranges.txt", "--measure NepT@59 --measure Cf:mean@31-60")), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("one") + " --jobs 2 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("e") + " --members 1-16 --jobs 2 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("other") + " --members 17-32 --jobs 1 --quiet"), 0) << mErrors;

    for (const auto& entry : fs::directory_iterator(path("other/results")))
        fs::copy_file(entry.path(), path("e/results/copied-" + entry.path().filename().string()));
    editRecord("e", 5, "measures ", "measures 1"); // a digit more in its first measure
    const std::string three = recordOf("e", 3);
    std::string asNine = three;
    asNine.replace(asNine.find("member 3\n"), 9, "member 9\n");
    std::ofstream(path("e/results/copied-over.rec"), std::ios::binary) << asNine;

    ASSERT_EQ(ensemble("status " + path("e")), 0) << mErrors;
    const std::string said = read(path("out.txt"));
    EXPECT_NE(said.find("32 members: 15 done, 0 failed, 17 missing"), std::string::npos) << said;
    EXPECT_NE(said.find("Missing members (--members): 5,17-32\n"), std::string::npos) << said;
    EXPECT_NE(said.find("member 5: results/"), std::string::npos) << said;
    EXPECT_NE(said.find("its checksum does not match its content"), std::string::npos) << said;
    EXPECT_NE(said.find("member 17: results/copied-"), std::string::npos) << said;
    EXPECT_NE(said.find("it is a result of another ensemble"), std::string::npos) << said;
    EXPECT_EQ(ensemble("analyse " + path("e")), 1);

    // One member asked for is run again, then the rest.
    ASSERT_EQ(ensemble("run " + path("e") + " --members 5 --jobs 1 --quiet"), 0) << mErrors;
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
    const auto without = [&](const std::string& line) {
        std::string text = setup;
        const std::size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        return text.erase(at, text.find('\n', at) + 1 - at);
    };
    std::string longer = setup;
    longer.replace(longer.find("--stop 60"), 9, "--stop 800");
    std::string renamed = setup;
    renamed.replace(renamed.find("measure NepT@60"), 15, "measure LAI:max@1-60");
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {longer, "The set-up changed after the ensemble was made"},
        {renamed, "The set-up changed after the ensemble was made"},
        {without("checksum params.par"), "The set-up changed after the ensemble was made"},
        {without("setup-checksum"), "The set-up has no checksum line of its own"},
        {setup.substr(0, setup.size() / 2), "The set-up has no checksum line of its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(path("e/ensemble.txt"), std::ios::binary) << c.text;
        for (const std::string& command : {"status " + path("e"), "run " + path("e") + " --quiet", "analyse " + path("e")}) {
            EXPECT_EQ(ensemble(command), 2) << command;
            EXPECT_NE(mErrors.find(c.message), std::string::npos) << command << mErrors;
            EXPECT_NE(mErrors.find("ensemble.txt"), std::string::npos) << mErrors;
        }
    }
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
    arguments.replace(arguments.find("--stop 60"), 9, "--stop 730");
    arguments.replace(arguments.find("--base-samples 8"), 16, "--base-samples 64");
    ASSERT_EQ(ensemble(arguments), 0) << mErrors;
    const std::string script = "cd " + mRoot.string() + " && (" + OSTREL_ENSEMBLE + " run " + path("e")
                               + " --jobs 2 --quiet 2>" + path("run-err.txt") + " & pid=$!;"
                               + " until worker=$(pgrep -P $pid | head -n 1) && [ -n \"$worker\" ]; do :; done;"
                               + " kill -TERM $worker; wait $pid; echo $? > " + path("run-status") + ")";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(read(path("run-status")), "1\n");
    const std::string said = read(path("run-err.txt"));
    EXPECT_NE(said.find("A worker ended before its members were done: "), std::string::npos) << said;
    EXPECT_NE(said.find(" of 256 members are missing."), std::string::npos) << said;
    ASSERT_EQ(ensemble("status " + path("e")), 0);
    EXPECT_NE(read(path("out.txt")).find("Missing members"), std::string::npos) << read(path("out.txt"));
    ASSERT_EQ(ensemble("run " + path("e") + " --jobs 2 --quiet"), 0) << mErrors;
}

// A FIFO where a record file would be is refused at once, never waited on.
TEST_F(EnsembleProgramTest, AFifoInTheResultsIsIgnoredWithoutWaiting)
{
    ASSERT_EQ(ensemble(createArguments("e")), 0) << mErrors;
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
    const std::string noSlurm = "env PATH=" + path("no-slurm") + " ";

    EXPECT_EQ(ensemble("slurm " + path("e") + " --tasks 3 --submit", noSlurm), 2);
    EXPECT_NE(mErrors.find("sbatch was not found"), std::string::npos) << mErrors;
    EXPECT_FALSE(fs::exists(path("e/slurm")));

    // Without --tasks, one member is timed here and kept; a quick ensemble is one task.
    ASSERT_EQ(ensemble("slurm " + path("e"), noSlurm), 0) << mErrors;
    const std::string said = read(path("out.txt"));
    EXPECT_NE(said.find("Member 1 took"), std::string::npos) << said;
    EXPECT_NE(said.find("No sbatch here"), std::string::npos) << said;
    EXPECT_NE(said.find("sbatch --parsable --array=0-0 " + path("e/slurm/array.sh") + " 0"), std::string::npos) << said;
    EXPECT_NE(read(path("e/slurm/array.sh")).find("slices=(\n  1-32\n)\n"), std::string::npos);
    const EnsembleFolder folder = loadEnsembleFolder(path("e"));
    EXPECT_TRUE(hasCompleteResult(folder, 1));
    EXPECT_FALSE(hasCompleteResult(folder, 2));
    EXPECT_TRUE(fs::exists(path("e/slurm/gather.sh")));
}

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
        if (line.find(": no range around 0") != std::string::npos)
            ++zeros;
        else if (line.rfind("# ", 0) == 0 && line.find("# symbol") == std::string::npos && line.find("# Ranges") == std::string::npos)
            line = line.substr(2);
        uncommented += line + "\n";
    }
    const auto ranges = parseRanges(uncommented, "printed");
    EXPECT_EQ(ranges.size() + zeros, 112u);
    for (const ParameterRange& range : ranges)
        if (range.symbol == "aNf") {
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
    EXPECT_EQ(read(path("all/indices.csv")), "measure,parameter,method,index,value,low,high\n");
}

// Every column of a run's output file, as series symbols: the states, drivers and processes.
std::string everyOutputColumn()
{
    startModel();
    std::string symbols;
    const auto add = [&](const std::string& symbol) { symbols += (symbols.empty() ? "" : ",") + symbol; };
    for (int i = 1; i <= ModelDef.numstate; ++i)
        add(StateArray[i].symbol);
    for (int i = 1; i <= ModelDef.numdrive; ++i)
        add(DriverArray[i].symbol);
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
    ASSERT_EQ(ensemble("run " + path("sweep") + " --jobs 2 --quiet"), 0) << mErrors;
    std::size_t completed = 0;
    const EnsembleFolder folder = loadEnsembleFolder(path("sweep"));
    for (std::size_t member = 1; member <= 30; ++member) {
        SCOPED_TRACE("member " + std::to_string(member));
        const std::optional<MemberResult> result = loadMemberResult(folder, member);
        ASSERT_TRUE(result);
        if (result->ok) {
            ++completed;
            EXPECT_EQ(result->times.size(), 731u); // every day's line
            for (const double value : result->measures)
                EXPECT_TRUE(std::isfinite(value));
        } else {
            EXPECT_EQ(result->message.rfind(kUnexpectedError, 0), std::string::npos) << result->message;
            EXPECT_FALSE(result->message.empty());
            EXPECT_LT(result->stopTime, 730);
        }
        for (const std::vector<double>& series : result->series)
            for (const double value : series)
                ASSERT_TRUE(std::isfinite(value));
    }
    EXPECT_GT(completed, 0u);
    EXPECT_LT(completed, 30u); // the sweep reaches the model's errors
    ASSERT_EQ(ensemble("status " + path("sweep")), 0);
    EXPECT_NE(read(path("out.txt")).find(" x Invalid floating point operation in the equation of"), std::string::npos)
        << read(path("out.txt"));
}

} // namespace
} // namespace kestrin
