// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/FitCluster.h"

#include "ensemble/FitFolder.h"
#include "ensemble/FitSlurmJobs.h"
#include "ensemble/ShellWords.h"
#include "ensemble/SlurmScripts.h"
#include "files/AtomicFile.h"
#include "files/FileText.h"
#include "fitting/SceUa.h"
#include "programs/ChildProcess.h"
#include "programs/ClusterJobs.h"
#include "programs/EnsembleCluster.h"
#include "programs/EnsembleCommandLine.h"
#include "programs/UsageError.h"

#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>

namespace kestrin {

namespace {

// Prepares a fit for a cluster: one Slurm job script, submitted on request, or a shell loop that
// feeds GNU parallel. Both paths tell the user how many evaluations a generation runs at once, and
// the Slurm path takes its default CPU count from that number. Submitting and reporting share the
// jobs file in the fit's slurm folder: a job is noted there once its id is known, and the last one
// noted is the one whose state is asked for. Options are checked before the script is written, so
// a refused one leaves the folder as it was.
constexpr int kExitFailed = 1;
// Returned when nothing was tried, because sbatch is missing or an earlier job is still in the
// queue; a submission that was tried and failed gives kExitFailed instead.
constexpr int kExitRefused = 2;

// What a job has when --time is not given: a day, which most clusters' partitions allow.
constexpr const char* kDefaultFitTime = "24:00:00";
// Seconds before the time limit that the job is warned: enough for the evaluations in progress
// to end, and for sbatch to answer.
constexpr std::size_t kDefaultWarningSeconds = 300;

std::string jobsFile(const std::string& folder)
{
    return folder + "/slurm/" + std::string(kFitJobsFile);
}

std::string utcNow()
{
    // UTC with a closing Z, so that times noted on machines in different zones can be compared.
    // The text has 20 characters and its terminator, which fit in the 32.
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

FitJobs readJobs(const std::string& folder)
{
    // With the error code, exists() returns false instead of throwing, so a fit that was never
    // submitted, or whose folder cannot be looked into, reads as one without jobs.
    std::error_code error;
    if (!std::filesystem::exists(jobsFile(folder), error))
        return {};
    return readFitJobs(readFileText(jobsFile(folder)));
}

std::string firstWord(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t\n");
    if (begin == std::string::npos)
        return {};
    // When no blank follows the word, the search returns npos, and npos less begin is still longer
    // than the rest, so substr takes all that is left. From "CANCELLED by 1000" it gives
    // "CANCELLED".
    return text.substr(begin, text.find_first_of(" \t\n", begin) - begin);
}

// The job's state in the queue ("PENDING", "RUNNING", ...), or else in the accounting; empty
// when neither knows it, nothing when there is no queue to ask.
std::optional<std::string> jobState(const std::string& job)
{
    if (!onPath("squeue"))
        return std::nullopt;
    // %T prints the state's long name, which the comparison in runFitOnSlurm relies on; -h leaves
    // out the header, which would otherwise be taken as the first word.
    const ChildOutcome queue = runChild({"squeue", "-h", "-j", job, "-o", "%T"});
    if (!queue.started)
        return std::nullopt;
    if (queue.exitStatus == 0 && !firstWord(queue.output).empty())
        return firstWord(queue.output);
    // An ended job is an invalid id to squeue; any other refusal says nothing of the job.
    if (queue.exitStatus != 0 && queue.errors.find("Invalid job id") == std::string::npos)
        return std::nullopt;
    // Reached when squeue answered without a state or no longer knows the job. -X limits sacct to
    // the job itself without its steps, so the first word is the job's own state.
    if (onPath("sacct")) {
        const ChildOutcome accounting = runChild({"sacct", "-n", "-X", "-P", "-j", job, "-o", "State"});
        if (accounting.started && accounting.exitStatus == 0 && !firstWord(accounting.output).empty())
            return firstWord(accounting.output);
    }
    return std::string();
}

// The evaluations of one generation: a chain's proposal each, or an SCE-UA complex's next point.
std::size_t evaluationsAtOnce(const FitFolder& folder)
{
    const FitSetup& setup = folder.setup();
    // Every method but "dream" is counted as SCE-UA. Its complexes depend on the number of fitted
    // ranges as well as on the setting, so both are passed on.
    return setup.method == "dream" ? setup.chains : sceUaComplexes(setup.complexes, folder.ranges().size());
}

// Reads the whole text, adds the job with the present time and writes it all back; the first
// submission starts from an empty text. runFitOnSlurm has made the slurm folder by then.
void noteSubmission(const std::string& folder, const std::string& job)
{
    std::error_code error;
    const std::string text = std::filesystem::exists(jobsFile(folder), error) ? readFileText(jobsFile(folder)) : "";
    writeFileAtomically(jobsFile(folder), withSubmission(text, job, utcNow()));
}

} // namespace

int runFitOnSlurm(const EnsembleSlurmLine& line, const FitFolder& folder, bool ended)
{
    if (line.job.tasks > 0 || line.job.throttle > 0 || line.missing)
        throw UsageError("--tasks, --throttle and --missing are for an ensemble's array: a fit runs as one job, "
                         "its generations one after another.");
    // Looked up even without --submit, because the closing advice depends on it. With --submit a
    // missing sbatch ends the call here, before any file is written.
    const bool haveSbatch = onPath("sbatch");
    if (line.submit && !haveSbatch) {
        std::cerr << "sbatch was not found on this machine's PATH: nothing was submitted or written. "
                     "Run this on the cluster's login node, or leave out --submit to write the script.\n";
        return kExitRefused;
    }
    // Made absolute because the path goes into the script and into the commands shown to the user,
    // which may be run from another directory.
    const std::string path = absolutePath(folder.path());
    if (ended) {
        std::cout << "The fit has ended; nothing to run. Analyse it with: ostrel-ensemble analyse "
                  << shellQuoted(path) << '\n';
        return 0;
    }

    SlurmJobOptions job = line.job;
    if (job.timeLimit.empty())
        job.timeLimit = kDefaultFitTime;
    const std::optional<long long> seconds = slurmTimeSeconds(job.timeLimit);
    if (!seconds)
        throw UsageError("--time: \"" + job.timeLimit
                         + "\" is not a Slurm time limit such as 90 (minutes), 4:00:00 or 2-00:00:00.");
    // A warning of 0 seconds counts as not given and takes the default.
    const std::size_t warning = line.warningSeconds > 0 ? line.warningSeconds : kDefaultWarningSeconds;
    // The limit has to be longer than the warning, or the job would have no time to work before it
    // is told to stop. With the default warning, a limit of 5 minutes is 300 s and is refused,
    // while 6 minutes leave 60 s of work. The value for no limit is tested first, since it is not
    // a length of time.
    if (*seconds != kNoTimeLimit && *seconds <= static_cast<long long>(warning))
        throw UsageError("--time " + job.timeLimit + " is " + std::to_string(*seconds)
                         + " s, no longer than the warning of " + std::to_string(warning)
                         + " s that the job gets before it to stop and resubmit itself: give a longer --time or a "
                           "shorter --warning.");
    const std::size_t evaluations = evaluationsAtOnce(folder);
    // Without a CPU count the job gets one CPU for each evaluation. A given count is kept, and the
    // messages only warn: 8 chains on 12 CPUs leave 4 idle, and 6 evaluations of a generation on 4
    // CPUs leave 2 over (6 % 4), so that 2 CPUs idle in the second round.
    if (!line.cpusGiven)
        job.cpusPerTask = evaluations;
    else if (folder.setup().method == "dream" && job.cpusPerTask > evaluations)
        std::cerr << "The sampler's " << evaluations << " chains run one evaluation each at a time: on "
                  << job.cpusPerTask << " CPUs, " << job.cpusPerTask - evaluations << " of them idle.\n";
    else if (folder.setup().method != "dream" && (job.cpusPerTask > evaluations || evaluations % job.cpusPerTask != 0))
        std::cerr << "A generation has " << evaluations << " evaluations: on " << job.cpusPerTask
                  << " CPUs some of them idle while the last evaluations run; " << evaluations
                  << " CPUs, or a number that divides " << evaluations << ", keeps every one busy.\n";

    const FitJobs jobs = readJobs(path);
    // Asked only before submitting, since writing the script starts nothing. The check for an
    // empty list also protects back() below.
    if (!jobs.jobs.empty() && line.submit) {
        const std::optional<std::string> state = jobState(jobs.jobs.back());
        // The states in which the job still holds the fit or may take it up again. The prefix
        // covers REQUEUED, REQUEUE_HOLD and the like; ended states such as COMPLETED or TIMEOUT do
        // not match, so a new job may follow them.
        const auto waitingOrRunning = [](const std::string& s) {
            return s == "PENDING" || s == "RUNNING" || s == "CONFIGURING" || s == "COMPLETING" || s == "SUSPENDED"
                   || s.starts_with("REQUEUE");
        };
        if (state && waitingOrRunning(*state)) {
            std::cerr << "The fit's job " << jobs.jobs.back() << " is " << *state
                      << " still: two jobs would run one fit at once. Nothing was submitted; cancel it with "
                         "scancel "
                      << jobs.jobs.back() << " first, or let it go on.\n";
            return kExitRefused;
        }
    }

    const std::string slurmFolder = path + "/slurm";
    // Creates the slurm folder along with its logs, and does nothing when they exist. The script
    // goes into it next, and the jobs file after a submission.
    std::filesystem::create_directories(slurmFolder + "/logs");
    const std::string script = slurmFolder + "/fit.sh";
    writeScript(script, fitScript(thisProgram(), path, job, warning));
    std::cout << "Wrote " << script << " (one job of " << job.cpusPerTask << " CPU" << (job.cpusPerTask == 1 ? "" : "s")
              << ", time limit " << job.timeLimit << ", warned " << warning
              << " s before it to resubmit itself until the fit ends).\n";
    if (!line.submit) {
        std::cout << (haveSbatch ? "Submit it with:\n"
                                 : "No sbatch here: take the folder to the cluster's shared file system and submit "
                                   "there with:\n")
                  << "  sbatch " << shellQuoted(script) << '\n';
        return 0;
    }
    std::string id;
    try {
        // The script stays on disk when the submission fails, and no job is noted, so the same
        // command can be given again.
        id = submitted({script});
    } catch (const std::runtime_error& refused) {
        std::cerr << refused.what();
        return kExitFailed;
    }
    noteSubmission(path, id);
    std::cout << "Submitted job " << id << ".\n"
              << "Follow it with:  squeue -j " << id << "\n"
              << "                 ostrel-ensemble status " << shellQuoted(path) << '\n';
    return 0;
}

// The early return keeps back() from an empty list. When the queue cannot be asked,
// fitJobsStanding gets no state instead of an empty one and can tell the two cases apart.
void printFitJobs(const std::string& folder)
{
    const FitJobs jobs = readJobs(folder);
    if (jobs.jobs.empty())
        return;
    for (const std::string& line : fitJobsStanding(jobs, jobState(jobs.jobs.back()), folder))
        std::cout << line << '\n';
}

// Runs nothing itself: the command goes to standard output and the explanations to standard error,
// so the command can be captured alone. An ended fit still gets its command, with a note.
int printFitParallelCommand(const EnsembleParallelLine& line, const FitFolder& folder, bool ended)
{
    if (line.chunk > 0)
        throw UsageError("--chunk is for an ensemble's slices: a fit's jobs are one evaluation each, one generation "
                         "after another.");
    const std::string path = absolutePath(folder.path());
    // Used twice in the loop. With --tell it prints lines that parallel splits at the space into a
    // generation {1} and its members {2}, which the second use runs. Empty output ends the loop
    // with status 0, and a failure of either step ends it with that step's status. The quoting
    // keeps a path with spaces as one word, and parallel's -q preserves it.
    const std::string run = shellQuoted(thisProgram()) + " run "
                            + shellQuoted(path);
    if (ended)
        std::cerr << "The fit has ended: the command below ends at once. Analyse it with: ostrel-ensemble analyse "
                  << shellQuoted(path) << '\n';
    else
        std::cerr << "Generation after generation, run --tell tells the search what has finished and names the "
                     "members still to run, and GNU parallel runs them"
                  << (line.sshLogins.empty() && line.sshLoginFile.empty()
                          ? ""
                          : " (the other machines must see this folder and this program at these paths)")
                  << (folder.setup().method == "dream" ? ". The chains ask for at most " : ". A generation has ")
                  << evaluationsAtOnce(folder)
                  << (folder.setup().method == "dream" ? " evaluations at once, one each" : " evaluations (the first, the initial sample, more)")
                  << ": more jobs than that, on every machine together, idle. Run the command below here or inside one allocation; stop it with Ctrl-C and run it "
                     "again to go on.\n";
    // A subshell, so that its exit ends it and not the shell it is pasted into.
    std::cout << "(while :; do members=$(" << run << " --tell) || exit; [ -n \"$members\" ] || exit 0; "
              << "echo \"$members\" | parallel -q --colsep ' '" << gnuParallelOptions(line) << ' ' << run
              << " --generation {1} --members {2} --jobs 1 --quiet || exit; done)\n";
    return 0;
}

} // namespace kestrin
