// SPDX-License-Identifier: GPL-3.0-or-later
// The axis dialog: one chart axis linear or logarithmic, with an automatic or a typed range.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kestrin {

class TFmDisplayData;

class TDlgScale final : public QDialog {
    Q_OBJECT
public:
    explicit TDlgScale(QWidget* parent = nullptr);

    // The display this dialog serves; it is created after the dialog.
    void attachDisplay(TFmDisplayData* display) { mDisplay = display; }

    // Closing, by either button or the title bar, takes the focus from the axis type and so
    // applies it, whatever else the dialog then does.
    void done(int result) override;

protected:
    // Shows the settings of the axis the display is working on (FormShow).
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RGAxisTypeExit();
    void OKBtnClick();

    TFmDisplayData* mDisplay = nullptr;
    QRadioButton* mRbLinear;
    QRadioButton* mRbLogarithmic;
    QLineEdit* mEdMinValue;
    QLineEdit* mEdMaxValue;
    QLineEdit* mEdIncrem;
    QLabel* mLblIncrem;
    QCheckBox* mCBAuto;
};

} // namespace kestrin
