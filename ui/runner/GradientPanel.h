// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's background: a gradient that also takes the focus when the window moves
// it away from a box.
#pragma once

#include <QWidget>

namespace kestrin {

class GradientPanel final : public QWidget {
    Q_OBJECT
public:
    explicit GradientPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kestrin
