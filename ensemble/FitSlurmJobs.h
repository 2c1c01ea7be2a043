// SPDX-License-Identifier: GPL-3.0-or-later
// The steps a fit's Slurm jobs note in slurm/jobs.txt (submitted, started, reached the time
// limit, resubmitted, stopped, ended, failed), read back to say where the fit stands on the cluster.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// One line of the file: "EVENT JOB TIME [generation G] [WORD...]".
struct FitJobStep {
    std::string event;
    std::string job;
    std::string time;
    std::string generation; // empty when the line names none
    std::string more;       // the words after the generation
};

struct FitJobs {
    std::vector<FitJobStep> steps;
    std::vector<std::string> jobs; // each job that was to run the fit, in order
    std::size_t resubmissions = 0; // jobs submitted by a job at its time limit
};

// The file's text; lines that are not steps are passed over.
FitJobs readFitJobs(std::string_view text);

// The file's text with the submission of `job` at `time` noted: before the job's own first
// step, which it may have noted already when it started at once.
std::string withSubmission(std::string_view text, const std::string& job, const std::string& time);

// The lines `status` prints: the jobs, the last one's state (`queueState` from the queue or the
// accounting, such as "RUNNING"; nothing when neither is at hand, empty when the job is in
// neither), and the last step in words. `folder` is the fit's as the user gives it again.
std::vector<std::string> fitJobsStanding(const FitJobs& jobs, const std::optional<std::string>& queueState,
                                         const std::string& folder);

} // namespace kestrin
