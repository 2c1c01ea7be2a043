// SPDX-License-Identifier: GPL-3.0-or-later
// A page of the parameter editor.
#include "ui/editors/TqorTabSheet.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QTableView>
#include <QVBoxLayout>

namespace kestrin {

namespace {

// Builds one page: a raised panel with the process's symbol, value and units above the grid of its
// parameters. The page creates the widgets and their layout but no content; whoever adds it fills
// the labels and gives the grid its model. Its tab is drawn elsewhere from the colours and
// visibility kept here, with tabVisibleChanged announcing a change of the latter.
QLabel* processLabel(const char* name, int minimumWidth, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(minimumWidth);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TqorTabSheet::TqorTabSheet(const QString& name, QWidget* parent)
    : QWidget(parent), mTabColor(QApplication::palette().color(QPalette::Button))
{
    setObjectName(name);
    auto* top = new QFrame(this);
    top->setObjectName("PnlProcess");
    top->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The symbol, value and units start 80, 182 and 310 pixels from the left, unless a text
    // is too wide for its place.
    mSymbolLabel = processLabel("LblProcessSymbol", 182 - 80, top);
    mValueLabel = processLabel("LblProcessValue", 310 - 182, top);
    mUnitsLabel = processLabel("LblProcessUnits", 0, top);
    QFont bold = mSymbolLabel->font();
    bold.setBold(true);
    mSymbolLabel->setFont(bold);
    auto* topLayout = new QHBoxLayout(top);
    // The layout starts inside the frame, so the frame's width is taken off: with a frame of 1
    // pixel the margin is 79.
    topLayout->setContentsMargins(80 - top->frameWidth(), 10, 10, 10); // from the panel's outer edge
    // Spacing would push the later labels off their places, which add up as 80 + 102 = 182 and 182
    // + 128 = 310.
    topLayout->setSpacing(0);
    topLayout->addWidget(mSymbolLabel);
    topLayout->addWidget(mValueLabel);
    // The units take all spare width, so the other two labels stay at their minimum.
    topLayout->addWidget(mUnitsLabel, 1);

    mGrid = new QTableView(this);
    mGrid->setObjectName("Grid");
    mGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // This includes a change of the current cell, so moving to an editable cell opens its editor
    // at once.
    mGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    mGrid->verticalHeader()->hide();
    mGrid->horizontalHeader()->setStretchLastSection(true);
    mGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont headerFont = mGrid->horizontalHeader()->font();
    headerFont.setBold(true);
    mGrid->horizontalHeader()->setFont(headerFont);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(mGrid, 1);
}

void TqorTabSheet::setTabVisible(bool visible)
{
    if (visible == mTabVisible)
        return;
    // Changed before the signal, so that receivers read the new state. Hiding the tab of the
    // active page does not switch to another page.
    mTabVisible = visible;
    emit tabVisibleChanged();
}

} // namespace kestrin
