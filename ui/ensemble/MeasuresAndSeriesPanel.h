// SPDX-License-Identifier: GPL-3.0-or-later
// What an ensemble keeps of each member's run, chosen from lists of the model's symbols: the
// measures (a symbol's value on a day, or a statistic over days) as ostrel-ensemble's
// --measure texts, and the series kept whole.
#pragma once

#include <QGroupBox>

#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QSpinBox;

namespace kestrin {

class DialogService;

class MeasuresAndSeriesPanel final : public QGroupBox {
    Q_OBJECT
public:
    // The catalogue must be built.
    MeasuresAndSeriesPanel(DialogService& dialogs, QWidget* parent);

    // The run's days, which the measures' days are chosen from; the stop day comes first.
    void setRun(int startDay, int stopDay);
    void setTexts(const std::vector<std::string>& measures, const std::vector<std::string>& series);
    std::vector<std::string> measures() const;
    std::vector<std::string> series() const;

    // Each adds what the controls say, once; a symbol the model does not have is refused.
    void BtnAddMeasureClick();
    void BtnAddSeriesClick();

signals:
    void changed();

private:
    // Says so when the text is no state, driver or process symbol.
    bool knownSymbol(const QString& symbol);
    void syncDays();

    DialogService& mDialogs;
    QComboBox* mCbMeasureSymbol;
    QComboBox* mCbStatistic;
    QSpinBox* mSeFirstDay;
    QSpinBox* mSeLastDay;
    QListWidget* mLbMeasures;
    QComboBox* mCbSeriesSymbol;
    QListWidget* mLbSeries;
};

} // namespace kestrin
