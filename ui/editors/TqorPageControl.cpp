// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter editor's page control.
#include "ui/editors/TqorPageControl.h"

#include "ui/editors/TabFlow.h"
#include "ui/editors/TqorTabSheet.h"

#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <stdexcept>
#include <string>

namespace kestrin {

// Keeps a row of tabs and a stack of pages in step. TabFlow holds a reference to mPages, so each
// change to the list or to a tab's visibility must be followed by its pagesChanged. Tab clicks and
// the keyboard shortcuts both end in setActivePageIndex, which switches the stack, marks the tab
// and emits activePageChanged.
TqorPageControl::TqorPageControl(QWidget* parent)
    : QWidget(parent), mTabs(new TabFlow(mPages, this)), mStack(new QStackedWidget(this))
{
    setObjectName("TqorPageControl");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(mTabs);
    layout->addWidget(mStack, 1);
    connect(mTabs, &TabFlow::tabClicked, this, &TqorPageControl::setActivePageIndex);

    const auto addShortcut = [this](const QKeySequence& keys, bool forward) {
        auto* shortcut = new QShortcut(keys, this);
        // The keys work only while the focus is in this control or one of its children.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, forward] { selectNextPage(forward); });
    };
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), true);
    // Shift+Tab usually arrives as Backtab, but can also arrive as Tab with Shift, so both forms
    // are bound.
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), false);
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), false);
}

void TqorPageControl::addPage(TqorTabSheet* page)
{
    mPages.append(page);
    mStack->addWidget(page);
    connect(page, &TqorTabSheet::tabVisibleChanged, mTabs, &TabFlow::pagesChanged);
    mTabs->pagesChanged();
    // The first page added becomes the active one; later pages leave the choice alone.
    if (mActivePage < 0)
        setActivePageIndex(0);
}

int TqorPageControl::pageIndex(const TqorTabSheet& page) const
{
    return static_cast<int>(mPages.indexOf(&page));
}

void TqorPageControl::setPageIndex(TqorTabSheet& page, int pageIndex)
{
    const int last = pageCount() - 1;
    if (pageIndex < 0 || pageIndex > last)
        throw std::out_of_range(std::to_string(pageIndex)
                                + " is an invalid PageIndex value.  PageIndex must be between 0 and "
                                + std::to_string(last));
    // The active page is remembered by pointer, because the move can shift its index. With A, B, C
    // and B active, moving A to 2 gives B, C, A, and the active index goes from 1 to 0. The page
    // shown stays the same, so no signal is emitted. `page` must already be in the list.
    TqorTabSheet* active = mActivePage >= 0 ? mPages.at(mActivePage) : nullptr;
    mPages.move(this->pageIndex(page), pageIndex);
    mActivePage = active ? this->pageIndex(*active) : -1;
    mTabs->setCurrentPage(mActivePage);
    mTabs->pagesChanged();
}

void TqorPageControl::setActivePageIndex(int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= pageCount() || pageIndex == mActivePage)
        return;
    mActivePage = pageIndex;
    // Chosen by widget and not by index, as setPageIndex reorders mPages but not the stack.
    mStack->setCurrentWidget(mPages.at(pageIndex));
    mTabs->setCurrentPage(pageIndex);
    emit activePageChanged(pageIndex);
}

void TqorPageControl::selectNextPage(bool forward)
{
    const int count = pageCount();
    for (int step = 1; step < count; ++step) {
        // Adding count before the second remainder keeps a backward step from going negative: from
        // page 0 of 5, (-1 % 5 + 5) % 5 = 4. The steps stop short of a full round, so nothing
        // happens when no other page has a visible tab.
        const int candidate = ((mActivePage + (forward ? step : -step)) % count + count) % count;
        if (mPages.at(candidate)->tabVisible()) {
            setActivePageIndex(candidate);
            return;
        }
    }
}

} // namespace kestrin
