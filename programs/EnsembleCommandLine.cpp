// SPDX-License-Identifier: GPL-3.0-or-later
// Reading ostrel-ensemble's commands and options.
#include "programs/EnsembleCommandLine.h"

#include "programs/ArgumentReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <set>
#include <thread>

namespace kestrin {

namespace {

// Turns the words after each ostrel-ensemble command into a struct of settings, and throws
// UsageError with a message for the user when they do not fit. Each command that works on a folder
// takes it from the first word through takeFolder and reads options from the second on. Ensemble
// creation and run walk the words themselves; the other parsers give readArguments a table of
// handlers that fill the struct. create has two parsers, and isFitCreateLine tells which one a
// line is for. Whole numbers go through parseCount, which refuses 0, so that a count of 0 can
// stand for an option not given.
constexpr std::size_t kMostLevels = 1000;
constexpr std::size_t kMostResamples = 100000;

// Reads a whole number from 1 to largest and refuses everything else, naming the option in the
// message. The text must be digits from end to end: a sign, a blank or a unit, as in 12s, is an
// error and not cut off.
std::size_t parseCount(const std::string& option, const std::string& text, std::size_t largest = SIZE_MAX)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reports out of range for a long number with other characters behind it. Only
    // a text of nothing but digits gets the "more than the largest" message in that case; the rest
    // falls to the test below.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if ((error == std::errc::result_out_of_range && digits) || (error == std::errc() && value > largest))
        throw UsageError(option + ": \"" + text + "\" is more than the largest, " + std::to_string(largest) + ".");
    if (error != std::errc() || end != text.data() + text.size() || value == 0)
        throw UsageError(option + ": \"" + text + "\" is not a whole number of at least 1.");
    return value;
}

// A measure or series given twice would be two columns of one name in every file.
void refuseRepeated(const std::vector<std::string>& texts, const char* option)
{
    // Compares each text with those before it, so the message names the second of a pair. The
    // texts are compared as typed, and the lists here are short enough for the double loop.
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (texts[i] == texts[j])
                throw UsageError(std::string(option) + ": \"" + texts[i] + "\" is given twice.");
}

// Cuts the text at its commas and drops empty parts, so "A,,B," gives A and B, and a text of
// commas alone gives an empty list.
std::vector<std::string> splitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        // Without another comma find returns npos, which min turns into the end of the text. pos
        // then moves one past the end, and that stops the loop.
        const std::size_t end = std::min(text.find(',', pos), text.size());
        if (end > pos)
            parts.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

// Returns the first word as the folder. A first word that starts with -- is taken as an option, so
// a forgotten folder is reported here and not read as a folder named like an option.
std::string takeFolder(const std::vector<std::string>& arguments, const char* command)
{
    if (arguments.empty() || arguments.front().rfind("--", 0) == 0)
        throw UsageError(std::string(command) + " needs the ensemble's folder first.");
    return arguments.front();
}

double parsePercent(const std::string& option, const std::string& text)
{
    const double value = parseNumber(option, text);
    // Written as a negated range test so that a NaN, for which every comparison is false, is
    // refused as well. As 0 is refused too, parseCreateLine can read a percentage of 0 as not
    // given.
    if (!(value > 0 && value <= 100))
        throw UsageError(option + ": \"" + text + "\" is not a percentage above 0 and at most 100.");
    return value;
}

} // namespace

// Reads the line that creates an ensemble of varied runs. The loop sorts each option into the
// ensemble's own settings or the run options; checks that need several options together wait until
// after it, so the options may come in any order. A single-valued option given twice keeps its
// last value, while measures and series add up.
EnsembleCreateLine parseCreateLine(const std::vector<std::string>& arguments)
{
    EnsembleCreateLine line;
    line.folder = takeFolder(arguments, "create");
    EnsembleSetup& setup = line.setup;
    bool haveMethod = false;
    const std::set<std::string> fileOptions{"--params", "--drivers"};
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--second-order") {
            setup.secondOrder = true;
            continue;
        }
        if (option == "--scramble") {
            setup.scramble = true;
            continue;
        }
        if (option == "--output")
            throw UsageError("--output: an ensemble writes no output file; its results go into its folder.");
        // An option of the ensemble has to be in this list as well as in the chain of branches
        // below. One that is missing here would be passed on as a run option and never reach its
        // branch.
        const bool ensembleOption = option == "--ranges" || option == "--method" || option == "--base-samples"
                                    || option == "--trajectories" || option == "--levels" || option == "--size"
                                    || option == "--seed" || option == "--measure" || option == "--series"
                                    || option == "--resamples" || option == "--vary-all";
        if (!ensembleOption) {
            // ostrel-cli's reading takes these and refuses what it does not know.
            line.runArguments.push_back(option);
            // Whether an unknown option takes a value is judged by the next word: one that starts
            // with -- is the next option, while a single dash, as in -5, still counts as a value.
            const bool takesValue = i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0;
            if (takesValue)
                line.runArguments.push_back(arguments[++i]);
            // runArguments keeps the whole run line, while runOptions leaves out the two input
            // files and --quiet. runCommandLine adds --params and --drivers itself, so they must
            // not be in the options it is given.
            if (fileOptions.count(option) == 0 && option != "--quiet") {
                setup.runOptions.push_back(option);
                if (takesValue)
                    setup.runOptions.push_back(line.runArguments.back());
            }
            continue;
        }
        if (i + 1 >= arguments.size())
            throw UsageError(option + " needs a value.");
        const std::string& value = arguments[++i];
        if (option == "--ranges") {
            line.rangesFile = value;
        } else if (option == "--vary-all") {
            line.varyAllPercent = parsePercent(option, value);
        } else if (option == "--method") {
            if (!methodFromName(value, setup.method))
                throw UsageError("--method: \"" + value + "\" is not one of sobol, morris, oat, lhs, mc.");
            haveMethod = true;
        } else if (option == "--base-samples") {
            setup.baseSamples = parseCount(option, value);
        } else if (option == "--trajectories") {
            setup.trajectories = parseCount(option, value);
        } else if (option == "--levels") {
            const std::size_t levels = parseCount(option, value, kMostLevels);
            // As parseCount refuses 0 and odd numbers are refused here, the smallest accepted
            // value is 2. The limit of 1000 also keeps the cast to int in range.
            if (levels % 2 != 0)
                throw UsageError("--levels: \"" + value + "\" is not an even number of levels (4 is usual).");
            setup.levels = static_cast<int>(levels);
        } else if (option == "--size") {
            setup.size = parseCount(option, value);
        } else if (option == "--seed") {
            setup.seed = parseCount(option, value);
        } else if (option == "--resamples") {
            setup.resamples = static_cast<int>(parseCount(option, value, kMostResamples));
        } else if (option == "--measure") {
            setup.measures.push_back(value);
        } else if (option == "--series") {
            // Both --series A,B and --series A --series B end as the same list, in the order
            // given.
            for (const std::string& symbol : splitCommas(value))
                setup.series.push_back(symbol);
        }
    }
    // True when both are given or neither is: with both, false equals false, and with neither,
    // true equals true. Exactly one of them passes.
    if (line.rangesFile.empty() == (line.varyAllPercent == 0.0))
        throw UsageError("Give either --ranges FILE, the parameters to vary, or --vary-all PERCENT.");
    if (!haveMethod)
        throw UsageError("--method is required: sobol, morris, oat, lhs or mc.");
    if (setup.measures.empty() && setup.series.empty())
        throw UsageError("Give at least one --measure or --series.");
    refuseRepeated(setup.measures, "--measure");
    refuseRepeated(setup.series, "--series");
    // Each method has its own option for its size, and a size of another method does not count:
    // sobol with only --size 100 is refused and asked for --base-samples. One-at-a-time needs no
    // size.
    const bool sized = setup.method == EnsembleMethod::OneAtATime
                       || (setup.method == EnsembleMethod::Sobol && setup.baseSamples > 0)
                       || (setup.method == EnsembleMethod::Morris && setup.trajectories > 0)
                       || (setup.method != EnsembleMethod::Sobol && setup.method != EnsembleMethod::Morris && setup.size > 0);
    if (!sized)
        throw UsageError(std::string("--method ") + std::string(methodName(setup.method)) + " needs "
                         + (setup.method == EnsembleMethod::Sobol    ? "--base-samples N."
                            : setup.method == EnsembleMethod::Morris ? "--trajectories R."
                                                                     : "--size N."));
    return line;
}

// Looks for --method followed by sce or dream anywhere after the folder. The loop stops one word
// early because it reads pairs, so a --method at the very end, without a value, gives false.
bool isFitCreateLine(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "--method" && (arguments[i + 1] == "sce" || arguments[i + 1] == "dream"))
            return true;
    return false;
}

// Reads the line that creates a fit. The method's name is stored without a check, so
// isFitCreateLine must have answered true for the same words first.
FitCreateLine parseFitCreateLine(const std::vector<std::string>& arguments)
{
    FitCreateLine line;
    line.folder = takeFolder(arguments, "create");
    FitSetup& setup = line.setup;
    // The options of one method given to the other would be ignored without a word.
    const std::set<std::string> optimiserOnly{"--complexes", "--max-evaluations"};
    const std::set<std::string> samplerOnly{"--chains", "--generations", "--until-rhat"};
    readArguments({arguments.begin() + 1, arguments.end()}, {},
                  {{"--batch", [&](auto&, auto& v) { line.batchFile = v; }},
                   {"--measured", [&](auto&, auto& v) { line.measuredFile = v; }},
                   {"--ranges", [&](auto&, auto& v) { line.rangesFile = v; }},
                   {"--method", [&](auto&, auto& v) { setup.method = v; }},
                   {"--complexes", [&](auto& o, auto& v) { setup.complexes = parseCount(o, v, 10000); }},
                   {"--max-evaluations", [&](auto& o, auto& v) { setup.maxEvaluations = parseCount(o, v); }},
                   {"--seed", [&](auto& o, auto& v) { setup.seed = parseCount(o, v); }},
                   {"--chains", [&](auto& o, auto& v) { setup.chains = parseCount(o, v, 10000); }},
                   {"--generations", [&](auto& o, auto& v) { setup.generations = parseCount(o, v); }},
                   {"--until-rhat", [&](auto& o, auto& v) {
                        setup.untilRhat = parseNumber(o, v);
                        // The negated comparison refuses a NaN along with values of 1 and below.
                        if (!(setup.untilRhat > 1))
                            throw UsageError(o + ": \"" + v + "\" is not an R-hat above 1, such as 1.1.");
                    }},
                   {"--error", [&](auto&, auto& v) { setup.errors.push_back(v); }}});
    if (line.batchFile.empty() || line.measuredFile.empty() || line.rangesFile.empty())
        throw UsageError("A fit needs --batch FILE, --measured FILE and --ranges FILE.");
    // Goes over the words again after reading, because --method may stand behind the options it
    // rules out. With --method sce, a --chains 8 is refused as an option of dream.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const bool sampler = setup.method == "dream";
        if ((sampler ? optimiserOnly : samplerOnly).count(arguments[i]) > 0)
            throw UsageError(arguments[i] + " is an option of --method " + (sampler ? "sce" : "dream") + ", not of "
                             + setup.method + ".");
    }
    // The number of chains matters to dream alone, so a problem with it is ignored for sce, where
    // --chains was already refused above and the value is the default.
    if (const std::optional<std::string> problem = chainsProblem(setup.chains); problem && setup.method == "dream")
        throw UsageError("--chains: " + *problem);
    // parseCount lets 1 through, but the method exchanges points between complexes and has nothing
    // to exchange with a single one.
    if (setup.complexes == 1)
        throw UsageError("--complexes: SCE-UA shuffles at least 2 complexes.");
    return line;
}

// Rebuilds a full run line from stored options and the files of one run, and has parseCommandLine
// check it like a typed one. The options must not hold --params, --drivers or --output themselves;
// those that parseCreateLine collects do not.
CommandLine runCommandLine(const std::vector<std::string>& runOptions, const std::string& paramFile,
                           const std::string& driverFile, const std::string& unusedOutput)
{
    std::vector<std::string> arguments = runOptions;
    arguments.insert(arguments.end(), {"--params", paramFile, "--drivers", driverFile, "--output", unusedOutput});
    return parseCommandLine(arguments);
}

// Reads the line of the run command, which the cluster scripts and GNU parallel also use to run
// single slices. Unknown options are refused before their value is looked for, so a mistyped flag
// at the end is reported as unknown and not as lacking a value.
EnsembleRunLine parseRunLine(const std::vector<std::string>& arguments)
{
    EnsembleRunLine line;
    line.folder = takeFolder(arguments, "run");
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--quiet" || option == "--tell") {
            (option == "--quiet" ? line.quiet : line.tell) = true;
            continue;
        }
        if (option != "--jobs" && option != "--members" && option != "--generation")
            throw UsageError("Unknown option " + option + ".");
        if (i + 1 >= arguments.size())
            throw UsageError(option + " needs a value.");
        const std::string& value = arguments[++i];
        if (option == "--jobs") {
            // A larger number is lowered to 4096 without an error, so --jobs 5000 runs as 4096,
            // whereas parseAnalyseLine refuses it. Lowering it before the cast also keeps it
            // within an int.
            line.jobs = static_cast<int>(std::min<std::size_t>(parseCount(option, value), 4096));
            continue;
        }
        if (option == "--generation") {
            line.generation = parseCount(option, value);
            continue;
        }
        // parseSpans knows nothing of the command line, so its exception is turned into a
        // UsageError that names the option.
        try {
            line.members = parseSpans(value);
        } catch (const std::invalid_argument& error) {
            throw UsageError("--members: " + std::string(error.what()) + ".");
        }
    }
    return line;
}

EnsembleAnalyseLine parseAnalyseLine(const std::vector<std::string>& arguments)
{
    EnsembleAnalyseLine line;
    line.folder = takeFolder(arguments, "analyse");
    readArguments({arguments.begin() + 1, arguments.end()}, {},
                  {{"--jobs", [&](auto& o, auto& v) { line.jobs = static_cast<int>(parseCount(o, v, 4096)); }},
                   {"--predictive-draws", [&](auto& o, auto& v) { line.predictiveDraws = parseCount(o, v, 100000); }}});
    // Tells whether anything followed the folder, whatever it was, so a caller can see that
    // options were given without comparing each value with its default.
    line.options = arguments.size() > 1;
    return line;
}

// Reads the slurm line for ensembles and fits alike, without knowing which the folder holds.
// Options left out keep their defaults; runOnSlurm takes a task count of 0 as the request to time
// a member and work the count out.
EnsembleSlurmLine parseSlurmLine(const std::vector<std::string>& arguments)
{
    EnsembleSlurmLine line;
    line.folder = takeFolder(arguments, "slurm");
    SlurmJobOptions& job = line.job;
    readArguments({arguments.begin() + 1, arguments.end()}, {{"--missing", &line.missing}, {"--submit", &line.submit}},
                  {{"--tasks", [&](auto& o, auto& v) { job.tasks = parseCount(o, v); }},
                   {"--throttle", [&](auto& o, auto& v) { job.throttle = parseCount(o, v); }},
                   {"--cpus", [&](auto& o, auto& v) {
                        // Lowered to 4096 like run's --jobs. cpusGiven is kept beside the number
                        // because the value alone cannot show whether the user chose it or it is
                        // the default.
                        job.cpusPerTask = std::min<std::size_t>(parseCount(o, v), 4096);
                        line.cpusGiven = true;
                    }},
                   {"--warning", [&](auto& o, auto& v) { line.warningSeconds = parseCount(o, v); }},
                   {"--partition", [&](auto&, auto& v) { job.partition = v; }},
                   {"--time", [&](auto&, auto& v) { job.timeLimit = v; }},
                   {"--sbatch-option", [&](auto& o, auto& v) {
                        // Each option has to start with a dash and stay on one line, as a line
                        // break would split it in two wherever it is written out as a line of a
                        // script. Several are given by repeating --sbatch-option.
                        if (v.rfind("-", 0) != 0 || v.find_first_of("\n\r") != std::string::npos)
                            throw UsageError(o + ": \"" + v + "\" is not one sbatch option such as --account=NAME.");
                        job.sbatchOptions.push_back(v);
                    }}});
    return line;
}

// Reads the parallel line. --chunk and --jobs stay 0 when left out: printParallelCommand then
// works out a chunk from the cores, and gnuParallelOptions adds no --jobs.
EnsembleParallelLine parseParallelLine(const std::vector<std::string>& arguments)
{
    EnsembleParallelLine line;
    line.folder = takeFolder(arguments, "parallel");
    readArguments({arguments.begin() + 1, arguments.end()}, {},
                  {{"--chunk", [&](auto& o, auto& v) { line.chunk = parseCount(o, v); }},
                   {"--jobs", [&](auto& o, auto& v) { line.jobs = parseCount(o, v, 4096); }},
                   {"--sshlogin", [&](auto&, auto& v) { line.sshLogins.push_back(v); }},
                   {"--sshloginfile", [&](auto&, auto& v) {
                        // Made absolute from the current folder, because the printed command may
                        // be run from another one. Only the text of the path is worked on, so the
                        // file need not exist yet.
                        line.sshLoginFile = std::filesystem::absolute(v).lexically_normal().string();
                    }}});
    return line;
}

EnsembleParametersLine parseParametersLine(const std::vector<std::string>& arguments)
{
    EnsembleParametersLine line;
    // This command has no folder, so reading starts at the first word and not the second.
    readArguments(arguments, {},
                  {{"--params", [&](auto&, auto& v) { line.paramFile = v; }},
                   {"--percent", [&](auto& o, auto& v) { line.percent = parsePercent(o, v); }}});
    if (line.paramFile.empty())
        throw UsageError("--params is required.");
    return line;
}

EnsemblePlotLine parsePlotLine(const std::vector<std::string>& arguments)
{
    EnsemblePlotLine line;
    line.folder = takeFolder(arguments, "plot");
    readArguments(std::vector<std::string>(arguments.begin() + 1, arguments.end()), {},
                  {{"--out", [&](auto&, auto& v) { line.outFolder = v; }},
                   {"--format", [&](auto& o, auto& v) {
                        if (v != "png" && v != "svg" && v != "pdf")
                            throw UsageError(o + ": \"" + v + "\" is not one of png, svg, pdf.");
                        line.format = v;
                    }}});
    // Decided after reading, since the default depends on the folder: DIR/plots, unless --out was
    // given.
    if (line.outFolder.empty())
        line.outFolder = (std::filesystem::path(line.folder) / "plots").string();
    return line;
}

// The text is written by hand and not built from the parsers, so a new option, default or limit
// has to be entered here as well. The exit statuses listed at its end are those the commands
// return, such as 1 and 2 from runOnSlurm.
std::string ensembleUsageText()
{
    // One paragraph a command, so that the manual page made from this text keeps them apart.
    return "Usage: ostrel-ensemble COMMAND DIR [OPTION]...\n"
           "Makes, runs and analyses ensembles of runs of the Kestrin Tovara model with varied parameters.\n"
           "\n"
           "Commands:\n"
           "  create DIR       make the ensemble's folder: --params FILE --drivers FILE --start DAY\n"
           "                   --stop DAY [run options] (--ranges FILE | --vary-all PERCENT)\n"
           "                   --method sobol|morris|oat|lhs|mc [--base-samples N] [--second-order]\n"
           "                   [--scramble] [--trajectories R] [--levels L] [--size N] [--seed S]\n"
           "                   [--resamples B] --measure SYMBOL@DAY | --measure SYMBOL:STAT@A-B ...\n"
           "                   [--series SYMBOL,SYMBOL,...]\n"
           "  create DIR       or make a fit's folder: --batch FILE --measured FILE --ranges FILE\n"
           "                   --method sce [--complexes P] [--max-evaluations N] [--seed S]\n"
           "                   [--error STATE=SD|STATE=PERCENT%]..., or --method dream [--chains C]\n"
           "                   [--generations G] [--until-rhat R] [--error STATE=SD|STATE=PERCENT%|\n"
           "                   STATE=fit]...\n"
           "  run DIR          run the members without a result yet (a fit: its generations until\n"
           "                   it ends): [--jobs N]\n"
           "                   [--members A-B,C,...] [--quiet]; of a fit, for GNU parallel, --tell\n"
           "                   (tell the generations finished, print the members to run as\n"
           "                   GENERATION MEMBER lines, a sampler's RUN CHAIN) or --generation G\n"
           "                   --members A-B,C,... (run those of generation G, untold; a\n"
           "                   sampler's: run G of those chains)\n"
           "  status DIR       count the members done, failed and missing (a fit: its evaluations,\n"
           "                   generations, best objective, whether and why it ended, and where\n"
           "                   its Slurm jobs stand)\n"
           "  slurm DIR        write (with --submit, submit) the Slurm job array and gather job:\n"
           "                   [--tasks K] [--throttle M] [--cpus C] [--partition P] [--time T]\n"
           "                   [--sbatch-option OPTION]... [--missing] [--submit]\n"
           "  slurm DIR        or, for a fit, its one job of as many CPUs as chains or complexes,\n"
           "                   which resubmits itself at its time limit until the fit ends:\n"
           "                   [--cpus C] [--partition P] [--time T (24:00:00)] [--warning SECONDS\n"
           "                   (300)] [--sbatch-option OPTION]... [--submit]\n"
           "  parallel DIR     write the members' slices and print the GNU parallel command that\n"
           "                   runs them (a fit: the loop over its generations): [--chunk N (not\n"
           "                   for a fit)] [--jobs N] [--sshlogin LOGIN]... [--sshloginfile FILE]\n"
           "  analyse DIR      write the indices, the members and the series once every member\n"
           "                   has a result (a fit: fit.csv, evaluations.csv, fit-statistics.csv\n"
           "                   and best.par at the best values so far; a DREAM fit also the\n"
           "                   posterior and its predictive: [--jobs N] [--predictive-draws N])\n"
           "  parameters       print a ranges file of a parameter file's parameters:\n"
           "                   --params FILE [--percent P]\n"
           "  plot DIR         draw the ensemble window's charts into files: [--out FOLDER]\n"
           "                   [--format png|svg|pdf]\n"
           "  --help, --version\n"
           "\n"
           "The run options are those of ostrel-cli (see ostrel-cli --help), without --output.\n"
           "STAT is one of mean, min, max, sum, last. Members count from 1.\n"
           "plot draws the ensemble window's charts into FOLDER (DIR/plots by default): one picture of\n"
           "the indices per measure and one of the bands per series; of a fit, the objective over the\n"
           "evaluations (DREAM: log-likelihood) and simulated-measured, each treatment's measured states\n"
           "over time at the best values (DREAM: posterior medians) with the measured points; of a DREAM\n"
           "fit also the traces, histograms, pairs, R-hat and, once analysed, the predictive bands per\n"
           "treatment and state.\n"
           "\n"
           "Exit status:\n"
           "  0    the command did what it was asked\n"
           "  1    it failed: members are missing after run (a worker ended early), analyse refused\n"
           "       the members it has or could not write its files, or sbatch refused a job\n"
           "  2    the command line, the folder or an input file was refused: nothing was written\n"
           "  130  the command was interrupted with Ctrl-C\n"
           "  143  the command was stopped by SIGTERM\n";
}

// Returns the jobs asked for, or one per core when the number is 0 or less. hardware_concurrency
// may return 0 when it cannot tell, and the floor of 1 then still leaves one job.
int jobsOrCores(int jobs)
{
    return jobs > 0 ? jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace kestrin
