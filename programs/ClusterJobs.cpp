// SPDX-License-Identifier: GPL-3.0-or-later
// The cluster commands' names, scripts and submissions.
#include "programs/ClusterJobs.h"

#include "ensemble/SlurmScripts.h"
#include "files/AtomicFile.h"
#include "programs/ChildProcess.h"

#include <filesystem>
#include <stdexcept>

namespace kestrin {

// Prepares jobs for the cluster and submits them with sbatch. The running executable is found
// through Linux's /proc/self/exe, and a job's id is taken from the output that runChild captured.
std::string thisProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

std::string absolutePath(const std::string& path)
{
    std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    // Normalising keeps a trailing slash, as in "/data/runs/"; the size test leaves the root "/"
    // intact.
    while (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();
    return absolute;
}

void writeScript(const std::string& path, const std::string& text)
{
    writeFileAtomically(path, text);
    // Adding the bits keeps the permissions the file already has.
    std::filesystem::permissions(path, std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add);
}

std::string submitted(std::vector<std::string> arguments)
{
    // These words go first because sbatch passes whatever follows the script's name to the script.
    arguments.insert(arguments.begin(), {"sbatch", "--parsable"});
    const ChildOutcome sbatch = runChild(arguments);
    const std::string id = jobIdOf(sbatch.output);
    if (!sbatch.started || sbatch.exitStatus != 0 || id.empty())
        throw std::runtime_error("sbatch refused the job: " + (sbatch.errors.empty() ? sbatch.output : sbatch.errors));
    return id;
}

} // namespace kestrin
