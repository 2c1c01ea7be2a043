// SPDX-License-Identifier: GPL-3.0-or-later
#include "ensemble/FitSlurmJobs.h"

#include "ensemble/ShellWords.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace kestrin {

namespace {

// Reads, extends and describes the notes on a fit's Slurm jobs, where a line holds an event, a
// job, a time and optional details. readFitJobs turns the text into steps, the jobs still standing
// and a count of resubmissions, which fitJobsStanding puts into sentences with stepText's help.
// withSubmission works on the raw text instead. The event names and the wording of the details tie
// them together, so a change to either must be made wherever they are compared.
std::string lowered(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string inGeneration(const FitJobStep& step)
{
    return step.generation.empty() ? std::string() : " in generation " + step.generation;
}

// The step in words, with what the user can do next where it asks for something.
std::string stepText(const FitJobStep& step, const std::string& folder)
{
    const std::string job = "job " + step.job;
    const std::string again = "ostrel-ensemble slurm " + shellQuoted(folder) + " --submit goes on from there.";
    // The six characters of "after " are cut off to leave the earlier job: "after 41" gives 41.
    if (step.event == "submitted")
        return step.more.starts_with("after ") ? job + " was submitted at the time limit of job " + step.more.substr(6)
                                                     + ", at " + step.time + ", to go on"
                                               : job + " was submitted at " + step.time;
    if (step.event == "started")
        return job + " started at " + step.time + inGeneration(step);
    if (step.event == "time-limit")
        return job + " was warned of its time limit at " + step.time + inGeneration(step) + " and is stopping";
    // Has to precede the general "stopped" case below, which would otherwise describe this stop as
    // one without a warning.
    if (step.event == "stopped" && step.more == "by time-limit")
        return job + " stopped for its time limit at " + step.time + inGeneration(step);
    if (step.event == "stopped")
        return job + " was stopped at " + step.time + inGeneration(step)
               + " by scancel or a time limit that came without its warning; nothing was resubmitted. " + again;
    if (step.event == "ended")
        return "The fit ended in " + job + " at " + step.time + ".";
    if (step.event == "failed")
        return job + " failed at " + step.time + inGeneration(step) + " (" + step.more
               + "); it was not resubmitted, so that a fault does not run again and again. Its log is slurm/logs/fit-"
               + step.job + ".out; once mended, " + again;
    if (step.event == "not-resubmitted")
        return job + " reached its time limit at " + step.time + inGeneration(step) + " but was not resubmitted: "
               + step.more
               + (step.more.starts_with("no new generation") ? " (give it a longer --time). " : ". ") + again;
    // An event with no wording of its own is shown under its own name.
    return job + " " + step.event + " at " + step.time;
}

} // namespace

FitJobs readFitJobs(std::string_view text)
{
    FitJobs jobs;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        FitJobStep step;
        // A line with fewer than three words is passed over, as is a comment.
        if (!(words >> step.event >> step.job >> step.time) || step.event.starts_with("#"))
            continue;
        std::string word;
        // The fourth word decides how the rest is read: after "generation" comes its number, while
        // any other word already begins the details. "stopped 41 10:00 generation 12 by
        // time-limit" gives generation 12 and the details "by time-limit".
        if (words >> word) {
            if (word == "generation")
                words >> step.generation;
            else
                step.more = word;
        }
        for (; words >> word;)
            step.more += (step.more.empty() ? "" : " ") + word;
        // Any event but a withdrawal lists its job once, in order of first mention, so the last
        // entry is the job mentioned first most recently.
        if (step.event == "withdrawn")
            std::erase(jobs.jobs, step.job);
        else if (std::find(jobs.jobs.begin(), jobs.jobs.end(), step.job) == jobs.jobs.end())
            jobs.jobs.push_back(step.job);
        // A fit's first submission has no "after" and is not counted; the test below keeps the
        // count from falling under zero.
        if (step.event == "submitted" && step.more.starts_with("after "))
            ++jobs.resubmissions;
        else if (step.event == "withdrawn" && jobs.resubmissions > 0)
            --jobs.resubmissions;
        // Moved only here, because the tests above still read the step.
        jobs.steps.push_back(std::move(step));
    }
    return jobs;
}

std::string withSubmission(std::string_view text, const std::string& job, const std::string& time)
{
    std::string noted(text);
    // Keeps the new line from running into an unfinished last one. The search below also relies on
    // it: without a final newline, find would return npos and next would wrap round to 0.
    if (!noted.empty() && noted.back() != '\n')
        noted += '\n';
    // Looks for the first line that already names the job, so that its submission stands before
    // steps noted earlier, such as its start. Without such a line, at reaches the end and the
    // submission is appended.
    std::size_t at = 0;
    for (std::size_t next; at < noted.size(); at = next) {
        next = noted.find('\n', at) + 1;
        std::istringstream words(noted.substr(at, next - at));
        std::string event, id;
        if (words >> event >> id && id == job && !event.starts_with("#"))
            break;
    }
    return noted.insert(at, "submitted " + job + " " + time + "\n");
}

std::vector<std::string> fitJobsStanding(const FitJobs& jobs, const std::optional<std::string>& queueState,
                                         const std::string& folder)
{
    if (jobs.jobs.empty())
        return {};
    std::string list;
    for (const std::string& job : jobs.jobs)
        list += (list.empty() ? "" : ", ") + job;
    std::string first = "On Slurm: job" + std::string(jobs.jobs.size() > 1 ? "s " : " ") + list + " ("
                        + std::to_string(jobs.resubmissions) + " resubmitted at the time limit)";
    // Three cases: a text is the job's state in the queue, an empty one means it has left the
    // queue, and no value adds nothing about the queue.
    if (queueState && !queueState->empty())
        first += "; job " + jobs.jobs.back() + ": " + lowered(*queueState);
    else if (queueState)
        first += "; job " + jobs.jobs.back() + ": no longer in the queue";
    std::vector<std::string> lines{first + "."};
    // Searched from the end, so this is the latest step that is not a withdrawal.
    const auto last = std::find_if(jobs.steps.rbegin(), jobs.steps.rend(),
                                   [](const FitJobStep& step) { return step.event != "withdrawn"; });
    if (last != jobs.steps.rend()) {
        std::string text = stepText(*last, folder);
        // Some of stepText's sentences already end in a full stop, so one is added only where it
        // is lacking.
        if (!text.ends_with("."))
            text += ".";
        lines.push_back("Last step: " + text);
    }
    return lines;
}

} // namespace kestrin
