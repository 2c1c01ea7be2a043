// SPDX-License-Identifier: GPL-3.0-or-later
// The state and process grid.
#include "ui/editors/TDataForm.h"

#include "files/MessageService.h"
#include "model/ProgramSettings.h"
#include "ui/editors/StateGridModel.h"
#include "ui/shared/CheckBoxDelegate.h"
#include "ui/shared/ItemEditing.h"
#include "ui/shared/OpenerCentring.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace kestrin {

// Uses one grid window in two ways: ShowStates runs it modally and returns once it is closed,
// while ShowProcess opens it non-modally and returns at once. Each first copies StateArray into
// mSavedStates, which reject writes back and BtnOKClick compares with the stored values. OK passes
// through SaveStates, which commits the open cell editor, checks every text and only then stores
// them. ShowProcess can move the window to another parent, and ShowStates brings it back to mHome.
TDataForm::TDataForm(QWidget* parent)
    : QDialog(parent),
      mHome(parent),
      mModel(new StateGridModel(this)),
      mGrid(new QTableView(this)),
      mBtnOK(new QPushButton("&OK", this)),
      mBtnCancel(new QPushButton("&Cancel", this))
{
    setObjectName("TDataForm");
    new OpenerCentring(*this);
    mBtnOK->setObjectName("BtnOK");
    mBtnOK->setDefault(true);
    mBtnCancel->setObjectName("BtnCancel");
    // Otherwise Cancel would become the default button on taking the focus, and Enter would press
    // it instead of OK.
    mBtnCancel->setAutoDefault(false);
    connect(mBtnOK, &QPushButton::clicked, this, &TDataForm::BtnOKClick);
    connect(mBtnCancel, &QPushButton::clicked, this, &TDataForm::reject);

    mGrid->setObjectName("AdvStringGrid1");
    mGrid->setModel(mModel);
    // The view does not take ownership of a column delegate, so the grid is made its parent. Both
    // flag columns share it.
    auto* checkBoxes = new CheckBoxDelegate(mGrid);
    mGrid->setItemDelegateForColumn(StateGridModel::HoldColumn, checkBoxes);
    mGrid->setItemDelegateForColumn(StateGridModel::ResetColumn, checkBoxes);
    moveDownAfterEnter(*mGrid);
    mGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on any trigger, such as a click or a key press; the model's flags limit it to
    // the state values.
    mGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    mGrid->setGridStyle(Qt::SolidLine);
    mGrid->setStyleSheet("QTableView { gridline-color: silver; }");
    mGrid->verticalHeader()->hide();
    mGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has this one height, which lets sizeToContents multiply it by the row count.
    mGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    mGrid->horizontalHeader()->setHighlightSections(false);
    QFont bold = mGrid->horizontalHeader()->font();
    bold.setBold(true);
    mGrid->horizontalHeader()->setFont(bold);

    auto* top = new QHBoxLayout;
    top->setObjectName("PnlTop");
    top->addWidget(mBtnOK);
    top->addWidget(mBtnCancel);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(mGrid, 1);
}

void TDataForm::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries KeypadModifier, which is masked out so that both keys count
    // as plain Enter. A key press that enterMovesDown handles must not reach QDialog, which would
    // press the default OK button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && enterMovesDown(*mGrid))
        return;
    QDialog::keyPressEvent(event);
}

void TDataForm::ShowStates()
{
    // Passing the window flags keeps this a separate window; setParent without them would turn it
    // into a child widget.
    if (parentWidget() != mHome)
        setParent(mHome, windowFlags());
    // The copy has to be made before the grid opens, because a clicked flag changes StateArray at
    // once.
    mSavedStates = StateArray;
    setWindowTitle("State Variables" + mStatesNote);
    mProcessesShown = false;
    mGrid->setColumnHidden(StateGridModel::HoldColumn, false);
    mGrid->setColumnHidden(StateGridModel::ResetColumn, false);
    mModel->showStates();
    mGrid->setCurrentIndex(mModel->index(0, StateGridModel::ValueColumn));
    sizeToContents();
    // Undoes what ShowProcess did to the two buttons, as the same window serves both views.
    mBtnOK->show();
    mBtnOK->setEnabled(true);
    mBtnCancel->setText("&Cancel");
    mGrid->setFocus();
    exec();
}

void TDataForm::ShowProcess(QWidget* besides)
{
    // A window opened from a modal one must belong to it, or the modal window blocks it.
    if (besides && parentWidget() != besides)
        setParent(besides, windowFlags());
    mSavedStates = StateArray;
    setWindowTitle("Process Variables");
    mProcessesShown = true;
    mGrid->setColumnHidden(StateGridModel::HoldColumn, true);
    mGrid->setColumnHidden(StateGridModel::ResetColumn, true);
    mModel->showProcesses();
    sizeToContents();
    mBtnOK->hide();
    mBtnOK->setEnabled(false);
    mBtnCancel->setText("&Close");
    show();
    // If the window was already open behind another, show() alone would not bring it forward.
    raise();
}

void TDataForm::UpdateProcess()
{
    mModel->refreshProcessValues();
}

void TDataForm::sizeToContents()
{
    mGrid->resizeColumnsToContents();
    // Room for the vertical scroll bar is counted from the start, so that it does not cover the
    // last column when it appears.
    int width = 2 * mGrid->frameWidth() + mGrid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < mModel->columnCount(); ++column) {
        if (!mGrid->isColumnHidden(column))
            width += mGrid->columnWidth(column);
    }
    const int height = mGrid->horizontalHeader()->sizeHint().height() + 2 * mGrid->frameWidth()
                       + mModel->rowCount() * mGrid->verticalHeader()->defaultSectionSize();
    mGrid->setMinimumWidth(width);
    const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    // The window takes at most four fifths of the usable screen height: 800 of 1000 pixels. Rows
    // beyond that are reached by scrolling.
    const int available = screen ? screen->availableGeometry().height() * 4 / 5 : 700;
    const QMargins margins = layout()->contentsMargins();
    resize(width + margins.left() + margins.right(),
           std::min(height + mBtnCancel->sizeHint().height() + layout()->spacing() + margins.top() + margins.bottom(),
                    available));
}

bool TDataForm::SaveStates()
{
    // Text still in an open cell editor is not in the model yet and would otherwise be missed by
    // the check and the store.
    commitOpenEditor(*mGrid);
    // Every value is checked before any is stored, so a typing error leaves StateArray whole.
    if (const std::optional<int> row = mModel->firstInvalidRow()) {
        // The cursor goes to the first bad value before the message appears, so the user returns
        // to the cell to correct.
        mGrid->setCurrentIndex(mModel->index(*row, StateGridModel::ValueColumn));
        mGrid->setFocus();
        const Tstatevariable& state = StateArray[*row + 1];
        messageService().showMessage(MessageKind::Error,
                                     "The value of state variable " + state.symbol + " (" + state.name + "), \""
                                         + mModel->valueText(*row).toStdString()
                                         + "\", is not a number. No state variable value was stored.",
                                     MessageButtons::Ok);
        return false;
    }
    mModel->storeValues();
    return true;
}

void TDataForm::ClearGrid()
{
    mModel->clear();
}

void TDataForm::BtnOKClick()
{
    if (!SaveStates())
        return; // the window stays open on the value to correct
    ClearGrid();
    // Both flags are set on every OK, even when no value has changed.
    ParamsChanged = true;
    OutputReady = false;
    bool edited = false;
    // Only values are compared, so a changed hold or reset flag alone does not emit valuesEdited.
    for (int i = 1; i <= ModelDef.numstate; ++i)
        edited = edited || StateArray[i].value != mSavedStates[i].value;
    accept();
    // Emitted after accept(), so directly connected slots run with the window already hidden but
    // before exec() has returned to ShowStates.
    if (edited)
        emit valuesEdited();
}

void TDataForm::reject()
{
    // The flags were stored as they were clicked; the saved states undo them too.
    StateArray = mSavedStates;
    ClearGrid();
    // The base call comes last, so the states are already restored when the dialog reports that it
    // has finished.
    QDialog::reject();
}

} // namespace kestrin
