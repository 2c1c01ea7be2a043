// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's main window.
#include "ui/runner/TMainForm.h"

#include "engine/DriverCoverage.h"
#include "engine/ModelStartUp.h"
#include "engine/RunFailureReport.h"
#include "engine/StepChecks.h"
#include "files/DriverFile.h"
#include "files/FieldFormats.h"
#include "files/FileText.h"
#include "files/ParamFile.h"
#include "model/ProgramSettings.h"
#include "model/calculate.h"
#include "model/RunOptions.h"
#include "model/stypes.h"
#include "ui/editors/TDataForm.h"
#include "ui/editors/TFmNote.h"
#include "ui/editors/TFmParameter.h"
#include "ui/runner/EnsembleOpener.h"
#include "ui/runner/FileLabelButton.h"
#include "ui/runner/GradientPanel.h"
#include "ui/runner/OutputDisplay.h"
#include "ui/runner/RunOutcome.h"
#include "ui/runner/RunReadiness.h"
#include "ui/runner/StateSource.h"
#include "ui/runner/TDlgReload.h"
#include "ui/runner/TFmOptions.h"
#include "ui/runner/TFmTrouble.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/NumberText.h"
#include "ui/shared/TFmAbout.h"
#include "ui/shared/TFmProgress.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>

#include <exception>
#include <filesystem>
#include <stdexcept>

namespace kestrin {

namespace {

// In the OpenOrCreate setups the user may give the name of a file that does not exist yet.
// ChooseParamFile and ChooseDriver then write one, so neither may assume that a name chosen in the
// dialog can be read.
const FileDialogSetup kOpenParamFile{FileDialogSetup::Mode::OpenOrCreate, "Choose Parameter File", "par",
                                    {"Parameter FIles (*.par)", "All Files (*)"}};
const FileDialogSetup kSaveParamFile{FileDialogSetup::Mode::Save, "Save Parameter File", "par",
                                    {"Parameter Files (*.par)", "All Files (*)"}};
const FileDialogSetup kOpenDriverFile{FileDialogSetup::Mode::OpenOrCreate, "Open Driver File", "drr",
                                     {"Driver files (*.drr)", "All files (*)"}};
const FileDialogSetup kSaveOutputFile{FileDialogSetup::Mode::Save, "Save Output File as", "out",
                                     {"Output Files (*.out)", "All Files (*)"}};
const FileDialogSetup kOpenOutputFile{FileDialogSetup::Mode::Open, "Open Output File", "out",
                                     {"Output Files (*.out)", "All Files (*)"}};

const char* const kStopBeforeStart = "The stop time must be greater than the start time.";
// Both questions begin with a space because agreesToCreate puts the file name directly in front:
// "run.drr" gives "run.drr does not exist. Create a driver file template there?".
const char* const kCreateDriverTemplate = " does not exist. Create a driver file template there?";
const char* const kCreateParamFile = " does not exist. Write the values in memory there as a new parameter file?";

// QString::fromStdString reads the text as UTF-8 and toStdString writes UTF-8, so a file name
// survives the way from a box into the settings and back unchanged.
QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

// The overload with an error code does not throw. A path that cannot be examined counts as not
// existing, while a folder of that name counts as existing.
bool fileExists(const std::string& name)
{
    std::error_code ignored;
    return std::filesystem::exists(name, ignored);
}

// Rethrowing is the way to get at the type of a stored exception. The pointer must not be null,
// since rethrowing a null one is undefined; BtnRunClick calls this just after testing that there
// is a failure.
std::string messageOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "The run failed for an unknown reason.";
    }
}

// Builds a box that accepts digits alone: with digits = 5 the pattern becomes \d{0,5}, so a sign,
// a decimal point or a sixth digit cannot be typed. Empty text matches as well, which is why the
// exit handlers test for it. The validator is a child of the box and is deleted with it. The width
// is that of eight digits whatever the limit, so the time boxes line up.
QLineEdit* digitsBox(const char* name, int digits, const char* text, QWidget* parent)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setMaxLength(digits);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QString("\\d{0,%1}").arg(digits)), box));
    box->setFixedWidth(box->fontMetrics().horizontalAdvance('0') * 8 + 16);
    return box;
}

} // namespace

// The order matters: the boxes must exist before the times are read from them, startModel comes
// before the title is taken from ModelDef, and the size is fixed last, when the controls and menus
// are in place. mPartners is filled later by attachPartners, and most menu commands use it without
// a test, so that call must come before the user can reach them.
TMainForm::TMainForm(DialogService& dialogs) : mDialogs(dialogs), mStateSource(std::make_unique<StateSource>())
{
    setObjectName("TMainForm");
    buildControls();
    buildMenus();
    // FormCreate: the times come from their boxes, and every later window reads the catalogue.
    StartTime = numberFromText(mMEStartTime->text());
    StopTime = numberFromText(mMEStopTime->text());
    CalcTime = StartTime;
    startModel();
    setWindowTitle(qText(ModelDef.modelname));
    // While this is true, questions and refusals appear as messages. When it is false, BtnRunClick
    // runs with silent feedback and lets errors out as exceptions, and ChooseParamFile reads the
    // file even if its name has not changed.
    mInteractive = true;
    statusBar()->setSizeGripEnabled(false);
    setFixedSize(sizeHint());
}

// The connections made by onBoxLeft have this window as their context object, so disconnecting
// each box from it cuts exactly those. The box for the present time is missing here because it is
// read-only and was never connected.
TMainForm::~TMainForm()
{
    // The window closes while it is destroyed, and the focus leaving a box then would take its
    // text into a main window that is no longer there.
    for (QLineEdit* box : {mParamBox, mDriverBox, mOutputBox, mMEStartTime, mMEStopTime})
        box->disconnect(this);
}

void TMainForm::buildControls()
{
    mBackground = new GradientPanel(this);
    setCentralWidget(mBackground);

    auto* paramButton = new FileLabelButton("&Parameter File", "LblParamFile", mBackground);
    auto* driverButton = new FileLabelButton("&Driver File", "LblDriverFile", mBackground);
    auto* outputButton = new FileLabelButton("O&utput File", "LblOutputFile", mBackground);
    mParamBox = new QLineEdit(mBackground);
    mParamBox->setObjectName("ParamBox");
    mDriverBox = new QLineEdit(mBackground);
    mDriverBox->setObjectName("DriverBox");
    mOutputBox = new QLineEdit(mBackground);
    mOutputBox->setObjectName("OutputBox");
    for (QLineEdit* box : {mParamBox, mDriverBox, mOutputBox})
        box->setMinimumWidth(380);

    // The texts "1" and "2" are also the first start and stop time, as the constructor reads them
    // from here. They already satisfy the rule in BtnRunClick that the stop lies after the start.
    // The limits allow a start up to 99999 and a stop up to 9999999.
    mMEStartTime = digitsBox("MEStartTime", 5, "1", mBackground);
    mMEStopTime = digitsBox("MEStopTime", 7, "2", mBackground);
    mPresentBox = new QLineEdit("0", mBackground);
    mPresentBox->setObjectName("PresentBox");
    mPresentBox->setReadOnly(true);
    mPresentBox->setFocusPolicy(Qt::NoFocus);
    mPresentBox->setFixedWidth(mMEStopTime->width());
    auto* startLabel = new QLabel("&Start Time", mBackground);
    startLabel->setBuddy(mMEStartTime);
    auto* stopLabel = new QLabel("S&top Time", mBackground);
    stopLabel->setBuddy(mMEStopTime);
    auto* presentLabel = new QLabel("Present Time", mBackground);

    mBtnRun = new QPushButton("&Run", mBackground);
    mBtnRun->setObjectName("BtnRun");
    // Run stays disabled until UpdateMainForm finds nothing missing; the first such check comes
    // from attachPartners.
    mBtnRun->setEnabled(false);
    mBtnReload = new QPushButton("Re&load", mBackground);
    mBtnReload->setObjectName("BtnReload");
    for (QPushButton* button : {mBtnRun, mBtnReload}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
    }

    auto* files = new QGridLayout;
    files->addWidget(paramButton, 0, 0);
    files->addWidget(mParamBox, 0, 1);
    files->addWidget(driverButton, 1, 0);
    files->addWidget(mDriverBox, 1, 1);
    files->addWidget(outputButton, 2, 0);
    files->addWidget(mOutputBox, 2, 1);

    auto* times = new QHBoxLayout;
    times->addWidget(startLabel);
    times->addWidget(mMEStartTime);
    times->addSpacing(16);
    times->addWidget(stopLabel);
    times->addWidget(mMEStopTime);
    times->addSpacing(16);
    times->addWidget(presentLabel);
    times->addWidget(mPresentBox);
    times->addStretch(1);

    // Notes about the next run, of fixed height, so the window keeps its size: the states' in
    // two lines, the drivers' in three (they may begin late and end early).
    mLblDriverNote = new QLabel(mBackground);
    mLblDriverNote->setObjectName("LblDriverNote");
    mLblDriverNote->setWordWrap(true);
    mLblDriverNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mLblDriverNote->setFixedHeight(3 * mLblDriverNote->fontMetrics().lineSpacing() + 2);
    // The layout gives it the window's width; its text never widens the window.
    mLblDriverNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    mLblStatesFrom = new QLabel(mBackground);
    mLblStatesFrom->setObjectName("LblStatesFrom");
    mLblStatesFrom->setWordWrap(true);
    mLblStatesFrom->setFixedHeight(2 * mLblStatesFrom->fontMetrics().lineSpacing() + 2);
    mLblStatesFrom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(mBtnRun);
    buttons->addSpacing(16);
    buttons->addWidget(mBtnReload);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(mBackground);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(files);
    layout->addLayout(times);
    layout->addWidget(mLblStatesFrom);
    layout->addWidget(mLblDriverNote);
    layout->addLayout(buttons);

    // Each call places its second widget directly after its first, so the calls must form one
    // chain in this order. A new control has to be linked in between its two neighbours, not added
    // at the end.
    setTabOrder(mParamBox, mDriverBox);
    setTabOrder(mDriverBox, mOutputBox);
    setTabOrder(mOutputBox, mMEStartTime);
    setTabOrder(mMEStartTime, mMEStopTime);
    setTabOrder(mMEStopTime, mBtnRun);
    setTabOrder(mBtnRun, mBtnReload);
    setTabOrder(mBtnReload, paramButton);
    setTabOrder(paramButton, driverButton);
    setTabOrder(driverButton, outputButton);

    // The buttons ask with a dialog, while the boxes registered below hand over their own text.
    // Both ways end in the same Choose method, so the questions and the resetting of flags are
    // written once.
    connect(paramButton, &QPushButton::clicked, this, [this] { ChooseParamFile(NameSource::Dialog); });
    connect(driverButton, &QPushButton::clicked, this, [this] { ChooseDriver(NameSource::Dialog); });
    connect(outputButton, &QPushButton::clicked, this, [this] { ChooseOutputFile(NameSource::Dialog); });
    onBoxLeft(mParamBox, nullptr);
    onBoxLeft(mDriverBox, nullptr);
    onBoxLeft(mOutputBox, nullptr);
    onBoxLeft(mMEStartTime, &TMainForm::MeStartTimeExit);
    onBoxLeft(mMEStopTime, &TMainForm::MeStopTimeExit);
    connect(mBtnRun, &QPushButton::clicked, this, &TMainForm::BtnRunClick);
    connect(mBtnReload, &QPushButton::clicked, this, &TMainForm::BtnReloadClick);
}

// The handler is used for the two time boxes alone. The file boxes are recognised by their pointer
// first and may therefore pass null; any further box registered here needs a real handler, or
// leaving it would call through a null member pointer.
void TMainForm::onBoxLeft(QLineEdit* box, void (TMainForm::*handler)())
{
    // Leaving a box and Enter in it both take its text.
    connect(box, &QLineEdit::editingFinished, this, [this, box, handler] {
        // Enter and the loss of focus after it can both bring a call for the same text. The second
        // does no harm: the Choose methods compare the name with the one in force, and the time
        // handlers look at the modified flag.
        if (box == mParamBox)
            ChooseParamFile(NameSource::Box);
        else if (box == mDriverBox)
            ChooseDriver(NameSource::Box);
        else if (box == mOutputBox)
            ChooseOutputFile(NameSource::Box);
        else
            (this->*handler)();
    });
}

// With a null handler the item is created unconnected, for callers that connect a lambda because
// their command needs an argument, such as the name source or the table mode.
QAction* TMainForm::addItem(QMenu* menu, const char* caption, const char* name, void (TMainForm::*handler)())
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    if (handler)
        connect(item, &QAction::triggered, this, handler);
    return item;
}

void TMainForm::buildMenus()
{
    QMenu* files = menuBar()->addMenu("&Files");
    QMenu* paramFile = files->addMenu("&Parameter File");
    QAction* openParam = addItem(paramFile, "&Open...", "MIOpenParam", nullptr);
    openParam->setShortcut(QKeySequence::Open);
    connect(openParam, &QAction::triggered, this, [this] { ChooseParamFile(NameSource::Dialog); });
    mMISaveParam = addItem(paramFile, "&Save...", "MISaveParam", &TMainForm::MISaveParamClick);
    mMISaveParam->setShortcut(QKeySequence("Ctrl+S"));
    // UpdateMainForm enables this once a parameter file is named, since Save writes to the name in
    // force without asking for one. Save As has no such condition.
    mMISaveParam->setEnabled(false);
    addItem(paramFile, "Save &As", "MISaveAsParam", &TMainForm::MISaveAsParamClick);
    QMenu* driverFile = files->addMenu("&Driver File");
    QAction* openDriver = addItem(driverFile, "&Open...", "MIOpenDriver", nullptr);
    connect(openDriver, &QAction::triggered, this, [this] { ChooseDriver(NameSource::Dialog); });
    addItem(driverFile, "&Edit...", "MIEditDriver", &TMainForm::MIEditDrvClick);
    mMIImportDrivers = addItem(files, "&Import Drivers...", "MIImportDrivers", nullptr);
    QAction* outputFile = addItem(files, "&Output File...", "MIOutputFile", nullptr);
    connect(outputFile, &QAction::triggered, this, [this] { ChooseOutputFile(NameSource::Dialog); });
    files->addSeparator();
    mMIRun = addItem(files, "&Run", "MIRun", nullptr);
    mMIRun->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence("Ctrl+R")});
    mMIRun->setEnabled(false);
    connect(mMIRun, &QAction::triggered, this, &TMainForm::BtnRunClick);
    files->addSeparator();
    QAction* exit = addItem(files, "E&xit", "MIExit", &TMainForm::MIExitClick);
    exit->setShortcut(QKeySequence("Ctrl+Q"));

    QMenu* edit = menuBar()->addMenu("&Edit");
    addItem(edit, "&Parameters...", "MIEditParam", &TMainForm::MIEditParamClick);
    addItem(edit, "&State Variables...", "MIEditStates", &TMainForm::MIEditStatesClick);
    addItem(edit, "&Drivers...", "MIEditDrv", &TMainForm::MIEditDrvClick);

    QMenu* calculate = menuBar()->addMenu("&Calculate");
    calculate->setObjectName("MICalculate");
    calculate->addAction("&At Time...");
    calculate->addAction("&Steady State...");
    calculate->setEnabled(false);

    // Its letter is not the P of "&Parameter File", which Alt+P presses.
    QMenu* options = menuBar()->addMenu("Opt&ions");
    mMITimeSteps = addItem(options, "&Time Steps", "MITimeSteps", nullptr);
    mMITimeSteps->setCheckable(true);
    // An action group is exclusive by default, so a click on "Special Run ..." checks it at once,
    // before its dialog has been answered. UpdateMainForm checks the item that fits
    // CurrentOptions.NormalRun and so corrects the mark. It does that with setChecked, which does
    // not emit triggered, so no dialog opens again.
    auto* runKind = new QActionGroup(this);
    mMINormalRun = addItem(options, "&Normal Run", "MINormalRun", &TMainForm::MINormalRunClick);
    mMISpecialRun = addItem(options, "&Special Run ...", "MISpecialRun", nullptr);
    for (QAction* item : {mMINormalRun, mMISpecialRun}) {
        item->setCheckable(true);
        runKind->addAction(item);
    }
    mMINormalRun->setChecked(true);
    mMIOutOptions = addItem(options, "&Output Options ...", "MIOutOptions", nullptr);
    mMIOutOptions->setCheckable(true);
    // All three share one handler, which passes the item's object name to the options dialog.
    // Those names are therefore more than labels: renaming one must go together with a change in
    // what showFor expects.
    for (QAction* item : {mMITimeSteps, mMISpecialRun, mMIOutOptions})
        connect(item, &QAction::triggered, this, [this, item] { MIOpenOptionsClick(item); });

    QMenu* output = menuBar()->addMenu("&Output");
    mMIChart = addItem(output, "C&hart", "MIChart", nullptr);
    connect(mMIChart, &QAction::triggered, this, [this] { DisplayOutput(false); });
    mMITable = addItem(output, "Ta&ble", "MITable", nullptr);
    connect(mMITable, &QAction::triggered, this, [this] { DisplayOutput(true); });
    mMIChart->setEnabled(false);
    mMITable->setEnabled(false);
    addItem(output, "From &File...", "MIViewOutFile", &TMainForm::MIViewOutFileClick);
    mMIExportOutput = addItem(output, "&Export...", "MIExportOutput", nullptr);
    mMIAutoChart = addItem(output, "&AutoChart", "MIAutoChart", &TMainForm::MIAutoChartClick);
    mMIAutoChart->setCheckable(true);
    mMIAutoChart->setToolTip("Check this to automatically show the chart after a run");
    mMIAutoChart->setStatusTip(mMIAutoChart->toolTip());
    output->setToolTipsVisible(true);

    // Its windows are opened by the program's window set, which knows them.
    QMenu* analysis = menuBar()->addMenu("&Analysis");
    analysis->setObjectName("MIAnalysis");
    mMINewEnsemble = addItem(analysis, "&New Ensemble...", "MINewEnsemble", nullptr);
    mMINewEnsemble->setStatusTip("Vary parameters of the files in force over many runs: which matter, and how much");
    addItem(analysis, "&Open Ensemble...", "MIOpenEnsemble", &TMainForm::MIOpenEnsembleClick);

    // F10 opens the menu bar, as in other desktop programs.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        // Opening the menus by key is refused while a run has the menu bar disabled, and
        // constFirst needs a list that is not empty.
        if (menuBar()->isEnabled() && !menuBar()->actions().isEmpty())
            menuBar()->setActiveAction(menuBar()->actions().constFirst());
    });

    QMenu* help = menuBar()->addMenu("&Help");
    QAction* helpItem = addItem(help, "&Help", "MIHelp", &TMainForm::MIHelpClick);
    helpItem->setShortcut(QKeySequence(Qt::Key_F1));
    addItem(help, "&About", "MIAbout", &TMainForm::MIAboutClick);
}

// Completes the window, and its last call fills the boxes and sets the Run button for the first
// time. The state grid may be null and is tested wherever it is used; reload, options and progress
// are used here without a test and must be given.
void TMainForm::attachPartners(const MainFormPartners& partners)
{
    mPartners = partners;
    connect(mPartners.reload, &TDlgReload::statesReloaded, this, [this] {
        // The reload dialog changes the states itself and reports it by this signal. The note on
        // where the next run starts is therefore kept right here, and callers of the dialog need
        // not do it.
        mStateSource->fileRead();
        showStateSource();
    });
    if (mPartners.stateGrid)
        connect(mPartners.stateGrid, &TDataForm::valuesEdited, this, [this] {
            mStateSource->edited();
            showStateSource();
        });
    mPartners.options->attachMainWindow(mMITimeSteps, mMIOutOptions, [this] { UpdateMainForm(); });
    mPartners.progress->setCancelHook([this] { cancelRun(); });
    UpdateMainForm();
}

// --- the three files

void TMainForm::ChooseParamFile(NameSource source)
{
    // The old name is kept until the new file has been read or written, because each way out by
    // refusal or error puts it back into the box. Outside interactive use the dialog is not
    // opened, so a call with NameSource::Dialog simply takes the name in force again.
    const std::string oldName = ParamFileName;
    std::string newName = oldName;
    if (source == NameSource::Box) {
        newName = mParamBox->text().toStdString();
    } else if (mInteractive) {
        if (const auto chosen = mDialogs.chooseFile(kOpenParamFile, qText(oldName)))
            newName = chosen->toStdString();
    }
    const bool changed = newName != oldName;
    // Just a typed name is questioned here, as it may be a slip. Declining leaves before any flag
    // is touched, so the output of the last run stays available.
    if (changed && mInteractive && source == NameSource::Box && !newName.empty() && !fileExists(newName)
        && !agreesToCreate(newName, kCreateParamFile)) {
        mParamBox->setText(qText(oldName));
        return;
    }
    if ((changed || !mInteractive) && !newName.empty()) {
        bool declined = false;
        const bool read = runReportingErrors([&] {
            if (!fileExists(newName)) {
                // A new name keeps the values in memory, written to it; after a run, the
                // states written are those the user chooses.
                if (!saveParamFile(newName)) {
                    // saveParamFile returns false both when the user cancels and when writing
                    // fails, having reported the latter itself. Neither leaves this lambda as an
                    // exception, so the flag carries the refusal out to the test below.
                    declined = true;
                    return;
                }
                NewParamFile = true;
                // The name is assigned after saveParamFile, not before: if the user wants the
                // file's own initial states, that method reads them from ParamFileName, which must
                // still be the old file.
                ParamFileName = newName;
                return;
            }
            // With no file in force there is nothing to lose and no question is asked. After a
            // "No" the code runs on with ParamFileName unchanged, and UpdateMainForm puts that old
            // name back into the box.
            const bool replace =
                oldName.empty()
                || messageService().showMessage(MessageKind::Confirmation,
                                                "Replace current values with those in file, " + newName + " ?",
                                                MessageButtons::YesNo)
                       == MessageAnswer::Yes;
            if (replace) {
                ReadParamFile(newName, ModelDef.numparam, ParamArray, mTotalResidual, StateArray, ModelDef.numstate);
                NewParamFile = false;
                ParamFileName = newName;
                mStateSource->fileRead();
                showStateSource();
            }
        });
        if (!read || declined) {
            mParamBox->setText(qText(oldName)); // the old file stays in force
            return;
        }
    }
    // FilesReady must be cleared for UpdateMainForm to rewrite the boxes and check again what is
    // missing. An emptied box comes this way too: the name in force was not replaced, so it
    // reappears.
    if (changed || !mInteractive) {
        OutputReady = false;
        FilesReady = false;
        statusBar()->clearMessage(); // what it said was of the other file
    }
    UpdateMainForm();
}

// Works like ChooseParamFile, but reads no records into memory: an existing file is merely named.
// DriverFileName changes after the lambda has succeeded, so a template that cannot be written
// leaves the old file in force and its name back in the box.
void TMainForm::ChooseDriver(NameSource source)
{
    const std::string oldName = DriverFileName;
    std::string newName = oldName;
    if (source == NameSource::Box) {
        newName = mDriverBox->text().toStdString();
    } else if (const auto chosen = mDialogs.chooseFile(kOpenDriverFile, qText(oldName))) {
        newName = chosen->toStdString();
    }
    if (newName != oldName && !newName.empty()) {
        // A name typed into the box may be a slip; the file dialog has asked already.
        if (source == NameSource::Box && !fileExists(newName) && !agreesToCreate(newName, kCreateDriverTemplate)) {
            mDriverBox->setText(qText(oldName));
            return;
        }
        const bool taken = runReportingErrors([&] {
            if (fileExists(newName)) {
                NewDriverFile = false;
                return;
            }
            // A new name gets a template to fill in: the header and one record of zeros.
            drivearray zeros = DriverArray;
            // The driver array is counted from 1 to numdrive, as the state array is from 1 to
            // numstate. The zeros go into a copy, and DriverArray takes them once the template has
            // been written and closed, so an error on the way leaves the values in memory alone.
            for (int i = 1; i <= ModelDef.numdrive; ++i)
                zeros[i].value = 0.0;
            OpenDriverFile(newName, ModelDef.numdrive, zeros, true);
            WriteDriverLine(CurrentTime, ModelDef.numdrive, zeros);
            CloseDriverFile();
            DriverArray = zeros;
            // Remembered for BtnRunClick, which warns before running with a file of zeros. Naming
            // an existing file clears it.
            NewDriverFile = true;
        });
        if (!taken) {
            mDriverBox->setText(qText(oldName));
            return;
        }
        DriverFileName = newName;
        FilesReady = false;
        OutputReady = false;
        statusBar()->clearMessage();
    }
    UpdateMainForm();
}

void TMainForm::ChooseOutputFile(NameSource source)
{
    // The file is created by the next run, not here. A cancelled dialog or the name in force
    // changes nothing, so the output shown stays available.
    std::string newName;
    if (source == NameSource::Box) {
        newName = mOutputBox->text().toStdString();
    } else if (const auto chosen = mDialogs.chooseFile(kSaveOutputFile, qText(OutputFileName))) {
        newName = chosen->toStdString();
    } else {
        return;
    }
    // Without this test, merely leaving the box would clear OutputReady and close off the chart
    // and table of the last run.
    if (newName == OutputFileName)
        return;
    OutputFileName = newName;
    OutputReady = false;
    FilesReady = false;
    statusBar()->clearMessage();
    UpdateMainForm();
}

bool TMainForm::agreesToCreate(const std::string& fileName, const char* question)
{
    return messageService().showMessage(MessageKind::Confirmation, fileName + question, MessageButtons::YesNo)
           == MessageAnswer::Yes;
}

// Goes through the box, so a name from elsewhere gets the same checks as a typed one, including
// the question if the file does not exist.
void TMainForm::nameDriverFile(const std::string& fileName)
{
    mDriverBox->setText(qText(fileName));
    ChooseDriver(NameSource::Box);
}

void TMainForm::openFiles(const std::string& paramFile, const std::string& driverFile, const std::string& outputFile)
{
    // As if typed into the boxes; the run then covers the drivers, whose end is the stop time.
    const auto name = [](QLineEdit* box, const std::string& text) { box->setText(qText(text)); };
    // A file left empty keeps its box as it is: the desktop may pass only some of them.
    if (!paramFile.empty()) {
        name(mParamBox, paramFile);
        ChooseParamFile(NameSource::Box);
    }
    if (!driverFile.empty()) {
        name(mDriverBox, driverFile);
        ChooseDriver(NameSource::Box);
    }
    if (!outputFile.empty()) {
        name(mOutputBox, outputFile);
        ChooseOutputFile(NameSource::Box);
    }
    if (driverFile.empty())
        return;
    // The driver file's end is taken just when it lies after the start time; with a start of 1 and
    // a last record at 1 the stop time stays as it was. The cast drops any fraction, so an end of
    // 365.5 puts 365 in the box.
    if (const auto span = driverSpan(DriverFileName); span && span->last > StartTime) {
        mMEStopTime->setText(QString::number(static_cast<long long>(span->last)));
        // setText clears the modified flag, and MeStopTimeExit ignores a box that is not modified.
        // Without this line the box would show the new stop time while StopTime kept the old one.
        mMEStopTime->setModified(true);
        MeStopTimeExit();
    }
}

// --- saving and leaving

bool TMainForm::saveParamFile(const std::string& fileName)
{
    // A copy, so that writing the file's own initial states does not disturb those in memory, from
    // which the next run continues. True is returned when the file has been written; false means a
    // cancel or an error that has already been reported, and callers then leave names and flags
    // alone.
    statearray states = StateArray;
    // The calibrator's runs ask nothing.
    const bool fromRun = mInteractive && mStateSource->fromRun();
    bool endStatesSaved = false;
    if (fromRun) {
        const std::string shownName = std::filesystem::path(fileName).filename().string();
        // After a run there are three ways on: "Yes" writes the states in memory, "No" replaces
        // their values in the copy by those read from the parameter file in force, and "Cancel"
        // writes nothing. When the states do not come from a run, the question is skipped and they
        // are written as they are.
        const MessageAnswer answer = messageService().showMessage(
            MessageKind::Confirmation, mStateSource->saveStatesQuestion(shownName), MessageButtons::YesNoCancel);
        if (answer == MessageAnswer::Cancel)
            return false;
        endStatesSaved = answer == MessageAnswer::Yes;
        // The file's own initial values; the hold and reset flags are settings, kept as edited.
        if (!endStatesSaved && !runReportingErrors([&] {
                const ParamFileValues file =
                    parseParamFile(readFileText(ParamFileName), ParamFileName, ModelDef.numstate, ModelDef.numparam);
                for (int i = 1; i <= ModelDef.numstate; ++i)
                    states[i].value = file.states[static_cast<std::size_t>(i)].value;
            }))
            return false;
    }
    if (!runReportingErrors([&] {
            WriteParamFile(fileName, ModelDef.numparam, ParamArray, mTotalResidual, states, ModelDef.numstate);
        }))
        return false;
    std::string saved = "Parameter file saved: " + fileName;
    if (endStatesSaved)
        saved += ", with the states the last run ended with as its initial states";
    else if (fromRun)
        saved += ", with its own initial states";
    // Written as initial states, the states in memory are now the file's.
    if (endStatesSaved) {
        // This is left out after "No": the states in memory are then still those of the run, and
        // the note below the times must go on saying so.
        mStateSource->fileRead();
        showStateSource();
    }
    statusBar()->showMessage(qText(saved));
    return true;
}

std::optional<std::string> TMainForm::askSaveParamFile()
{
    if (const auto chosen = mDialogs.chooseFile(kSaveParamFile, qText(ParamFileName)))
        return chosen->toStdString();
    return std::nullopt;
}

void TMainForm::MISaveParamClick()
{
    // The name stays the same, so FilesReady is left alone, unlike in MISaveAsParamClick, where
    // the box has to show another file.
    if (!saveParamFile(ParamFileName))
        return;
    OutputReady = false;
    NewParamFile = false;
    UpdateMainForm();
    QApplication::beep();
}

void TMainForm::MISaveAsParamClick()
{
    const auto chosen = askSaveParamFile();
    if (!chosen || !saveParamFile(*chosen))
        return;
    // The name changes after the save because saveParamFile may still need the initial states of
    // the old file.
    ParamFileName = *chosen;
    NewParamFile = false;
    FilesReady = false;
    OutputReady = false;
    UpdateMainForm();
}

void TMainForm::MIExitClick()
{
    close();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The run's loop lives inside the Run command; the window must outlast it.
    if (mRunInProgress || !mayClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool TMainForm::mayClose()
{
    // "Exit" and the title bar's close box both come here, so neither drops unsaved edits.
    if (!ParamsChanged)
        return true;
    // "No" lets the window close and loses the edits, "Cancel" keeps it open. "Yes" keeps it open
    // too, whether or not the save succeeds, so a cancelled file dialog or a failed write cannot
    // cost the edits.
    const MessageAnswer answer =
        messageService().showMessage(MessageKind::Confirmation,
                                     "Save parameter file before exiting?" + mStateSource->saveNote(),
                                     MessageButtons::YesNoCancel);
    if (answer == MessageAnswer::No)
        return true;
    if (answer != MessageAnswer::Yes)
        return false;
    // The window stays open after saving; with nothing left unsaved, Exit then closes at once.
    const auto chosen = askSaveParamFile();
    if (!chosen || !saveParamFile(*chosen))
        return false;
    ParamFileName = *chosen;
    FilesReady = false;
    UpdateMainForm();
    return false;
}

// --- the editors

void TMainForm::MIEditParamClick()
{
    if (mPartners.parameters->showEditor() == QDialog::Accepted) {
        // A cancelled editor leaves the flags untouched, and with them the chart and table of the
        // last run.
        OutputReady = false;
        UpdateMainForm();
    }
}

void TMainForm::MIEditStatesClick()
{
    mPartners.stateGrid->ShowStates();
    UpdateMainForm();
}

void TMainForm::MIEditDrvClick()
{
    const std::string oldName = DriverFileName;
    const bool saved = mPartners.note->showEditor() == QDialog::Accepted;
    // Saving under a new name when asked on closing changes the file as much as saving does.
    if (saved || DriverFileName != oldName) {
        OutputReady = false;
        FilesReady = false;
        UpdateMainForm();
    }
}

// --- times

void TMainForm::MeStartTimeExit()
{
    // An empty box or one not edited changes nothing, so tabbing through does not discard the
    // output. The flag is cleared before the text is read, so a text that fails is reported once
    // and not again at each exit. StartTime is assigned after the conversion succeeds, and
    // otherwise keeps its value.
    if (mMEStartTime->text().isEmpty() || !mMEStartTime->isModified())
        return;
    mMEStartTime->setModified(false);
    runReportingErrors([this] { StartTime = numberFromText(mMEStartTime->text()); });
    FilesReady = false;
    OutputReady = false;
    statusBar()->clearMessage(); // a run's outcome names the times it ran
    UpdateMainForm();
}

void TMainForm::MeStopTimeExit()
{
    if (mMEStopTime->text().isEmpty() || !mMEStopTime->isModified())
        return;
    mMEStopTime->setModified(false);
    runReportingErrors([this] { StopTime = numberFromText(mMEStopTime->text()); });
    FilesReady = false;
    OutputReady = false;
    statusBar()->clearMessage(); // a run's outcome names the times it ran
    UpdateMainForm();
}

// --- output, options and the small windows

void TMainForm::DisplayOutput(bool tableMode)
{
    mPartners.display->showOutput(tableMode);
}

void TMainForm::MIViewOutFileClick()
{
    const auto chosen = mDialogs.chooseFile(kOpenOutputFile, {});
    if (!chosen)
        return;
    // Shows an output file without a run. OutputFileName is untouched, so the next run still
    // writes where it would have, and BtnRunClick then points the display back to that file.
    // OutputReady is what enables Chart and Table.
    mPartners.display->setDisplayFileName(chosen->toStdString());
    mPartners.display->setReloadOnShow(true);
    OutputReady = true;
    UpdateMainForm();
}

void TMainForm::MIOpenEnsembleClick()
{
    if (!mPartners.ensembles)
        return;
    if (const auto chosen = mDialogs.chooseFolder("Open Ensemble"))
        mPartners.ensembles->openEnsemble(*chosen);
}

// Puts a set of parameter values into the model in memory and leaves the parameter file as it is;
// ParamsChanged makes mayClose ask about saving them. During a run it throws before anything is
// changed, so the caller must be ready for an exception.
void TMainForm::applyParameterValues(const std::vector<std::string>& symbols, const std::vector<double>& values,
                                     const QString& whose)
{
    // A run takes its parameters as it goes: values changed under it would mix two sets.
    if (mRunInProgress)
        throw std::runtime_error("A run is in progress: load the values when it has ended.");
    // Every symbol is looked up before any value is stored.
    std::vector<int> indices;
    for (const std::string& symbol : symbols)
        indices.push_back(GetArrayIndex(TArrayKind::akParameter, symbol));
    // Values are matched to symbols by position, and the loop ends with the shorter list: three
    // symbols with two values leave the third parameter as it was.
    for (std::size_t i = 0; i < indices.size() && i < values.size(); ++i)
        ParamArray[indices[i]].value = values[i];
    ParamsChanged = true;
    // The values ran from the parameter file's initial states; from a run's end states the next
    // run would be another one.
    if (mInteractive && mStateSource->fromRun() && !ParamFileName.empty()
        && messageService().showMessage(MessageKind::Confirmation,
                                        "The next run would start from " + mStateSource->runEndText()
                                            + ", not from the initial states " + whose.toStdString()
                                            + " ran from. Put the parameter file's initial states back too, so "
                                              "that Run repeats its run?",
                                        MessageButtons::YesNo)
               == MessageAnswer::Yes)
        runReportingErrors([this] { mPartners.reload->reloadParts(false, true); });
    UpdateMainForm();
    QString told = QString("The parameter values of %1 were put into the model: Run to see its output.").arg(whose);
    // Asked afresh rather than remembered from the question above, since the user may have
    // declined the reload or it may have failed. The note then warns that the next run still
    // starts from a run's end states.
    if (mStateSource->fromRun())
        told += " " + qText(mStateSource->nextRunText());
    statusBar()->showMessage(told);
}

void TMainForm::MIOpenOptionsClick(QAction* item)
{
    // The click may come while the stop time box still holds untaken text. The handler does
    // nothing if that text is empty or unmodified, so the call costs nothing otherwise.
    MeStopTimeExit(); // the checks of the dialog measure against the stop time being typed
    mPartners.options->showFor(item->objectName());
}

void TMainForm::MINormalRunClick()
{
    mPartners.options->selectNormalRun();
    mMINormalRun->setChecked(true);
    OutputReady = false;
    FilesReady = false;
}

void TMainForm::MIAutoChartClick()
{
    mPartners.display->setAutoChart(mMIAutoChart->isChecked());
}

void TMainForm::MIAboutClick()
{
    QStringList contact;
    for (const std::string* line : {&ModelDef.contactperson, &ModelDef.contactaddress1, &ModelDef.contactaddress2,
                                    &ModelDef.contactaddress3})
        contact << qText(*line);
    mPartners.about->showModel(qText(ModelDef.modelname), qText(ModelDef.versionnumber), contact);
    mPartners.about->exec();
}

void TMainForm::MIHelpClick()
{
    messageService().showMessage(
        MessageKind::Information,
        "Name a parameter file (parameters and initial states), a driver file (daily climate and forcing) and an "
        "output file, enter the start and stop time, and press Run (F5 or Ctrl+R). Run stays disabled, its tooltip "
        "saying why, until all are given.\n\n"
        "Options sets the time steps, the output interval and the special runs (repeated drivers, periodic resets, "
        "states held constant, steady state). Output shows the last run as a chart or a table. Edit changes the "
        "parameters, the initial states and the drivers; Files > Parameter File > Save... (Ctrl+S) writes "
        "parameters and states. Files > Import Drivers... turns a climate source into a driver file, as "
        "ostrel-data drivers does, and names it; Output > Export... writes the output file in force as CSV or "
        "CF-NetCDF, as the name given ends.\n\n"
        "A run continues from the states the last run ended with; Reload puts the parameter file's states back. "
        "The line below the times says which states the next run starts from.",
        MessageButtons::Ok);
}

void TMainForm::BtnReloadClick()
{
    if (ParamFileName.empty()) {
        messageService().showMessage(MessageKind::Warning, "Invalid parameter file. No values reloaded.",
                                     MessageButtons::Ok);
        return;
    }
    // The state note is not refreshed here: the dialog's statesReloaded signal, connected in
    // attachPartners, does that.
    if (mPartners.reload->exec() == QDialog::Accepted) {
        OutputReady = false;
        UpdateMainForm();
    }
}

// --- the run

void TMainForm::cancelRun()
{
    // This sets a flag and does not end the run itself, so BtnRunClick is still waiting in the run
    // controller when it returns and does its restoring afterwards.
    CancelRequested = true;
    mPartners.display->setAutoChart(false); // a cancelled run opens no chart
}

// Takes true to enable, while the display is told whether a run is going on, hence the negation.
// The window itself stays enabled, so its close box still works and closeEvent has to refuse
// during a run.
void TMainForm::enableWindows(bool enabled)
{
    centralWidget()->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
    mPartners.display->setRunInProgress(!enabled);
}

// The result is always false when it returns, so a check can end with "return refuseRun(...)".
// Outside interactive use there is nobody to read a message, and the reason goes to the caller as
// an exception.
bool TMainForm::refuseRun(const std::string& reason)
{
    if (!mInteractive)
        throw std::runtime_error(reason);
    messageService().showMessage(MessageKind::Error, reason, MessageButtons::Ok);
    return false;
}

// Runs the model once and returns true if it ended without an error; a cancelled run can count as
// that too. The refusals all come before mRunInProgress is set and the windows are disabled, so
// their early returns have nothing to undo. A new check belongs in that first part.
bool TMainForm::BtnRunClick()
{
    if (mRunInProgress)
        return false;
    // A time typed and not yet left counts, as it does for the options dialog; then the run
    // is refused before any file is touched unless it can start.
    MeStartTimeExit();
    MeStopTimeExit();
    // Written as a negation so that a time that is not a number is refused too, since any
    // comparison with it is false. Equal times are refused as well.
    if (!(StopTime > StartTime))
        return refuseRun(kStopBeforeStart);
    // The calibrator runs its batch lines' steps as they stand.
    if (mInteractive) {
        if (const auto mismatch = discreteStepMismatch(CurrentOptions.IntegratorTimeStep, CurrentOptions.DiscreteTimeStep))
            return refuseRun(*mismatch);
    }
    // An output that would overwrite the parameter or driver file, or clearly fill the disk, is
    // refused before the run.
    if (mInteractive && !runReportingErrors(&RunController::checkFilesBeforeRun))
        return false;
    if (mInteractive && NewDriverFile
        && messageService().showMessage(MessageKind::Warning,
                                        "The driver file " + DriverFileName
                                            + " is still the template of zeros written when it was named. Run "
                                              "with it all the same?",
                                        MessageButtons::YesNo)
               != MessageAnswer::Yes)
        return false;
    OutputDisplay& display = *mPartners.display;
    TFmProgress& progress = *mPartners.progress;
    if (mInteractive) {
        progress.prepare(qText(ModelDef.modelname) + " run progress", g15Text(StartTime), g15Text(StopTime));
        progress.setCancelHook([this] { cancelRun(); });
        // Taken before the progress window appears and the controls are disabled, as either moves
        // the focus away. takeKeyboardBack needs it to return there.
        mFocusBeforeRun = QApplication::focusWidget();
        progress.show();
        enableWindows(false);
        display.setReloadOnShow(true);
    }
    mRunInProgress = true;
    if (mMIAutoChart->isChecked())
        display.setAutoChart(true);

    // The object lives to the end of the method because feedback may refer to it for the whole
    // run. The cast gives both branches of the choice one type.
    SilentRunFeedback silent;
    RunFeedback& feedback = mInteractive ? static_cast<RunFeedback&>(progress) : silent;
    // A cancel request belongs to the run it was made in; a steady state that ends the run
    // early moves the stop time for that run only.
    CancelRequested = false;
    const double stopTime = StopTime;
    std::exception_ptr failure;
    RunSummary summary;
    try {
        summary = mRunController.run(feedback);
    } catch (...) {
        // The exception is held back rather than passed on, so that the states' source, the stop
        // time and mRunInProgress are put right after a failure as after a success. Otherwise the
        // window would refuse to close or run again.
        failure = std::current_exception();
    }
    // The next run continues from where this one left the states.
    mStateSource->runEnded(failure ? mRunController.stoppedAt() : CurrentTime);
    showStateSource();
    // With output at the end of the run only, steady state shows as a stop time brought forward.
    if (StopTime != stopTime)
        summary.steadyStateReached = true;
    // Must follow the comparison above. If a run with stop time 3650 settles at 1200 and moves
    // StopTime there, the difference marks a steady state, and then 3650 is back for the next run
    // and for the outcome text.
    StopTime = stopTime;
    mRunInProgress = false;

    if (!mInteractive) {
        // The stored exception goes on to the caller with its own type, now that the shared state
        // is restored. The window updates below are for interactive runs.
        if (failure)
            std::rethrow_exception(failure);
        return true;
    }
    display.setDisplayFileName(OutputFileName);
    // Comes before the present time is written, because without ready output it resets that box to
    // "0" and would wipe the time the run reached.
    UpdateMainForm();
    enableWindows(true);
    // After an error the time shown is the one the run stopped at, not one left from before.
    mPresentBox->setText(toQString(formatGeneral(failure ? mRunController.stoppedAt() : CurrentTime, 5)));
    progress.hide();
    // Has to follow enableWindows(true): a disabled control is not given the focus back.
    takeKeyboardBack();
    statusBar()->showMessage(qText(outcomeOf(summary, failure != nullptr).text()));
    if (failure) {
        // The error says what went wrong; a chart of what the file holds would only mislead.
        mPartners.trouble->showError(qText(runFailureReport(messageOf(failure), mRunController.stoppedAt())));
        return false;
    }
    // Emitted after an interactive run that ended without an error, when the windows are enabled
    // again and the status line is written, so receivers find the main window in its normal state.
    emit runFinished();
    if (display.autoChart() && !display.isShowing())
        DisplayOutput(false);
    return true;
}

void TMainForm::takeKeyboardBack()
{
    // Disabled for the run, the window lost its focused control: Tab and typing would reach
    // nothing until a click chose another.
    QWidget* window = mFocusBeforeRun ? mFocusBeforeRun->window() : this;
    // The run may have been started with the focus in another window, which is then the one
    // activated. If it has been hidden meanwhile, the focus is not forced anywhere.
    if (!window->isVisible())
        return;
    window->activateWindow();
    // The Run button is the fallback in the main window, when no control was remembered or it is
    // now disabled. In another window the fallback is to activate the window and no more.
    if (mFocusBeforeRun && mFocusBeforeRun->isEnabled())
        mFocusBeforeRun->setFocus(Qt::OtherFocusReason);
    else if (window == this)
        mBtnRun->setFocus(Qt::OtherFocusReason);
    mFocusBeforeRun = nullptr;
}

RunOutcome TMainForm::outcomeOf(const RunSummary& summary, bool failed) const
{
    using End = RunOutcome::End;
    RunOutcome outcome;
    // The order decides when several hold: an error outranks a cancel, and a cancel outranks a
    // steady state. A run cancelled after it had settled is thus reported as cancelled.
    outcome.end = failed                         ? End::Error
                  : summary.cancelled            ? End::Cancelled
                  : summary.steadyStateReached   ? End::SteadyState
                                                 : End::Completed;
    outcome.startTime = StartTime;
    outcome.stopTime = StopTime;
    // The run ends having moved the time one step past the last step it took.
    outcome.endedAt = failed ? mRunController.stoppedAt() : CurrentTime - CurrentOptions.IntegratorTimeStep;
    // For a run that ended with CurrentTime at 101 and a step of 1, endedAt is 100. After an error
    // the controller's own time is used without taking off a step.
    return outcome;
}

std::string TMainForm::driverNote()
{
    // Read again only when the file or its time of change differs: a century of records takes
    // a moment, and the window refreshes at every edit of a box.
    std::error_code ignored;
    // If the file cannot be examined, the call returns the smallest file time instead of throwing.
    // That value is cached like any other, so when the file appears its real time differs and the
    // span is read.
    const auto changed = std::filesystem::last_write_time(DriverFileName, ignored);
    if (DriverFileName != mDriverEnd.fileName || changed != mDriverEnd.changed) {
        mDriverEnd = {DriverFileName, changed, driverSpan(DriverFileName)};
    }
    // No span means there is nothing to compare with the run's times, and the label stays empty.
    // The note itself is worked out at each call, because the times and options can change while
    // the file does not.
    if (!mDriverEnd.span)
        return {};
    return driverCoverageNote(*mDriverEnd.span, StartTime, StopTime, CurrentOptions);
}

void TMainForm::showStateSource()
{
    mLblStatesFrom->setText(qText(mStateSource->nextRunText()));
    if (mPartners.stateGrid)
        mPartners.stateGrid->setStatesNote(qText(mStateSource->captionSuffix()));
}

RunSetting TMainForm::runSetting() const
{
    // The boxes, not the names: a name typed and not yet taken counts as named.
    return {mParamBox->text().toStdString(), mDriverBox->text().toStdString(), mOutputBox->text().toStdString(),
            StartTime, StopTime};
}

// Brings the window into line with the settings and is called after each change. It does not find
// out what changed: callers clear FilesReady when a name or time is new and OutputReady when the
// last output no longer fits. Leaving one uncleared leaves that part of the window as it was.
void TMainForm::UpdateMainForm()
{
    if (!FilesReady) {
        mParamBox->setText(qText(ParamFileName));
        mMISaveParam->setEnabled(!ParamFileName.empty());
        // An empty name does not clear its box, so a name typed there but not yet taken survives a
        // refresh. The parameter box, in contrast, always shows the name in force.
        if (!DriverFileName.empty())
            mDriverBox->setText(qText(DriverFileName));
        if (!OutputFileName.empty())
            mOutputBox->setText(qText(OutputFileName));
        // The boxes must be filled before this, since runSetting reads them. As long as something
        // is missing FilesReady stays false, so the check is repeated at the next call; the same
        // text disables Run and explains why in its tooltip.
        const std::string missing = RunReadiness::whatIsMissing(runSetting());
        if (missing.empty()) {
            FilesReady = true;
            CurrentOptions.StepCounter = DefaultOptions.StepCounter;
        }
        mBtnRun->setEnabled(missing.empty());
        mBtnRun->setToolTip(qText(missing));
        mMIRun->setEnabled(missing.empty());
    }
    // The driver file is looked at once the setting is complete; until then the label is emptied,
    // so no note about an earlier choice remains.
    mLblDriverNote->setText(qText(RunReadiness::ready(runSetting()) ? driverNote() : std::string()));
    if (OutputReady) {
        mMIChart->setEnabled(true);
        mMITable->setEnabled(true);
        ResetDriverReader();
    } else {
        mMIChart->setEnabled(false);
        mMITable->setEnabled(false);
        // With no output to show, the time reached by an earlier run goes back to "0", the text
        // the box was created with.
        mPresentBox->setText("0");
    }
    if (focusWidget() == mParamBox)
        mBackground->setFocus();
    (CurrentOptions.NormalRun ? mMINormalRun : mMISpecialRun)->setChecked(true);
}

} // namespace kestrin
