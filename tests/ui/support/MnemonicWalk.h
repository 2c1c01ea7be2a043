// SPDX-License-Identifier: GPL-3.0-or-later
// Walks a window's mnemonics: each underlined letter must open one thing only, on every page
// the window shows and in every menu.
#pragma once

#include <QStringList>

class QWidget;

namespace kestrin::testing {

// The letters that two controls shown together, or two items of one menu, share, each with the
// two texts; empty when every letter opens one thing. Shows the window while it looks and hides
// it again, turning every page of its tab widgets.
QStringList mnemonicClashes(QWidget& window);

} // namespace kestrin::testing
