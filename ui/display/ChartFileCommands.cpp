// SPDX-License-Identifier: GPL-3.0-or-later
// The chart windows' print and save commands.
#include "ui/display/ChartFileCommands.h"

#include "files/AtomicFile.h"
#include "files/MessageService.h"
#include "ui/display/ChartPictures.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/HandlerErrors.h"

#include <qcustomplot.h>

#include <QPrinter>
#include <QPrinterInfo>

#include <stdexcept>

namespace kestrin {

namespace {

// Carries out the print, save and export commands, each of which asks the user first and does
// nothing when refused. Pictures are drawn whole in memory and then handed to the atomic file
// writer, while a printer is drawn on directly. The work after the first question runs inside
// runReportingErrors, so an exception thrown there is shown to the user.
const FileDialogSetup kSaveChart{FileDialogSetup::Mode::Save,
                                "Save Chart As",
                                "png",
                                {"PNG Pictures (*.png)", "SVG Drawings (*.svg)", "PDF Documents (*.pdf)"}};
const FileDialogSetup kPrintToPdf{
    FileDialogSetup::Mode::Save, "Print Chart to PDF File", "pdf", {"PDF Documents (*.pdf)"}};

void writeChartPicture(QCustomPlot& chart, const QString& fileName, ChartPictureType type)
{
    const QByteArray bytes = chartPicture(chart, type);
    // The view borrows the array's memory, so `bytes` must live until the write returns. The size
    // is passed because picture data may hold zero bytes.
    writeFileAtomically(fileName.toStdString(),
                        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace

void printChartAsked(QCustomPlot& chart, DialogService& dialogs, const QString& documentName)
{
    if (messageService().showMessage(MessageKind::Information, "Print chart to the default printer?",
                                     MessageButtons::OkCancel)
        != MessageAnswer::Ok)
        return;
    runReportingErrors([&] {
        const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
        // The type is fixed as Pdf here, whatever suffix the user types. A cancelled dialog writes
        // nothing.
        if (printerInfo.isNull()) {
            // Without a printer the page goes to a PDF file the user names.
            if (const auto chosen = dialogs.chooseFile(kPrintToPdf, {}))
                writeChartPicture(chart, *chosen, ChartPictureType::Pdf);
            return;
        }
        QPrinter printer(printerInfo, QPrinter::HighResolution);
        printer.setDocName(documentName);
        printChart(chart, printer);
    });
}

void saveChartAsked(QCustomPlot& chart, DialogService& dialogs)
{
    const auto chosen = dialogs.chooseFile(kSaveChart, {});
    if (!chosen)
        return;
    runReportingErrors([&] {
        // The suffix of the chosen name decides the type, not the dialog's filter: "run.svg" gives
        // an SVG drawing. An unknown suffix throws before anything is drawn or written.
        const auto type = chartPictureTypeOf(*chosen);
        if (!type)
            throw std::runtime_error("Cannot save the chart as " + chosen->toStdString()
                                     + ": name a .png, .svg or .pdf file.");
        writeChartPicture(chart, *chosen, *type);
    });
}

void exportTableAsked(DialogService& dialogs, const QString& title, const std::string& csv)
{
    // Built on each call because the title varies.
    const FileDialogSetup setup{FileDialogSetup::Mode::Save, title, "csv", {"CSV Files (*.csv)", "All Files (*)"}};
    const auto chosen = dialogs.chooseFile(setup, {});
    if (!chosen)
        return;
    runReportingErrors([&] { writeFileAtomically(chosen->toStdString(), csv); });
}

} // namespace kestrin
