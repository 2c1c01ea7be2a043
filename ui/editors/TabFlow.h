// SPDX-License-Identifier: GPL-3.0-or-later
// The tabs of the page control, drawn by the control itself: every tab of the same width,
// filled with its page's colour, and wrapped into as many rows as the width needs, so that
// every tab is in sight at once.
#pragma once

#include <QList>
#include <QWidget>

namespace kestrin {

class TqorTabSheet;

class TabFlow final : public QWidget {
    Q_OBJECT
public:
    // `pages` is the page control's list, which outlives this widget.
    TabFlow(const QList<TqorTabSheet*>& pages, QWidget* parent = nullptr);

    void setTabWidth(int width);
    int tabWidth() const { return mTabWidth; }
    void setCurrentPage(int pageIndex);

    // Where the tab of a page is; empty for a page without a visible tab.
    QRect tabRect(int pageIndex) const;
    // The page whose tab holds `point`, or -1.
    int pageAt(const QPoint& point) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Call when pages were added or a tab was shown or hidden.
    void pagesChanged();

signals:
    void tabClicked(int pageIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int tabHeight() const;
    int columnsFor(int width) const;
    int visibleTabCount() const;

    const QList<TqorTabSheet*>& mPages;
    int mTabWidth = 120;
    int mCurrentPage = -1;
};

} // namespace kestrin
