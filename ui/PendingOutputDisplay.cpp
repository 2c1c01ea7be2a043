// The output display's stand-in.
#include "ui/PendingOutputDisplay.h"

#include "files/OutputTable.h"
#include "ui/HandlerErrors.h"
#include "ui/NumberText.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin {

// Shows a one-line summary of the output file in a modal dialog: showOutput reads the file through
// loadOutputFile when the reload flag is set, then blocks in exec until the dialog closes.
PendingOutputDisplay::PendingOutputDisplay(QWidget* parent) : QDialog(parent), mSummary(new QLabel(this))
{
    setObjectName("TFmDisplayData");
    setWindowTitle("Model Output Display");
    auto* close = new QPushButton("Close &Display", this);
    close->setObjectName("BtnCloseDisplay");
    connect(close, &QPushButton::clicked, this, [this] {
        // With the flag cleared, the next showOutput keeps the old summary unless
        // setReloadOnShow(true) comes in between.
        mReloadOnShow = false;
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mSummary);
    layout->addWidget(close, 0, Qt::AlignRight);
    setMinimumWidth(420);
}

void PendingOutputDisplay::showOutput(bool tableMode)
{
    mTableMode = tableMode;
    if (mReloadOnShow)
        loadOutputFile();
    exec();
}

void PendingOutputDisplay::loadOutputFile()
{
    setWindowTitle(QString::fromStdString("Model Output - File: " + mDisplayFileName));
    // Set before the reading, so it stands when readOutputTable throws; a successful read replaces
    // it.
    mSummary->setText("The output file could not be read.");
    runReportingErrors([this] {
        const OutputTable table = readOutputTable(mDisplayFileName, outputColumnCount());
        QString text = QString("%1 output records").arg(table.rowCount());
        // An empty table has no first or last row to quote.
        if (table.rowCount() > 0)
            text += ", times " + g15Text(table.value(0, 0)) + " to " + g15Text(table.value(table.rowCount() - 1, 0));
        mSummary->setText(text + ".");
    });
}

} // namespace kestrin
