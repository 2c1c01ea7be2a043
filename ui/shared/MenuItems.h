// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a named menu item that calls its window's handler.
#pragma once

#include <QAction>
#include <QMenu>

namespace kestrin {

// Adds `caption` to `menu` as the item `name` (tests find it so), calling `handler` on
// `window`: a member function of it or a callable that lives as long as the window.
template <class Window, class Handler>
QAction* addMenuItem(Window* window, QMenu* menu, const char* caption, const char* name, Handler handler)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    QObject::connect(item, &QAction::triggered, window, handler);
    return item;
}

} // namespace kestrin
