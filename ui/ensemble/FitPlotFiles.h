// SPDX-License-Identifier: GPL-3.0-or-later
// A fit's charts drawn into files without a window, as its window draws them: the objective over
// the evaluations (a sampler's log-likelihood over its generations) and the measured states over
// time at the best values (a sampler's posterior medians) with the measured points.
#pragma once

#include "ensemble/FitFolder.h"
#include "ui/display/ChartPictures.h"
#include "ui/ensemble/EnsemblePlotFiles.h"

#include <string>

namespace kestrin {

// Writes objective (log-likelihood for a sampler) and simulated-measured, one picture of every
// treatment and state, of `type` into `outFolder` (made when missing), each file whole. The
// folder must be loaded; needs a QApplication and a started model, whose globals are as they
// were afterwards. Throws EFileError, and the errors of the runs.
PlotFiles writeFitPlots(const FitFolder& folder, const std::string& outFolder, ChartPictureType type);

} // namespace kestrin
