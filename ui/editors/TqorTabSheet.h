// SPDX-License-Identifier: GPL-3.0-or-later
// One page of the parameter editor's page control: a process's symbol, value and units above
// the table of its parameters, with the colours of its tab.
#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QTableView;

namespace kestrin {

class TqorTabSheet final : public QWidget {
    Q_OBJECT
public:
    // `name` is the page's object name ("Ts" and the process's entry number).
    explicit TqorTabSheet(const QString& name, QWidget* parent = nullptr);

    QString caption() const { return mCaption; }
    void setCaption(const QString& caption) { mCaption = caption; }

    // The colours only take effect when the tab is next drawn.
    QColor tabColor() const { return mTabColor; }
    void setTabColor(const QColor& color) { mTabColor = color; }
    QColor tabFontColor() const { return mTabFontColor; }
    void setTabFontColor(const QColor& color) { mTabFontColor = color; }

    bool tabVisible() const { return mTabVisible; }
    void setTabVisible(bool visible);

    QLabel& symbolLabel() { return *mSymbolLabel; }
    QLabel& valueLabel() { return *mValueLabel; }
    QLabel& unitsLabel() { return *mUnitsLabel; }
    QTableView& grid() { return *mGrid; }

signals:
    void tabVisibleChanged();

private:
    QString mCaption;
    QColor mTabColor;
    QColor mTabFontColor = Qt::black;
    bool mTabVisible = true;
    QLabel* mSymbolLabel;
    QLabel* mValueLabel;
    QLabel* mUnitsLabel;
    QTableView* mGrid;
};

} // namespace kestrin
