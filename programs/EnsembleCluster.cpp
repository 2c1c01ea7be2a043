// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/EnsembleCluster.h"

#include "ensemble/MembersToRun.h"
#include "ensemble/MemberSpans.h"
#include "ensemble/ShellWords.h"
#include "ensemble/SlurmScripts.h"
#include "files/AtomicFile.h"
#include "files/FileText.h"
#include "programs/ChildProcess.h"
#include "programs/ClusterJobs.h"

#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace kestrin {

namespace {

// Splits an ensemble's members into slices for a cluster, either as a Slurm job array with a
// gather job behind it or as a GNU parallel command for the user to run. Both paths make a list of
// member numbers, cut it up through sliceTexts and write the result under the ensemble's folder.
// The Slurm path returns early when there is nothing to run, times one member if no task count was
// given, and only then writes its scripts and submits them or prints how to. The parallel path
// starts no members itself.
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;

// A task should run a few minutes of members: shorter ones cost the scheduler more than they give.
constexpr double kTaskSeconds = 300;

// Jobs per core that GNU parallel gets by default, so a slow slice does not hold the rest up.
constexpr std::size_t kParallelJobsPerCore = 8;

// "1 task", "8 tasks".
std::string counted(std::size_t count, const std::string& thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

std::vector<std::size_t> everyMember(const EnsembleFolder& folder)
{
    std::vector<std::size_t> members(folder.memberCount());
    for (std::size_t m = 0; m < members.size(); ++m)
        members[m] = m + 1;
    return members;
}

// Tasks of about kTaskSeconds each for `toRun` members, from the time `member` takes when it is
// run here; its result is kept like any other.
std::size_t timedTaskCount(const std::string& program, const std::string& folder, std::size_t member,
                           std::size_t toRun, std::size_t cpusPerTask)
{
    const auto start = std::chrono::steady_clock::now();
    // The clock runs around the whole child process, so the time includes the program's start-up,
    // and --jobs 1 keeps it to one job for the one member.
    const ChildOutcome run = runChild({program, "run", folder, "--members", std::to_string(member), "--jobs", "1", "--quiet"});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!run.started || run.exitStatus != 0)
        throw std::runtime_error("Timing member " + std::to_string(member) + " failed: " + run.errors);
    std::cout << "Member " << member << " took " << std::setprecision(3) << took.count() << " s here.\n";
    return taskCountFor(toRun, took.count(), cpusPerTask, kTaskSeconds);
}

// Gives one text of member spans per slice, in slice order. Each text becomes a line of GNU
// parallel's slices file, or one task of the Slurm array, whose size is the number of texts.
std::vector<std::string> sliceTexts(const std::vector<std::size_t>& members, std::size_t count)
{
    std::vector<std::string> texts;
    for (const std::vector<std::size_t>& slice : slicesOf(members, count))
        texts.push_back(formatSpans(spansOf(slice)));
    return texts;
}

// Asks Slurm for its limit on the size of an array. Without scontrol, or when it does not start or
// ends with an error, the default stands in, so that scripts can also be written away from the
// cluster.
std::size_t clusterMaxArraySize()
{
    if (!onPath("scontrol"))
        return kDefaultMaxArraySize;
    const ChildOutcome config = runChild({"scontrol", "show", "config"});
    return config.started && config.exitStatus == 0 ? maxArraySizeOf(config.output) : kDefaultMaxArraySize;
}

// Prints shell lines that do by hand what runOnSlurm does with --submit. Each array's job id goes
// into a shell variable that later lines use in their dependencies, so the lines must be run in
// order and in one shell.
void printSubmitCommands(const std::string& arrayFile, const std::string& gatherFile, const std::vector<ArrayPart>& parts)
{
    std::string dependency = "afterany";
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const std::string variable = "array" + std::to_string(p + 1);
        std::cout << "  " << variable << "=$(sbatch --parsable ";
        // sbatch --parsable may print an id as 123;cluster, which the shell's %%;* cuts to 123.
        // Parts count from 0 and the variables from 1, so a part that follows part 0 waits for
        // array1.
        if (parts[p].after != kNoPart)
            std::cout << "--dependency=afterany:${array" << parts[p].after + 1 << "%%;*} ";
        std::cout << "--array=" << arrayRange(parts[p]) << ' ' << shellQuoted(arrayFile) << ' ' << parts[p].offset << ")\n";
        dependency += ":${" + variable + "%%;*}";
    }
    std::cout << "  sbatch --dependency=" << dependency << ' ' << shellQuoted(gatherFile) << '\n';
}

} // namespace

int runOnSlurm(const EnsembleSlurmLine& line, const EnsembleFolder& folder)
{
    // Looked up before the timing run and before any script is written, so that a refused --submit
    // leaves the folder as it was.
    const bool haveSbatch = onPath("sbatch");
    if (line.submit && !haveSbatch) {
        std::cerr << "sbatch was not found on this machine's PATH: nothing was submitted or written. "
                     "Run this on the cluster's login node, or leave out --submit to write the scripts.\n";
        return kExitRefused;
    }
    const std::string program = thisProgram();
    const std::string path = absolutePath(folder.path());
    std::vector<std::size_t> missing = missingMembers(folder);
    if (missing.empty()) {
        std::cout << "All " << folder.memberCount() << " members have results; nothing to run. Gather them with: "
                  << "ostrel-ensemble analyse " << shellQuoted(path) << '\n';
        return 0;
    }

    SlurmJobOptions job = line.job;
    if (job.tasks == 0) {
        const std::size_t toRun = line.missing ? missing.size() : folder.memberCount();
        job.tasks = timedTaskCount(program, path, missing.front(), toRun, job.cpusPerTask);
        missing.erase(missing.begin()); // the timed member has its result now
    }
    const std::vector<std::size_t> members = line.missing ? missing : everyMember(folder);
    // Reached only with --missing, when the member just timed was the last one without a result.
    // Without --missing the list holds every member and cannot be empty here.
    if (members.empty()) {
        std::cout << "All " << folder.memberCount() << " members have results; nothing to run.\n";
        return 0;
    }
    const std::vector<std::string> slices = sliceTexts(members, job.tasks);
    // More slices than the cluster allows in one array become several arrays. Each part has the
    // offset that is passed to the array script, and the index of a part it must wait for, or
    // kNoPart.
    const std::vector<ArrayPart> parts = arrayParts(slices.size(), clusterMaxArraySize(), job.throttle);

    const std::string slurmFolder = path + "/slurm";
    std::filesystem::create_directories(slurmFolder + "/logs");
    const std::string arrayFile = slurmFolder + "/array.sh";
    const std::string gatherFile = slurmFolder + "/gather.sh";
    writeScript(arrayFile, arrayScript(program, path, slices, job));
    writeScript(gatherFile, gatherScript(program, path, job));
    std::cout << "Wrote " << arrayFile << " (" << counted(members.size(), "member") << " in "
              << counted(slices.size(), "task") << " of " << counted(job.cpusPerTask, "CPU")
              << (parts.size() > 1 ? ", in " + std::to_string(parts.size()) + " arrays" : "") << ") and " << gatherFile
              << ".\n";

    if (!line.submit) {
        if (!haveSbatch)
            std::cout << "No sbatch here: take the folder to the cluster's shared file system and submit there with:\n";
        else
            std::cout << "Submit them with:\n";
        printSubmitCommands(arrayFile, gatherFile, parts);
        return 0;
    }

    // Declared outside the try block so that the handler can still tell which arrays were
    // submitted before one failed.
    std::vector<std::string> arrayIds;
    try {
        for (const ArrayPart& part : parts) {
            // sbatch hands every word after the script's name to the script, so the offset comes
            // last and the dependency is inserted at the front. part.after must name an earlier
            // part, as arrayIds holds only the ids submitted so far.
            std::vector<std::string> arguments{"--array=" + arrayRange(part), arrayFile, std::to_string(part.offset)};
            if (part.after != kNoPart)
                arguments.insert(arguments.begin(), "--dependency=afterany:" + arrayIds[part.after]);
            arrayIds.push_back(submitted(arguments));
        }
        // With afterany the gather job starts once all arrays have ended, also when some of their
        // tasks failed, so that missing members can still be reported.
        std::string dependency = "--dependency=afterany";
        for (const std::string& id : arrayIds)
            dependency += ":" + id;
        const std::string gatherId = submitted({dependency, gatherFile});
        // Each id is followed by a comma. Arrays 11 and 12 give "11,12,": the first message cuts
        // the last comma, and the squeue line puts the gather id after it, as in 11,12,13.
        std::string all;
        for (const std::string& id : arrayIds)
            all += id + ",";
        std::cout << "Submitted array job" << (arrayIds.size() > 1 ? "s " : " ") << all.substr(0, all.size() - 1)
                  << " and gather job " << gatherId << ".\n"
                  << "Follow them with:  squeue -j " << all << gatherId << "\n"
                  << "                   ostrel-ensemble status " << shellQuoted(path) << "\n"
                  << "When they end, " << slurmFolder << "/status.txt lists any missing members; run them with:\n"
                  << "  ostrel-ensemble slurm " << shellQuoted(path) << " --missing --submit\n";
    } catch (const std::runtime_error& error) {
        std::cerr << error.what();
        if (!arrayIds.empty())
            std::cerr << "Already submitted: " << arrayIds.size() << " array job(s), the first " << arrayIds.front()
                      << "; cancel them with scancel or let them run.\n";
        return kExitFailed;
    }
    return 0;
}

std::string gnuParallelOptions(const EnsembleParallelLine& line)
{
    std::string options;
    if (line.jobs > 0)
        options += " --jobs " + std::to_string(line.jobs);
    for (const std::string& login : line.sshLogins)
        options += " --sshlogin " + shellQuoted(login);
    if (!line.sshLoginFile.empty())
        options += " --sshloginfile " + shellQuoted(line.sshLoginFile);
    return options;
}

int printParallelCommand(const EnsembleParallelLine& line, const EnsembleFolder& folder)
{
    const std::string path = absolutePath(folder.path());
    const std::vector<std::size_t> members = everyMember(folder);
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Rounded up so that the slices stay within 8 per core of this machine: 1000 members on 4
    // cores give (1000 + 31) / 32 = 32 members a slice, and the count below, rounded up too, gives
    // 32 slices. The floor of 1 keeps that count from dividing by zero when the folder has no
    // members.
    const std::size_t chunk = line.chunk > 0 ? line.chunk
                                              : std::max<std::size_t>(1, (members.size() + cores * kParallelJobsPerCore - 1)
                                                                                 / (cores * kParallelJobsPerCore));
    std::string slices;
    for (const std::string& slice : sliceTexts(members, (members.size() + chunk - 1) / chunk))
        slices += slice + "\n";

    const std::string parallelFolder = path + "/parallel";
    const std::string slicesFile = parallelFolder + "/slices.txt";
    const std::string jobLog = parallelFolder + "/joblog.txt";
    std::filesystem::create_directories(parallelFolder);
    // The job log counts jobs by their line in the slices file: other slices make it meaningless.
    if (!std::filesystem::exists(slicesFile) || readFileText(slicesFile) != slices) {
        // The old log goes before the new slices are written. If the program stops in between, the
        // next run still sees other slices and starts afresh; the other order could leave an old
        // log beside new slices. Unchanged slices keep their log, which --resume-failed needs.
        std::filesystem::remove(jobLog);
        writeFileAtomically(slicesFile, slices);
    }
    // Goes to the error stream so that standard output holds nothing but the command and can be
    // saved or piped as a script.
    std::cerr << "The members in slices of " << chunk << ", one per line of " << slicesFile
              << ". Run the command below here or inside one allocation; run it again to resume.\n";
    std::cout << "parallel -q" << gnuParallelOptions(line) << " --joblog " << shellQuoted(jobLog) << " --resume-failed "
              << shellQuoted(thisProgram())
              << " run " << shellQuoted(path) << " --members {} --jobs 1 --quiet :::: " << shellQuoted(slicesFile) << '\n';
    return 0;
}

} // namespace kestrin
