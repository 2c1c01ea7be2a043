// SPDX-License-Identifier: GPL-3.0-or-later
// The ensemble window's charts drawn into files without a window: the indices of each measure
// and the bands of each series, for clusters and papers.
#pragma once

#include "ensemble/EnsembleFolder.h"
#include "ui/display/ChartPictures.h"

#include <string>
#include <vector>

namespace kestrin {

struct PlotFiles {
    std::vector<std::string> written; // the files, in the order written
    std::vector<std::string> notes;   // why a chart was left out (members missing, blocks dropped)
};

// Writes indices-MEASURE and bands-SERIES pictures of `type` into `outFolder` (made when
// missing), each file whole; a measure's text is kept in its name but for characters a file name
// should not hold. Needs a QApplication and the model's catalogue. Throws EFileError.
PlotFiles writeEnsemblePlots(const EnsembleFolder& folder, const std::string& outFolder, ChartPictureType type);

// Writes the chart, whole, as `outFolder`/`name` with the type's suffix; returns the file's name.
std::string writeChartPicture(QCustomPlot& chart, const std::string& outFolder, const std::string& name,
                              ChartPictureType type);

// The part of a file name that stands for a measure or series: "Cf:mean@366-730" gives
// "Cf_mean_366-730".
std::string fileNamePart(const std::string& text);

} // namespace kestrin
