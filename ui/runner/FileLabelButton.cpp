// SPDX-License-Identifier: GPL-3.0-or-later
// A file label of the main window.
#include "ui/runner/FileLabelButton.h"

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

} // namespace kestrin
