// SPDX-License-Identifier: GPL-3.0-or-later
// The With Uncertainty dialog.
#include "ui/calibrator/TDlgWithUncertainty.h"

#include "ensemble/CalibrationSetRanges.h"
#include "ensemble/FitSetup.h"
#include "fitting/MeasurementError.h"
#include "model/calculate.h"
#include "model/stypes.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/OpenerCentring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <stdexcept>

namespace kestrin {

namespace {

// Collects the choices for a fit, writes the fit's folder and announces it with a signal. The
// constructor builds the fixed widgets once; prepare() then takes the inputs for a showing and
// fills in the error rows, so it has to succeed before the dialog is used. Run calls request(),
// which turns the widgets into a FitRequest and throws on a bad choice, and hands the result to
// createFitFolder. If either fails the dialog stays open with the choices as they were; otherwise
// it closes and emits the folder's name.
const FileDialogSetup kRangesFile{FileDialogSetup::Mode::Open, "Choose Ranges File", "txt",
                                  {"Ranges Files (*.txt)", "All Files (*)"}};
const FileDialogSetup kFitFolder{FileDialogSetup::Mode::Folder, "Folder of the Fit", {}, {}};

// The error kinds in the order of each state's list.
enum ErrorChoice { Fitted, GivenSd, Percent };

constexpr int kDefaultChains = 4;

QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

TDlgWithUncertainty::TDlgWithUncertainty(DialogService& dialogs, QWidget* parent) : QDialog(parent), mDialogs(dialogs)
{
    setObjectName("DlgWithUncertainty");
    setWindowTitle("Calibration with Uncertainty");
    new OpenerCentring(*this);
    mLblFiles = new QLabel(this);
    mLblFiles->setObjectName("LblFiles");
    mLblFiles->setWordWrap(true);
    mLblFiles->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("&Run", QDialogButtonBox::AcceptRole);
    ok->setObjectName("BtnOk");
    ok->setToolTip("Write the fit's folder, as ostrel-ensemble create would, and run its chains on this "
                   "machine's cores");
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("BtnCancel");
    connect(ok, &QPushButton::clicked, this, &TDlgWithUncertainty::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TDlgWithUncertainty::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(buildPriors());
    left->addWidget(buildErrors(), 1);
    auto* right = new QVBoxLayout;
    right->addWidget(buildSampler());
    right->addWidget(buildFolder());
    right->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mLblFiles);
    layout->addLayout(middle, 1);
    layout->addWidget(buttons);
    resize(860, 480);
}

QWidget* TDlgWithUncertainty::buildPriors()
{
    auto* box = new QGroupBox("Parameters and their priors", this);
    mRbSetRanges = new QRadioButton("The calibration set's parameters, \u00b150 % uniform", box);
    mRbSetRanges->setObjectName("RbSetRanges");
    mRbSetRanges->setToolTip("Each parameter of the set's rows, uniform from half to one and a half times its "
                             "value in the batch's parameter file; the folder keeps them as ranges.txt");
    // Both radio buttons have the box as their parent, which makes them exclude each other without
    // a button group.
    mRbSetRanges->setChecked(true);
    mRbRangesFile = new QRadioButton("A ranges &file:", box);
    mRbRangesFile->setObjectName("RbRangesFile");
    mEdRangesFile = new QLineEdit(box);
    mEdRangesFile->setObjectName("EdRangesFile");
    mEdRangesFile->setPlaceholderText("symbol lower upper [group] [distribution], one parameter a line");
    auto* choose = new QPushButton("Choo&se...", box);
    choose->setObjectName("BtnRangesFile");
    // Push buttons in a dialog are auto-default, so Enter could otherwise press this one instead
    // of Run.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &TDlgWithUncertainty::BtnRangesFileClick);
    // textEdited reports typing but not setText, so BtnRangesFileClick has to select the radio
    // button itself.
    connect(mEdRangesFile, &QLineEdit::textEdited, this, [this] { mRbRangesFile->setChecked(true); });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(mRbRangesFile);
    fileRow->addWidget(mEdRangesFile, 1);
    fileRow->addWidget(choose);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(mRbSetRanges);
    layout->addLayout(fileRow);
    return box;
}

QWidget* TDlgWithUncertainty::buildErrors()
{
    auto* box = new QGroupBox("Measurement errors", this);
    auto* layout = new QVBoxLayout(box);
    auto* note = new QLabel("The standard deviation of each measured state's measurements: fitted beside the "
                            "parameters (log-uniform from 1 % to 100 % of the state's mean), given in the "
                            "state's units, or a percentage of each measured value.",
                            box);
    note->setWordWrap(true);
    layout->addWidget(note);
    // Stays empty until prepare() knows the measured states and showErrorRows adds a row for each.
    mErrorRows = new QFormLayout;
    layout->addLayout(mErrorRows);
    layout->addStretch(1);
    return box;
}

QWidget* TDlgWithUncertainty::buildSampler()
{
    auto* box = new QGroupBox("DREAM(ZS) sampler", this);
    mSeChains = new QSpinBox(box);
    mSeChains->setObjectName("SeChains");
    // The box accepts fewer chains than the tool tip asks for; request() checks the number and
    // reports the problem.
    mSeChains->setRange(1, 10000);
    mSeChains->setValue(kDefaultChains);
    mSeChains->setToolTip(QString("Chains run side by side, at least %1; each generation evaluates one point a chain")
                              .arg(kFewestChains));
    mSeGenerations = new QSpinBox(box);
    mSeGenerations->setObjectName("SeGenerations");
    mSeGenerations->setRange(1, 100000000);
    mSeGenerations->setGroupSeparatorShown(true);
    // Starts from the default of FitSetup itself, so the dialog and the setup cannot drift apart;
    // the seed below does the same.
    mSeGenerations->setValue(static_cast<int>(FitSetup().generations));
    mCbUntilRhat = new QCheckBox("Stop once every R-hat is below", box);
    mCbUntilRhat->setObjectName("CbUntilRhat");
    mSeUntilRhat = new QDoubleSpinBox(box);
    mSeUntilRhat->setObjectName("SeUntilRhat");
    mSeUntilRhat->setRange(1.01, 10.0);
    mSeUntilRhat->setSingleStep(0.01);
    mSeUntilRhat->setDecimals(2);
    mSeUntilRhat->setValue(1.1);
    // Matches the unticked check box, since toggled is not emitted until its state changes.
    mSeUntilRhat->setEnabled(false);
    connect(mCbUntilRhat, &QCheckBox::toggled, mSeUntilRhat, &QWidget::setEnabled);
    mSeSeed = new QSpinBox(box);
    mSeSeed->setObjectName("SeSeed");
    // The upper end is the largest int, which is as much as a QSpinBox can hold.
    mSeSeed->setRange(1, 2147483647);
    mSeSeed->setValue(static_cast<int>(FitSetup().seed));
    mSeSeed->setToolTip("The same seed and choices give the same chains");
    auto* rhatRow = new QHBoxLayout;
    rhatRow->addWidget(mCbUntilRhat);
    rhatRow->addWidget(mSeUntilRhat);
    auto* form = new QFormLayout(box);
    form->addRow("C&hains:", mSeChains);
    form->addRow("&Generations:", mSeGenerations);
    form->addRow("", rhatRow);
    form->addRow("See&d:", mSeSeed);
    return box;
}

QWidget* TDlgWithUncertainty::buildFolder()
{
    auto* box = new QGroupBox("Folder", this);
    mEdFolder = new QLineEdit(box);
    mEdFolder->setObjectName("EdFolder");
    mEdFolder->setPlaceholderText("A new or empty folder for the fit");
    mEdFolder->setMinimumWidth(260);
    auto* browse = new QPushButton("Bro&wse...", box);
    browse->setObjectName("BtnBrowse");
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &TDlgWithUncertainty::BtnBrowseClick);
    auto* row = new QHBoxLayout;
    row->addWidget(mEdFolder, 1);
    row->addWidget(browse);
    auto* label = new QLabel("F&older:", box);
    // A form row whose field is a layout gives its label no buddy, and without one the label's
    // shortcut would not reach the edit.
    label->setBuddy(mEdFolder);
    auto* form = new QFormLayout(box);
    form->addRow(label, row);
    auto* note = new QLabel("ostrel-ensemble status, run, slurm and analyse take the folder, here or on a cluster.",
                            box);
    note->setWordWrap(true);
    form->addRow(note);
    return box;
}

bool TDlgWithUncertainty::prepare(const WithUncertaintyInputs& inputs)
{
    std::vector<std::string> states;
    // Reads into a local list first, so a failure leaves the inputs, rows and folder of the
    // previous showing untouched.
    if (!runReportingErrors([&] { states = fitMeasuredStates(inputs.batchFile, inputs.measuredFile); }))
        return false;
    mInputs = inputs;
    // Otherwise a cancelled dialog would still hold the folder made in an earlier showing.
    mCreatedFolder.clear();
    // With the same states in the same order the rows stay, and with them the error kinds and
    // amounts already entered.
    if (states != mStates) {
        mStates = std::move(states);
        showErrorRows();
    }
    // The label shows rich text, so a file name containing & or < has to be escaped to appear as
    // written.
    mLblFiles->setText("The treatments of the batch file <b>" + qText(inputs.batchFile).toHtmlEscaped()
                       + "</b> fitted to the measured data <b>" + qText(inputs.measuredFile).toHtmlEscaped()
                       + "</b> by DREAM(ZS), a Markov chain Monte Carlo sampler: the posterior of the parameters "
                         "and of the measurement errors fitted.");
    return true;
}

void TDlgWithUncertainty::showErrorRows()
{
    // removeRow also deletes the row's widgets, leaving the pointers in mErrors dangling until the
    // list is cleared just after.
    while (mErrorRows->rowCount() > 0)
        mErrorRows->removeRow(0);
    mErrors.clear();
    for (const std::string& state : mStates) {
        auto* kind = new QComboBox(this);
        kind->setObjectName(qText("CbError_" + state));
        kind->addItems({"fitted", "SD in the state's units", "percent of each measured value"});
        auto* amount = new QLineEdit(this);
        amount->setObjectName(qText("EdError_" + state));
        amount->setMaximumWidth(90);
        // The combo box already stands at its first item, fitted, before the signal is connected,
        // so the matching state is set by hand.
        amount->setEnabled(false);
        auto* units = new QLabel(this);
        units->setMinimumWidth(90);
        const std::string stateUnits = StateArray[GetArrayIndex(TArrayKind::akState, state)].units;
        // Captures copies, because the slot runs long after these locals are gone; the widgets
        // pointed to belong to the same row and go with it.
        connect(kind, &QComboBox::currentIndexChanged, this, [amount, units, stateUnits](int index) {
            amount->setEnabled(index != Fitted);
            units->setText(index == GivenSd ? qText(stateUnits) : index == Percent ? QString("%") : QString());
        });
        auto* row = new QHBoxLayout;
        row->addWidget(kind);
        row->addWidget(amount);
        row->addWidget(units);
        row->addStretch(1);
        auto* label = new QLabel(qText(state), this);
        label->setToolTip(qText(StateArray[GetArrayIndex(TArrayKind::akState, state)].name));
        mErrorRows->addRow(label, row);
        mErrors.push_back({state, kind, amount});
    }
}

// Reads the widgets without changing them and throws std::invalid_argument with a message for the
// user when a choice is missing or unusable. It does not touch the disk for the folder; that is
// left to createFitFolder.
FitRequest TDlgWithUncertainty::request() const
{
    FitRequest request;
    const QString folder = mEdFolder->text().trimmed();
    if (folder.isEmpty())
        throw std::invalid_argument("Choose a folder for the fit: a new or empty one.");
    // Turns native separators back into "/" and drops surplus ones: "fits//a/" becomes "fits/a".
    request.folder = QDir::cleanPath(folder).toStdString();
    request.batchFile = mInputs.batchFile;
    request.measuredFile = mInputs.measuredFile;
    FitSetup& setup = request.setup;
    setup.method = "dream";
    setup.chains = static_cast<std::size_t>(mSeChains->value());
    if (const std::optional<std::string> problem = chainsProblem(setup.chains))
        throw std::invalid_argument(*problem);
    setup.generations = static_cast<std::size_t>(mSeGenerations->value());
    // Zero stands for no R-hat limit; it cannot be mistaken for a chosen one, as the spin box
    // starts at 1.01.
    setup.untilRhat = mCbUntilRhat->isChecked() ? mSeUntilRhat->value() : 0.0;
    setup.seed = static_cast<std::uint64_t>(mSeSeed->value());
    // Fitted is every state's error unless another is given, as with create.
    for (const ErrorRow& row : mErrors) {
        const int kind = row.kind->currentIndex();
        // Fitted states add no entry, so an amount still standing in the disabled field is
        // ignored.
        if (kind == Fitted)
            continue;
        // For a state X, an amount of 10 gives "X=10%" as a percentage and "X=10" as a standard
        // deviation.
        const std::string text =
            row.state + "=" + row.amount->text().trimmed().toStdString() + (kind == Percent ? "%" : "");
        // Called for its check alone: the result is dropped and the text itself goes into the
        // setup.
        parseStateError(text);
        setup.errors.push_back(text);
    }
    // Fills either rangesFile or rangesText, depending on the radio button, and leaves the other
    // at its default.
    if (mRbRangesFile->isChecked()) {
        request.rangesFile = mEdRangesFile->text().trimmed().toStdString();
        if (request.rangesFile.empty())
            throw std::invalid_argument(
                "Choose a ranges file, or start from the calibration set's parameters within 50 % of their values.");
    } else {
        request.rangesText = calibrationSetRanges(mInputs.set, mInputs.batchFile, kSetRangeFraction);
        request.rangesName = "the calibration set's ranges";
    }
    return request;
}

bool TDlgWithUncertainty::BtnOkClick()
{
    FitRequest made;
    // request() runs inside the wrapper too, so a bad choice is reported in the same way as a
    // folder that cannot be written.
    if (!runReportingErrors([&] {
            made = request();
            createFitFolder(made);
        }))
        return false;
    // Stored before accept(), so whatever reacts to the dialog closing already finds the folder;
    // created follows once the dialog has been accepted.
    mCreatedFolder = qText(made.folder);
    accept();
    emit created(mCreatedFolder);
    return true;
}

void TDlgWithUncertainty::BtnRangesFileClick()
{
    // A cancelled file dialog returns no name, and then both the field and the radio buttons stay
    // as they are.
    if (const std::optional<QString> name = mDialogs.chooseFile(kRangesFile, mEdRangesFile->text().trimmed())) {
        mEdRangesFile->setText(QDir::toNativeSeparators(*name));
        mRbRangesFile->setChecked(true);
    }
}

void TDlgWithUncertainty::BtnBrowseClick()
{
    // The field's current text is passed along, and cancelling keeps it.
    if (const std::optional<QString> folder = mDialogs.chooseFile(kFitFolder, mEdFolder->text().trimmed()))
        mEdFolder->setText(QDir::toNativeSeparators(*folder));
}

} // namespace kestrin
