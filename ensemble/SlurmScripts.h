// SPDX-License-Identifier: GPL-3.0-or-later
// The scripts that run an ensemble on a Slurm cluster: an array job whose every task runs one
// slice of the members with `ostrel-ensemble run`, and a gather job that analyses the folder once
// the array has ended. The ensemble's folder, on a file system every node sees, is all they share.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

struct SlurmJobOptions {
    std::size_t tasks = 0;     // 0: sized from the time a member takes
    std::size_t throttle = 0;  // tasks running at once; 0: as many as the cluster gives
    std::size_t cpusPerTask = 1;
    std::string partition;
    std::string timeLimit;
    std::vector<std::string> sbatchOptions; // each one #SBATCH line of both scripts
};

// Slurm's default largest array: task indices 0 to 1000.
constexpr std::size_t kDefaultMaxArraySize = 1001;

// MaxArraySize from `scontrol show config`; the default when the text does not hold it.
std::size_t maxArraySizeOf(std::string_view scontrolConfig);

// Tasks enough that each runs about `targetSeconds` of members on its CPUs, and no more than
// there are members.
std::size_t taskCountFor(std::size_t members, double secondsPerMember, std::size_t cpusPerTask, double targetSeconds);

// No part to wait for.
constexpr std::size_t kNoPart = static_cast<std::size_t>(-1);

// One submission of the array script: its tasks 0 to count-1 run slices offset to offset+count-1,
// at most `throttle` at once (0: no limit), after part `after` has ended.
struct ArrayPart {
    std::size_t offset = 0;
    std::size_t count = 0;
    std::size_t throttle = 0;
    std::size_t after = kNoPart;
    bool operator==(const ArrayPart&) const = default;
};

// Arrays larger than the cluster allows are submitted in parts. Slurm throttles each array on
// its own, so a throttle of M holds across the parts by running them in at most M chains, one
// part after another in each, with M shared out between the chains.
std::vector<ArrayPart> arrayParts(std::size_t tasks, std::size_t maxArraySize, std::size_t throttle = 0);

// sbatch's --array value for a part: "0-39" or "0-39%4".
std::string arrayRange(const ArrayPart& part);

// `program` and `folder` are absolute; `slices` are the member spans of each task ("1-250").
std::string arrayScript(const std::string& program, const std::string& folder, const std::vector<std::string>& slices,
                        const SlurmJobOptions& options);
std::string gatherScript(const std::string& program, const std::string& folder, const SlurmJobOptions& options);

// A Slurm time limit ("minutes", "minutes:seconds", "hours:minutes:seconds", "days-hours",
// "days-hours:minutes" or "days-hours:minutes:seconds") in seconds; kNoTimeLimit for "0",
// "UNLIMITED" or "INFINITE"; nothing for any other text.
constexpr long long kNoTimeLimit = -1;
std::optional<long long> slurmTimeSeconds(std::string_view text);

// The file, in the fit's slurm/ folder, that the fit's jobs note each of their steps in.
constexpr std::string_view kFitJobsFile = "jobs.txt";

// The batch script of a fit's one job of `options.cpusPerTask` CPUs: it runs the fit's
// generations, and `warningSeconds` before the time limit submits itself again to go on after
// this job, unless the fit ends first. `program` and `folder` are absolute.
std::string fitScript(const std::string& program, const std::string& folder, const SlurmJobOptions& options,
                      std::size_t warningSeconds);

// sbatch --parsable prints "id" or "id;cluster": the id.
std::string jobIdOf(std::string_view parsableOutput);

} // namespace kestrin
