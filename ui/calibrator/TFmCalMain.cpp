// SPDX-License-Identifier: GPL-3.0-or-later
// The calibrator's main window.
#include "ui/calibrator/TFmCalMain.h"

#include "calibrator/BatchFile.h"
#include "calibrator/BatchParamFiles.h"
#include "calibrator/CalibrationSummary.h"
#include "calibrator/EveryMeasurementFit.h"
#include "calibrator/CalibrationRun.h"
#include "calibrator/SimulatedAndMeasured.h"
#include "engine/ModelStartUp.h"
#include "files/FileRoles.h"
#include "files/ParamFile.h"
#include "files/MessageService.h"
#include "model/calculate.h"
#include "model/catalogue.h"
#include "model/stypes.h"
#include "ui/calibrator/CalibrationWatch.h"
#include "ui/calibrator/TDlgWithUncertainty.h"
#include "ui/calibrator/TFmCalHistory.h"
#include "ui/calibrator/TFmSimMeasured.h"
#include "ui/calibrator/TFrCalData.h"
#include "ui/ensemble/FitRunner.h"
#include "ui/ensemble/TFmFitRun.h"
#include "ui/runner/EnsembleOpener.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/ClickableLabel.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/MenuItems.h"
#include "ui/shared/NumberText.h"
#include "ui/shared/TFmAbout.h"
#include "ui/shared/TFmProgress.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace kestrin {

namespace {

// "All Files" is "*", not "*.*", which here would hide every name without a dot.
const FileDialogSetup kOpenBatchFile{
    FileDialogSetup::Mode::Open, "Choose Batch File", "bch", {"Batch File (*.bch)", "All Files (*)"}};
const FileDialogSetup kOpenMeasFile{
    FileDialogSetup::Mode::Open, "Choose Measured Data File", "dat", {"Measured Data File (*.dat)", "All Files (*)"}};
const FileDialogSetup kSaveOutput{FileDialogSetup::Mode::Save,
                                  "Save Calibration Output File as",
                                  "cal",
                                  {"Calibration Output Files (*.cal)", "All Files (*)"}};
const FileDialogSetup kOpenCalSet{FileDialogSetup::Mode::Open,
                                  "Choose Calibration Set File",
                                  "cst",
                                  {"Calibration Set Files (*.cst)", "All Files (*)"}};
const FileDialogSetup kSaveCalSet{FileDialogSetup::Mode::Save,
                                  "Save Calibration Set File",
                                  "cst",
                                  {"Calibration Set Files (*.cst)", "All Files (*)"}};
const FileDialogSetup kSaveParams{FileDialogSetup::Mode::Save,
                                  "Save Parameters As",
                                  "par",
                                  {"Parameter Files (*.par)", "All Files (*)"}};

// The summary box's height in lines: a few while no table of statistics is shown, and as many
// as the table needs after a run, up to a height that leaves the grid room.
constexpr int kSummaryLines = 5;
constexpr int kSummaryLinesAtMost = 20;

// Reads the bytes as UTF-8, which is also what toStdString writes, so a name taken from an edit
// and shown again comes back unchanged.
QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Keeps the order of the texts, so an item's index in a box is its index in the grid's list.
QStringList qTexts(const std::vector<std::string>& texts)
{
    QStringList result;
    result.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts)
        result << qText(text);
    return result;
}

// Shows the choice in the box, or nothing. Showing is no choice of the user's and starts no
// handler.
void showChoice(QComboBox* box, const std::optional<std::string>& chosen)
{
    const QSignalBlocker quiet(box);
    // findText gives -1 for a text that is not in the list, so such a choice shows as an empty
    // box, just as no choice does. MatchFixedString alone ignores case; the second flag keeps
    // apart symbols that differ only in case.
    box->setCurrentIndex(chosen ? box->findText(qText(*chosen), Qt::MatchFixedString | Qt::MatchCaseSensitive) : -1);
}

// "Foliar carbon (g C m-2)": what a state's or parameter's symbol stands for; empty for the blank.
QString symbolMeaning(TArrayKind kind, const std::string& symbol)
{
    if (isNoChoice(symbol))
        return {};
    const int index = GetArrayIndex(kind, symbol);
    const std::string& name = kind == TArrayKind::akState ? StateArray[index].name : ParamArray[index].name;
    const std::string& units = kind == TArrayKind::akState ? StateArray[index].units : ParamArray[index].units;
    return qText(name) + (units.empty() ? QString() : " (" + qText(units) + ")");
}

// Fills the box anew when its items changed since `revision`, each item's tooltip saying what
// it stands for, then shows its choice, which the box's own tooltip names.
void showBox(QComboBox* box, const GridBox& shown, std::uint64_t& revision, TArrayKind kind)
{
    if (revision != shown.revision) {
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(qTexts(shown.items));
        for (int i = 0; i < box->count(); ++i)
            box->setItemData(i, symbolMeaning(kind, shown.items[static_cast<std::size_t>(i)]), Qt::ToolTipRole);
        revision = shown.revision;
    }
    showChoice(box, shown.chosen);
    box->setToolTip(shown.chosen ? symbolMeaning(kind, *shown.chosen) : QString());
}

// The grid row a box or edit belongs to, kept on the control itself as its "tag" property. Rows
// count from 1; a control without the property would give 0, which is no row.
int rowOf(const QObject* control)
{
    return control->property("tag").toInt();
}

} // namespace

TFmCalMain::TFmCalMain(DialogService& dialogs) : mDialogs(dialogs), mEnsembleProgram(EnsembleProcess::programBeside())
{
    setObjectName("TFmCalMain");
    setWindowTitle("Quillon");
    // FormCreate: the catalogue first, since the grid's lists are made of its symbols.
    startModel();
    mGrid = std::make_unique<CalibrationGrid>(CalibrationGrid::fromCatalogue());

    buildControls();
    buildMenus();
    connectGrid();
    mSimMeasured = new TFmSimMeasured(mDialogs, this);
    refreshSimMeasured();
    resize(702, 505);
}

// A box that has the focus when the window goes finishes its editing as it is destroyed, after
// this window's own members are gone: its handlers must not run then.
TFmCalMain::~TFmCalMain()
{
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->disconnect(this);
}

void TFmCalMain::buildControls()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);

    auto* fileInfo = new QWidget(central);
    fileInfo->setObjectName("PnFileInfo");
    const auto fileRow = [fileInfo](const char* caption, const char* labelName, const char* hint,
                                    const char* editName) {
        auto* label = new ClickableLabel(caption, fileInfo);
        label->setObjectName(labelName);
        label->setToolTip(hint);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        auto* edit = new QLineEdit(fileInfo);
        edit->setObjectName(editName);
        label->setBuddy(edit);
        return std::pair{label, edit};
    };
    auto [batchLabel, batchEdit] =
        fileRow("&Batch File", "LblBatchFilec", "Batch File to use for testing parameters", "EdBatchFilec");
    auto [measLabel, measEdit] =
        fileRow("&Measured Data", "LblMeasFile", "Measured data file: the values the treatments are compared with",
                "EdMeasFile");
    auto [outputLabel, outputEdit] = fileRow("Calibration &Output", "LblOutputFile",
                                             "Calibration log file: one line per parameter update", "EdOutputFile");
    mEdBatchFilec = batchEdit;
    mEdMeasFile = measEdit;
    mEdOutputFile = outputEdit;

    // Not "Calibration Output", the caption of the log's row: this is what the treatments' own
    // output files keep.
    auto* outputInfo = new QGroupBox("Treatment Output", fileInfo);
    outputInfo->setObjectName("RgOutputInfo");
    mBriefItem = new QRadioButton("Brief Output (last year only)", outputInfo);
    auto* fullItem = new QRadioButton("Full Output (all years)", outputInfo);
    mBriefItem->setChecked(true);
    auto* outputLayout = new QVBoxLayout(outputInfo);
    outputLayout->setContentsMargins(8, 4, 8, 4);
    outputLayout->setSpacing(2);
    outputLayout->addWidget(mBriefItem);
    outputLayout->addWidget(fullItem);
    connect(mBriefItem, &QRadioButton::toggled, this, &TFmCalMain::RgOutputInfoClick);

    mBtnRunCal = new QPushButton("&Run", fileInfo);
    mBtnRunCal->setObjectName("btnRunCal");
    mBtnRunCal->setEnabled(false);
    mBtnCloseCal = new QPushButton("&Close", fileInfo);
    mBtnCloseCal->setObjectName("btnCloseCal");
    for (QPushButton* button : {mBtnRunCal, mBtnCloseCal}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(80);
    }
    connect(mBtnRunCal, &QPushButton::clicked, this, &TFmCalMain::btnRunCalClick);
    connect(mBtnCloseCal, &QPushButton::clicked, this, &TFmCalMain::btnCloseCalClick);

    auto* files = new QGridLayout;
    files->setVerticalSpacing(4);
    files->addWidget(batchLabel, 0, 0);
    files->addWidget(batchEdit, 0, 1);
    files->addWidget(measLabel, 1, 0);
    files->addWidget(measEdit, 1, 1);
    files->addWidget(outputLabel, 2, 0);
    files->addWidget(outputEdit, 2, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(mBtnRunCal);
    buttons->addWidget(mBtnCloseCal);
    auto* top = new QHBoxLayout(fileInfo);
    top->setContentsMargins(10, 8, 10, 4);
    top->addLayout(files, 1);
    top->addSpacing(6);
    top->addWidget(outputInfo);
    top->addLayout(buttons);

    connect(batchLabel, &ClickableLabel::clicked, this, [this] { EdBatchFilecExit(NameSource::Dialog); });
    connect(measLabel, &ClickableLabel::clicked, this, [this] { ChooseMeasFile(NameSource::Dialog); });
    connect(outputLabel, &ClickableLabel::clicked, this, [this] { ChooseOutputFile(NameSource::Dialog); });
    // Leaving an edit and Enter in it both take its text.
    connect(batchEdit, &QLineEdit::editingFinished, this, [this] { EdBatchFilecExit(NameSource::Box); });
    connect(measEdit, &QLineEdit::editingFinished, this, [this] { ChooseMeasFile(NameSource::Box); });
    connect(outputEdit, &QLineEdit::editingFinished, this, [this] { ChooseOutputFile(NameSource::Box); });

    mFrCalData = new TFrCalData(ModelDef.numstate, central);

    // The headings stand centred over the grid's columns, which have fixed places.
    auto* headings = new QWidget(central);
    headings->setObjectName("PnColumnHeadings");
    const struct {
        const char* caption;
        int left;
        int width;
    } columns[] = {{"Treatment", TFrCalData::treatmentLeft, TFrCalData::treatmentWidth},
                   {"State Variable", TFrCalData::stateLeft, TFrCalData::boxWidth},
                   {"Parameter", TFrCalData::parameterLeft, TFrCalData::boxWidth},
                   {"Alpha", TFrCalData::alphaLeft, TFrCalData::boxWidth},
                   {"Beta", TFrCalData::betaLeft, TFrCalData::boxWidth}};
    int headingHeight = 0;
    for (const auto& column : columns) {
        auto* label = new QLabel(column.caption, headings);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->adjustSize();
        const int centre = mFrCalData->frameWidth() + column.left + column.width / 2;
        label->move(centre - label->width() / 2, 2);
        headingHeight = std::max(headingHeight, label->height() + 4);
    }
    headings->setFixedHeight(headingHeight);

    // What the last calibration came to, and the notes before one starts.
    mMeRunSummary = new QPlainTextEdit(central);
    mMeRunSummary->setObjectName("MeRunSummary");
    mMeRunSummary->setReadOnly(true);
    mMeRunSummary->setPlaceholderText("No calibration run yet.");
    // Fixed pitch and unwrapped, so that the table of fit statistics at its end stands in
    // columns; the box scrolls sideways rather than breaking a row.
    mMeRunSummary->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mMeRunSummary->setLineWrapMode(QPlainTextEdit::NoWrap);
    mMeRunSummary->setMinimumHeight(summaryHeight(2));

    // The summary and the grid share the window's height; the user may drag the handle between.
    mSplitter = new QSplitter(Qt::Vertical, central);
    mSplitter->setObjectName("SpSummaryGrid");
    mSplitter->setChildrenCollapsible(false);
    auto* summaryPane = new QWidget(mSplitter);
    auto* summaryRow = new QHBoxLayout(summaryPane);
    summaryRow->setContentsMargins(10, 2, 10, 6);
    summaryRow->addWidget(mMeRunSummary);
    auto* gridPane = new QWidget(mSplitter);
    auto* gridColumn = new QVBoxLayout;
    gridColumn->setSpacing(0);
    gridColumn->addWidget(headings);
    gridColumn->addWidget(mFrCalData, 1);
    auto* centred = new QHBoxLayout(gridPane);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addLayout(gridColumn);
    centred->addStretch(1);
    mSplitter->addWidget(summaryPane);
    mSplitter->addWidget(gridPane);
    mSplitter->setStretchFactor(1, 1);
    mSplitter->setSizes({summaryHeight(kSummaryLines) + 8, 10000});

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fileInfo);
    layout->addWidget(mSplitter, 1);
}

int TFmCalMain::summaryHeight(int lines) const
{
    return mMeRunSummary->fontMetrics().lineSpacing() * lines + 2 * mMeRunSummary->frameWidth()
           + static_cast<int>(mMeRunSummary->document()->documentMargin() * 2) + 4;
}

void TFmCalMain::showSummary(const QString& text)
{
    mMeRunSummary->setPlainText(text);
    // The box grows to hold the table of statistics, as far as the grid can spare, and the
    // grid keeps what the user gave it once the box holds no more than a few lines again.
    const int lines = std::clamp(static_cast<int>(text.count('\n')) + 2, kSummaryLines, kSummaryLinesAtMost);
    const QList<int> sizes = mSplitter->sizes();
    const int wanted = summaryHeight(lines) + 8;
    if (sizes.size() == 2 && sizes[0] < wanted) {
        const int total = sizes[0] + sizes[1];
        const int summary = std::min(wanted, std::max(sizes[0], total * 2 / 3));
        mSplitter->setSizes({summary, total - summary});
    }
}

void TFmCalMain::buildMenus()
{
    QMenu* file = menuBar()->addMenu("&File");
    addMenuItem(this, file, "&Open Calibration Set...", "MIOpenCalSet", &TFmCalMain::ChooseCalSetFile);
    addMenuItem(this, file, "&Save Calibration Set...", "MISaveCalSet", [this] { SaveCalSetFile(); });
    file->addSeparator();
    addMenuItem(this, file, "&Exit", "MIExit", &TFmCalMain::btnCloseCalClick);

    QMenu* loop = menuBar()->addMenu("&Loop");
    auto* loopKind = new QActionGroup(this);
    mMINoLoop = addMenuItem(this, loop, "&No Loop", "MINoLoop", &TFmCalMain::MINoLoopClick);
    mMILoopCont = addMenuItem(this, loop, "Loop &Continuously...", "MILoopCont", &TFmCalMain::MILoopContClick);
    for (QAction* item : {mMINoLoop, mMILoopCont}) {
        item->setCheckable(true);
        loopKind->addAction(item);
    }
    mMINoLoop->setChecked(true);

    // Alt+C is the Close button's, Alt+A the About menu's and Alt+L the Loop menu's.
    QMenu* calibration = menuBar()->addMenu("Calibra&tion");
    mMISimMeasured = addMenuItem(this, calibration, "&Simulated and Measured...", "MISimMeasured", &TFmCalMain::MISimMeasuredClick);
    mMISaveParamsAs = addMenuItem(this, calibration, "Save &Parameters As...", "MISaveParamsAs", [this] { MISaveParamsAsClick(); });
    // Saving needs the parameters a calibration reached.
    mMISaveParamsAs->setEnabled(false);
    calibration->addSeparator();
    addMenuItem(this, calibration, "With &Uncertainty...", "MIWithUncertainty", &TFmCalMain::MIWithUncertaintyClick);

    QMenu* history = menuBar()->addMenu("&History");
    addMenuItem(this, history, "Calibration &History...", "MIHistory", &TFmCalMain::MIHistoryClick);

    // Alt+H is the History menu's.
    QAction* help = menuBar()->addAction("H&elp");
    help->setObjectName("MIHelp");
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAction::triggered, this, &TFmCalMain::MIHelpClick);

    QAction* about = menuBar()->addAction("&About");
    about->setObjectName("About1");
    connect(about, &QAction::triggered, this, &TFmCalMain::About1Click);
}

void TFmCalMain::connectGrid()
{
    // The frame's rows are numbered from 1 to rowCount, as are the rows of the grid's bookkeeping.
    for (int i = 1; i <= mFrCalData->rowCount(); ++i) {
        const CalGridRow& row = mFrCalData->row(i);
        {
            // Filling an empty box makes its first item current; the signals of that are held
            // back, and showGrid then sets the box to the grid's real choice.
            const QSignalBlocker quiet(row.treatment);
            row.treatment->addItems(qTexts(mGrid->treatmentNumbers()));
        }
        // Only the user's choices start the handlers, not the lists' refilling.
        QComboBox* treatment = row.treatment;
        QComboBox* state = row.state;
        QComboBox* parameter = row.parameter;
        // The handlers capture the box itself, not `row`, which is a reference that ends with this
        // pass of the loop. The row number is read back from the box by rowOf.
        connect(treatment, &QComboBox::activated, this, [this, treatment] { UpdateTreatments(treatment); });
        connect(state, &QComboBox::activated, this, [this, state] { UpdateStates(state); });
        connect(parameter, &QComboBox::activated, this, [this, parameter] { UpdateParameters(parameter); });
        // Enter takes the gain; so does leaving the edit, every time (Qt's editingFinished
        // would skip a second leaving of a text it has already refused).
        for (QLineEdit* edit : {row.alpha, row.beta})
            connect(edit, &QLineEdit::returnPressed, this, [this, edit] { StoreAlphaBeta(edit); });
    }
    connect(mFrCalData, &TFrCalData::gainEditLeft, this, &TFmCalMain::StoreAlphaBeta);
    // One slot more than there are rows, so that a row's number is its index: 6 rows need 7 slots,
    // and slot 0 is unused. With 0 as the start value, showBox fills a box as soon as its list has
    // any other revision.
    mStateRevisions.assign(static_cast<std::size_t>(mFrCalData->rowCount()) + 1, 0);
    mParamRevisions = mStateRevisions;
    showGrid();
}

// The loop options window reads and changes the loop choice through these two functions. They hold
// `this`, so they must not be called once this window is gone.
void TFmCalMain::attachPartners(const CalMainPartners& partners)
{
    mPartners = partners;
    mPartners.loopOptions->attachCalibrator([this] { return mLoop; },
                                            [this](const LoopChoice& choice) { setLoopChoice(choice); });
}

void TFmCalMain::showEvent(QShowEvent* event)
{
    // FormShow: the runs the calibrator starts show nothing of their own.
    mPartners.main->setInteractive(false);
    QMainWindow::showEvent(event);
}

void TFmCalMain::closeEvent(QCloseEvent* event)
{
    // The calibration's loop lives inside the Run command; the window must outlast it.
    if (mRunning || !mayClose()) {
        event->ignore();
        return;
    }
    // Exit ends the program: no window of the calibrator's stays open after it.
    mSimMeasured->close();
    if (mPartners.history)
        mPartners.history->close();
    QMainWindow::closeEvent(event);
}

bool TFmCalMain::mayClose()
{
    // "Exit", Close and the title bar's close box all come here, so none drops unsaved work. A
    // gain still being typed counts as an edit, as leaving its box would make it one.
    if (!takePendingGains())
        return false;
    const auto askToSave = [](const char* question, const std::function<bool()>& save) {
        const MessageAnswer answer =
            messageService().showMessage(MessageKind::Confirmation, question, MessageButtons::YesNoCancel);
        return answer == MessageAnswer::No || (answer == MessageAnswer::Yes && save());
    };
    if (mSetEdited && !askToSave("Save calibration set before exiting?", [this] { return SaveCalSetFile(); }))
        return false;
    if (mReachedUnsaved
        && !askToSave("Save the parameters the calibration reached before exiting?",
                      [this] { return MISaveParamsAsClick(); }))
        return false;
    if (mFitRunner && mFitRunner->running()
        && messageService().showMessage(
               MessageKind::Confirmation,
               "The calibration with uncertainty in " + mFitRunner->folder().toStdString()
                   + " is still running. Stop it and exit? The generations done are kept, and ostrel-ensemble "
                     "run goes on from there.",
               MessageButtons::YesNo)
               != MessageAnswer::Yes)
        return false;
    return true;
}

// --- the three files

QString TFmCalMain::dialogStartName(const std::string& name) const
{
    // Once a batch file is named, the dialogs open in its folder.
    if (mLastFolder == "none")
        return qText(name);
    // Keeps only the file's own name and puts it in the last batch folder: with "/data/run1" as
    // folder, "/old/soil.dat" becomes "/data/run1/soil.dat". An empty name leaves "/data/run1/",
    // which names the folder alone. The word "none" in mLastFolder marks that no batch file has
    // been named yet.
    return QString::fromStdString(mLastFolder) + '/' + QFileInfo(qText(name)).fileName();
}

// Setting the text from code does not send editingFinished, so showing a name does not start the
// handler that took it.
void TFmCalMain::showFileName(QLineEdit* edit, const std::string& name)
{
    edit->setText(qText(name));
    edit->setModified(false);
}

// A cancelled dialog leaves the name and the edit as they were. Either way the method goes on to
// the folder and the Run button.
void TFmCalMain::EdBatchFilecExit(NameSource source)
{
    if (source == NameSource::Box) {
        BatchFileName = mEdBatchFilec->text().toStdString();
    } else if (const auto chosen = mDialogs.chooseFile(kOpenBatchFile, dialogStartName(BatchFileName))) {
        BatchFileName = chosen->toStdString();
        showFileName(mEdBatchFilec, BatchFileName);
    }
    // An emptied name keeps the folder of the batch file before it. A relative name is resolved
    // against the current directory, so "runs/a.bch" named in "/work" gives "/work/runs".
    if (!BatchFileName.empty())
        mLastFolder = QFileInfo(qText(BatchFileName)).absolutePath().toStdString();
    UpdateCalForm();
}

// Works as for the batch file, but leaves mLastFolder alone: the batch file alone decides where
// the dialogs open.
void TFmCalMain::ChooseMeasFile(NameSource source)
{
    if (source == NameSource::Box) {
        mMeasFileName = mEdMeasFile->text().toStdString();
    } else if (const auto chosen = mDialogs.chooseFile(kOpenMeasFile, dialogStartName(mMeasFileName))) {
        mMeasFileName = chosen->toStdString();
        showFileName(mEdMeasFile, mMeasFileName);
    }
    UpdateCalForm();
}

void TFmCalMain::ChooseOutputFile(NameSource source)
{
    if (source == NameSource::Box) {
        mCalOutputFileName = mEdOutputFile->text().toStdString();
    } else if (const auto chosen = mDialogs.chooseFile(kSaveOutput, dialogStartName(mCalOutputFileName))) {
        mCalOutputFileName = chosen->toStdString();
    }
    showFileName(mEdOutputFile, mCalOutputFileName);
    UpdateCalForm();
}

void TFmCalMain::nameFiles(const std::string& batchFile, const std::string& measuredFile, const std::string& logFile)
{
    // A file left empty keeps its row as it is: the desktop may pass only some of them.
    if (!batchFile.empty()) {
        mEdBatchFilec->setText(qText(batchFile));
        EdBatchFilecExit(NameSource::Box);
    }
    if (!measuredFile.empty()) {
        mEdMeasFile->setText(qText(measuredFile));
        ChooseMeasFile(NameSource::Box);
    }
    if (!logFile.empty()) {
        mEdOutputFile->setText(qText(logFile));
        ChooseOutputFile(NameSource::Box);
    }
}

// --- buttons and menus

void TFmCalMain::btnCloseCalClick()
{
    // Sends a close event instead of ending the program directly, so the Close button and the Exit
    // entry are both held up by closeEvent while a calibration runs.
    close();
}

void TFmCalMain::RgOutputInfoClick()
{
    mBriefOutput = mBriefItem->isChecked();
}

void TFmCalMain::MINoLoopClick()
{
    // Only the flag changes; the stop criterion last chosen stays in mLoop.
    mLoop.loopContinuously = false;
    mMINoLoop->setChecked(true);
}

// A click on a checkable entry has already moved the mark by the time this runs, so the mark is
// first put back to the choice in force. The new choice arrives later through setLoopChoice.
void TFmCalMain::MILoopContClick()
{
    // The mark follows the choice in force until the dialog is confirmed.
    (mLoop.loopContinuously ? mMILoopCont : mMINoLoop)->setChecked(true);
    mPartners.loopOptions->show();
    mPartners.loopOptions->raise();
    mPartners.loopOptions->activateWindow();
}

// Called by the loop options window through the function given to it in attachPartners; the menu's
// mark is brought in line with the new choice here.
void TFmCalMain::setLoopChoice(const LoopChoice& choice)
{
    mLoop = choice;
    (mLoop.loopContinuously ? mMILoopCont : mMINoLoop)->setChecked(true);
}

QString TFmCalMain::runSummary() const
{
    return mMeRunSummary->toPlainText();
}

void TFmCalMain::MIHistoryClick()
{
    mPartners.history->show();
    mPartners.history->raise();
    mPartners.history->activateWindow();
}

void TFmCalMain::MIHelpClick()
{
    messageService().showMessage(
        MessageKind::Information,
        "Name the batch file (the treatments to run), the measured data and the calibration log (click a caption "
        "to choose a file), fill a grid row for each parameter to adjust with a treatment, the state variable "
        "compared and the gains alpha and beta, and press Run.\n\n"
        "File opens and saves calibration sets; Loop repeats the passes until a criterion is met. Calibration > "
        "Simulated and Measured... draws the treatments beside their measurements, and Calibration > Save "
        "Parameters As... writes the parameters a calibration reached. Calibration > With Uncertainty... fits the "
        "set's parameters (or those of a ranges file) to every measurement with DREAM(ZS), a Markov chain Monte "
        "Carlo sampler, on the machine's cores: their posterior and the measurement errors, in a folder that "
        "ostrel-ensemble also runs and analyses, here or on a cluster. History > Calibration History... follows "
        "a run's updates.",
        MessageButtons::Ok);
}

void TFmCalMain::About1Click()
{
    QStringList contact;
    for (const std::string* line : {&ModelDef.contactperson, &ModelDef.contactaddress1, &ModelDef.contactaddress2,
                                    &ModelDef.contactaddress3})
        contact << qText(*line);
    TFmAbout& about = *mPartners.about;
    about.showModel(qText(ModelDef.modelname), qText(ModelDef.versionnumber), contact);
    about.showApplication("Quillon", "Quillon", "1.0.0");
    about.exec();
}

// --- the grid's bookkeeping

void TFmCalMain::showGrid()
{
    for (int r = 1; r <= mFrCalData->rowCount(); ++r) {
        const CalGridRow& row = mFrCalData->row(r);
        const auto i = static_cast<std::size_t>(r);
        showChoice(row.treatment, mGrid->treatmentChoice(r));
        showBox(row.state, mGrid->stateBox(r), mStateRevisions[i], TArrayKind::akState);
        showBox(row.parameter, mGrid->parameterBox(r), mParamRevisions[i], TArrayKind::akParameter);
    }
    markIncompleteRows();
}

void TFmCalMain::markIncompleteRows()
{
    const CalibrationSet& set = mGrid->set();
    for (int r = 1; r <= mFrCalData->rowCount(); ++r) {
        const int e = set.FindEntryForRow(r);
        mFrCalData->markIncomplete(r, e == 0 ? QString() : qText(set.CalSet[e].incompleteReason()));
    }
}

void TFmCalMain::showMessages(const std::vector<std::string>& messages)
{
    for (const std::string& message : messages)
        messageService().showMessage(MessageKind::Error, message, MessageButtons::Ok);
}

void TFmCalMain::UpdateTreatments(QComboBox* box)
{
    const std::vector<std::string> messages = mGrid->chooseTreatment(rowOf(box), box->currentText().toStdString());
    setEdited();
    showGrid();
    UpdateCalForm();
    showMessages(messages);
}

void TFmCalMain::UpdateStates(QComboBox* box)
{
    const std::vector<std::string> messages = mGrid->chooseState(rowOf(box), box->currentText().toStdString());
    setEdited();
    showGrid();
    UpdateCalForm();
    showMessages(messages);
}

void TFmCalMain::UpdateParameters(QComboBox* box)
{
    mGrid->chooseParameter(rowOf(box), box->currentText().toStdString());
    setEdited();
    showGrid();
    UpdateCalForm();
}

void TFmCalMain::StoreAlphaBeta(QLineEdit* edit)
{
    const int row = rowOf(edit);
    const auto gain = edit == mFrCalData->row(row).alpha ? CalibrationGrid::Gain::Alpha : CalibrationGrid::Gain::Beta;
    if (edit->text().trimmed().isEmpty()) {
        if (mGrid->gain(row, gain) != 0.0)
            setEdited();
        mGrid->storeGain(row, gain, std::nullopt);
        UpdateCalForm();
        return;
    }
    double value = 0.0;
    try {
        value = numberFromText(edit->text());
    } catch (const std::runtime_error&) {
        messageService().showMessage(MessageKind::Error, "Invalid entry, please reenter.", MessageButtons::Ok);
        edit->selectAll();
        edit->setFocus();
        UpdateCalForm();
        return;
    }
    if (mGrid->gain(row, gain) != value)
        setEdited();
    mGrid->storeGain(row, gain, value);
    UpdateCalForm();
}

// Takes gains that were typed but whose edit has not yet been left or confirmed with Enter, so
// that a save or a run uses what the screen shows. It stops with false at the first text that is
// no number; gains from edits before it are already stored.
bool TFmCalMain::takePendingGains()
{
    for (int r = 1; r <= mFrCalData->rowCount(); ++r) {
        const CalGridRow& row = mFrCalData->row(r);
        for (const auto& [edit, gain] : {std::pair{row.alpha, CalibrationGrid::Gain::Alpha},
                                         std::pair{row.beta, CalibrationGrid::Gain::Beta}}) {
            std::optional<double> typed;
            try {
                if (!edit->text().trimmed().isEmpty())
                    typed = numberFromText(edit->text());
            } catch (const std::runtime_error&) {
                StoreAlphaBeta(edit); // refuses it as leaving it does
                return false;
            }
            // Only a gain that differs from the stored one is stored, with a blank edit counting
            // as 0: "0.5" over a stored 0.5 is passed over, "0.7" is taken.
            if (typed.value_or(0.0) != mGrid->gain(r, gain))
                StoreAlphaBeta(edit);
        }
    }
    return true;
}

void TFmCalMain::UpdateCalForm()
{
    markIncompleteRows();
    if (!mEdBatchFilec->text().isEmpty() && !mEdMeasFile->text().isEmpty() && !mEdOutputFile->text().isEmpty()
        && mGrid->set().CalSetCount > 0)
        mBtnRunCal->setEnabled(true);
}

// --- calibration set files

void TFmCalMain::ChooseCalSetFile()
{
    if (const auto chosen = mDialogs.chooseFile(kOpenCalSet, dialogStartName(mCalSetFileName)))
        openCalSetFile(chosen->toStdString());
}

void TFmCalMain::openCalSetFile(const std::string& fileName)
{
    // A set naming what the model does not know is refused whole, and the grid stays as it was.
    CalSetFileRead read;
    if (!runReportingErrors([&] { read = readCalSetFileChecked(fileName); }))
        return;
    mCalSetFileName = fileName;
    mSetEdited = false;
    // The entries read before a line that is no number are shown all the same.
    const std::optional<std::string> twice = mGrid->showEntries(read.entries, read.count);
    for (int r = 1; r <= mFrCalData->rowCount(); ++r) {
        const CalGridRow& row = mFrCalData->row(r);
        row.alpha->setText(r <= read.count ? g15Text(read.entries[r].Alpha) : QString());
        row.beta->setText(r <= read.count ? g15Text(read.entries[r].Beta) : QString());
    }
    showGrid();
    UpdateCalForm();
    if (twice)
        showMessages({*twice});
    if (read.unreadLine)
        runReportingErrors([&] { std::rethrow_exception(read.unreadLine); });
}

bool TFmCalMain::SaveCalSetFile()
{
    if (!takePendingGains())
        return false;
    if (!confirmRowsNotSaved())
        return false;
    const auto chosen = mDialogs.chooseFile(kSaveCalSet, dialogStartName(mCalSetFileName));
    if (!chosen)
        return false;
    mCalSetFileName = chosen->toStdString();
    if (!runReportingErrors([this] { WriteCalSetFile(mCalSetFileName, mGrid->set().CalSetInUse, mGrid->set().CalSet); }))
        return false;
    mSetEdited = false;
    return true;
}

// --- the parameters reached

bool TFmCalMain::MISaveParamsAsClick()
{
    if (!mReached)
        return false;
    const auto chosen = mDialogs.chooseFile(kSaveParams, dialogStartName(mParamsFileName));
    if (!chosen)
        return false;
    // As dravik-cli --save-params writes them: the initial states and total residual of the
    // batch's parameter file, which a calibration leaves as they were.
    const std::string fileName = chosen->toStdString();
    if (!runReportingErrors([&] {
            refuseOverwritingInputs(fileName);
            WriteParamFile(fileName, ModelDef.numparam, ParamArray, mReachedResidual, mReachedStartStates,
                           ModelDef.numstate);
        }))
        return false;
    mParamsFileName = fileName;
    mReachedUnsaved = false;
    return true;
}

void TFmCalMain::refuseOverwritingInputs(const std::string& paramsFile) const
{
    // As dravik-cli refuses --save-params naming one of the calibration's files.
    FileRoles roles;
    roles.addInput("batch file", BatchFileName);
    roles.addInput("measured data file", mMeasFileName);
    roles.addInput("calibration set file", mCalSetFileName);
    roles.addInput("calibration log", mCalOutputFileName);
    try {
        for (const std::string& batchParams : batchParamFiles(BatchFileName))
            roles.addInput("batch's parameter file", batchParams);
    } catch (const std::exception&) {
        // A batch file no longer readable names no parameter file to keep.
    }
    roles.addOutput("file for the parameters reached", paramsFile);
    roles.refuseOutputsThatAreInputs();
}

void TFmCalMain::MISimMeasuredClick()
{
    refreshSimMeasured();
    mSimMeasured->show();
    mSimMeasured->raise();
    mSimMeasured->activateWindow();
}

void TFmCalMain::refreshSimMeasured()
{
    // Before a calibration, and after one that failed, the treatments are drawn where a
    // calibration of the batch starts.
    if (!mReached && (BatchFileName.empty() || mMeasFileName.empty())) {
        mSimMeasured->showPlots({}, "Name the batch file and the measured data to see the treatments beside "
                                    "their measurements.");
        return;
    }
    std::vector<SimulatedAndMeasuredPlot> plots;
    try {
        plots = mReached ? simulatedAndMeasured(BatchFileName, mMeasFileName, mReachedStartStates)
                         : simulatedAndMeasuredAtBatchStart(BatchFileName, mMeasFileName);
    } catch (const std::exception& error) {
        mSimMeasured->showPlots({}, "The treatments could not be run: " + qText(error.what()));
        return;
    }
    const QString where = mReached ? "the parameters the calibration reached"
                                   : "the parameters of the batch's parameter file, where a calibration starts";
    mSimMeasured->showPlots(plots, plots.empty() ? QString("No treatment of the batch file is measured.")
                                                 : "Each treatment run once at " + where
                                                       + " (a line, every day), with its measurements (points).");
}

bool TFmCalMain::confirmRowsNotSaved()
{
    // A row with a gain of 0 is saved as it stands; one without a treatment, a state or a
    // parameter cannot be, and the user hears of it before it is left out.
    const CalibrationSet& set = mGrid->set();
    QStringList left;
    for (int r = 1; r <= mFrCalData->rowCount(); ++r) {
        const int e = set.FindEntryForRow(r);
        if (e != 0 && !set.CalSet[e].namesAPairing())
            left << "row " + QString::number(r) + " (" + qText(set.CalSet[e].incompleteReason()) + ")";
    }
    if (left.isEmpty())
        return true;
    const QString text = (left.size() == 1 ? "This row names no" : "These rows name no")
                         + QString(" pairing of a treatment, a state variable and a parameter, and will not be saved: ")
                         + left.join(", ") + ".\n\nSave the other rows?";
    return messageService().showMessage(MessageKind::Confirmation, text.toStdString(), MessageButtons::YesNo)
           == MessageAnswer::Yes;
}

// --- the run

void TFmCalMain::enableForRun(bool enabled)
{
    centralWidget()->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
    mBtnRunCal->setEnabled(enabled);
    mBtnCloseCal->setEnabled(enabled);
}

namespace {

// The note that the batch's lines name different parameter files, when they do and the batch
// can be read at all (the run reports a batch that cannot).
std::string paramFilesNotice(const std::string& batchFile)
{
    try {
        return differentParamFilesNotice(batchParamFiles(batchFile));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

bool TFmCalMain::filesNamed(bool logToo)
{
    // Run stays enabled when a box is cleared; a run would then look for a file without a name.
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {mEdBatchFilec, "The Batch File box is empty: name the batch file of the treatments to run."},
        {mEdMeasFile, "The Measured Data box is empty: name the measured-data file to compare the treatments with."},
        {mEdOutputFile, "The Calibration Output box is empty: name the calibration log to write."}};
    for (const auto& [edit, message] : boxes) {
        if (!edit->text().trimmed().isEmpty() || (edit == mEdOutputFile && !logToo))
            continue;
        messageService().showMessage(MessageKind::Error, message, MessageButtons::Ok);
        edit->setFocus();
        return false;
    }
    return true;
}

void TFmCalMain::btnRunCalClick()
{
    if (mRunning || !takePendingGains() || !filesNamed())
        return;
    mRunning = true;
    enableForRun(false);
    TFmProgress& progress = *mPartners.progress;
    progress.setCancelHook([this] { mCancelCalibration = true; });

    // A run refused before it starts leaves the last run's history and summary as they were.
    std::string notice = paramFilesNotice(BatchFileName);
    if (const std::string uncompared = uncomparedMeasurementsNotice(mMeasFileName); !uncompared.empty()) {
        if (!notice.empty())
            notice += '\n';
        notice += uncompared;
    }
    const auto withNotice = [&notice](std::string text) {
        return QString::fromStdString(notice.empty() ? text : text + "\n" + notice);
    };
    CalibrationSummary summary(mGrid->set());
    summary.setStopCriterion(mLoop.stopCriterion);
    CalibrationWatch watch(
        progress, *mPartners.history, summary, mCancelCalibration,
        [&] {
            mPartners.history->startRun(mGrid->set());
            showSummary(withNotice("Calibrating..."));
        },
        [&] { showSummary(withNotice(summary.progressText())); });
    const CalibrationFiles files{BatchFileName, mMeasFileName, mCalOutputFileName, mCalSetFileName};
    CalibrationOptions options;
    options.briefOutput = mBriefOutput;
    options.loopContinuously = mLoop.loopContinuously;
    options.stopCriterion = mLoop.stopCriterion;
    options.maxPasses = mLoop.loopContinuously ? mLoop.maxPasses : 0;
    CalibrationRun run;
    std::exception_ptr failure;
    auto ending = CalibrationSummary::Ending::Done;
    CalibrationResult result;
    std::vector<double> parametersBefore;
    for (int i = 1; i <= ModelDef.numparam; ++i)
        parametersBefore.push_back(ParamArray[i].value);
    try {
        result = run.run(files, options, mGrid->set(), watch, watch);
        ending = CalibrationSummary::endingOf(options, result);
    } catch (...) {
        failure = std::current_exception();
        ending = CalibrationSummary::Ending::Failed;
    }
    if (summary.started()) {
        if (ending == CalibrationSummary::Ending::Cancelled || ending == CalibrationSummary::Ending::Failed)
            mPartners.history->runBrokenOff(ending == CalibrationSummary::Ending::Cancelled);
        std::string text = summary.text(ending, run.filesWritten(), run.brokenOffNotes());
        if (ending == CalibrationSummary::Ending::Done || ending == CalibrationSummary::Ending::CriterionNotMet)
            text.append("\n").append(everyMeasurementFitText(BatchFileName, mMeasFileName, run.startStates()));
        showSummary(withNotice(text));
    }
    bool parametersKept = true;
    for (int i = 1; i <= ModelDef.numparam; ++i)
        parametersKept = parametersKept && ParamArray[i].value == parametersBefore[static_cast<std::size_t>(i - 1)];
    // A run refused before it read the batch's parameter file leaves the last run's parameters.
    if (summary.started() || !parametersKept)
        noteParametersReached(summary.started() && !failure, run, result);

    // However the run ended, the window is usable again before any error is shown.
    mCancelCalibration = false;
    enableForRun(true);
    progress.hide();
    mRunning = false;
    if (failure)
        runReportingErrors([&] { std::rethrow_exception(failure); });
}

void TFmCalMain::noteParametersReached(bool reached, const CalibrationRun& run, const CalibrationResult& result)
{
    // A run that failed, or was refused after reading the batch's parameter file, leaves
    // parameters that no calibration reached; a cancel leaves those of the last complete pass,
    // which are new unless no pass was complete.
    mReached = reached;
    mReachedUnsaved = reached && !(result.cancelled && result.passes == 0);
    if (reached) {
        mReachedStartStates = run.startStates();
        mReachedResidual = run.totalResidual();
    }
    mMISaveParamsAs->setEnabled(mReached);
    if (mSimMeasured->isVisible())
        refreshSimMeasured();
}

// --- the calibration with uncertainty

bool TFmCalMain::prepareWithUncertainty()
{
    if (mFitRunner && mFitRunner->running() && mFitRunWindow) {
        mFitRunWindow->raise();
        mFitRunWindow->activateWindow();
        return false;
    }
    // The fit reads the files as saved: a name typed and not yet taken, a gain still being
    // typed and a set not saved are settled first, as a calibration settles them.
    if (mRunning || !takePendingGains())
        return false;
    if (mEdBatchFilec->text().toStdString() != BatchFileName)
        EdBatchFilecExit(NameSource::Box);
    if (mEdMeasFile->text().toStdString() != mMeasFileName)
        ChooseMeasFile(NameSource::Box);
    if (!filesNamed(false))
        return false;
    if (mSetEdited) {
        const MessageAnswer answer = messageService().showMessage(
            MessageKind::Confirmation,
            "The calibration set has edits not saved. Save it before the calibration with uncertainty?",
            MessageButtons::YesNoCancel);
        if (answer == MessageAnswer::Cancel || (answer == MessageAnswer::Yes && !SaveCalSetFile()))
            return false;
    }
    if (!mWithUncertainty) {
        mWithUncertainty = new TDlgWithUncertainty(mDialogs, this);
        connect(mWithUncertainty, &TDlgWithUncertainty::created, this, &TFmCalMain::runWithUncertainty);
    }
    return mWithUncertainty->prepare({BatchFileName, mMeasFileName, mGrid->set()});
}

TFmFitRun* TFmCalMain::fitRunWindow() const
{
    return mFitRunWindow;
}

void TFmCalMain::MIWithUncertaintyClick()
{
    if (prepareWithUncertainty())
        mWithUncertainty->open(); // OK writes the folder and starts its run
}

bool TFmCalMain::runWithUncertainty(const QString& folder)
{
    // The last fit's window, ended, goes with its runner.
    if (mFitRunWindow)
        mFitRunWindow->close();
    mFitRunner = std::make_unique<FitRunner>(folder, mEnsembleProgram, 0);
    if (!runReportingErrors([&] { mFitRunner->start(); })) {
        mFitRunner.reset();
        return false;
    }
    connect(mFitRunner.get(), &FitRunner::finished, this, [this, folder] {
        if (mFitOpener)
            mFitOpener->openEnsemble(folder);
    });
    mFitRunWindow = new TFmFitRun(*mFitRunner, this);
    mFitRunWindow->setAttribute(Qt::WA_DeleteOnClose);
    mFitRunWindow->setWindowModality(Qt::WindowModal);
    mFitRunWindow->show();
    return true;
}

} // namespace kestrin
