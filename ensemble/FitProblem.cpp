// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's treatments, objective and evaluations.
#include "ensemble/FitProblem.h"

#include "calibrator/BatchFile.h"
#include "ensemble/FitFolder.h"
#include "files/FileError.h"
#include "files/ParamFile.h"
#include "model/ProgramSettings.h"

#include <filesystem>

namespace kestrin {

namespace {

// The parameter file the batch's last line names, in the batch's folder.
std::string lastParamFile(const std::string& batchFile)
{
    // Declared before the file is opened, so the batch file is closed on every way out, including
    // an exception from the reading or from the check for an empty batch.
    struct BatchCloser {
        ~BatchCloser() { CloseBatchFile(); }
    } closer;
    OpenBatchFile(batchFile);
    std::string last, paramFile, driverFile, outputFile;
    double start = 0, stop = 0;
    // Local copies, so that what ReadBatchLine writes through these arguments does not reach the
    // globals they start from.
    statearray states = StateArray;
    TRunOptions options = DefaultOptions;
    // Each line overwrites the name before it, so a batch naming a.par and then b.par yields
    // b.par.
    while (ReadBatchLine(paramFile, driverFile, outputFile, start, stop, states, options))
        last = paramFile;
    if (last.empty())
        throw EFileError("The batch file has no treatment line.", batchFile);
    return inBatchFolder(std::filesystem::path(batchFile).parent_path().string(), last);
}

} // namespace

FitProblem::FitProblem(const std::string& batchFile, const std::string& measuredFile,
                       const std::vector<StateError>& errors, bool likelihood)
{
    double residual = 0;
    ReadParamFile(lastParamFile(batchFile), ModelDef.numparam, ParamArray, residual, StateArray, ModelDef.numstate);
    // Taken straight after ReadParamFile has filled StateArray, so the fit keeps its own copy of
    // the initial states whatever later happens to the global.
    mStartStates = StateArray;
    mTreatments = std::make_unique<MeasuredTreatments>(batchFile, measuredFile, mStartStates);
    // Exactly one of mLikelihood and mObjective is created; the other methods choose their branch
    // by whether mLikelihood is set.
    if (likelihood) {
        mLikelihood = std::make_unique<GaussianLikelihood>(mTreatments->series(), errors);
        mMeasurementCount = mLikelihood->measurementCount();
    } else {
        mObjective = std::make_unique<WeightedSumOfSquares>(mTreatments->series(), errors);
        mMeasurementCount = mObjective->measurementCount();
    }
}

const std::vector<MeasuredSeries>& FitProblem::series() const
{
    return mLikelihood ? mLikelihood->series() : mObjective->series();
}

std::string FitProblem::definition() const
{
    return mLikelihood ? mLikelihood->definition() : mObjective->definition();
}

std::vector<FactorPrior> FitProblem::errorFactorPriors() const
{
    return mLikelihood ? mLikelihood->errorFactorPriors() : std::vector<FactorPrior>{};
}

MemberResult FitProblem::evaluate(const std::vector<int>& paramIndices, std::span<const double> values)
{
    FitEvaluation evaluation(*mTreatments, paramIndices);
    SimulatedSeries simulated;
    MemberResult result;
    const double objective = mLikelihood ? evaluation.logLikelihood(*mLikelihood, values, simulated)
                                         : evaluation.objective(*mObjective, values, simulated);
    result.measures.reserve(measureCount());
    result.measures.push_back(objective);
    for (const std::vector<double>& series : simulated)
        result.measures.insert(result.measures.end(), series.begin(), series.end());
    // Pads with NaN to the full width, so that a run that yields no simulated values still has as
    // many measures as any other: with 5 measurements, the objective and 5 NaN.
    result.measures.resize(measureCount(), std::nan(""));
    // The failure text belongs to the evaluation that ran above, so it can be asked for only after
    // that call.
    if (!evaluation.failure().empty()) {
        result.ok = false;
        result.message = evaluation.failure();
    }
    return result;
}

// Cuts the measures into slices as long as each measured series, undoing the layout evaluate
// makes. It starts at 1 to step over the objective: series of 3 and 2 values take entries 1 to 3,
// then 4 and 5. The measures must have the full measureCount() entries.
SimulatedSeries FitProblem::simulatedOf(const std::vector<double>& measures) const
{
    SimulatedSeries simulated;
    std::size_t next = 1;
    for (const MeasuredSeries& measured : series()) {
        simulated.emplace_back(measures.begin() + static_cast<std::ptrdiff_t>(next),
                               measures.begin() + static_cast<std::ptrdiff_t>(next + measured.values.size()));
        next += measured.values.size();
    }
    return simulated;
}

// Only the method "dream" selects the likelihood; any other gets the weighted sum of squares.
FitProblem fitProblemOf(const FitFolder& folder)
{
    std::vector<StateError> errors;
    for (const std::string& text : folder.setup().errors)
        errors.push_back(parseStateError(text));
    return FitProblem(folder.batchFile(), folder.measuredFile(), errors, folder.setup().method == "dream");
}

} // namespace kestrin
