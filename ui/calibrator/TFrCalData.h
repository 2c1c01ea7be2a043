// SPDX-License-Identifier: GPL-3.0-or-later
// The calibrator's grid: one row per state variable, each with a treatment, a state and a
// parameter box and the alpha and beta edits, in a frame that scrolls up and down.
#pragma once

#include <QScrollArea>

#include <vector>

class QComboBox;
class QLineEdit;

namespace kestrin {

struct CalGridRow {
    QComboBox* treatment = nullptr;
    QComboBox* state = nullptr;
    QComboBox* parameter = nullptr;
    QLineEdit* alpha = nullptr;
    QLineEdit* beta = nullptr;
};

class TFrCalData final : public QScrollArea {
    Q_OBJECT
public:
    // Where each column starts and how wide it is, in the grid's own coordinates.
    static constexpr int treatmentLeft = 15;
    static constexpr int treatmentWidth = 80;
    static constexpr int stateLeft = 140;
    static constexpr int parameterLeft = 292;
    static constexpr int alphaLeft = 432;
    static constexpr int betaLeft = 568;
    static constexpr int boxWidth = 100;
    static constexpr int rowPitch = 35;

    // Makes `rowCount` rows, numbered from 1; each control carries its row as "tag".
    TFrCalData(int rowCount, QWidget* parent = nullptr);

    int rowCount() const { return static_cast<int>(mRows.size()) - 1; }
    const CalGridRow& row(int row) const { return mRows[static_cast<std::size_t>(row)]; }

    // The grid's left edge in the frame's parent, so headings can be placed over the columns.
    int gridLeft() const;

    // Tints a row that the run will not use and says why in its tooltips; an empty reason
    // shows the row as usual.
    void markIncomplete(int row, const QString& reason);
    bool markedIncomplete(int row) const { return mIncomplete[static_cast<std::size_t>(row)]; }

signals:
    // The user moved the focus out of an alpha or beta edit (not another window taking it),
    // whether or not its text changed since it was last taken: a gain refused as no number
    // is refused again each time the edit is left.
    void gainEditLeft(QLineEdit* edit);

protected:
    // The wheel scrolls the grid wherever the pointer is: the boxes under it never take it
    // to change their choice.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<CalGridRow> mRows; // element 0 is never used
    std::vector<bool> mIncomplete; // by row
};

} // namespace kestrin
