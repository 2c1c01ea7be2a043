// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that every chart window offers alike: printing the chart, after asking, and
// saving it as a PNG, SVG or PDF file, and exporting the numbers beside it as CSV.
#pragma once

#include <string>

class QCustomPlot;
class QString;

namespace kestrin {

class DialogService;

// Asks "Print chart to the default printer?" and prints the chart on one page; without a
// printer the page goes to a PDF file the user names. Errors are shown.
void printChartAsked(QCustomPlot& chart, DialogService& dialogs, const QString& documentName);

// Saves the chart under a name the user chooses, as the picture its suffix names. Errors are
// shown.
void saveChartAsked(QCustomPlot& chart, DialogService& dialogs);

// Writes `csv` whole under a name the user chooses in a dialog titled `title`. Errors are shown.
void exportTableAsked(DialogService& dialogs, const QString& title, const std::string& csv);

} // namespace kestrin
