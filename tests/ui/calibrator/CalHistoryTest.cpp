// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration history window fed with a run's reports: parameters drawn relative to their
// start, one named comparison per calibrated state, a legend that does not grow with the
// passes, and the CSV with the simulated values as the output file holds them.
#include "tests/ui/support/DravikFixture.h"

#include "calibrator/CalibrationSet.h"
#include "model/calculate.h"
#include "model/stypes.h"
#include "ui/calibrator/TFmCalHistory.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QTest>

using namespace kestrin;
using namespace kestrin::testing;

class CalHistoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DravikFixture> mFixture;
    int mCf = 0;
    int mCr = 0;
    int mGf = 0;
    int mKf = 0;

    // Treatment 1 calibrates gf on Cf and mF on Cr; gf starts at 40000 and mF at 0.1.
    CalibrationSet twoEntrySet()
    {
        CalibrationSet set;
        set.CalSet[1] = {.Row = 1, .Treatment = 1, .StateSymbol = "Cf", .ParamSymbol = "gf", .Alpha = 1, .Beta = 1};
        set.CalSet[2] = {.Row = 2, .Treatment = 1, .StateSymbol = "Cr", .ParamSymbol = "mF", .Alpha = 1, .Beta = 1};
        set.resolveSymbols();
        return set;
    }

    // One pass of one segment: Cf and Cr compared, both parameters moved by a tenth of a percent.
    void reportPass(TFmCalHistory& history, int pass)
    {
        const std::vector<StateComparison> states{{mCf, 100.5 + pass, 100, 100.5 + pass + 1e-9},
                                                  {mCr, 50.25, 50, 50.2500001}};
        history.segmentCompared({1, 0, 365, 200, states});
        ParamArray[mGf].value *= 1.001;
        ParamArray[mKf].value *= 1.001;
        const std::vector<ParameterValue> moved{{1, mGf, ParamArray[mGf].value, 0}, {2, mKf, ParamArray[mKf].value, 0}};
        history.parametersUpdated({1, 366, moved});
        history.passEnded({pass, 0.001, true, moved});
    }

private slots:
    void init()
    {
        mFixture = std::make_unique<DravikFixture>();
        mCf = GetArrayIndex(TArrayKind::akState, "Cf");
        mCr = GetArrayIndex(TArrayKind::akState, "Cr");
        mGf = GetArrayIndex(TArrayKind::akParameter, "gf");
        mKf = GetArrayIndex(TArrayKind::akParameter, "mF");
        ParamArray[mGf].value = 40000;
        ParamArray[mKf].value = 0.1;
    }
    void cleanup() { mFixture.reset(); }

    void twelvePassesDrawnAsUsersReadThem()
    {
        TFmCalHistory& history = mFixture->windows->history();
        history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&history));
        const CalibrationSet set = twoEntrySet();
        history.startRun(set);
        for (int pass = 1; pass <= 12; ++pass)
            reportPass(history, pass);

        // Both parameters on one scale: their value over their start.
        QCustomPlot& chart = history.chart();
        QCPGraph* gf = chart.graph(0);
        QCPGraph* kF = chart.graph(1);
        QCOMPARE(gf->name(), QString("gf (start 40000)"));
        QCOMPARE(kF->name(), QString("mF (start 0.1)"));
        QCOMPARE(gf->dataCount(), 13);
        QVERIFY(std::abs(gf->data()->at(12)->value - std::pow(1.001, 12)) < 1e-12);
        QVERIFY(std::abs(kF->data()->at(12)->value - std::pow(1.001, 12)) < 1e-12);

        // One comparison per calibrated state, named; Cr is never mixed into Cf's.
        auto* chooser = history.findChild<QComboBox*>("CbComparison");
        QCOMPARE(chooser->count(), 2);
        QCOMPARE(chooser->itemText(0), QString("Treatment 1: Cf"));
        QCOMPARE(history.shownState(), mCf);
        QCPAxisRect* comparison = chart.axisRects().at(1);
        QVERIFY(comparison->axis(QCPAxis::atBottom)->label().startsWith("Measured Cf: "));
        QCOMPARE(comparison->axis(QCPAxis::atLeft)->label(), QString("Simulated Cf"));
        for (int g = 2; g < 2 + 12; ++g) {
            QCOMPARE(chart.graph(g)->dataCount(), 1);
            QCOMPARE(chart.graph(g)->data()->at(0)->key, 100.0);
        }
        // The legend names the first, the last and three passes between, and the 1:1 line.
        // It stands beside the comparison plot, in the chart's third row.
        auto* side = qobject_cast<QCPLayoutGrid*>(chart.plotLayout()->element(2, 1));
        QVERIFY(side);
        auto* legend = qobject_cast<QCPLegend*>(side->element(0, 0));
        QVERIFY(legend);
        QStringList named;
        for (int i = 0; i < legend->itemCount(); ++i)
            named << static_cast<QCPPlottableLegendItem*>(legend->item(i))->plottable()->name();
        QCOMPARE(named, QStringList({"Pass 1", "Pass 3", "Pass 6", "Pass 9", "Pass 12", "1:1"}));

        history.showComparison(1, mCr);
        QVERIFY(comparison->axis(QCPAxis::atBottom)->label().startsWith("Measured Cr: "));
        QCOMPARE(chart.graph(2)->data()->at(0)->key, 50.0);

        // The CSV gives the simulated values as the output file holds them.
        const std::string csv = history.history().csvText();
        QVERIFY2(csv.find("1,1,200,Cf,101.500000001,100\r\n") != std::string::npos, csv.substr(0, 200).c_str());
        QVERIFY2(csv.find("1,1,200,Cr,50.2500001,50\r\n") != std::string::npos, csv.substr(0, 200).c_str());
    }
};

QTEST_MAIN(CalHistoryTest)
#include "CalHistoryTest.moc"
