// SPDX-License-Identifier: GPL-3.0-or-later
// The New Ensemble dialog.
#include "ui/ensemble/TDlgNewEnsemble.h"

#include "ensemble/EnsembleCreation.h"
#include "ensemble/RunOptionArguments.h"
#include "files/AtomicFile.h"
#include "files/FileText.h"
#include "files/ParamFile.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/stypes.h"
#include "ui/ensemble/DistributionDelegate.h"
#include "ui/ensemble/EnsembleParameterModel.h"
#include "ui/ensemble/EnsembleRunner.h"
#include "ui/ensemble/MeasuresAndSeriesPanel.h"
#include "ui/ensemble/TFmEnsembleRun.h"
#include "ui/shared/CheckBoxDelegate.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/OpenerCentring.h"
#include "ui/shared/ParameterFindBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <array>
#include <filesystem>
#include <utility>

namespace kestrin {

namespace {

// The methods in the order of the list, with their captions.
constexpr std::array<std::pair<EnsembleMethod, const char*>, 4> kMethods{{
    {EnsembleMethod::OneAtATime, "One at a time"},
    {EnsembleMethod::Morris, "Morris screening"},
    {EnsembleMethod::Sobol, "Sobol' indices"},
    {EnsembleMethod::LatinHypercube, "Latin hypercube"},
}};

const FileDialogSetup kRangesFile{FileDialogSetup::Mode::Open, "Load Ranges", "txt",
                                  {"Ranges Files (*.txt)", "All Files (*)"}};
const FileDialogSetup kSaveRangesFile{FileDialogSetup::Mode::Save, "Save Ranges", "txt",
                                      {"Ranges Files (*.txt)", "All Files (*)"}};
const FileDialogSetup kEnsembleFolder{FileDialogSetup::Mode::Folder, "Ensemble Folder", {}, {}};

// Setting the range also clamps the value, so the box starts at its minimum when that is above 0,
// and a later setValue outside the range is pulled to the nearest end.
QSpinBox* countBox(const char* name, int minimum, int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setGroupSeparatorShown(true);
    return box;
}

QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// mChoices holds what the dialog edits: the grid's model works on it directly, takeControls
// collects the other controls into it, and showChoices puts it back into them. It starts with
// numparam + 1 zeros and an empty run only so that the model has an object to refer to; prepare
// fills in the real values before the dialog opens. takeControls reads widgets of several groups,
// so no signal that reaches it may fire until they are all built.
TDlgNewEnsemble::TDlgNewEnsemble(DialogService& dialogs, QWidget* parent)
    : QDialog(parent), mDialogs(dialogs),
      mChoices(std::make_unique<EnsembleChoices>(std::vector<double>(static_cast<std::size_t>(ModelDef.numparam) + 1),
                                                 std::vector<std::string>{}, 0.0, 0.0)),
      mProgram(EnsembleRunner::programBeside()), mJobs(std::max(1, QThread::idealThreadCount()))
{
    setObjectName("DlgNewEnsemble");
    setWindowTitle("New Ensemble");
    new OpenerCentring(*this);
    mLblFiles = new QLabel(this);
    mLblFiles->setObjectName("LblFiles");
    mLblFiles->setWordWrap(true);
    mLblFiles->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* create = new QPushButton("&Create", this);
    create->setObjectName("BtnCreate");
    create->setToolTip("Write the ensemble's folder, as ostrel-ensemble create would, to run here or elsewhere");
    auto* createAndRun = new QPushButton("Create and Ru&n", this);
    createAndRun->setObjectName("BtnCreateAndRun");
    mBtnRun = new QPushButton("&Run", this);
    mBtnRun->setObjectName("BtnRun");
    mBtnRun->setToolTip("Run the folder's members that have no result yet on this machine's cores");
    // Stays off until BtnCreateClick has made a folder; prepare turns it off again when the origin
    // changes.
    mBtnRun->setEnabled(false);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("BtnClose");
    // Without this, Enter in a text or number field could press one of the buttons and so create a
    // folder.
    for (QPushButton* button : {create, createAndRun, mBtnRun, close})
        button->setAutoDefault(false);
    connect(create, &QPushButton::clicked, this, &TDlgNewEnsemble::BtnCreateClick);
    connect(createAndRun, &QPushButton::clicked, this, &TDlgNewEnsemble::BtnCreateAndRunClick);
    connect(mBtnRun, &QPushButton::clicked, this, &TDlgNewEnsemble::BtnRunClick);
    connect(close, &QPushButton::clicked, this, &TDlgNewEnsemble::reject);
    mLblStatus = new QLabel(this);
    mLblStatus->setObjectName("LblStatus");
    mLblStatus->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mLblStatus, 1);
    buttons->addWidget(create);
    buttons->addWidget(createAndRun);
    buttons->addWidget(mBtnRun);
    buttons->addWidget(close);

    auto* right = new QVBoxLayout;
    right->addWidget(buildMethod());
    mOutputs = new MeasuresAndSeriesPanel(mDialogs, this);
    connect(mOutputs, &MeasuresAndSeriesPanel::changed, this, &TDlgNewEnsemble::takeControls);
    right->addWidget(mOutputs, 1);
    right->addWidget(buildFolder());
    auto* middle = new QHBoxLayout;
    middle->addWidget(buildParameters(), 1);
    middle->addLayout(right, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mLblFiles);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(1280, 760);
}

TDlgNewEnsemble::~TDlgNewEnsemble() = default;

// Builds the group with the parameters' grid, its find box and the buttons for ranges files.
// takeControls does not read the grid: the model is given mChoices itself, and its choicesChanged
// only has the counts shown again.
QWidget* TDlgNewEnsemble::buildParameters()
{
    auto* box = new QGroupBox("Parameters to vary", this);
    mModel = new EnsembleParameterModel(*mChoices, box);
    mGrid = new QTableView(box);
    mGrid->setObjectName("GrdParameters");
    mGrid->setModel(mModel);
    // A view does not take ownership of its delegates, so the grid is made their parent.
    mGrid->setItemDelegateForColumn(EnsembleParameterModel::VaryColumn, new CheckBoxDelegate(mGrid));
    mGrid->setItemDelegateForColumn(EnsembleParameterModel::DistributionColumn, new DistributionDelegate(mGrid));
    mGrid->verticalHeader()->hide();
    mGrid->verticalHeader()->setDefaultSectionSize(mGrid->fontMetrics().height() + 6);
    mGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    mGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    mGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    // Every column as wide as its numbers; the names take what is left.
    mGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mGrid->horizontalHeader()->setSectionResizeMode(EnsembleParameterModel::NameColumn, QHeaderView::Stretch);
    // The units are held to 130 pixels, which the user can drag wider. setColumnWidth needs the
    // Interactive mode here, as the other two modes work the width out themselves.
    mGrid->horizontalHeader()->setSectionResizeMode(EnsembleParameterModel::UnitsColumn, QHeaderView::Interactive);
    mGrid->setColumnWidth(EnsembleParameterModel::UnitsColumn, 130);
    connect(mModel, &EnsembleParameterModel::choicesChanged, this, &TDlgNewEnsemble::showRuns);

    auto* load = new QPushButton("&Load Ranges...", box);
    load->setObjectName("BtnLoadRanges");
    load->setToolTip("Tick and set the parameters of a ranges file (symbol lower upper [group] [distribution])");
    auto* save = new QPushButton("Sa&ve Ranges...", box);
    save->setObjectName("BtnSaveRanges");
    save->setToolTip("Save the ticked parameters' ranges as a ranges file for ostrel-ensemble create --ranges");
    for (QPushButton* button : {load, save})
        button->setAutoDefault(false);
    connect(load, &QPushButton::clicked, this, &TDlgNewEnsemble::BtnLoadRangesClick);
    connect(save, &QPushButton::clicked, this, &TDlgNewEnsemble::BtnSaveRangesClick);
    mLblTicked = new QLabel(box);
    mLblTicked->setObjectName("LblTicked");
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(mLblTicked, 1);
    fileButtons->addWidget(load);
    fileButtons->addWidget(save);

    auto* layout = new QVBoxLayout(box);
    mFindBox = new ParameterFindBox([this](const QString& text) { return findParameter(text); }, box);
    layout->addWidget(mFindBox);
    layout->addWidget(mGrid, 1);
    layout->addLayout(fileButtons);
    return box;
}

// Builds the size fields of all methods at once; showMethodSizes then hides those the chosen
// method does not use. With 10 factors, 1000 base samples mean 1000 x 12 = 12000 runs, or 1000 x
// 22 = 22000 with second-order indices, and 10 trajectories mean 10 x 11 = 110.
QWidget* TDlgNewEnsemble::buildMethod()
{
    auto* box = new QGroupBox("Method", this);
    mCbMethod = new QComboBox(box);
    mCbMethod->setObjectName("CbMethod");
    // An entry's place in the list is its index in kMethods; showChoices and takeControls convert
    // by it. The entries are added before the signal is connected, since takeControls needs
    // widgets that do not exist yet.
    for (const auto& [method, caption] : kMethods)
        mCbMethod->addItem(caption);
    mSeBaseSamples = countBox("SeBaseSamples", static_cast<int>(kFewestBaseSamples), 1000000, box);
    mSeBaseSamples->setToolTip("Base samples N: N (k + 2) runs for k factors, N (2k + 2) with second-order indices");
    mCbSecondOrder = new QCheckBox("Second-order indices", box);
    mCbSecondOrder->setObjectName("CbSecondOrder");
    mSeTrajectories = countBox("SeTrajectories", static_cast<int>(kFewestTrajectories), 100000, box);
    mSeTrajectories->setToolTip("Trajectories r: r (k + 1) runs for k factors");
    mSeLevels = countBox("SeLevels", 2, 1000, box);
    mSeLevels->setSingleStep(2);
    mSeLevels->setToolTip("Levels of the grid, an even number; 4 is usual");
    mSeSize = countBox("SeSize", static_cast<int>(kFewestRandomMembers), 10000000, box);
    mLblRuns = new QLabel(box);
    mLblRuns->setObjectName("LblRuns");
    QFont bold = mLblRuns->font();
    bold.setBold(true);
    mLblRuns->setFont(bold);

    auto* form = new QFormLayout(box);
    form->addRow("&Method:", mCbMethod);
    form->addRow("&Base samples:", mSeBaseSamples);
    form->addRow("", mCbSecondOrder);
    form->addRow("&Trajectories:", mSeTrajectories);
    form->addRow("Level&s:", mSeLevels);
    form->addRow("Si&ze:", mSeSize);
    form->addRow("Runs:", mLblRuns);

    connect(mCbMethod, &QComboBox::currentIndexChanged, this, [this] {
        // takeControls stores the method first; showMethodSizes reads it from mChoices, not from
        // the list.
        takeControls();
        showMethodSizes();
    });
    for (QSpinBox* count : {mSeBaseSamples, mSeTrajectories, mSeLevels, mSeSize})
        connect(count, &QSpinBox::valueChanged, this, &TDlgNewEnsemble::takeControls);
    // The arrows step by 2, but an odd number can be typed. It is raised only when editing ends,
    // so that typing is not disturbed: 5 becomes 6, and 999 becomes 1000, still in range. Until
    // then takeControls rounds up in the same way.
    connect(mSeLevels, &QSpinBox::editingFinished, this, [this] {
        if (mSeLevels->value() % 2 != 0)
            mSeLevels->setValue(mSeLevels->value() + 1);
    });
    connect(mCbSecondOrder, &QCheckBox::toggled, this, &TDlgNewEnsemble::takeControls);
    return box;
}

QWidget* TDlgNewEnsemble::buildFolder()
{
    auto* box = new QGroupBox("Folder", this);
    mEdFolder = new QLineEdit(box);
    mEdFolder->setObjectName("EdFolder");
    mEdFolder->setPlaceholderText("A new or empty folder for the ensemble");
    auto* browse = new QPushButton("Bro&wse...", box);
    browse->setObjectName("BtnBrowse");
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &TDlgNewEnsemble::BtnBrowseClick);
    mSeSeed = countBox("SeSeed", 1, 2147483647, box);
    mSeSeed->setGroupSeparatorShown(false);
    mSeSeed->setToolTip("The same seed and choices give the same members");
    connect(mSeSeed, &QSpinBox::valueChanged, this, &TDlgNewEnsemble::takeControls);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(mEdFolder, 1);
    folderRow->addWidget(browse);
    auto* folderLabel = new QLabel("F&older:", box);
    // The form links a label to its field by itself only when the field is a widget. Here it is a
    // layout, so the buddy is set by hand for the label's shortcut to reach the text.
    folderLabel->setBuddy(mEdFolder);
    auto* form = new QFormLayout(box);
    form->addRow(folderLabel, folderRow);
    form->addRow("See&d:", mSeSeed);
    return box;
}

// Readies the dialog for the program's current files and run options, and returns false when it
// cannot. It reads the parameter file on each call but starts the choices afresh only if the
// origin differs from the last one, so ticks and sizes survive when this dialog object is shown
// again with nothing changed.
bool TDlgNewEnsemble::prepare()
{
    if (ParamFileName.empty() || DriverFileName.empty()) {
        mDialogs.showMessage(MessageKind::Error,
                             "Name a parameter file and a driver file first: an ensemble starts from them.",
                             MessageButtons::Ok);
        return false;
    }
    Origin origin{ParamFileName, DriverFileName, {}, runOptionArguments(CurrentOptions, StartTime, StopTime)};
    const bool read = runReportingErrors([&] {
        const ParamFileValues file =
            parseParamFile(readFileText(ParamFileName), ParamFileName, ModelDef.numstate, ModelDef.numparam);
        // Takes element 0 along, which gives the same length as the constructor's zeros: with
        // numparam 3, elements 0 to 3 are copied, four values.
        origin.values.assign(file.params.begin(), file.params.begin() + ModelDef.numparam + 1);
    });
    if (!read)
        return false;
    // mOrigin is empty before the first successful call, which therefore comes in here. The new
    // choices are assigned into the existing object because the grid's model was built on it. The
    // folder created last belongs to the old origin, so it is forgotten and Run goes off. The grid
    // and the controls are then refreshed by hand, as the assignment sends no signal.
    if (mOrigin != origin) {
        *mChoices = EnsembleChoices(origin.values, origin.runOptions, StartTime, StopTime);
        mOrigin = origin;
        mCreatedFolder.clear();
        mBtnRun->setEnabled(false);
        mLblStatus->clear();
        mModel->reload();
        showChoices();
    }
    std::string options;
    for (const std::string& option : origin.runOptions)
        options += (options.empty() ? "" : " ") + option;
    // The label shows HTML, so names and options are escaped; a name with < or & in it would
    // otherwise be read as markup.
    mLblFiles->setText("Members start from the parameter file <b>" + qText(ParamFileName).toHtmlEscaped()
                       + "</b> as saved, with the driver file <b>" + qText(DriverFileName).toHtmlEscaped()
                       + "</b> and the run options " + qText(options).toHtmlEscaped() + ".");
    return true;
}

int TDlgNewEnsemble::showDialog()
{
    if (!prepare())
        return QDialog::Rejected;
    // Picking the parameters comes first.
    mFindBox->edit().setFocus();
    return exec();
}

// The reverse of takeControls. Signals are held back while the fields are set: a setValue that got
// through would run takeControls, which reads the other fields too and would overwrite choices not
// yet shown with their old contents. The calls at the end do what the blocked signals would have
// done.
void TDlgNewEnsemble::showChoices()
{
    const EnsembleChoices& choices = *mChoices;
    const QSignalBlocker blockMethod(mCbMethod);
    for (std::size_t i = 0; i < kMethods.size(); ++i)
        if (kMethods[i].first == choices.method)
            mCbMethod->setCurrentIndex(static_cast<int>(i));
    const QSignalBlocker blocks[] = {QSignalBlocker(mSeBaseSamples), QSignalBlocker(mSeTrajectories),
                                     QSignalBlocker(mSeLevels), QSignalBlocker(mSeSize),
                                     QSignalBlocker(mCbSecondOrder), QSignalBlocker(mSeSeed)};
    mSeBaseSamples->setValue(static_cast<int>(choices.baseSamples));
    mCbSecondOrder->setChecked(choices.secondOrder);
    mSeTrajectories->setValue(static_cast<int>(choices.trajectories));
    mSeLevels->setValue(choices.levels);
    mSeSize->setValue(static_cast<int>(choices.size));
    mSeSeed->setValue(static_cast<int>(choices.seed));
    mOutputs->setTexts(choices.measures, choices.series);
    mOutputs->setRun(static_cast<int>(choices.startTime()), static_cast<int>(choices.stopTime()));
    showMethodSizes();
    showRuns();
}

// Shows the size fields of the method stored in mChoices alone; One at a time has none.
void TDlgNewEnsemble::showMethodSizes()
{
    const EnsembleMethod method = mChoices->method;
    const auto show = [](QWidget* box, bool visible) {
        box->setVisible(visible);
        // The label must go with its field. The second-order row was added with an empty text and
        // has no label, hence the test for null.
        if (auto* form = qobject_cast<QFormLayout*>(box->parentWidget()->layout()))
            if (QWidget* label = form->labelForField(box))
                label->setVisible(visible);
    };
    show(mSeBaseSamples, method == EnsembleMethod::Sobol);
    show(mCbSecondOrder, method == EnsembleMethod::Sobol);
    show(mSeTrajectories, method == EnsembleMethod::Morris);
    show(mSeLevels, method == EnsembleMethod::Morris);
    show(mSeSize, method == EnsembleMethod::LatinHypercube);
}

// Reads these controls into mChoices, whichever of them changed, and brings the run count up to
// date. The varied parameters are not among them, as the grid's model keeps those in mChoices
// itself.
void TDlgNewEnsemble::takeControls()
{
    EnsembleChoices& choices = *mChoices;
    // A list with nothing chosen has index -1, which counts as the first method.
    choices.method = kMethods.at(static_cast<std::size_t>(std::max(0, mCbMethod->currentIndex()))).first;
    choices.baseSamples = static_cast<std::size_t>(mSeBaseSamples->value());
    choices.secondOrder = mCbSecondOrder->isChecked();
    choices.trajectories = static_cast<std::size_t>(mSeTrajectories->value());
    // Adds 1 to an odd number, 5 + 5 % 2 = 6, so the stored levels are even while the box still
    // shows 5.
    choices.levels = mSeLevels->value() + mSeLevels->value() % 2;
    choices.size = static_cast<std::size_t>(mSeSize->value());
    choices.seed = static_cast<std::uint64_t>(mSeSeed->value());
    choices.measures = mOutputs->measures();
    choices.series = mOutputs->series();
    showRuns();
}

void TDlgNewEnsemble::showRuns()
{
    const std::size_t varied = mChoices->variedCount();
    mLblTicked->setText(QString("%1 of %2 parameters ticked").arg(varied).arg(mChoices->parameterCount()));
    // The number follows the system's locale, so 12000 reads 12,000 in an English one.
    mLblRuns->setText(varied == 0 ? QString("tick the parameters to vary")
                                  : QLocale::system().toString(static_cast<qulonglong>(mChoices->memberCount())));
}

// Makes the next match the current cell and returns whether there was one; blank text finds none.
// The exact round goes over all the rows before a partial match counts, so while a parameter of
// exactly that symbol or name exists, partial matches are not reached.
bool TDlgNewEnsemble::findParameter(const QString& text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return false;
    // Parameters whose symbol or name is the text, then those that hold it, from the one
    // after the current row round to it.
    const int rows = mModel->rowCount();
    const int current = mGrid->currentIndex().isValid() ? mGrid->currentIndex().row() : -1;
    for (const bool exact : {true, false}) {
        for (int step = 1; step <= rows; ++step) {
            // With 5 rows and current row 3 the steps visit 4, 0, 1, 2 and 3: the current row
            // comes last, so searching again moves on to the next match. Without a current row, -1
            // makes the first step row 0. With no rows the loop does not run, and nothing is
            // divided by 0.
            const int row = (current + step) % rows;
            const Tparamvariable& parameter = ParamArray[EnsembleParameterModel::parameterOfRow(row)];
            const QString symbol = qText(parameter.symbol);
            const QString name = qText(parameter.name);
            const bool found = exact ? symbol.compare(wanted, Qt::CaseInsensitive) == 0
                                           || name.compare(wanted, Qt::CaseInsensitive) == 0
                                     : symbol.contains(wanted, Qt::CaseInsensitive)
                                           || name.contains(wanted, Qt::CaseInsensitive);
            if (found) {
                const QModelIndex cell = mModel->index(row, EnsembleParameterModel::VaryColumn);
                mGrid->setCurrentIndex(cell);
                mGrid->scrollTo(cell, QAbstractItemView::PositionAtCenter);
                mGrid->setFocus();
                return true;
            }
        }
    }
    return false;
}

void TDlgNewEnsemble::BtnLoadRangesClick()
{
    const std::optional<QString> name = mDialogs.chooseFile(kRangesFile, {});
    if (!name)
        return;
    // If reading or loading fails, the grid is not reloaded and the status keeps its text.
    runReportingErrors([&] {
        const std::string file = name->toStdString();
        mChoices->loadRanges(readFileText(file), file);
        mModel->reload();
        mLblStatus->setText("Ranges loaded from " + *name + ".");
    });
}

void TDlgNewEnsemble::BtnSaveRangesClick()
{
    if (mChoices->variedCount() == 0) {
        mDialogs.showMessage(MessageKind::Error, "Tick at least one parameter to vary.", MessageButtons::Ok);
        return;
    }
    const std::optional<QString> name = mDialogs.chooseFile(kSaveRangesFile, {});
    if (!name)
        return;
    runReportingErrors([&] {
        writeFileAtomically(name->toStdString(), mChoices->rangesText());
        mLblStatus->setText("Ranges saved to " + *name + ".");
    });
}

void TDlgNewEnsemble::BtnBrowseClick()
{
    if (const std::optional<QString> folder = mDialogs.chooseFile(kEnsembleFolder, mEdFolder->text().trimmed()))
        mEdFolder->setText(QDir::toNativeSeparators(*folder));
}

// Goes through its checks before creating anything, in the order origin, choices, folder and
// unsaved edits, and returns true only when the folder has been made; BtnCreateAndRunClick depends
// on that. The question about edits comes last, so it is asked only when nothing else stands in
// the way.
bool TDlgNewEnsemble::BtnCreateClick()
{
    if (!mOrigin)
        return false; // not prepared: no files to start from
    takeControls();
    if (const std::optional<std::string> problem = mChoices->problem()) {
        mDialogs.showMessage(MessageKind::Error, *problem, MessageButtons::Ok);
        return false;
    }
    const QString folder = mEdFolder->text().trimmed();
    if (folder.isEmpty()) {
        mDialogs.showMessage(MessageKind::Error, "Choose a folder for the ensemble: a new or empty one.",
                             MessageButtons::Ok);
        return false;
    }
    if (ParamsChanged
        && mDialogs.showMessage(MessageKind::Confirmation,
                                "The parameters have edits not saved to " + ParamFileName
                                    + ". The members start from the file as saved.\nCreate the ensemble all the same?",
                                MessageButtons::YesNo)
               != MessageAnswer::Yes)
        return false;
    EnsembleRequest request;
    request.folder = folder.toStdString();
    // The files are those prepare took, not the program's current names, so they match the values
    // and options the choices were made from.
    request.paramFile = mOrigin->paramFile;
    request.driverFile = mOrigin->driverFile;
    request.startTime = mChoices->startTime();
    request.stopTime = mChoices->stopTime();
    request.rangesText = mChoices->rangesText();
    request.rangesName = "the ranges";
    request.setup = mChoices->setup();
    CreatedEnsemble made;
    // On failure the folder of an earlier success stays in mCreatedFolder and can still be run.
    if (!runReportingErrors([&] { made = createEnsembleFolder(request); }))
        return false;
    mCreatedFolder = request.folder;
    mBtnRun->setEnabled(true);
    mLblStatus->setText(QString("%1 members of %2 factors (%3 parameters) in %4.")
                            .arg(made.members)
                            .arg(made.factors)
                            .arg(made.parameters)
                            .arg(folder));
    return true;
}

// Starts a run of the folder created last and returns without waiting for it; true means it was
// started. Nothing happens before a folder was created or while a run is going on, which also
// keeps a working runner from being replaced below.
bool TDlgNewEnsemble::BtnRunClick()
{
    if (mCreatedFolder.empty() || (mRunner && mRunner->running()))
        return false;
    mRunner = std::make_unique<EnsembleRunner>(qText(mCreatedFolder), mProgram, mJobs);
    if (!runReportingErrors([&] { mRunner->start(); }))
        return false;
    // Copied for the lambda, since mCreatedFolder may name another folder by the time the signal
    // comes.
    const QString folder = qText(mCreatedFolder);
    connect(mRunner.get(), &EnsembleRunner::finished, this, [this, folder](bool, const QString& message) {
        mLblStatus->setText(message);
        emit ensembleReady(folder);
    });
    mRunWindow = new TFmEnsembleRun(*mRunner, this);
    mRunWindow->setAttribute(Qt::WA_DeleteOnClose);
    // Window modal blocks this dialog, its parent, until the run window closes, while show itself
    // returns at once.
    mRunWindow->setWindowModality(Qt::WindowModal);
    mRunWindow->show();
    return true;
}

void TDlgNewEnsemble::BtnCreateAndRunClick()
{
    // A failed or declined creation must not go on to the run, as mCreatedFolder may still name an
    // earlier folder.
    if (BtnCreateClick())
        BtnRunClick();
}

TFmEnsembleRun* TDlgNewEnsemble::runWindow() const
{
    return mRunWindow;
}

// Takes effect at the next BtnRunClick, which hands both values to a new runner.
void TDlgNewEnsemble::setEnsembleProgram(const QString& program, int jobs)
{
    mProgram = program;
    mJobs = jobs;
}

} // namespace kestrin
