// SPDX-License-Identifier: GPL-3.0-or-later
// The state and process grid: the modal editor of the initial states and their hold and reset
// flags, and the read-only, non-modal list of every process value.
#pragma once

#include "model/stypes.h"

#include <QDialog>

class QPushButton;
class QTableView;

namespace kestrin {

class StateGridModel;

class TDataForm final : public QDialog {
    Q_OBJECT
public:
    explicit TDataForm(QWidget* parent = nullptr);

    // The state view, modal. The states are kept for "&Cancel".
    void ShowStates();
    // Added to the state view's caption: where the states shown come from.
    void setStatesNote(const QString& note) { mStatesNote = note; }
    // The process view beside `besides` (the window that opens it), not modal.
    void ShowProcess(QWidget* besides);
    // Shows the current process values in the process view.
    void UpdateProcess();
    bool processesShown() const { return mProcessesShown; }

    // Stores the typed values and closes; stays open on a value that is not a number.
    void BtnOKClick();

    StateGridModel& model() { return *mModel; }
    QTableView& grid() { return *mGrid; }

    // "&Cancel", "&Close", Escape and the title bar: the states as they were at opening.
    void reject() override;

signals:
    // OK stored state values that differ from those shown at opening.
    void valuesEdited();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool SaveStates();
    void ClearGrid();
    void sizeToContents();

    QWidget* mHome; // the parent the window was created with
    statearray mSavedStates;
    QString mStatesNote;
    bool mProcessesShown = false;
    StateGridModel* mModel;
    QTableView* mGrid;
    QPushButton* mBtnOK;
    QPushButton* mBtnCancel;
};

} // namespace kestrin
