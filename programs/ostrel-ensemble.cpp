// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble: many runs of the model with varied parameters, and what they say about which
// parameters matter.
#include "engine/ModelStartUp.h"
#include "ensemble/EnsembleAnalysis.h"
#include "ensemble/EnsembleCreation.h"
#include "ensemble/EnsembleFolder.h"
#include "ensemble/EnsembleMembers.h"
#include "ensemble/FitFolder.h"
#include "ensemble/MembersToRun.h"
#include "ensemble/EnsembleNetcdf.h"
#include "ensemble/EnsembleWorkers.h"
#include "ensemble/Measure.h"
#include "ensemble/MemberResult.h"
#include "ensemble/MemberRunner.h"
#include "ensemble/MemberSpans.h"
#include "ensemble/RangesAroundValues.h"
#include "ensemble/RangesFile.h"
#include "ensemble/ResultAppender.h"
#include "ensemble/ResultStore.h"
#include "ensemble/SetupTrial.h"
#include "ensemble/WriterScratch.h"
#include "files/AtomicFile.h"
#include "files/DriverFile.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "files/ParamFile.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"
#include "programs/EnsembleCluster.h"
#include "programs/EnsembleCommandLine.h"
#include "programs/EnsembleFitCommands.h"
#include "programs/EnsembleProgressBar.h"
#include "programs/FitCluster.h"
#include "programs/ProgramInformation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kestrin;

// Creates, runs, inspects and analyses ensembles of model runs, one subcommand per call. What
// passes from one call to the next is the ensemble's folder: create lays it out, run adds the
// results of the members still missing, and status and analyse read them back. Commands that work
// on a folder of either kind ask first whether it holds a fit and, if so, hand over to the fit's
// own functions. Refusals are thrown and become status 2 in main, while work that was accepted but
// went wrong gives 1 and a stop by signal gives 128 plus its number.
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;

// The scratch file of the ensemble.nc being written, removed if a signal ends the analysis.
char gScratchFile[4096] = {};

// Runs inside a signal handler, so it keeps to unlink and _exit, which are allowed there; exit or
// stream output are not. The status follows the shell's custom: SIGINT, number 2, gives 130 and
// SIGTERM, number 15, gives 143.
void onAnalysisStopped(int signal)
{
    if (gScratchFile[0] != '\0')
        ::unlink(gScratchFile);
    _exit(128 + signal);
}

// Ctrl-C and SIGTERM end an analysis at once, as ostrel-cli's statuses say, taking its big
// scratch file with it; the files it had replaced stay whole.
void removeScratchOnStop(const std::string& scratch)
{
    // The handler cannot rely on a std::string, so the name is put into a fixed buffer before the
    // handlers are installed. copy adds no terminating zero; the buffer's own zeros supply it,
    // which is why the name must be strictly shorter than the buffer. This holds for one call per
    // process, since a shorter second name would keep the tail of the first. A name that does not
    // fit is left out, and the handler then removes nothing.
    if (scratch.size() < sizeof gScratchFile)
        scratch.copy(gScratchFile, scratch.size());
    struct sigaction action {};
    action.sa_handler = onAnalysisStopped;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The output file name ostrel-cli's checks want; members write none.
std::string unusedOutput(const std::string& folder)
{
    return (std::filesystem::path(folder) / "no-output.txt").string();
}

// Checks everything in this process before the folder is made: the run's arguments, its input
// files, one trial run and the plan of members. createEnsembleFolder is the last step, so a
// refusal on the way ends the command before that call.
int create(const std::vector<std::string>& arguments)
{
    if (isFitCreateLine(arguments))
        return createFit(arguments);
    const EnsembleCreateLine line = parseCreateLine(arguments);
    // The run's options go through the same parser as ostrel-cli's, with an output name added
    // because that parser's checks expect one.
    CommandLine run = parseCommandLine([&] {
        std::vector<std::string> all = line.runArguments;
        all.insert(all.end(), {"--output", unusedOutput(line.folder)});
        return all;
    }());
    startModel();
    applyCommandLine(run);
    // ostrel-cli's refusals of its input files, then one run to find what would fail every member.
    CommandLine inputs = run;
    // The made-up output name is taken out of a copy, so that refusedFile judges the input files
    // and run itself stays complete.
    inputs.outputFile.clear();
    if (const auto refusal = refusedFile(inputs))
        throw std::runtime_error(*refusal);
    double residual = 0;
    // Fills the global parameters and states that the trial run starts from. The residual stored
    // in the file is read because the call returns it, and is not used.
    ReadParamFile(run.paramFile, ModelDef.numparam, ParamArray, residual, StateArray, ModelDef.numstate);
    refuseDriverFileWithoutRecords(run.driverFile);
    // The measures are checked against the run's start and stop times first. The number of output
    // lines the trial gives goes into planEnsemble below, which estimates the size on disk.
    const SetupTrialOutcome trial = trySetup(checkedMeasures(line.setup.measures, StartTime, StopTime), line.setup.series);

    EnsembleRequest request;
    request.folder = line.folder;
    request.paramFile = run.paramFile;
    request.driverFile = run.driverFile;
    request.startTime = StartTime;
    request.stopTime = StopTime;
    // A percentage above 0 replaces the ranges file: 20 becomes the fraction 0.2, and the option's
    // name stands where the file's name would.
    if (line.varyAllPercent > 0) {
        request.varyAllFraction = line.varyAllPercent / 100;
        request.rangesName = "--vary-all";
    } else {
        request.rangesText = readFileText(line.rangesFile);
        request.rangesName = line.rangesFile;
    }
    request.setup = line.setup;
    const CreatedEnsemble plan = planEnsemble(request, trial.outputLines);
    // A power of two has a single bit set, so n & (n - 1) is 0 for 1024. For 1000 it is 992, and
    // the message offers 512 and 1024. This is advice: the ensemble is still created with the
    // number asked for.
    if (line.setup.method == EnsembleMethod::Sobol && (line.setup.baseSamples & (line.setup.baseSamples - 1)) != 0)
        std::cerr << "--base-samples " << line.setup.baseSamples
                  << " is not a power of two: the Sobol' sequence is balanced only at powers of two, such as "
                  << std::bit_floor(line.setup.baseSamples) << " or " << std::bit_floor(line.setup.baseSamples) * 2
                  << ".\n";
    std::cout << plan.members << " members of " << plan.factors << " factors (" << plan.parameters
              << " parameters), about " << sizeText(plan.bytes) << " with their results, in " << line.folder << '\n';
    createEnsembleFolder(request);
    return 0;
}

// Runs the members that have no result yet, so the same command continues an ensemble that was
// stopped. The model is set up once here, before the workers start, with the options stored in the
// folder.
int runMembers(const std::vector<std::string>& arguments)
{
    const EnsembleRunLine line = parseRunLine(arguments);
    if (FitFolder::holdsFit(line.folder))
        return runFit(line);
    if (line.tell || line.generation > 0)
        throw UsageError("--tell and --generation are a fit's, whose members come a generation at a time.");
    const EnsembleFolder folder = loadEnsembleFolder(line.folder);
    const std::size_t count = folder.memberCount();
    // Looking at the last span alone is enough as long as the parser gives the spans in ascending
    // order.
    if (!line.members.empty() && line.members.back().last > count)
        throw UsageError("--members: the ensemble has members 1 to " + std::to_string(count) + ".");

    startModel();
    // The options come from the folder's setup and not from this command line, so members run days
    // apart or on different machines are run alike.
    applyCommandLine(runCommandLine(folder.setup().runOptions, folder.paramFile(), folder.driverFile(),
                                    unusedOutput(folder.path())));
    MemberRunner runner(folder);

    folder.results().removeOwnLeftovers();
    // Narrows the members asked for to those still missing; the progress bar and the messages
    // below count against this list, not against the whole ensemble.
    const std::vector<std::size_t> members = missingMembers(folder, line.members);
    ResultAppender appender(folder); // each worker's records go to a file of its own
    const int jobs = jobsOrCores(line.jobs);
    installStopHandlers();
    WorkerOutcome outcome;
    {
        // The bar lives in a block of its own so that it is gone before any of the messages below
        // are printed.
        EnsembleProgressBar bar(members.size(), !line.quiet && isatty(STDERR_FILENO));
        outcome = runOnWorkers(
            members, jobs,
            [&](std::size_t member) {
                // Members count from 1 and rows from 0: member 1 takes row 0. The result is
                // appended whether the member succeeded or failed, and before its outcome is
                // returned, so a member is not counted as finished without its record having been
                // handed over.
                const MemberResult result = runner.run(folder.values().row(member - 1));
                appender.append(member, result);
                return result.ok;
            },
            bar);
    }
    // Asked before the lost workers, because a stop also leaves fewer members finished than were
    // listed and would otherwise be reported as a worker's end.
    if (outcome.stopped) {
        std::cerr << "Stopped after the members in progress: " << outcome.finished << " of " << members.size()
                  << " finished; run again to go on with the missing ones.\n";
        return 128 + outcome.stopSignal;
    }
    if (outcome.workerLost || outcome.finished < members.size()) {
        std::cerr << "A worker ended before its members were done: " << members.size() - outcome.finished << " of "
                  << members.size() << " members are missing. Run again to go on with the missing ones.\n";
        return kExitFailed;
    }
    if (!line.quiet)
        std::cerr << outcome.finished << " members run, " << outcome.failed << " failed.\n";
    // Failed members do not change the status: 100 members run with 3 failures still give 0, and
    // the count above tells of them unless quiet.
    return 0;
}

// A heading and its lines, the first kListedLines of them; nothing when there are none.
void printListed(const std::string& heading, const std::vector<std::string>& lines)
{
    constexpr std::size_t kListedLines = 20;
    if (lines.empty())
        return;
    std::cout << heading << '\n';
    for (std::size_t i = 0; i < std::min(lines.size(), kListedLines); ++i)
        std::cout << "  " << lines[i] << '\n';
    // With 23 lines the first 20 are shown and this says 3 more; with exactly 20 nothing is added.
    if (lines.size() > kListedLines)
        std::cout << "  and " << lines.size() - kListedLines << " more\n";
}

std::vector<std::string> refusalLines(const std::map<std::size_t, std::string>& refusals)
{
    // The map is ordered by its key, so the lines come out in ascending member number.
    std::vector<std::string> lines;
    for (const auto& [member, reason] : refusals)
        lines.push_back("member " + std::to_string(member) + ": " + reason);
    return lines;
}

// Reports on the folder without starting the model or running anything. Failed or missing members
// are part of the report and leave the status at 0.
int status(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 1)
        throw UsageError("status takes the ensemble's folder only.");
    if (FitFolder::holdsFit(arguments.front()))
        return printFitStatus(arguments.front());
    const EnsembleFolder folder = loadEnsembleFolder(arguments.front());
    EnsembleMembers members(folder);
    // The records are read here, before the members' heads, progress and problems are asked for
    // below.
    members.refresh();
    std::vector<std::size_t> missing;
    // Member numbers run from 1 up to and including the count; one without a head has no usable
    // record and is listed as missing.
    for (std::size_t m = 1; m <= members.count(); ++m)
        if (!members.head(m))
            missing.push_back(m);
    const EnsembleProgress& progress = members.progress();
    std::cout << folder.memberCount() << " members: " << progress.done << " done, " << progress.failed << " failed, "
              << progress.missing << " missing\n";
    for (const std::string& line : members.failureLines())
        std::cout << "  failed: " << line << '\n';
    if (!missing.empty())
        std::cout << "Missing members (--members): " << formatSpans(spansOf(missing)) << '\n';
    printListed("Refused records (their members are missing; run does them again):", refusalLines(members.unreadable()));
    printListed("Ignored in results/:", members.problems());
    printListed("Left by stopped processes (run removes those of its own):", folder.results().leftovers());
    return 0;
}

// A measure's spread over the members; true when it varies enough for its indices to be shown.
bool printSpread(const MeasureIndices& measure, bool withQuantiles)
{
    const MeasureSpread& spread = measure.spread;
    std::cout << '\n' << measure.measure << std::setprecision(5) << ": mean " << spread.mean << ", sd " << spread.deviation
              << " over " << spread.members << " members\n";
    // Indices divide up a measure's variation, so with next to none they say nothing. Returning
    // false makes printIndices leave out the table.
    if (spread.hardlyVaries()) {
        std::cout << "  It hardly varies (coefficient of variation " << std::setprecision(2) << spread.variation()
                  << ", below " << kHardlyVaries << "): indices of it would rank noise, not parameters; none shown.\n";
        return false;
    }
    if (withQuantiles) {
        std::cout << "  quantiles";
        // The two arrays are matched by position, so kSeriesQuantiles must have the order and at
        // least the length of spread.quantiles. A level of 0.05 is labelled 5 %.
        for (std::size_t q = 0; q < spread.quantiles.size(); ++q)
            std::cout << "  " << kSeriesQuantiles[q] * 100 << " %: " << std::setprecision(5) << spread.quantiles[q];
        std::cout << '\n';
    }
    return true;
}

// Per measure, its spread, then a row per factor (largest total index, mu_star or |PRCC| first)
// and a column per index; PRCC with its 95 % interval.
void printIndices(const AnalysisSummary& summary, EnsembleMethod method)
{
    // These two sampling methods are shown with PRCC and its interval, and with quantiles of the
    // measure; the others with their own indices as columns.
    const bool uncertainty = method == EnsembleMethod::LatinHypercube || method == EnsembleMethod::MonteCarlo;
    for (const MeasureIndices& measure : summary.measures) {
        const bool anyNumber = std::any_of(measure.indices.begin(), measure.indices.end(),
                                           [](const SensitivityIndex& index) { return std::isfinite(index.value); });
        // printSpread stands on the left so that the spread is printed even when no table follows.
        // anyNumber is false for an empty list too, which keeps the calls of front() below valid.
        if (!printSpread(measure, uncertainty) || !anyNumber)
            continue;
        std::vector<std::string> columns;
        // The first factor's entries name the columns, which relies on each factor having the same
        // indices in the same order.
        for (const SensitivityIndex& index : measure.indices)
            if (index.factor == measure.indices.front().factor)
                columns.push_back(index.index);
        // The first column tells the kind of table: S1 ranks by ST, mu by mu_star, and anything
        // else by that first column itself.
        const std::string ranked = columns.front() == "S1" ? "ST" : columns.front() == "mu" ? "mu_star" : columns.front();
        // One entry per factor, the one it is ranked by. The pointers go into the summary, which
        // stays unchanged while they are used.
        std::vector<const SensitivityIndex*> rows;
        for (const SensitivityIndex& index : measure.indices)
            if (index.index == ranked)
                rows.push_back(&index);
        // Those without a number last.
        const auto size = [uncertainty](const SensitivityIndex* index) {
            // A PRCC's sign gives the direction of the effect, not its strength, so -0.8 ranks
            // above 0.5. NaN becomes the lowest value because a comparison with NaN would break
            // the ordering that stable_sort requires. Factors of equal size keep their order.
            const double value = uncertainty ? std::abs(index->value) : index->value;
            return std::isnan(value) ? -HUGE_VAL : value;
        };
        std::stable_sort(rows.begin(), rows.end(), [&](auto* a, auto* b) { return size(a) > size(b); });
        if (uncertainty)
            columns = {"PRCC", "low", "high"};
        // Every column gets the width of the longest heading plus two spaces, but at least 11: a
        // name of 12 characters makes them all 14 wide.
        int width = 11;
        for (const std::string& column : columns)
            width = std::max(width, static_cast<int>(column.size()) + 2);
        // Eighteen spaces match the two of indentation and the 16 of the factor's name in the rows
        // below.
        std::cout << std::string(18, ' ');
        for (const std::string& column : columns)
            std::cout << std::setw(width) << column;
        std::cout << '\n';
        for (const SensitivityIndex* row : rows) {
            // std::left stays in force until changed, so it is set back to right for the numbers;
            // setw holds for one item and is repeated. A name longer than 16 is not cut but pushes
            // its row to the right.
            std::cout << "  " << std::left << std::setw(16) << row->factor << std::right << std::setprecision(4);
            if (uncertainty)
                std::cout << std::setw(width) << row->value << std::setw(width) << row->low << std::setw(width) << row->high;
            // Values are printed in stored order and not looked up by column, so they must follow
            // the order the headings were taken in. S2 is skipped because it belongs to a pair of
            // factors.
            for (const SensitivityIndex& index : measure.indices)
                if (!uncertainty && index.factor == row->factor && index.index != "S2")
                    std::cout << std::setw(width) << index.value;
            std::cout << '\n';
        }
    }
}

int parameters(const std::vector<std::string>& arguments)
{
    const EnsembleParametersLine line = parseParametersLine(arguments);
    startModel();
    double residual = 0;
    // rangesAroundValues below is given no file, only a fraction, so the parameter values must be
    // in the global array before it is called.
    ReadParamFile(line.paramFile, ModelDef.numparam, ParamArray, residual, StateArray, ModelDef.numstate);
    std::cout << "# Ranges for ostrel-ensemble create --ranges, from " << line.paramFile
              << ": uncomment the parameters to vary.\n"
              << rangesAroundValues(line.percent / 100, true);
    return 0;
}

int analyse(const std::vector<std::string>& arguments)
{
    const EnsembleAnalyseLine line = parseAnalyseLine(arguments);
    if (FitFolder::holdsFit(line.folder))
        return analyseFitFolder(line);
    const EnsembleFolder folder = loadEnsembleFolder(line.folder);
    // Reached only for a folder that holds no fit, where these options have no meaning; they are
    // refused rather than silently ignored.
    if (line.options)
        throw UsageError("analyse takes the ensemble's folder only; --jobs and --predictive-draws are a DREAM fit's.");
    const std::string netcdfFile = folder.file("ensemble.nc");
    for (const std::string& leftover : deadWritersScratch(netcdfFile)) {
        // The error code keeps remove from throwing, so a leftover that cannot be deleted does not
        // stop the analysis; the message is printed only for a file really removed.
        std::error_code error;
        if (std::filesystem::remove(leftover, error))
            std::cerr << "Removed " << leftover << ", left by an analysis that was killed.\n";
    }
    // Called after the leftovers are gone and before anything is written. The name must be the
    // very one the NetCDF writer uses in this process, or a signal would leave its scratch file
    // behind.
    removeScratchOnStop(writerScratchName(netcdfFile));
    try {
        const AnalysisSummary summary = analyseEnsemble(folder);
        // Only time series need ensemble.nc, and with it the model's catalogue; without them the
        // model is not started at all.
        if (!folder.setup().series.empty()) {
            startModel(); // the series' names and units
            writeEnsembleNetcdf(folder, netcdfFile);
        }
        for (const std::string& note : summary.notes)
            std::cout << note << '\n';
        printIndices(summary, folder.setup().method);
        std::cout << "\nWritten to " << folder.path() << ": indices.csv, members.csv, X.txt, Y.txt"
                  << (folder.setup().series.empty() ? "" : ", ensemble.nc") << '\n';
    } catch (const std::exception& failure) {
        // Refused for its members, or a file that could not be read or written: the folder
        // itself was taken.
        std::cerr << failure.what() << '\n';
        // Caught here rather than in main, which would give 2. Running out of memory in the
        // analysis also ends here, since std::bad_alloc is a std::exception.
        return kExitFailed;
    }
    return 0;
}

// `plot` is ostrel-ensemble-plot beside this program, which draws with Qt: this one runs on a
// cluster's nodes without it. Returns only when there is no such program.
int handOverToPlotter(char** argv)
{
    // The link names the program file actually running, so the plotter is found beside it however
    // this one was called, through PATH or a symbolic link. Where the link cannot be read,
    // read_symlink throws and main reports it.
    const std::filesystem::path plotter = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ostrel-ensemble-plot";
    if (access(plotter.c_str(), X_OK) == 0) {
        // execv replaces the process without flushing its streams, so buffered output would be
        // lost.
        std::cout.flush();
        // The word plot gives way to the plotter's path, which becomes its argv[0]: "plot DIR
        // --format svg" arrives as the path, DIR, --format and svg. The array keeps its closing
        // null pointer, which execv needs. If execv fails, control goes on to the message below.
        argv[1] = const_cast<char*>(plotter.c_str());
        execv(plotter.c_str(), argv + 1);
    }
    std::cerr << "plot: there is no " << plotter.string()
              << "; it is built with the windows (OSTREL_BUILD_GUI), whose charts it draws with.\n";
    return kExitRefused;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Both cases print the usage on standard output, but a call without a command counts as
    // refused and gives 2.
    if (arguments.empty() || arguments.front() == "--help") {
        std::cout << ensembleUsageText();
        return arguments.empty() ? kExitRefused : 0;
    }
    if (arguments.front() == "--version") {
        std::cout << versionText("ostrel-ensemble");
        return 0;
    }
    const std::string command = arguments.front();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    try {
        if (command == "create")
            return create(rest);
        if (command == "run")
            return runMembers(rest);
        if (command == "status")
            return status(rest);
        if (command == "parameters")
            return parameters(rest);
        if (command == "analyse" || command == "analyze")
            return analyse(rest);
        if (command == "slurm") {
            const EnsembleSlurmLine line = parseSlurmLine(rest);
            if (FitFolder::holdsFit(line.folder))
                return runFitOnSlurmCommand(line);
            return runOnSlurm(line, loadEnsembleFolder(line.folder));
        }
        if (command == "parallel") {
            const EnsembleParallelLine line = parseParallelLine(rest);
            if (FitFolder::holdsFit(line.folder))
                return printFitParallelCommandFor(line);
            return printParallelCommand(line, loadEnsembleFolder(line.folder));
        }
        // Takes the original argv instead of rest, because execv needs the C array.
        if (command == "plot")
            return handOverToPlotter(argv);
        // UsageError is itself a std::exception, so its handler has to stand before the general
        // one, or the hint about --help would not be printed. The same order keeps the message for
        // std::bad_alloc.
        throw UsageError("Unknown command \"" + command + "\".");
    } catch (const UsageError& error) {
        std::cerr << error.what() << "\nTry ostrel-ensemble --help.\n";
        return kExitRefused;
    } catch (const std::bad_alloc&) {
        // What create can foresee it refuses first; this is the last word, not a C++ name.
        std::cerr << "Out of memory: " << command << " needs more memory than this machine gave it.\n";
        return kExitFailed;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return kExitRefused;
    }
}
