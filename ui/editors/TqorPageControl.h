// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter editor's page control: coloured tabs, wrapped into rows, above the pages,
// with Ctrl+Tab and Ctrl+Shift+Tab moving between pages that have a visible tab.
#pragma once

#include <QList>
#include <QWidget>

class QStackedWidget;

namespace kestrin {

class TabFlow;
class TqorTabSheet;

class TqorPageControl final : public QWidget {
    Q_OBJECT
public:
    explicit TqorPageControl(QWidget* parent = nullptr);

    // Adds `page` after the others and takes it over.
    void addPage(TqorTabSheet* page);
    int pageCount() const { return static_cast<int>(mPages.size()); }
    TqorTabSheet& page(int pageIndex) { return *mPages.at(pageIndex); }
    // A page's position in the list.
    int pageIndex(const TqorTabSheet& page) const;
    // Moves `page` to position `pageIndex`. Throws std::out_of_range for an index beyond the
    // last page.
    void setPageIndex(TqorTabSheet& page, int pageIndex);

    int activePageIndex() const { return mActivePage; }
    void setActivePageIndex(int pageIndex);
    // The next (or previous) page that has a visible tab, wrapping around.
    void selectNextPage(bool forward);

    TabFlow& tabs() { return *mTabs; }

signals:
    void activePageChanged(int pageIndex);

private:
    QList<TqorTabSheet*> mPages;
    TabFlow* mTabs;
    QStackedWidget* mStack;
    int mActivePage = -1;
};

} // namespace kestrin
