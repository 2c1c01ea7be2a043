// SPDX-License-Identifier: GPL-3.0-or-later
// Running a fit's generations on the workers and keeping each one's results.
#include "ensemble/FitGenerations.h"

#include "ensemble/DreamChainRuns.h"
#include "ensemble/EnsembleFolder.h"
#include "ensemble/EnsembleWorkers.h"
#include "ensemble/FitProblem.h"
#include "ensemble/ResultAppender.h"
#include "ensemble/ResultStore.h"
#include "ensemble/WorkerPool.h"
#include "files/AtomicFile.h"
#include "files/FileError.h"
#include "files/FileText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>

namespace kestrin {

namespace {

// What a worker is told of a generation: its number, then its points' values.
std::string workerContext(std::size_t generation, const UnitDesign& design)
{
    // Fixed at 64 bits, the number takes the first 8 bytes whatever the width of size_t, so
    // followWorkerContext knows where the values begin. Three points of two factors give 8 + 6 * 8
    // = 56 bytes. The bytes are raw and in the machine's own order, which holds because the
    // workers are forked from this process.
    const std::uint64_t number = generation;
    std::string context(sizeof number + design.values.size() * sizeof(double), '\0');
    std::memcpy(context.data(), &number, sizeof number);
    std::memcpy(context.data() + sizeof number, design.values.data(), design.values.size() * sizeof(double));
    return context;
}

} // namespace

// In a worker, the generation it evaluates members of and the appender of their records there.
struct FitGenerations::WorkerGeneration {
    std::size_t generation = 0;
    std::shared_ptr<const UnitDesign> design;
    // Declared after the design it was built from, so that it is destroyed first.
    std::unique_ptr<ResultAppender> appender;
};

FitGenerations::FitGenerations(const FitFolder& folder, std::vector<FactorPrior> factors)
    : mFolder(folder), mFactors(std::move(factors)), mStore(folder.searchFile(), folder.searchRowsFile())
{
    // Without a stored state the pending generation stays 1 and the stored one 0. That difference
    // makes the first pass of run or tellFinished write search.txt.
    if (!mStore.exists()) {
        mSearch = startSearch(folder.setup(), mFactors);
    } else {
        // The read fills mSearch and returns the generation pending. With both counters equal,
        // pendingStored() is true at once and this generation's state is not written again.
        mGeneration = mStore.read(folder.setup(), mSearch);
        mStoredGeneration = mGeneration;
    }
    // Only a DreamSearch gets chain runs, and mChainRuns being set is what later sends run,
    // history and tellFinished down the chain-by-chain path. The search it is handed belongs to
    // mSearch, which is declared earlier and so outlives it.
    if (auto* dream = dynamic_cast<DreamSearch*>(mSearch.get()))
        mChainRuns = std::make_unique<DreamChainRuns>(mFolder, mFactors, *dream);
}

std::size_t FitGenerations::generation() const
{
    // A sampler's progress is asked of the sampler itself, since mGeneration catches up with it
    // only in store().
    if (const auto* dream = dynamic_cast<const DreamSearch*>(mSearch.get()))
        return dream->sampler().generation() + 1;
    return mGeneration;
}

std::optional<StoredSearch> readStoredSearch(const FitFolder& folder)
{
    SearchStore store(folder.searchFile(), folder.searchRowsFile());
    if (!store.exists())
        return std::nullopt;
    StoredSearch stored;
    stored.generation = store.read(folder.setup(), stored.search);
    return stored;
}

// Defaulted here and not in the header, because the unique_ptr to DreamChainRuns needs the
// complete type to delete it.
FitGenerations::~FitGenerations() = default;

void FitGenerations::store()
{
    mGeneration = generation();
    // The generation counts as stored only after the write returns. If the write throws,
    // mStoredGeneration still differs and a later pass writes again.
    mStore.write(mGeneration, *mSearch);
    mStoredGeneration = mGeneration;
}

UnitDesign FitGenerations::designOf(const std::vector<std::vector<double>>& points) const
{
    UnitDesign design;
    // The points are laid end to end, so each must hold exactly one value per factor, in the order
    // of mFactors. Points (a, b) and (c, d) become a, b, c, d with two columns.
    design.columns = mFactors.size();
    for (const std::vector<double>& point : points)
        design.values.insert(design.values.end(), point.begin(), point.end());
    return design;
}

std::string FitGenerations::fingerprintOf(std::size_t generation) const
{
    // Ties a record to both the set-up and the generation: checksum "ab12" and generation 3 give
    // "ab12-3". The store and the appenders must build it the same way, so both call this.
    return mFolder.setupChecksum() + "-" + std::to_string(generation);
}

std::unique_ptr<ResultStore> FitGenerations::storeOf(std::size_t generation, std::size_t measures,
                                                     std::shared_ptr<const UnitDesign> design) const
{
    // The identity copies what it needs from the design first, since the last line moves the
    // design into the store.
    RecordIdentity identity;
    identity.fingerprint = fingerprintOf(generation);
    identity.members = design->rows();
    identity.measures = measures;
    identity.series = 0;
    identity.values = design->values;
    identity.columns = design->columns;
    return std::make_unique<ResultStore>(mFolder.generationFolder(generation), identity, std::move(design));
}

void FitGenerations::followWorkerContext(WorkerGeneration& current, std::string_view context) const
{
    std::uint64_t number = 0;
    // Copied out and not read in place, as the context's bytes need not be aligned for a 64-bit
    // integer.
    std::memcpy(&number, context.data(), sizeof number);
    // The context comes with each member, so the design and appender are rebuilt only when the
    // generation changes. The test for an appender covers a worker's first member, when nothing
    // has been set up yet.
    if (current.appender && current.generation == number)
        return;
    auto design = std::make_shared<UnitDesign>();
    design->columns = mFactors.size();
    // The reverse of workerContext: 56 bytes less the 8 of the number leave 48, which is 6 values.
    design->values.resize((context.size() - sizeof number) / sizeof(double));
    std::memcpy(design->values.data(), context.data() + sizeof number, design->values.size() * sizeof(double));
    // The old appender goes before the assignment below releases the design it was built from.
    current.appender.reset();
    current.generation = static_cast<std::size_t>(number);
    current.design = std::move(design);
    current.appender = std::make_unique<ResultAppender>(mFolder.generationFolder(current.generation) + "/results",
                                                        fingerprintOf(current.generation), *current.design);
}

FitRunOutcome FitGenerations::run(FitProblem& problem, int jobs, const std::function<void()>& told)
{
    // The chain runs get store() as a callback, so that search.txt and mStoredGeneration still
    // change together in one place.
    if (mChainRuns)
        return mChainRuns->run(problem, jobs, [&] { store(); }, told);
    FitRunOutcome outcome;
    const std::vector<int> indices = mFolder.paramIndices();
    // The workers are forked at the first generation with members to run and serve every
    // generation after it, each told the generation's points before its members.
    WorkerGeneration inWorker;
    std::unique_ptr<WorkerPool> pool;
    const auto runMember = [&](std::string_view context, std::size_t member) {
        followWorkerContext(inWorker, context);
        // Members count from 1 and rows from 0, so member 1 is row 0.
        const MemberResult result = problem.evaluate(indices, inWorker.design->row(member - 1));
        // Appended whether or not the evaluation succeeded. A failed member thus has a record too,
        // and is not run again when the fit goes on.
        inWorker.appender->append(member, result);
        return result.ok;
    };
    while (!mSearch->ended()) {
        const auto design = std::make_shared<const UnitDesign>(designOf(mSearch->pending()));
        makePendingGenerationFolder();
        std::error_code error;
        // The generation's points beside its records, for the history of the fit, and the state
        // that asks for them, written while the workers run: until it is, a run that goes on
        // tells the generation before again from its records, and is asked for the same points.
        const bool pointsKept = std::filesystem::exists(pointsFile(mGeneration), error);
        const auto keep = [&] {
            // Points first, then the state, so that a stored state never asks for a generation
            // whose points are not on disk.
            if (!pointsKept)
                writeFileAtomically(pointsFile(mGeneration), EnsembleFolder::formatDesign(*design, factorColumns(mFactors)));
            if (mStoredGeneration != mGeneration)
                store();
        };
        std::unique_ptr<ResultStore> results = storeOf(mGeneration, problem.measureCount(), design);
        results->removeOwnLeftovers();
        // Records left by an interrupted run count as done. With four members and records of 1 and
        // 3, only 2 and 4 are missing.
        results->refresh();
        std::vector<std::size_t> missing;
        for (std::size_t member = 1; member <= design->rows(); ++member)
            if (!results->head(member))
                missing.push_back(member);
        if (!missing.empty()) {
            // As many workers as the generation could keep busy, the pool growing for a larger one.
            const std::size_t busy = std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), design->rows());
            if (!pool)
                pool = std::make_unique<WorkerPool>(busy, runMember);
            pool->grow(busy);
            QuietObserver quiet;
            const WorkerOutcome workers = pool->run(workerContext(mGeneration, *design), missing, quiet, keep);
            outcome.evaluated += workers.finished;
            // Returns without telling the search, so the generation stays pending and the next run
            // does just the members without a record. Too few finished without a stop counts as a
            // lost worker, even when the pool reports none.
            if (workers.stopped || workers.workerLost || workers.finished < missing.size()) {
                outcome.stopped = workers.stopped;
                outcome.stopSignal = workers.stopSignal;
                outcome.workerLost = !workers.stopped;
                return outcome;
            }
            // The workers hand back no objectives. They reach this process through the records,
            // which must be read again after the pool has finished.
            results->refresh();
        } else {
            // No pool ran to call it meanwhile, so the points and state are kept here.
            keep();
        }
        // The objectives as their records hold them, whichever process computed them.
        std::vector<double> values;
        // The search takes its objectives in the order of its pending points, so a single gap ends
        // the run before anything is told.
        for (std::size_t member = 1; member <= design->rows(); ++member) {
            const auto& head = results->head(member);
            if (!head) {
                outcome.workerLost = true;
                return outcome;
            }
            values.push_back(head->measures.front());
        }
        mSearch->tell(values);
        // After generation 3 is told, 4 is pending while search.txt still holds 3, until the next
        // keep. A process killed in between starts at 3 again, finds its records complete and
        // tells them anew.
        ++mGeneration;
        ++outcome.generations;
        if (told)
            told();
    }
    // The last generation told has no successor whose keep would store the state.
    if (mStoredGeneration != mGeneration)
        store();
    return outcome;
}

std::vector<FitEvaluationRecord> FitGenerations::history(std::size_t measures) const
{
    if (mChainRuns)
        return mChainRuns->history(measures);
    std::vector<FitEvaluationRecord> evaluations;
    // The pending generation is left out: with 4 pending, 1 to 3 are read, and with 1 pending the
    // history is empty.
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
    // The points come from the generation's own file, because the search has moved on and holds
    // only those now pending.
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

std::vector<FitMemberToRun> FitGenerations::tellFinished(std::size_t measures)
{
    if (mChainRuns) {
        std::vector<FitMemberToRun> pending = mChainRuns->tellFinished(measures);
        // Stored before the members are returned, so that processes started to run them find the
        // state that asks for them.
        store();
        return pending;
    }
    while (!mSearch->ended()) {
        const auto design = std::make_shared<const UnitDesign>(designOf(mSearch->pending()));
        makePendingGenerationFolder();
        std::error_code error;
        if (!std::filesystem::exists(pointsFile(mGeneration), error))
            writeFileAtomically(pointsFile(mGeneration), EnsembleFolder::formatDesign(*design, factorColumns(mFactors)));
        std::unique_ptr<ResultStore> results = storeOf(mGeneration, measures, design);
        results->removeOwnLeftovers();
        results->refresh();
        std::vector<std::size_t> missing;
        std::vector<double> values;
        for (std::size_t member = 1; member <= design->rows(); ++member) {
            // The values lose their positions once a member is missing, but they are told only
            // when none is, and are then complete and in member order.
            if (const auto& head = results->head(member))
                values.push_back(head->measures.front());
            else
                missing.push_back(member);
        }
        if (!missing.empty()) {
            if (mStoredGeneration != mGeneration)
                store();
            std::vector<FitMemberToRun> pending;
            for (const std::size_t member : missing)
                pending.push_back({mGeneration, member});
            return pending;
        }
        mSearch->tell(values);
        // One call may tell several generations whose records are complete. The state is written
        // only at the end or at the first generation with members missing, as the records allow
        // the telling to be repeated.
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
    // Members recorded already are dropped, so asking for the same ones again costs no evaluation.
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
    // Measured against the members really handed out. If three are asked for and one has its
    // record, two finished are all of them.
    return outcomeOfMembers(workers, missing.size());
}

FitRunOutcome outcomeOfMembers(const WorkerOutcome& workers, std::size_t members)
{
    FitRunOutcome outcome;
    outcome.evaluated = workers.finished;
    outcome.stopped = workers.stopped;
    outcome.stopSignal = workers.stopSignal;
    // A stop takes precedence: 3 of 5 finished after a signal is a stop, and without one a lost
    // worker.
    outcome.workerLost = !workers.stopped && (workers.workerLost || workers.finished < members);
    return outcome;
}

std::vector<ParameterRange> factorColumns(const std::vector<FactorPrior>& factors)
{
    std::vector<ParameterRange> columns(factors.size());
    // Only the symbol is set. The other fields keep their defaults, so these columns serve to name
    // factors and not as ranges to sample.
    for (std::size_t i = 0; i < factors.size(); ++i)
        columns[i].symbol = factors[i].name;
    return columns;
}

void FitGenerations::makePendingGenerationFolder() const
{
    const std::string folder = mFolder.generationFolder(mGeneration);
    std::error_code error;
    // Makes missing parent folders too, and a folder that exists already is no error, so a resumed
    // generation passes through here unchanged.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw systemFileError("Cannot create folder", folder, error.value());
}

std::string FitGenerations::pointsFile(std::size_t generation) const
{
    return mFolder.generationFolder(generation) + "/points.txt";
}

} // namespace kestrin
