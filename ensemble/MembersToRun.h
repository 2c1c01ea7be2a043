// SPDX-License-Identifier: GPL-3.0-or-later
// What running an ensemble's members starts from: its folder loaded, and the members without a
// complete result.
#pragma once

#include "ensemble/EnsembleFolder.h"
#include "ensemble/MemberSpans.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrin {

// The folder with its set-up, ranges and design read. Throws std::runtime_error for a folder
// without ensemble.txt, and EFileError as EnsembleFolder::load does.
EnsembleFolder loadEnsembleFolder(const std::string& path);

// The members of the spans (every member when there are none) without a complete, checked
// result, in order.
std::vector<std::size_t> missingMembers(const EnsembleFolder& folder, const std::vector<MemberSpan>& asked = {});

} // namespace kestrin
