// SPDX-License-Identifier: GPL-3.0-or-later
// The series chooser.
#include "ui/display/TFmSeries.h"

#include "ui/display/TFmDisplayData.h"
#include "ui/shared/OpenerCentring.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin {

// Shows the display's series in a list and lets the user choose for one axis. The display owns the
// names, the axis in question and the choice; showEvent reads them afresh at each opening, so the
// axis must be set before the dialog is shown. For the independent axis one series can be
// selected, and BtnOKClick writes it back with SetXSeries; for the dependent axis several can,
// starting from the selection in the display's own list.
TFmSeries::TFmSeries(TFmDisplayData& display, QWidget* parent)
    : QDialog(parent), mDisplay(display), mLbxChooseSeries(new QListWidget(this))
{
    setObjectName("TFmSeries");
    new OpenerCentring(*this);
    setWindowTitle("Dialog");
    resize(860, 520);
    mLbxChooseSeries->setObjectName("LbxChooseSeries");
    mLbxChooseSeries->setFlow(QListView::TopToBottom);
    mLbxChooseSeries->setWrapping(true);
    mLbxChooseSeries->setResizeMode(QListView::Adjust);
    mLbxChooseSeries->setUniformItemSizes(true);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("BtnOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("BtnCancel");
    cancel->setAutoDefault(false);
    mBtnClear = new QPushButton("Clear Selection", this);
    mBtnClear->setObjectName("BtnClearSelection");
    // With autoDefault off here and on Cancel, neither becomes the default button when it takes
    // the focus, so Return still means OK.
    mBtnClear->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFmSeries::BtnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mBtnClear, &QPushButton::clicked, this, [this] { mDisplay.ClearSeriesSelection(*mLbxChooseSeries); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(mBtnClear);
    bar->addStretch(1);
    bar->addWidget(ok);
    bar->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mLbxChooseSeries, 1);
    layout->addLayout(bar);
}

void TFmSeries::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    mDisplay.FillListBox(*mLbxChooseSeries);
    const bool independent = mDisplay.IndependentAxis();
    mBtnClear->setVisible(!independent);
    mBtnClear->setEnabled(!independent);
    if (independent) {
        setWindowTitle("Independent Axis - Choose one series.");
        mLbxChooseSeries->setSelectionMode(QAbstractItemView::SingleSelection);
        const QString current = QString::fromStdString(mDisplay.GetXSeries());
        for (int row = 0; row < mLbxChooseSeries->count(); ++row) {
            if (mLbxChooseSeries->item(row)->text() == current) {
                mLbxChooseSeries->setCurrentRow(row);
                break;
            }
        }
    } else {
        setWindowTitle("Dependent Axis - Choose series.");
        // The mode is set before the rows are marked: under SingleSelection each setSelected(true)
        // would drop the one before it.
        mLbxChooseSeries->setSelectionMode(QAbstractItemView::MultiSelection);
        // Both lists hold the same names in the same order.
        const QListWidget& shown = mDisplay.seriesList();
        // Stops at the shorter list, since item() returns null past the end: with 12 and 10 rows
        // the last one copied is row 9.
        for (int row = 0; row < mLbxChooseSeries->count() && row < shown.count(); ++row)
            mLbxChooseSeries->item(row)->setSelected(shown.item(row)->isSelected());
    }
    mDisplay.SizeSeriesListColumns(*mLbxChooseSeries);
    // The list would keep the place its last opening scrolled to; it opens at the chosen
    // series instead (the first of them), or at its start. The columns are laid out first.
    QTimer::singleShot(0, this, [this] {
        const QList<QListWidgetItem*> selected = mLbxChooseSeries->selectedItems();
        QListWidgetItem* first = nullptr;
        // selectedItems promises no row order, so the lowest row is searched for: from rows 9, 3
        // and 5 it keeps 3.
        for (QListWidgetItem* item : selected)
            if (!first || mLbxChooseSeries->row(item) < mLbxChooseSeries->row(first))
                first = item;
        mLbxChooseSeries->scrollToTop();
        if (first)
            mLbxChooseSeries->scrollToItem(first);
    });
}

// On the first opening Qt delivers the pending resize ahead of the show event, so the columns are
// sized once before showEvent has filled the list.
void TFmSeries::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    mDisplay.SizeSeriesListColumns(*mLbxChooseSeries);
}

void TFmSeries::BtnOKClick()
{
    // accept hides the dialog but keeps the list, so the selection can still be read below.
    // Anything connected to accepted runs before SetXSeries, while a caller waiting in exec
    // continues after it.
    accept();
    // The dependent series plotted are always those selected in the display's own list.
    if (!mDisplay.IndependentAxis())
        return;
    const QList<QListWidgetItem*> selected = mLbxChooseSeries->selectedItems();
    // With nothing selected the display keeps its present X series.
    if (!selected.isEmpty())
        mDisplay.SetXSeries(selected.constFirst()->text().toStdString());
}

} // namespace kestrin
