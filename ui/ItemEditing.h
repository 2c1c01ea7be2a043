// Reading a table that the user may still be typing into.
#pragma once

class QAbstractItemView;

namespace kestrin {

// Stores the text of the cell editor open in `view`, if any, into its model. A button that
// reads the table calls it first: Enter commits the editor only after the default button has
// already acted.
void commitOpenEditor(QAbstractItemView& view);

} // namespace kestrin
