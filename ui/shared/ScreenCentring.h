// Opens a dialog in the middle of its screen every time, so that it is found in the same place
// whatever window it was opened from and wherever it was last moved.
#pragma once

#include <QObject>

class QWidget;

namespace kestrin {

class ScreenCentring final : public QObject {
    Q_OBJECT
public:
    // Belongs to `dialog` and watches it from then on.
    explicit ScreenCentring(QWidget& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& mDialog;
};

} // namespace kestrin
