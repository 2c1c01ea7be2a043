// SPDX-License-Identifier: GPL-3.0-or-later
// The output display's parameter panel: four slots, each showing and editing one model
// parameter, with the rerun button and the two reload boxes that the reload dialog shares.
#pragma once

#include <QFrame>

#include <array>

class QCheckBox;
class QLineEdit;

namespace kestrin {

class ClickableLabel;
class TDlgReload;

class ParameterSlots final : public QFrame {
    Q_OBJECT
public:
    static constexpr int slotCount = 4;

    ParameterSlots(TDlgReload& reload, QWidget* parent = nullptr);

    // Slots are numbered 1 to 4; an empty slot's caption holds "Parameter".
    QString caption(int slot) const;
    void place(int slot, const QString& symbol, double value);
    // Every filled slot shows the value its parameter holds now.
    void refresh();
    // Stores a slot's edited text in its parameter; a text that is not a number is refused
    // with a warning and the focus goes back to the slot.
    void editFinished(int slot);

signals:
    void labelClicked(int slot);
    void runClicked();

private:
    struct Slot {
        ClickableLabel* label = nullptr;
        QLineEdit* edit = nullptr;
    };

    void buildSlots();
    void buildRunControls(TDlgReload& reload);

    std::array<Slot, slotCount> mSlots{};
    QCheckBox* mCbParams = nullptr;
    QCheckBox* mCbState = nullptr;
};

} // namespace kestrin
