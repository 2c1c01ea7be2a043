// SPDX-License-Identifier: GPL-3.0-or-later
// The calibrator's grid.
#include "ui/calibrator/TFrCalData.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>

namespace kestrin {

namespace {

template <class Control>
Control* placed(Control* control, const QString& name, int row, int left, int width, int top)
{
    control->setObjectName(name + QString::number(row));
    control->setProperty("tag", row);
    control->setGeometry(left, top, width, control->sizeHint().height());
    return control;
}

QComboBox* dropDownList(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setFocusPolicy(Qt::StrongFocus); // not Qt::WheelFocus: the wheel scrolls the grid
    box->setMaxVisibleItems(20);
    // The list may be wider than the box, so that no symbol is cut beside its scroll bar.
    box->view()->setMinimumWidth(140);
    return box;
}

} // namespace

TFrCalData::TFrCalData(int rowCount, QWidget* parent) : QScrollArea(parent)
{
    setObjectName("FrCalData");
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidgetResizable(false);
    verticalScrollBar()->setTracking(true);
    verticalScrollBar()->setSingleStep(rowPitch);

    auto* grid = new QWidget;
    grid->setObjectName("CalGrid");
    // The lists drop down as scrolling lists of twenty items, not as menus the height of the
    // screen.
    grid->setStyleSheet("QComboBox { combobox-popup: 0; }");
    mRows.resize(static_cast<std::size_t>(rowCount) + 1);
    mIncomplete.assign(mRows.size(), false);
    for (int i = 1; i <= rowCount; ++i) {
        const int top = rowPitch * i - 22;
        CalGridRow& row = mRows[static_cast<std::size_t>(i)];
        row.treatment = placed(dropDownList(grid), "CbTreatment", i, treatmentLeft, treatmentWidth, top);
        row.state = placed(dropDownList(grid), "CbState", i, stateLeft, boxWidth, top);
        row.parameter = placed(dropDownList(grid), "CbParameter", i, parameterLeft, boxWidth, top);
        row.alpha = placed(new QLineEdit(grid), "EdAlpha", i, alphaLeft, boxWidth, top);
        row.beta = placed(new QLineEdit(grid), "EdBeta", i, betaLeft, boxWidth, top);
        for (QWidget* control : {static_cast<QWidget*>(row.treatment), static_cast<QWidget*>(row.state),
                                 static_cast<QWidget*>(row.parameter), static_cast<QWidget*>(row.alpha),
                                 static_cast<QWidget*>(row.beta)})
            control->installEventFilter(this);
    }
    grid->setFixedSize(betaLeft + boxWidth + 15, rowPitch * rowCount + 13);
    setWidget(grid);
    setMinimumWidth(grid->width() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
}

int TFrCalData::gridLeft() const
{
    return x() + frameWidth();
}

void TFrCalData::markIncomplete(int row, const QString& reason)
{
    const bool incomplete = !reason.isEmpty();
    const CalGridRow& controls = mRows[static_cast<std::size_t>(row)];
    const QString tip = incomplete ? "This row is not used by the calibration: " + reason + "." : QString();
    // The state and parameter boxes keep their own tooltips, which name the choice; the rest
    // says why the row is left out.
    for (QWidget* control : {static_cast<QWidget*>(controls.treatment), static_cast<QWidget*>(controls.alpha),
                             static_cast<QWidget*>(controls.beta)})
        control->setToolTip(tip);
    if (incomplete == mIncomplete[static_cast<std::size_t>(row)])
        return;
    mIncomplete[static_cast<std::size_t>(row)] = incomplete;
    for (QWidget* control : {static_cast<QWidget*>(controls.treatment), static_cast<QWidget*>(controls.state),
                             static_cast<QWidget*>(controls.parameter), static_cast<QWidget*>(controls.alpha),
                             static_cast<QWidget*>(controls.beta)}) {
        QPalette palette = control->parentWidget()->palette();
        if (incomplete) {
            const QColor amber(0xfd, 0xe8, 0xb0);
            palette.setColor(QPalette::Base, amber);
            palette.setColor(QPalette::Button, amber);
        }
        control->setPalette(palette);
    }
}

bool TFrCalData::eventFilter(QObject* watched, QEvent* event)
{
    const bool gridControl = watched->property("tag").isValid();
    if (gridControl && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(verticalScrollBar(), event);
        return true;
    }
    if (gridControl && event->type() == QEvent::FocusOut) {
        // A message box or a drop-down list taking the focus is no leaving of the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit gainEditLeft(edit);
    }
    return QScrollArea::eventFilter(watched, event);
}

void TFrCalData::mousePressEvent(QMouseEvent* event)
{
    setFocus(); // a click between the rows takes the focus from the box being typed in
    QScrollArea::mousePressEvent(event);
}

} // namespace kestrin
