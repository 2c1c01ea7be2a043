// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted dialog service of the window tests.
#include "tests/ui/support/ScriptedDialogs.h"

namespace kestrin::testing {

namespace {

// Records each message and file dialog and answers it at once from two queues, answers for
// messages and fileNames for file and folder dialogs. Each question takes one entry from the front
// of its queue, so a test must fill the queues in the order the questions come. With no answer
// left, a message falls back on its buttons, and a dialog with no name left counts as cancelled.
MessageAnswer unscriptedAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
        return MessageAnswer::Ok;
    case MessageButtons::YesNoCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        break;
    }
    return MessageAnswer::No;
}

} // namespace

MessageAnswer ScriptedDialogs::showMessage(MessageKind kind, std::string_view text, MessageButtons buttons)
{
    // Recorded before the answer is chosen, so unscripted messages show up in the list too. The
    // text is copied because a string_view does not own its characters.
    messages.push_back({kind, std::string(text), buttons});
    if (answers.empty())
        return unscriptedAnswer(buttons);
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::askForFile(const FileDialogSetup& setup, const QString& currentName,
                                                  const QString& folder)
{
    dialogTitles.push_back(setup.title);
    dialogNames.push_back(currentName);
    dialogFilters.push_back(setup.filters);
    dialogFolders.push_back(folder);
    return nextName();
}

std::optional<QString> ScriptedDialogs::nextName()
{
    if (fileNames.empty())
        return std::nullopt;
    // A copy, since pop_front destroys the element that front refers to.
    const QString name = fileNames.front();
    fileNames.pop_front();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> ScriptedDialogs::askForFolder(const QString& title, const QString& folder)
{
    dialogTitles.push_back(title);
    // Empty entries keep the four lists the same length, so one index describes one dialog in all
    // of them.
    dialogNames.push_back({});
    dialogFilters.push_back({});
    dialogFolders.push_back(folder);
    return nextName();
}

std::vector<std::string> ScriptedDialogs::messageTexts() const
{
    std::vector<std::string> texts;
    for (const RecordedMessage& message : messages)
        texts.push_back(message.text);
    return texts;
}

} // namespace kestrin::testing
