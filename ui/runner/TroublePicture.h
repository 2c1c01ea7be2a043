// SPDX-License-Identifier: GPL-3.0-or-later
// The error window's picture: a puzzled figure at a desk, drawn rather than loaded, that the
// user can click.
#pragma once

#include <QWidget>

namespace kestrin {

class TroublePicture final : public QWidget {
    Q_OBJECT
public:
    explicit TroublePicture(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {151, 128}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace kestrin
