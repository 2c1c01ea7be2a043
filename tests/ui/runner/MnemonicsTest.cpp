// SPDX-License-Identifier: GPL-3.0-or-later
// Every window's mnemonics: each underlined letter opens one thing only, on every page a window
// shows, and in every menu.
#include "tests/ui/support/MnemonicWalk.h"
#include "tests/ui/support/WindowsFixture.h"

#include "ui/display/TDlgScale.h"
#include "ui/display/TFmDisplayData.h"
#include "ui/display/TFmParamList.h"
#include "ui/display/TFmSeries.h"
#include "ui/editors/TDataForm.h"
#include "ui/editors/TFmNote.h"
#include "ui/editors/TFmParameter.h"
#include "ui/ensemble/TDlgNewEnsemble.h"
#include "ui/runner/TDlgReload.h"
#include "ui/runner/TFmOptions.h"
#include "ui/runner/TMainForm.h"

#include <QTest>

#include <map>

using namespace kestrin;
using namespace kestrin::testing;

// Gives each window of the program one data row and expects mnemonicClashes to report nothing for
// it. A row carries only the window's name, which the test body looks up among the windows of the
// fixture. Qt Test calls init and cleanup around every row, so a row starts with newly built
// windows and sees nothing an earlier one left behind.
class MnemonicsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowsFixture> mFixture;

private slots:
    void init()
    {
        mFixture = std::make_unique<WindowsFixture>();
        mFixture->nameExampleFiles();
    }
    void cleanup() { mFixture.reset(); }

    void eachLetterOpensOneThingInEveryWindow_data()
    {
        QTest::addColumn<QString>("window");
        // These names must match the keys of the map in the test body, since at() throws
        // std::out_of_range for a name that has no key there.
        for (const char* name : {"main", "options", "reload", "display", "parameters", "states", "drivers",
                                 "scale", "series", "parameter list", "new ensemble"})
            QTest::newRow(name) << name;
    }
    void eachLetterOpensOneThingInEveryWindow()
    {
        QFETCH(QString, window);
        OstrelWindows& windows = *mFixture->windows;
        // Every row asks for all eleven windows, whichever one it checks. Two keys differ from
        // their accessors: "states" leads to stateGrid() and "drivers" to note().
        const std::map<QString, QWidget*> all{
            {"main", &windows.main()},         {"options", &windows.options()},
            {"reload", &windows.reload()},     {"display", &windows.display()},
            {"parameters", &windows.parameters()},
            {"states", &windows.stateGrid()},  {"drivers", &windows.note()},
            {"scale", &windows.scale()},       {"series", &windows.series()},
            {"parameter list", &windows.paramList()}, {"new ensemble", &windows.newEnsemble()},
        };
        QWidget& shown = *all.at(window);
        const QStringList clashes = mnemonicClashes(shown);
        QVERIFY2(clashes.isEmpty(), qPrintable(shown.objectName() + ": " + clashes.join("; ")));
    }
};

QTEST_MAIN(MnemonicsTest)
#include "MnemonicsTest.moc"
