// SPDX-License-Identifier: GPL-3.0-or-later
// Making an ensemble's folder.
#include "ensemble/EnsembleCreation.h"

#include "ensemble/EnsembleFolder.h"
#include "ensemble/Measure.h"
#include "ensemble/RangesAroundValues.h"
#include "ensemble/RangesFile.h"
#include "ensemble/WriterScratch.h"
#include "files/AtomicFile.h"
#include "files/DriverFile.h"
#include "files/FieldFormats.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "files/ParamFile.h"
#include "model/stypes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace kestrin {

namespace {

// Builds a new ensemble folder in two stages. The request is first checked and parsed and the
// whole design worked out in memory; only then are the inputs copied and the texts written. The
// ranges text is used twice, parsed for the design and saved unchanged as ranges.txt, so both come
// from the same source. The checksums are taken from the files on disk, so that step has to follow
// the writes.
ParamFileValues readParamValues(const std::string& paramFile)
{
    return parseParamFile(readFileText(paramFile), paramFile, ModelDef.numstate, ModelDef.numparam);
}

// A positive varyAllFraction wins and rangesText is then ignored; at zero or below, the text is
// used as given.
std::string rangesTextFrom(const EnsembleRequest& request, const ParamFileValues& values)
{
    return request.varyAllFraction > 0 ? rangesAroundValues(values.params, request.varyAllFraction, false)
                                       : request.rangesText;
}

struct CheckedRequest {
    std::string rangesText;
    std::vector<ParameterRange> ranges;
    Factors factors;
};

// Everything about the request that can be known without its design.
CheckedRequest checkedRequest(const EnsembleRequest& request)
{
    namespace fs = std::filesystem;
    const std::pair<const std::string*, const char*> inputs[] = {{&request.paramFile, "parameter file"},
                                                                 {&request.driverFile, "driver file"}};
    for (const auto& [name, role] : inputs)
        if (const char* kind = notAPlainFile(*name))
            throw std::runtime_error(*name + ": the " + role + " is " + kind + ", not a file.");
    if (!fs::exists(request.driverFile))
        throw std::runtime_error(request.driverFile + ": Cannot read driver file. File does not exist.");
    // Every member would fail on records that no run can use: they are refused here, once.
    refuseDriverFileWithoutRecords(request.driverFile);
    CheckedRequest checked;
    checked.rangesText = rangesTextFrom(request, readParamValues(request.paramFile));
    checked.ranges = parseRanges(checked.rangesText, request.rangesName);
    if (request.setup.method == EnsembleMethod::Morris)
        for (const ParameterRange& range : checked.ranges)
            if (!isBounded(range.distribution))
                throw std::runtime_error(request.rangesName + ": " + range.symbol
                                         + ": Morris screening needs bounded ranges (unif, logunif, triang).");
    checkedMeasures(request.setup.measures, request.startTime, request.stopTime);
    for (const std::string& symbol : request.setup.series)
        if (!modelVariable(symbol))
            throw std::runtime_error("--series: unknown symbol \"" + symbol + "\"; a series takes a state, driver or process.");
    std::error_code error;
    if (fs::exists(request.folder, error) && !fs::is_directory(request.folder, error))
        throw std::runtime_error(request.folder + ": this is a file, not a folder; an ensemble needs a folder of its own.");
    if (fs::exists(request.folder, error) && !fs::is_empty(request.folder, error))
        throw std::runtime_error(request.folder + ": the folder is not empty; an ensemble needs a folder of its own.");
    checked.factors = factorsOf(checked.ranges);
    return checked;
}

void refuseTooFew(std::size_t given, std::size_t fewest, const char* option, const char* what)
{
    if (given < fewest)
        throw std::runtime_error(std::string(option) + " " + std::to_string(given) + ": the estimators need at least "
                                 + std::to_string(fewest) + " " + what + "; with fewer they give no number, or noise.");
}

// The members of the design, refused when too few for its estimators or too many to count.
std::size_t checkedMemberCount(const EnsembleSetup& setup, const Factors& factors)
{
    const auto k = static_cast<std::size_t>(factors.count());
    std::size_t blocks = 1;
    std::size_t perBlock = 0;
    switch (setup.method) {
    case EnsembleMethod::Sobol:
        refuseTooFew(setup.baseSamples, kFewestBaseSamples, "--base-samples", "base points");
        blocks = setup.baseSamples;
        perBlock = setup.secondOrder ? 2 * k + 2 : k + 2;
        break;
    case EnsembleMethod::Morris:
        refuseTooFew(setup.trajectories, kFewestTrajectories, "--trajectories", "trajectories");
        blocks = setup.trajectories;
        perBlock = k + 1;
        break;
    case EnsembleMethod::OneAtATime:
        perBlock = 6 * k + 1;
        break;
    case EnsembleMethod::LatinHypercube:
    case EnsembleMethod::MonteCarlo:
        refuseTooFew(setup.size, kFewestRandomMembers, "--size", "members");
        perBlock = setup.size;
        break;
    }
    std::size_t members = 0;
    if (__builtin_mul_overflow(blocks, perBlock, &members))
        throw std::runtime_error("The design would have more members than can be counted (" + std::to_string(blocks)
                                 + " x " + std::to_string(perBlock) + ").");
    return members;
}

// Rough bytes of a member's result and its design row: its measures and series as text.
std::uintmax_t memberBytes(const EnsembleSetup& setup, std::size_t columns, std::size_t outputLines)
{
    constexpr std::uintmax_t kHead = 128;  // status, stop time, labels
    constexpr std::uintmax_t kNumber = 18; // a number as the files write it, with its blank
    return kHead + kNumber * (setup.measures.size() + columns)
           + (setup.series.empty() ? 0 : outputLines * kNumber * (setup.series.size() + 1));
}

// The nearest folder that exists on the way to `folder`, whose file system it will be in.
std::filesystem::path existingAncestor(const std::filesystem::path& folder)
{
    std::filesystem::path path = std::filesystem::absolute(folder);
    std::error_code error;
    while (!path.empty() && !std::filesystem::is_directory(path, error) && path != path.parent_path())
        path = path.parent_path();
    return path;
}

void refuseWhatCannotFit(const EnsembleRequest& request, const CreatedEnsemble& plan, std::size_t columns)
{
    // The design is held twice in memory while it is made (in the unit cube and as values).
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    const double designBytes = 2.0 * static_cast<double>(plan.members) * static_cast<double>(columns) * sizeof(double);
    if (pages > 0 && pageSize > 0 && designBytes > 0.5 * static_cast<double>(pages) * static_cast<double>(pageSize))
        throw std::runtime_error(std::to_string(plan.members) + " members: their design alone would take "
                                 + sizeText(static_cast<std::uintmax_t>(designBytes)) + " of memory, more than half of this machine's "
                                 + sizeText(static_cast<std::uintmax_t>(pages) * static_cast<std::uintmax_t>(pageSize)) + ".");
    std::error_code error;
    const std::filesystem::path where = existingAncestor(request.folder);
    const std::filesystem::space_info space = std::filesystem::space(where, error);
    if (!error && plan.bytes > space.available)
        throw std::runtime_error(std::to_string(plan.members) + " members would take about " + sizeText(plan.bytes)
                                 + " with their results, more than the " + sizeText(space.available) + " free in "
                                 + where.string() + ".");
}

CreatedEnsemble planOf(const EnsembleRequest& request, const CheckedRequest& checked, std::size_t outputLines)
{
    CreatedEnsemble plan;
    plan.members = checkedMemberCount(request.setup, checked.factors);
    plan.factors = checked.factors.count();
    plan.parameters = checked.ranges.size();
    std::uintmax_t inputs = 0;
    for (const std::string* file : {&request.paramFile, &request.driverFile}) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(*file, error);
        inputs += error ? 0 : size;
    }
    std::uintmax_t results = 0;
    if (__builtin_mul_overflow(static_cast<std::uintmax_t>(plan.members),
                               memberBytes(request.setup, checked.ranges.size(), outputLines), &results))
        results = std::numeric_limits<std::uintmax_t>::max() - inputs;
    plan.bytes = results + inputs;
    refuseWhatCannotFit(request, plan, checked.ranges.size());
    return plan;
}

// Runs `step`, turning the library's words for a failed file operation into the project's.
template <typename Step>
void fileStep(const char* action, const std::string& fileName, Step step)
{
    try {
        step();
    } catch (const std::filesystem::filesystem_error& error) {
        throw systemFileError(action, fileName, error.code().value());
    }
}

// The library's copy says "Input/output error" for a full disk; this says what the system said.
void copyInput(const char* action, const std::string& from, const std::string& to)
{
    const std::string text = readFileText(from);
    try {
        writeFileAtomically(to, text);
    } catch (const EFileError& error) {
        const std::string& message = error.message();
        const std::size_t reason = message.find(": ");
        throw EFileError(std::string(action) + (reason == std::string::npos ? ": " + message : message.substr(reason)), from);
    }
}

} // namespace

std::string sizeText(std::uintmax_t bytes)
{
    const char* units[] = {"bytes", "kB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1000 && unit + 1 < std::size(units)) {
        value /= 1000;
        ++unit;
    }
    return G15(std::round(value * 10) / 10).str() + " " + units[unit];
}

CreatedEnsemble planEnsemble(const EnsembleRequest& request, std::size_t outputLines)
{
    return planOf(request, checkedRequest(request), outputLines);
}

CreatedEnsemble createEnsembleFolder(const EnsembleRequest& request)
{
    namespace fs = std::filesystem;
    const CheckedRequest checked = checkedRequest(request);
    const std::size_t lines = static_cast<std::size_t>(std::max(0.0, request.stopTime - request.startTime)) + 2;
    const CreatedEnsemble plan = planOf(request, checked, lines);
    const std::vector<ParameterRange>& ranges = checked.ranges;
    const UnitDesign values = EnsembleFolder::valuesOf(unitDesignOf(request.setup, checked.factors), ranges);

    // Made beside and renamed into place whole: a failure leaves no half-made folder that
    // create would refuse as not empty and run as no ensemble.
    fs::path target = fs::absolute(fs::path(request.folder)).lexically_normal();
    if (!target.has_filename())
        target = target.parent_path(); // "DIR/"
    const fs::path made = writerScratchName(target.string());
    fileStep("Cannot create the ensemble's folder", target.parent_path().string(),
             [&] { fs::create_directories(target.parent_path()); });
    struct Remover {
        const fs::path& path;
        bool kept = false;
        ~Remover()
        {
            std::error_code error;
            if (!kept)
                fs::remove_all(path, error);
        }
    } remover{made};
    EnsembleFolder folder(made.string());
    fileStep("Cannot create the ensemble's folder", request.folder, [&] { fs::create_directories(made / "results"); });
    copyInput("Cannot copy the parameter file", request.paramFile, folder.paramFile());
    copyInput("Cannot copy the driver file", request.driverFile, folder.driverFile());
    writeFileAtomically(folder.rangesFile(), checked.rangesText);
    writeFileAtomically(folder.designFile(), EnsembleFolder::formatDesign(values, ranges));
    EnsembleSetup setup = request.setup;
    setup.checksums = folder.inputChecksums();
    writeFileAtomically(folder.setupFile(), formatSetup(setup));
    // An empty folder in its place is replaced; one that filled meanwhile is not.
    if (::rename(made.c_str(), target.c_str()) != 0)
        throw systemFileError("Cannot put the ensemble's folder in place", request.folder, errno);
    remover.kept = true;
    return plan;
}

} // namespace kestrin
