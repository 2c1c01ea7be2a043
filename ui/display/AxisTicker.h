// SPDX-License-Identifier: GPL-3.0-or-later
// Where the chart's axes put their ticks and how they write the numbers beside them: the
// bottom axis as "#,##0.0" (36,500.0), the left one as "####0.#####" (0.12346), both with
// "." as the decimal point whatever the locale, like every other number the windows show.
#pragma once

#include <qcustomplot.h>

#include <QString>

namespace kestrin {

enum class AxisLabelFormat {
    GroupedOneDecimal, // "#,##0.0": thousands grouped by ",", one decimal
    UpToFiveDecimals,  // "####0.#####": no grouping, up to five decimals, none when whole
};

QString axisLabel(double value, AxisLabelFormat format);

// Linear ticks at a chosen increment, or at readable steps when the increment is 0.
class AxisTicker final : public QCPAxisTicker {
public:
    explicit AxisTicker(AxisLabelFormat format) : mFormat(format) {}

    void setIncrement(double increment) { mIncrement = increment; }
    double increment() const { return mIncrement; }

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    AxisLabelFormat mFormat;
    double mIncrement = 0.0;
};

// Ticks at the powers of ten of a logarithmic axis.
class LogAxisTicker final : public QCPAxisTickerLog {
public:
    explicit LogAxisTicker(AxisLabelFormat format) : mFormat(format) {}

protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    AxisLabelFormat mFormat;
};

} // namespace kestrin
