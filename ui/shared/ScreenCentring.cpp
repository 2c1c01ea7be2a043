// Centring a dialog on its screen as it opens.
#include "ui/shared/ScreenCentring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kestrin {

ScreenCentring::ScreenCentring(QWidget& dialog) : QObject(&dialog), mDialog(dialog)
{
    dialog.installEventFilter(this);
}

bool ScreenCentring::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &mDialog && event->type() == QEvent::Show) {
        const QWidget* owner = mDialog.parentWidget();
        QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // The frame counts, as move() places the window by it.
            QRect frame = mDialog.frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            mDialog.move(frame.topLeft());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kestrin
