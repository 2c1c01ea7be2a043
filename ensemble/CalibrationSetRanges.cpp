// SPDX-License-Identifier: GPL-3.0-or-later
// Ranges around the calibration set's parameters.
#include "ensemble/CalibrationSetRanges.h"

#include "calibrator/BatchParamFiles.h"
#include "ensemble/RangesAroundValues.h"
#include "files/FileText.h"
#include "files/ParamFile.h"
#include "model/stypes.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace kestrin {

std::string calibrationSetRanges(const CalibrationSet& set, const std::string& batchFile, double fraction)
{
    std::vector<int> varied;
    // CalSetInUse holds the row numbers as text, and std::stoi throws on an entry that is not a
    // number. A row without a chosen parameter is passed over, and a parameter used by several
    // rows is taken once.
    for (const std::string& used : set.CalSetInUse) {
        const TCalSetEntry& entry = set.CalSet[std::stoi(used)];
        if (entry.paramChosen() && entry.ParamIndex > 0
            && std::find(varied.begin(), varied.end(), entry.ParamIndex) == varied.end())
            varied.push_back(entry.ParamIndex);
    }
    if (varied.empty())
        throw std::runtime_error("The calibration set names no parameter: choose the parameters in its rows, or "
                                 "give a ranges file.");
    const std::vector<std::string> paramFiles = batchParamFiles(batchFile);
    if (paramFiles.empty())
        throw std::runtime_error(batchFile + ": the batch file has no treatment line");
    // Every treatment starts from the last line's parameter file.
    const ParamFileValues file =
        parseParamFile(readFileText(paramFiles.back()), paramFiles.back(), ModelDef.numstate, ModelDef.numparam);
    // Parameter numbers index file.params and ParamArray directly, with no shift. The rows' order
    // still holds here, so the message names the first parameter of value 0 in that order.
    for (const int parameter : varied)
        if (file.params[static_cast<std::size_t>(parameter)] == 0.0)
            throw std::runtime_error("The calibration set's parameter " + ParamArray[parameter].symbol + " is 0 in "
                                     + paramFiles.back()
                                     + ": there is no range around 0. Give a ranges file with its bounds.");
    // Until here the order was that of the set's rows. Sorting makes the text the same however the
    // rows are arranged.
    std::sort(varied.begin(), varied.end());
    return rangesAroundValues(file.params, fraction, varied);
}

} // namespace kestrin
