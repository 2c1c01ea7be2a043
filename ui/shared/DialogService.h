// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the windows ask the user something: message boxes and file dialogs. Tests put a
// subclass in its place that records the questions and gives scripted answers.
#pragma once

#include "files/MessageService.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace kestrin {

// What a file dialog looks like and what it accepts.
struct FileDialogSetup {
    enum class Mode {
        Open,         // the file must exist
        OpenOrCreate, // a name without a file is taken after the user agrees to create it
        Save,         // asks before replacing an existing file
        Folder,       // a folder; the dialog can make a new one
    };
    Mode mode = Mode::Open;
    QString title;
    QString defaultSuffix; // added to a name typed without one
    QStringList filters;   // "Parameter Files (*.par)", "All Files (*)"
};

class DialogService : public MessageService {
public:
    // `parent` is the window over which the boxes are centred while no modal window is open;
    // it may be null.
    explicit DialogService(QWidget* parent = nullptr);

    void setParent(QWidget* parent) { mParent = parent; }

    // A modal message box with the icon of `kind` and the given buttons.
    MessageAnswer showMessage(MessageKind kind, std::string_view text, MessageButtons buttons) override;

    // A modal file dialog pre-set to `currentName`; the chosen file (a full path), or nothing
    // when cancelled. The working directory never moves, so a name typed without a folder
    // means the same file before and after any dialog; a dialog without a current name opens
    // in the folder of the last choice.
    std::optional<QString> chooseFile(const FileDialogSetup& setup, const QString& currentName);

    // A modal dialog choosing an existing folder, opening in the folder of the last choice; the
    // chosen folder (a full path), or nothing when cancelled.
    std::optional<QString> chooseFolder(const QString& title);

protected:
    // Shows the folder dialog itself, opening in `folder`.
    virtual std::optional<QString> askForFolder(const QString& title, const QString& folder);

    // Shows the dialog itself, opening in `folder` when `currentName` is empty.
    virtual std::optional<QString> askForFile(const FileDialogSetup& setup, const QString& currentName,
                                              const QString& folder);

    // The window the boxes and dialogs open over.
    QWidget* owner() const;

    QWidget* mParent;

private:
    QString mLastFolder;
};

} // namespace kestrin
