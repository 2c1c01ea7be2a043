// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog service for tests: it records every message and file dialog and answers them from
// a script, so no window waits for a user.
#pragma once

#include "ui/shared/DialogService.h"

#include <QString>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::testing {

struct RecordedMessage {
    MessageKind kind;
    std::string text;
    MessageButtons buttons;
};

class ScriptedDialogs final : public DialogService {
public:
    MessageAnswer showMessage(MessageKind kind, std::string_view text, MessageButtons buttons) override;

    // Answers for the next questions, in order. A message without a scripted answer gets
    // Ok when it offers Ok, else Cancel when it offers Cancel, else No.
    std::deque<MessageAnswer> answers;
    // Names for the next file dialogs, in order; an empty name cancels the dialog, as does
    // the end of the script.
    std::deque<QString> fileNames;

    std::vector<RecordedMessage> messages;
    std::vector<QString> dialogTitles;
    // The name each file dialog was opened on.
    std::vector<QString> dialogNames;
    std::vector<QStringList> dialogFilters;
    // The folder each file dialog would have opened in had it been given no current name.
    std::vector<QString> dialogFolders;

    std::vector<std::string> messageTexts() const;

protected:
    std::optional<QString> askForFile(const FileDialogSetup& setup, const QString& currentName,
                                      const QString& folder) override;
    // Takes its answer from `fileNames` too, and records its title.
    std::optional<QString> askForFolder(const QString& title, const QString& folder) override;

private:
    // The next scripted name, or nothing for an empty one or none left.
    std::optional<QString> nextName();
};

} // namespace kestrin::testing
