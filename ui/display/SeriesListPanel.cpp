// The output display's series list.
#include "ui/display/SeriesListPanel.h"

#include "files/MessageService.h"
#include "files/OutputCells.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrin {

namespace {

// The list shows one column per this many pixels.
constexpr int seriesColumnWidth = 200;

} // namespace

SeriesListPanel::SeriesListPanel(const OutputCells& cells, QWidget* parent)
    : QWidget(parent), mEdFindSeries(new QLineEdit(this)), mLbxSeries(new QListWidget(this))
{
    for (std::size_t column = 0; column < cells.columnCount(); ++column)
        mNames.push_back(QString::fromStdString(cells.name(column)));
    std::stable_sort(mNames.begin(), mNames.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });

    auto* directions = new QLabel(" Select a maximum of 10 series to plot.", this);
    mEdFindSeries->setObjectName("EdFindSeries");
    mEdFindSeries->setPlaceholderText("Find a series");
    mEdFindSeries->setClearButtonEnabled(true);
    mEdFindSeries->setMaximumWidth(260);
    connect(mEdFindSeries, &QLineEdit::textChanged, this, &SeriesListPanel::filter);

    mLbxSeries->setObjectName("LbxSeries");
    mLbxSeries->setSelectionMode(QAbstractItemView::MultiSelection);
    mLbxSeries->setFlow(QListView::TopToBottom);
    mLbxSeries->setWrapping(true);
    mLbxSeries->setResizeMode(QListView::Adjust);
    mLbxSeries->setUniformItemSizes(true);
    fill(*mLbxSeries);

    auto* top = new QHBoxLayout;
    top->addWidget(directions);
    top->addStretch(1);
    top->addWidget(mEdFindSeries, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(mLbxSeries, 1);
}

void SeriesListPanel::fill(QListWidget& list) const
{
    list.clear();
    for (const QString& name : mNames)
        list.addItem(name);
}

void SeriesListPanel::sizeColumns(QListWidget& list, int width)
{
    const int columns = std::max(1, static_cast<int>(std::nearbyint(width / double(seriesColumnWidth))));
    // The columns share the list's width, less its frame and a vertical scroll bar's room.
    const int room = width - 2 * list.frameWidth() - list.style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 16;
    list.setGridSize(QSize(std::max(room / columns, 60), list.fontMetrics().height() + 4));
}

std::vector<std::string> SeriesListPanel::selectedNames(std::size_t maximum) const
{
    std::vector<std::string> names;
    for (int row = 0; row < mLbxSeries->count(); ++row) {
        const QListWidgetItem* item = mLbxSeries->item(row);
        if (!item->isSelected())
            continue;
        if (names.size() == maximum) {
            messageService().showMessage(MessageKind::Error, "Cannot display series. Maximum is 10 series.",
                                         MessageButtons::Ok);
            continue;
        }
        names.push_back(item->text().toStdString());
    }
    return names;
}

void SeriesListPanel::filter(const QString& text)
{
    const QString wanted = text.trimmed();
    for (int row = 0; row < mLbxSeries->count(); ++row) {
        QListWidgetItem* item = mLbxSeries->item(row);
        item->setHidden(!wanted.isEmpty() && !item->text().contains(wanted, Qt::CaseInsensitive));
    }
    mLbxSeries->scrollToTop();
}

} // namespace kestrin
