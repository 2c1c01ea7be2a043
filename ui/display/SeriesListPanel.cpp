// SPDX-License-Identifier: GPL-3.0-or-later
// The output display's series list.
#include "ui/display/SeriesListPanel.h"

#include "ui/display/SeriesChoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {

// Offers the output's column names for selection, with a find box that narrows the list. The names
// are read from the cells once, at construction, and fill hands the same sorted names to this list
// or to another one. Typing runs filter, which hides rows instead of removing them, so a selection
// survives and selectedNames can still collect it. The limit of ten series is just announced here;
// the selection is cut to it in SeriesChoice::select.
SeriesListPanel::SeriesListPanel(const OutputCells& cells, QWidget* parent)
    : QWidget(parent),
      mNames(SeriesChoice::sortedNames(cells)),
      mEdFindSeries(new QLineEdit(this)),
      mLbxSeries(new QListWidget(this))
{

    auto* directions = new QLabel(" Select a maximum of 10 series to plot.", this);
    mEdFindSeries->setObjectName("EdFindSeries");
    mEdFindSeries->setPlaceholderText("Find a series");
    mEdFindSeries->setClearButtonEnabled(true);
    mEdFindSeries->setMaximumWidth(260);
    connect(mEdFindSeries, &QLineEdit::textChanged, this, &SeriesListPanel::filter);

    mLbxSeries->setObjectName("LbxSeries");
    mLbxSeries->setSelectionMode(QAbstractItemView::MultiSelection);
    mLbxSeries->setFlow(QListView::TopToBottom);
    // With the top-to-bottom flow, wrapping fills one column downwards and then starts the next
    // beside it; the Adjust mode lays them out again when the list is resized.
    mLbxSeries->setWrapping(true);
    mLbxSeries->setResizeMode(QListView::Adjust);
    mLbxSeries->setUniformItemSizes(true);
    fill(*mLbxSeries);

    auto* top = new QHBoxLayout;
    top->addWidget(directions);
    top->addStretch(1);
    top->addWidget(mEdFindSeries, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(mLbxSeries, 1);
}

void SeriesListPanel::fill(QListWidget& list) const
{
    list.clear();
    for (const std::string& name : mNames)
        list.addItem(QString::fromStdString(name));
}

void SeriesListPanel::sizeColumns(QListWidget& list, int width)
{
    const int columns = SeriesChoice::listColumns(width);
    // The columns share the list's width, less its frame and a vertical scroll bar's room.
    const int room = width - 2 * list.frameWidth() - list.style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 16;
    // With a room of 770 pixels and 4 columns each cell is 192 wide. The lower limit of 60 keeps
    // the cells usable when the room is tiny or even negative.
    list.setGridSize(QSize(std::max(room / columns, 60), list.fontMetrics().height() + 4));
}

std::vector<std::string> SeriesListPanel::selectedNames() const
{
    std::vector<std::string> names;
    // Goes through hidden rows too, and in row order, which decides which series are kept when too
    // many are selected.
    for (int row = 0; row < mLbxSeries->count(); ++row) {
        const QListWidgetItem* item = mLbxSeries->item(row);
        if (item->isSelected())
            names.push_back(item->text().toStdString());
    }
    return names;
}

void SeriesListPanel::filter(const QString& text)
{
    const std::string wanted = text.toStdString();
    for (int row = 0; row < mLbxSeries->count(); ++row) {
        QListWidgetItem* item = mLbxSeries->item(row);
        // This is worked out when the text changes, so a series deselected later stays in sight
        // until the next typing.
        item->setHidden(!SeriesChoice::listed(item->text().toStdString(), wanted, item->isSelected()));
    }
    mLbxSeries->scrollToTop();
}

} // namespace kestrin
