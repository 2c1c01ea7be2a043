// SPDX-License-Identifier: GPL-3.0-or-later
// The error window: shows the message of an error that ended an interactive run.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace kestrin {

class TFmTrouble final : public QDialog {
    Q_OBJECT
public:
    explicit TFmTrouble(QWidget* parent = nullptr);

    // Empties the text area, puts the message in it and shows the window modally.
    void showError(const QString& message);
    QString errorText() const;

private:
    QPlainTextEdit* mMmError;
};

} // namespace kestrin
