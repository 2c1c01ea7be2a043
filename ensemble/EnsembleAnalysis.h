// Gathers every member's results of an ensemble folder and writes indices.csv, members.csv and
// SALib's X.txt and Y.txt into it.
#pragma once

#include "ensemble/EnsembleFolder.h"
#include "ensemble/SensitivityIndex.h"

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
    std::vector<SensitivityIndex> indices;
};

struct AnalysisSummary {
    std::vector<MeasureIndices> measures;
    std::vector<std::string> notes; // blocks dropped, and for which messages
};

// Throws AnalysisRefused when a member has no result yet, or when for a measure fewer than half
// of the base points (Sobol') or trajectories (Morris) are complete; nothing is written then.
// Throws EFileError when a file cannot be read or written.
AnalysisSummary analyseEnsemble(const EnsembleFolder& folder);

// The message of each failed member's result and how many members stopped with it, in the
// messages' order, as "count x message".
std::vector<std::string> groupedFailures(const std::vector<std::string>& messages);

} // namespace kestrin
