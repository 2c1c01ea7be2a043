// SPDX-License-Identifier: GPL-3.0-or-later
// The driver editor: the driver file as fixed-width text, which the user can edit, save under
// a name of their choice or replace by another driver file.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace kestrin {

class DialogService;

class TFmNote final : public QDialog {
    Q_OBJECT
public:
    // `chooseDriver` is the main window's driver file chooser.
    TFmNote(DialogService& dialogs, std::function<void()> chooseDriver, QWidget* parent = nullptr);

    // Opens the editor modally on the current driver file; Accepted after "&Save File".
    int showEditor();

    // Shows the driver file now named, or only the header lines when there is none.
    void FillView();
    void BtnChooseFileClick();
    void BtnSaveFileClick();
    // Asks before edits are lost, then closes with Cancel.
    void BtnCloseClick();

    QPlainTextEdit& text() { return *mMoDrivers; }

    // Puts the cursor on the first record at or after the time typed; says so when there is
    // none or the text is not a number. True when it moved.
    bool goToTime(const QString& text);

    // Escape and the title bar close as "&Close" does.
    void reject() override;

private:
    enum class SaveResult { Saved, Cancelled, Failed };
    SaveResult saveDriverFile();
    // Shows the header lines above the text once they have scrolled out of sight.
    void showHeaderWhenScrolled();

    DialogService& mDialogs;
    std::function<void()> mChooseDriver;
    QPlainTextEdit* mMoDrivers;
    QPlainTextEdit* mHeader = nullptr; // the two header lines, in sight while the text scrolls
    QLineEdit* mEdGoToDay = nullptr;
};

} // namespace kestrin
