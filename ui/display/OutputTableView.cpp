// SPDX-License-Identifier: GPL-3.0-or-later
// The output display's table.
#include "ui/display/OutputTableView.h"

#include "files/OutputCells.h"
#include "ui/display/OutputTableModel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>

namespace kestrin {

// Shows the output cells as a read-only table whose heading rows and time column are moved into
// the headers. The view and its model read the same OutputCells by reference, so the cells must
// outlive the view. Each change of the cells has to stand between beginReload and endReload; the
// latter sizes the columns again, since the new cells may have other headings. Paint events of the
// corner button are diverted by eventFilter to paintCorner.
OutputTableView::OutputTableView(const OutputCells& cells, QWidget* parent)
    : QTableView(parent), mCells(cells), mModel(new OutputTableModel(cells, this))
{
    setObjectName("SgModelOutput");
    setModel(mModel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The corner above the times heads them, as each column's header heads its values.
    if (auto* corner = findChild<QAbstractButton*>())
        corner->installEventFilter(this);
    sizeColumns();
}

void OutputTableView::beginReload()
{
    mModel->beginReload();
}

void OutputTableView::endReload()
{
    mModel->endReload();
    sizeColumns();
}

// A column gets the width of its widest heading text plus 16 pixels, but at least 65: a text of 40
// pixels gives 56 and so 65, one of 80 gives 96. The records are not measured, so the cost does
// not grow with their number.
void OutputTableView::sizeColumns()
{
    QHeaderView* header = horizontalHeader();
    const QFontMetrics metrics(header->font());
    for (std::size_t column = 0; column < mCells.columnCount(); ++column) {
        int width = 65;
        for (std::size_t row = 0; row < OutputCells::headerRows; ++row)
            width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(mCells.text(row, column))) + 16);
        header->resizeSection(static_cast<int>(column), width);
    }
    // The first three rows and the time column are shown in the headers, which stay in sight.
    for (int row = 0; row < static_cast<int>(OutputCells::headerRows); ++row)
        setRowHidden(row, true);
    setColumnHidden(0, true);
    // The corner is as wide as the row header, so this minimum also leaves room there for the
    // time's name and units.
    const int timeWidth = metrics.horizontalAdvance(QString::fromStdString(mCells.text(1, 0) + "  " + mCells.text(2, 0)));
    verticalHeader()->setMinimumWidth(std::max(timeWidth, 65));
}

bool OutputTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType() && watched->parent() == this) {
        // Returning true keeps the button from painting itself as well; its other events pass on
        // as usual.
        paintCorner(*static_cast<QWidget*>(watched));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void OutputTableView::paintCorner(QWidget& corner)
{
    // Drawn as a header section, with the time column's number, name and units.
    QStyleOptionHeader option;
    option.initFrom(&corner);
    option.rect = corner.rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.textAlignment = Qt::AlignCenter;
    option.text = QString::fromStdString(mCells.text(0, 0) + "\n" + mCells.text(1, 0) + "\n" + mCells.text(2, 0));
    QPainter painter(&corner);
    corner.style()->drawControl(QStyle::CE_Header, &option, &painter, &corner);
}

} // namespace kestrin
