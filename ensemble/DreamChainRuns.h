// SPDX-License-Identifier: GPL-3.0-or-later
// A sampler's runs as its fit's folder keeps them, chain by chain: the k-th run of a chain is
// the one member of its folder chains/CCC/KKKKKK, with its point beside its record. The chains
// do not wait for each other's runs: each chain's next run is given to a worker as soon as its
// last is told, and the sampler's chains depend on nothing the order changes, so the folder ends
// the same however many workers ran it, in whatever order, and however often it was stopped: a
// run that goes on tells each chain's runs that have a record and makes the rest.
#pragma once

#include "ensemble/FitGenerations.h"
#include "ensemble/ResultRecord.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class DreamChainRuns {
public:
    // The folder, the factors and the search must outlive this.
    DreamChainRuns(const FitFolder& folder, const std::vector<FactorPrior>& factors, DreamSearch& search);

    // Runs the chains on `jobs` workers until the sampler stops or the run is stopped; `keep`
    // stores the search (at the start, every few generations and at the end), `told` hears of
    // each generation that every chain has done.
    FitRunOutcome run(FitProblem& problem, int jobs, const std::function<void()>& keep,
                      const std::function<void()>& told);

    // Tells every chain's runs that have a record, running none, and returns the runs then
    // pending, each made ready to run in its folder (GNU parallel's loop).
    std::vector<FitMemberToRun> tellFinished(std::size_t measures);
    // Runs those of the chains `members` (from 1) whose pending run is `run` and has no record
    // yet, on `jobs` workers, without telling the sampler. Throws std::runtime_error for a chain
    // whose run `run` is not pending yet.
    FitRunOutcome runPending(FitProblem& problem, std::size_t run, const std::vector<std::size_t>& members, int jobs);

    // Every run told, chain by chain, as FitGenerations::history: the generation is the run's
    // number in its chain, the member the chain (from 1).
    std::vector<FitEvaluationRecord> history(std::size_t measures) const;

private:
    std::string fingerprintOf(std::size_t chain, std::size_t run) const;
    // What the record of the chain's run at `point` must say.
    RecordIdentity identityOf(std::size_t chain, std::size_t run, std::size_t measures,
                              const std::vector<double>& point) const;
    // The chain's run's objective as its record holds it, or nothing before the record is whole.
    std::optional<double> storedValue(std::size_t chain, std::size_t run, const std::vector<double>& point,
                                      std::size_t measures) const;
    // The run's folder, and its point there, made when missing; throw EFileError.
    void makeRunFolder(std::size_t chain, std::size_t run) const;
    void keepPoint(std::size_t chain, std::size_t run, const std::vector<double>& point) const;
    void evaluateInto(FitProblem& problem, const std::vector<int>& indices, std::size_t chain, std::size_t run,
                      const std::vector<double>& point) const;
    // Tells each pending run, of the chains not `running`, that has a record, until none has.
    void tellStored(std::size_t measures, const std::vector<bool>& running);

    const FitFolder& mFolder;
    const std::vector<FactorPrior>& mFactors;
    DreamSearch& mSearch;
};

} // namespace kestrin
