// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter editor.
#include "ui/editors/TFmParameter.h"

#include "engine/ProcessCalculation.h"
#include "files/FileText.h"
#include "files/MessageService.h"
#include "model/ProgramSettings.h"
#include "model/catalogue.h"
#include "model/stypes.h"
#include "ui/editors/ParameterTableModel.h"
#include "ui/editors/TDataForm.h"
#include "ui/editors/TabFlow.h"
#include "ui/editors/TqorPageControl.h"
#include "ui/editors/TqorTabSheet.h"
#include "ui/shared/ItemEditing.h"
#include "ui/shared/NumberText.h"
#include "ui/shared/OpenerCentring.h"
#include "ui/shared/ParameterFindBox.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace kestrin {

namespace {

// Lets the user edit the values in ParamArray, one page per process that has parameters, and
// recompute the processes from them. Text typed in the grids stays in the page models until
// updateparams checks all of it and stores it; FormShow then recomputes and refills labels and
// grids from the stored values. "Update processes" and "Show all processes" go through
// UpdateProcesses, which asks first, while OK stores without asking and closes. mPages runs
// parallel to the page control's own list, so one index serves both.
struct TabColours {
    QColor fill;
    QColor text;
};

// The tab colours of the process categories; other categories keep the page's defaults.
std::optional<TabColours> categoryColours(int proctype)
{
    switch (proctype) {
    case 0:
        return TabColours{QColor(0, 128, 0), Qt::white};
    case 1:
        return TabColours{QColor(0, 128, 128), Qt::white};
    case 2:
        return TabColours{QColor(128, 0, 0), Qt::white};
    case 3:
        return TabColours{QColor(0, 0, 128), Qt::white};
    case 4:
        // This fill is light, so it takes black text where the darker ones take white.
        return TabColours{QColor(192, 192, 192), Qt::black};
    }
    return std::nullopt;
}

QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

// A width of 17.5 times the font's point size, the width of the tabs and of the table columns.
int standardWidth(const QFont& font)
{
    // QFontInfo reports the point size of the font really in use, even when the font was set in
    // pixels and QFont itself would give -1. A 9 point font gives 17.5 * 9 = 157.5, rounded to 158
    // pixels.
    return static_cast<int>(std::lround(17.5 * QFontInfo(font).pointSizeF()));
}

} // namespace

TFmParameter::TFmParameter(QWidget* parent) : QDialog(parent), mPageControl(new TqorPageControl(this))
{
    setObjectName("TFmParameter");
    new OpenerCentring(*this);
    setWindowTitle("Parameters");
    // The pages come before the sizing at the end, which reads the tab width that buildPages sets.
    buildPages();

    auto* bottom = new QWidget(this);
    bottom->setObjectName("PlBottom");
    auto* update = new QPushButton("&Update processes", bottom);
    update->setObjectName("BtnUpdateProc");
    auto* showAll = new QPushButton("&Show all processes", bottom);
    showAll->setObjectName("BtnShowAllProcess");
    auto* ok = new QPushButton("&OK", bottom);
    ok->setObjectName("BtnOK");
    ok->setDefault(true);
    mBtnClose = new QPushButton("&Cancel", bottom);
    mBtnClose->setObjectName("BtnClose");
    // Buttons in a dialog are auto-default unless told otherwise, and would take over Enter on
    // getting the focus. With this off, Enter stays with OK.
    for (QPushButton* button : {update, showAll, mBtnClose})
        button->setAutoDefault(false);
    connect(update, &QPushButton::clicked, this, &TFmParameter::BtnUpdateProcClick);
    connect(showAll, &QPushButton::clicked, this, &TFmParameter::BtnShowAllProcessClick);
    connect(ok, &QPushButton::clicked, this, &TFmParameter::BtnOKClick);
    // Connected to the override, so that this button also hides the state window, as Escape does.
    connect(mBtnClose, &QPushButton::clicked, this, &TFmParameter::reject);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(update);
    bottomLayout->addWidget(showAll);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(ok);
    bottomLayout->addWidget(mBtnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new ParameterFindBox([this](const QString& text) { return findParameter(text); }, this));
    layout->addWidget(mPageControl, 1);
    layout->addWidget(bottom);
    // Wide enough for seven tabs a row, which puts the 53 pages into eight rows.
    const int tabWidth = mPageControl->tabs().tabWidth();
    // TabFlow divides its width by the tab width and drops the remainder, so a single pixel short
    // of seven tabs would give six a row. With tabs of 158 and margins of 11 pixels the window is
    // 1106 + 22 + 2 = 1130 wide.
    resize(7 * tabWidth + 2 * layout->contentsMargins().left() + 2, 640);
}

void TFmParameter::buildPages()
{
    const int columnWidth = standardWidth(font());
    mPageControl->tabs().setTabWidth(columnWidth);
    // The entries up to numstate are skipped, so the first one looked at is numstate + 1, whose
    // sheet would be named Ts1.
    for (int p = ModelDef.numstate + 1; p <= ModelDef.numprocess; ++p) {
        const Tprocessvariable& process = ProcessArray[p];
        if (process.parameters <= 0)
            continue;
        // The names follow the process entries, with gaps where a process has no parameters.
        auto* sheet = new TqorTabSheet("Ts" + QString::number(p - ModelDef.numstate));
        sheet->setCaption(qText(process.name));
        sheet->symbolLabel().setText(qText(process.symbol));
        sheet->unitsLabel().setText(qText(process.units));
        if (const auto colours = categoryColours(process.proctype)) {
            sheet->setTabColor(colours->fill);
            sheet->setTabFontColor(colours->text);
        }
        // The model starts one past ParamBase(p) and covers as many entries of ParamArray as the
        // process has parameters.
        auto* model = new ParameterTableModel(ParamBase(p) + 1, process.parameters, sheet);
        QTableView& grid = sheet->grid();
        grid.setModel(model);
        grid.horizontalHeader()->setDefaultSectionSize(columnWidth);
        // Columns are first fitted to their contents and then widened to the standard width where
        // they fall short, so long texts keep the room they need.
        grid.resizeColumnsToContents();
        for (int column = 0; column < ParameterTableModel::ColumnCount; ++column)
            grid.setColumnWidth(column, std::max(grid.columnWidth(column), columnWidth));
        // Row 0 exists because processes without parameters were skipped above.
        grid.setCurrentIndex(model->index(0, ParameterTableModel::ValueColumn));
        moveDownAfterEnter(grid);
        // The sheet goes into the page control and into mPages in the same pass, which keeps their
        // indexes equal. selectValue and updateparams rely on this, so moving a page with
        // setPageIndex alone would make them pick the wrong one.
        mPageControl->addPage(sheet);
        mPages.push_back({p, sheet, model});
    }
}

// Keeps a plain Enter from reaching QDialog, which would press OK, when the active grid uses it to
// move down. The keypad's Enter carries KeypadModifier, so that modifier is masked out before the
// test for no modifiers. The index test comes first because page() cannot take the -1 of an empty
// page control.
void TFmParameter::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && mPageControl->activePageIndex() >= 0
        && enterMovesDown(mPageControl->page(mPageControl->activePageIndex()).grid()))
        return;
    QDialog::keyPressEvent(event);
}

int TFmParameter::showEditor()
{
    // Runs before exec, so its warnings come up before the window does.
    FormShow();
    return exec();
}

void TFmParameter::readParameterFile()
{
    // Cleared first, so that a missing or unreadable file does not leave the values of an earlier
    // one in place.
    mFileValues.reset();
    if (!ParamFileName.empty()) {
        try {
            mFileValues = parseParamFile(readFileText(ParamFileName), ParamFileName, ModelDef.numstate,
                                         ModelDef.numparam);
        } catch (const std::exception&) {
            // Without a readable file there is nothing to compare with: no value is bold.
        }
    }
    // The models are handed the address of the values inside mFileValues, or null. This must
    // follow each reset or new reading, whichever way it went.
    for (const Page& page : mPages)
        page.model->setFileValues(mFileValues ? &*mFileValues : nullptr);
}

void TFmParameter::FormShow(bool fromUpdate)
{
    // After an update this block is skipped: the warning stays given, the button keeps its "Close"
    // caption, the search goes on from its last match and the file is not read again.
    if (!fromUpdate) {
        mWarnedFlag = false;
        mBtnClose->setText("&Cancel");
        mLastFound.reset();
        readParameterFile();
    }
    setWindowTitle(qText("Parameters - File: " + ParamFileName));
    if (DriverFileName.empty()) {
        messageService().showMessage(MessageKind::Warning, "No Driver File. Process values will not be calculated.",
                                     MessageButtons::Ok);
    } else if (!NewParamFile && !NewDriverFile) {
        // A failure of any type ends in a warning, so the window still opens and the user can
        // correct the parameter.
        try {
            CalculateProcesses(DriverFileName, CalcTime);
        } catch (...) {
            messageService().showMessage(MessageKind::Warning,
                                         "Invalid Parameter. Process values will not be calculated.",
                                         MessageButtons::Ok);
        }
    }
    // Runs even when nothing was calculated; the labels then show what ProcessArray already holds.
    // The grids go back to the stored values, so typed text must have been stored before this
    // point.
    for (const Page& page : mPages) {
        page.sheet->valueLabel().setText(toQString(formatGeneral(ProcessArray[page.process].value, 5)));
        page.model->showStoredValues();
    }
}

bool TFmParameter::updateparams()
{
    // Text in a cell editor that is still open has not reached the model yet, and would be missed
    // by the check and the storing below.
    for (const Page& page : mPages)
        commitOpenEditor(page.sheet->grid());
    // Every value is checked before any is stored, so a typing error leaves ParamArray whole.
    for (std::size_t i = 0; i < mPages.size(); ++i) {
        const ParameterTableModel& model = *mPages[i].model;
        if (const std::optional<int> row = model.firstInvalidRow()) {
            // The cell is selected and given the focus before the message, so the user is back on
            // it when the message closes.
            selectValue({static_cast<int>(i), *row}, true);
            const Tparamvariable& parameter = ParamArray[model.parameterIndex(*row)];
            messageService().showMessage(MessageKind::Error,
                                         "The value of parameter " + parameter.symbol + " (" + parameter.name
                                             + "), \"" + model.valueText(*row).toStdString()
                                             + "\", is not a number. No parameter value was stored.",
                                         MessageButtons::Ok);
            return false;
        }
    }
    for (const Page& page : mPages)
        page.model->storeValues();
    // Set on every successful store, even if no value differs from before.
    ParamsChanged = true;
    return true;
}

bool TFmParameter::UpdateProcesses()
{
    // Declining leaves the flag unset, so the next attempt asks again. Once accepted, it stays set
    // until the next ordinary opening, even if updateparams then rejects a value.
    if (!mWarnedFlag) {
        if (messageService().showMessage(MessageKind::Warning,
                                         "Previous parameter values will be lost if you proceed. Continue?",
                                         MessageButtons::OkCancel)
            != MessageAnswer::Ok)
            return false;
        // Values are stored from now on; leaving the editor cannot take them back.
        mBtnClose->setText("&Close");
        mWarnedFlag = true;
    }
    if (!updateparams())
        return false;
    // Must come after updateparams, because it overwrites the grids with the stored values.
    FormShow(true);
    // The state window is null until attachStateGrid was called, and is refreshed only while it is
    // in sight and showing processes.
    if (mStateGrid && mStateGrid->isVisible() && mStateGrid->processesShown())
        mStateGrid->UpdateProcess();
    return true;
}

void TFmParameter::BtnUpdateProcClick()
{
    // The result is not needed: the user has either declined or already seen the message about the
    // wrong value.
    UpdateProcesses();
}

void TFmParameter::BtnShowAllProcessClick()
{
    // The order matters: the state window opens only after the values were stored, not after a
    // refusal.
    if (UpdateProcesses() && mStateGrid)
        mStateGrid->ShowProcess(this);
}

// Stores without the question that UpdateProcesses asks, and does not recompute the processes.
void TFmParameter::BtnOKClick()
{
    if (!updateparams())
        return; // the window stays open on the cell to correct
    hideStateGrid();
    accept();
}

// Nothing is restored here: values stored by an earlier update stay in ParamArray, and text not
// yet stored is replaced when the next opening calls FormShow.
void TFmParameter::reject()
{
    hideStateGrid();
    QDialog::reject();
}

void TFmParameter::hideStateGrid()
{
    if (mStateGrid && mStateGrid->isVisible())
        mStateGrid->hide();
}

void TFmParameter::selectValue(const Found& cell, bool focusGrid)
{
    const Page& page = mPages.at(static_cast<std::size_t>(cell.page));
    // The page is brought to the front first, since a grid on a hidden page could not take the
    // focus right away.
    mPageControl->setActivePageIndex(cell.page);
    QTableView& grid = page.sheet->grid();
    grid.setCurrentIndex(page.model->index(cell.row, ParameterTableModel::ValueColumn));
    if (focusGrid)
        grid.setFocus();
}

bool TFmParameter::findParameter(const QString& text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return false;
    // Parameters whose symbol or name is the text, then those that hold it, in page order.
    std::vector<Found> exact;
    std::vector<Found> partial;
    for (std::size_t i = 0; i < mPages.size(); ++i) {
        const ParameterTableModel& model = *mPages[i].model;
        for (int row = 0; row < model.rowCount(); ++row) {
            const Tparamvariable& parameter = ParamArray[model.parameterIndex(row)];
            const QString symbol = qText(parameter.symbol);
            const QString name = qText(parameter.name);
            const Found cell{static_cast<int>(i), row};
            // A parameter that matches exactly is not tested for holding the text, so it cannot be
            // listed twice.
            if (symbol.compare(wanted, Qt::CaseInsensitive) == 0 || name.compare(wanted, Qt::CaseInsensitive) == 0)
                exact.push_back(cell);
            else if (symbol.contains(wanted, Qt::CaseInsensitive) || name.contains(wanted, Qt::CaseInsensitive))
                partial.push_back(cell);
        }
    }
    exact.insert(exact.end(), partial.begin(), partial.end());
    if (exact.empty())
        return false;
    // Finding again moves on to the next match.
    auto next = exact.begin();
    // With matches A, B and C, a last find of B leads to C, and C leads back to A. A last find
    // that is not among the matches, as after a change of text, also starts at A. A single match
    // is selected again each time.
    if (mLastFound) {
        const auto last = std::find(exact.begin(), exact.end(), *mLastFound);
        if (last != exact.end() && std::next(last) != exact.end())
            next = std::next(last);
    }
    mLastFound = *next;
    selectValue(*next, false); // the focus stays in the find box, so Enter finds the next one
    return true;
}

} // namespace kestrin
