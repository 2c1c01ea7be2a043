// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a window centred over the window that opened it.
#include "ui/shared/OpenerCentring.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kestrin {

OpenerCentring::OpenerCentring(QWidget& window) : QObject(&window), mWindow(window)
{
    window.installEventFilter(this);
}

bool OpenerCentring::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &mWindow && event->type() == QEvent::Show) {
        // The opener is the modal window in front, else the active one, else the parent: as it
        // shows, the window that opened it still has that place.
        const QWidget* opener = nullptr;
        for (const QWidget* candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
            if (candidate && candidate != &mWindow && candidate->isVisible()) {
                opener = candidate;
                break;
            }
        }
        if (!opener && mWindow.parentWidget())
            opener = mWindow.parentWidget()->window();
        QScreen* screen = opener ? opener->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // The frame counts, as move() places the window by it.
            QRect frame = mWindow.frameGeometry();
            frame.moveCenter(opener ? opener->frameGeometry().center() : screen->availableGeometry().center());
            const QRect room = screen->availableGeometry();
            frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() - frame.width() + 1)));
            frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() - frame.height() + 1)));
            mWindow.move(frame.topLeft());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kestrin
