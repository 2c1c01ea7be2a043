// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the chart into files and onto printers.
#include "ui/display/ChartPictures.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QSvgGenerator>

#include <algorithm>

namespace kestrin {

namespace {

// A chart that was never laid out (its window not yet shown) is drawn at this size.
constexpr QSize defaultPictureSize(1000, 650);

// Both limits must hold, or the whole default is taken: 190 by 400 gives 1000 by 650, while 200 by
// 150 is kept.
QSize pictureSize(const QCustomPlot& chart)
{
    const QSize size = chart.size();
    return size.width() >= 200 && size.height() >= 150 ? size : defaultPictureSize;
}

QByteArray pngPicture(QCustomPlot& chart, QSize size)
{
    // The scale of 2 enlarges text and lines along with the plot, so a 1000 by 650 chart becomes
    // 2000 by 1300 pixels with the same layout.
    const QPixmap pixmap = chart.toPixmap(size.width(), size.height(), 2.0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return bytes;
}

QByteArray svgPicture(QCustomPlot& chart, QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    // The view box equals the size, so one drawing unit is one chart pixel.
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(chart.windowTitle());
    QCPPainter painter;
    painter.begin(&generator);
    chart.toPainter(&painter, size.width(), size.height());
    // The generator writes out its document when painting ends, so this must come before the bytes
    // are returned.
    painter.end();
    return bytes;
}

QByteArray pdfPicture(QCustomPlot& chart, QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One point of the page for one pixel of the chart: the page is the chart's size.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
    // Without margins the paint area is the whole page, and the chart fills it from corner to
    // corner.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QCPPainter painter;
    painter.begin(&writer);
    // Modes add up, so both stay on: shapes are drawn as vectors, and labels are not taken from
    // cached pixmaps.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    chart.toPainter(&painter, size.width(), size.height());
    painter.end();
    return bytes;
}

} // namespace

std::optional<ChartPictureType> chartPictureTypeOf(const QString& fileName)
{
    // Only the part after the last dot counts: "run.2.PNG" gives "png", and a name without a dot
    // gives no type.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == "png")
        return ChartPictureType::Png;
    if (suffix == "svg")
        return ChartPictureType::Svg;
    if (suffix == "pdf")
        return ChartPictureType::Pdf;
    return std::nullopt;
}

QByteArray chartPicture(QCustomPlot& chart, ChartPictureType type)
{
    const QSize size = pictureSize(chart);
    switch (type) {
    case ChartPictureType::Png:
        return pngPicture(chart, size);
    case ChartPictureType::Svg:
        return svgPicture(chart, size);
    case ChartPictureType::Pdf:
        break;
    }
    return pdfPicture(chart, size);
}

void printChart(QCustomPlot& chart, QPrinter& printer)
{
    // The orientation is set before painting begins, since it shapes the first page and the
    // rectangle measured below.
    printer.setPageOrientation(QPageLayout::Landscape);
    const QSize size = pictureSize(chart);
    QCPPainter painter;
    painter.begin(&printer);
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The smaller ratio makes both sides fit without distortion. For a 1000 by 650 chart on 6000
    // by 4000 dots, the ratios are 6 and about 6.15; 6 is used, and 100 dots stay free at the
    // bottom.
    const double scale = std::min(page.width() / double(size.width()), page.height() / double(size.height()));
    painter.scale(scale, scale);
    chart.toPainter(&painter, size.width(), size.height());
    painter.end();
}

} // namespace kestrin
