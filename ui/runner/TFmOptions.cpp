// SPDX-License-Identifier: GPL-3.0-or-later
// The run and output options dialog.
#include "ui/runner/TFmOptions.h"

#include "engine/StepChecks.h"
#include "files/MessageService.h"
#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/stypes.h"
#include "ui/runner/RunOptionsEntry.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/NumberText.h"
#include "ui/shared/OpenerCentring.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

namespace kestrin {

namespace {

// Every control here edits the global CurrentOptions at once, not when OK is pressed. A handler
// stores a tick or passes the typed text to the object from entry(), then calls
// UpdateFmRunOptions, which sets the controls again from the options. SavedOptions is the copy
// showFor takes for Cancel to restore, and DefaultOptions is what the Defaults button copies back.
// The main window takes part through two menu items and a refresh callback, which may be absent
// until attachMainWindow is called.
constexpr int kTimeStepLength = 5;
constexpr const char* kInitialTimeStepText = "1";

// The width is counted in digits plus 16 pixels for frame and margins: with a digit 7 pixels wide,
// 8 characters give 7 * 8 + 16 = 72. It does not limit how much can be typed.
QLineEdit* numberEdit(const char* name, QWidget* parent, int characters = 8)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance('0') * characters + 16);
    return edit;
}

// A box of five characters for typing; unlike a length limit, the limit on typing still
// lets a stored step such as 0.0625 show in full.
QLineEdit* timeStepEdit(const char* name, QWidget* parent)
{
    // One character wider than the typing limit: 5 + 1 = 6, enough for the six characters of
    // 0.0625.
    QLineEdit* edit = numberEdit(name, parent, kTimeStepLength + 1);
    // The validator refuses a sixth typed character, but text set by setText is shown whatever its
    // length.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QString(".{0,%1}").arg(kTimeStepLength)), edit));
    return edit;
}

QLabel* unitLabel(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

} // namespace

TFmOptions::TFmOptions(QWidget* parent) : QDialog(parent), mPages(new QTabWidget(this))
{
    setObjectName("TFmOptions");
    new OpenerCentring(*this);
    setWindowTitle("Run and Output Options");
    // The order of the tabs matters, because showFor picks a page by its index: 0 run, 1 output, 2
    // time steps.
    mPages->addTab(buildRunPage(), "Run Options");
    mPages->addTab(buildOutputPage(), "Output Options");
    mPages->addTab(buildTimeStepPage(), "Time Steps");

    auto* ok = new QPushButton("O&K", this);
    ok->setObjectName("BtnOK");
    // No button is a default or auto-default one, so Enter in a number box finishes that entry
    // without pressing a button and closing the dialog.
    ok->setDefault(false);
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("BtnCancel");
    cancel->setAutoDefault(false);
    auto* defaults = new QPushButton("De&faults", this);
    defaults->setObjectName("BtnDefaults");
    defaults->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFmOptions::BtnOKClick);
    connect(cancel, &QPushButton::clicked, this, &TFmOptions::BtnCancelClick);
    connect(defaults, &QPushButton::clicked, this, &TFmOptions::BtnDefaultsClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mPages);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Must follow the three build functions, which create the controls that are connected here.
    connectHandlers();

    // The three steps all start at 1. Creating the dialog therefore replaces whatever the global
    // options held. SavedOptions is filled too, so that a cancel before the first showFor has
    // something to restore.
    TRunOptions initial;
    initial.IntegratorTimeStep = numberFromText(kInitialTimeStepText);
    initial.DiscreteTimeStep = initial.IntegratorTimeStep;
    initial.OutputTimeStep = initial.IntegratorTimeStep;
    CurrentOptions = initial;
    DefaultOptions = CurrentOptions;
    SavedOptions = CurrentOptions;
    UpdateFmRunOptions();
}

// The page has no parent yet; addTab in the constructor takes ownership of it, and the controls
// belong to the page.
QWidget* TFmOptions::buildRunPage()
{
    auto* page = new QWidget;
    const QString unit = QString::fromStdString(ModelDef.timeunit);
    mRbNormalRun = new QRadioButton("&Normal Run", page);
    mRbNormalRun->setObjectName("RbNormalRun");
    mRbSpecialRun = new QRadioButton("&Special Run (Select options below)", page);
    mRbSpecialRun->setObjectName("RbSpecialRun");
    mCbRepeatDrivers = new QCheckBox("Repeat &drivers every ", page);
    mCbRepeatDrivers->setObjectName("CbRepeatDrivers");
    mEdRepeatDriveTime = numberEdit("EdRepeatDriveTime", page);
    mCbResetStates = new QCheckBox("&Reset selected state variables every ", page);
    mCbResetStates->setObjectName("CbResetStates");
    mEdResetStateTime = numberEdit("EdResetStateTime", page);
    mCbHoldStatesConstant = new QCheckBox("&Hold selected state variables constant", page);
    mCbHoldStatesConstant->setObjectName("CbHoldStatesConstant");
    mBtnOpenStates = new QPushButton("Ch&oose state variables to reset or hold constant...", page);
    mBtnOpenStates->setObjectName("BtnOpenStates");
    mBtnOpenStates->setAutoDefault(false);
    mCbRuntoSS = new QCheckBox("Run to S&teady State.", page);
    mCbRuntoSS->setObjectName("CbRuntoSS");
    mEdSSCriteria = numberEdit("EdSSCriteria", page);
    mEdSSTime = numberEdit("EdSSTime", page);
    auto* criteriaLabel = new QLabel("&Percent error at steady state", page);
    // A label's ampersand key works only through its buddy: it moves the keyboard to the box named
    // here.
    criteriaLabel->setBuddy(mEdSSCriteria);
    auto* timeLabel = new QLabel("T&ime to check steady state", page);
    timeLabel->setBuddy(mEdSSTime);
    auto* repeatUnit = unitLabel(unit, page);
    auto* resetUnit = unitLabel(unit, page);
    // Kept so that setSpecialControlsEnabled can grey these texts together with their boxes.
    mSpecialLabels = {criteriaLabel, timeLabel, repeatUnit, resetUnit};

    auto* grid = new QGridLayout(page);
    // The radio buttons start in column 0 and the options in column 1, so this empty width indents
    // the options below "Special Run".
    grid->setColumnMinimumWidth(0, 20);
    grid->addWidget(mRbNormalRun, 0, 0, 1, 4);
    grid->addWidget(mRbSpecialRun, 1, 0, 1, 4);
    grid->addWidget(mCbRepeatDrivers, 2, 1);
    grid->addWidget(mEdRepeatDriveTime, 2, 2);
    grid->addWidget(repeatUnit, 2, 3);
    grid->addWidget(mCbResetStates, 3, 1);
    grid->addWidget(mEdResetStateTime, 3, 2);
    grid->addWidget(resetUnit, 3, 3);
    grid->addWidget(mCbHoldStatesConstant, 4, 1, 1, 3);
    grid->addWidget(mBtnOpenStates, 5, 1, 1, 3, Qt::AlignLeft);
    grid->addWidget(mCbRuntoSS, 6, 1, 1, 3);
    auto* steady = new QGridLayout;
    steady->setContentsMargins(24, 0, 0, 0);
    steady->addWidget(criteriaLabel, 0, 0);
    steady->addWidget(mEdSSCriteria, 0, 1);
    steady->addWidget(timeLabel, 1, 0);
    steady->addWidget(mEdSSTime, 1, 1);
    steady->setColumnStretch(2, 1);
    grid->addLayout(steady, 7, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    // Row 8 holds nothing and takes up spare height, which keeps the controls together at the top.
    grid->setRowStretch(8, 1);
    return page;
}

// The two radio buttons exclude each other because they share this page as parent; for the same
// reason they do not affect the pair on the run page.
QWidget* TFmOptions::buildOutputPage()
{
    auto* page = new QWidget;
    const QString unit = QString::fromStdString(ModelDef.timeunit);
    mRbOutputIntervals = new QRadioButton("O&utput every ", page);
    mRbOutputIntervals->setObjectName("RbOutputIntervals");
    mEdOutputTimeStep = numberEdit("EdOutputTimeStep", page);
    mEdOutputOffset = numberEdit("EdOutputOffset", page);
    mRbOutEndofRunOnly = new QRadioButton("Output &end of run only", page);
    mRbOutEndofRunOnly->setObjectName("RbOutEndofRunOnly");
    mCbAppendOutput = new QCheckBox("&Append subsequent runs to output file", page);
    mCbAppendOutput->setObjectName("CbAppendOutput");

    auto* every = new QHBoxLayout;
    every->addWidget(mRbOutputIntervals);
    every->addWidget(mEdOutputTimeStep);
    every->addWidget(unitLabel(unit + ", beginning on " + unit, page));
    every->addWidget(mEdOutputOffset);
    every->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(every);
    layout->addWidget(mRbOutEndofRunOnly);
    layout->addSpacing(12);
    layout->addWidget(mCbAppendOutput);
    layout->addStretch(1);
    return page;
}

QWidget* TFmOptions::buildTimeStepPage()
{
    auto* page = new QWidget;
    const QString unit = QString::fromStdString(ModelDef.timeunit);
    mMETimeStep = timeStepEdit("METimeStep", page);
    mMETimeStep->setText(kInitialTimeStepText);
    mMEDiscreteStep = timeStepEdit("MEDiscreteStep", page);
    auto* stepLabel = new QLabel("&Integrator Time Step", page);
    stepLabel->setBuddy(mMETimeStep);
    auto* discreteLabel = new QLabel("Discrete Time Step", page);
    discreteLabel->setBuddy(mMEDiscreteStep);

    auto* grid = new QGridLayout(page);
    grid->addWidget(stepLabel, 0, 0);
    grid->addWidget(mMETimeStep, 0, 1);
    grid->addWidget(unitLabel(unit, page), 0, 2);
    grid->addWidget(discreteLabel, 1, 0);
    grid->addWidget(mMEDiscreteStep, 1, 1);
    grid->addWidget(unitLabel(unit, page), 1, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
    return page;
}

// editingFinished comes on Enter as well as when the box loses the keyboard. Handlers may throw on
// unreadable text, so each runs inside the error wrapper instead of letting the exception reach
// Qt.
void TFmOptions::whenLeft(QLineEdit* edit, void (TFmOptions::*handler)())
{
    connect(edit, &QLineEdit::editingFinished, this, [this, handler] { runReportingErrors([&] { (this->*handler)(); }); });
}

// The buttons are connected by clicked, which setChecked does not emit. UpdateFmRunOptions can
// thus set them without starting these handlers, and showTick has to call the click action itself.
void TFmOptions::connectHandlers()
{
    connect(mRbNormalRun, &QRadioButton::clicked, this, &TFmOptions::RbRunClick);
    connect(mRbSpecialRun, &QRadioButton::clicked, this, &TFmOptions::RbRunClick);
    // The order is store, redraw, focus. The inner lambda copies its arguments, so it stays valid
    // after this function returns.
    const auto onClick = [this](QAbstractButton* box, void (TFmOptions::*apply)(), QLineEdit* focusWhenTicked) {
        connect(box, &QAbstractButton::clicked, this, [this, box, apply, focusWhenTicked] {
            (this->*apply)();
            UpdateFmRunOptions();
            if (focusWhenTicked && box->isChecked())
                focusWhenTicked->setFocus();
        });
    };
    onClick(mCbRepeatDrivers, &TFmOptions::applyRepeatDrivers, mEdRepeatDriveTime);
    onClick(mCbResetStates, &TFmOptions::applyResetStates, mEdResetStateTime);
    onClick(mCbHoldStatesConstant, &TFmOptions::applyHoldStatesConstant, nullptr);
    onClick(mCbRuntoSS, &TFmOptions::applyRunToSteadyState, nullptr);
    onClick(mCbAppendOutput, &TFmOptions::CbAppendOutputClick, nullptr);
    connect(mRbOutputIntervals, &QRadioButton::clicked, this, &TFmOptions::RbOutputClick);
    connect(mRbOutEndofRunOnly, &QRadioButton::clicked, this, &TFmOptions::RbOutputClick);
    connect(mBtnOpenStates, &QPushButton::clicked, this, [this] {
        // Tested at the click, since the opener is set only after the dialog has been built.
        if (mOpenStateGrid)
            mOpenStateGrid();
    });
    whenLeft(mEdRepeatDriveTime, &TFmOptions::EdRepeatDriveTimeExit);
    whenLeft(mEdResetStateTime, &TFmOptions::EdResetStateTimeExit);
    whenLeft(mEdSSCriteria, &TFmOptions::EdSSCriteriaExit);
    whenLeft(mEdSSTime, &TFmOptions::EdSSTimeExit);
    whenLeft(mEdOutputTimeStep, &TFmOptions::EdOutputTimeStepExit);
    whenLeft(mEdOutputOffset, &TFmOptions::EdOutputOffsetExit);
    whenLeft(mMETimeStep, &TFmOptions::METimeStepExit);
    whenLeft(mMEDiscreteStep, &TFmOptions::MEDiscreteStepExit);
}

// The menu items are not owned here. The redraw at the end gives them their marks at once instead
// of at the next change.
void TFmOptions::attachMainWindow(QAction* timeStepsItem, QAction* outputOptionsItem, std::function<void()> refreshMain)
{
    mMITimeSteps = timeStepsItem;
    mMIOutOptions = outputOptionsItem;
    mRefreshMain = std::move(refreshMain);
    UpdateFmRunOptions();
}

void TFmOptions::setStateGridOpener(std::function<void()> openStateGrid)
{
    mOpenStateGrid = std::move(openStateGrid);
    // The redraw enables the button that opens the grid, provided a special run is selected.
    UpdateFmRunOptions();
}

void TFmOptions::showFor(const QString& menuItemName)
{
    if (menuItemName == "MITimeSteps")
        mPages->setCurrentIndex(2);
    else if (menuItemName == "MISpecialRun")
        mPages->setCurrentIndex(0);
    else
        mPages->setCurrentIndex(1);
    UpdateFmRunOptions();
    // Taken after the redraw, because UpdateFmRunOptions can itself change CurrentOptions when it
    // clears special options for a normal run. Cancel then returns to the settled options.
    SavedOptions = CurrentOptions;
    // The keyboard starts on the page's first control, not on one of a page out of sight.
    for (QWidget* control : mPages->currentWidget()->findChildren<QWidget*>()) {
        // Labels fail the tab focus test and greyed controls the first one, so the keyboard goes
        // to the first control created on the page that can be used.
        if (control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
            control->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    exec();
}

// An empty optional means there is nothing to report, so callers can pass on the result of an
// entry without testing it.
void TFmOptions::warn(const std::optional<std::string>& text)
{
    if (text)
        messageService().showMessage(MessageKind::Warning, *text, MessageButtons::Ok);
}

// Built anew for each use, so that it starts from the options and the run's start and stop times
// as they are at that moment.
RunOptionsEntry TFmOptions::entry()
{
    return RunOptionsEntry(CurrentOptions, DefaultOptions, StartTime, StopTime);
}

// --- the special-run options

void TFmOptions::RbRunClick()
{
    // The buttons exclude each other, so reading one is enough for a click on either.
    CurrentOptions.NormalRun = mRbNormalRun->isChecked();
    UpdateFmRunOptions();
}

void TFmOptions::selectNormalRun()
{
    // setChecked emits no clicked signal, so the handler has to be called directly.
    mRbNormalRun->setChecked(true);
    RbRunClick();
}

// This and the other apply functions only store the tick. They must not call UpdateFmRunOptions,
// because it calls them through showTick; the redraw after a click is done in connectHandlers.
void TFmOptions::applyRepeatDrivers()
{
    CurrentOptions.RepeatDrivers = mCbRepeatDrivers->isChecked();
}

void TFmOptions::applyResetStates()
{
    // The states' reset flags belong to the parameter file and only take effect while this
    // option is on; switching it off leaves them as they are.
    CurrentOptions.ResetStates = mCbResetStates->isChecked();
}

void TFmOptions::applyHoldStatesConstant()
{
    CurrentOptions.HoldStatesConstant = mCbHoldStatesConstant->isChecked();
}

void TFmOptions::applyRunToSteadyState()
{
    CurrentOptions.RunToSteadyState = mCbRuntoSS->isChecked();
}

// The redraw after the message replaces the typed text with the value now in force. The other
// boxes for periods, the criterion and the output work the same way.
void TFmOptions::EdRepeatDriveTimeExit()
{
    warn(entry().enterRepeatPeriod(mEdRepeatDriveTime->text()));
    UpdateFmRunOptions();
}

void TFmOptions::EdResetStateTimeExit()
{
    warn(entry().enterResetPeriod(mEdResetStateTime->text()));
    UpdateFmRunOptions();
}

void TFmOptions::EdSSCriteriaExit()
{
    warn(entry().enterSteadyStateCriterion(mEdSSCriteria->text()));
    UpdateFmRunOptions();
    if (CurrentOptions.RunToSteadyState)
        mEdSSTime->setFocus();
}

void TFmOptions::EdSSTimeExit()
{
    warn(entry().enterSteadyStatePeriod(mEdSSTime->text()));
    UpdateFmRunOptions();
}

// --- the output options

void TFmOptions::RbOutputClick()
{
    CurrentOptions.OutputEndOfRunOnly = mRbOutEndofRunOnly->isChecked();
    // Must come before setFocus: it enables the step box, and a disabled box does not take the
    // keyboard.
    UpdateFmRunOptions();
    if (!CurrentOptions.OutputEndOfRunOnly)
        mEdOutputTimeStep->setFocus();
}

void TFmOptions::EdOutputTimeStepExit()
{
    warn(entry().enterOutputStep(mEdOutputTimeStep->text()));
    UpdateFmRunOptions();
    if (!CurrentOptions.OutputEndOfRunOnly)
        mEdOutputOffset->setFocus();
}

void TFmOptions::EdOutputOffsetExit()
{
    warn(entry().enterOutputOffset(mEdOutputOffset->text()));
    UpdateFmRunOptions();
}

void TFmOptions::CbAppendOutputClick()
{
    CurrentOptions.AppendOutput = mCbAppendOutput->isChecked();
}

// --- the time steps

void TFmOptions::timeStepsChanged()
{
    // Both marks are cleared before the refresh, so the main window redraws itself from the new
    // state.
    FilesReady = false;
    OutputReady = false;
    if (mRefreshMain)
        mRefreshMain();
}

void TFmOptions::METimeStepExit()
{
    // isModified is true only after typing; setText clears it. Passing through the box without a
    // change therefore neither reads the shown text back as a step nor clears FilesReady. An
    // emptied box gets the step in force again.
    if (mMETimeStep->text().isEmpty() || !mMETimeStep->isModified()) {
        UpdateFmRunOptions();
        return;
    }
    // Cleared before any message or redraw, so if the signal comes again while this handler is
    // still running, the check above ends that call.
    mMETimeStep->setModified(false);
    const double previous = CurrentOptions.IntegratorTimeStep;
    double step = previous;
    try {
        step = numberFromText(mMETimeStep->text());
    } catch (...) {
        // The exception goes on to the wrapper in whenLeft; the redraw comes first because nothing
        // after the throw would run here.
        UpdateFmRunOptions(); // the box shows the step in force again
        throw;
    }
    std::optional<std::string> correction;
    try {
        // A step of zero or less would give a run that never ends.
        correction = entry().enterIntegratorStep(step);
    } catch (const EStepError& error) {
        // A refused step, such as 0, leaves by this way: the box already shows the former step
        // while the message is open, and FilesReady and OutputReady are not touched.
        UpdateFmRunOptions();
        warn(std::string(error.what()));
        return;
    }
    timeStepsChanged();
    warn(correction);
    // Asked only after the new step is stored, so the steps are compared as they now stand, with
    // any correction included.
    warn(entry().stepsMismatch());
    UpdateFmRunOptions();
}

// Takes the same path as METimeStepExit: unmodified or empty text changes nothing, unreadable text
// is replaced before the error goes on, and an entered step clears the ready marks.
void TFmOptions::MEDiscreteStepExit()
{
    if (mMEDiscreteStep->text().isEmpty() || !mMEDiscreteStep->isModified()) {
        UpdateFmRunOptions();
        return;
    }
    mMEDiscreteStep->setModified(false);
    double step = CurrentOptions.DiscreteTimeStep;
    try {
        step = numberFromText(mMEDiscreteStep->text());
    } catch (...) {
        UpdateFmRunOptions();
        throw;
    }
    const auto correction = entry().enterDiscreteStep(step);
    timeStepsChanged();
    warn(correction);
    warn(entry().stepsMismatch());
    UpdateFmRunOptions();
}

// --- the buttons

void TFmOptions::BtnDefaultsClick()
{
    // Only CurrentOptions is replaced. SavedOptions keeps the options from when the dialog was
    // opened, so Cancel still undoes a reset.
    if (messageService().showMessage(MessageKind::Warning,
                                     "Reset ALL options (Run, Output and Time step options) to the default values?",
                                     MessageButtons::YesNo)
        == MessageAnswer::Yes)
        CurrentOptions = DefaultOptions;
    UpdateFmRunOptions();
}

void TFmOptions::BtnOKClick()
{
    // There is nothing to copy on OK, since CurrentOptions already holds the entries.
    accept();
    if (mRefreshMain)
        mRefreshMain();
}

void TFmOptions::BtnCancelClick()
{
    // The base class must be named: the override of reject() below calls this function, so an
    // unqualified call would recurse without end.
    QDialog::reject();
    CurrentOptions = SavedOptions;
    // The dialog object is used again, so its controls must go back together with the options.
    UpdateFmRunOptions();
    if (mRefreshMain)
        mRefreshMain();
}

// Escape also ends here, since QDialog turns that key into reject().
void TFmOptions::reject()
{
    BtnCancelClick();
}

// --- showing the options

void TFmOptions::showTick(QCheckBox* box, bool ticked, void (TFmOptions::*applyClick)())
{
    // A box whose state changes runs its click action, as a click would; a box left as it
    // was does nothing.
    if (box->isChecked() == ticked)
        return;
    // Matters most when a tick is taken away: the action then writes the cleared state into
    // CurrentOptions, not just to the screen.
    box->setChecked(ticked);
    (this->*applyClick)();
}

void TFmOptions::setSpecialControlsEnabled(bool enabled)
{
    // The radio buttons are left out, as they must stay usable to leave a normal run. The casts
    // give the list one element type, which the loop needs.
    for (QWidget* control : {static_cast<QWidget*>(mCbRepeatDrivers), static_cast<QWidget*>(mEdRepeatDriveTime),
                             static_cast<QWidget*>(mCbResetStates), static_cast<QWidget*>(mEdResetStateTime),
                             static_cast<QWidget*>(mCbHoldStatesConstant), static_cast<QWidget*>(mCbRuntoSS),
                             static_cast<QWidget*>(mEdSSCriteria), static_cast<QWidget*>(mEdSSTime)})
        control->setEnabled(enabled);
    for (QWidget* label : mSpecialLabels)
        label->setEnabled(enabled);
    mBtnOpenStates->setEnabled(enabled && mOpenStateGrid);
}

void TFmOptions::showSpecialOptions(const RunOptionsView& view)
{
    const TRunOptions& options = CurrentOptions;
    const bool normalRun = options.NormalRun;
    (normalRun ? mRbNormalRun : mRbSpecialRun)->setChecked(true);
    if (!normalRun)
        setSpecialControlsEnabled(true);
    // For a normal run the wanted tick is false. If the drivers were being repeated, the ticked
    // box is cleared and applyRepeatDrivers sets RepeatDrivers to false. Choosing the special run
    // again later does not bring the option back.
    showTick(mCbRepeatDrivers, !normalRun && options.RepeatDrivers, &TFmOptions::applyRepeatDrivers);
    showTick(mCbResetStates, !normalRun && options.ResetStates, &TFmOptions::applyResetStates);
    showTick(mCbHoldStatesConstant, !normalRun && options.HoldStatesConstant, &TFmOptions::applyHoldStatesConstant);
    showTick(mCbRuntoSS, !normalRun && options.RunToSteadyState, &TFmOptions::applyRunToSteadyState);
    if (normalRun)
        setSpecialControlsEnabled(false);
    mEdRepeatDriveTime->setText(view.repeatPeriod);
    mEdResetStateTime->setText(view.resetPeriod);
    mEdSSCriteria->setText(view.steadyStateCriterion);
    mEdSSTime->setText(view.steadyStatePeriod);
}

// More than a redraw: through showSpecialOptions it can switch options off in CurrentOptions. It
// also overwrites typed text that has not been stored, so a handler must take its entry before
// calling this.
void TFmOptions::UpdateFmRunOptions()
{
    const TRunOptions& options = CurrentOptions;
    const RunOptionsView view = entry().view();
    showSpecialOptions(view);

    // Both calls are needed. Qt does not let the checked button of an exclusive pair be unchecked
    // directly, so going back to intervals takes effect only when the second call checks the other
    // button.
    mRbOutEndofRunOnly->setChecked(options.OutputEndOfRunOnly);
    mRbOutputIntervals->setChecked(!options.OutputEndOfRunOnly);
    mEdOutputTimeStep->setEnabled(!options.OutputEndOfRunOnly);
    mEdOutputOffset->setEnabled(!options.OutputEndOfRunOnly);
    // For end of run only, the two disabled boxes keep the text they had.
    if (!options.OutputEndOfRunOnly) {
        mEdOutputTimeStep->setText(view.outputStep);
        mEdOutputOffset->setText(view.outputOffset);
    }
    mCbAppendOutput->setChecked(options.AppendOutput);
    // Setting the text also clears the modified flag, which the two time step handlers rely on.
    mMETimeStep->setText(view.integratorStep);
    mMEDiscreteStep->setText(view.discreteStep);
    // Null until attachMainWindow has run, and the constructor already calls this function before
    // that.
    if (mMIOutOptions)
        mMIOutOptions->setChecked(view.outputMark);
    if (mMITimeSteps)
        mMITimeSteps->setChecked(view.timeStepMark);
}

} // namespace kestrin
