// SPDX-License-Identifier: GPL-3.0-or-later
// Painting the main window's background.
#include "ui/runner/GradientPanel.h"

#include <QLinearGradient>
#include <QPainter>

namespace kestrin {

// Fills the widget with a vertical gradient, light at the top and darker at the bottom, worked out
// from the current rectangle at each paint so that it follows a resize.
GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName("PnBackground");
    setFocusPolicy(Qt::ClickFocus);
}

void GradientPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
    gradient.setColorAt(0.0, QColor(214, 228, 242));
    gradient.setColorAt(1.0, QColor(120, 160, 200));
    painter.fillRect(rect(), gradient);
}

} // namespace kestrin
