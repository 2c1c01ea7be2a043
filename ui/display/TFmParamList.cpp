// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter chooser.
#include "ui/display/TFmParamList.h"

#include "files/MessageService.h"
#include "model/calculate.h"
#include "model/stypes.h"
#include "ui/display/SeriesChoice.h"
#include "ui/display/TFmDisplayData.h"
#include "ui/shared/OpenerCentring.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kestrin {

namespace {

// Fills two lists, one of symbols and one of names, from ParamArray in the same order, so a row
// number means the same parameter in both. selectRow keeps the two current rows equal and filter
// hides a row in both at once, which lets BtnSelectClick read the symbol list alone whichever list
// was used. chooseFor records the slot and preselects a row before the modal loop starts;
// BtnSelectClick then checks the slot and hands symbol and value to the display.
constexpr int listColumns = 3;

QListWidget* parameterList(const char* name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // Flowing down with wrapping on fills one column and then starts the next, so the fixed height
    // set in the constructor decides how many items a column holds.
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

TFmParamList::TFmParamList(TFmDisplayData& display, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mDisplay(display),
      mLbParamSymbols(parameterList("lbParamSymbols", this)),
      mLbParamNames(parameterList("lbParamNames", this)),
      mRbSymbols(new QRadioButton("Show parameter symbols", this)),
      mRbNames(new QRadioButton("Show parameter names", this))
{
    setObjectName("TFmParamList");
    new OpenerCentring(*this);
    setWindowTitle("Model Parameters");
    // ParamArray is read from index 1, so parameter i lands on row i - 1. Each pass must add to
    // both lists, or the pairing by row breaks.
    for (int i = 1; i <= ModelDef.numparam; ++i) {
        mLbParamSymbols->addItem(QString::fromStdString(ParamArray[i].symbol));
        mLbParamNames->addItem(QString::fromStdString(ParamArray[i].name));
    }
    // The widest name sets the width of the three columns of both lists.
    int widest = 80;
    for (int row = 0; row < mLbParamNames->count(); ++row)
        widest = std::max(widest, fontMetrics().horizontalAdvance(mLbParamNames->item(row)->text()) + 16);
    const int rowHeight = fontMetrics().height() + 4;
    // Rounds up so that a part-filled column still fits: 10 parameters give (10 + 2) / 3 = 4 rows,
    // 9 give 11 / 3 = 3.
    const int rows = (mLbParamNames->count() + listColumns - 1) / listColumns;
    for (QListWidget* list : {mLbParamSymbols, mLbParamNames}) {
        list->setGridSize(QSize(widest, rowHeight));
        list->setFixedSize(widest * listColumns + 2 * list->frameWidth() + 4, rows * rowHeight + 2 * list->frameWidth() + 4);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    selectRow(0);
    // Choosing in one list chooses the same position in the other.
    connect(mLbParamSymbols, &QListWidget::currentRowChanged, this, &TFmParamList::selectRow);
    connect(mLbParamNames, &QListWidget::currentRowChanged, this, &TFmParamList::selectRow);
    connect(mLbParamSymbols, &QListWidget::itemDoubleClicked, this, &TFmParamList::BtnSelectClick);
    // A double click first makes the item current, and selectRow carries its row to the symbol
    // list, so the slot needs no item passed to it.
    connect(mLbParamNames, &QListWidget::itemDoubleClicked, this, &TFmParamList::BtnSelectClick);

    mRbSymbols->setObjectName("RbSymbols");
    mRbNames->setObjectName("RbNames");
    mRbSymbols->setChecked(true);
    // One connection serves both buttons: as siblings they exclude each other, so choosing symbols
    // unchecks this one and toggled arrives with false.
    connect(mRbNames, &QRadioButton::toggled, this, &TFmParamList::showNames);

    auto* select = new QPushButton("Select", this);
    select->setObjectName("BtnSelect");
    select->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("BtnCancel");
    cancel->setAutoDefault(false);
    connect(select, &QPushButton::clicked, this, &TFmParamList::BtnSelectClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The find box keeps the parameters whose symbol or name holds its text; Return selects.
    mEdFindParameter = new QLineEdit(this);
    mEdFindParameter->setObjectName("EdFindParameter");
    mEdFindParameter->setPlaceholderText("Find a parameter by symbol or name");
    mEdFindParameter->setClearButtonEnabled(true);
    connect(mEdFindParameter, &QLineEdit::textChanged, this, &TFmParamList::filter);

    auto* lists = new QStackedLayout;
    lists->addWidget(mLbParamSymbols);
    lists->addWidget(mLbParamNames);
    auto* bar = new QHBoxLayout;
    bar->addWidget(mRbSymbols);
    bar->addWidget(mRbNames);
    bar->addStretch(1);
    bar->addWidget(select);
    bar->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mEdFindParameter);
    layout->addLayout(lists, 1);
    layout->addLayout(bar);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    showNames(false);
}

void TFmParamList::showNames(bool names)
{
    mLbParamNames->setVisible(names);
    mLbParamSymbols->setVisible(!names);
}

// setCurrentRow emits currentRowChanged, which calls this again. The comparison with the current
// row ends that: picking row 5 in one list sets 5 in the other, and the nested call finds both at
// 5.
void TFmParamList::selectRow(int row)
{
    // currentRowChanged reports -1 when a list has no current item; that must not be passed on to
    // the other list.
    if (row < 0)
        return;
    for (QListWidget* list : {mLbParamSymbols, mLbParamNames}) {
        if (list->currentRow() != row)
            list->setCurrentRow(row);
    }
}

void TFmParamList::filter(const QString& text)
{
    const std::string wanted = text.toStdString();
    int firstShown = -1;
    for (int row = 0; row < mLbParamSymbols->count(); ++row) {
        const bool shown = SeriesChoice::matches(mLbParamSymbols->item(row)->text().toStdString(), wanted)
                           || SeriesChoice::matches(mLbParamNames->item(row)->text().toStdString(), wanted);
        // Rows are hidden, not removed, so row numbers still pair the two lists while a filter is
        // on.
        mLbParamSymbols->item(row)->setHidden(!shown);
        mLbParamNames->item(row)->setHidden(!shown);
        if (shown && firstShown < 0)
            firstShown = row;
    }
    // What "Select" takes is always in sight.
    const QListWidgetItem* current = mLbParamSymbols->currentItem();
    // A current row that is still shown is left alone. With row 7 current, a text that keeps rows
    // 2 and 9 moves the selection to 2, and one that keeps 7 changes nothing.
    if ((!current || current->isHidden()) && firstShown >= 0)
        selectRow(firstShown);
}

void TFmParamList::chooseFor(int slot, const QString& current)
{
    mSlot = slot;
    // Clearing a text left from the last opening runs filter, which may move the selection, so it
    // comes before the caption's parameter is selected.
    mEdFindParameter->clear();
    mEdFindParameter->setFocus();
    const QList<QListWidgetItem*> found = mLbParamSymbols->findItems(current, Qt::MatchExactly);
    // A caption that matches no symbol leaves the selection as it was; if several rows match, the
    // last is taken.
    if (!current.contains("Parameter") && !found.isEmpty())
        selectRow(mLbParamSymbols->row(found.constLast()));
    exec();
}

void TFmParamList::BtnSelectClick()
{
    const QListWidgetItem* item = mLbParamSymbols->currentItem();
    if (!item)
        return;
    const QString symbol = item->text();
    const int index = GetArrayIndex(TArrayKind::akParameter, symbol.toStdString());
    if (mSlot < 1 || mSlot > TFmDisplayData::slotCount) {
        messageService().showMessage(MessageKind::Information,
                                     "There`s a problem with the selection of a parameter", MessageButtons::Ok);
        return;
    }
    // The slot being filled is skipped, so choosing the parameter it already shows is accepted.
    // For slot 2 the captions of 1, 3 and 4 are compared.
    for (int other = 1; other <= TFmDisplayData::slotCount; ++other) {
        if (other != mSlot && mDisplay.slotCaption(other) == symbol) {
            messageService().showMessage(MessageKind::Warning, "That parameter is already displayed",
                                         MessageButtons::Ok);
            return;
        }
    }
    // The slot is filled before accept, so it is up to date when exec returns in chooseFor.
    mDisplay.placeParameter(mSlot, symbol, ParamArray[index].value);
    accept();
}

} // namespace kestrin
