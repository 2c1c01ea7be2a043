// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the output chart: PNG, SVG and PDF files, and pages for a printer.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QCustomPlot;
class QPrinter;

namespace kestrin {

enum class ChartPictureType { Png, Svg, Pdf };

// The type a file name asks for by its suffix (without regard to case); none for others.
std::optional<ChartPictureType> chartPictureTypeOf(const QString& fileName);

// The chart drawn at its size on screen (a readable default when it has none yet), as the
// bytes of a file of the type. PNG pictures have twice the pixels, for print and slides.
QByteArray chartPicture(QCustomPlot& chart, ChartPictureType type);

// Draws the chart on one landscape page, as large as the page allows.
void printChart(QCustomPlot& chart, QPrinter& printer);

} // namespace kestrin
