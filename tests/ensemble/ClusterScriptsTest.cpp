// SPDX-License-Identifier: GPL-3.0-or-later
// What the cluster engines are made of: member spans, slices, Slurm's array limits and time
// limits, the quoting that keeps a folder's name one word in the scripts, and a fit's job steps.
#include "ensemble/FitSlurmJobs.h"
#include "ensemble/MemberSpans.h"
#include "ensemble/ShellWords.h"
#include "ensemble/SlurmScripts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace kestrin {
namespace {

TEST(MemberSpansTest, MembersAndTheirTextGoBothWays)
{
    // The list covers a run of three, a lone member and a pair: 7 is written without a dash, while
    // the pair 9 and 10 still becomes a span.
    const std::vector<std::size_t> members{1, 2, 3, 7, 9, 10};
    const std::string text = formatSpans(spansOf(members));
    EXPECT_EQ(text, "1-3,7,9-10");
    EXPECT_EQ(membersOf(parseSpans(text)), members);
    // Both ends of a span are inclusive, so a single member is a span that starts and ends on
    // itself.
    EXPECT_EQ(parseSpans("5"), (std::vector<MemberSpan>{{5, 5}}));
}

TEST(MemberSpansTest, TextThatIsNotIncreasingSpansIsRefusedWithItsPart)
{
    // Each pair holds the text and the part the message must quote. Only the offending part is
    // named: in "1-5,4" it is "4", which falls inside the span before it. Members count from 1, an
    // empty part is an error, and a blank at the end is not trimmed.
    for (const auto& [text, part] : std::vector<std::pair<std::string, std::string>>{
             {"", "\"\""}, {"0", "\"0\""}, {"7-3", "\"7-3\""}, {"1-5,4", "\"4\""}, {"1,,2", "\"\""}, {"2-x", "\"2-x\""},
             {"1-3 ", "\"1-3 \""}}) {
        try {
            parseSpans(text);
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << text << ": " << error.what();
        }
    }
}

TEST(MemberSpansTest, SlicesAreConsecutiveAndDifferByAtMostOne)
{
    // Ten members in three slices give 4, 3 and 3, the extra one going to the first slice. The cut
    // goes by position in the list, not by member number, so gaps in the numbering do not matter.
    const std::vector<std::size_t> members{2, 3, 4, 5, 8, 9, 10, 11, 12, 13};
    const auto slices = slicesOf(members, 3);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0], (std::vector<std::size_t>{2, 3, 4, 5}));
    EXPECT_EQ(slices[1], (std::vector<std::size_t>{8, 9, 10}));
    EXPECT_EQ(slices[2], (std::vector<std::size_t>{11, 12, 13}));
    // Asking for more slices than there are members gives one slice per member and no empty ones.
    EXPECT_EQ(slicesOf({4, 5}, 10).size(), 2u);
}

TEST(SlurmScriptsTest, ArraysLargerThanTheClusterAllowsAreSplit)
{
    EXPECT_EQ(maxArraySizeOf("MaxArraySize            = 5000\nMaxJobCount = 10000\n"), 5000u);
    EXPECT_EQ(maxArraySizeOf("MaxJobCount = 10000\n"), kDefaultMaxArraySize);
    EXPECT_EQ(arrayParts(2500, 1001), (std::vector<ArrayPart>{{0, 1001}, {1001, 1001}, {2002, 498}}));
    EXPECT_EQ(arrayParts(1001, 1001), (std::vector<ArrayPart>{{0, 1001}}));
    EXPECT_EQ(arrayRange({1001, 1001}), "0-1000");
    EXPECT_EQ(arrayRange({2002, 498, 16}), "0-497%16");
}

TEST(SlurmScriptsTest, AThrottleHoldsAcrossTheParts)
{
    // Throttles and the part each waits for: at any time at most M tasks of all parts run.
    struct Case {
        std::size_t throttle;
        std::vector<ArrayPart> parts;
    };
    const Case cases[] = {
        {0, {{0, 1001}, {1001, 1001}, {2002, 498}}},
        {3, {{0, 1001, 1}, {1001, 1001, 1}, {2002, 498, 1}}},
        {8, {{0, 1001, 3}, {1001, 1001, 3}, {2002, 498, 2}}},
        {2, {{0, 1001, 1}, {1001, 1001, 1}, {2002, 498, 1, 0}}},
        {1, {{0, 1001, 1}, {1001, 1001, 1, 0}, {2002, 498, 1, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(arrayParts(2500, 1001, c.throttle), c.parts) << "--throttle " << c.throttle;
    EXPECT_EQ(arrayParts(40, 1001, 6), (std::vector<ArrayPart>{{0, 40, 6}}));
}

TEST(SlurmScriptsTest, TasksRunMinutesOfMembersButNoTaskIsEmpty)
{
    struct Case {
        std::size_t members;
        double seconds;
        std::size_t cpus;
        std::size_t tasks;
    };
    // The count is members x seconds / cpus / 300, rounded down: 116736 x 0.02 = 2334.72 s gives
    // 7, and on 4 cpus 1.9 gives 1. It is then held between 1 and the number of members: 10 x 3600
    // / 300 = 120 becomes 10, and zero seconds still gives one task.
    for (const Case& c : std::array<Case, 5>{{{116736, 0.02, 1, 7}, // 39 minutes of runs: 7 tasks of 5.5
                                             {116736, 0.02, 4, 1},
                                             {1000, 60, 1, 200},
                                             {10, 3600, 1, 10}, // an hour a member: a task each
                                             {52, 0.0, 1, 1}}})
        EXPECT_EQ(taskCountFor(c.members, c.seconds, c.cpus, 300), c.tasks) << c.members << " x " << c.seconds;
}

TEST(ShellWordsTest, AnyNameReachesTheProgramAsOneWord)
{
    for (const std::string name : {"plain/folder-1.2", "with blanks", "Jo's site", "$HOME `id` \"x\" \\ *", "new\nline", ""}) {
        // The shell's printf repeats its format for each argument, so a name split at its blank
        // would print as "with|blanks|" and fail the comparison.
        const std::string command = "printf '%s|' " + shellQuoted(name);
        FILE* shell = popen(command.c_str(), "r");
        ASSERT_NE(shell, nullptr);
        std::string printed;
        // fgetc's result stays an int so that EOF differs from every byte value.
        for (int c; (c = std::fgetc(shell)) != EOF;)
            printed += static_cast<char>(c);
        pclose(shell);
        EXPECT_EQ(printed, name + "|") << command;
    }
    EXPECT_EQ(shellQuoted("plain/folder-1.2"), "plain/folder-1.2");
}

TEST(SlurmScriptsTest, ScriptsKeepTheFolderOneWordAndItsPercentSignsAsTheyAre)
{
    SlurmJobOptions options;
    options.timeLimit = "01:00:00";
    options.sbatchOptions = {"--account=forest"};
    const std::string array = arrayScript("/opt/bin/ostrel-ensemble", "/shared/Jo's 50% run", {"1-10", "11-20"}, options);
    EXPECT_NE(array.find("#SBATCH --output='/shared/Jo'\\''s 50%% run/slurm/logs/array-%A_%a.out'\n"), std::string::npos)
        << array;
    EXPECT_NE(array.find("#SBATCH --time=01:00:00\n#SBATCH --account=forest\n"), std::string::npos) << array;
    EXPECT_NE(array.find("slices=(\n  1-10\n  11-20\n)\n"), std::string::npos) << array;
    EXPECT_NE(array.find("exec /opt/bin/ostrel-ensemble run '/shared/Jo'\\''s 50% run' --members \"$slice\""),
              std::string::npos)
        << array;
    const std::string gather = gatherScript("/opt/bin/ostrel-ensemble", "/shared/run", options);
    EXPECT_NE(gather.find("/opt/bin/ostrel-ensemble status /shared/run > \"$status_new\""), std::string::npos) << gather;
    EXPECT_NE(gather.find("status_new=/shared/run/slurm/status.txt.writing-\"${SLURM_JOB_ID:-0}-$$\"\n"), std::string::npos)
        << gather;
    EXPECT_NE(gather.find("/opt/bin/ostrel-ensemble analyse /shared/run && exit 0"), std::string::npos) << gather;
    EXPECT_NE(gather.find("/opt/bin/ostrel-ensemble slurm /shared/run --missing --submit"), std::string::npos) << gather;
    EXPECT_EQ(jobIdOf("4711;cluster\n"), "4711");
    EXPECT_EQ(jobIdOf("4711\n"), "4711");
}

TEST(SlurmScriptsTest, TimeLimitsReadAsSlurmReadsThem)
{
    const std::pair<std::string, std::optional<long long>> cases[] = {
        {"90", 5400},         {"90:30", 5430},     {"4:00:00", 14400}, {"2-00:00:00", 172800},
        {"1-12", 129600},     {"1-0:30", 88200},   {"0", kNoTimeLimit}, {"UNLIMITED", kNoTimeLimit},
        {"", std::nullopt},   {"1h", std::nullopt}, {"-5", std::nullopt}, {"1:2:3:4", std::nullopt},
        {"1-", std::nullopt}, {":30", std::nullopt}, {"1 ", std::nullopt},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(slurmTimeSeconds(text), seconds) << '"' << text << '"';
}

TEST(SlurmScriptsTest, TheFitsScriptKeepsEveryUserTextOneWord)
{
    SlurmJobOptions options;
    options.cpusPerTask = 3;
    options.partition = "long; rm -rf ~";
    options.timeLimit = "12:00:00";
    const std::string script = fitScript("/opt/my bin/ostrel-ensemble", "/shared/Jo's 50% $fit", options, 120);
    for (const char* line : {"#SBATCH --output='/shared/Jo'\\''s 50%% $fit/slurm/logs/fit-%j.out'\n",
                             "#SBATCH --partition='long; rm -rf ~'\n", "#SBATCH --time=12:00:00\n",
                             "#SBATCH --cpus-per-task=3\n#SBATCH --signal=B:USR1@120\n",
                             "program='/opt/my bin/ostrel-ensemble'\n", "folder='/shared/Jo'\\''s 50% $fit'\n",
                             "script='/shared/Jo'\\''s 50% $fit/slurm/fit.sh'\n",
                             "jobs_file='/shared/Jo'\\''s 50% $fit/slurm/jobs.txt'\n",
                             "\"$program\" run \"$folder\" --jobs \"${SLURM_CPUS_PER_TASK:-1}\" &\n",
                             "sbatch --parsable --dependency=\"afterany:$job\" \"$script\" \"$idle\""})
        EXPECT_NE(script.find(line), std::string::npos) << line << "\nin\n" << script;
    // Every user text appears quoted, nowhere bare.
    EXPECT_EQ(script.find("/opt/my bin/ostrel-ensemble run"), std::string::npos) << script;
    const std::string check = "bash -n <<'SCRIPT_END'\n" + script + "SCRIPT_END\n";
    EXPECT_EQ(std::system(check.c_str()), 0) << script;
}

TEST(FitSlurmJobsTest, StatusSaysWhereTheJobsStand)
{
    const std::string started = "submitted 11 2027-01-02T08:00:00Z\nstarted 11 2027-01-02T08:00:05Z generation 1\n";
    const std::string resubmitted = started + "time-limit 11 2027-01-02T09:55:00Z generation 40\n"
                                              "submitted 12 2027-01-02T09:55:01Z after 11\n"
                                              "stopped 11 2027-01-02T09:55:20Z generation 41 by time-limit\n";
    struct Case {
        std::string text;
        std::optional<std::string> state;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", "RUNNING", {}},
        {started, "RUNNING",
         {"On Slurm: job 11 (0 resubmitted at the time limit); job 11: running.",
          "Last step: job 11 started at 2027-01-02T08:00:05Z in generation 1."}},
        {resubmitted, "PENDING",
         {"On Slurm: jobs 11, 12 (1 resubmitted at the time limit); job 12: pending.",
          "Last step: job 11 stopped for its time limit at 2027-01-02T09:55:20Z in generation 41."}},
        {resubmitted + "started 12 2027-01-02T09:56:00Z generation 41\nended 12 2027-01-02T10:30:00Z generation 90\n",
         std::string(),
         {"On Slurm: jobs 11, 12 (1 resubmitted at the time limit); job 12: no longer in the queue.",
          "Last step: The fit ended in job 12 at 2027-01-02T10:30:00Z."}},
        // The fit ended while the job stopped: the job submitted to go on was withdrawn.
        {resubmitted + "ended 11 2027-01-02T09:55:30Z generation 300\nwithdrawn 12 2027-01-02T09:55:31Z after 11\n",
         std::nullopt,
         {"On Slurm: job 11 (0 resubmitted at the time limit).",
          "Last step: The fit ended in job 11 at 2027-01-02T09:55:30Z."}},
        {started + "failed 11 2027-01-02T08:01:00Z generation 3 exit 1\n", std::string("FAILED"),
         {"On Slurm: job 11 (0 resubmitted at the time limit); job 11: failed.",
          "Last step: job 11 failed at 2027-01-02T08:01:00Z in generation 3 (exit 1); it was not resubmitted, so that a "
          "fault does not run again and again. Its log is slurm/logs/fit-11.out; once mended, ostrel-ensemble slurm "
          "'Jo'\\''s fit' --submit goes on from there."}},
        {started + "time-limit 11 2027-01-02T08:01:00Z generation 1\n"
                   "not-resubmitted 11 2027-01-02T08:01:00Z generation 1 no new generation in 3 jobs in a row\n",
         std::nullopt,
         {"On Slurm: job 11 (0 resubmitted at the time limit).",
          "Last step: job 11 reached its time limit at 2027-01-02T08:01:00Z in generation 1 but was not resubmitted: "
          "no new generation in 3 jobs in a row (give it a longer --time). ostrel-ensemble slurm 'Jo'\\''s fit' "
          "--submit goes on from there."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitJobsStanding(readFitJobs(c.text), c.state, "Jo's fit"), c.lines) << c.text;
}

TEST(FitSlurmJobsTest, ASubmissionIsNotedBeforeTheStepsOfItsJob)
{
    const std::string ended = "submitted 11 T1\nstarted 11 T2 generation 1\nended 11 T3 generation 9\n";
    EXPECT_EQ(withSubmission("", "12", "T4"), "submitted 12 T4\n");
    EXPECT_EQ(withSubmission(ended, "12", "T4"), ended + "submitted 12 T4\n");
    // The job started before sbatch's answer was noted.
    EXPECT_EQ(withSubmission(ended + "started 12 T5 generation 1", "12", "T4"),
              ended + "submitted 12 T4\nstarted 12 T5 generation 1\n");
    const FitJobs jobs = readFitJobs(withSubmission(ended + "started 12 T5 generation 1\n", "12", "T4"));
    EXPECT_EQ(jobs.jobs, (std::vector<std::string>{"11", "12"}));
    EXPECT_EQ(jobs.steps.back().event, "started");
}

} // namespace
} // namespace kestrin
