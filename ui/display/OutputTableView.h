// SPDX-License-Identifier: GPL-3.0-or-later
// The output display's table: every record of the output file, with the column number, name
// and units above each column and the time beside each record, both staying in sight.
#pragma once

#include <QTableView>

namespace kestrin {

class OutputCells;
class OutputTableModel;

class OutputTableView final : public QTableView {
    Q_OBJECT
public:
    OutputTableView(const OutputCells& cells, QWidget* parent = nullptr);

    // Call around every change of the cells.
    void beginReload();
    void endReload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sizeColumns();
    void paintCorner(QWidget& corner);

    const OutputCells& mCells;
    OutputTableModel* mModel;
};

} // namespace kestrin
