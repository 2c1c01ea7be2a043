// SPDX-License-Identifier: GPL-3.0-or-later
// The calibrator window: start-up, when Run becomes available, the grid's bookkeeping (a state
// once per treatment, a parameter in one row only, entries tied to rows and freed), invalid
// gains, calibration set files (those naming what the model does not know refused whole), the
// loop options and the wheel.
#include "tests/ui/support/DravikFixture.h"

#include "calibrator/CalibrationSet.h"
#include "calibrator/BatchFile.h"
#include "model/ProgramSettings.h"
#include "programs/DravikStartFiles.h"
#include "model/stypes.h"
#include "tests/support/LoopLimitCases.h"
#include "tests/ui/support/WindowsFixture.h"
#include "ui/calibrator/TFmCalMain.h"
#include "ui/calibrator/TFmLoopOptions.h"
#include "ui/calibrator/TFrCalData.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/TFmAbout.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <filesystem>
#include <functional>
#include <optional>

using namespace kestrin;
using namespace kestrin::testing;

// Drives the calibrator window through its widgets, menu items and dialogs, then compares what
// they show with the calibration set behind them. Each test works on a fixture made in init and
// dropped in cleanup. File names and answers are queued in the fixture's dialogs before the action
// that asks for them, and the titles, filters and messages recorded there are read back
// afterwards. Grid rows and set entries both count from 1 but are separate numberings: an entry's
// Row ties it to its grid row.
class CalMainTest : public QObject {
    Q_OBJECT

private:
    // The helpers below reach the windows and the scripted dialogs through this pointer, so they
    // work only between init and cleanup.
    std::unique_ptr<DravikFixture> mFixture;
    TFmCalMain& calMain() { return mFixture->calMain(); }
    // Read-only, so a test can change the set only by way of the window, whose bookkeeping is what
    // is being checked.
    const CalibrationSet& set() { return calMain().calibrationSet(); }
    QPushButton* runButton() { return calMain().findChild<QPushButton*>("btnRunCal"); }
    QAction* item(const char* name) { return calMain().findChild<QAction*>(name); }
    QComboBox* box(const char* kind, int row) { return mFixture->box(kind, row); }
    QLineEdit* edit(const char* kind, int row) { return mFixture->edit(kind, row); }
    // The texts come in the order of the box, the blank choice included, so callers can check
    // order, size and content.
    QStringList itemsOf(QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
    // Gives each of the three file edits its own object name plus ".txt", such as EdMeasFile.txt.
    // The files are not created: the callers need only filled edits, which Run waits for.
    void nameFiles()
    {
        for (const char* name : {"EdBatchFilec", "EdMeasFile", "EdOutputFile"})
            DravikFixture::typeInto(calMain().findChild<QLineEdit*>(name), QString(name) + ".txt");
    }
    // Saves through the menu and returns the text of the file written. Where the grid will ask a
    // question first, its answer has to be queued before this call. The file name is the same each
    // time, so a second call replaces the first file.
    std::string savedSet()
    {
        const std::string name = mFixture->path("saved.cst");
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(name));
        item("MISaveCalSet")->trigger();
        return fileText(name);
    }
    // The name pushed here should be the only one waiting. One left over from a dialog that never
    // opened could be handed out in its place.
    void openSet(const std::string& name)
    {
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(name));
        item("MIOpenCalSet")->trigger();
    }

private slots:
    // Qt Test calls init before each test function and cleanup after it, also when a failed check
    // has made the test return early.
    void init() { mFixture = std::make_unique<DravikFixture>(); }
    void cleanup() { mFixture.reset(); }

    void onlyTheCalibratorWindowShowsAndTheRunnerStaysHidden()
    {
        calMain().show();
        QVERIFY(QTest::qWaitForWindowExposed(&calMain()));
        QCOMPARE(calMain().windowTitle(), QString("Quillon"));
        QVERIFY(!mFixture->windows->main().isVisible());
        QVERIFY(!mFixture->windows->main().isEnabled());
        // The pattern asks for digits up to the end of the name, so other children starting with
        // CbState are not counted. The grid has one state box for each state of the model.
        QCOMPARE(calMain().findChildren<QComboBox*>(QRegularExpression("^CbState\\d+$")).size(), ModelDef.numstate);
        QVERIFY(!runButton()->isEnabled());
        QVERIFY(item("MINoLoop")->isChecked());
        // The state and parameter boxes offer the blank and every symbol, sorted without
        // regard to case.
        const QStringList states = itemsOf(box("CbState", 7));
        QCOMPARE(states.size(), ModelDef.numstate + 1);
        QCOMPARE(states.first(), QString(" "));
        // The comparison is strict, as is_sorted requires, so symbols differing only in case pass
        // in either order. The blank needs no exception, since a space sorts before letters and
        // digits.
        QVERIFY(std::is_sorted(states.begin(), states.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }));
        QCOMPARE(itemsOf(box("CbParameter", 61)).size(), ModelDef.numparam + 1);
        QCOMPARE(itemsOf(box("CbTreatment", 1)), QStringList({" ", "1", "2", "3", "4", "5", "6", "7", "8"}));
    }

    void theAboutBoxNamesTheCalibratorAndShowsTheContactOnce()
    {
        TFmAbout& about = mFixture->windows->about();
        // Opened twice because one opening could not show the fault looked for: text appended at
        // each opening would give a count of 2 below.
        for (int i = 0; i < 2; ++i) {
            // Set before the trigger, so that a box blocking in its own event loop is accepted
            // from inside that loop. Set afterwards, it would be reached only once the box had
            // been closed by hand.
            QTimer::singleShot(0, &about, &QDialog::accept);
            item("About1")->trigger();
        }
        QCOMPARE(about.findChild<QLabel*>("LblApplication")->text(), QString("Quillon"));
        QCOMPARE(about.findChild<QLabel*>("LblAppVersion")->text(), QString("1.0.0"));
        QCOMPARE(about.contactText().count("For more information contact:"), 1);
        QCOMPARE(about.contactText().count(QString::fromStdString(ModelDef.contactperson)), 1);
    }

    void runStaysDisabledUntilOneRowIsComplete()
    {
        // With the files named first, the row is all that Run still waits for, and each check
        // below tells about the row alone.
        nameFiles();
        QVERIFY(!runButton()->isEnabled());
        mFixture->choose(box("CbTreatment", 1), "1");
        mFixture->choose(box("CbState", 1), "Cf");
        mFixture->choose(box("CbParameter", 1), "aNf");
        DravikFixture::typeInto(edit("EdAlpha", 1), "-0.01");
        QVERIFY(!runButton()->isEnabled());
        DravikFixture::typeInto(edit("EdBeta", 1), "0");
        QVERIFY(!runButton()->isEnabled()); // a beta of 0 is not given
        DravikFixture::typeInto(edit("EdBeta", 1), "0.5");
        QVERIFY(runButton()->isEnabled());
        QCOMPARE(set().CalSetCount, 1);
        const TCalSetEntry& entry = set().CalSet[1];
        QCOMPARE(entry.Row, 1);
        // The index points into the model's states, where Cf is the first; it is not a position in
        // the sorted box.
        QCOMPARE(entry.StateIndex, 1);
        QCOMPARE(ParamArray[entry.ParamIndex].symbol, std::string("aNf"));
        QCOMPARE(entry.Alpha, -0.01);

        // An alpha of 0, or an emptied alpha, takes the row out of the set; Run stays enabled.
        DravikFixture::typeInto(edit("EdAlpha", 1), "0");
        // CalSetCount counts the rows a run would use, not the entries held. With an alpha of 0
        // the row still has its entry and its other choices, and a new alpha brings it back into
        // the count.
        QCOMPARE(set().CalSetCount, 0);
        DravikFixture::typeInto(edit("EdAlpha", 1), "2");
        QCOMPARE(set().CalSetCount, 1);
        DravikFixture::typeInto(edit("EdAlpha", 1), "");
        QCOMPARE(set().CalSetCount, 0);
        QVERIFY(runButton()->isEnabled());
    }

    void aCompleteRowWithoutTheThreeFilesLeavesRunDisabled()
    {
        // The arguments are the row, then treatment, state, parameter, alpha and beta. Here the
        // row comes before the files, the reverse of the test above: the set takes the row at
        // once, and naming the files is what makes Run available.
        mFixture->fillRow(1, "1", "Cf", "aNf", "1", "1");
        QCOMPARE(set().CalSetCount, 1);
        QVERIFY(!runButton()->isEnabled());
        nameFiles();
        QVERIFY(runButton()->isEnabled());
        // Clearing a file edit afterwards leaves Run enabled.
        DravikFixture::typeInto(calMain().findChild<QLineEdit*>("EdMeasFile"), "");
        QVERIFY(runButton()->isEnabled());
    }

    void aStateIsOfferedOncePerTreatment()
    {
        mFixture->fillRow(1, "1", "Cf", "aNf", "1", "1");
        mFixture->choose(box("CbTreatment", 2), "1");
        // Row 2 has no more than a treatment so far; that is enough to filter its list of states.
        QVERIFY(!itemsOf(box("CbState", 2)).contains("Cf"));
        QVERIFY(itemsOf(box("CbState", 2)).contains("Nf"));
        // Another treatment offers it.
        mFixture->choose(box("CbTreatment", 3), "2");
        QVERIFY(DravikFixture::choose(box("CbState", 3), "Cf"));
        QVERIFY(mFixture->dialogs.messages.empty());

        // Moving row 3 to treatment 1 would measure Cf twice there: refused, row 3 stays.
        mFixture->choose(box("CbTreatment", 3), "1");
        QCOMPARE(mFixture->dialogs.messageTexts(),
                 std::vector<std::string>{"State Variable, Cf, already selected for this treatment."});
        QCOMPARE(box("CbTreatment", 3)->currentText(), QString("2"));
        // The entry is looked up by its row because the two numbers can differ. Box and set must
        // agree after the refusal: treatment 2 in both.
        QCOMPARE(set().CalSet[set().FindEntryForRow(3)].Treatment, 2);

        // Choosing the blank state in row 1 offers Cf to treatment 1's other rows again.
        mFixture->choose(box("CbState", 1), " ");
        QVERIFY(itemsOf(box("CbState", 2)).contains("Cf"));
        // Row 1 was the only complete row. Row 2 has just a treatment and row 3 lacks a parameter
        // and gains, so nothing is left to count.
        QCOMPARE(set().CalSetCount, 0);
    }

    void aParameterIsOfferedInOneRowOnly()
    {
        mFixture->choose(box("CbParameter", 1), "aNf");
        // Rows close by and far down the grid, none of them with a treatment: the rule for
        // parameters spans the whole grid, while that for states looks at one treatment.
        for (int row : {2, 30, 61})
            QVERIFY(!itemsOf(box("CbParameter", row)).contains("aNf"));
        // The row holding the parameter has to go on listing it, or its box could not show its own
        // choice.
        QVERIFY(itemsOf(box("CbParameter", 1)).contains("aNf"));
        mFixture->choose(box("CbParameter", 1), " ");
        QVERIFY(itemsOf(box("CbParameter", 2)).contains("aNf"));
        // All parameters plus the blank: the freed name came back once, not twice.
        QCOMPARE(itemsOf(box("CbParameter", 2)).size(), ModelDef.numparam + 1);
    }

    void clearingEveryChoiceOfARowFreesItsEntry()
    {
        mFixture->fillRow(1, "1", "Cf", "aNf", "1", "1");
        mFixture->fillRow(2, "1", "Nf", "mF", "1", "1");
        // These are the numbers of the entries in use, held as text. They match the rows here only
        // because rows 1 and 2 were filled in that order.
        QCOMPARE(set().CalSetInUse, (std::vector<std::string>{"1", "2"}));
        mFixture->choose(box("CbTreatment", 1), " ");
        mFixture->choose(box("CbState", 1), " ");
        mFixture->choose(box("CbParameter", 1), " ");
        DravikFixture::typeInto(edit("EdAlpha", 1), "0");
        // A beta of 1 is all the row has left, and that still holds the entry. Only when the last
        // value goes is the entry given up.
        QCOMPARE(set().CalSet[1].Row, 1);
        DravikFixture::typeInto(edit("EdBeta", 1), "0");
        // A Row of 0 marks an entry as free.
        QCOMPARE(set().CalSet[1].Row, 0);
        // Entry 2 keeps its number when entry 1 is freed; the entries behind a gap are not moved
        // up.
        QCOMPARE(set().CalSetInUse, std::vector<std::string>{"2"});
        QCOMPARE(set().CalSetCount, 1);
        // The freed entry serves the next row that is used.
        mFixture->choose(box("CbTreatment", 9), "3");
        // A treatment alone is enough for row 9 to claim an entry, and it gets the lowest free
        // one, 1, rather than 3.
        QCOMPARE(set().FindEntryForRow(9), 1);
    }

    void anInvalidAlphaIsRefusedAndKeepsTheFocus()
    {
        calMain().show();
        // The focus checks need an active window, since QApplication::focusWidget reports nothing
        // for the edit until the window is active.
        QApplication::setActiveWindow(&calMain());
        QVERIFY(QTest::qWaitForWindowActive(&calMain()));
        mFixture->fillRow(4, "1", "Cf", "aNf", "0.5", "1");
        QLineEdit* alpha = edit("EdAlpha", 4);
        alpha->setFocus();
        // A comma is not taken as a decimal point: the text is neither read as 1.5 nor cut short
        // to 1.
        DravikFixture::typeInto(alpha, "1,5");
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t{1});
        QCOMPARE(mFixture->dialogs.messages[0].text, std::string("Invalid entry, please reenter."));
        QCOMPARE(mFixture->dialogs.messages[0].kind, MessageKind::Error);
        QCOMPARE(alpha->text(), QString("1,5"));
        // The refused text stays in the edit and is wholly selected, so that the next key typed
        // replaces it.
        QCOMPARE(alpha->selectedText(), QString("1,5"));
        QCOMPARE(QApplication::focusWidget(), alpha);
        // The set still has the 0.5 from fillRow, while the edit shows the refused text.
        QCOMPARE(set().CalSet[set().FindEntryForRow(4)].Alpha, 0.5);

        // Leaving the edit again without mending the text is refused again: the grid never
        // shows a gain other than the one the set holds.
        edit("EdBeta", 4)->setFocus();
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t{2});
        QCOMPARE(mFixture->dialogs.messages[1].text, std::string("Invalid entry, please reenter."));
        QCOMPARE(QApplication::focusWidget(), alpha);
        // A number typed and left without Enter is taken.
        alpha->selectAll();
        QTest::keyClicks(alpha, "3");
        edit("EdBeta", 4)->setFocus();
        // Still the two earlier messages: the number was accepted without a third.
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t{2});
        QCOMPARE(set().CalSet[set().FindEntryForRow(4)].Alpha, 3.0);
    }

    void saveTakesTheGainStillBeingTypedOrStopsAtOneRefused()
    {
        mFixture->fillRow(1, "1", "Cf", "aNf", "0.5", "1");
        QLineEdit* alpha = edit("EdAlpha", 1);
        alpha->selectAll();
        QTest::keyClicks(alpha, "1,5"); // not left: the grid still holds 0.5
        const std::string name = mFixture->path("pending.cst");
        // A name is kept waiting so that a save which wrongly went on would really write the file,
        // and the checks below would see it.
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(name));
        item("MISaveCalSet")->trigger();
        QCOMPARE(mFixture->dialogs.messageTexts(), std::vector<std::string>{"Invalid entry, please reenter."});
        QVERIFY(mFixture->dialogs.dialogTitles.empty()); // no file dialog, nothing written
        QVERIFY(!std::filesystem::exists(name));
        QCOMPARE(set().CalSet[1].Alpha, 0.5);
        mFixture->dialogs.fileNames.clear(); // the name no dialog asked for

        alpha->selectAll();
        QTest::keyClicks(alpha, "2");
        // setText neither presses Enter nor moves the focus, so the empty beta is as pending as
        // the typed alpha. One save has to take both.
        edit("EdBeta", 1)->setText("");
        // The emptied beta was taken too: the row is saved as it stands, its beta 0.
        QCOMPARE(savedSet(), std::string("1, Cf, aNf, 2, 0\r\n"));
        QCOMPARE(set().CalSet[1].Alpha, 2.0);
        edit("EdBeta", 1)->setText("4");
        QCOMPARE(savedSet(), std::string("1, Cf, aNf, 2, 4\r\n"));
    }

    void openingAThreeLineSetFillsRowsOneToThree()
    {
        // Row 10 is filled so that the load can be seen to clear it: opening a set replaces the
        // grid and does not add to it.
        mFixture->fillRow(10, "4", "Cr", "atau", "3", "3");
        // Cf stands in two lines, which is allowed because their treatments differ, 1 and 2.
        const std::string name =
            mFixture->writeFile("three.cst", "1, Cf, aNf, -0.05, 0.5\r\n2, Cf, mF, 1E-5, -2\r\n1, Nf, atauD, 3, 4\r\n");
        openSet(name);
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Choose Calibration Set File"));
        QVERIFY(mFixture->dialogs.messages.empty());
        QCOMPARE(calMain().calSetFileName(), name);
        QCOMPARE(box("CbTreatment", 1)->currentText(), QString("1"));
        QCOMPARE(box("CbState", 2)->currentText(), QString("Cf"));
        QCOMPARE(box("CbParameter", 3)->currentText(), QString("atauD"));
        QCOMPARE(edit("EdAlpha", 2)->text(), QString("1E-5"));
        QCOMPARE(edit("EdBeta", 2)->text(), QString("-2"));
        // An index of -1 means no choice at all, unlike the blank item, which is a choice and has
        // index 0.
        QCOMPARE(box("CbTreatment", 10)->currentIndex(), -1);
        QVERIFY(edit("EdAlpha", 10)->text().isEmpty());
        QCOMPARE(set().CalSetCount, 3);
        // Row 10 held entry 1 before. After the load the entries are handed out afresh from 1, in
        // the order of the file's lines.
        QCOMPARE(set().CalSetInUse, (std::vector<std::string>{"1", "2", "3"}));
        for (int k = 1; k <= 3; ++k)
            QCOMPARE(set().CalSet[k].Row, k);
        QCOMPARE(StateArray[set().CalSet[3].StateIndex].symbol, std::string("Nf"));
        QCOMPARE(ParamArray[set().CalSet[2].ParamIndex].symbol, std::string("mF"));
        // The boxes go on keeping the rules: treatment 1 no longer offers Cf or Nf, and no
        // row offers the three parameters.
        mFixture->choose(box("CbTreatment", 4), "1");
        QVERIFY(!itemsOf(box("CbState", 4)).contains("Cf"));
        QVERIFY(!itemsOf(box("CbState", 4)).contains("Nf"));
        QVERIFY(!itemsOf(box("CbParameter", 4)).contains("mF"));
    }

    // Each symbol of a state or parameter box, and the box's choice, says what it stands for.
    void theBoxesNameEachSymbolWithItsUnits()
    {
        mFixture->fillRow(1, "1", "Cf", "aNf", "1", "1");
        QComboBox* state = box("CbState", 1);
        QComboBox* parameter = box("CbParameter", 1);
        const int cf = state->findText("Cf");
        // The expected tip is put together from the model's own data as the name followed by the
        // units in parentheses.
        QCOMPARE(state->itemData(cf, Qt::ToolTipRole).toString(),
                 QString::fromStdString(StateArray[set().CalSet[1].StateIndex].name + " ("
                                        + StateArray[set().CalSet[1].StateIndex].units + ")"));
        // The closed box carries the tip of its chosen item, so the choice can be read without
        // opening the list.
        QCOMPARE(state->toolTip(), state->itemData(cf, Qt::ToolTipRole).toString());
        // A parameter without units shows its bare name; the parentheses are left out together
        // with the units.
        QCOMPARE(parameter->toolTip(), QString("Ps leaf N conversion")
                                           + (ParamArray[set().CalSet[1].ParamIndex].units.empty()
                                                  ? QString()
                                                  : " (" + QString::fromStdString(ParamArray[set().CalSet[1].ParamIndex].units) + ")"));
        QVERIFY(state->itemData(0, Qt::ToolTipRole).toString().isEmpty()); // the blank
    }

    void aSetSavedAndOpenedAgainGivesTheSameRows()
    {
        mFixture->fillRow(1, "1", "Cf", "aNf", "-0.05", "0.5");
        // A long fraction and a small negative exponent would show any digits lost on the way to
        // the file and back.
        mFixture->fillRow(2, "2", "Nf", "mF", "0.333333333333333", "-1E-7");
        mFixture->fillRow(3, "1", "Cr", "atau", "0", "4"); // a parameter held by alpha 0
        // The row the run leaves out is tinted and says why.
        QVERIFY(calMain().findChild<TFrCalData*>("FrCalData")->markedIncomplete(3));
        QCOMPARE(edit("EdAlpha", 3)->toolTip(), QString("This row is not used by the calibration: alpha is 0."));
        QVERIFY(!calMain().findChild<TFrCalData*>("FrCalData")->markedIncomplete(1));
        // Row 3 names a full pairing but is held by its alpha, so only rows 1 and 2 count.
        QCOMPARE(set().CalSetCount, 2);
        // A row that names no parameter cannot be saved: the user is asked first.
        mFixture->choose(box("CbTreatment", 4), "2");
        mFixture->choose(box("CbState", 4), "Cr");
        // Queued ahead of savedSet, because the question comes while the save is still running.
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        const std::string saved = savedSet();
        QCOMPARE(mFixture->dialogs.messageTexts(),
                 std::vector<std::string>{"This row names no pairing of a treatment, a state variable and a parameter, "
                                          "and will not be saved: row 4 (no parameter, alpha is 0, beta is 0).\n\n"
                                          "Save the other rows?"});
        // Two kinds of unused row part here. Row 3 names treatment, state and parameter, so it is
        // written with its alpha of 0; row 4 names no parameter and is dropped.
        QCOMPARE(saved, std::string("1, Cf, aNf, -0.05, 0.5\r\n2, Nf, mF, 0.333333333333333, -1E-7\r\n"
                                    "1, Cr, atau, 0, 4\r\n"));
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Save Calibration Set File"));

        openSet(mFixture->path("saved.cst"));
        QCOMPARE(set().CalSetCount, 2);
        QCOMPARE(box("CbState", 2)->currentText(), QString("Nf"));
        QCOMPARE(edit("EdAlpha", 2)->text(), QString("0.333333333333333"));
        QCOMPARE(box("CbParameter", 3)->currentText(), QString("atau"));
        QCOMPARE(edit("EdAlpha", 3)->text(), QString("0"));
        QVERIFY(calMain().findChild<TFrCalData*>("FrCalData")->markedIncomplete(3));
        // Row 4 never reached the file, so loading empties it.
        QCOMPARE(box("CbState", 4)->currentIndex(), -1);
        // No answer is queued this time because none is due: every row left names a full pairing.
        // The text must come out the same to the last character.
        QCOMPARE(savedSet(), saved);
    }

    void aSetNamingWhatTheModelDoesNotKnowIsRefusedWholeAndTheGridKept()
    {
        mFixture->fillRow(5, "2", "Nf", "mF", "1", "1");
        const struct {
            const char* text;
            const char* location; // the file's line and its offending text
            const char* message;
        } cases[] = {
            {"1, Nf, aNf, 1, 1\r\n1, Cf, gff, -200, 1E-9\r\n", "line 2: \"gff\"", "Could not find symbol, gff in array."},
            {"1, Cff, aNf, 1, 1\r\n", "line 1: \"Cff\"", "Could not find symbol, Cff in array."},
            {"1, Cf, aNf, 1, 1\r\n1, Cf, mF, 1, 1\r\n", "line 2: \"Cf\"",
             "State Variable, Cf, already selected for this treatment."},
            {"9, Cf, aNf, 1, 1\r\n", "line 1: \"9, Cf, aNf, 1, 1\"", "Invalid treatment number 9"},
        };
        for (const auto& refused : cases) {
            // Each case has to bring exactly one message, so those of the case before are dropped.
            mFixture->dialogs.messages.clear();
            openSet(mFixture->writeFile("bad.cst", refused.text));
            QCOMPARE(mFixture->dialogs.messages.size(), std::size_t{1});
            const std::string& message = mFixture->dialogs.messages[0].text;
            QVERIFY2(message.find(refused.message) != std::string::npos && message.find("bad.cst") != std::string::npos
                         && message.find(refused.location) != std::string::npos,
                     message.c_str());
            // Nothing of the file is loaded: the grid and the set are as they were.
            QVERIFY(calMain().calSetFileName().empty());
            QCOMPARE(box("CbParameter", 5)->currentText(), QString("mF"));
            QCOMPARE(box("CbTreatment", 1)->currentIndex(), -1);
            QCOMPARE(box("CbParameter", 2)->currentIndex(), -1);
            QCOMPARE(set().CalSetCount, 1);
            // Row 5 was filled first and so holds entry 1. Any line taken from the file would have
            // changed this list or put something into rows 1 and 2.
            QCOMPARE(set().CalSetInUse, std::vector<std::string>{"1"});
        }
    }

    void aBadSetLineIsReportedAndTheLinesBeforeItAreShown()
    {
        openSet(mFixture->writeFile("bad.cst", "1, Cf, aNf, 1, 1\r\n1, Nf, mF, x, 1\r\n"));
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t{1});
        const std::string& message = mFixture->dialogs.messages[0].text;
        QVERIFY2(message.find("bad.cst") != std::string::npos && message.find("2") != std::string::npos,
                 message.c_str());
        QCOMPARE(box("CbParameter", 1)->currentText(), QString("aNf"));
        QCOMPARE(box("CbState", 2)->currentIndex(), -1);
        QCOMPARE(set().CalSetCount, 1);
    }

    void theCommandLineNamesTheFilesAndOpensTheSet()
    {
        const DravikStartFiles all = parseDravikArguments({"b.bch", "--calset", "s.cst", "m.dat", "l.cal"});
        // Joining the four names lets one comparison check them all: b.bch, m.dat, l.cal, then
        // s.cst. The option and its value stand between two plain names to show that they use up
        // no position.
        QCOMPARE(all.batchFile + all.measuredFile + all.logFile + all.calSetFile, std::string("b.bchm.datl.cals.cst"));
        QVERIFY(!parseDravikArguments({}).any());
        QCOMPARE(parseDravikArguments({"--calset", "s.cst"}).calSetFile, std::string("s.cst"));
        // Refused in turn are a measured file named m.txt where m.dat is accepted, a fourth plain
        // name, --calset without its file, and an option the parser does not take.
        for (const std::vector<std::string>& refused :
             {std::vector<std::string>{"b.bch", "m.txt"}, {"b.bch", "m.dat", "l.cal", "x"}, {"--calset"}, {"--full"}})
            QVERIFY_THROWS_EXCEPTION(UsageError, parseDravikArguments(refused));

        const auto example = [this](const char* name) { return mFixture->path(std::string("calibration/") + name); };
        // This is the window's own nameFiles, which takes three paths, not the helper above, which
        // types made-up names.
        calMain().nameFiles(example("calibration.bch"), example("measured.dat"), example("started.cal"));
        calMain().openCalSetFile(example("calibration.cst"));
        QVERIFY(mFixture->dialogs.messages.empty());
        QCOMPARE(BatchFileName, example("calibration.bch"));
        QCOMPARE(calMain().findChild<QLineEdit*>("EdMeasFile")->text().toStdString(), example("measured.dat"));
        QCOMPARE(calMain().calOutputFileName(), example("started.cal"));
        QCOMPARE(calMain().calSetFileName(), example("calibration.cst"));
        QCOMPARE(set().CalSetCount, 2);
        // Naming the files and loading complete rows is enough for Run; no edit has to be typed
        // into.
        QVERIFY(runButton()->isEnabled());
    }

    void theFileRowsTakeTheirNamesFromEditsAndDialogs()
    {
        const std::string batch = mFixture->writeFile("run.bch", "heading\n");
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(batch));
        QTest::mouseClick(calMain().findChild<QLabel*>("LblBatchFilec"), Qt::LeftButton);
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Choose Batch File"));
        QCOMPARE(calMain().findChild<QLineEdit*>("EdBatchFilec")->text().toStdString(), batch);
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(mFixture->path("m.dat")));
        QTest::mouseClick(calMain().findChild<QLabel*>("LblMeasFile"), Qt::LeftButton);
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Choose Measured Data File"));
        QCOMPARE(calMain().measFileName(), mFixture->path("m.dat"));
        // With no name queued the dialog counts as cancelled, and the output name stays empty.
        QTest::mouseClick(calMain().findChild<QLabel*>("LblOutputFile"), Qt::LeftButton); // cancelled
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Save Calibration Output File as"));
        QVERIFY(calMain().calOutputFileName().empty());
        DravikFixture::typeInto(calMain().findChild<QLineEdit*>("EdOutputFile"), "log.cal");
        QCOMPARE(calMain().calOutputFileName(), std::string("log.cal"));
    }

    // Closing asks first while the grid holds edits no set file has: a choice, a gain left or
    // one still being typed; Cancel keeps the window open, Yes saves the set and closes.
    void closingWithUnsavedSetEditsAsksFirst()
    {
        // Shows the window, exits through the menu and returns the messages that brought up.
        // Showing comes first because an earlier closing has hidden the window, and clearing keeps
        // older messages out of the result. Without an answer nothing is queued, for closings that
        // must pass in silence.
        const auto closeAnswering = [this](std::optional<MessageAnswer> answer) {
            calMain().show();
            mFixture->dialogs.messages.clear();
            if (answer)
                mFixture->dialogs.answers.push_back(*answer);
            item("MIExit")->trigger();
            return mFixture->dialogs.messageTexts();
        };
        const std::vector<std::string> asked{"Save calibration set before exiting?"};
        QVERIFY(closeAnswering(std::nullopt).empty()); // nothing edited
        QVERIFY(!calMain().isVisible());
        // Loading fills the same boxes and edits a user would change, yet it must not count as
        // editing.
        openSet(mFixture->path("calibration/calibration.cst"));
        QVERIFY(closeAnswering(std::nullopt).empty()); // a set opened is saved as it stands
        QVERIFY(!calMain().isVisible());

        const std::function<void()> edits[] = {
            [this] { mFixture->choose(box("CbTreatment", 5), "3"); },
            [this] { DravikFixture::typeInto(edit("EdAlpha", 1), "2"); },
            [this] { edit("EdBeta", 2)->setText("7"); }, // not left yet
        };
        for (const auto& makeEdit : edits) {
            // Opening the set again discards what the edit before left in the grid, so each edit
            // starts from an unchanged set.
            openSet(mFixture->path("calibration/calibration.cst"));
            makeEdit();
            QCOMPARE(closeAnswering(MessageAnswer::Cancel), asked);
            QCOMPARE(mFixture->dialogs.messages[0].buttons, MessageButtons::YesNoCancel);
            QVERIFY(calMain().isVisible());
            // The edit outlives the Cancel, so the same question comes again; No then closes
            // without saving.
            QCOMPARE(closeAnswering(MessageAnswer::No), asked);
            QVERIFY(!calMain().isVisible());
        }
        // Typing a gain the grid already holds is no edit.
        openSet(mFixture->path("calibration/calibration.cst"));
        DravikFixture::typeInto(edit("EdAlpha", 1), edit("EdAlpha", 1)->text());
        QVERIFY(closeAnswering(std::nullopt).empty());

        // Yes with the save dialog cancelled stays open; with a name, saves the edit and closes.
        DravikFixture::typeInto(edit("EdAlpha", 1), "3");
        // An empty name plays the cancelled save dialog. The edit is still unsaved after it, which
        // is why the next closing asks once more.
        mFixture->dialogs.fileNames.push_back({});
        QCOMPARE(closeAnswering(MessageAnswer::Yes), asked);
        QVERIFY(calMain().isVisible());
        const std::string saved = mFixture->path("saved.cst");
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(saved));
        QCOMPARE(closeAnswering(MessageAnswer::Yes), asked);
        QVERIFY(!calMain().isVisible());
        QVERIFY2(fileText(saved).starts_with("1, Cf, gf, 3, "), fileText(saved).c_str());
        // The save made the grid count as unchanged again, so this closing asks nothing.
        QVERIFY(closeAnswering(std::nullopt).empty());
    }

    void everyFileDialogOffersItsKindOfFileAndEveryFile()
    {
        const struct {
            std::function<void()> open;
            const char* title;
            const char* ownFiles;
        } dialogs[] = {
            {[this] { QTest::mouseClick(calMain().findChild<QLabel*>("LblBatchFilec"), Qt::LeftButton); },
             "Choose Batch File", "Batch File (*.bch)"},
            {[this] { QTest::mouseClick(calMain().findChild<QLabel*>("LblMeasFile"), Qt::LeftButton); },
             "Choose Measured Data File", "Measured Data File (*.dat)"},
            {[this] { QTest::mouseClick(calMain().findChild<QLabel*>("LblOutputFile"), Qt::LeftButton); },
             "Save Calibration Output File as", "Calibration Output Files (*.cal)"},
            {[this] { item("MIOpenCalSet")->trigger(); }, "Choose Calibration Set File",
             "Calibration Set Files (*.cst)"},
            {[this] { item("MISaveCalSet")->trigger(); }, "Save Calibration Set File", "Calibration Set Files (*.cst)"},
        };
        for (const auto& dialog : dialogs) {
            // As no name is queued, nothing is loaded or written, and the last title and filters
            // recorded belong to this dialog. Saving gets as far as its dialog even with an empty
            // grid.
            dialog.open(); // cancelled
            QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString(dialog.title));
            // "*.*" would hide the names without a dot.
            QCOMPARE(mFixture->dialogs.dialogFilters.back(), QStringList({dialog.ownFiles, "All Files (*)"}));
        }
    }

    // The dialog refuses what dravik-cli refuses (the same table), naming the limit, and stays open.
    void theLoopOptionsCheckTheirLimitsAsTheCommandLineDoes()
    {
        TFmLoopOptions& loop = mFixture->windows->loopOptions();
        for (const testing::LoopLimitCase& limit : testing::kLoopLimitCases) {
            mFixture->dialogs.messages.clear();
            // The dialog is not modal, so the trigger returns while it is open and the lines below
            // can fill it in.
            item("MILoopCont")->trigger();
            loop.findChild<QRadioButton*>("RbRunCalCont")->setChecked(true);
            loop.findChild<QLineEdit*>("EdStopCriteria")->setText(limit.criterion);
            loop.findChild<QLineEdit*>("EdMaxPasses")->setText(limit.maxPasses);
            QTest::mouseClick(loop.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
            // An empty refusal in the table marks limits that are accepted.
            if (*limit.refusal == '\0') {
                QVERIFY2(mFixture->dialogs.messages.empty(), limit.criterion);
                QVERIFY(!loop.isVisible());
                // The dialog takes the criterion in percent while the choice holds a fraction: 25
                // becomes 0.25.
                QCOMPARE(calMain().loopChoice().stopCriterion, limit.criterionTaken / 100);
                QCOMPARE(calMain().loopChoice().maxPasses, limit.maxPassesTaken);
                continue;
            }
            QVERIFY(loop.isVisible());
            // The dialog puts the field's name before the table's text. A refusal containing
            // "whole" is taken to concern the passes and any other the criterion, so new cases in
            // the table have to keep to that wording.
            const std::string name = std::string(limit.refusal).find("whole") != std::string::npos ? "Maximum passes: "
                                                                                                      : "Stop criteria: ";
            QCOMPARE(mFixture->dialogs.messageTexts(), std::vector<std::string>{name + limit.refusal});
            // A refusal leaves the dialog open; Cancel closes it so that the next case begins by
            // opening it.
            QTest::mouseClick(loop.findChild<QPushButton*>("BtnCancel"), Qt::LeftButton);
        }
    }

    void theLoopOptionsSetTheLoopModeAndTheCriterionInPercent()
    {
        TFmLoopOptions& loop = mFixture->windows->loopOptions();
        item("MILoopCont")->trigger();
        QVERIFY(loop.isVisible());
        QVERIFY(!loop.isModal());
        QVERIFY(item("MINoLoop")->isChecked()); // nothing changes before OK
        loop.findChild<QRadioButton*>("RbRunCalCont")->setChecked(true);
        QLineEdit* criterion = loop.findChild<QLineEdit*>("EdStopCriteria");
        // Typed without clearing first, so the result of 0.25 also relies on the edit holding no
        // other text that would stay beside the 25.
        QTest::keyClicks(criterion, "25");
        QTest::keyClick(criterion, Qt::Key_Return); // OK is the default button
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t{0});
        QVERIFY(!loop.isVisible());
        QVERIFY(calMain().loopChoice().loopContinuously);
        QCOMPARE(calMain().loopChoice().stopCriterion, 0.25);
        QVERIFY(item("MILoopCont")->isChecked());

        // Shown again it holds the choice; a criterion that is no number keeps it open.
        criterion->clear();
        // The edit was emptied while the dialog was hidden, so the 25 read next has to come from
        // the choice stored at OK.
        item("MILoopCont")->trigger();
        QCOMPARE(criterion->text(), QString("25"));
        criterion->clear();
        QTest::keyClicks(criterion, "many");
        QTest::mouseClick(loop.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
        QVERIFY(loop.isVisible());
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t{1});
        // The refused text has not touched the stored criterion.
        QCOMPARE(calMain().loopChoice().stopCriterion, 0.25);
        QTest::mouseClick(loop.findChild<QPushButton*>("BtnCancel"), Qt::LeftButton);
        QVERIFY(!loop.isVisible());
        QVERIFY(calMain().loopChoice().loopContinuously);

        // Run Once ends the loop mode and marks "No Loop" again, as the menu item does.
        item("MILoopCont")->trigger();
        loop.findChild<QRadioButton*>("RbRunCalOnce")->setChecked(true);
        QTest::mouseClick(loop.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
        QVERIFY(!calMain().loopChoice().loopContinuously);
        QVERIFY(item("MINoLoop")->isChecked());
        item("MILoopCont")->trigger();
        // The dialog follows the mode in force when it opens: after Run Once it no longer marks
        // the continuous choice.
        QVERIFY(loop.findChild<QRadioButton*>("RbRunCalOnce")->isChecked());
        QTest::mouseClick(loop.findChild<QPushButton*>("BtnCancel"), Qt::LeftButton);
        item("MINoLoop")->trigger();
        QVERIFY(item("MINoLoop")->isChecked());
        QVERIFY(!calMain().loopChoice().loopContinuously);
    }

    void theOutputChoiceIsBriefAtFirst()
    {
        QVERIFY(calMain().briefOutput());
        // The two output choices are found by position: the first radio button leads to its
        // parent, and the second button there is clicked. Putting another button before them would
        // make this click something else.
        calMain().findChild<QRadioButton*>()->parentWidget()->findChildren<QRadioButton*>()[1]->click();
        QVERIFY(!calMain().briefOutput());
    }

    void theWheelScrollsTheGridBothWaysAndChangesNoBox()
    {
        calMain().show();
        QVERIFY(QTest::qWaitForWindowExposed(&calMain()));
        auto* frame = calMain().findChild<TFrCalData*>("FrCalData");
        QScrollBar* bar = frame->verticalScrollBar();
        // The grid has to be taller than its view; with nothing to scroll, the checks on the bar
        // below could not hold.
        QVERIFY(bar->maximum() > 0);
        // Treatment 3 lies inside the list, so a turn in either direction could change the box if
        // the wheel reached it.
        mFixture->choose(box("CbTreatment", 2), "3");
        QComboBox* under = box("CbTreatment", 2);
        const auto turn = [&](int delta) {
            const QPointF at(under->width() / 2, under->height() / 2);
            // Sent straight to the box, at its centre, because a combo box by default takes the
            // wheel as a change of choice. A delta of 120 is one notch of a common mouse wheel,
            // and a negative one scrolls down.
            QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(under, &wheel);
        };
        turn(-120);
        const int down = bar->value();
        QVERIFY(down > 0);
        turn(120);
        QVERIFY(bar->value() < down);
        QCOMPARE(under->currentText(), QString("3"));
    }
};

// Supplies main with the application object that the widgets need. The moc file follows the class
// because a class with Q_OBJECT declared in a source file has its generated code included there.
QTEST_MAIN(CalMainTest)
#include "CalMainTest.moc"
