// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: the program's own identification beside that of the model it hosts.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace kestrin {

class TFmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit TFmAbout(QWidget* parent = nullptr);

    // Shows the hosted model's name, version and contact lines; the contact text is built
    // anew, so it holds each line once however often the box is filled.
    void showModel(const QString& modelName, const QString& version, const QStringList& contactLines);

    // The program's own name, the line naming the application and its version, for the
    // programs that share this box.
    void showApplication(const QString& heading, const QString& application, const QString& version);

    QString contactText() const;

private:
    QLabel* mLblHeading;
    QLabel* mLblApplication;
    QLabel* mLblAppVersion;
    QLabel* mLblModel;
    QLabel* mLblVersion;
    QPlainTextEdit* mMoContact;
};

} // namespace kestrin
