// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's folder made, run, followed and analysed from the command line.
#include "programs/EnsembleFitCommands.h"

#include "engine/ModelStartUp.h"
#include "ensemble/DreamChainRuns.h"
#include "ensemble/EnsembleWorkers.h"
#include "ensemble/FitAnalysis.h"
#include "ensemble/FitFolder.h"
#include "ensemble/FitGenerations.h"
#include "ensemble/FitProblem.h"
#include "ensemble/FitProgress.h"
#include "ensemble/MemberResult.h"
#include "ensemble/MemberSpans.h"
#include "ensemble/ShellWords.h"
#include "files/FileLock.h"
#include "fitting/FitStatisticsTable.h"
#include "programs/EnsembleCommandLine.h"
#include "programs/FitCluster.h"
#include "programs/UsageError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace kestrin {

namespace {

// Carries out the commands on a fit's folder, each turning its outcome into text and an exit
// status. The commands on an existing fit load the folder through loadedFit, and most of them
// rebuild the search from it as a FitGenerations. runFit goes one of three ways: it runs named
// members of a generation, tells the finished results and lists what is missing (--tell), or
// drives the search on by itself. The last two take the folder's lock before they rebuild the
// search; running named members and printing the status take none.
constexpr int kExitFailed = 1;

// The model must be started before the folder is loaded, so the commands on an existing fit come
// through here instead of making a FitFolder themselves.
FitFolder loadedFit(const std::string& path)
{
    startModel();
    FitFolder folder(path);
    folder.load();
    return folder;
}

// "dream" is the one method treated as a sampler; whatever else the set-up names gets the SCE-UA
// wording and branches.
bool isSampler(const FitFolder& folder)
{
    return folder.setup().method == "dream";
}

// Read from the stored search alone, without the batch's and measured files.
bool fitEnded(const FitFolder& folder)
{
    // A folder without a stored search counts as not ended.
    const std::optional<StoredSearch> stored = readStoredSearch(folder);
    return stored && stored->search->ended();
}

// A sampler's generations, acceptance and largest R-hat.
std::string samplerText(const GenerationalSearch& search)
{
    // The cast to a pointer gives null for another kind of search, and the text is then empty. The
    // text for a sampler brings its own line end, so callers add none.
    const auto* dream = dynamic_cast<const DreamSearch*>(&search);
    if (!dream)
        return {};
    const DreamZs& sampler = dream->sampler();
    return std::to_string(sampler.generation()) + " generations of " + std::to_string(sampler.chainCount())
           + " chains, acceptance rate " + shortestText(sampler.acceptanceRate()) + ", largest R-hat "
           + shortestText(largestRhat(sampler)) + "\n";
}

// "gf = 40000, gr = 10000"
std::string valuesText(const FitFolder& folder, const std::vector<double>& values)
{
    std::string text;
    // Values and ranges are paired by position, and the loop stops at the shorter list: three
    // values with two ranges give two pairs, and the third value is not shown.
    for (std::size_t i = 0; i < values.size() && i < folder.ranges().size(); ++i)
        text += (i == 0 ? "" : ", ") + folder.ranges()[i].symbol + " = " + shortestText(values[i]);
    return text;
}

// Each line two blanks in, without a last empty one.
std::string indented(std::string lines)
{
    // The line ends at the back go first, as each would otherwise become a line of two blanks.
    // "a\nb\n" gives "  a\n  b", so the caller adds the last line end.
    while (!lines.empty() && lines.back() == '\n')
        lines.pop_back();
    std::string text = "  ";
    for (const char c : lines)
        text += c == '\n' ? std::string("\n  ") : std::string(1, c);
    return text;
}

// The posterior predictive's draws and the share of the measured points inside its bands.
std::string predictiveText(const FitAnalysis& analysis)
{
    const PosteriorPredictive& predictive = analysis.predictive;
    std::string text = "Posterior predictive of " + std::to_string(predictive.draws) + " of the "
                       + std::to_string(analysis.posteriorDraws) + " posterior draws";
    if (predictive.failed > 0)
        text += " (" + std::to_string(predictive.failed) + " more failed and are left out, the first: "
                + predictive.firstFailure + ")";
    text += ".\nMeasured points inside its bands with measurement error:\n"
            "treatment  state    n  inside 50%  inside 95%\n";
    for (const CoverageRow& row : analysis.coverage) {
        char line[160];
        // A row without points divides by NaN, so its shares print as nan and not as a misleading
        // 0%. With 19 of 20 points inside, the share is 100 * 19 / 20 = 95.0%.
        const double n = row.n == 0 ? std::nan("") : static_cast<double>(row.n);
        std::snprintf(line, sizeof line, "%-10s %-6s %4zu %10.1f%% %10.1f%%\n", row.treatment.c_str(),
                      row.state.c_str(), row.n, 100.0 * static_cast<double>(row.inside50) / n,
                      100.0 * static_cast<double>(row.inside95) / n);
        text += line;
    }
    return text;
}

} // namespace

int createFit(const std::vector<std::string>& arguments)
{
    // The arguments are parsed before the model is started, so a usage error ends the command
    // before anything is made.
    const FitCreateLine line = parseFitCreateLine(arguments);
    const bool sampler = line.setup.method == "dream";
    startModel();
    FitRequest request;
    request.folder = line.folder;
    request.batchFile = line.batchFile;
    request.measuredFile = line.measuredFile;
    request.rangesFile = line.rangesFile;
    request.setup = line.setup;
    // The counts and the objective's text printed below come from the folder just made, not from
    // the command line.
    const CreatedFit created = createFitFolder(request);
    if (sampler)
        std::cout << "A fit of " << created.factors << " factors (" << created.parameters << " parameters) to "
                  << created.measurements << " measurements by DREAM(ZS) (" << line.setup.chains << " chains, "
                  << line.setup.generations << " generations), in " << line.folder << "\nLikelihood:\n";
    else
        std::cout << "A fit of " << created.parameters << " parameters to " << created.measurements
                  << " measurements by SCE-UA (at most " << line.setup.maxEvaluations << " evaluations), in "
                  << line.folder << "\nObjective:\n";
    std::cout
              << indented(created.objective) << '\n';
    return 0;
}

namespace {

// Waits for the process that holds the fit's lock, saying so unless quiet. Where the file system
// holds no locks, goes on without, saying so: a run there worked before there was a lock.
void takeLock(FileLock& lock, bool quiet)
{
    // The lock is first tried without waiting, so that the message appears only when another
    // process really holds it; lock() then blocks until that process lets go.
    if (!lock.tryLock()) {
        if (!quiet)
            std::cerr << "Waiting for another process telling this fit's search (it holds " << lock.fileName()
                      << ")...\n";
        lock.lock();
    }
    // This is said even when quiet, because nothing then keeps two processes from telling the same
    // search.
    if (lock.unsupported())
        std::cerr << "This file system holds no locks (" << lock.fileName()
                  << "): going on unlocked. Tell the fit from one process at a time.\n";
}

// Writes to standard error, since under --tell standard output carries the list of members.
// generation() is the pending generation's number, so the finished ones are one fewer: with 8
// pending, 7 are done.
void printEnding(const FitFolder& folder, const FitGenerations& generations)
{
    const GenerationalSearch& search = generations.search();
    if (isSampler(folder))
        std::cerr << "Ended: " << search.ending() << ".\n" << samplerText(search);
    else
        std::cerr << "Ended after " << search.evaluations() << " evaluations in " << generations.generation() - 1
                  << " generations: " << search.ending() << ".\nBest objective " << shortestText(search.bestValue())
                  << " at " << valuesText(folder, search.best()) << ".\n";
}

int runChainMembers(const EnsembleRunLine& line, const FitFolder& folder, const FitGenerations& generations,
                    DreamChainRuns& chains, FitProblem& problem);
int reportMembersRun(const EnsembleRunLine& line, const FitRunOutcome& outcome, const std::string& unit);

// `run DIR --generation G --members LIST`: those members of the pending generation, untold.
int runGenerationMembers(const EnsembleRunLine& line, const FitFolder& folder, FitProblem& problem)
{
    if (line.tell)
        throw UsageError("--tell runs no members: give it without --members and --generation.");
    // Either option alone leads here from runFit, so both are checked: an empty list and
    // generation 0 mean not given.
    if (line.members.empty() || line.generation == 0)
        throw UsageError("--members of a fit needs --generation G, and --generation needs --members: the members "
                         "of one generation, as run --tell prints them.");
    FitGenerations generations(folder, folder.factors(problem.errorFactorPriors()));
    const std::size_t asked = line.generation;
    // A sampler's chains go their own way: the number then names a run of the chains, and the
    // checks below, made for one pending generation shared by all members, do not fit it.
    if (DreamChainRuns* chains = generations.chainRuns())
        return runChainMembers(line, folder, generations, *chains, problem);
    const std::size_t pending = generations.generation();
    const std::string name = "Generation " + std::to_string(asked);
    // A job that starts late may find its generation told by then. That is no failure, so it exits
    // with 0: asked for 4 while 5 is pending, it has nothing to do.
    if (asked < pending) {
        if (!line.quiet)
            std::cerr << name << " is told already; nothing to run.\n";
        return 0;
    }
    // Checked after the told generations, so that a late job of the last generation still succeeds
    // and only a number past the end is an error.
    if (generations.search().ended())
        throw std::runtime_error("The fit has ended with generation " + std::to_string(pending - 1) + ": "
                                 + name + " will not be made.");
    // Two cases end here: a number ahead of the pending one, and the pending number itself while
    // its members are not stored yet. Only --tell or a plain run moves the search on, so the
    // message gives the command to use.
    if (asked > pending || !generations.pendingStored())
        throw std::runtime_error(name + " is not made yet: the search asks for generation " + std::to_string(pending)
                                 + (generations.pendingStored() ? "" : ", not made yet either")
                                 + ". ostrel-ensemble run " + shellQuoted(folder.path())
                                 + " --tell makes it and prints its members.");
    const std::size_t count = generations.search().pending().size();
    // Only the last span's end is compared, which covers the whole list as long as the spans are
    // in rising order. Members count from 1, so a generation of 20 takes 1 to 20.
    if (line.members.back().last > count)
        throw UsageError("--members: generation " + std::to_string(asked) + " has members 1 to "
                         + std::to_string(count) + ".");
    // Installed once the checks are passed and just before the evaluations, so that a stop comes
    // back in the outcome and is reported with its signal.
    installStopHandlers();
    return reportMembersRun(line, generations.runMembers(problem, membersOf(line.members), jobsOrCores(line.jobs)),
                            "generation");
}

// `run DIR --generation K --members CHAINS` of a sampler: run K of those chains, untold.
int runChainMembers(const EnsembleRunLine& line, const FitFolder& folder, const FitGenerations& generations,
                    DreamChainRuns& chains, FitProblem& problem)
{
    // An ended fit is a success here whatever run was asked for, unlike a generation past the end
    // of an SCE-UA fit, which throws.
    if (generations.search().ended()) {
        if (!line.quiet)
            std::cerr << "The fit has ended; nothing to run.\n";
        return 0;
    }
    // Members can run only from a pending set stored in the folder; this path does not make one.
    if (!generations.pendingStored())
        throw std::runtime_error("The chains' runs are not made yet. ostrel-ensemble run " + shellQuoted(folder.path())
                                 + " --tell makes them and prints them.");
    installStopHandlers();
    return reportMembersRun(line, chains.runPending(problem, line.generation, membersOf(line.members), jobsOrCores(line.jobs)),
                            "run");
}

// Turns an outcome into the exit status. A stop is looked at first and gives the shell's 128 +
// signal, so an interrupt (SIGINT, 2) gives 130; a lost worker gives 1. Both messages appear even
// when quiet, as work is left to do.
int reportMembersRun(const EnsembleRunLine& line, const FitRunOutcome& outcome, const std::string& unit)
{
    if (outcome.stopped) {
        std::cerr << "Stopped after the evaluations in progress; run again to go on with the missing ones.\n";
        return 128 + outcome.stopSignal;
    }
    if (outcome.workerLost) {
        std::cerr << "A worker ended before its evaluations were done; run again to go on with the missing ones.\n";
        return kExitFailed;
    }
    if (!line.quiet)
        std::cerr << outcome.evaluated << " evaluations of " << unit << ' ' << line.generation << " run.\n";
    return 0;
}

// `run DIR --tell`: the generations finished told, then the pending one's members without a
// result printed as "GENERATION MEMBER" lines, for GNU parallel.
int tellFinished(const EnsembleRunLine& line, const FitFolder& folder, FitProblem& problem)
{
    if (line.jobs > 0)
        throw UsageError("--tell runs no members: give it without --jobs.");
    // The lock comes before the search is rebuilt from the folder: after a wait, the other process
    // may have told more generations, and a search read earlier would be out of date. It is held
    // until the function returns.
    FileLock lock(folder.lockFile());
    takeLock(lock, line.quiet);
    FitGenerations generations(folder, folder.factors(problem.errorFactorPriors()));
    const std::vector<FitMemberToRun> missing = generations.tellFinished(problem.measureCount());
    std::string lines;
    // Standard output gets nothing but these lines, as another program reads them. Members 2 and 7
    // of generation 5 give "5 2" and "5 7"; no lines at all mean that nothing is left to run.
    for (const FitMemberToRun& member : missing)
        lines += std::to_string(member.generation) + " " + std::to_string(member.member) + "\n";
    std::cout << lines << std::flush;
    if (line.quiet)
        return 0;
    // An empty list is taken as the end of the fit, so the ending is printed in place of a count.
    if (missing.empty())
        printEnding(folder, generations);
    else if (generations.chainRuns())
        std::cerr << missing.size() << " chains' runs to make; every chain has done " << generations.generation() - 1
                  << " generations.\n";
    else
        std::cerr << "Generation " << generations.generation() << ": " << missing.size() << " of "
                  << generations.search().pending().size() << " members to run, "
                  << generations.search().evaluations() << " evaluations told.\n";
    return 0;
}

} // namespace

// Members or a generation are looked at before --tell, so that runGenerationMembers can refuse the
// two together. Without any of them, this process runs the generations itself and holds the lock
// throughout.
int runFit(const EnsembleRunLine& line)
{
    const FitFolder folder = loadedFit(line.folder);
    FitProblem problem = fitProblemOf(folder);
    if (!line.members.empty() || line.generation > 0)
        return runGenerationMembers(line, folder, problem);
    if (line.tell)
        return tellFinished(line, folder, problem);
    // As in tellFinished, the lock is taken before the search is read, so that the run goes on
    // from the newest state.
    FileLock lock(folder.lockFile());
    takeLock(lock, line.quiet);
    FitGenerations generations(folder, folder.factors(problem.errorFactorPriors()));
    const int jobs = jobsOrCores(line.jobs);
    // The line redrawn in place is for a terminal only; in a log file, its carriage returns would
    // pile up as clutter.
    const bool show = !line.quiet && isatty(STDERR_FILENO);
    installStopHandlers();
    // The callback reads the counts from generations itself at each call. The blanks at the end of
    // its line cover what a longer line before it left behind.
    const FitRunOutcome outcome = generations.run(problem, jobs, [&] {
        if (show)
            std::cerr << "\rgeneration " << generations.generation() - 1 << ", " << generations.search().evaluations()
                      << " evaluations, best objective " << shortestText(generations.search().bestValue())
                      << "   " << std::flush;
    });
    // Ends the redrawn line, so that the messages below start on a line of their own.
    if (show)
        std::cerr << '\n';
    // The same exit statuses as reportMembersRun: 128 + signal for a stop, 1 for a lost worker.
    if (outcome.stopped) {
        std::cerr << "Stopped after the evaluations in progress, in generation " << generations.generation()
                  << "; run again to go on from there.\n";
        return 128 + outcome.stopSignal;
    }
    if (outcome.workerLost) {
        std::cerr << "A worker ended before its evaluations were done, in generation " << generations.generation()
                  << ". Run again to go on from there.\n";
        return kExitFailed;
    }
    if (!line.quiet)
        printEnding(folder, generations);
    return 0;
}

// Takes no lock, so it does not wait for a run in progress and shows what the folder holds at the
// moment of reading.
int printFitStatus(const std::string& path)
{
    const FitFolder folder = loadedFit(path);
    const FitProblem problem = fitProblemOf(folder);
    const FitGenerations generations(folder, folder.factors(problem.errorFactorPriors()));
    const GenerationalSearch& search = generations.search();
    if (isSampler(folder)) {
        std::cout << "Fit by DREAM(ZS) of " << generations.factors().size() << " factors: "
                  << samplerText(search);
    } else {
        std::cout << "Fit by SCE-UA of " << folder.ranges().size() << " parameters: " << search.evaluations()
                  << " evaluations in " << generations.generation() - 1 << " generations\n";
        // Without a finished evaluation there are no best values to show, so the objective is left
        // out too.
        if (search.best().empty())
            std::cout << "No evaluation has ended yet.\n";
        else
            std::cout << "Best objective so far: " << shortestText(search.bestValue()) << " at "
                      << valuesText(folder, search.best()) << '\n';
    }
    // The failed evaluations, each counting as the worst, with the model's first message.
    std::size_t failed = 0;
    std::string firstFailure;
    // The count goes up only for a failed evaluation, and its old value of 0 marks the first one,
    // whose message is kept. One success, then failures A and B, give 2 and A's message.
    for (const FitEvaluationRecord& evaluation : generations.history(problem.measureCount()))
        if (!evaluation.ok && failed++ == 0)
            firstFailure = evaluation.message;
    if (failed > 0)
        std::cout << failed << " evaluations failed (each counted as "
                  << (isSampler(folder) ? "rejected" : "the worst") << "), the first: " << firstFailure << '\n';
    if (search.ended())
        std::cout << "Ended: " << search.ending() << ".\n";
    else
        std::cout << "Not ended: run goes on with generation " << generations.generation() << ".\n";
    std::cout << (isSampler(folder) ? "Likelihood:\n" : "Objective:\n") << indented(folder.setup().objective) << '\n';
    printFitJobs(path);
    return 0;
}

int printFitParallelCommandFor(const EnsembleParallelLine& line)
{
    const FitFolder folder = loadedFit(line.folder);
    // Whether the fit has ended is read from the stored search, which spares building the
    // FitProblem that the other commands need.
    return printFitParallelCommand(line, folder, fitEnded(folder));
}

int runFitOnSlurmCommand(const EnsembleSlurmLine& line)
{
    const FitFolder folder = loadedFit(line.folder);
    return runFitOnSlurm(line, folder, fitEnded(folder));
}

int analyseFitFolder(const EnsembleAnalyseLine& line)
{
    const FitFolder folder = loadedFit(line.folder);
    // Thrown outside the try block below, so it reaches the caller as a usage error and not as a
    // failed analysis with status 1.
    if (line.options && !isSampler(folder))
        throw UsageError("--jobs and --predictive-draws are options of a DREAM fit's analyse, not of sce.");
    FitProblem problem = fitProblemOf(folder);
    const FitGenerations generations(folder, folder.factors(problem.errorFactorPriors()));
    const GenerationalSearch& search = generations.search();
    FitAnalysisOptions options;
    options.jobs = jobsOrCores(line.jobs);
    // 0 means not given and leaves the default of FitAnalysisOptions in place.
    if (line.predictiveDraws > 0)
        options.predictiveDraws = line.predictiveDraws;
    // A failure while analysing or printing becomes a message and status 1. Loading the folder and
    // rebuilding the search lie outside, so their errors go on to the caller.
    try {
        const FitAnalysis analysis = analyseFit(folder, problem, generations, options);
        if (isSampler(folder)) {
            std::cout << (search.ended() ? "Ended: " + search.ending() : std::string("Not ended yet")) << ".\n"
                      << samplerText(search) << "\nPosterior (the second half of the chains):\n"
                      << "factor              mean          sd        2.5%         50%       97.5%   R-hat     ESS\n";
            for (const FactorSummary& factor : analysis.posterior) {
                char row[256];
                std::snprintf(row, sizeof row, "%-14s %11.5g %11.5g %11.5g %11.5g %11.5g %7.4g %7.4g\n",
                              factor.name.c_str(), factor.mean, factor.sd, factor.q2_5, factor.q50, factor.q97_5,
                              factor.rhat, factor.ess);
                std::cout << row;
            }
            std::cout << analysis.convergence << "\n\nFit of the posterior medians to every measurement:\n"
                      << fitStatisticsText(analysis.statistics);
            // Without a best draw this section is left out. valuesText names the draw's values by
            // the parameter ranges, so factors beyond those are not listed.
            if (!analysis.bestDraw.empty())
                std::cout << "\nFit of the best draw (the highest posterior density, log-likelihood + log-prior "
                          << shortestText(analysis.bestLogDensity) << ", at " << valuesText(folder, analysis.bestDraw)
                          << ") to every measurement:\n"
                          << fitStatisticsText(analysis.bestStatistics);
            std::cout << '\n' << predictiveText(analysis) << "\nWritten to " << folder.path() << ":";
            for (std::size_t i = 0; i < analysis.written.size(); ++i)
                std::cout << (i == 0 ? " " : ", ") << analysis.written[i];
            std::cout << '\n';
            return 0;
        }
        // Reached only for an SCE-UA fit, as the sampler's branch returns above.
        std::cout << (search.ended() ? "Ended: " + search.ending() : std::string("Not ended yet")) << ".\n"
                  << "Best objective " << shortestText(search.bestValue()) << " after " << search.evaluations()
                  << " evaluations at " << valuesText(folder, search.best()) << ".\n\n"
                  << "Fit of the best values to every measurement:\n"
                  << fitStatisticsText(analysis.statistics) << "\nWritten to " << folder.path() << ":";
        for (std::size_t i = 0; i < analysis.written.size(); ++i)
            std::cout << (i == 0 ? " " : ", ") << analysis.written[i];
        std::cout << '\n';
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << '\n';
        return kExitFailed;
    }
    return 0;
}

} // namespace kestrin
