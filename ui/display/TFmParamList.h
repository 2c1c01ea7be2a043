// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter chooser: places one model parameter into a slot of the output display.
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QRadioButton;

namespace kestrin {

class TFmDisplayData;

class TFmParamList final : public QDialog {
    Q_OBJECT
public:
    // Both lists are filled from the catalogue here, symbols shown, the first item selected.
    explicit TFmParamList(TFmDisplayData& display, QWidget* parent = nullptr);

    // Opens modally for slot `slot` (1 to 4); `current` is the slot's caption, whose
    // parameter, if it holds one, is selected first.
    void chooseFor(int slot, const QString& current);

    void setSlot(int slot) { mSlot = slot; }
    QListWidget& symbols() { return *mLbParamSymbols; }
    QListWidget& names() { return *mLbParamNames; }

    // Places the selected parameter into the slot; stays open when it cannot.
    void BtnSelectClick();

private:
    void showNames(bool names);
    void filter(const QString& text);
    void selectRow(int row);

    TFmDisplayData& mDisplay;
    int mSlot = 1;
    QListWidget* mLbParamSymbols;
    QListWidget* mLbParamNames;
    QRadioButton* mRbSymbols;
    QRadioButton* mRbNames;
    QLineEdit* mEdFindParameter = nullptr;
};

} // namespace kestrin
