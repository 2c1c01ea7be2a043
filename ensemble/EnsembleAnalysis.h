// SPDX-License-Identifier: GPL-3.0-or-later
// Gathers every member's results of an ensemble folder and writes indices.csv, members.csv and
// SALib's X.txt and Y.txt into it.
#pragma once

#include "ensemble/EnsembleFolder.h"
#include "ensemble/MeasureSpread.h"
#include "ensemble/MemberResult.h"
#include "ensemble/SensitivityIndex.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrin {

// The analysis cannot give indices: members missing, or too few complete blocks.
class AnalysisRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MeasureIndices {
    std::string measure;
    std::vector<SensitivityIndex> indices; // PRCC for an uncertainty ensemble
    MeasureSpread spread;                  // over the members with a value
};

struct AnalysisSummary {
    std::vector<MeasureIndices> measures;
    std::vector<std::string> notes; // blocks dropped, and for which messages
};

// The indices of the measure numbered `measure` (from 0) from the members' heads, one per member
// of the folder in order; a note on the blocks dropped goes to `notes`. Throws AnalysisRefused
// as analyseEnsemble does.
MeasureIndices indicesOfMeasure(const EnsembleFolder& folder, const std::vector<std::optional<MemberHead>>& members,
                                std::size_t measure, std::vector<std::string>& notes);

// The indices of every measure from the members' heads (one per member of the folder, in order),
// with the notes on blocks dropped; writes nothing. Throws AnalysisRefused as analyseEnsemble.
AnalysisSummary ensembleIndices(const EnsembleFolder& folder, const std::vector<std::optional<MemberHead>>& members);

// indices.csv's text: measure,parameter,method,index,value,low,high. An uncertainty ensemble's
// measure first gets its mean (with its interval), sd and quantiles q0.025 ... q0.975, whose
// parameter is empty, then each parameter's PRCC.
std::string formatIndicesTable(const EnsembleSetup& setup, const AnalysisSummary& summary);

// members.csv's text: member, the varied parameters, status, message, stop time, the measures;
// a member without a result yet is "missing".
std::string formatMembersTable(const EnsembleFolder& folder, const std::vector<std::optional<MemberHead>>& members);

// Throws AnalysisRefused when a member has no result yet, or when for a measure fewer than half
// of the base points (Sobol') or trajectories (Morris) are complete; nothing is written then.
// Throws EFileError when a file cannot be read or written.
AnalysisSummary analyseEnsemble(const EnsembleFolder& folder);

// The message of each failed member's result and how many members stopped with it, in the
// messages' order, as "count x message".
std::vector<std::string> groupedFailures(const std::vector<std::string>& messages);

} // namespace kestrin
