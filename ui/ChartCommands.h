// The chart commands that every chart window offers: printing (to a PDF file where no printer
// exists) and saving the chart as a picture, with their questions, dialogs and error boxes.
#pragma once

#include <QString>

class QCustomPlot;

namespace kestrin {

class DialogService;

// Asks "Print chart to the default printer?" and prints the chart on one page under
// `documentName`; without a printer the page goes to a PDF file the user names.
void printChartAsked(QCustomPlot& chart, DialogService& dialogs, const QString& documentName);

// Asks for a file name and writes the chart there as the PNG, SVG or PDF its suffix names.
void saveChartAsAsked(QCustomPlot& chart, DialogService& dialogs);

} // namespace kestrin
