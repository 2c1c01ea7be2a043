// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the error window's picture.
#include "ui/runner/TroublePicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kestrin {

namespace {

// The picture is drawn on a 151 by 128 canvas and stretched to the widget, as an image would be.
constexpr double kWidth = 151;
constexpr double kHeight = 128;

// The tabletop spans y 92 to 102 on the canvas and both legs start at its lower edge.
void drawDesk(QPainter& painter)
{
    painter.setPen(QPen(QColor(90, 60, 30), 2));
    painter.setBrush(QColor(170, 120, 70));
    painter.drawRect(QRectF(10, 92, 131, 10));
    painter.drawLine(QPointF(20, 102), QPointF(20, 124));
    painter.drawLine(QPointF(131, 102), QPointF(131, 124));
    // A stack of papers full of numbers.
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    painter.setBrush(Qt::white);
    // Each sheet lies 2 right of and 4 above the one before, with tops at 78, 74 and 70. The first
    // ends at 78 + 14 = 92, exactly on the tabletop, and the white fill lets each later sheet
    // cover part of the earlier one.
    for (int sheet = 0; sheet < 3; ++sheet)
        painter.drawRect(QRectF(96 + sheet * 2, 78 - sheet * 4, 30, 14));
}

void drawFigure(QPainter& painter)
{
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    painter.setBrush(QColor(70, 110, 170));
    painter.drawRoundedRect(QRectF(44, 62, 40, 32), 8, 8); // shoulders
    painter.setBrush(QColor(250, 215, 180));
    painter.drawEllipse(QRectF(48, 24, 32, 36)); // head
    // Hands holding the head.
    painter.drawEllipse(QRectF(40, 44, 12, 14));
    // The hands keep the head's brush and overlap its sides: the head ends at x 80, this hand
    // starts at 76.
    painter.drawEllipse(QRectF(76, 44, 12, 14));
    // Closed eyes and a worried mouth.
    painter.drawLine(QPointF(56, 38), QPointF(61, 39));
    painter.drawLine(QPointF(67, 39), QPointF(72, 38));
    QPainterPath mouth(QPointF(58, 51));
    // Since y grows downward, the control point at 46 lies above the ends at 51 and turns the
    // corners of the mouth down; the curve peaks at 48.5.
    mouth.quadTo(QPointF(64, 46), QPointF(70, 51));
    // A path is filled as well as outlined, so the brush has to go for the mouth to stay a line.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mouth);
}

void drawQuestionMarks(QPainter& painter)
{
    QFont font = painter.font();
    // The size is in canvas units, because the painter is already scaled.
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(200, 40, 40));
    painter.drawText(QPointF(92, 30), "?");
    painter.setPen(QColor(230, 140, 20));
    painter.drawText(QPointF(108, 20), "?");
    painter.setPen(QColor(40, 120, 200));
    painter.drawText(QPointF(24, 26), "?");
}

} // namespace

TroublePicture::TroublePicture(QWidget* parent) : QWidget(parent)
{
    setObjectName("ImgTrouble");
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

void TroublePicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(width() / kWidth, height() / kHeight);
    painter.fillRect(QRectF(0, 0, kWidth, kHeight), QColor(235, 242, 250));
    drawQuestionMarks(painter);
    drawDesk(painter);
    // Drawn after the desk, so that the shoulders, which reach down to y 94, cover its edge at 92.
    drawFigure(painter);
}

void TroublePicture::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget that took the press also gets the release, so dragging off the picture before
    // letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace kestrin
