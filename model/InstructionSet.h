// SPDX-License-Identifier: GPL-3.0-or-later
// Which of the processor's instruction sets the model's hot paths run with. They are built for
// the base x86-64 set and, on x86-64, again for the x86-64-v2 and x86-64-v3 levels; the best level
// the processor has is chosen when the program starts, so one binary runs everywhere and fast
// where it can. Every version computes bit for bit the same numbers: nothing is contracted into
// a fused multiply-add, and the newer instructions only do faster what the base set does.
#pragma once

// Set by the build where the newer versions are built (GCC on x86-64).
#ifndef KESTRIN_NEWER_INSTRUCTION_SETS
#define KESTRIN_NEWER_INSTRUCTION_SETS 0
#endif

#include <string_view>
#include <vector>

namespace kestrin {

enum class InstructionSet { Baseline, X86_64_V2, X86_64_V3 };

// "x86-64", "x86-64-v2", "x86-64-v3" ("base" for the only set of other processors).
std::string_view instructionSetName(InstructionSet set);

// The levels this processor can run, the base set first.
std::vector<InstructionSet> runnableInstructionSets();

// The level the hot paths use now: the best the processor runs, unless a test chose another.
InstructionSet activeInstructionSet();

// Makes the hot paths use `set`, so that tests can compare the versions on one machine.
// Throws std::invalid_argument when the processor cannot run it.
void useInstructionSet(InstructionSet set);

// One function built once per level, and the call of the version in use.
template <typename Function>
struct InstructionSetVersions {
    Function baseline;
    Function x86_64_v2;
    Function x86_64_v3;

    Function active() const
    {
        switch (activeInstructionSet()) {
        case InstructionSet::X86_64_V3:
            return x86_64_v3;
        case InstructionSet::X86_64_V2:
            return x86_64_v2;
        case InstructionSet::Baseline:
            break;
        }
        return baseline;
    }
};

} // namespace kestrin
