// Making an ensemble's folder.
#include "ensemble/EnsembleCreation.h"

#include "ensemble/EnsembleFolder.h"
#include "ensemble/Measure.h"
#include "ensemble/RangesAroundValues.h"
#include "ensemble/RangesFile.h"
#include "files/AtomicFile.h"
#include "files/DriverFile.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "files/ParamFile.h"
#include "model/stypes.h"

#include <filesystem>
#include <stdexcept>

namespace kestrin {

namespace {

ParamFileValues readParamValues(const std::string& paramFile)
{
    return parseParamFile(readFileText(paramFile), paramFile, ModelDef.numstate, ModelDef.numparam);
}

std::string rangesTextFrom(const EnsembleRequest& request, const ParamFileValues& values)
{
    return request.varyAllFraction > 0 ? rangesAroundValues(values.params, request.varyAllFraction, false)
                                       : request.rangesText;
}

} // namespace

CreatedEnsemble createEnsembleFolder(const EnsembleRequest& request)
{
    namespace fs = std::filesystem;
    if (!fs::exists(request.driverFile))
        throw std::runtime_error(request.driverFile + ": Cannot read driver file. File does not exist.");
    {
        // Every member would fail on records that no run can use: they are refused here, once.
        const DriverFileCloser closer;
        ResetDriverReader();
        OpenDriverFile(request.driverFile, ModelDef.numdrive, DriverArray, false);
        if (!driverFileHasRecords())
            throw EFileError("The driver file holds no driver records.", request.driverFile);
    }
    const std::string rangesText = rangesTextFrom(request, readParamValues(request.paramFile));
    const std::vector<ParameterRange> ranges = parseRanges(rangesText, request.rangesName);
    if (request.setup.method == EnsembleMethod::Morris)
        for (const ParameterRange& range : ranges)
            if (!isBounded(range.distribution))
                throw std::runtime_error(request.rangesName + ": " + range.symbol
                                         + ": Morris screening needs bounded ranges (unif, logunif, triang).");
    checkedMeasures(request.setup.measures, request.startTime, request.stopTime);
    for (const std::string& symbol : request.setup.series)
        if (!modelVariable(symbol))
            throw std::runtime_error("--series: unknown symbol \"" + symbol + "\"; a series takes a state, driver or process.");
    if (fs::exists(request.folder) && !fs::is_empty(request.folder))
        throw std::runtime_error(request.folder + ": the folder is not empty; an ensemble needs a folder of its own.");

    const Factors factors = factorsOf(ranges);
    const UnitDesign values = EnsembleFolder::valuesOf(unitDesignOf(request.setup, factors), ranges);
    EnsembleFolder folder(request.folder);
    fs::create_directories(fs::path(request.folder) / "results");
    fs::copy_file(request.paramFile, folder.paramFile());
    fs::copy_file(request.driverFile, folder.driverFile());
    writeFileAtomically(folder.rangesFile(), rangesText);
    writeFileAtomically(folder.designFile(), EnsembleFolder::formatDesign(values, ranges));
    EnsembleSetup setup = request.setup;
    setup.checksums = folder.inputChecksums();
    writeFileAtomically(folder.setupFile(), formatSetup(setup)); // last: a folder without it is no ensemble
    return {values.rows(), factors.count(), ranges.size()};
}

} // namespace kestrin
