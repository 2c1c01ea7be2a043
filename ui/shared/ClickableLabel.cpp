// SPDX-License-Identifier: GPL-3.0-or-later
// The clickable label.
#include "ui/shared/ClickableLabel.h"

#include <QMouseEvent>

namespace kestrin {

// Makes a text label behave like a button: a hand cursor marks it, and releasing the left button
// inside its bounds emits clicked().
ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace kestrin
