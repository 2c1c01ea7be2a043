// SPDX-License-Identifier: GPL-3.0-or-later
// The state and process grid: the flags stored at once and undone by Cancel, the values
// stored by OK, typing errors, the cursor rule and the process view.
#include "tests/ui/support/WindowsFixture.h"

#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "model/stypes.h"
#include "ui/editors/StateGridModel.h"
#include "ui/editors/TDataForm.h"
#include "ui/runner/TFmOptions.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/NumberText.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kestrin;
using namespace kestrin::testing;

// Tests the grid that shows either the initial states, for editing, or the processes, for reading.
// The state view is modal, so editStates queues a test's steps, opens the window from the menu and
// returns when it has closed; checks on the stored result come after that call. Flags go into the
// global StateArray at once and are put back by Cancel, while typed values wait in the model until
// OK. Rows count from 0 and StateArray from 1, so row 2 is StateArray[3].
class StateGridTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowsFixture> mFixture;
    TDataForm& grid() { return mFixture->windows->stateGrid(); }
    StateGridModel& model() { return grid().model(); }
    QPushButton* button(const char* name) { return grid().findChild<QPushButton*>(name); }

    // Opens the state view from the main window's menu and runs `inside` while it is shown.
    void editStates(const std::function<void()>& inside)
    {
        // Queued before the menu item is triggered, because trigger does not return until the
        // window has closed.
        QTimer::singleShot(0, &grid(), [this, inside] {
            inside();
            // A failed QVERIFY only returns from the inner function, so control still gets here.
            // If the test has already closed the window with a button, there is nothing left to
            // do.
            if (grid().isVisible())
                grid().reject(); // a failed check must not leave the window waiting
        });
        mFixture->windows->main().findChild<QAction*>("MIEditStates")->trigger();
    }
    // A real mouse click at the centre of the cell, for the tests in which the view's own handling
    // of the mouse matters. The helpers below go straight to the model.
    void click(int row, int column)
    {
        QTableView& view = grid().grid();
        const QRect cell = view.visualRect(model().index(row, column));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    }
    void tick(int row, int column)
    {
        model().setData(model().index(row, column), Qt::Checked, Qt::CheckStateRole);
    }
    void type(int row, const QString& text) { model().setData(model().index(row, StateGridModel::ValueColumn), text); }

private slots:
    void init()
    {
        mFixture = std::make_unique<WindowsFixture>();
        // The state view shows the initial states of the parameter file, so each test needs one to
        // be named first.
        WindowsFixture::typeInto(mFixture->windows->main(), "ParamBox", "forest.par");
    }
    void cleanup() { mFixture.reset(); }

    void theStateViewShowsEveryStateWithItsFlags()
    {
        editStates([this] {
            QCOMPARE(grid().windowTitle(), QString("State Variables - initial states of the parameter file"));
            QCOMPARE(model().rowCount(), ModelDef.numstate);
            QCOMPARE(model().headerData(0, Qt::Horizontal).toString(), QString("HoldConstant?"));
            QCOMPARE(model().headerData(4, Qt::Horizontal).toString(), QString("State Variable Value"));
            for (int i = 1; i <= ModelDef.numstate; ++i) {
                QCOMPARE(model().index(i - 1, 2).data().toString().toStdString(), StateArray[i].symbol);
                QCOMPARE(model().index(i - 1, 4).data().toString(), g15Text(StateArray[i].value));
                // Compares the check box with the flag in both directions: a tick without the flag
                // fails just like a flag without the tick.
                QCOMPARE(model().index(i - 1, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked, StateArray[i].reset);
            }
            QVERIFY(button("BtnOK")->isVisible());
            QCOMPARE(button("BtnCancel")->text(), QString("&Cancel"));
            // The grid is as wide as its columns: nothing is cut.
            QTableView& view = grid().grid();
            QVERIFY(view.viewport()->width() >= view.horizontalHeader()->length());
            grid().reject();
        });
    }

    void flagsAreStoredAtOnceAndCancelPutsThemBack()
    {
        // A full copy of the array, so that the comparison after Cancel covers all states and not
        // just the rows touched.
        const statearray before = StateArray;
        editStates([this] {
            click(0, StateGridModel::HoldColumn);
            // Checked while the window is still open, before any button has been clicked.
            QVERIFY(StateArray[1].holdconstant);
            tick(1, StateGridModel::ResetColumn);
            type(2, "42");
            button("BtnCancel")->click();
        });
        QVERIFY(StateArray == before);
        // A flag was written and then put back, and that must not count as a change to the
        // parameter file.
        QVERIFY(!ParamsChanged);
        QCOMPARE(model().rowCount(), 0); // cleared
    }

    void okStoresValuesAndFlagsAndMarksTheParameterFileChanged()
    {
        // Set by hand, so that the test can see OK clear it.
        OutputReady = true;
        editStates([this] {
            tick(1, StateGridModel::ResetColumn);
            type(2, "42.5");
            button("BtnOK")->click();
        });
        QVERIFY(StateArray[2].reset);
        QCOMPARE(StateArray[3].value, 42.5);
        QVERIFY(ParamsChanged);
        QVERIFY(!OutputReady);
        // So leaving the program asks to save the parameter file.
        mFixture->dialogs.answers.push_back(MessageAnswer::Cancel);
        mFixture->windows->main().findChild<QAction*>("MIExit")->trigger();
        QCOMPARE(mFixture->dialogs.messageTexts().back(), std::string("Save parameter file before exiting?"));
    }

    void aValueThatIsNotANumberStoresNothingAndKeepsTheWindowOpen()
    {
        const statearray before = StateArray;
        editStates([this, &before] {
            // A valid value above the bad one: it must not be stored either, so the rows have to
            // be checked before the first is written.
            type(0, "7");
            type(4, "1,5");
            button("BtnOK")->click();
            QVERIFY(grid().isVisible());
            QCOMPARE(grid().grid().currentIndex(), model().index(4, StateGridModel::ValueColumn));
            QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Error);
            QCOMPARE(mFixture->dialogs.messageTexts().back(),
                     "The value of state variable " + StateArray[5].symbol + " (" + StateArray[5].name
                         + "), \"1,5\", is not a number. No state variable value was stored.");
            QVERIFY(StateArray == before);
            // Only the bad cell is typed again. The 7 in row 0 is still in the grid, and the
            // second OK stores both.
            type(4, "2.5");
            button("BtnOK")->click();
        });
        QCOMPARE(StateArray[1].value, 7.0);
        QCOMPARE(StateArray[5].value, 2.5);
    }

    void enterStoresTheTypedCellAndMovesDown()
    {
        editStates([this] {
            QTableView& view = grid().grid();
            grid().activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&grid()));
            view.setFocus();
            // The first key opens a cell editor, which takes the focus, so the focus widget is
            // looked up for each key.
            for (const char key : std::string("12")) // each key where the focus is, as typed
                QTest::keyClick(QApplication::focusWidget(), key);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The cell editor hands over its text from the event loop, so the check is repeated
            // until the value arrives.
            QTRY_COMPARE(model().valueText(0), QString("12"));
            QCOMPARE(view.currentIndex(), model().index(1, StateGridModel::ValueColumn));
            // Enter again, with no cell being typed, moves on; it does not press OK.
            view.setFocus();
            QTest::keyClick(&view, Qt::Key_Return);
            QVERIFY(grid().isVisible());
            QCOMPARE(view.currentIndex(), model().index(2, StateGridModel::ValueColumn));
            grid().reject();
        });
    }

    void onlyTheValueAndTheFlagsCanBeChanged()
    {
        editStates([this] {
            QTableView& view = grid().grid();
            for (int column : {StateGridModel::SymbolColumn, StateGridModel::NameColumn, StateGridModel::UnitsColumn}) {
                QVERIFY(!(model().flags(model().index(3, column)) & (Qt::ItemIsSelectable | Qt::ItemIsEditable)));
                click(3, column);
                // Wherever the click lands, the cursor has to be in the value column afterwards.
                QCOMPARE(view.currentIndex().column(), int(StateGridModel::ValueColumn));
            }
            QVERIFY(model().flags(model().index(3, StateGridModel::HoldColumn)) & Qt::ItemIsUserCheckable);
            grid().reject();
        });
    }

    void theProcessViewListsEveryEntryReadOnly()
    {
        // Unlike the state view, this call returns while the window is open, so the checks follow
        // it directly and need no timer.
        grid().ShowProcess(nullptr);
        QVERIFY(grid().isVisible());
        QCOMPARE(model().rowCount(), ModelDef.numprocess);
        // The process list begins with the rate of change of the first state, whose symbol is
        // built from the state's own.
        QCOMPARE(model().index(0, StateGridModel::SymbolColumn).data().toString().toStdString(),
                 "d" + StateArray[1].symbol + "dt");
        QCOMPARE(model().headerData(3, Qt::Horizontal).toString(), QString("Process Name"));
        QVERIFY(grid().grid().isColumnHidden(StateGridModel::HoldColumn));
        QVERIFY(!button("BtnOK")->isVisible());
        QCOMPARE(button("BtnCancel")->text(), QString("&Close"));
        // NoItemFlags means not even enabled, so the cells can be neither selected nor edited.
        for (int column = 0; column < StateGridModel::ColumnCount; ++column)
            QCOMPARE(model().flags(model().index(0, column)), Qt::NoItemFlags);
        button("BtnCancel")->click();
        QVERIFY(!grid().isVisible());
    }

    void theOptionsDialogOpensTheStateView()
    {
        TFmOptions& options = mFixture->windows->options();
        QTimer::singleShot(0, &options, [&] {
            options.findChild<QRadioButton*>("RbSpecialRun")->click();
            auto* open = options.findChild<QPushButton*>("BtnOpenStates");
            QVERIFY(open->isEnabled());
            // The second timer has to be queued before the click on the next button, which blocks
            // in the state view's own event loop.
            QTimer::singleShot(0, &grid(), [this] {
                QCOMPARE(grid().windowTitle(), QString("State Variables - initial states of the parameter file"));
                tick(0, StateGridModel::HoldColumn);
                button("BtnOK")->click();
            });
            open->click();
            // Called through the QDialog base, where reject is public. The call is virtual, so an
            // override would still run.
            static_cast<QDialog&>(options).reject();
        });
        options.showFor("MISpecialRun");
        // The options were left with reject, yet the flag stays: the state view's OK had already
        // settled it.
        QVERIFY(StateArray[1].holdconstant);
    }
};

QTEST_MAIN(StateGridTest)
#include "StateGridTest.moc"
