// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a table that the user may still be typing into.
#pragma once

class QAbstractItemView;

namespace kestrin {

// Stores the text of the cell editor open in `view`, if any, into its model. A button that
// reads the table calls it first: Enter commits the editor only after the default button has
// already acted.
void commitOpenEditor(QAbstractItemView& view);

// Makes Enter in `view` go down through the cells: after Enter has stored the cell being
// typed, the cell below becomes current (and opens for typing when the view opens cells as
// they become current).
void moveDownAfterEnter(QAbstractItemView& view);

// Enter in a table with no cell being typed: moves to the cell below instead of pressing the
// window's default button. For the window's keyPressEvent, which sees the Enter the view
// passes on; true when the keyboard focus is in `view` and the key was taken.
bool enterMovesDown(QAbstractItemView& view);

} // namespace kestrin
