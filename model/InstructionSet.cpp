// SPDX-License-Identifier: GPL-3.0-or-later
// Which of the processor's instruction sets the model's hot paths run with.
#include "model/InstructionSet.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kestrin {

namespace {

// Finds the newest instruction set the processor supports and holds the one in use. The choice
// lives in a single static that starts at the detected best; activeInstructionSet reads it, and
// useInstructionSet overwrites it after checking the request against the runnable list.
InstructionSet bestRunnable()
{
#if KESTRIN_NEWER_INSTRUCTION_SETS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("x86-64-v3"))
        return InstructionSet::X86_64_V3;
    // Asked only after v3 has failed, since a v3 processor supports v2 as well.
    if (__builtin_cpu_supports("x86-64-v2"))
        return InstructionSet::X86_64_V2;
#endif
    return InstructionSet::Baseline;
}

InstructionSet& active()
{
    // Detection runs once, on the first call; later calls return the same variable, by reference
    // so that it can be assigned.
    static InstructionSet set = bestRunnable();
    return set;
}

} // namespace

std::string_view instructionSetName(InstructionSet set)
{
    switch (set) {
    case InstructionSet::X86_64_V2:
        return "x86-64-v2";
    case InstructionSet::X86_64_V3:
        return "x86-64-v3";
    case InstructionSet::Baseline:
        break;
    }
    return KESTRIN_NEWER_INSTRUCTION_SETS ? "x86-64" : "base";
}

std::vector<InstructionSet> runnableInstructionSets()
{
    std::vector<InstructionSet> sets{InstructionSet::Baseline};
    const InstructionSet best = bestRunnable();
    // These comparisons rely on the enumerators being declared from oldest to newest.
    if (best >= InstructionSet::X86_64_V2)
        sets.push_back(InstructionSet::X86_64_V2);
    if (best >= InstructionSet::X86_64_V3)
        sets.push_back(InstructionSet::X86_64_V3);
    return sets;
}

InstructionSet activeInstructionSet()
{
    return active();
}

void useInstructionSet(InstructionSet set)
{
    const auto runnable = runnableInstructionSets();
    if (std::find(runnable.begin(), runnable.end(), set) == runnable.end())
        throw std::invalid_argument("This processor cannot run the " + std::string(instructionSetName(set)) +
                                    " instructions.");
    // Reached only after the check, so a refused set leaves the previous choice in force.
    active() = set;
}

} // namespace kestrin
