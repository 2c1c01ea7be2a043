// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble's fits from the outside: what create refuses before writing anything, and a
// fit's files that are the same bytes whatever the workers or an interruption.
#include "calibrator/MeasuredTreatments.h"
#include "engine/ModelStartUp.h"
#include "files/ParamFile.h"
#include "model/calculate.h"
#include "model/stypes.h"
#include "tests/support/EnsembleCommandTest.h"
#include "tests/support/ForestSite.h"
#include "tests/support/UdunitsReader.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// The fixture sets up a small calibration of two parameters in the test's own folder. Tests drive
// the ensemble program through its command line, then compare its exit status, its two output
// streams and the files it leaves.
class FitProgramTest : public testing::EnsembleCommandTest {
protected:
    FitProgramTest() : EnsembleCommandTest("kestrin-fit") {}

    void SetUp() override
    {
        EnsembleCommandTest::SetUp();
        // The example's two treatments over their first 600 days, with two measurements of Cf of
        // treatment 1 in its first year, both compared.
        const std::string example = testing::sourcePath("examples/calibration") + "/";
        std::string batch = read(example + "calibration.bch");
        const auto replaceAll = [&](const std::string& from, const std::string& to) {
            // The search goes on after the inserted text, so a replacement that contains the
            // searched text is not replaced again.
            for (std::size_t at = batch.find(from); at != std::string::npos; at = batch.find(from, at + to.size()))
                batch.replace(at, from.size(), to);
        };
        replaceAll(", 1, 1095,", ", 1, 600,");
        // The drivers are copied beside the batch file, so its path to the parent folder has to
        // go.
        replaceAll("../forest.drr", "forest.drr");
        fs::copy_file(example + "../forest.drr", path("forest.drr"));
        fs::copy_file(example + "doubled-n.drr", path("doubled-n.drr"));
        fs::copy_file(example + "start.par", path("start.par"));
        write("calibration.bch", batch);
        // Seven measurements, four of Cf and three of Cr. Later tests look for these counts in the
        // program's output, so a line added here changes what they must expect.
        write("measured.dat", "Treatment, Day, State, Value, State, Value\n"
                              "1, 100, Cf, 1.8E+002\n"
                              "1, 200, Cf, 1.903709133625E+002, Cr, 9.436897957571E+002\n"
                              "1, 565, Cf, 2.048962537513E+002, Cr, 9.929933602243E+002\n"
                              "2, 200, Cf, 1.939339413440E+002, Cr, 9.446372043032E+002\n");
        // The bounds are repeated in the check of evaluations.csv, and the number of parameters,
        // two, decides the four complexes of five points that several tests count on.
        write("ranges.txt", "# what is fitted\ngf 20000 80000\ngr 5000 20000\n");
    }

    // The extra options come last, so a repeated one such as --max-evaluations overrides the value
    // set here. The text ends with a space before them, which lets callers append further options
    // directly.
    std::string createArguments(const std::string& folder, const std::string& more = "") const
    {
        return "create " + path(folder) + " --batch " + path("calibration.bch") + " --measured "
               + path("measured.dat") + " --ranges " + path("ranges.txt")
               + " --method sce --max-evaluations 60 --seed 5 " + more;
    }

    // Joins the search state and the results into one string, each file under its name, so that
    // two fits can be compared byte for byte in one expectation and a difference can be traced to
    // its file.
    std::string fitFiles(const std::string& folder) const
    {
        std::string all;
        for (const char* name : {"search.txt", "fit.csv", "evaluations.csv", "fit-statistics.csv", "best.par"})
            all += std::string(name) + ":\n" + read(path(folder + "/" + name));
        return all;
    }

    // A text attribute of a NetCDF variable; empty when it has none.
    static std::string attribute(int nc, int variable, const char* name)
    {
        std::size_t length = 0;
        if (nc_inq_attlen(nc, variable, name, &length) != NC_NOERR)
            return {};
        // The NetCDF call writes exactly length characters and adds no terminator, so the string
        // must have its full size beforehand.
        std::string text(length, ' ');
        nc_get_att_text(nc, variable, name, text.data());
        return text;
    }
    // For variables of one dimension only: the library writes one id per dimension, and there is
    // room here for a single one. The quantile bands, which have two, are read separately.
    static std::vector<double> variable(int nc, const std::string& name)
    {
        int id = 0;
        int dimension = 0;
        std::size_t length = 0;
        // A fatal ASSERT needs a function that returns void, so an unknown name is recorded here
        // as a failure and the function still returns.
        EXPECT_EQ(nc_inq_varid(nc, name.c_str(), &id), NC_NOERR) << name;
        nc_inq_vardimid(nc, id, &dimension);
        nc_inq_dimlen(nc, dimension, &length);
        std::vector<double> values(length);
        nc_get_var_double(nc, id, values.data());
        return values;
    }

};

TEST_F(FitProgramTest, CreateRefusesEachFaultBeforeWritingAnything)
{
    // Both files are complete range files, so the refusals below come from their contents: a
    // distribution the sce method cannot take, and a symbol the model does not know.
    write("normal.txt", "gf 40000 100 NA norm\n");
    write("unknown.txt", "gf 20000 80000\nNoSuch 1 2\n");
    struct Case {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--ranges normal.txt", "has none"},
        {"--ranges unknown.txt", "NoSuch"},
        {"--error Lai=3", "Lai"},
        {"--error Cf=-3", "Cf=-3"},
        {"--batch none.bch", "none.bch"},
        {"--measured none.dat", "none.dat"},
        {"--complexes 1", "--complexes"},
        {"--chains 4", "--chains is an option of --method dream, not of sce."},
        {"--method dream", "--max-evaluations is an option of --method sce, not of dream."},
    };
    for (const Case& c : cases) {
        // The case's option follows the complete set of valid ones, so the one fault in it is the
        // only reason to refuse.
        std::string arguments = createArguments("fit") + c.arguments;
        // A later option of the same name is the one taken.
        for (const char* file : {"normal.txt", "unknown.txt", "none.bch", "none.dat"})
            if (const std::size_t at = arguments.rfind(std::string(" ") + file); at != std::string::npos)
                arguments.replace(at + 1, std::string(file).size(), path(file));
        // Status 2 stands for a refused command throughout these tests; a run that starts and then
        // fails gives 1.
        EXPECT_EQ(ensemble(arguments), 2) << c.arguments;
        EXPECT_NE(mErrors.find(c.message), std::string::npos) << c.arguments << ": " << mErrors;
        // The folder itself must not appear, so a corrected command can be given again with the
        // same name.
        EXPECT_FALSE(fs::exists(path("fit"))) << c.arguments;
    }
    // Two chains leave R-hat without meaning; the window refuses them in the same words.
    EXPECT_EQ(ensemble("create " + path("fit") + " --batch " + path("calibration.bch") + " --measured "
                       + path("measured.dat") + " --ranges " + path("ranges.txt") + " --method dream --chains 2"),
              2);
    // That command is written out in full because createArguments brings --method sce and
    // --max-evaluations, and the second of these is itself refused for dream.
    EXPECT_NE(mErrors.find("--chains: DREAM(ZS) needs at least 3 chains."), std::string::npos) << mErrors;
    EXPECT_FALSE(fs::exists(path("fit")));
    // An existing folder that holds a file is refused as well, so a new fit cannot mix with other
    // files.
    fs::create_directories(path("full"));
    write("full/kept.txt", "x");
    EXPECT_EQ(ensemble(createArguments("full")), 2);
    EXPECT_NE(mErrors.find("not empty"), std::string::npos) << mErrors;
}

TEST_F(FitProgramTest, TheSameFilesWhateverTheWorkersOrAKillAndBestParOpensInOstrelCli)
{
    // Four fits with the same set-up and seed, which differ only in how they are run afterwards.
    // The Cr option switches that state's error from the default to 2 % of the value, while Cf
    // keeps the default.
    for (const char* folder : {"one", "three", "killed", "stopped"})
        ASSERT_EQ(ensemble(createArguments(folder, "--error Cr=2%")), 0) << mErrors;
    // Every measurement counts, two of one segment too; the objective's definition is shown.
    EXPECT_NE(mOutput.find("to 7 measurements"), std::string::npos) << mOutput;
    // The output is that of the last create; the other three were given the same arguments.
    EXPECT_NE(mOutput.find("SD of Cr: 2 % of each measured value"), std::string::npos) << mOutput;

    ASSERT_EQ(ensemble("run " + path("one") + " --jobs 1 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("three") + " --jobs 3 --quiet"), 0) << mErrors;
    // Killed outright once a few generations are told, then run again.
    const std::string killed = path("killed");
    // The shell starts the run in the background, waits until the folder of generation 4 exists
    // and kills the process with a signal it cannot handle. Waiting for a folder instead of a
    // fixed time puts the kill in the middle of the fit on fast and slow machines alike. The
    // closing true hides the killed run's status, so that std::system returns 0.
    const std::string script = "(" + std::string(OSTREL_ENSEMBLE) + " run " + killed + " --jobs 2 --quiet & pid=$!;"
                               + " while [ ! -d " + killed + "/generations/000004 ]; do sleep 0.01; done;"
                               + " kill -KILL $pid; wait $pid; true)";
    ASSERT_EQ(std::system(script.c_str()), 0);
    ASSERT_EQ(ensemble("status " + killed), 0);
    // Proves that the kill came before the end; otherwise the run that follows would have nothing
    // to resume.
    EXPECT_NE(mOutput.find("Not ended"), std::string::npos) << mOutput;
    ASSERT_EQ(ensemble("run " + killed + " --jobs 2 --quiet"), 0) << mErrors;
    // Stopped by SIGTERM: after the evaluations in progress, with its status.
    const std::string stopped = path("stopped");
    // Here the signal can be handled, and the exit status is written to a file because the
    // subshell would otherwise hide it.
    const std::string stop = "(" + std::string(OSTREL_ENSEMBLE) + " run " + stopped + " --jobs 3 --quiet 2>/dev/null & pid=$!;"
                             + " while [ ! -d " + stopped + "/generations/000003 ]; do sleep 0.01; done;"
                             + " kill -TERM $pid; wait $pid; echo $? > " + path("stop-status") + ")";
    ASSERT_EQ(std::system(stop.c_str()), 0);
    // The shell convention of 128 plus the signal number: 128 + 15 for SIGTERM.
    EXPECT_EQ(read(path("stop-status")), "143\n");
    // Goes on with one worker where three had begun, so the number of workers may change in the
    // middle of a fit.
    ASSERT_EQ(ensemble("run " + stopped + " --jobs 1 --quiet"), 0) << mErrors;

    ASSERT_EQ(ensemble("status " + path("one")), 0);
    EXPECT_NE(mOutput.find("Ended: the evaluations allowed (--max-evaluations) are spent."), std::string::npos)
        << mOutput;
    EXPECT_NE(mOutput.find("Best objective so far: "), std::string::npos) << mOutput;
    EXPECT_NE(mOutput.find("SD of Cf: the standard deviation"), std::string::npos) << mOutput;
    for (const char* folder : {"one", "three", "killed", "stopped"}) {
        ASSERT_EQ(ensemble("analyse " + path(folder)), 0) << folder << mErrors;
        // The four Cf measurements of both treatments together.
        EXPECT_NE(mOutput.find("all        Cf     4"), std::string::npos) << mOutput;
    }
    // The run with one worker and no interruption is the reference for the other three.
    const std::string expected = fitFiles("one");
    EXPECT_EQ(fitFiles("three"), expected);
    EXPECT_EQ(fitFiles("killed"), expected);
    EXPECT_EQ(fitFiles("stopped"), expected);

    // Every evaluation inside the bounds, and as many as allowed.
    std::istringstream evaluations(read(path("one/evaluations.csv")));
    std::string line;
    std::getline(evaluations, line);
    EXPECT_EQ(line, "generation,member,gf,gr,objective,status");
    int count = 0;
    while (std::getline(evaluations, line)) {
        ++count;
        double gf = 0, gr = 0;
        // The generation and member are read past with %*d, which sscanf does not count, so a good
        // line gives 2. The lower and upper bounds themselves are allowed values.
        ASSERT_EQ(std::sscanf(line.c_str(), "%*d,%*d,%lf,%lf", &gf, &gr), 2) << line;
        EXPECT_TRUE(gf >= 20000 && gf <= 80000 && gr >= 5000 && gr <= 20000) << line;
    }
    // The header has been read already, so this is the number of evaluations, exactly the
    // --max-evaluations of the set-up.
    EXPECT_EQ(count, 60);

    // best.par is a parameter file like any other, with the best values in it.
    const std::string run = std::string(OSTREL_CLI) + " --params " + path("one/best.par") + " --drivers "
                            + testing::sourcePath("examples/forest.drr") + " --start 1 --stop 30 --output "
                            + path("best.out") + " --quiet";
    EXPECT_EQ(std::system(run.c_str()), 0);
    EXPECT_TRUE(fs::file_size(path("best.out")) > 0);

    // A changed input or set-up would mix two fits in one: refused, naming the file.
    std::ofstream(path("three/measured.dat"), std::ios::app) << "\n";
    EXPECT_EQ(ensemble("run " + path("three") + " --quiet"), 2);
    EXPECT_NE(mErrors.find("measured.dat"), std::string::npos) << mErrors;
    std::string setup = read(path("killed/fit.txt"));
    // The 18 characters are the length of "max-evaluations 60". The new text is as long as the
    // old, so the size of the file cannot give the change away.
    setup.replace(setup.find("max-evaluations 60"), 18, "max-evaluations 90");
    std::ofstream(path("killed/fit.txt")) << setup;
    EXPECT_EQ(ensemble("status " + path("killed")), 2);
    EXPECT_NE(mErrors.find("changed after it was made"), std::string::npos) << mErrors;
}

// On any machine, with or without Slurm: slurm writes the fit's one job and refuses what cannot
// work before writing it.
TEST_F(FitProgramTest, SlurmWritesOneJobAndRefusesWhatCannotWork)
{
    ASSERT_EQ(ensemble(createArguments("fit")), 0) << mErrors;
    const std::string fit = path("fit");
    struct Refusal {
        std::string options;
        std::string message;
    };
    // The time is in minutes and the warning in seconds. In the first two cases they are equal, 5
    // * 60 = 300 and 2 * 60 = 120, and equal is already refused, since the warning would come at
    // the very start of the job.
    for (const Refusal& r : {Refusal{"--time 5", "no longer than the warning of 300 s"},
                             Refusal{"--time 2 --warning 120", "--time 2 is 120 s, no longer than the warning of 120 s"},
                             Refusal{"--time 2h", "--time: \"2h\" is not a Slurm time limit"},
                             Refusal{"--tasks 4", "a fit runs as one job"}, Refusal{"--missing", "a fit runs as one job"}}) {
        EXPECT_EQ(ensemble("slurm " + fit + " " + r.options), 2) << r.options;
        EXPECT_NE(mErrors.find(r.message), std::string::npos) << r.options << ": " << mErrors;
        // A refusal leaves no script behind that could be submitted by mistake.
        EXPECT_FALSE(fs::exists(fit + "/slurm")) << r.options;
    }
    // Two parameters: four complexes, and as many CPUs.
    ASSERT_EQ(ensemble("slurm " + fit + " --time 30 --warning 60"), 0) << mErrors;
    const std::string script = read(fit + "/slurm/fit.sh");
    // The signal line asks Slurm to send USR1 to the batch shell 60 s before the limit, so the
    // number after @ must be the --warning given.
    EXPECT_NE(script.find("#SBATCH --time=30\n#SBATCH --cpus-per-task=4\n#SBATCH --signal=B:USR1@60\n"),
              std::string::npos)
        << script;
    EXPECT_NE(mOutput.find("sbatch " + fit + "/slurm/fit.sh"), std::string::npos) << mOutput;
    // A second call replaces the script. Three CPUs for four evaluations are wasteful but
    // workable, so the program warns on its error stream and still returns 0.
    ASSERT_EQ(ensemble("slurm " + fit + " --cpus 3"), 0) << mErrors;
    EXPECT_NE(mErrors.find("A generation has 4 evaluations: on 3 CPUs some of them idle"), std::string::npos) << mErrors;
    // No --time was given this time, so the script carries the default of a day.
    EXPECT_NE(read(fit + "/slurm/fit.sh").find("#SBATCH --time=24:00:00\n"), std::string::npos);
    // No job yet: status says nothing of Slurm.
    ASSERT_EQ(ensemble("status " + fit), 0) << mErrors;
    EXPECT_EQ(mOutput.find("On Slurm"), std::string::npos) << mOutput;

}

// The steps GNU parallel's loop takes, each a process of its own: run --tell names the pending
// generation's members and tells the finished ones, run --generation G --members M evaluates one
// without telling. Members run in any order, twice, and generations told twice give the files of
// run --jobs 1.
TEST_F(FitProgramTest, AGenerationsMembersRunApartAndToldGiveTheFilesOfOneRun)
{
    // Fit "one" is run by a single process as the reference, and "apart" is taken through the same
    // search one member at a time.
    for (const char* folder : {"one", "apart"})
        ASSERT_EQ(ensemble(createArguments(folder, "--error Cr=2%")), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("one") + " --jobs 1 --quiet"), 0) << mErrors;
    const std::string fit = path("apart");
    // Evaluates the listed members in a process of its own. Their results stay in the generation's
    // folder until a --tell hands them to the search.
    const auto members = [&](const std::string& generation, const std::string& list) {
        return ensemble("run " + fit + " --generation " + generation + " --members " + list + " --quiet");
    };

    struct Refusal {
        std::string arguments;
        std::string message;
    };
    const auto refused = [&](const std::vector<Refusal>& refusals) {
        for (const Refusal& r : refusals) {
            EXPECT_EQ(ensemble("run " + fit + " " + r.arguments), 2) << r.arguments;
            EXPECT_NE(mErrors.find(r.message), std::string::npos) << r.arguments << ": " << mErrors;
        }
    };
    // Nothing has been told yet, so there is not even a first generation to run. The other cases
    // lack half of the pair --generation and --members, or give --tell options that belong to
    // evaluating.
    refused({{"--generation 1 --members 1", "Generation 1 is not made yet: the search asks for generation 1, not made"},
             {"--members 1", "--members of a fit needs --generation G"},
             {"--generation 1", "--members of a fit needs --generation G"},
             {"--tell --jobs 2", "--tell runs no members"},
             {"--tell --generation 1 --members 1", "--tell runs no members"}});
    // Refused commands must not start the search; its state appears with the first --tell.
    EXPECT_FALSE(fs::exists(fit + "/search.txt"));

    // The first generation: the initial sample of 4 complexes of 5 points.
    ASSERT_EQ(ensemble("run " + fit + " --tell"), 0) << mErrors;
    std::string expected;
    // Two parameters give complexes of 2 * 2 + 1 = 5 points, and four of them make 20 members.
    for (int member = 1; member <= 20; ++member)
        expected += "1 " + std::to_string(member) + "\n";
    // The standard output holds nothing but pairs of generation and member, for another program to
    // read; the sentence about progress goes to the error stream.
    EXPECT_EQ(mOutput, expected);
    EXPECT_NE(mErrors.find("Generation 1: 20 of 20 members to run"), std::string::npos) << mErrors;
    // A list that runs past the last member is refused as a whole, though 19 and 20 exist.
    refused({{"--generation 2 --members 1", "Generation 2 is not made yet: the search asks for generation 1."},
             {"--generation 1 --members 19-21", "--members: generation 1 has members 1 to 20."}});

    // Half of them, the last first, one of them twice: the rest are still to run.
    for (const char* member : {"20", "19", "5-10", "7"})
        ASSERT_EQ(members("1", member), 0) << member << mErrors;
    // Joins the contents of all result files of one generation. The folder name is padded to six
    // digits, so generation 1 is read from generations/000001/results.
    const auto records = [&](int generation) {
        std::string all;
        char name[32];
        std::snprintf(name, sizeof name, "/generations/%06d/results", generation);
        for (const auto& file : fs::directory_iterator(fit + name))
            all += read(file.path().string());
        return all;
    };
    const std::string once = records(1);
    // Member 8 was done as part of 5-10, so asking for it again must leave the results as they
    // are.
    ASSERT_EQ(members("1", "8"), 0) << mErrors;
    EXPECT_EQ(records(1), once) << "a member with a result ran again";
    ASSERT_EQ(ensemble("run " + fit + " --tell --quiet"), 0) << mErrors;
    // Members 5 to 10, 19 and 20 have results, so 12 of the 20 are still listed. The generation
    // stays pending until the last of them is done.
    EXPECT_EQ(mOutput, "1 1\n1 2\n1 3\n1 4\n1 11\n1 12\n1 13\n1 14\n1 15\n1 16\n1 17\n1 18\n");
    EXPECT_EQ(mErrors, "");

    // The rest, then the loop to the end, each generation's members in reverse order and its
    // telling twice.
    ASSERT_EQ(members("1", "1-4,11-18"), 0) << mErrors;
    // The limit on the rounds turns a search that never ends into a failed check of the status
    // below instead of a test that hangs.
    for (int round = 0; round < 100; ++round) {
        ASSERT_EQ(ensemble("run " + fit + " --tell --quiet"), 0) << mErrors;
        // The second --tell has no new results to take in, so both the list and the search state
        // must stay the same. A loop that is interrupted between telling and running can then
        // simply begin again.
        const std::string pending = mOutput;
        const std::string search = read(fit + "/search.txt");
        ASSERT_EQ(ensemble("run " + fit + " --tell --quiet"), 0) << mErrors;
        ASSERT_EQ(mOutput, pending);
        ASSERT_EQ(read(fit + "/search.txt"), search);
        if (pending.empty())
            break;
        std::istringstream lines(pending);
        std::vector<std::pair<std::string, std::string>> asked;
        // Splits the listing back into pairs; they are kept as text because they go straight into
        // the next command line.
        for (std::string generation, member; lines >> generation >> member;)
            asked.emplace_back(generation, member);
        // In reverse, so that the results arrive in an order that the run of one process does not
        // have.
        for (auto it = asked.rbegin(); it != asked.rend(); ++it)
            ASSERT_EQ(members(it->first, it->second), 0) << mErrors;
    }
    ASSERT_EQ(ensemble("status " + fit), 0) << mErrors;
    EXPECT_NE(mOutput.find("Ended: the evaluations allowed"), std::string::npos) << mOutput;
    // What came too late does nothing: a generation told, or one that the ended fit never makes.
    EXPECT_EQ(ensemble("run " + fit + " --generation 1 --members 1"), 0) << mErrors;
    // Status 0, not a refusal: a job that starts late in a queue has nothing to do, and that must
    // not look like an error.
    EXPECT_NE(mErrors.find("Generation 1 is told already; nothing to run."), std::string::npos) << mErrors;
    // A generation beyond the last one is different, for no later step will ever make it, so the
    // command is refused.
    refused({{"--generation 14 --members 1", "The fit has ended with generation 13: Generation 14 will not be made."}});
    for (const char* folder : {"one", "apart"})
        ASSERT_EQ(ensemble("analyse " + path(folder)), 0) << folder << mErrors;
    EXPECT_EQ(fitFiles("apart"), fitFiles("one"));

    // parallel prints the loop, every word of it quoted; --chunk is an ensemble's.
    fs::rename(fit, path("Jo's fit"));
    ASSERT_EQ(ensemble("parallel \"" + path("Jo's fit") + "\" --sshlogin : --jobs 3"), 0) << mErrors;
    // Within single quotes the shell needs an apostrophe written as '\''; the backslash is doubled
    // here only for C++.
    EXPECT_NE(mOutput.find(" run '" + path("Jo'\\''s fit") + "' --tell) || exit;"), std::string::npos) << mOutput;
    EXPECT_NE(mOutput.find("parallel -q --colsep ' ' --jobs 3 --sshlogin : "), std::string::npos) << mOutput;
    // An ended fit still gets its loop printed with status 0, with a note on the error stream that
    // nothing is left to do.
    EXPECT_NE(mErrors.find("The fit has ended"), std::string::npos) << mErrors;
    EXPECT_EQ(ensemble("parallel " + path("one") + " --chunk 5"), 2);
    EXPECT_NE(mErrors.find("--chunk is for an ensemble's slices"), std::string::npos) << mErrors;
}

// A worker killed while the fit runs: the run says so and fails, and run again it ends with the
// files of a run never interrupted.
TEST_F(FitProgramTest, AWorkerLostIsSaidAndARunAgainEndsWithTheSameFiles)
{
    // The later --max-evaluations replaces the 60 of createArguments. The longer fit leaves work
    // to do when the worker is killed.
    for (const char* folder : {"whole", "lost"})
        ASSERT_EQ(ensemble(createArguments(folder, "--max-evaluations 400")), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("whole") + " --jobs 2 --quiet"), 0) << mErrors;
    const std::string lost = path("lost");
    // The kill goes to the first child of the run, not to the run itself, which must notice the
    // loss, report it and end by its own decision. Its error stream and its status are kept in
    // files because the shell runs it in the background.
    const std::string script = "(" + std::string(OSTREL_ENSEMBLE) + " run " + lost + " --jobs 2 --quiet 2>"
                               + path("lost-errors") + " & pid=$!;"
                               + " while [ ! -d " + lost + "/generations/000003 ]; do sleep 0.01; done;"
                               + " kill -KILL $(pgrep -P $pid | head -n 1); wait $pid; echo $? > "
                               + path("lost-status") + ")";
    ASSERT_EQ(std::system(script.c_str()), 0);
    // A failure during the run gives 1, unlike the 2 of a refused command.
    EXPECT_EQ(read(path("lost-status")), "1\n");
    EXPECT_NE(read(path("lost-errors")).find("A worker ended before its evaluations were done, in generation "),
              std::string::npos)
        << read(path("lost-errors"));
    // The same command again, without repair or options, must pick up from the generations already
    // stored.
    ASSERT_EQ(ensemble("run " + lost + " --jobs 2 --quiet"), 0) << mErrors;
    for (const char* folder : {"whole", "lost"})
        ASSERT_EQ(ensemble("analyse " + path(folder)), 0) << folder << mErrors;
    EXPECT_EQ(fitFiles("lost"), fitFiles("whole"));
}

// Where the model fails (a large negative foliage growth rate), the evaluation is the worst,
// said in status and evaluations.csv, and never the best.
TEST_F(FitProgramTest, AFailedEvaluationCountsAsTheWorstAndIsSaid)
{
    // Replaces the fixture's ranges before create reads them. Only 80000 of the 1080000 wide range
    // of gf is positive, about 7 %, so many points of the first sample lie where the growth rate
    // is negative.
    write("ranges.txt", "gf -1000000 80000\ngr 5000 20000\n");
    // The 20 points of the first sample and 4 evaluations more, enough to see the search go on
    // after failures.
    ASSERT_EQ(ensemble(createArguments("fit") + "--max-evaluations 24"), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("fit") + " --jobs 2 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("status " + path("fit")), 0) << mErrors;
    EXPECT_NE(mOutput.find("evaluations failed (each counted as the worst), the first: "), std::string::npos) << mOutput;
    ASSERT_EQ(ensemble("analyse " + path("fit")), 0) << mErrors;
    const std::string evaluations = read(path("fit/evaluations.csv"));
    // The file gives the objective as nan, although the search ranks the evaluation as the worst;
    // the status column tells it from a number.
    EXPECT_NE(evaluations.find(",nan,failed\n"), std::string::npos) << evaluations;
    double best = 0;
    // The literal text in the format must match the header line, so this checks the column names
    // as well as reading the first value. The result counts only the one number stored.
    ASSERT_EQ(std::sscanf(read(path("fit/fit.csv")).c_str(), "parameter,value,lower,upper,from_lower_percent,"
                                                             "from_upper_percent\ngf,%lf",
                          &best),
              1);
    // A positive value shows that no failed evaluation was taken as the best.
    EXPECT_GT(best, 0);
}

// DREAM(ZS) through the same generations: its chains and posterior the same bytes with one or
// three workers and after a kill, the fitted errors listed beside the parameters.
TEST_F(FitProgramTest, ASamplersChainsAreTheSameWhateverTheWorkersOrAKill)
{
    // The options are written out because createArguments is made for sce. Only Cr is given an
    // error, which leaves the error of Cf to be fitted.
    const std::string dream = " --method dream --chains 3 --generations 12 --seed 5 --error Cr=2%";
    for (const char* folder : {"one", "three", "killed"})
        ASSERT_EQ(ensemble("create " + path(folder) + " --batch " + path("calibration.bch") + " --measured "
                           + path("measured.dat") + " --ranges " + path("ranges.txt") + dream),
                  0)
            << mErrors;
    // Two parameters and the standard deviation of Cf make the three factors.
    EXPECT_NE(mOutput.find("A fit of 3 factors (2 parameters) to 7 measurements by DREAM(ZS)"), std::string::npos)
        << mOutput;
    EXPECT_NE(mOutput.find("SD of Cf: fitted as sd:Cf"), std::string::npos) << mOutput;
    ASSERT_EQ(ensemble("run " + path("one") + " --jobs 1 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("three") + " --jobs 3 --quiet"), 0) << mErrors;
    const std::string killed = path("killed");
    // DREAM stores its progress by chain, so the script waits until some chain has reached its
    // folder 000005. The pattern is expanded by ls each time, and its complaints before the folder
    // exists are thrown away.
    const std::string script = "(" + std::string(OSTREL_ENSEMBLE) + " run " + killed + " --jobs 2 --quiet & pid=$!;"
                               + " while ! ls -d " + killed + "/chains/*/000005 >/dev/null 2>&1; do sleep 0.01; done;"
                               + " kill -KILL $pid; wait $pid; true)";
    ASSERT_EQ(std::system(script.c_str()), 0);
    ASSERT_EQ(ensemble("status " + killed), 0);
    EXPECT_NE(mOutput.find("Not ended"), std::string::npos) << mOutput;
    ASSERT_EQ(ensemble("run " + killed + " --jobs 2 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("status " + killed), 0);
    EXPECT_NE(mOutput.find("12 generations of 3 chains"), std::string::npos) << mOutput;

    // All the results that must not depend on how the fit was run. The NetCDF file is compared
    // byte for byte too, so it may hold nothing that changes between runs, such as a time of
    // writing.
    const auto files = [&](const std::string& folder) {
        std::string all;
        for (const char* name :
             {"search.txt", "chains.csv", "posterior-summary.csv", "evaluations.csv", "fit-statistics.csv", "posterior.par",
              "fit-statistics-best.csv", "best.par", "predictive-coverage.csv", "posterior-predictive.nc"})
            all += std::string(name) + ":\n" + read(path(folder + "/" + name));
        return all;
    };
    // The predictive's runs on one worker or four, the same bytes.
    for (const auto& [folder, jobs] : {std::pair{"one", "1"}, std::pair{"three", "4"}, std::pair{"killed", "2"}})
        ASSERT_EQ(ensemble("analyse " + path(folder) + " --jobs " + jobs), 0) << folder << mErrors;
    // The output is that of the last analyse in the loop, of the killed fit.
    EXPECT_NE(mOutput.find("sd:Cf"), std::string::npos) << mOutput;
    const std::string expected = files("one");
    EXPECT_NE(expected.find("chain,generation,gf,gr,sd:Cf,log_likelihood,log_prior,accepted\n"), std::string::npos)
        << expected.substr(0, 2000);
    EXPECT_EQ(files("three"), expected);
    EXPECT_EQ(files("killed"), expected);
    // A second analysis, with another number of workers, writes over the first and must not change
    // a byte.
    ASSERT_EQ(ensemble("analyse " + path("one") + " --jobs 3"), 0) << mErrors;
    EXPECT_EQ(files("one"), expected);

    // posterior.csv: the draws after the burn-in (the first half of generations 0, the starting
    // points, to 12: 0 to 6), as chains.csv has them.
    EXPECT_TRUE(fs::exists(path("one/fit-series.nc")));
    const std::string chains = read(path("one/chains.csv"));
    const std::string posterior = read(path("one/posterior.csv"));
    std::istringstream lines(posterior);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "chain,generation,gf,gr,sd:Cf,log_likelihood,log_prior,accepted");
    int rows = 0;
    while (std::getline(lines, line)) {
        // The first row is chain 1 at generation 7, the first one after the burn-in of generations
        // 0 to 6.
        if (rows == 0) {
            EXPECT_EQ(line.substr(0, 4), "1,7,") << line;
        }
        // With a line break on both sides the row must match a whole line of chains.csv, not a
        // part of a longer one.
        EXPECT_NE(chains.find("\n" + line + "\n"), std::string::npos) << line;
        ++rows;
    }
    // Three chains with generations 7 to 12.
    EXPECT_EQ(rows, 3 * 6);
    // Both files end with the same draw, so the burn-in is cut at the start and nothing at the
    // end.
    EXPECT_EQ(posterior.substr(posterior.size() - 20), chains.substr(chains.size() - 20));
    EXPECT_EQ(read(path("three/posterior.csv")), posterior);
}

// analyse says the best draw's fit and the coverage; posterior-predictive.nc holds the quantiles
// of the draws' daily runs on fit-series.nc's days, each the run of the one draw asked for, its
// error added apart, with the measured points; best.par holds the draw of the highest density.
TEST_F(FitProgramTest, ThePosteriorPredictiveHoldsTheDrawsRunsAndBestParTheHighestDensity)
{
    ASSERT_EQ(ensemble("create " + path("fit") + " --batch " + path("calibration.bch") + " --measured "
                       + path("measured.dat") + " --ranges " + path("ranges.txt")
                       + " --method dream --chains 3 --generations 12 --seed 5 --error Cr=2%"),
              0)
        << mErrors;
    ASSERT_EQ(ensemble("run " + path("fit") + " --jobs 3 --quiet"), 0) << mErrors;
    // Zero draws would leave no distribution to take quantiles of, so the number is refused before
    // the analysis begins.
    ASSERT_EQ(ensemble("analyse " + path("fit") + " --jobs 2 --predictive-draws 0"), 2);
    EXPECT_NE(mErrors.find("--predictive-draws"), std::string::npos) << mErrors;
    ASSERT_EQ(ensemble("analyse " + path("fit") + " --jobs 2"), 0) << mErrors;
    for (const char* said : {"Fit of the best draw (the highest posterior density", "Posterior predictive of 18 of the 18",
                             "Measured points inside its bands with measurement error:", "all        all       7",
                             "posterior-predictive.nc", "fit-statistics-best.csv", "The chains have"})
        EXPECT_NE(mOutput.find(said), std::string::npos) << said << "\n" << mOutput;
    // The 44 characters are the column names up to and including the comma after alpha.
    EXPECT_EQ(read(path("fit/fit-statistics-best.csv")).substr(0, 44), "treatment,state,n,rmse,bias,nse,kge,r,alpha,");

    // The draws after burn-in, as posterior.csv has them: the first, and the highest density.
    std::istringstream posterior(read(path("fit/posterior.csv")));
    std::string line;
    std::getline(posterior, line);
    std::vector<std::vector<double>> draws;
    std::size_t best = 0;
    double bestDensity = -INFINITY;
    while (std::getline(posterior, line)) {
        std::vector<double> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');)
            cells.push_back(std::strtod(cell.c_str(), nullptr));
        ASSERT_EQ(cells.size(), 8u) << line; // chain, generation, gf, gr, sd:Cf, log-likelihood, log-prior, accepted
        // The log-density of the posterior, up to a constant, is the log-likelihood plus the
        // log-prior. The comparison is strict, so of equal draws, as repeated states of a chain
        // are, the first is kept.
        if (cells[5] + cells[6] > bestDensity) {
            bestDensity = cells[5] + cells[6];
            best = draws.size();
        }
        draws.push_back({cells[2], cells[3], cells[4]});
    }
    ASSERT_EQ(draws.size(), 18u);
    // The model's tables must be set up first, since the reading of the parameter file and the
    // search for a symbol both use them.
    startModel();
    double residual = 0;
    ASSERT_TRUE(ReadParamFile(path("fit/best.par"), ModelDef.numparam, ParamArray, residual, StateArray,
                              ModelDef.numstate));
    const int gf = GetArrayIndex(TArrayKind::akParameter, "gf");
    const int gr = GetArrayIndex(TArrayKind::akParameter, "gr");
    // Relative tolerance, because the parameter file holds rounded values.
    EXPECT_NEAR(ParamArray[gf].value, draws[best][0], 1e-9 * draws[best][0]);
    EXPECT_NEAR(ParamArray[gr].value, draws[best][1], 1e-9 * draws[best][1]);

    // With a single draw all the quantiles of a day collapse to that one run, which makes the file
    // comparable with a direct simulation. The analysis replaces the predictive file of the one
    // before.
    ASSERT_EQ(ensemble("analyse " + path("fit") + " --jobs 2 --predictive-draws 1"), 0) << mErrors;
    EXPECT_NE(mOutput.find("Posterior predictive of 1 of the 18 posterior draws."), std::string::npos) << mOutput;
    // The draw asked for is the first after the burn-in, so its values replace those of best.par
    // in the global parameters. The initial states read from best.par stay in use. Both must be in
    // place before the treatments are built and run.
    ParamArray[gf].value = draws[0][0];
    ParamArray[gr].value = draws[0][1];
    MeasuredTreatments treatments(path("calibration.bch"), path("measured.dat"), StateArray);
    const std::vector<MeasuredTreatments::DailyValues> daily = treatments.simulateDaily();

    int nc = 0;
    ASSERT_EQ(nc_open(path("fit/posterior-predictive.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
    EXPECT_EQ(attribute(nc, NC_GLOBAL, "Conventions"), "CF-1.8");
    // The file records how many draws were used, failed and available, and the limit given on the
    // command line.
    for (const auto& [name, value] : {std::pair{"draws", 1}, std::pair{"draws_failed", 0},
                                      std::pair{"posterior_draws", 18}, std::pair{"most_draws", 1}}) {
        int number = -1;
        EXPECT_EQ(nc_get_att_int(nc, NC_GLOBAL, name, &number), NC_NOERR) << name;
        EXPECT_EQ(number, value) << name;
    }
    EXPECT_EQ(variable(nc, "quantile"), (std::vector<double>{0.025, 0.25, 0.5, 0.75, 0.975}));
    const std::vector<double> times = variable(nc, "time");
    ASSERT_EQ(times.size(), 601u); // day 0, the line of the initial states, then days 1 to 600
    const testing::UdunitsReader udunits;
    for (std::size_t s = 0; s < treatments.series().size(); ++s) {
        const MeasuredSeries& series = treatments.series()[s];
        const std::string name = series.state + "_" + series.treatment;
        SCOPED_TRACE(name);
        // The first holds the bands of the simulated values, the second those with measurement
        // error added.
        std::vector<double> bands[2];
        for (int kind = 0; kind < 2; ++kind) {
            const std::string each = kind == 0 ? name : name + "_with_error";
            int id = 0;
            ASSERT_EQ(nc_inq_varid(nc, each.c_str(), &id), NC_NOERR);
            int dimensions[2];
            nc_inq_vardimid(nc, id, dimensions);
            char dimension[NC_MAX_NAME + 1];
            nc_inq_dimname(nc, dimensions[0], dimension);
            EXPECT_STREQ(dimension, "quantile");
            nc_inq_dimname(nc, dimensions[1], dimension);
            EXPECT_STREQ(dimension, "time");
            EXPECT_TRUE(udunits.convert(1.0, attribute(nc, id, "units"), "kg m-2").has_value());
            // Five quantiles of 601 days, 3005 values, with the days running fastest: quantile q
            // on day t is at q * times.size() + t.
            bands[kind].resize(5 * times.size());
            nc_get_var_double(nc, id, bands[kind].data());
        }
        std::size_t compared = 0;
        for (std::size_t t = 0; t < times.size(); ++t) {
            // The position is searched by day because a treatment need not run on all the days of
            // the common time axis.
            const auto at = std::find(daily[s].days.begin(), daily[s].days.end(), times[t]);
            const bool runs = at != daily[s].days.end();
            const double value = runs ? daily[s].values[static_cast<std::size_t>(at - daily[s].days.begin())] : 0;
            compared += runs ? 1 : 0;
            for (std::size_t q = 0; q < 5; ++q) {
                const double simulated = bands[0][q * times.size() + t];
                const double withError = bands[1][q * times.size() + t];
                // A day the treatment does not cover must be NaN in both bands, so that a plot
                // shows a gap and not a zero.
                if (!runs) {
                    EXPECT_TRUE(std::isnan(simulated) && std::isnan(withError)) << times[t];
                    continue;
                }
                // Exact equality: the analysis in its own process and this simulation must follow
                // the same steps with the same values.
                EXPECT_EQ(simulated, value) << times[t] << " " << q;
                EXPECT_EQ(withError, bands[1][t]) << times[t] << " " << q; // one draw: one noisy value
                EXPECT_NE(withError, value) << times[t];
                // Within five SD: 2 % of the value, or the draw's sd:Cf.
                EXPECT_NEAR(withError, value, 5 * (series.state == "Cr" ? 0.02 * value : draws[0][2]));
            }
        }
        // Makes sure that no simulated day is left out of the file, which the loop over the file's
        // own days could not notice.
        EXPECT_EQ(compared, daily[s].days.size());
        EXPECT_EQ(variable(nc, "obs_" + name), series.values);
        EXPECT_EQ(variable(nc, "obs_day_" + name), std::vector<double>(series.days.begin(), series.days.end()));
    }
    nc_close(nc);
}

// fit-series.nc holds every day of each treatment's measured states at the best values, as the
// daily runs of the same batch give them, with the measured points; its units read as CF's.
TEST_F(FitProgramTest, FitSeriesHoldsTheRunsAtTheBestValuesWithTheMeasuredPoints)
{
    ASSERT_EQ(ensemble(createArguments("fit", "--error Cr=2%")), 0) << mErrors;
    ASSERT_EQ(ensemble("run " + path("fit") + " --jobs 2 --quiet"), 0) << mErrors;
    // An optimiser leaves no posterior to draw from, so the option is refused for a fit made with
    // sce.
    EXPECT_EQ(ensemble("analyse " + path("fit") + " --predictive-draws 10"), 2);
    EXPECT_NE(mErrors.find("options of a DREAM fit's analyse"), std::string::npos) << mErrors;
    ASSERT_EQ(ensemble("analyse " + path("fit")), 0) << mErrors;
    EXPECT_NE(mOutput.find("fit-series.nc"), std::string::npos) << mOutput;

    startModel();
    double residual = 0;
    ASSERT_TRUE(ReadParamFile(path("fit/best.par"), ModelDef.numparam, ParamArray, residual, StateArray,
                              ModelDef.numstate));
    // The parameter file rounds; fit.csv holds the best values to the last digit.
    std::istringstream fit(read(path("fit/fit.csv")));
    std::string line;
    std::getline(fit, line);
    // The rows of fit.csv follow the order of the ranges file, gf first. Each value replaces the
    // rounded one from best.par, since the daily values are compared for exact equality below.
    for (const char* symbol : {"gf", "gr"}) {
        ASSERT_TRUE(std::getline(fit, line));
        double value = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), (std::string(symbol) + ",%lf").c_str(), &value), 1) << line;
        ParamArray[GetArrayIndex(TArrayKind::akParameter, symbol)].value = value;
    }
    MeasuredTreatments treatments(path("calibration.bch"), path("measured.dat"), StateArray);
    const std::vector<MeasuredTreatments::DailyValues> daily = treatments.simulateDaily();

    int nc = 0;
    ASSERT_EQ(nc_open(path("fit/fit-series.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
    int format = 0;
    nc_inq_format(nc, &format);
    // The file is NetCDF-4 in storage but keeps to the classic data model, which limits it to the
    // types and structures that older readers know.
    EXPECT_EQ(format, NC_FORMAT_NETCDF4_CLASSIC);
    EXPECT_EQ(attribute(nc, NC_GLOBAL, "Conventions"), "CF-1.8");
    const std::vector<double> times = variable(nc, "time");
    const testing::UdunitsReader udunits;
    ASSERT_EQ(treatments.series().size(), 4u); // Cf and Cr of treatments 1 and 2
    for (std::size_t s = 0; s < treatments.series().size(); ++s) {
        const MeasuredSeries& series = treatments.series()[s];
        const std::string name = series.state + "_" + series.treatment;
        SCOPED_TRACE(name);
        const std::vector<double> simulated = variable(nc, name);
        ASSERT_EQ(simulated.size(), times.size());
        ASSERT_FALSE(daily[s].days.empty());
        std::size_t compared = 0;
        for (std::size_t t = 0; t < times.size(); ++t) {
            const auto at = std::find(daily[s].days.begin(), daily[s].days.end(), times[t]);
            // A day outside the treatment's run is NaN and does not count as compared.
            if (at == daily[s].days.end()) {
                EXPECT_TRUE(std::isnan(simulated[t])) << times[t];
                continue;
            }
            EXPECT_EQ(simulated[t], daily[s].values[static_cast<std::size_t>(at - daily[s].days.begin())]) << times[t];
            ++compared;
        }
        // The loop checks only days on the file's axis, so the count is what shows that all the
        // simulated days are there.
        EXPECT_EQ(compared, daily[s].days.size());
        EXPECT_EQ(variable(nc, "obs_day_" + name), std::vector<double>(series.days.begin(), series.days.end()));
        EXPECT_EQ(variable(nc, "obs_" + name), series.values);
        // The simulated and the measured variable need the same description, so that both can be
        // read and converted without the model. The model's own spelling of the unit is kept in a
        // separate attribute.
        for (const std::string& each : {name, "obs_" + name}) {
            int id = 0;
            ASSERT_EQ(nc_inq_varid(nc, each.c_str(), &id), NC_NOERR);
            // Carbon pools in g C m-2 in the model: convertible to kg m-2.
            const std::string units = attribute(nc, id, "units");
            EXPECT_TRUE(udunits.convert(1.0, units, "kg m-2").has_value()) << units;
            EXPECT_FALSE(attribute(nc, id, "model_units").empty());
            EXPECT_NE(attribute(nc, id, "long_name").find("treatment " + series.treatment), std::string::npos);
        }
    }
    int timeId = 0;
    nc_inq_varid(nc, "time", &timeId);
    // Time units have the form of a unit since a date, which is parsed here but has no counterpart
    // to convert to.
    EXPECT_TRUE(udunits.parses(attribute(nc, timeId, "units")));
    nc_close(nc);
}

// The example's fit as its readme runs it, with fewer evaluations than it lets SCE-UA take.
TEST_F(FitProgramTest, TheExampleFitFindsTheSitesParametersWithinATenthOfAPercent)
{
    // Takes the example's own files directly, not the shortened copies of the fixture, so a change
    // to the example can make this test fail.
    const std::string example = testing::sourcePath("examples/calibration") + "/";
    ASSERT_EQ(ensemble("create " + path("fit") + " --batch " + example + "calibration.bch --measured " + example
                       + "measured.dat --ranges " + example + "fit-ranges.txt --method sce --max-evaluations 300"),
              0)
        << mErrors;
    ASSERT_EQ(ensemble("run " + path("fit") + " --jobs 4 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("analyse " + path("fit")), 0) << mErrors;
    std::istringstream fit(read(path("fit/fit.csv")));
    std::string line;
    std::getline(fit, line);
    // The values the measurements were made with. A tenth of a percent allows gf to be off by 40
    // and gr by 10.
    for (const auto& [symbol, truth] : {std::pair{"gf", 40000.0}, std::pair{"gr", 10000.0}}) {
        ASSERT_TRUE(std::getline(fit, line));
        double value = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), (std::string(symbol) + ",%lf").c_str(), &value), 1) << line;
        EXPECT_NEAR(value, truth, truth * 0.001) << symbol;
    }
    EXPECT_NE(mOutput.find("all        Cf     6"), std::string::npos) << mOutput;
}

// The example's sampling as its readme runs it, over fewer generations: the 95 % band of the
// posterior predictive with measurement error holds at least 90 % of the measured points, and
// the 95 % credible intervals hold the values that made the data.
TEST_F(FitProgramTest, TheExampleWithUncertaintyCoversTheMeasuredPointsAndTheTruth)
{
    // The full example again, this time with four chains and 200 draws for the predictive bands.
    const std::string example = testing::sourcePath("examples/calibration") + "/";
    ASSERT_EQ(ensemble("create " + path("uncertainty") + " --batch " + example + "calibration.bch --measured " + example
                       + "measured.dat --ranges " + example + "fit-ranges.txt --method dream --chains 4 --generations 300"),
              0)
        << mErrors;
    ASSERT_EQ(ensemble("run " + path("uncertainty") + " --jobs 4 --quiet"), 0) << mErrors;
    ASSERT_EQ(ensemble("analyse " + path("uncertainty") + " --jobs 4 --predictive-draws 200"), 0) << mErrors;
    const std::string coverage = read(path("uncertainty/predictive-coverage.csv"));
    double inside95 = 0;
    // The line break before the row ties the match to the start of a line, and the 12 is the
    // number of measured points in the example.
    const std::size_t all = coverage.find("\nall,all,12,");
    ASSERT_NE(all, std::string::npos) << coverage;
    // Starts reading at the row found and steps over one column to reach the share inside the 95 %
    // band.
    ASSERT_EQ(std::sscanf(coverage.c_str() + all, "\nall,all,12,%*[^,],%lf", &inside95), 1) << coverage;
    // A share of 0.9 of 12 points is 10.8, so at least 11 of them must lie inside the band.
    EXPECT_GE(inside95, 0.9) << coverage;
    int nc = 0;
    ASSERT_EQ(nc_open(path("uncertainty/posterior-predictive.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
    double attribute95 = 0;
    EXPECT_EQ(nc_get_att_double(nc, NC_GLOBAL, "coverage_95", &attribute95), NC_NOERR);
    // The CSV file and the NetCDF attribute must give exactly the same number, so neither may
    // round it differently.
    EXPECT_EQ(attribute95, inside95);
    nc_close(nc);

    std::istringstream summary(read(path("uncertainty/posterior-summary.csv")));
    std::string line;
    std::getline(summary, line);
    for (const auto& [symbol, truth] : {std::pair{"gf", 40000.0}, std::pair{"gr", 10000.0}}) {
        ASSERT_TRUE(std::getline(summary, line));
        double q2_5 = 0, q97_5 = 0;
        // Two columns are read past before the lower limit and three more before the upper one.
        // Skipped columns are not counted, so a good line gives 2.
        ASSERT_EQ(std::sscanf(line.c_str(), (std::string(symbol) + ",%*f,%*f,%lf,%*f,%*f,%*f,%lf").c_str(), &q2_5, &q97_5), 2)
            << line;
        EXPECT_TRUE(q2_5 <= truth && truth <= q97_5) << line;
    }
}

} // namespace
} // namespace kestrin
