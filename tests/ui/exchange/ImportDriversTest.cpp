// SPDX-License-Identifier: GPL-3.0-or-later
// Files > Import Drivers... writes the driver file ostrel-data drivers writes of the same
// choices and names it in the main window; Output > Export... writes the output in force.
#include "tests/ui/support/WindowsFixture.h"
#include "model/ProgramSettings.h"
#include "ui/exchange/DriverColumnModel.h"
#include "ui/exchange/TDlgImportDrivers.h"
#include "ui/runner/TMainForm.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <fstream>

using namespace kestrin;
using namespace kestrin::testing;

// Writes small source files into the fixture's folder, hands them to the import dialog and checks
// what it detects, its summary and the driver file it saves. The guess test gives ostrel-data the
// same choices and compares the two files. setSource has to come first, since it fills the column
// model that later steps read or edit. Check reports in the summary text; Save also takes a file
// name queued in mFixture->dialogs and, when it succeeds, puts that file in force. The export test
// needs a finished run instead.
class ImportDriversTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<WindowsFixture> mFixture;
    TDlgImportDrivers& dialog() { return mFixture->windows->importDrivers(); }

    // Binary mode keeps the line ends as given, so a source has the same bytes on each platform.
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(mFixture->path(name), std::ios::binary) << text;
    }

    // Runs ostrel-data in the fixture's folder, so its arguments name files without a path. The
    // wait ends after 60 seconds at the latest.
    int runCommand(const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(mFixture->path("")));
        process.start(OSTREL_DATA, arguments);
        process.waitForFinished(60000);
        return process.exitCode();
    }

private slots:
    void init() { mFixture = std::make_unique<WindowsFixture>(); }
    void cleanup() { mFixture.reset(); }

    void aTablesColumnsAreGuessedAndTheFileEqualsTheCommands()
    {
        // Five days with a missing tmin on 2004-03-01 and a column that fits no driver.
        write("station.csv", "date,tmax,tmin,prcp,srad,extra\n"
                             "2004-02-27,5,-3,2,8,1\n2004-02-28,6,-2,0,9,1\n2004-02-29,7,-1,1,10,1\n"
                             "2004-03-01,8,NA,0,11,1\n2004-03-02,9,1,4,12,1\n");
        dialog().setSource(QString::fromStdString(mFixture->path("station.csv")));
        QCOMPARE(dialog().findChild<QLabel*>("LbDetected")->text(),
                 QString("Found: a table: name the driver columns below"));
        DriverColumnModel& columns = dialog().columnModel();
        // Four mappings from six columns: the date and extra are not among them.
        QCOMPARE(columns.mappings().size(), std::size_t(4));
        QCOMPARE(columns.data(columns.index(1, DriverColumnModel::SourceColumn), Qt::DisplayRole).toString(),
                 QString("tmin"));
        // Row 3 is the radiation, srad. Its unit is set to the one the command below gets with
        // II=srad.
        columns.setData(columns.index(3, DriverColumnModel::UnitColumn), "MJ m-2 day-1", Qt::EditRole);
        // This and the next two settings have to agree with --co2, --ndep and --leap below for the
        // files to match.
        dialog().co2Box().setText("380");
        dialog().ndepBox().setText("0.4,0.4");
        dialog().leapBox().setCurrentIndex(1); // drop December 31

        QVERIFY(dialog().BtnCheckClick());
        QVERIFY(dialog().summaryText().contains("Day 1 is 2004-02-27"));
        // The gap lies between -1 and 1, so a linear fill puts 0 there.
        QVERIFY(dialog().summaryText().contains("Gaps filled linearly (at most 3 days long): Tamin 1 day"));

        mFixture->dialogs.fileNames = {QString::fromStdString(mFixture->path("dialog.drr"))};
        QVERIFY(dialog().BtnSaveClick());
        // Saving also makes the new file the driver file in force, both in the global name and in
        // the main window's box.
        QCOMPARE(DriverFileName, mFixture->path("dialog.drr"));
        QCOMPARE(mFixture->windows->main().findChild<QLineEdit*>("DriverBox")->text().toStdString(),
                 mFixture->path("dialog.drr"));

        QCOMPARE(runCommand({"drivers", "station.csv", "--output", "command.drr", "--column", "Tamax=tmax",
                             "--column", "Tamin=tmin", "--column", "Ppt=prcp", "--column", "II=srad:MJ m-2 day-1",
                             "--co2", "380", "--ndep", "0.4,0.4", "--leap", "drop-dec31"}),
                 0);
        QCOMPARE(fileText(mFixture->path("dialog.drr")), fileText(mFixture->path("command.drr")));
    }

    void aKnownFormatShowsWhatItsReaderTakes()
    {
        std::string text = "TIMESTAMP_START,TIMESTAMP_END,TA_F,SW_IN_F,P_F\n";
        // Half-hour steps for a whole day, with temperatures running from 0 to 9 over and over.
        for (int step = 0; step < 48; ++step) {
            char line[96];
            // Minutes from midnight to the step's end. Step 0 gives 30, printed 0030; step 47
            // starts at 2330 and gives 1440, printed 2400.
            const int end = (step + 1) * 30;
            std::snprintf(line, sizeof line, "20040101%02d%02d,20040101%02d%02d,%d,100,0.1\n", step / 2,
                          30 * (step % 2), end / 60, end % 60, step % 10);
            text += line;
        }
        write("FLX_HH.csv", text);
        dialog().setSource(QString::fromStdString(mFixture->path("FLX_HH.csv")));
        QCOMPARE(dialog().findChild<QLabel*>("LbDetected")->text(), QString("Found: FLUXNET table"));
        // The reference is taken once and used again after the second setSource: the dialog keeps
        // one model and refills it.
        DriverColumnModel& columns = dialog().columnModel();
        QVERIFY(columns.readOnly());
        // The half-hourly TA_F is enough for a daily maximum, so the reader derives it and leaves
        // nothing to choose.
        QCOMPARE(columns.data(columns.index(0, DriverColumnModel::SourceColumn), Qt::DisplayRole).toString(),
                 QString("TA_F (the day's maximum)"));
        QVERIFY(!(columns.flags(columns.index(0, DriverColumnModel::UnitColumn)) & Qt::ItemIsEditable));
        QVERIFY(dialog().summaryText().contains("FLUXNET file of 30-minute steps"));

        // A daily TA_F is one value for the day and gives no maximum or minimum. TMAX and TMIN are
        // in the table, but the user has to map them.
        write("FLX_DD.csv", "TIMESTAMP,TA_F,SW_IN_F,P_F,TMAX,TMIN\n20040101,2,100,3,8,-4\n");
        dialog().setSource(QString::fromStdString(mFixture->path("FLX_DD.csv")));
        QVERIFY(!columns.readOnly()); // the user names the maximum and minimum
        QVERIFY(dialog().summaryText().contains("no maximum and minimum"));
    }

    void aRefusedSourceSaysWhyAndSavesNothing()
    {
        // The second day has a radiation of 0, which Save must refuse.
        write("dark.csv", "date,tmax,tmin,prcp,srad\n2004-01-01,5,-3,2,8\n2004-01-02,5,-3,2,0\n");
        dialog().setSource(QString::fromStdString(mFixture->path("dark.csv")));
        dialog().co2Box().setText("380");
        // CO2 is given but N deposition is not, so the check stops at the missing setting before
        // the radiation matters.
        QVERIFY(!dialog().BtnCheckClick());
        QVERIFY(dialog().summaryText().contains("N deposition"));
        dialog().ndepBox().setText("0,0");
        // A name is queued so that Save fails for the data and not for want of a file name.
        mFixture->dialogs.fileNames = {QString::fromStdString(mFixture->path("dark.drr"))};
        QVERIFY(!dialog().BtnSaveClick());
        QVERIFY(dialog().summaryText().contains("Cannot run: day 2: radiation II is 0"));
        // One message in all for the failed Check and the failed Save.
        QCOMPARE(mFixture->dialogs.messages.size(), std::size_t(1));
        QVERIFY(!QFile::exists(QString::fromStdString(mFixture->path("dark.drr"))));
        // 2004 is a leap year, but February still ends on the 29th, so the text has the form of a
        // date without being one.
        dialog().fromBox().setText("2004-02-30");
        QVERIFY(!dialog().BtnCheckClick());
        QCOMPARE(dialog().summaryText(), QString("Day 1: \"2004-02-30\" is no date YYYY-MM-DD or year YYYY."));
    }

    void exportWritesTheOutputInForce()
    {
        mFixture->nameExampleFiles("forest.out");
        WindowsFixture::typeInto(mFixture->windows->main(), "MEStopTime", "10");
        // Export needs output in force, so a short run to day 10 comes first.
        QVERIFY(mFixture->windows->main().BtnRunClick());
        mFixture->dialogs.fileNames = {QString::fromStdString(mFixture->path("run.csv"))};
        mFixture->windows->main().exportOutputItem().trigger();
        const std::string csv = fileText(mFixture->path("run.csv"));
        QVERIFY(csv.starts_with("Time,Ca,Tamax,"));
        QCOMPARE(mFixture->dialogs.dialogFilters.back(), QStringList({"CSV Files (*.csv)", "NetCDF Files (*.nc)"}));

        // The extension of the chosen name picks the format: .csv above, .nc here, through the
        // same menu item.
        mFixture->dialogs.fileNames = {QString::fromStdString(mFixture->path("run.nc"))};
        mFixture->windows->main().exportOutputItem().trigger();
        QProcess ncdump;
        // The file is read with the netCDF tool ncdump, and not with the program's own code; -h
        // prints the header alone. The wait fails if ncdump cannot be started.
        ncdump.start("ncdump", {"-h", QString::fromStdString(mFixture->path("run.nc"))});
        QVERIFY(ncdump.waitForFinished(60000));
        const QString header = ncdump.readAllStandardOutput();
        QVERIFY2(header.contains("time:calendar = \"365_day\" ;"), qPrintable(header));
        QVERIFY(header.contains("Cf:model_units = \"g C m-2 ground\" ;"));
    }
};

// Supplies main with a QApplication. The .moc file is included because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(ImportDriversTest)
#include "ImportDriversTest.moc"
