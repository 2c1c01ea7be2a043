// SPDX-License-Identifier: GPL-3.0-or-later
// A fit as an ensemble whose next members depend on the last: generation after generation, the
// search's pending points become members, their results are stored as records in the
// generation's folder, their objectives are told to the search, and the search's state is
// stored (SearchStore) while the next generation runs. A run that is killed or stopped goes on from the
// generation it was in, doing only its members without a result, so the same set-up and seed
// give the same files however many workers ran them and however often they were interrupted.
#pragma once

#include "ensemble/EnsembleWorkers.h"
#include "ensemble/FitFolder.h"
#include "ensemble/GenerationalSearch.h"
#include "ensemble/ParameterRange.h"
#include "ensemble/SearchStore.h"
#include "ensemble/UnitDesign.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

class FitProblem;
class ResultStore;

// One evaluation as its generation's record holds it.
struct FitEvaluationRecord {
    std::size_t generation = 0;
    std::size_t member = 0;
    std::vector<double> values;
    double objective = 0.0;
    bool ok = true;
    std::string message;
};

struct FitRunOutcome {
    std::size_t generations = 0; // told in this run
    std::size_t evaluated = 0;   // members run in this run
    bool stopped = false;        // Ctrl-C or SIGTERM: stopped after the members in progress
    int stopSignal = 0;
    bool workerLost = false; // a worker ended before its members were done
};

// A member still to run, as `run --generation G --members M` names it.
struct FitMemberToRun {
    std::size_t generation = 0;
    std::size_t member = 0;
};

// A run of chosen members on workers as a fit's outcome: a worker lost, or members left
// unfinished but for a stop.
FitRunOutcome outcomeOfMembers(const WorkerOutcome& workers, std::size_t members);

// The factors as the columns of a design file name them.
std::vector<ParameterRange> factorColumns(const std::vector<FactorPrior>& factors);

class DreamChainRuns;

// The search as search.txt holds it, with the generation pending then.
struct StoredSearch {
    std::size_t generation = 1;
    std::unique_ptr<GenerationalSearch> search;
};

// Reads search.txt, which another process may be renaming over as it goes; nothing when the
// search has not stored a generation yet. Throws EFileError for a state that does not read.
std::optional<StoredSearch> readStoredSearch(const FitFolder& folder);

class FitGenerations {
public:
    // The folder, loaded, must outlive this; `factors` are the folder's (FitFolder::factors).
    // Reads search.txt, or starts the search when there is none. Throws EFileError for a state
    // that does not read.
    FitGenerations(const FitFolder& folder, std::vector<FactorPrior> factors);
    ~FitGenerations();

    // The generation pending (from 1); the generations told are those before it. A sampler's
    // runs go chain by chain (DreamChainRuns), its generation pending the one after those that
    // every chain has done.
    std::size_t generation() const;
    const GenerationalSearch& search() const { return *mSearch; }
    const std::vector<FactorPrior>& factors() const { return mFactors; }

    // Runs generations on `jobs` workers until the search ends or the run is stopped;
    // `problem` evaluates the members in the workers. `told` hears of each generation told.
    FitRunOutcome run(FitProblem& problem, int jobs, const std::function<void()>& told);

    // For an engine that runs a generation's members in processes of its own (GNU parallel):
    // tells the search each pending generation whose members all have a result, running none,
    // and keeps each generation's points and, last, the state that asks for the pending one, as
    // run does. Returns the members still without a result, of the pending generation (a
    // sampler's: the pending run of each chain waiting for one); none once the search has
    // ended. Two processes must not do this at once (the caller holds the fit's lock).
    std::vector<FitMemberToRun> tellFinished(std::size_t measures);
    // True when search.txt asks for the pending generation, whose points are then kept.
    bool pendingStored() const { return mStoredGeneration == mGeneration; }
    // Runs those of `members` of the pending generation, which must be stored, that have no
    // result yet, on `jobs` workers, without telling the search.
    FitRunOutcome runMembers(FitProblem& problem, const std::vector<std::size_t>& members, int jobs);
    // A sampler's runs go chain by chain; nothing for an optimiser.
    DreamChainRuns* chainRuns() const { return mChainRuns.get(); }

    // Every evaluation of the generations told, in order, read from their records; `measures`
    // is how many measures a record holds (FitProblem::measureCount). Throws EFileError when a
    // told generation's records are gone.
    std::vector<FitEvaluationRecord> history(std::size_t measures) const;
    // The evaluations of one told generation, as history() reads them.
    std::vector<FitEvaluationRecord> generationHistory(std::size_t generation, std::size_t measures) const;

private:
    // The pending points as a design, and the identity their records must carry.
    UnitDesign designOf(const std::vector<std::vector<double>>& points) const;
    std::string fingerprintOf(std::size_t generation) const;
    std::unique_ptr<ResultStore> storeOf(std::size_t generation, std::size_t measures,
                                         std::shared_ptr<const UnitDesign> design) const;
    void store();
    struct WorkerGeneration;
    // In a worker: makes `current` the generation that `context` tells of.
    void followWorkerContext(WorkerGeneration& current, std::string_view context) const;
    // The pending generation's folder, made when missing; throws EFileError.
    void makePendingGenerationFolder() const;
    std::string pointsFile(std::size_t generation) const;

    const FitFolder& mFolder;
    std::vector<FactorPrior> mFactors;
    std::size_t mGeneration = 1;
    std::size_t mStoredGeneration = 0; // the generation search.txt holds, 0 before it is written
    SearchStore mStore;
    std::unique_ptr<GenerationalSearch> mSearch;
    std::unique_ptr<DreamChainRuns> mChainRuns;
};

} // namespace kestrin
