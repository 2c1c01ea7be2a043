// SPDX-License-Identifier: GPL-3.0-or-later
// Making and reading a fit's folder.
#include "ensemble/FitFolder.h"

#include "calibrator/BatchFile.h"
#include "ensemble/FileChecksum.h"
#include "ensemble/FitProblem.h"
#include "ensemble/RangesFile.h"
#include "ensemble/WriterScratch.h"
#include "files/AtomicFile.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "fitting/MeasurementError.h"
#include "model/ModelGlobalsKept.h"
#include "model/stypes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// createFitFolder picks these by position, so their order must stay batch, measurements, ranges.
constexpr const char* kInputs[] = {"calibration.bch", "measured.dat", "ranges.txt"};

// The batch's text with each line's parameter and driver file named by its copy in the folder,
// and the copies to make (their names in the folder, from where).
struct BatchCopy {
    std::string text;
    std::map<std::string, std::string> copies; // name in the folder -> source
};

// Only the first two fields of a line are rewritten; everything from the second comma on is kept
// as it is. "a/x.par, d/y.dat, 3" becomes "x.par, y.dat, 3", and x.par and y.dat are entered as
// copies to make.
BatchCopy copyOfBatch(const std::string& batchFile)
{
    BatchCopy copy;
    const std::string text = readFileText(batchFile);
    const std::string folder = fs::path(batchFile).parent_path().string();
    std::map<std::string, std::string> named; // source -> name in the folder
    const auto nameFor = [&](std::string field) {
        while (!field.empty() && field.front() == ' ')
            field.erase(0, 1);
        while (!field.empty() && (field.back() == ' ' || field.back() == '\t'))
            field.pop_back();
        // Brought to one canonical path, so that two spellings of a file, such as a/x.par and
        // a/../a/x.par, share one copy.
        const std::string source = fs::weakly_canonical(inBatchFolder(folder, field)).string();
        if (const auto found = named.find(source); found != named.end())
            return found->second;
        std::string name = fs::path(source).filename().string();
        // Different sources can have the same file name: a/x.par, b/x.par and c/x.par become
        // x.par, 2-x.par and 3-x.par, the number going before the bare name each time. The fixed
        // names are refused in the same way, so a driver file called measured.dat becomes
        // 2-measured.dat and cannot overwrite the measurements.
        for (int n = 2; copy.copies.count(name) > 0 || name == "calibration.bch" || name == "measured.dat"
                        || name == "ranges.txt" || name == "fit.txt" || name == "search.txt"
                        || name == "search-rows.txt";
             ++n)
            name = std::to_string(n) + "-" + fs::path(source).filename().string();
        named.emplace(source, name);
        copy.copies.emplace(name, source);
        return name;
    };
    std::size_t start = 0;
    bool heading = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The end lies after the line break, so each line carries its own, and a last line without
        // one is still taken.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        start = end;
        const std::size_t first = line.find(',');
        const std::size_t second = first == std::string::npos ? first : line.find(',', first + 1);
        // The heading and lines with fewer than two commas, blank ones for instance, name no files
        // and are copied unchanged.
        if (heading || second == std::string::npos) {
            heading = false;
            copy.text += line;
            continue;
        }
        copy.text += nameFor(line.substr(0, first)) + ", " + nameFor(line.substr(first + 1, second - first - 1))
                     + line.substr(second);
    }
    return copy;
}

// Shared by createFitFolder, which calls it before touching the disk, and fitMeasuredStates.
void refuseComparingNothing(std::size_t measurements, const std::string& measuredFile)
{
    if (measurements == 0)
        throw EFileError("No measurement of this file lies in a treatment of the batch file: a fit would compare "
                         "nothing.",
                         measuredFile);
}

} // namespace

bool FitFolder::holdsFit(const std::string& path)
{
    // With an error code a missing or unreadable path gives false and does not throw. Only the
    // presence of fit.txt counts; its text is not read.
    std::error_code error;
    return fs::is_regular_file(fs::path(path) / "fit.txt", error);
}

std::string FitFolder::generationFolder(std::size_t generation) const
{
    char name[32];
    // Zero padding makes the names sort in the order of the generations: 12 gives
    // generations/000012.
    std::snprintf(name, sizeof name, "generations/%06zu", generation);
    return file(name);
}

std::string FitFolder::chainRunFolder(std::size_t chain, std::size_t run) const
{
    char name[48];
    // Chains count from 0 in the code and from 1 in the folder names, while the run is not
    // shifted: chain 0, run 7 is chains/001/000007.
    std::snprintf(name, sizeof name, "chains/%03zu/%06zu", chain + 1, run);
    return file(name);
}

void FitFolder::load()
{
    // Read once for both the parsing and the checksum, so that mSetupChecksum belongs to exactly
    // the setup held in mSetup.
    const std::string text = readFileText(setupFile());
    mSetup = parseFitSetup(text, setupFile());
    mSetupChecksum = textChecksum(text);
    // The ranges are read only after every listed input has passed, so members never start from
    // inputs that differ from those the fit was made with.
    for (const auto& [name, checksum] : mSetup.checksums)
        if (fileChecksum(file(name)) != checksum)
            throw EFileError("The file changed after the fit was made (its checksum is not the one fit.txt holds); "
                             "make the fit again with ostrel-ensemble create.",
                             file(name));
    mRanges = readRangesFile(rangesFile());
}

std::vector<int> FitFolder::paramIndices() const
{
    std::vector<int> indices;
    // In the order of the ranges file, the same as in factors(): value i of a fit belongs to the
    // parameter at indices[i].
    for (const ParameterRange& range : mRanges)
        indices.push_back(range.paramIndex);
    return indices;
}

std::vector<FactorPrior> FitFolder::factors(const std::vector<FactorPrior>& errorFactors) const
{
    std::vector<FactorPrior> factors;
    for (const ParameterRange& range : mRanges) {
        PriorShape shape = PriorShape::Uniform;
        switch (range.distribution) {
        case Distribution::Uniform: shape = PriorShape::Uniform; break;
        case Distribution::LogUniform: shape = PriorShape::LogUniform; break;
        case Distribution::Normal: shape = PriorShape::Normal; break;
        case Distribution::LogNormal: shape = PriorShape::LogNormal; break;
        case Distribution::Triangular: shape = PriorShape::Triangular; break;
        }
        factors.push_back({range.symbol, shape, range.first, range.second});
    }
    // The errors' factors go after the parameters', the order in which the values of an evaluation
    // are laid out.
    factors.insert(factors.end(), errorFactors.begin(), errorFactors.end());
    return factors;
}

CreatedFit createFitFolder(const FitRequest& request)
{
    // Everything read and checked first.
    const bool rangesFromFile = !request.rangesFile.empty();
    const std::string rangesText = rangesFromFile ? readFileText(request.rangesFile) : request.rangesText;
    const std::string& rangesName = rangesFromFile ? request.rangesFile : request.rangesName;
    const std::vector<ParameterRange> ranges = parseRanges(rangesText, rangesName);
    const bool sampler = request.setup.method == "dream";
    // A sampler can take a distribution without bounds because its factors carry the shape as a
    // prior; other methods need two bounds to search between.
    for (const ParameterRange& range : ranges)
        if (!sampler && !isBounded(range.distribution))
            throw EFileError("A fit searches between two bounds: the range of " + range.symbol + " ("
                                 + std::string(distributionKeyword(range.distribution)) + ") has none.",
                             rangesName);
    const BatchCopy batch = copyOfBatch(request.batchFile);
    std::map<std::string, std::string> copied;
    // The contents are held in memory from here on, so an unreadable file stops the work before a
    // folder is made, and the text written is the text that was read.
    for (const auto& [name, source] : batch.copies)
        copied.emplace(name, readFileText(source));
    const std::string measured = readFileText(request.measuredFile);
    std::vector<StateError> errors;
    for (const std::string& error : request.setup.errors)
        errors.push_back(parseStateError(error));
    CreatedFit created;
    {
        // Setting up the problem may change the model's globals; the block ends their use before
        // any file is written, whether it succeeds or throws.
        const ModelGlobalsKept kept;
        const FitProblem problem(request.batchFile, request.measuredFile, errors, sampler);
        created.objective = problem.definition();
        created.measurements = problem.measurementCount();
        // Counts what is fitted: 5 ranges and 2 fitted errors make 7 factors, while `parameters`
        // below stays 5.
        created.factors = ranges.size() + problem.errorFactorPriors().size();
    }
    refuseComparingNothing(created.measurements, request.measuredFile);
    created.parameters = ranges.size();

    std::error_code error;
    if (fs::exists(request.folder, error) && !fs::is_directory(request.folder, error))
        throw std::runtime_error(request.folder + ": this is a file, not a folder; a fit needs a folder of its own.");
    // An existing empty folder is accepted, as the rename at the end can replace it.
    if (fs::exists(request.folder, error) && !fs::is_empty(request.folder, error))
        throw std::runtime_error(request.folder + ": the folder is not empty; a fit needs a folder of its own.");

    // Made beside and renamed into place whole.
    fs::path target = fs::absolute(fs::path(request.folder)).lexically_normal();
    // A path ending in a slash has an empty last part: runs/fit/ becomes runs/fit here, so that
    // the parent is runs and not the fit's folder itself.
    if (!target.has_filename())
        target = target.parent_path();
    const fs::path made = writerScratchName(target.string());
    fs::create_directories(target.parent_path(), error);
    if (!fs::create_directory(made, error))
        throw systemFileError("Cannot create the fit's folder", request.folder, error.value());
    // Deletes the half-made folder on every way out before `kept` is set, exceptions from the
    // writes included. Errors of the removal are ignored, since a destructor must not throw during
    // another exception.
    struct Remover {
        const fs::path& path;
        bool kept = false;
        ~Remover()
        {
            std::error_code ignored;
            if (!kept)
                fs::remove_all(path, ignored);
        }
    } remover{made};
    FitFolder folder(made.string());
    FitSetup setup = request.setup;
    setup.objective = created.objective;
    // The list is filled by `put` alone, so checksums that came with the request must not remain
    // in it.
    setup.checksums.clear();
    const auto put = [&](const std::string& name, const std::string& text) {
        writeFileAtomically(folder.file(name), text);
        setup.checksums.emplace_back(name, textChecksum(text));
    };
    put(kInputs[0], batch.text);
    put(kInputs[1], measured);
    put(kInputs[2], rangesText);
    for (const auto& [name, text] : copied)
        put(name, text);
    // Written after the inputs because it holds their checksums. It does not go through `put`,
    // since a file cannot list its own checksum.
    writeFileAtomically(folder.setupFile(), formatFitSetup(setup));
    // rename replaces an empty directory but fails on one that has been filled since the check
    // above, so files put there meanwhile are not overwritten.
    if (::rename(made.c_str(), target.c_str()) != 0)
        throw systemFileError("Cannot put the fit's folder in place", request.folder, errno);
    // Set only after the rename has succeeded; a failed one still has its scratch folder removed.
    remover.kept = true;
    return created;
}

std::vector<std::string> fitMeasuredStates(const std::string& batchFile, const std::string& measuredFile)
{
    const ModelGlobalsKept kept;
    const FitProblem problem(batchFile, measuredFile, {}, true);
    refuseComparingNothing(problem.measurementCount(), measuredFile);
    std::vector<std::string> states;
    for (const MeasuredSeries& series : problem.series())
        if (std::find(states.begin(), states.end(), series.state) == states.end())
            states.push_back(series.state);
    return states;
}

} // namespace kestrin
