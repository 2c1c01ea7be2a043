// SPDX-License-Identifier: GPL-3.0-or-later
#include "ensemble/SlurmScripts.h"

#include "ensemble/ShellWords.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kestrin {

// Plans a Slurm job array and writes the batch scripts for members, gathering and fits. The number
// of tasks follows from the estimated run time; the tasks are then cut into parts no larger than
// the cluster's array limit, and each part's offset is what the array script takes as its first
// argument. The scripts are built as text from quoted paths and share one helper for their #SBATCH
// lines. The time parser and the job id reader handle text in Slurm's own formats.
std::size_t maxArraySizeOf(std::string_view scontrolConfig)
{
    // An occurrence without an equals sign on its line, or without a positive number after it, is
    // passed over and the search goes on.
    for (std::size_t at = scontrolConfig.find("MaxArraySize"); at != std::string_view::npos;
         at = scontrolConfig.find("MaxArraySize", at + 1)) {
        const std::size_t equals = scontrolConfig.find('=', at);
        const std::size_t lineEnd = scontrolConfig.find('\n', at);
        // On a last line without a line break lineEnd is npos, so an equals sign found there still
        // counts.
        if (equals == std::string_view::npos || equals > lineEnd)
            continue;
        const std::size_t digits = scontrolConfig.find_first_not_of(' ', equals + 1);
        std::size_t size = 0;
        const char* begin = scontrolConfig.data() + digits;
        if (digits < scontrolConfig.size()
            && std::from_chars(begin, scontrolConfig.data() + scontrolConfig.size(), size).ec == std::errc() && size > 0)
            return size;
    }
    return kDefaultMaxArraySize;
}

std::size_t taskCountFor(std::size_t members, double secondsPerMember, std::size_t cpusPerTask, double targetSeconds)
{
    // The CPUs of a task share its members: 1000 members of 60 s on 4 CPUs take 15000 s, which at
    // a target of 3600 s gives 4 tasks.
    const double wholeSeconds = static_cast<double>(members) * secondsPerMember / static_cast<double>(cpusPerTask);
    const double tasks = std::floor(wholeSeconds / targetSeconds);
    // Written as a negation so that NaN, for which every comparison is false, also ends in one
    // task.
    if (!(tasks >= 1))
        return 1;
    // Capped before the conversion below, so an infinite or huge quotient never reaches the cast
    // to an integer.
    if (tasks >= static_cast<double>(members))
        return members;
    return static_cast<std::size_t>(tasks);
}

std::vector<ArrayPart> arrayParts(std::size_t tasks, std::size_t maxArraySize, std::size_t throttle)
{
    std::vector<ArrayPart> parts;
    // maxArraySize must be positive, or the loop would not advance. With a limit of 1000, 2500
    // tasks become parts at offsets 0, 1000 and 2000 with 1000, 1000 and 500 tasks.
    for (std::size_t offset = 0; offset < tasks; offset += maxArraySize)
        parts.push_back({offset, std::min(maxArraySize, tasks - offset)});
    if (throttle == 0)
        return parts;
    // Slurm's throttle holds for one array only, so the total is shared among chains of parts that
    // run side by side. A throttle of 2 over 5 parts gives 2 chains of 1 task each: parts 0, 2, 4
    // and parts 1, 3. With no parts chains is 0, but the loop that divides by it does not run.
    const std::size_t chains = std::min(throttle, parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        // The remainder goes to the first chains, so the shares add up to the throttle: 5 over 3
        // chains is 2, 2 and 1.
        parts[p].throttle = throttle / chains + (p % chains < throttle % chains ? 1 : 0);
        // The part waited for lies in the same chain and so has the same share, which keeps the
        // sum of the running parts within the throttle.
        parts[p].after = p >= chains ? p - chains : kNoPart;
    }
    return parts;
}

std::string arrayRange(const ArrayPart& part)
{
    std::string range = "0-";
    // The count must be at least 1, as arrayParts() makes it, since 0 would wrap around. A count
    // of 500 with a throttle of 2 gives "0-499%2".
    range += std::to_string(part.count - 1);
    if (part.throttle > 0) {
        range += '%';
        range += std::to_string(part.throttle);
    }
    return range;
}

namespace {

// Slurm expands %A, %a and %j in file names: a % of the folder's own is written %%.
std::string slurmFileName(const std::string& path)
{
    std::string escaped;
    for (char c : path) {
        if (c == '%')
            escaped += '%';
        escaped += c;
    }
    return escaped;
}

// `logName` may hold Slurm's patterns; the folder's name is taken as it is.
std::string directives(const std::string& jobName, const std::string& folder, const std::string& logName,
                       const SlurmJobOptions& options)
{
    std::string text = "#SBATCH --job-name=" + jobName + "\n";
    // Only the folder is escaped, before the log's name is joined on, so that the patterns in
    // logName still expand.
    text += "#SBATCH --output=" + shellQuoted(slurmFileName(folder) + "/slurm/logs/" + logName) + "\n";
    if (!options.partition.empty())
        text += "#SBATCH --partition=" + shellQuoted(options.partition) + "\n";
    if (!options.timeLimit.empty())
        text += "#SBATCH --time=" + shellQuoted(options.timeLimit) + "\n";
    for (const std::string& option : options.sbatchOptions)
        text += "#SBATCH " + option + "\n";
    return text;
}

} // namespace

std::string arrayScript(const std::string& program, const std::string& folder, const std::vector<std::string>& slices,
                        const SlurmJobOptions& options)
{
    std::string text = "#!/bin/bash\n"
                       "# The ensemble's members, one slice per array task. Submit with\n"
                       "#   sbatch --array=0-(tasks-1) array.sh FIRST\n"
                       "# where task i runs slice FIRST+i.\n";
    text += directives("ostrel-ensemble", folder, "array-%A_%a.out", options);
    text += "#SBATCH --cpus-per-task=" + std::to_string(options.cpusPerTask) + "\n";
    text += "set -eu\n"
            "slices=(\n";
    // The slices are written without quotes, so each has to be a single shell word; a blank inside
    // one would shift the index of all that follow.
    for (const std::string& slice : slices)
        text += "  " + slice + "\n";
    // Every part's task numbers start at 0, so the offset is added here: with FIRST 1000, task 5
    // runs slice 1005. The exec replaces the shell, so signals and the exit status are the
    // program's own.
    text += ")\n"
            "slice=${slices[$(( ${1:-0} + SLURM_ARRAY_TASK_ID ))]}\n"
            "exec ";
    text += shellQuoted(program) + " run " + shellQuoted(folder) + " --members \"$slice\" --jobs \"${SLURM_CPUS_PER_TASK:-1}\"\n";
    return text;
}

std::string gatherScript(const std::string& program, const std::string& folder, const SlurmJobOptions& options)
{
    // Quoted once here and used as it stands in the commands below.
    const std::string status = shellQuoted(folder + "/slurm/status.txt");
    std::string text = "#!/bin/bash\n"
                       "# After the array: the folder's status into slurm/status.txt, then its analysis.\n";
    text += directives("ostrel-ensemble-gather", folder, "gather-%j.out", options);
    // Written beside under a name of this job's own, so that two gather jobs, or one and a
    // status by hand, never write into one file.
    text += "status_new=" + shellQuoted(folder + "/slurm/status.txt.writing-") + "\"${SLURM_JOB_ID:-0}-$$\"\n";
    // The old status.txt is replaced only if the status command succeeds; otherwise the new file
    // is removed. Either way the script goes on to the analysis.
    text += shellQuoted(program) + " status " + shellQuoted(folder) + " > \"$status_new\" && mv -f \"$status_new\" " + status
            + " || rm -f \"$status_new\"\n";
    // Success ends the job here; a failure is kept in outcome so that the lines below can look at
    // it and still exit with it.
    text += shellQuoted(program) + " analyse " + shellQuoted(folder) + " && exit 0 || outcome=$?\n";
    // A chain of alternatives: the hint is printed only if the outcome is exactly 1 and status.txt
    // has a line that starts with "Missing members".
    text += "[ \"$outcome\" -ne 1 ] || ! grep -q '^Missing members' " + status
            + " || echo \"On the cluster, run the missing members with:  " + shellQuoted(program) + " slurm "
            + shellQuoted(folder) + " --missing --submit\" >&2\n";
    text += "exit \"$outcome\"\n";
    return text;
}

namespace {

// A number of digits alone; nothing for any other text.
std::optional<long long> wholeOf(std::string_view digits)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars accepts a minus sign, so signs are refused here. The bound at int's maximum keeps
    // the later products with 3600 and 86400 well inside long long.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || digits.front() == '-'
        || digits.front() == '+' || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return value;
}

// The job's steps after its #SBATCH lines; the variables before it name the program, the folder,
// this script and the jobs file.
constexpr std::string_view kFitScriptBody = R"(# A warning that comes before the steps below are ready is acted on once they are.
warned_early=
trap 'warned_early=yes' USR1
job=${SLURM_JOB_ID:-0}
# Jobs in a row that reached their time limit without a new generation: after idle_limit of them
# the time is too short for one generation, and submitting again would go on for ever.
idle=${1:-0}
idle_limit=3

# The generation the fit is in, as its search.txt says (1 before the first is told).
generation() {
    local first
    first=$(head -n 1 "$folder/search.txt" 2>/dev/null) || first=
    case $first in
        "generation "[0-9]*) echo "${first#generation }" ;;
        *) echo 1 ;;
    esac
}

# note EVENT JOB [WORD...]: one line more in the jobs file, written beside and renamed.
note() {
    local new="$jobs_file.writing-$job-$$"
    { cat "$jobs_file" 2>/dev/null; echo "$1 $2 $(date -u +%Y-%m-%dT%H:%M:%SZ)${3:+ ${*:3}}"; } > "$new" \
        && mv -f "$new" "$jobs_file" || rm -f "$new"
}

# At the warning the run stops after the evaluations in progress, and this script is submitted
# again to start once this job has ended in any way, so that the fit goes on even if the time
# runs out before the run has stopped. (Not scontrol requeue: that ends this job at once, not
# after the evaluations in progress, works only where the cluster lets jobs be requeued, and
# starts the job's log again.)
next=
stop=
run=
on_warning() {
    [ -z "$stop" ] || return 0
    stop=time-limit
    [ -z "$run" ] || kill -TERM "$run" 2>/dev/null
    local now
    now=$(generation)
    note time-limit "$job" generation "$now"
    if [ "$now" = "$start" ]; then idle=$((idle + 1)); else idle=0; fi
    if [ "$idle" -ge "$idle_limit" ]; then
        note not-resubmitted "$job" generation "$now" no new generation in "$idle" jobs in a row
    elif next=$(sbatch --parsable --dependency="afterany:$job" "$script" "$idle"); then
        next=${next%%;*}
        note submitted "$next" after "$job"
    else
        next=
        note not-resubmitted "$job" generation "$now" sbatch refused the next job
    fi
}
# scancel, or the time limit without a warning: the run stops, and nothing is submitted.
on_stop() {
    [ -n "$stop" ] || stop=cancelled
    [ -z "$run" ] || kill -TERM "$run" 2>/dev/null
}
# The next job is not needed: the fit ended, or the run failed, while it stopped.
withdraw() {
    if [ -n "$next" ] && scancel "$next"; then
        note withdrawn "$next" after "$job"
    fi
}

start=$(generation)
note started "$job" generation "$start"
trap on_warning USR1
trap on_stop TERM INT
[ -z "$warned_early" ] || on_warning
"$program" run "$folder" --jobs "${SLURM_CPUS_PER_TASK:-1}" &
run=$!
[ -z "$stop" ] || kill -TERM "$run" 2>/dev/null
# A trap ends wait early; bash keeps the run's status for the wait after it has ended.
while kill -0 "$run" 2>/dev/null; do
    wait "$run"
done
wait "$run"
outcome=$?
now=$(generation)
if [ "$outcome" -eq 0 ]; then
    note ended "$job" generation "$now"
    withdraw
elif [ "$outcome" -gt 128 ] && [ -n "$stop" ]; then
    note stopped "$job" generation "$now" by "$stop"
    if [ -n "$next" ]; then
        exit 0
    fi
else
    note failed "$job" generation "$now" exit "$outcome"
    withdraw
fi
exit "$outcome"
)";

} // namespace

// Returns the seconds, kNoTimeLimit for a time without limit, or nothing for text that is no valid
// time. "90" is 5400, "90:30" is 5430, "2:30:00" is 9000 and "1-12" is 129600.
std::optional<long long> slurmTimeSeconds(std::string_view text)
{
    if (text == "0" || text == "UNLIMITED" || text == "unlimited" || text == "INFINITE" || text == "infinite")
        return kNoTimeLimit;
    long long days = 0;
    const std::size_t dash = text.find('-');
    if (dash != std::string_view::npos) {
        const auto given = wholeOf(text.substr(0, dash));
        if (!given)
            return std::nullopt;
        days = *given;
        text.remove_prefix(dash + 1);
    }
    std::vector<long long> fields;
    // An empty field, as in "1:", is refused by wholeOf(), so the list holds at least one field
    // once the loop ends.
    for (;;) {
        const std::size_t colon = text.find(':');
        const auto field = wholeOf(text.substr(0, colon));
        if (!field)
            return std::nullopt;
        fields.push_back(*field);
        if (colon == std::string_view::npos)
            break;
        text.remove_prefix(colon + 1);
    }
    if (fields.size() > 3)
        return std::nullopt;
    // With days the fields are hours[:minutes[:seconds]], without them minutes[:seconds] or
    // hours:minutes:seconds.
    long long seconds = 0;
    // With days the first field is hours however many follow: "1-2:30" is 86400 + 7200 + 1800 =
    // 95400.
    if (dash != std::string_view::npos || fields.size() == 3) {
        const long long scale[] = {3600, 60, 1};
        for (std::size_t i = 0; i < fields.size(); ++i)
            seconds += fields[i] * scale[i];
    } else {
        seconds = fields[0] * 60 + (fields.size() == 2 ? fields[1] : 0);
    }
    const long long total = days * 86400 + seconds;
    // A time that adds up to zero, such as "0:00", means no limit, just as a plain "0" does.
    return total == 0 ? std::optional<long long>(kNoTimeLimit) : std::optional<long long>(total);
}

// The order of the pieces matters: sbatch stops reading #SBATCH lines at the first command, and
// the body needs the four variables set before it.
std::string fitScript(const std::string& program, const std::string& folder, const SlurmJobOptions& options,
                      std::size_t warningSeconds)
{
    std::string text = "#!/bin/bash\n"
                       "# A fit's generations as one job. Slurm sends this shell USR1 shortly before the time\n"
                       "# limit: the job then submits itself again to go on, and stops after the evaluations in\n"
                       "# progress. A fit that ended, a run that failed and scancel submit nothing more. Each step\n"
                       "# is a line of slurm/jobs.txt.\n";
    text += directives("ostrel-fit", folder, "fit-%j.out", options);
    text += "#SBATCH --cpus-per-task=" + std::to_string(options.cpusPerTask) + "\n";
    // The B: sends the signal to the batch shell alone, where the body's trap handles it; the run
    // itself is then stopped by the trap with TERM.
    text += "#SBATCH --signal=B:USR1@" + std::to_string(warningSeconds) + "\n";
    // There is no -e here: the body has to live on after a failed run to note its outcome and
    // withdraw the next job.
    text += "set -u\n";
    text += "program=" + shellQuoted(program) + "\n";
    text += "folder=" + shellQuoted(folder) + "\n";
    // The body submits this path again, so the script has to be stored under this name in the
    // folder.
    text += "script=" + shellQuoted(folder + "/slurm/fit.sh") + "\n";
    text += "jobs_file=" + shellQuoted(folder + "/slurm/" + std::string(kFitJobsFile)) + "\n";
    // The body runs the program in the background because bash holds a trap back until a
    // foreground command has ended. The idle count travels as the script's first argument: three
    // jobs warned in a row without a new generation count 1, 2, 3, and the third submits nothing.
    text += kFitScriptBody;
    return text;
}

std::string jobIdOf(std::string_view parsableOutput)
{
    // With --parsable, sbatch prints the id, then a semicolon and the cluster's name where there
    // is one: "1234;alpha" gives "1234". Empty output gives an empty id.
    const std::size_t end = parsableOutput.find_first_of(";\n");
    std::string_view id = parsableOutput.substr(0, end);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\r'))
        id.remove_suffix(1);
    return std::string(id);
}

} // namespace kestrin
