// SPDX-License-Identifier: GPL-3.0-or-later
// Running a sampler's chains on the workers, each chain's runs as soon as the last is told.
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
#include <memory>
#include <stdexcept>

namespace kestrin {

namespace {

// A run's point as the one row of a design.
std::shared_ptr<UnitDesign> designOf(std::span<const double> point)
{
    // The design owns a copy of the point, so it may outlive the span. It has a single row, which
    // is why callers ask for row(0) and for member 1.
    auto design = std::make_shared<UnitDesign>();
    design->columns = point.size();
    design->values.assign(point.begin(), point.end());
    return design;
}

std::string pointsFile(const std::string& runFolder)
{
    return runFolder + "/points.txt";
}

// What a worker is told of a run: its chain, its number, then its point's values.
struct RunContext {
    // The chain counts from 0 and the run from 1; folder and fingerprint functions take them in
    // this form.
    std::uint64_t chain = 0;
    std::uint64_t run = 0;
    std::vector<double> point;

    std::string text() const
    {
        // Two 8-byte numbers come first, then 8 bytes a value: a point of three values makes 16 +
        // 24 = 40 bytes. of() reads the same layout, so the two must change together.
        std::string bytes(2 * sizeof(std::uint64_t) + point.size() * sizeof(double), '\0');
        std::memcpy(bytes.data(), &chain, sizeof chain);
        std::memcpy(bytes.data() + sizeof chain, &run, sizeof run);
        std::memcpy(bytes.data() + 2 * sizeof chain, point.data(), point.size() * sizeof(double));
        return bytes;
    }
    static RunContext of(std::string_view bytes)
    {
        RunContext context;
        std::memcpy(&context.chain, bytes.data(), sizeof context.chain);
        std::memcpy(&context.run, bytes.data() + sizeof context.chain, sizeof context.run);
        // The number of values is not sent but follows from the length: 40 bytes give (40 - 16) /
        // 8 = 3. The bytes must come from text(), which writes at least the two numbers.
        context.point.resize((bytes.size() - 2 * sizeof context.chain) / sizeof(double));
        std::memcpy(context.point.data(), bytes.data() + 2 * sizeof context.chain, context.point.size() * sizeof(double));
        return context;
    }
};

} // namespace

DreamChainRuns::DreamChainRuns(const FitFolder& folder, const std::vector<FactorPrior>& factors, DreamSearch& search)
    : mFolder(folder), mFactors(factors), mSearch(search)
{
}

// Chain index 0 and run 3 give the setup's checksum followed by "-chain-1-3". evaluateInto writes
// records under this text and identityOf looks for them under it, so both must take it from here.
std::string DreamChainRuns::fingerprintOf(std::size_t chain, std::size_t run) const
{
    return mFolder.setupChecksum() + "-chain-" + std::to_string(chain + 1) + "-" + std::to_string(run);
}

RecordIdentity DreamChainRuns::identityOf(std::size_t chain, std::size_t run, std::size_t measures,
                                          const std::vector<double>& point) const
{
    RecordIdentity identity;
    identity.fingerprint = fingerprintOf(chain, run);
    identity.members = 1;
    identity.measures = measures;
    identity.series = 0;
    identity.values = point;
    identity.columns = point.size();
    return identity;
}

// Gives the first measure of the run's record, or nothing when there is no results entry or no
// record for member 1. The record's ok flag is not consulted: a failed evaluation that left a
// record counts as made and is not run again.
std::optional<double> DreamChainRuns::storedValue(std::size_t chain, std::size_t run, const std::vector<double>& point,
                                                  std::size_t measures) const
{
    const std::string folder = mFolder.chainRunFolder(chain, run);
    std::error_code error;
    if (!std::filesystem::exists(folder + "/results", error))
        return std::nullopt;
    ResultStore results(folder, identityOf(chain, run, measures, point), designOf(point));
    results.removeOwnLeftovers();
    results.refresh();
    const auto& head = results.head(1);
    if (!head)
        return std::nullopt;
    return head->measures.front();
}

// An existing folder is no error, so this may be called again for a run that was prepared earlier,
// as runPending does after tellFinished.
void DreamChainRuns::makeRunFolder(std::size_t chain, std::size_t run) const
{
    const std::string folder = mFolder.chainRunFolder(chain, run);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw systemFileError("Cannot create folder", folder, error.value());
}

void DreamChainRuns::keepPoint(std::size_t chain, std::size_t run, const std::vector<double>& point) const
{
    const std::string file = pointsFile(mFolder.chainRunFolder(chain, run));
    std::error_code error;
    // A file already there is left as it is; being written atomically, it is complete if it
    // exists.
    if (!std::filesystem::exists(file, error))
        writeFileAtomically(file, EnsembleFolder::formatDesign(*designOf(point), factorColumns(mFactors)));
}

// Runs inside a worker and hands nothing back directly: the value reaches the search only when
// storedValue reads the record. The record is appended after the evaluation returns, so a run cut
// short before that leaves none and is made again.
void DreamChainRuns::evaluateInto(FitProblem& problem, const std::vector<int>& indices, std::size_t chain,
                                  std::size_t run, const std::vector<double>& point) const
{
    const auto design = designOf(point);
    const MemberResult result = problem.evaluate(indices, design->row(0));
    ResultAppender appender(mFolder.chainRunFolder(chain, run) + "/results", fingerprintOf(chain, run), *design);
    appender.append(1, result);
}

void DreamChainRuns::tellStored(std::size_t measures, const std::vector<bool>& running)
{
    const DreamZs& sampler = mSearch.sampler();
    // Telling a value can bring the chain's next proposal, whose record may exist too, so passes
    // repeat until one tells nothing. If the kept search had told run 20 and records reach run 23,
    // runs 21 to 23 are told here without a worker.
    for (bool told = true; told && !mSearch.ended();) {
        told = false;
        const std::vector<std::size_t> chains = sampler.pendingChains();
        for (const std::size_t chain : chains) {
            // The list of chains was taken before this pass told anything, so each proposal is
            // looked up afresh. A running chain is left out because its worker may still be
            // writing. The point belongs to the sampler and is not used once tellChain has been
            // called.
            const std::vector<double>* point = sampler.proposal(chain);
            if (!point || running[chain])
                continue;
            const std::size_t run = sampler.chainRuns(chain) + 1;
            if (const std::optional<double> value = storedValue(chain, run, *point, measures)) {
                keepPoint(chain, run, *point); // should a kill have come before it was kept
                mSearch.tellChain(chain, *value);
                told = true;
            }
        }
    }
}

// Each turn tells the records that have come in, gives free workers new runs, keeps points and
// search, then waits for one run to end. Only this process tells the search; workers just leave
// records.
FitRunOutcome DreamChainRuns::run(FitProblem& problem, int jobs, const std::function<void()>& keep,
                                  const std::function<void()>& told)
{
    FitRunOutcome outcome;
    const DreamZs& sampler = mSearch.sampler();
    const std::size_t chains = sampler.chainCount();
    const std::size_t measures = problem.measureCount();
    const std::vector<int> indices = mFolder.paramIndices();
    // The search is kept every few generations: a run that goes on from an older state tells
    // again, from their records, the runs made since.
    const std::size_t keepEvery = 10;
    const std::size_t startedAt = sampler.generation();
    std::size_t keptAt = startedAt;
    std::size_t toldAt = startedAt;
    keep();

    std::unique_ptr<WorkerPool> pool; // forked at the first run to make
    // A forked worker sees the problem and the indices as they were when the pool was made.
    // Whatever changes later, the chain, run and point, must therefore arrive in the bytes.
    const auto runInWorker = [&](std::string_view bytes, std::size_t) {
        const RunContext context = RunContext::of(bytes);
        evaluateInto(problem, indices, context.chain, context.run, context.point);
        return true;
    };
    WorkerOutcome workers;
    // A chain has at most one run in progress, since its next point depends on the value of the
    // last. The flag is set when a worker takes the run and cleared when that run ends.
    std::vector<bool> running(chains, false);
    std::size_t inProgress = 0;
    std::vector<RunContext> given;
    std::vector<std::size_t> waiting;
    for (;;) {
        tellStored(measures, running);
        // Every chain waiting for a run is given one while a worker is free, those furthest behind
        // first, for the others wait for them at the archive and at the end; what is kept of the
        // runs given waits until they run.
        given.clear();
        waiting = sampler.pendingChains();
        // The sort is stable, so chains level with each other keep the sampler's order: chains 0,
        // 1 and 2 at generations 7, 5 and 7 are served as 1, 0, 2.
        std::stable_sort(waiting.begin(), waiting.end(), [&](std::size_t a, std::size_t b) {
            return sampler.chainGeneration(a) < sampler.chainGeneration(b);
        });
        for (const std::size_t chain : waiting) {
            // After a stop request or a lost worker no run is given, but the loop goes on waiting
            // for those in progress.
            if (running[chain] || stopRequested() || workers.workerLost)
                continue;
            // More workers than chains would stay idle: 8 jobs for 3 chains make 3 workers, and 0
            // jobs still make one.
            if (!pool)
                pool = std::make_unique<WorkerPool>(std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), chains),
                                                    runInWorker);
            if (!pool->hasFreeWorker())
                break;
            RunContext context{chain, sampler.chainRuns(chain) + 1, *sampler.proposal(chain)};
            // The folder must exist before the run is given, for the worker appends its results
            // there at once.
            makeRunFolder(chain, context.run);
            if (!pool->give(context.text(), 1, chain, workers))
                continue;
            running[chain] = true;
            ++inProgress;
            given.push_back(std::move(context));
        }
        for (const RunContext& run : given)
            keepPoint(run.chain, run.run, run.point);
        if (sampler.generation() != toldAt) {
            toldAt = sampler.generation();
            // Started at generation 25, the search is next kept at the first turn that finds it at
            // 35 or later. It is kept before told() is called.
            if (toldAt >= keptAt + keepEvery) {
                keep();
                keptAt = toldAt;
            }
            if (told)
                told();
        }
        // Nothing in progress after the giving above means that no chain could be given a run, so
        // waiting would never end.
        if (mSearch.ended() || inProgress == 0)
            break;
        const std::optional<WorkerPool::Ended> ended = pool->waitForOne(workers);
        if (!ended)
            break;
        // With the flag cleared, tellStored reads this chain's record at the next turn. Without a
        // record the proposal still stands, and the same run is given again.
        running[ended->tag] = false;
        --inProgress;
        ++outcome.evaluated;
        // Its record is told at the next turn, with any others come in meanwhile.
    }
    // Runs still in progress when the sampler stopped end with the workers; what they leave is
    // not told, the chains having ended before them.
    pool.reset();
    // The last keep may lie several generations back, and this one saves what was told since.
    keep();
    outcome.generations = sampler.generation() - startedAt;
    outcome.stopped = workers.stopped || stopRequested() != 0;
    outcome.stopSignal = stopRequested();
    outcome.workerLost = !outcome.stopped && !mSearch.ended();
    return outcome;
}

// For runs made outside run(): tells what is recorded, then prepares a folder and points file for
// each chain still waiting. No worker is running here, so every flag is false. Chain index 2 with
// 4 runs told is returned as run 5 of member 3.
std::vector<FitMemberToRun> DreamChainRuns::tellFinished(std::size_t measures)
{
    const DreamZs& sampler = mSearch.sampler();
    tellStored(measures, std::vector<bool>(sampler.chainCount(), false));
    std::vector<FitMemberToRun> pending;
    for (const std::size_t chain : sampler.pendingChains()) {
        const std::size_t run = sampler.chainRuns(chain) + 1;
        makeRunFolder(chain, run);
        keepPoint(chain, run, *sampler.proposal(chain));
        pending.push_back({run, chain + 1});
    }
    return pending;
}

FitRunOutcome DreamChainRuns::runPending(FitProblem& problem, std::size_t run, const std::vector<std::size_t>& members,
                                         int jobs)
{
    const DreamZs& sampler = mSearch.sampler();
    std::vector<std::size_t> toRun;
    for (const std::size_t member : members) {
        if (member == 0 || member > sampler.chainCount())
            throw std::runtime_error("There is no chain " + std::to_string(member) + ": the fit has chains 1 to "
                                     + std::to_string(sampler.chainCount()) + ".");
        const std::size_t chain = member - 1;
        // With 5 runs told, run 5 is passed over, run 6 may be made and run 7 is refused, since
        // its point is not yet known.
        if (sampler.chainRuns(chain) >= run)
            continue; // told already
        if (!sampler.proposal(chain) || sampler.chainRuns(chain) + 1 != run)
            throw std::runtime_error("Run " + std::to_string(run) + " of chain " + std::to_string(member)
                                     + " is not made yet: the chain asks for run "
                                     + std::to_string(sampler.chainRuns(chain) + 1) + ".");
        // A run that has its record but is not yet told is not repeated. Nothing is told in this
        // method; tellFinished does that afterwards.
        if (!storedValue(chain, run, *sampler.proposal(chain), problem.measureCount()))
            toRun.push_back(member);
    }
    if (toRun.empty())
        return {};
    const std::vector<int> indices = mFolder.paramIndices();
    QuietObserver quiet;
    const WorkerOutcome workers = runOnWorkers(
        toRun, jobs,
        [&](std::size_t member) {
            makeRunFolder(member - 1, run);
            evaluateInto(problem, indices, member - 1, run, *sampler.proposal(member - 1));
            return true;
        },
        quiet);
    return outcomeOfMembers(workers, toRun.size());
}

std::vector<FitEvaluationRecord> DreamChainRuns::history(std::size_t measures) const
{
    const DreamZs& sampler = mSearch.sampler();
    std::vector<FitEvaluationRecord> evaluations;
    for (std::size_t chain = 0; chain < sampler.chainCount(); ++chain)
        for (std::size_t run = 1; run <= sampler.chainRuns(chain); ++run) {
            const std::string folder = mFolder.chainRunFolder(chain, run);
            const std::string points = pointsFile(folder);
            // The point is read back from the run's points file, and the record is then looked up
            // by that point. This is why a point must be kept before its value is told: without
            // the file a told run could not be listed.
            const auto design = std::make_shared<const UnitDesign>(
                EnsembleFolder::parseDesign(readFileText(points), points, mFactors.size()));
            ResultStore results(folder, identityOf(chain, run, measures, design->values), design);
            results.refresh();
            const auto& head = results.head(1);
            if (!head)
                throw EFileError("A run told has lost its result", folder);
            evaluations.push_back({run, chain + 1, design->values, head->measures.front(), head->ok, head->message});
        }
    return evaluations;
}

} // namespace kestrin
