// A file label of the main window.
#include "ui/runner/FileLabelButton.h"

#include <QShortcutEvent>

namespace kestrin {

FileLabelButton::FileLabelButton(const QString& caption, const QString& name, QWidget* parent)
    : QPushButton(caption, parent)
{
    setObjectName(name);
    setFlat(true);
    // Clicking leaves the focus, and the box being typed in, where they are.
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet("QPushButton { text-align: left; font-weight: bold; padding: 2px 0px; }");
}

bool FileLabelButton::event(QEvent* event)
{
    // "&Parameter File" shares Alt+P with the "O&ptions" menu. Qt hands a shared key to its
    // owners in turn and asks a button only to take the focus, which this one never does; so
    // the label presses itself, and the next Alt+P, as Qt turns to the menu, opens "O&ptions".
    if (event->type() == QEvent::Shortcut) {
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        if (shortcut->isAmbiguous() && shortcut->key() == this->shortcut()) {
            click();
            return true;
        }
    }
    return QPushButton::event(event);
}

} // namespace kestrin
