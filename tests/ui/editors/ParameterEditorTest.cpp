// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter editor: its pages and tabs, the warning before values are stored, what
// Cancel keeps, the process view it refreshes, typing errors, finding a parameter and the
// values that differ from the parameter file.
#include "tests/ui/support/WindowsFixture.h"

#include "model/ProgramSettings.h"
#include "model/calculate.h"
#include "model/catalogue.h"
#include "model/stypes.h"
#include "ui/editors/ParameterTableModel.h"
#include "ui/editors/StateGridModel.h"
#include "ui/editors/TDataForm.h"
#include "ui/editors/TFmParameter.h"
#include "ui/editors/TabFlow.h"
#include "ui/editors/TqorPageControl.h"
#include "ui/editors/TqorTabSheet.h"
#include "ui/runner/TDlgReload.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/NumberText.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QAbstractItemView>
#include <QCompleter>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace kestrin;
using namespace kestrin::testing;

namespace {

// Drives the parameter editor through a real set of windows and checks what it shows and stores
// against the global arrays ParamArray and ProcessArray. A typical test finds a cell by its
// symbol, writes text into the page's model, clicks a button and then looks at the arrays. Typed
// text stays in the model until a button stores it, and most checks turn on that difference.
// Message boxes do not stop a test: the fixture takes answers queued beforehand and records the
// texts. Where the editor runs modally, the clicks are queued on a zero timer first, because the
// opening call returns only when the window has closed.
constexpr int valueColumn = ParameterTableModel::ValueColumn;

} // namespace

class ParameterEditorTest : public QObject {
    Q_OBJECT

private:
    // Made by init and destroyed by cleanup, so the accessors below may be used only inside a
    // test, and no reference to a window may be kept from one test to the next.
    std::unique_ptr<WindowsFixture> mFixture;
    TFmParameter& editor() { return mFixture->windows->parameters(); }
    TqorPageControl& pages() { return editor().pageControl(); }
    // The name must be the object name of an existing QPushButton: findChild gives null for any
    // other, and the callers use the result at once.
    QPushButton* button(const char* name) { return editor().findChild<QPushButton*>(name); }
    std::vector<std::string> messages() { return mFixture->dialogs.messageTexts(); }

    // The page and row of a parameter, found by its symbol.
    std::pair<int, int> cellOf(const std::string& symbol)
    {
        for (int page = 0; page < pages().pageCount(); ++page) {
            ParameterTableModel& model = editor().pageModel(page);
            for (int row = 0; row < model.rowCount(); ++row) {
                // A row holds an index into ParamArray, not the symbol itself, so the comparison
                // goes through parameterIndex. The first match in page order is returned.
                if (ParamArray[model.parameterIndex(row)].symbol == symbol)
                    return {page, row};
            }
        }
        // A misspelt symbol ends the test here instead of sending a later step to some unrelated
        // cell.
        throw std::runtime_error("no parameter " + symbol);
    }
    // Writes to the model directly, so neither a visible window nor a cell editor is needed. Text
    // that is not a number can be entered this way too, which the error test relies on.
    void type(const std::string& symbol, const QString& text)
    {
        const auto [page, row] = cellOf(symbol);
        ParameterTableModel& model = editor().pageModel(page);
        model.setData(model.index(row, valueColumn), text);
    }
    void openWithExampleFiles()
    {
        mFixture->nameExampleFiles();
        // Drops whatever was recorded while the files were named, so that a test counts only the
        // messages from the opening onwards.
        mFixture->dialogs.messages.clear();
        // Called directly, this does the work of an opening without entering a modal loop, and the
        // test goes on at once.
        editor().FormShow();
    }

private slots:
    // Qt Test calls init before each test function and cleanup after it, also when a check has
    // failed, so every test starts with new windows.
    void init() { mFixture = std::make_unique<WindowsFixture>(); }
    void cleanup() { mFixture.reset(); }

    void onePageForEveryProcessWithParametersNamedByItsEntry()
    {
        QCOMPARE(pages().pageCount(), 53);
        // Entries 1 (Ta) and 4 (Ppts) have no parameters: the names keep their gaps.
        QCOMPARE(pages().page(0).objectName(), QString("Ts2"));
        QCOMPARE(pages().page(1).objectName(), QString("Ts3"));
        QCOMPARE(pages().page(2).objectName(), QString("Ts5"));
        int parameters = 0;
        // Page numbers count from the entry after numstate, so starting here makes the first check
        // below demand a number of at least 1.
        int previous = ModelDef.numstate;
        for (int page = 0; page < pages().pageCount(); ++page) {
            TqorTabSheet& sheet = pages().page(page);
            // The digits after "Ts" are the entry's distance from numstate: "Ts5" gives 5, so its
            // process is numstate + 5. A name without digits gives 0 and fails the next check.
            const int p = ModelDef.numstate + sheet.objectName().mid(2).toInt();
            // Strictly rising entries rule out two pages for one process as well as pages in the
            // wrong order.
            QVERIFY(p > previous);
            previous = p;
            QCOMPARE(sheet.caption().toStdString(), ProcessArray[p].name);
            QCOMPARE(sheet.symbolLabel().text().toStdString(), ProcessArray[p].symbol);
            QCOMPARE(sheet.unitsLabel().text().toStdString(), ProcessArray[p].units);
            ParameterTableModel& model = editor().pageModel(page);
            QCOMPARE(model.rowCount(), ProcessArray[p].parameters);
            // ParamBase is the index just before the process's first parameter, so row 0 must be
            // ParamBase(p) + 1.
            QCOMPARE(model.parameterIndex(0), ParamBase(p) + 1);
            parameters += model.rowCount();
        }
        // No process is counted twice, so an equal total shows that the pages together account for
        // all parameters.
        QCOMPARE(parameters, ModelDef.numparam);
        QCOMPARE(editor().pageModel(0).headerData(2, Qt::Horizontal).toString(), QString("Parameter Value"));
    }

    void tabsAreColouredByCategoryAndAllInSight()
    {
        struct Case {
            const char* page;
            QColor fill;
            QColor text;
        };
        const Case cases[] = {
            {"Ts2", QColor(192, 192, 192), Qt::black}, // Hd, category 4
            {"Ts3", QColor(0, 0, 128), Qt::white},     // Pptr, 3
            {"Ts19", QColor(0, 128, 0), Qt::white},    // Cswreq, 0
            {"Ts55", QColor(0, 128, 128), Qt::white},  // Af, 1
        };
        for (const Case& c : cases) {
            auto* sheet = editor().findChild<TqorTabSheet*>(c.page);
            QVERIFY2(sheet, c.page);
            QCOMPARE(sheet->tabColor(), c.fill);
            QCOMPARE(sheet->tabFontColor(), c.text);
        }
        editor().show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor()));
        TabFlow& tabs = pages().tabs();
        const QRect last = tabs.tabRect(pages().pageCount() - 1);
        // The first row starts at the top edge, so a last tab with a top above 0 has been wrapped
        // to a lower row.
        QVERIFY(last.top() > 0); // several rows
        // The last tab must lie inside the widget, or the rows would need more height than they
        // were given.
        QVERIFY(tabs.rect().contains(last));
        QVERIFY(!tabs.tabRect(0).intersects(tabs.tabRect(1)));
        // Each tab shows its category's colour, also once the keyboard has been used (which
        // makes a style draw focus frames) and whether or not its page is the current one.
        editor().setAttribute(Qt::WA_KeyboardFocusChange);
        // Draws the tabs into an image, so that the painted colour is tested and not just the
        // property checked above.
        const QImage drawn = tabs.grab().toImage();
        for (const Case& c : cases) {
            // The tab's position is looked up through its page, because tab positions count from 0
            // while names such as "Ts19" follow the process entries.
            const QRect rect = tabs.tabRect(pages().pageIndex(*editor().findChild<TqorTabSheet*>(c.page)));
            QCOMPARE(drawn.pixelColor(rect.center().x(), rect.bottom() - 5), c.fill); // below the caption
        }
        // A click on a tab shows its page.
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(10).center());
        QCOMPARE(pages().activePageIndex(), 10);
        editor().hide();
    }

    void theProcessLabelsStandInTheirColumns()
    {
        editor().show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor()));
        TqorTabSheet& sheet = pages().page(0);
        // Expected left edges in pixels, measured from each label's parent widget. The struct
        // holds references, so x() is read from the labels themselves after the window has been
        // laid out.
        const struct {
            QLabel& label;
            int left;
        } cases[] = {{sheet.symbolLabel(), 80}, {sheet.valueLabel(), 182}, {sheet.unitsLabel(), 310}};
        for (const auto& c : cases)
            QCOMPARE(c.label.x(), c.left);
        editor().hide();
    }

    void ctrlTabMovesBetweenPagesWithVisibleTabsWrappingAround()
    {
        editor().show();
        editor().activateWindow();
        // Waits for an active window, not just a visible one, because setFocus gives keyboard
        // focus only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&editor()));
        QTableView& grid = pages().page(0).grid();
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages().activePageIndex(), 1);
        // With the tab of page 2 hidden, the next Ctrl+Tab from page 1 must pass over it and land
        // on page 3.
        pages().page(2).setTabVisible(false);
        QTest::keyClick(&pages().page(1).grid(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages().activePageIndex(), 3);
        pages().setActivePageIndex(0);
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so both are sent. Going
        // back from page 0 must wrap to the last page.
        QTest::keyClick(&pages().page(0).grid(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pages().activePageIndex(), pages().pageCount() - 1);
        editor().hide();
    }

    void aPageCannotMoveBeyondTheLastPosition()
    {
        TqorTabSheet& first = pages().page(0);
        // A move within the range comes first, to show that the page really takes the position
        // asked for.
        pages().setPageIndex(first, 2);
        QCOMPARE(pages().pageIndex(first), 2);
        try {
            // There are 53 pages at positions 0 to 52, so 53 is the first position past the end.
            // The exception must be std::out_of_range; another type would not be caught here.
            pages().setPageIndex(first, 53);
            QFAIL("no error");
        } catch (const std::out_of_range& error) {
            QCOMPARE(QString(error.what()),
                     QString("53 is an invalid PageIndex value.  PageIndex must be between 0 and 52"));
        }
    }

    void onlyTheValueColumnTakesTheCursor()
    {
        editor().show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor()));
        pages().setActivePageIndex(5);
        QTableView& grid = pages().page(5).grid();
        ParameterTableModel& model = editor().pageModel(5);
        // Showing a page already puts the cursor in the value column of its first row, before any
        // click or key.
        QCOMPARE(grid.currentIndex(), model.index(0, valueColumn));
        // The other three columns must refuse both selection and editing, and a click on one of
        // them must leave the cursor in the value column.
        for (int column : {0, 1, 3}) {
            QVERIFY(!(model.flags(model.index(0, column)) & (Qt::ItemIsSelectable | Qt::ItemIsEditable)));
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(model.index(0, column)).center());
            QCOMPARE(grid.currentIndex().column(), valueColumn);
        }
        grid.setFocus();
        // The keyboard is a second way out of the value column, separate from the mouse clicks
        // above.
        QTest::keyClick(&grid, Qt::Key_Left);
        QCOMPARE(grid.currentIndex().column(), valueColumn);
        editor().hide();
    }

    void enterStoresTheTypedCellAndMovesDownInsteadOfClosing()
    {
        editor().show();
        editor().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor()));
        // A row below is needed, otherwise Enter would have nowhere to move the cursor.
        const auto [page, row] = cellOf("Womega"); // the first of two on its page
        pages().setActivePageIndex(page);
        QTableView& grid = pages().page(page).grid();
        ParameterTableModel& model = editor().pageModel(page);
        grid.setCurrentIndex(model.index(row, valueColumn));
        grid.setFocus();
        // The first key opens a cell editor that takes the focus. The focus widget is therefore
        // asked for again before each key, so that the "5" goes into the cell editor and not to
        // the grid.
        for (const char key : std::string("75")) // each key where the focus is, as typed
            QTest::keyClick(QApplication::focusWidget(), key);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Qt's item delegate commits the text from the event loop after Enter, so the check is
        // repeated for a while instead of being made once.
        QTRY_COMPARE(model.valueText(row), QString("75"));
        QCOMPARE(grid.currentIndex(), model.index(row + 1, valueColumn));
        // In a dialog, Enter normally presses the default button, which would have closed the
        // editor.
        QVERIFY(editor().isVisible());
        editor().hide();
    }

    void openingComputesTheProcessesAtTheCalculationTime()
    {
        openWithExampleFiles();
        QVERIFY(messages().empty());
        QCOMPARE(editor().windowTitle(), QString("Parameters - File: forest.par"));
        const int hd = GetArrayIndex(TArrayKind::akProcess, "Hd");
        // A range is enough here: it shows that the value was computed for the date of the example
        // files without fixing the last digits.
        QVERIFY(ProcessArray[hd].value > 8 && ProcessArray[hd].value < 10); // a day in January
        QCOMPARE(pages().page(0).valueLabel().text(), toQString(formatGeneral(ProcessArray[hd].value, 5)));
    }

    void openingWarnsWithoutDriversAndComputesNothingForNewFiles()
    {
        // Only the parameter file is named, so the opening must give the driver warning and no
        // other message.
        WindowsFixture::typeInto(mFixture->windows->main(), "ParamBox", "forest.par");
        editor().FormShow();
        QCOMPARE(messages(), std::vector<std::string>{"No Driver File. Process values will not be calculated."});

        // A parameter file just written from memory or a driver file just created as a
        // template: nothing is computed and nothing said.
        WindowsFixture::typeInto(mFixture->windows->main(), "DriverBox", "forest.drr");
        const struct {
            const char* box;
            const char* name;
            // A reference, so the flag is read after the file name has been typed and not when the
            // table is built.
            const bool& created;
        } newFiles[] = {{"ParamBox", "new.par", NewParamFile}, {"DriverBox", "new.drr", NewDriverFile}};
        for (const auto& file : newFiles) {
            // Both flags are cleared on each pass. Otherwise the flag left by the first file would
            // still stop the calculation when the second is tested.
            NewParamFile = NewDriverFile = false;
            // The answer must be queued before the name is typed, since typing the name of a file
            // that does not exist brings up the question.
            mFixture->dialogs.answers.push_back(MessageAnswer::Yes); // create it
            WindowsFixture::typeInto(mFixture->windows->main(), file.box, file.name);
            mFixture->dialogs.messages.clear();
            QVERIFY2(file.created, file.name);
            // A marker value in the process of page 0, which is "Ts2" and so entry numstate + 2.
            // If the opening computed anything, the label would no longer read 123.
            ProcessArray[ModelDef.numstate + 2].value = 123.0;
            editor().FormShow();
            QVERIFY2(messages().empty(), file.name);
            QCOMPARE(pages().page(0).valueLabel().text(), QString("123"));
        }

        // A driver file that has gone: the reader's message, then the editor's warning.
        NewDriverFile = false;
        // Sets the global directly, because typing a missing name into the box would lead to the
        // question about creating the file.
        DriverFileName = "gone.drr";
        editor().FormShow();
        QCOMPARE(messages(), (std::vector<std::string>{"Cannot read driver file. File does not exist.",
                                                       "Invalid Parameter. Process values will not be calculated."}));
        QCOMPARE(pages().page(0).valueLabel().text(), QString("123"));
    }

    void theWarningComesOncePerOpeningAndCancelStoresNothing()
    {
        openWithExampleFiles();
        const auto [page, row] = cellOf("alphaD");
        const int index = editor().pageModel(page).parameterIndex(row);
        const double original = ParamArray[index].value;
        type("alphaD", "0.25");

        // Serves the first question only. Later questions find no queued answer and count as
        // answered with OK.
        mFixture->dialogs.answers.push_back(MessageAnswer::Cancel);
        button("BtnUpdateProc")->click();
        QCOMPARE(messages(),
                 std::vector<std::string>{"Previous parameter values will be lost if you proceed. Continue?"});
        QCOMPARE(mFixture->dialogs.messages.back().buttons, MessageButtons::OkCancel);
        // Cancel leaves the typed 0.25 in its cell, which is why the next click can store it
        // without typing it again.
        QCOMPARE(ParamArray[index].value, original);
        QCOMPARE(button("BtnClose")->text(), QString("&Cancel"));
        QVERIFY(!ParamsChanged);

        button("BtnUpdateProc")->click(); // answered OK
        QCOMPARE(ParamArray[index].value, 0.25);
        // Once values have been stored, the button can no longer take everything back, so its
        // caption changes from Cancel to Close.
        QCOMPARE(button("BtnClose")->text(), QString("&Close"));
        QVERIFY(ParamsChanged);
        QCOMPARE(messages().size(), std::size_t{2});
        button("BtnUpdateProc")->click();
        QCOMPARE(messages().size(), std::size_t{2}); // not asked again in this opening

        // A new opening brings back the Cancel caption and makes the question due again, so the
        // count goes from 2 to 3.
        editor().FormShow();
        QCOMPARE(button("BtnClose")->text(), QString("&Cancel"));
        button("BtnUpdateProc")->click();
        QCOMPARE(messages().size(), std::size_t{3});
    }

    void cancelAfterUpdateKeepsTheStoredValuesAndDropsLaterTyping()
    {
        openWithExampleFiles();
        const auto [page, row] = cellOf("alphaD");
        const int index = editor().pageModel(page).parameterIndex(row);
        type("alphaD", "0.25");
        button("BtnUpdateProc")->click();
        type("alphaD", "0.5");
        // Queued before exec, which blocks. The click happens once the dialog's own event loop is
        // running.
        QTimer::singleShot(0, &editor(), [this] { button("BtnClose")->click(); });
        // Closing this way reports Rejected although 0.25 was stored before, so the result does
        // not tell whether any parameters changed.
        QCOMPARE(editor().exec(), int(QDialog::Rejected));
        QCOMPARE(ParamArray[index].value, 0.25);
    }

    void updateRefreshesAnOpenProcessView()
    {
        openWithExampleFiles();
        mFixture->dialogs.answers.push_back(MessageAnswer::Ok);
        button("BtnShowAllProcess")->click();
        TDataForm& grid = mFixture->windows->stateGrid();
        QVERIFY(grid.isVisible());
        QVERIFY(grid.processesShown());
        QCOMPARE(grid.windowTitle(), QString("Process Variables"));
        QCOMPARE(grid.model().rowCount(), ModelDef.numprocess);

        // Day length depends on the latitude alone.
        const int hd = GetArrayIndex(TArrayKind::akProcess, "Hd");
        // Array entries count from 1 and rows from 0, hence hd - 1. Each data() call asks the
        // model again, so this one index gives the text both before and after the update.
        const QModelIndex shown = grid.model().index(hd - 1, StateGridModel::ValueColumn);
        const QString before = shown.data().toString();
        type(ParamArray[ParamBase(hd) + 1].symbol, "60");
        button("BtnUpdateProc")->click();
        QCOMPARE(shown.data().toString(), g15Text(ProcessArray[hd].value));
        // Without this the comparison above would also hold if neither the process nor the view
        // had changed.
        QVERIFY(shown.data().toString() != before);

        // OK stores and hides the process view.
        button("BtnOK")->click();
        QVERIFY(!grid.isVisible());
    }

    void theProcessViewAnswersTheMouseWhileTheModalEditorIsOpen()
    {
        mFixture->nameExampleFiles();
        TDataForm& grid = mFixture->windows->stateGrid();
        bool closedByClick = false;
        QTimer::singleShot(0, &editor(), [&] {
            button("BtnShowAllProcess")->click();
            QVERIFY(QTest::qWaitForWindowExposed(&grid));
            // Through the window system, where a modal window blocks the windows it does not own.
            auto* close = grid.findChild<QPushButton*>("BtnCancel");
            // Sent to the window's QWindow rather than to the button, so the position has to be
            // converted from the button's coordinates to the window's.
            QTest::mouseClick(grid.windowHandle(), Qt::LeftButton, {},
                              close->mapTo(&grid, close->rect().center()));
            // Noted while the editor is still open, since the grid's state after the editor has
            // closed would not prove that the click closed it.
            closedByClick = !grid.isVisible();
            editor().reject();
        });
        editor().showEditor();
        QVERIFY(closedByClick);
    }

    void aValueThatIsNotANumberStoresNothingAndShowsItsCell()
    {
        openWithExampleFiles();
        const paramarray before = ParamArray;
        // This cell comes before alphaD. If values were stored one by one while they were checked,
        // 0.5 would already be in ParamArray when the bad text was reached.
        type(ParamArray[1].symbol, "0.5"); // a valid change on an earlier page
        type("alphaD", "1,5");
        editor().show();
        button("BtnOK")->click();
        QVERIFY(editor().isVisible());
        QVERIFY(ParamArray == before);
        QVERIFY(!ParamsChanged);
        const auto [page, row] = cellOf("alphaD");
        // The editor must turn to the page of the bad cell and put the cursor on its row, so that
        // the user sees what to correct.
        QCOMPARE(pages().activePageIndex(), page);
        QCOMPARE(pages().page(page).grid().currentIndex().row(), row);
        const std::string& name = ParamArray[editor().pageModel(page).parameterIndex(row)].name;
        QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Error);
        QCOMPARE(messages().back(),
                 "The value of parameter alphaD (" + name
                     + "), \"1,5\", is not a number. No parameter value was stored.");

        // The same through "&Update processes": nothing stored, nothing recomputed.
        const double hd = ProcessArray[GetArrayIndex(TArrayKind::akProcess, "Hd")].value;
        button("BtnUpdateProc")->click();
        QVERIFY(ParamArray == before);
        QCOMPARE(ProcessArray[GetArrayIndex(TArrayKind::akProcess, "Hd")].value, hd);
        editor().hide();
    }

    void theMainWindowsItemOpensTheEditorAndOkMakesTheOutputStale()
    {
        mFixture->nameExampleFiles();
        // Set by hand, so that the change made by OK can be seen without running the model.
        OutputReady = true;
        QTimer::singleShot(0, &editor(), [this] { button("BtnOK")->click(); });
        mFixture->windows->main().findChild<QAction*>("MIEditParam")->trigger();
        QVERIFY(!OutputReady);
        // Nothing was typed: OK alone marks the parameters as changed.
        QVERIFY(ParamsChanged);

        // The counterpart: leaving through Cancel must keep the output valid.
        OutputReady = true;
        QTimer::singleShot(0, &editor(), [this] { button("BtnClose")->click(); });
        mFixture->windows->main().findChild<QAction*>("MIEditParam")->trigger();
        QVERIFY(OutputReady);
    }

    void anEditedParameterChangesTheNextRun()
    {
        TMainForm& main = mFixture->windows->main();
        // Returns the whole text of the output file, so that two runs can be compared in full.
        auto run = [&](const char* output) {
            // Every run starts from the parameter file's initial states.
            mFixture->windows->reload().setReloadsParameters(false);
            mFixture->windows->reload().ReloadFromParameterFile();
            WindowsFixture::typeInto(main, "OutputBox", output);
            main.findChild<QPushButton*>("BtnRun")->click();
            return fileText(output);
        };
        mFixture->nameExampleFiles();
        WindowsFixture::typeInto(main, "MEStopTime", "30");
        const std::string before = run("before.out");
        auto edit = [&](const QString& value) {
            QTimer::singleShot(0, &editor(), [this, value] {
                type("alphaQ", value);
                button("BtnOK")->click();
            });
            main.findChild<QAction*>("MIEditParam")->trigger();
        };
        // Kept as the cell's text and not as a number, so the same digits can be typed back later.
        const QString original = editor().pageModel(cellOf("alphaQ").first).valueText(cellOf("alphaQ").second);
        edit("0.5");
        QCOMPARE(ParamArray[GetArrayIndex(TArrayKind::akParameter, "alphaQ")].value, 0.5);
        QVERIFY(run("after.out") != before);
        edit(original);
        // Equal output after the value is put back shows that alphaQ alone made the difference and
        // that a run can be repeated exactly.
        QVERIFY(run("again.out") == before);
    }

    void returnFindsAtOnceWhileSuggestionsShowAndFocusSelectsTheText()
    {
        editor().show();
        QVERIFY(QTest::qWaitForWindowActive(&editor()));
        auto* find = editor().findChild<QLineEdit*>("EdFind");
        find->setFocus();
        const auto [page, row] = cellOf("alphaD");
        QTest::keyClicks(find, "alphaD");
        QAbstractItemView* suggestions = find->completer()->popup();
        // While the list is open it takes the keys in place of the line edit, so Return goes to
        // whichever of the two is showing.
        QWidget* target = suggestions->isVisible() ? static_cast<QWidget*>(suggestions) : find;
        QTest::keyClick(target, Qt::Key_Return); // once
        QCOMPARE(pages().activePageIndex(), page);
        QVERIFY(!suggestions->isVisible());

        // The focus has to leave the box first, because the text is selected when the focus comes
        // in.
        pages().page(page).grid().setFocus();
        find->setFocus();
        // Lets a selection that is made after the focus event take place before it is checked.
        QApplication::processEvents();
        QCOMPARE(find->selectedText(), QString("alphaD"));
        editor().reject();
    }

    void theFindBoxJumpsToAParameterBySymbolOrName()
    {
        editor().show();
        auto* find = editor().findChild<QLineEdit*>("EdFind");
        find->setFocus();
        const auto [page, row] = cellOf("alphaD");
        // Capitals for a symbol spelt "alphaD" show that the search ignores case.
        QTest::keyClicks(find, "ALPHAD");
        QTest::keyClick(find, Qt::Key_Return);
        QVERIFY(editor().isVisible()); // Enter finds; it does not press OK
        QCOMPARE(pages().activePageIndex(), page);
        QCOMPARE(pages().page(page).grid().currentIndex(), editor().pageModel(page).index(row, valueColumn));

        // Part of a name: every match in turn, then round again.
        const std::string& name = ParamArray[editor().pageModel(page).parameterIndex(row)].name;
        const QString part = QString::fromStdString(name.substr(0, 4));
        int matches = 0;
        for (int i = 1; i <= ModelDef.numparam; ++i) {
            // Counts a parameter once even if both its symbol and its name contain the text,
            // because the two tests are joined with "or".
            matches += QString::fromStdString(ParamArray[i].symbol).contains(part, Qt::CaseInsensitive)
                       || QString::fromStdString(ParamArray[i].name).contains(part, Qt::CaseInsensitive);
        }
        QVERIFY(editor().findParameter(part));
        const int firstPage = pages().activePageIndex();
        // With 3 matches, the call above finds the first, this loop the other two, and the call
        // after it must be back on the first one's page.
        for (int i = 1; i < matches; ++i)
            QVERIFY(editor().findParameter(part));
        QVERIFY(editor().findParameter(part));
        QCOMPARE(pages().activePageIndex(), firstPage);
        QVERIFY(!editor().findParameter("no such parameter"));
        editor().hide();
    }

    void valuesThatDifferFromTheParameterFileAreBold()
    {
        openWithExampleFiles();
        const auto [page, row] = cellOf("alphaD");
        ParameterTableModel& model = editor().pageModel(page);
        const QModelIndex cell = model.index(row, valueColumn);
        // Reads the font from the model on each call, so the same lambda serves before and after
        // every change.
        auto bold = [&] { return cell.data(Qt::FontRole).value<QFont>().bold(); };
        QVERIFY(!bold());
        type("alphaD", "0.25");
        QVERIFY(bold());
        button("BtnUpdateProc")->click();
        QVERIFY(bold()); // stored, not yet saved
        mFixture->windows->main().findChild<QAction*>("MISaveParam")->trigger();
        // Opening again compares with the saved file, which now holds 0.25, so the cell is plain
        // although the value is not the original one.
        editor().FormShow();
        QVERIFY(!bold());
        QVERIFY(!model.index(row, 0).data(Qt::FontRole).value<QFont>().bold());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included after it.
// Without that, the test slots would not be known and the program would not link.
QTEST_MAIN(ParameterEditorTest)
#include "ParameterEditorTest.moc"
