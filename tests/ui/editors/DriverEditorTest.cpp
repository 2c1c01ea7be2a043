// SPDX-License-Identifier: GPL-3.0-or-later
// The driver editor: the example century shown and saved so that it reads back as the same
// records, the question on closing, saving under a new name and failed writes.
#include "tests/ui/support/WindowsFixture.h"

#include "files/DriverFile.h"
#include "files/DriverText.h"
#include "files/FileText.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"
#include "ui/editors/TFmNote.h"
#include "ui/runner/TMainForm.h"

#include <QAction>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <vector>

using namespace kestrin;
using namespace kestrin::testing;

namespace {

// Drives the driver editor as a user would: opened from the main window's action, typed into, and
// saved or closed with its buttons. The fixture stands in for the dialogs: a test queues answers
// and file names before the click that uses them, then looks at the messages and titles recorded.
// Results are checked in the window, in globals such as DriverFileName and OutputReady, and on
// disk, where saved files are read back as Records through the program's own driver reader.
struct Record {
    double time;
    std::vector<double> values;
    // Compares time and values exactly, without tolerance, so a digit lost in saving that changes
    // a number makes the records differ.
    bool operator==(const Record&) const = default;
};

// Every record of a driver file, through the driver reader.
std::vector<Record> recordsOf(const std::string& fileName)
{
    // The reader works on one open text held outside this function, so opening, reading to the end
    // and closing must stay in this order.
    openDriverText(readFileText(fileName), fileName);
    std::vector<Record> records;
    drivearray values = DriverArray;
    double time = 0;
    while (ReadDriverLine(time, ModelDef.numdrive, values)) {
        Record record{time, {}};
        // Driver values are counted from 1, while the record's vector starts at 0.
        for (int i = 1; i <= ModelDef.numdrive; ++i)
            record.values.push_back(values[i].value);
        records.push_back(std::move(record));
    }
    CloseDriverFile();
    return records;
}

} // namespace

class DriverEditorTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowsFixture> mFixture;
    TFmNote& note() { return mFixture->windows->note(); }
    QPlainTextEdit& text() { return note().text(); }
    QPushButton* button(const char* name) { return note().findChild<QPushButton*>(name); }
    std::vector<std::string> messages() { return mFixture->dialogs.messageTexts(); }

    // Opens the editor from the main window's "&Drivers..." and runs `inside` while it shows.
    void editDrivers(const std::function<void()>& inside)
    {
        // Queued before the action is triggered, because trigger() comes back only after the
        // editor has closed; the timer then fires in the editor's own event loop. A failed QVERIFY
        // in `inside` returns from that lambda alone, so the visibility check after it still runs.
        QTimer::singleShot(0, &note(), [this, inside] {
            inside();
            if (note().isVisible())
                note().done(QDialog::Rejected); // a failed check must not leave the window waiting
        });
        mFixture->windows->main().findChild<QAction*>("MIEditDrv")->trigger();
    }
    void typeAtEnd(const QString& typed)
    {
        // Keys go in at the cursor, so it is moved behind the last line first.
        text().moveCursor(QTextCursor::End);
        QTest::keyClicks(&text(), typed);
    }

private slots:
    // Qt Test runs init before and cleanup after each test function, so every test starts with new
    // windows, empty dialog queues and the example files named again.
    void init()
    {
        mFixture = std::make_unique<WindowsFixture>();
        mFixture->nameExampleFiles();
    }
    void cleanup() { mFixture.reset(); }

    void theCenturyIsShownInColumnsAndSavedTextReadsBackAsTheSameRecords()
    {
        const QLocale previous;
        // German writes a decimal comma; the point expected in "349.6009558804" shows that the
        // text doesn't follow the locale. No check outside the lambda comes before the locale is
        // put back, so a failure inside can't leave it set for later tests.
        QLocale::setDefault(QLocale(QLocale::German));
        mFixture->dialogs.fileNames.push_back("copy.drr");
        // Set to true so that the false found afterwards must come from the save.
        OutputReady = true;
        editDrivers([this] {
            QCOMPARE(note().windowTitle(), QString("Driver Variables - forest.drr"));
            // Two header lines, 36500 records and the empty block behind the final line end make
            // 36503.
            QCOMPARE(text().blockCount(), 2 + 36500 + 1); // the last line ends too
            const QString first = text().document()->findBlockByNumber(2).text();
            // Time and each driver take one field of equal width, hence numdrive + 1 fields.
            QCOMPARE(first.size(), int(DriverTextFieldWidth) * (ModelDef.numdrive + 1));
            QVERIFY(first.startsWith(QString("1").leftJustified(int(DriverTextFieldWidth)) + "349.6009558804 "));
            QVERIFY(text().document()->findBlockByNumber(0).text().startsWith("Time                      CO2 Atm"));
            button("BtnSaveFile")->click();
        });
        QLocale::setDefault(previous);
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Save Driver File as"));
        QCOMPARE(DriverFileName, std::string("copy.drr"));
        QVERIFY(!OutputReady);
        QCOMPARE(mFixture->windows->main().findChild<QLineEdit*>("DriverBox")->text(), QString("copy.drr"));
        const std::vector<Record> original = recordsOf("forest.drr");
        QCOMPARE(original.size(), std::size_t{36500});
        QVERIFY(recordsOf("copy.drr") == original);
        QVERIFY(fileText("copy.drr").find("\r\n") != std::string::npos);
    }

    void theHeaderLinesStayInSightWhileTheRecordsScroll()
    {
        editDrivers([this] {
            // MoHeader is a separate text box that shows only while the header lines in the text
            // itself are scrolled out of view.
            auto* header = note().findChild<QPlainTextEdit*>("MoHeader");
            QVERIFY(!header->isVisible());
            text().verticalScrollBar()->setValue(1000);
            QVERIFY(header->isVisible());
            QVERIFY(header->toPlainText().startsWith("Time                      CO2 Atm"));
            // One line break means two lines, with none after the second.
            QCOMPARE(header->toPlainText().count('\n'), 1);
            // The header has to follow sideways, or its titles would no longer stand above their
            // columns.
            text().horizontalScrollBar()->setValue(100);
            QCOMPARE(header->horizontalScrollBar()->value(), 100);
            text().verticalScrollBar()->setValue(0);
            QVERIFY(!header->isVisible());
            button("BtnClose")->click();
        });
    }

    void ctrlEndAndGoToTimeKeepTheLineReachedInSight()
    {
        editDrivers([this] {
            const auto cursorInSight = [this] {
                return text().viewport()->rect().contains(text().cursorRect());
            };
            text().setFocus();
            QTest::keyClick(&text(), Qt::Key_End, Qt::ControlModifier);
            QVERIFY(note().findChild<QPlainTextEdit*>("MoHeader")->isVisible());
            // QTRY_VERIFY keeps the event loop running until the check holds or time runs out,
            // which leaves room for scrolling that settles after the header appears.
            QTRY_VERIFY(cursorInSight());

            QVERIFY(note().goToTime("100"));
            QVERIFY(text().textCursor().block().text().startsWith(QString("100").leftJustified(int(DriverTextFieldWidth))));
            QTRY_VERIFY(cursorInSight());
            QVERIFY(note().goToTime("99.5")); // the first record at or after it
            // The blank after 100 rules out a match on 1000.
            QVERIFY(text().textCursor().block().text().startsWith("100 "));
            // 40000 lies past the last time, 36500, and "day" is no number. Each gives one
            // message, so a total of 2 also shows that the jumps that succeeded gave none.
            QVERIFY(!note().goToTime("40000"));
            QVERIFY(!note().goToTime("day"));
            QCOMPARE(mFixture->dialogs.messages.size(), 2u);
            button("BtnClose")->click();
        });
    }

    void openingAndClosingWithoutTypingAsksNothing()
    {
        OutputReady = true;
        editDrivers([this] { button("BtnClose")->click(); });
        QVERIFY(messages().empty());
        QVERIFY(OutputReady);
    }

    void closingAfterAnEditAsksAndNoDiscards()
    {
        const std::string before = fileText("forest.drr");
        // Queued before the editor opens, since the question comes up during the click on
        // BtnClose.
        mFixture->dialogs.answers.push_back(MessageAnswer::No);
        editDrivers([this] {
            typeAtEnd("36501 1 2 3");
            button("BtnClose")->click();
            QVERIFY(!note().isVisible());
        });
        QCOMPARE(messages(), std::vector<std::string>{"The changes you made to the drivers are about to be lost. Do "
                                                      "you want to save the driver file before proceeding?"});
        QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Warning);
        QCOMPARE(mFixture->dialogs.messages.back().buttons, MessageButtons::YesNoCancel);
        QVERIFY(fileText("forest.drr") == before);
    }

    void closingAfterAnEditAndYesSavesTheEditedText()
    {
        // Closing uses both queues: Yes for the question, then the file name for the save dialog
        // that follows.
        mFixture->dialogs.answers.push_back(MessageAnswer::Yes);
        mFixture->dialogs.fileNames.push_back("forest.drr");
        OutputReady = true;
        editDrivers([this] {
            // The time follows the last record's 36500, and the 18 values fill every driver
            // column; reading back 18.0 as the last value shows that none was dropped or shifted.
            typeAtEnd("36501 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18");
            QTest::keyClick(&text(), Qt::Key_Return);
            button("BtnClose")->click();
        });
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Save Driver File as"));
        QCOMPARE(mFixture->dialogs.dialogNames.back(), QString("forest.drr")); // offered the current file
        const std::vector<Record> records = recordsOf("forest.drr");
        QCOMPARE(records.size(), std::size_t{36501});
        QCOMPARE(records.back().time, 36501.0);
        QCOMPARE(records.back().values.back(), 18.0);
        QVERIFY(OutputReady); // closed with Cancel: the main window is not told
    }

    void cancellingTheSaveDialogWritesNothingAndKeepsTheEdits()
    {
        const std::string before = fileText("forest.drr");
        OutputReady = true;
        editDrivers([this] {
            typeAtEnd("x");
            // No file name is queued, so the save dialog counts as cancelled, here and after the
            // Yes below.
            button("BtnSaveFile")->click();
            QVERIFY(note().isVisible());
            QVERIFY(text().toPlainText().endsWith("x"));
            // Closing then asks; Yes and a cancelled dialog, or Cancel, go back to the text.
            mFixture->dialogs.answers = {MessageAnswer::Yes, MessageAnswer::Cancel};
            button("BtnClose")->click();
            QVERIFY(note().isVisible());
            button("BtnClose")->click();
            QVERIFY(note().isVisible());
            QVERIFY(text().toPlainText().endsWith("x"));
        });
        QVERIFY(fileText("forest.drr") == before);
        QCOMPARE(DriverFileName, std::string("forest.drr"));
        QVERIFY(OutputReady);
    }

    void aFailedWriteKeepsTheOldNameTheOldFileAndTheEdits()
    {
        // The folder doesn't exist, so the file can't be created; the last check makes sure that
        // saving didn't create the folder either.
        mFixture->dialogs.fileNames.push_back(QString::fromStdString(mFixture->path("no/such/folder/new.drr")));
        editDrivers([this] {
            typeAtEnd("edit");
            button("BtnSaveFile")->click();
            QVERIFY(note().isVisible());
            // The edit must still count as unsaved after the failure.
            QVERIFY(text().document()->isModified());
            QCOMPARE(mFixture->dialogs.messages.back().kind, MessageKind::Error);
            // Ends the window directly, as BtnClose would ask about the unsaved edit and no answer
            // is queued.
            note().done(QDialog::Rejected);
        });
        QCOMPARE(DriverFileName, std::string("forest.drr"));
        QVERIFY(!std::filesystem::exists(mFixture->path("no")));
    }

    void withoutADriverFileOnlyTheHeaderIsShown()
    {
        DriverFileName.clear();
        // Fills the view without opening the window. An empty name is a normal state and brings no
        // message, unlike the missing file below.
        note().FillView();
        QCOMPARE(note().windowTitle(), QString("Driver Variables - No driver file selected"));
        QCOMPARE(text().toPlainText().toStdString(), driverTextHeader(ModelDef.numdrive, DriverArray));
        QVERIFY(messages().empty());

        DriverFileName = "gone.drr";
        note().FillView();
        QCOMPARE(messages(), (std::vector<std::string>{"Cannot read driver file. File does not exist.",
                                                       "File not open\nFile \"gone.drr\""}));
        // Two header lines and the empty block after them, with no records.
        QCOMPARE(text().blockCount(), 3);
    }

    void choosingAnotherDriverFileShowsIt()
    {
        // copy_file throws if the target exists, so the working folder must not hold an other.drr
        // yet.
        std::filesystem::copy_file("forest.drr", "other.drr");
        mFixture->dialogs.fileNames.push_back("other.drr");
        note().FillView();
        button("BtnChooseFile")->click();
        QCOMPARE(mFixture->dialogs.dialogTitles.back(), QString("Open Driver File"));
        QCOMPARE(note().windowTitle(), QString("Driver Variables - other.drr"));
        // The choice reaches the main window's box at once, without a save or a close.
        QCOMPARE(mFixture->windows->main().findChild<QLineEdit*>("DriverBox")->text(), QString("other.drr"));
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(DriverEditorTest)
#include "DriverEditorTest.moc"
