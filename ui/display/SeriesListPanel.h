// SPDX-License-Identifier: GPL-3.0-or-later
// The output display's series list: every column's name, sorted, to choose the series to plot
// from, with a box above it that narrows the list to the names holding what is typed (and the
// series selected).
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

namespace kestrin {

class OutputCells;

class SeriesListPanel final : public QWidget {
    Q_OBJECT
public:
    // The names come from the table's header.
    SeriesListPanel(const OutputCells& cells, QWidget* parent = nullptr);

    QListWidget& list() { return *mLbxSeries; }
    const QListWidget& list() const { return *mLbxSeries; }

    // Replaces the items of `list` by the series names, sorted without regard to case.
    void fill(QListWidget& list) const;
    // Lays `list` out in one column per 200 pixels of `width`, at least one.
    static void sizeColumns(QListWidget& list, int width);
    // The selected names in list order, found or not by the filter.
    std::vector<std::string> selectedNames() const;

private:
    void filter(const QString& text);

    std::vector<std::string> mNames;
    QLineEdit* mEdFindSeries;
    QListWidget* mLbxSeries;
};

} // namespace kestrin
