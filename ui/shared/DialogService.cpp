// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes and file dialogs shown with Qt's standard dialogs.
#include "ui/shared/DialogService.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace kestrin {

namespace {

// Turns the program's own message kinds, buttons and answers into Qt's and back, and runs the
// modal file and folder dialogs. The public choosers pick a starting folder, leave the dialog
// itself to the virtual askForFile or askForFolder, and remember where the user chose something.
// That remembered folder is shared, so a choice in one kind of dialog decides where the other
// opens next. Boxes and dialogs alike take their parent from owner().
struct BoxLook {
    QMessageBox::Icon icon;
    const char* title;
};

BoxLook lookOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning:
        return {QMessageBox::Warning, "Warning"};
    case MessageKind::Error:
        return {QMessageBox::Critical, "Error"};
    case MessageKind::Information:
        return {QMessageBox::Information, "Information"};
    case MessageKind::Confirmation:
        // Confirmation shares the return after the switch, which also gives the function a result
        // on every path.
        break;
    }
    return {QMessageBox::Question, "Confirm"};
}

QMessageBox::StandardButtons standardButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        break;
    }
    return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
}

MessageAnswer answerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    // Whatever is not Ok, Yes or No counts as Cancel, so an unexpected result never passes for
    // consent.
    default:
        return MessageAnswer::Cancel;
    }
}

void prepareDialog(QFileDialog& dialog, const FileDialogSetup& setup, const QString& currentName,
                   const QString& folder)
{
    using Mode = FileDialogSetup::Mode;
    dialog.setNameFilters(setup.filters);
    dialog.setDefaultSuffix(setup.defaultSuffix);
    dialog.setAcceptMode(setup.mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets Save and OpenOrCreate accept a name that has no file yet; for Folder the next
    // block replaces this mode.
    dialog.setFileMode(setup.mode == Mode::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (setup.mode == Mode::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    }
    if (currentName.isEmpty()) {
        dialog.setDirectory(folder);
    } else {
        // A relative name is resolved against the working directory: "runs/a.par" opens the folder
        // runs below it with a.par selected.
        const QFileInfo current(currentName);
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    }
}

} // namespace

DialogService::DialogService(QWidget* parent) : mParent(parent) {}

QWidget* DialogService::owner() const
{
    // A box asked from a modal window (the chart, an editor) opens over it, where the user is
    // looking, not over the main window behind it.
    QWidget* front = QApplication::activeModalWidget();
    return front ? front : mParent;
}

MessageAnswer DialogService::showMessage(MessageKind kind, std::string_view text, MessageButtons buttons)
{
    const BoxLook look = lookOf(kind);
    // The text is passed with its length because a string_view need not end in a null character.
    QMessageBox box(look.icon, QString::fromLatin1(look.title),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    standardButtons(buttons), owner());
    return answerOf(box.exec());
}

std::optional<QString> DialogService::chooseFile(const FileDialogSetup& setup, const QString& currentName)
{
    const QString folder = mLastFolder.isEmpty() ? QDir::currentPath() : mLastFolder;
    const std::optional<QString> chosen = askForFile(setup, currentName, folder);
    // Cancelling leaves the remembered folder as it was; choosing /data/runs/a.par makes it
    // /data/runs.
    if (chosen)
        mLastFolder = QFileInfo(*chosen).absolutePath();
    return chosen;
}

std::optional<QString> DialogService::chooseFolder(const QString& title)
{
    const QString folder = mLastFolder.isEmpty() ? QDir::currentPath() : mLastFolder;
    const std::optional<QString> chosen = askForFolder(title, folder);
    // The choice is itself a folder, so it is kept whole, where chooseFile strips the file name.
    if (chosen)
        mLastFolder = *chosen;
    return chosen;
}

std::optional<QString> DialogService::askForFolder(const QString& title, const QString& folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(owner(), title, folder);
    // Qt reports a cancelled folder dialog as an empty string.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> DialogService::askForFile(const FileDialogSetup& setup, const QString& currentName,
                                                 const QString& folder)
{
    QFileDialog dialog(owner(), setup.title);
    prepareDialog(dialog, setup, currentName, folder);
    // Refusing to create the file shows the same dialog object again, so the user can pick another
    // name; cancelling it or accepting a name ends the loop.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const QString chosen = dialog.selectedFiles().constFirst();
        // Only this mode needs the question here, since in Open mode the dialog itself insists on
        // an existing file. Yes creates nothing yet: the name is just returned to the caller.
        if (setup.mode == FileDialogSetup::Mode::OpenOrCreate && !QFileInfo::exists(chosen)) {
            const QString question = chosen + "\nThis file does not exist.\nCreate the file?";
            if (showMessage(MessageKind::Confirmation, question.toStdString(), MessageButtons::YesNo)
                != MessageAnswer::Yes)
                continue;
        }
        return chosen;
    }
}

} // namespace kestrin
