// SPDX-License-Identifier: GPL-3.0-or-later
#include "ensemble/SlurmScripts.h"

#include "ensemble/ShellWords.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kestrin {

std::size_t maxArraySizeOf(std::string_view scontrolConfig)
{
    for (std::size_t at = scontrolConfig.find("MaxArraySize"); at != std::string_view::npos;
         at = scontrolConfig.find("MaxArraySize", at + 1)) {
        const std::size_t equals = scontrolConfig.find('=', at);
        const std::size_t lineEnd = scontrolConfig.find('\n', at);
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
    const double wholeSeconds = static_cast<double>(members) * secondsPerMember / static_cast<double>(cpusPerTask);
    const double tasks = std::floor(wholeSeconds / targetSeconds);
    if (!(tasks >= 1))
        return 1;
    if (tasks >= static_cast<double>(members))
        return members;
    return static_cast<std::size_t>(tasks);
}

std::vector<ArrayPart> arrayParts(std::size_t tasks, std::size_t maxArraySize, std::size_t throttle)
{
    std::vector<ArrayPart> parts;
    for (std::size_t offset = 0; offset < tasks; offset += maxArraySize)
        parts.push_back({offset, std::min(maxArraySize, tasks - offset)});
    if (throttle == 0)
        return parts;
    const std::size_t chains = std::min(throttle, parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        parts[p].throttle = throttle / chains + (p % chains < throttle % chains ? 1 : 0);
        parts[p].after = p >= chains ? p - chains : kNoPart;
    }
    return parts;
}

std::string arrayRange(const ArrayPart& part)
{
    std::string range = "0-";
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
    for (const std::string& slice : slices)
        text += "  " + slice + "\n";
    text += ")\n"
            "slice=${slices[$(( ${1:-0} + SLURM_ARRAY_TASK_ID ))]}\n"
            "exec ";
    text += shellQuoted(program) + " run " + shellQuoted(folder) + " --members \"$slice\" --jobs \"${SLURM_CPUS_PER_TASK:-1}\"\n";
    return text;
}

std::string gatherScript(const std::string& program, const std::string& folder, const SlurmJobOptions& options)
{
    const std::string status = shellQuoted(folder + "/slurm/status.txt");
    std::string text = "#!/bin/bash\n"
                       "# After the array: the folder's status into slurm/status.txt, then its analysis.\n";
    text += directives("ostrel-ensemble-gather", folder, "gather-%j.out", options);
    // Written beside under a name of this job's own, so that two gather jobs, or one and a
    // status by hand, never write into one file.
    text += "status_new=" + shellQuoted(folder + "/slurm/status.txt.writing-") + "\"${SLURM_JOB_ID:-0}-$$\"\n";
    text += shellQuoted(program) + " status " + shellQuoted(folder) + " > \"$status_new\" && mv -f \"$status_new\" " + status
            + " || rm -f \"$status_new\"\n";
    text += shellQuoted(program) + " analyse " + shellQuoted(folder) + " && exit 0 || outcome=$?\n";
    text += "[ \"$outcome\" -ne 1 ] || ! grep -q '^Missing members' " + status
            + " || echo \"On the cluster, run the missing members with:  " + shellQuoted(program) + " slurm "
            + shellQuoted(folder) + " --missing --submit\" >&2\n";
    text += "exit \"$outcome\"\n";
    return text;
}

std::string jobIdOf(std::string_view parsableOutput)
{
    const std::size_t end = parsableOutput.find_first_of(";\n");
    std::string_view id = parsableOutput.substr(0, end);
    while (!id.empty() && (id.back() == ' ' || id.back() == '\r'))
        id.remove_suffix(1);
    return std::string(id);
}

} // namespace kestrin
