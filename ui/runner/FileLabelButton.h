// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's file labels ("&Parameter File", "&Driver File", "O&utput File"): flat
// buttons that look like labels, open their file's dialog when clicked, and leave the focus
// where it is.
#pragma once

#include <QPushButton>

namespace kestrin {

class FileLabelButton final : public QPushButton {
    Q_OBJECT
public:
    FileLabelButton(const QString& caption, const QString& name, QWidget* parent = nullptr);
};

} // namespace kestrin
