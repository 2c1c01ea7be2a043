// SPDX-License-Identifier: GPL-3.0-or-later
// The output display's chart: up to ten columns of the output table plotted against a chosen
// column, runs kept beneath them for comparison, and the two axes with their scales.
#pragma once

#include <qcustomplot.h>

#include <QSharedPointer>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

class AxisTicker;
class LogAxisTicker;
class OutputCells;

class OutputChart final : public QCustomPlot {
    Q_OBJECT
public:
    static constexpr int maxSeries = 10;

    enum class PlotAs { ActualValues, RelativeChange, CumulativeChange };

    struct AxisSettings {
        bool logarithmic = false;
        bool automatic = false;
        double minimum = 0;
        double maximum = 0;
        double increment = 0;
    };

    // `title` stands above the plot; the legend stands right of it, above a free corner.
    explicit OutputChart(const QString& title, QWidget* parent = nullptr);

    // The corner right of the plot and below the legend is at least this big, so a panel placed
    // there covers neither a point nor the legend: a legend too long for the height left above
    // the corner is laid out in more columns.
    void reserveCorner(QSize size);

    // Plots `series` (at most ten names) against the column `xSeries` of `cells`, converted as
    // `plotAs` says, and scales both axes automatically. Stops at the first series that cannot
    // be plotted (no column, a first value of 0 to divide by, a value that is not finite) and
    // returns its name; the series before it stay plotted.
    std::optional<std::string> plot(const OutputCells& cells, const std::string& xSeries,
                                     const std::vector<std::string>& series, PlotAs plotAs);

    // Keeps the series now plotted as a faded copy, each kept run joined by its own dash, that
    // later plots are drawn over; the copy holds its own points. Its series are named after
    // the plotted ones and `label` (numbered from the second run kept under the same label).
    // Returns the kept run's number, or -1 when nothing was plotted.
    int keepCurrentRun(const QString& label);
    // Names a kept run's series after `label` instead; an empty label restores the first one.
    void setKeptRunLabel(int run, const QString& label);
    int keptRunCount() const { return static_cast<int>(mKeptRuns.size()); }
    void clearKeptRuns();
    int keptSeriesCount() const { return static_cast<int>(mKept.size()); }

    // An automatic bottom axis spans the points; an automatic left axis is fixed to run from
    // the lower of 0 and the lowest point to the highest. Both leave a margin, so no point
    // sits on the frame. A manual axis takes the range and label increment given.
    void setAxisScale(bool independent, bool automatic, double minimum = 0, double maximum = 0,
                      double increment = 0);
    void setAxisLogarithmic(bool independent, bool on);
    // The axis as the axis dialog shows it; an automatic bottom axis first takes the range of
    // what it shows.
    AxisSettings axisSettings(bool independent);

protected:
    void updateLayout() override;

private:
    void buildSeries();
    bool fitLegendAboveCorner();
    bool plotOne(int index, const OutputCells& cells, int yColumn, const std::vector<double>& xValues,
                 PlotAs plotAs);
    void applyAxisScale(bool independent, bool automatic, double minimum, double maximum, double increment);
    void scaleIndependentAxis();
    void scaleDependentAxis();
    void showLegendWhenUsed();

    QCPLayoutGrid* mSide = nullptr;
    QCPLayoutElement* mCorner = nullptr;
    std::array<QCPGraph*, maxSeries> mGraphs{};
    std::vector<QCPGraph*> mKept;
    struct KeptRun {
        QString fileLabel;
        QString numberedLabel;
        std::vector<QCPGraph*> graphs;
        std::vector<QString> seriesNames;
    };
    std::vector<KeptRun> mKeptRuns;
    // Each axis keeps both tickers, so switching between linear and logarithmic keeps its
    // increment.
    QSharedPointer<AxisTicker> mXTicker;
    QSharedPointer<AxisTicker> mYTicker;
    QSharedPointer<LogAxisTicker> mXLogTicker;
    QSharedPointer<LogAxisTicker> mYLogTicker;
    bool mXAutomatic = true;
    bool mYAutomatic = false;
};

} // namespace kestrin
