// SPDX-License-Identifier: GPL-3.0-or-later
// The page control's tabs.
#include "ui/editors/TabFlow.h"

#include "ui/editors/TqorTabSheet.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace kestrin {

namespace {

constexpr int textInset = 4;

} // namespace

TabFlow::TabFlow(const QList<TqorTabSheet*>& pages, QWidget* parent) : QWidget(parent), mPages(pages)
{
    setObjectName("TabFlow");
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TabFlow::setTabWidth(int width)
{
    mTabWidth = std::max(width, 24);
    pagesChanged();
}

void TabFlow::setCurrentPage(int pageIndex)
{
    mCurrentPage = pageIndex;
    update();
}

void TabFlow::pagesChanged()
{
    updateGeometry();
    update();
}

int TabFlow::tabHeight() const
{
    return fontMetrics().height() + 2 * textInset + 2;
}

int TabFlow::columnsFor(int width) const
{
    return std::max(1, width / mTabWidth);
}

int TabFlow::visibleTabCount() const
{
    return static_cast<int>(std::count_if(mPages.begin(), mPages.end(),
                                          [](const TqorTabSheet* page) { return page->tabVisible(); }));
}

int TabFlow::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    const int rows = (visibleTabCount() + columns - 1) / columns;
    return rows * tabHeight();
}

QSize TabFlow::sizeHint() const
{
    const int width = mTabWidth * 6;
    return {width, heightForWidth(width)};
}

QSize TabFlow::minimumSizeHint() const
{
    // The rows follow the width given; a narrow window must not make the tabs one tall column.
    const int width = mTabWidth * 4;
    return {width, heightForWidth(width)};
}

QRect TabFlow::tabRect(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= mPages.size() || !mPages.at(pageIndex)->tabVisible())
        return {};
    int position = 0;
    for (int i = 0; i < pageIndex; ++i)
        position += mPages.at(i)->tabVisible() ? 1 : 0;
    const int columns = columnsFor(width());
    return {(position % columns) * mTabWidth, (position / columns) * tabHeight(), mTabWidth, tabHeight()};
}

int TabFlow::pageAt(const QPoint& point) const
{
    for (int i = 0; i < mPages.size(); ++i) {
        if (tabRect(i).contains(point))
            return i;
    }
    return -1;
}

void TabFlow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont bold = font();
    bold.setBold(true);
    for (int i = 0; i < mPages.size(); ++i) {
        const QRect rect = tabRect(i);
        if (rect.isEmpty())
            continue;
        const TqorTabSheet& page = *mPages.at(i);
        const bool current = i == mCurrentPage;
        painter.fillRect(rect, page.tabColor());
        painter.setPen(page.tabFontColor());
        painter.setFont(current ? bold : font());
        const QRect textRect = rect.adjusted(textInset, textInset, -textInset, -textInset);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop,
                         painter.fontMetrics().elidedText(page.caption(), Qt::ElideRight, textRect.width()));
        // Every tab is framed; the current one stands out with a heavy frame in the colour of
        // a selection, since its fill colour is shared with its whole category. The frame is
        // drawn here, not by the style: a style's focus frame tints the whole tab once the
        // keyboard has been used, and the tab would no longer show its category's colour.
        if (current) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
            painter.drawRect(rect.adjusted(1, 1, -2, -2));
        } else {
            painter.setPen(palette().color(QPalette::Window));
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
}

void TabFlow::mousePressEvent(QMouseEvent* event)
{
    const int page = pageAt(event->position().toPoint());
    if (page >= 0 && event->button() == Qt::LeftButton)
        emit tabClicked(page);
}

bool TabFlow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int page = pageAt(help->pos());
        if (page >= 0)
            QToolTip::showText(help->globalPos(), mPages.at(page)->caption(), this, tabRect(page));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace kestrin
