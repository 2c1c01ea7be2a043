// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a window centred over the window that opened it (the one active as it shows), kept
// whole on that window's screen, so it appears where the user is looking whichever window
// opened it and wherever it was last moved.
#pragma once

#include <QObject>

class QWidget;

namespace kestrin {

class OpenerCentring final : public QObject {
    Q_OBJECT
public:
    // Belongs to `window` and watches it from then on.
    explicit OpenerCentring(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& mWindow;
};

} // namespace kestrin
