// SPDX-License-Identifier: GPL-3.0-or-later
// A label that acts as a button: the parameter slots of the output display open their chooser
// when their caption is clicked.
#pragma once

#include <QLabel>

namespace kestrin {

class ClickableLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace kestrin
