// SPDX-License-Identifier: GPL-3.0-or-later
// The run and output options dialog: edits CurrentOptions on three pages, checking every
// entry and answering an invalid one with a message and a safe value.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kestrin {

class RunOptionsEntry;
struct RunOptionsView;

class TFmOptions final : public QDialog {
    Q_OBJECT
public:
    // Takes the model's time unit for its labels and sets CurrentOptions and DefaultOptions to
    // the start-up values, so DefineModel must have run.
    explicit TFmOptions(QWidget* parent = nullptr);

    // The main window's menu items that show whether the time steps and the output options
    // differ from the defaults, and its refresh, which the dialog runs when the time steps
    // change and when it closes.
    void attachMainWindow(QAction* timeStepsItem, QAction* outputOptionsItem, std::function<void()> refreshMain);
    // Opens the state grid; without it the button stays disabled.
    void setStateGridOpener(std::function<void()> openStateGrid);

    // Shows the dialog modally on the page of the menu item that opened it ("MITimeSteps",
    // "MISpecialRun", any other: the output options), keeping the options for Cancel.
    void showFor(const QString& menuItemName);

    // Sets every control and the two menu marks from CurrentOptions.
    void UpdateFmRunOptions();

    // The main window's "Normal Run" command: switches every special option off.
    void selectNormalRun();

protected:
    void reject() override; // closing the window cancels, as "&Cancel" does

private:
    QWidget* buildRunPage();
    QWidget* buildOutputPage();
    QWidget* buildTimeStepPage();
    void connectHandlers();
    void whenLeft(QLineEdit* edit, void (TFmOptions::*handler)());
    void showSpecialOptions(const RunOptionsView& view);
    void setSpecialControlsEnabled(bool enabled);
    void showTick(QCheckBox* box, bool ticked, void (TFmOptions::*applyClick)());
    void warn(const std::optional<std::string>& text);
    static RunOptionsEntry entry();
    void timeStepsChanged();

    void RbRunClick();
    void applyRepeatDrivers();
    void applyResetStates();
    void applyHoldStatesConstant();
    void applyRunToSteadyState();
    void EdRepeatDriveTimeExit();
    void EdResetStateTimeExit();
    void EdSSCriteriaExit();
    void EdSSTimeExit();
    void RbOutputClick();
    void EdOutputTimeStepExit();
    void EdOutputOffsetExit();
    void CbAppendOutputClick();
    void METimeStepExit();
    void MEDiscreteStepExit();
    void BtnDefaultsClick();
    void BtnOKClick();
    void BtnCancelClick();

    QTabWidget* mPages;
    QRadioButton* mRbNormalRun;
    QRadioButton* mRbSpecialRun;
    QCheckBox* mCbRepeatDrivers;
    QLineEdit* mEdRepeatDriveTime;
    QCheckBox* mCbResetStates;
    QLineEdit* mEdResetStateTime;
    QCheckBox* mCbHoldStatesConstant;
    QPushButton* mBtnOpenStates;
    QCheckBox* mCbRuntoSS;
    QLineEdit* mEdSSCriteria;
    QLineEdit* mEdSSTime;
    QRadioButton* mRbOutputIntervals;
    QLineEdit* mEdOutputTimeStep;
    QLineEdit* mEdOutputOffset;
    QRadioButton* mRbOutEndofRunOnly;
    QCheckBox* mCbAppendOutput;
    QLineEdit* mMETimeStep;
    QLineEdit* mMEDiscreteStep;
    QList<QWidget*> mSpecialLabels;

    QAction* mMITimeSteps = nullptr;
    QAction* mMIOutOptions = nullptr;
    std::function<void()> mRefreshMain;
    std::function<void()> mOpenStateGrid;
};

} // namespace kestrin
