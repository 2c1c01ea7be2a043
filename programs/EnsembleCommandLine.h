// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-ensemble's arguments: its own options taken out, the run options left to ostrel-cli's
// reading and checks, so both programs take the same flags with the same messages.
#pragma once

#include "ensemble/EnsembleSetup.h"
#include "ensemble/FitSetup.h"
#include "ensemble/MemberSpans.h"
#include "ensemble/SlurmScripts.h"
#include "programs/CommandLine.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrin {

struct EnsembleCreateLine {
    std::string folder;
    std::string rangesFile;
    double varyAllPercent = 0.0; // > 0: every parameter within this percentage of its value, no ranges file
    EnsembleSetup setup;         // with the run options but the files
    std::vector<std::string> runArguments; // every run option, files included, as ostrel-cli reads them
};

// `create DIR` and its options, after the command's name. Throws UsageError.
EnsembleCreateLine parseCreateLine(const std::vector<std::string>& arguments);

// `create DIR --batch FILE --measured FILE --ranges FILE --method sce [--complexes P]
// [--max-evaluations N] [--seed S] [--error STATE=SD|STATE=PERCENT%]...`: a fit.
struct FitCreateLine {
    std::string folder;
    std::string batchFile;
    std::string measuredFile;
    std::string rangesFile;
    FitSetup setup;
};
// True when the create command's arguments ask for a fit (a fitting --method).
bool isFitCreateLine(const std::vector<std::string>& arguments);
// Throws UsageError.
FitCreateLine parseFitCreateLine(const std::vector<std::string>& arguments);

// The run options of a set-up with the folder's files, as ostrel-cli's command line.
CommandLine runCommandLine(const std::vector<std::string>& runOptions, const std::string& paramFile,
                           const std::string& driverFile, const std::string& unusedOutput);

struct EnsembleRunLine {
    std::string folder;
    int jobs = 0; // 0: one per core
    std::vector<MemberSpan> members; // empty: every member
    bool quiet = false;
    // A fit's, for engines that run its members apart: tell the search what is finished and
    // print the members to run, or run --members of this generation (0: not given).
    bool tell = false;
    std::size_t generation = 0;
};

// `run DIR [--jobs N] [--members A-B,C,...] [--generation G] [--tell] [--quiet]`, after the
// command's name. Throws UsageError.
EnsembleRunLine parseRunLine(const std::vector<std::string>& arguments);

// `analyse DIR [--jobs N] [--predictive-draws N]`, after the command's name; the options are a
// sampler's, for the runs of its posterior predictive. Throws UsageError.
struct EnsembleAnalyseLine {
    std::string folder;
    int jobs = 0;                     // 0: one per core
    std::size_t predictiveDraws = 0;  // 0: the default
    bool options = false;             // any option was given
};
EnsembleAnalyseLine parseAnalyseLine(const std::vector<std::string>& arguments);

// `parameters --params FILE [--percent P]`: the parameter file and the half-width of the
// ranges in percent (20 by default). Throws UsageError.
struct EnsembleParametersLine {
    std::string paramFile;
    double percent = 20.0;
};
EnsembleParametersLine parseParametersLine(const std::vector<std::string>& arguments);

// `slurm DIR [--tasks K] [--throttle M] [--cpus C] [--partition P] [--time T]
// [--sbatch-option "..."]... [--missing] [--warning SECONDS] [--submit]`. Throws UsageError.
struct EnsembleSlurmLine {
    std::string folder;
    SlurmJobOptions job;
    bool cpusGiven = false;
    bool missing = false;
    bool submit = false;
    std::size_t warningSeconds = 0; // a fit's: 0 when not given
};
EnsembleSlurmLine parseSlurmLine(const std::vector<std::string>& arguments);

// `parallel DIR [--chunk N] [--jobs N] [--sshlogin LOGIN]... [--sshloginfile FILE]`: members
// per job (0 to size them from the cores), and GNU parallel's own options, passed on to it.
// Throws UsageError.
struct EnsembleParallelLine {
    std::string folder;
    std::size_t chunk = 0;
    std::size_t jobs = 0; // 0: parallel's default, one per core of each machine
    std::vector<std::string> sshLogins;
    std::string sshLoginFile;
};
EnsembleParallelLine parseParallelLine(const std::vector<std::string>& arguments);

// `plot DIR [--out FOLDER] [--format png|svg|pdf]`: the folder the pictures go to (DIR/plots by
// default) and their type's suffix. Throws UsageError.
struct EnsemblePlotLine {
    std::string folder;
    std::string outFolder;
    std::string format = "png";
};
EnsemblePlotLine parsePlotLine(const std::vector<std::string>& arguments);

std::string ensembleUsageText();

// The workers of `--jobs N`: N, or one a core when it is not given.
int jobsOrCores(int jobs);

} // namespace kestrin
