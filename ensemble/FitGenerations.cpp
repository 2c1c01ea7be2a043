// SPDX-License-Identifier: GPL-3.0-or-later
// Running a fit's generations on the workers and keeping each one's results.
#include "ensemble/FitGenerations.h"

#include "ensemble/EnsembleFolder.h"
#include "ensemble/EnsembleWorkers.h"
#include "ensemble/FitProblem.h"
#include "ensemble/ResultAppender.h"
#include "ensemble/ResultStore.h"
#include "files/AtomicFile.h"
#include "files/FileError.h"
#include "files/FileText.h"
#include "fitting/StateText.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>

namespace kestrin {

namespace {

constexpr std::string_view kGenerationKey = "generation ";

class QuietObserver final : public WorkerObserver {
public:
    void memberFinished(bool) override {}
};

} // namespace

FitGenerations::FitGenerations(const FitFolder& folder, std::vector<FactorPrior> factors)
    : mFolder(folder), mFactors(std::move(factors))
{
    if (std::optional<StoredSearch> stored = readStoredSearch(folder)) {
        mGeneration = stored->generation;
        mStoredGeneration = mGeneration;
        mSearch = std::move(stored->search);
        return;
    }
    mSearch = startSearch(folder.setup(), mFactors);
}

std::optional<StoredSearch> readStoredSearch(const FitFolder& folder)
{
    std::error_code error;
    if (!std::filesystem::exists(folder.searchFile(), error))
        return std::nullopt;
    const std::string text = readFileText(folder.searchFile());
    const std::size_t end = text.find('\n');
    const std::string_view first = std::string_view(text).substr(0, end);
    StoredSearch stored;
    const auto [stop, parsed] =
        std::from_chars(first.data() + std::min(first.size(), kGenerationKey.size()), first.data() + first.size(),
                        stored.generation);
    if (!first.starts_with(kGenerationKey) || parsed != std::errc() || stop != first.data() + first.size()
        || stored.generation == 0)
        throw EFileError("Not a fit's search state: its first line names no generation", folder.searchFile(), 1, 0,
                         first);
    try {
        stored.search = searchFromState(folder.setup(), std::string_view(text).substr(end + 1));
    } catch (const StateTextError& failure) {
        throw EFileError(std::string("The search's state does not read: ") + failure.what(), folder.searchFile());
    }
    return stored;
}

FitGenerations::~FitGenerations() = default;

std::string FitGenerations::formatStored(std::size_t generation, const GenerationalSearch& search)
{
    return std::string(kGenerationKey) + std::to_string(generation) + "\n" + search.state();
}

void FitGenerations::store()
{
    writeFileAtomically(mFolder.searchFile(), formatStored(mGeneration, *mSearch));
    mStoredGeneration = mGeneration;
}

UnitDesign FitGenerations::designOf(const std::vector<std::vector<double>>& points) const
{
    UnitDesign design;
    design.columns = mFactors.size();
    for (const std::vector<double>& point : points)
        design.values.insert(design.values.end(), point.begin(), point.end());
    return design;
}

std::string FitGenerations::fingerprintOf(std::size_t generation) const
{
    return mFolder.setupChecksum() + "-" + std::to_string(generation);
}

std::unique_ptr<ResultStore> FitGenerations::storeOf(std::size_t generation, std::size_t measures,
                                                     std::shared_ptr<const UnitDesign> design) const
{
    RecordIdentity identity;
    identity.fingerprint = fingerprintOf(generation);
    identity.members = design->rows();
    identity.measures = measures;
    identity.series = 0;
    identity.values = design->values;
    identity.columns = design->columns;
    return std::make_unique<ResultStore>(mFolder.generationFolder(generation), identity, std::move(design));
}

FitRunOutcome FitGenerations::run(FitProblem& problem, int jobs, const std::function<void()>& told)
{
    FitRunOutcome outcome;
    const std::vector<int> indices = mFolder.paramIndices();
    // One run here first, its result unused, so that the memory a run takes is this process's
    // before the workers are forked from it: otherwise each worker's first run pays for it again,
    // a fifth of a run, in every generation.
    if (!mSearch->ended())
        problem.evaluate(indices, mSearch->pending().front());
    while (!mSearch->ended()) {
        const auto design = std::make_shared<const UnitDesign>(designOf(mSearch->pending()));
        const std::string folder = mFolder.generationFolder(mGeneration);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            throw systemFileError("Cannot create folder", folder, error.value());
        // The generation's points beside its records, for the history of the fit, and the state
        // that asks for them, written while the workers run: until it is, a run that goes on
        // tells the generation before again from its records, and is asked for the same points.
        const bool pointsKept = std::filesystem::exists(pointsFile(mGeneration), error);
        const auto keep = [&] {
            if (!pointsKept)
                writeFileAtomically(pointsFile(mGeneration), EnsembleFolder::formatDesign(*design, columnNames()));
            if (mStoredGeneration != mGeneration)
                store();
        };
        std::unique_ptr<ResultStore> results = storeOf(mGeneration, problem.measureCount(), design);
        results->removeOwnLeftovers();
        results->refresh();
        std::vector<std::size_t> missing;
        for (std::size_t member = 1; member <= design->rows(); ++member)
            if (!results->head(member))
                missing.push_back(member);
        if (!missing.empty()) {
            ResultAppender appender(folder + "/results", fingerprintOf(mGeneration), *design);
            QuietObserver quiet;
            const WorkerOutcome workers = runOnWorkers(
                missing, jobs,
                [&](std::size_t member) {
                    const MemberResult result = problem.evaluate(indices, design->row(member - 1));
                    appender.append(member, result);
                    return result.ok;
                },
                quiet, keep);
            outcome.evaluated += workers.finished;
            if (workers.stopped || workers.workerLost || workers.finished < missing.size()) {
                outcome.stopped = workers.stopped;
                outcome.stopSignal = workers.stopSignal;
                outcome.workerLost = !workers.stopped;
                return outcome;
            }
            results->refresh();
        } else {
            keep();
        }
        // The objectives as their records hold them, whichever process computed them.
        std::vector<double> values;
        for (std::size_t member = 1; member <= design->rows(); ++member) {
            const auto& head = results->head(member);
            if (!head) {
                outcome.workerLost = true;
                return outcome;
            }
            values.push_back(head->measures.front());
        }
        mSearch->tell(values);
        ++mGeneration;
        ++outcome.generations;
        if (told)
            told();
    }
    if (mStoredGeneration != mGeneration)
        store();
    return outcome;
}

std::vector<FitEvaluationRecord> FitGenerations::history(std::size_t measures) const
{
    std::vector<FitEvaluationRecord> evaluations;
    for (std::size_t generation = 1; generation < mGeneration; ++generation) {
        std::vector<FitEvaluationRecord> told = generationHistory(generation, measures);
        evaluations.insert(evaluations.end(), std::make_move_iterator(told.begin()), std::make_move_iterator(told.end()));
    }
    return evaluations;
}

std::vector<FitEvaluationRecord> FitGenerations::generationHistory(std::size_t generation, std::size_t measures) const
{
    std::vector<FitEvaluationRecord> evaluations;
    const std::string points = pointsFile(generation);
    const auto design = std::make_shared<const UnitDesign>(
        EnsembleFolder::parseDesign(readFileText(points), points, mFactors.size()));
    std::unique_ptr<ResultStore> results = storeOf(generation, measures, design);
    results->refresh();
    for (std::size_t member = 1; member <= design->rows(); ++member) {
        const auto& head = results->head(member);
        if (!head)
            throw EFileError("A generation told has lost the result of member " + std::to_string(member),
                             mFolder.generationFolder(generation));
        const auto row = design->row(member - 1);
        evaluations.push_back(
            {generation, member, {row.begin(), row.end()}, head->measures.front(), head->ok, head->message});
    }
    return evaluations;
}

std::vector<std::size_t> FitGenerations::tellFinished(std::size_t measures)
{
    while (!mSearch->ended()) {
        const auto design = std::make_shared<const UnitDesign>(designOf(mSearch->pending()));
        const std::string folder = mFolder.generationFolder(mGeneration);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            throw systemFileError("Cannot create folder", folder, error.value());
        if (!std::filesystem::exists(pointsFile(mGeneration), error))
            writeFileAtomically(pointsFile(mGeneration), EnsembleFolder::formatDesign(*design, columnNames()));
        std::unique_ptr<ResultStore> results = storeOf(mGeneration, measures, design);
        results->removeOwnLeftovers();
        results->refresh();
        std::vector<std::size_t> missing;
        std::vector<double> values;
        for (std::size_t member = 1; member <= design->rows(); ++member) {
            if (const auto& head = results->head(member))
                values.push_back(head->measures.front());
            else
                missing.push_back(member);
        }
        if (!missing.empty()) {
            if (mStoredGeneration != mGeneration)
                store();
            return missing;
        }
        mSearch->tell(values);
        ++mGeneration;
    }
    if (mStoredGeneration != mGeneration)
        store();
    return {};
}

FitRunOutcome FitGenerations::runMembers(FitProblem& problem, const std::vector<std::size_t>& members, int jobs)
{
    FitRunOutcome outcome;
    const auto design = std::make_shared<const UnitDesign>(designOf(mSearch->pending()));
    std::unique_ptr<ResultStore> results = storeOf(mGeneration, problem.measureCount(), design);
    results->removeOwnLeftovers();
    results->refresh();
    std::vector<std::size_t> missing;
    for (const std::size_t member : members)
        if (!results->head(member))
            missing.push_back(member);
    if (missing.empty())
        return outcome;
    const std::vector<int> indices = mFolder.paramIndices();
    ResultAppender appender(mFolder.generationFolder(mGeneration) + "/results", fingerprintOf(mGeneration), *design);
    QuietObserver quiet;
    const WorkerOutcome workers = runOnWorkers(
        missing, jobs,
        [&](std::size_t member) {
            const MemberResult result = problem.evaluate(indices, design->row(member - 1));
            appender.append(member, result);
            return result.ok;
        },
        quiet);
    outcome.evaluated = workers.finished;
    outcome.stopped = workers.stopped;
    outcome.stopSignal = workers.stopSignal;
    outcome.workerLost = !workers.stopped && (workers.workerLost || workers.finished < missing.size());
    return outcome;
}

// The factors as the columns of a design file name them.
std::vector<ParameterRange> FitGenerations::columnNames() const
{
    std::vector<ParameterRange> columns(mFactors.size());
    for (std::size_t i = 0; i < mFactors.size(); ++i)
        columns[i].symbol = mFactors[i].name;
    return columns;
}

std::string FitGenerations::pointsFile(std::size_t generation) const
{
    return mFolder.generationFolder(generation) + "/points.txt";
}

} // namespace kestrin
