// SPDX-License-Identifier: GPL-3.0-or-later
// The views of a DREAM(ZS) fit drawn into files without a window: traces, marginal posteriors,
// pairs, R-hat and, once analysed, the predictive bands of each treatment and state.
#pragma once

#include "ensemble/FitFolder.h"
#include "ui/ensemble/EnsemblePlotFiles.h"

#include <string>

namespace kestrin {

// Writes traces, histograms, pairs, rhat and predictive-TREATMENT-STATE pictures of `type` into
// `outFolder` (made when missing); the folder must be loaded and a DREAM fit's. Needs a
// QApplication and the model's catalogue. Throws EFileError, and std::runtime_error when no
// generation is done yet.
PlotFiles writeDreamPlots(const FitFolder& folder, const std::string& outFolder, ChartPictureType type);

} // namespace kestrin
