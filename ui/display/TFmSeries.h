// SPDX-License-Identifier: GPL-3.0-or-later
// The series chooser: picks the chart's independent series, or shows the dependent ones.
#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace kestrin {

class TFmDisplayData;

class TFmSeries final : public QDialog {
    Q_OBJECT
public:
    explicit TFmSeries(TFmDisplayData& display, QWidget* parent = nullptr);

    QListWidget& list() { return *mLbxChooseSeries; }

protected:
    // Fills the list for the axis the display is working on (FormShow).
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BtnOKClick();

    TFmDisplayData& mDisplay;
    QListWidget* mLbxChooseSeries;
    QPushButton* mBtnClear;
};

} // namespace kestrin
