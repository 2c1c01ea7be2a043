// SPDX-License-Identifier: GPL-3.0-or-later
// The one place through which the core asks the user something or tells them something.
// The windows install a service that shows message boxes; tests install one that answers.
#pragma once

#include <string_view>

namespace kestrin {

enum class MessageKind { Warning, Error, Information, Confirmation };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageAnswer showMessage(MessageKind kind, std::string_view text, MessageButtons buttons) = 0;
};

// The service in force. Without windows it writes the text to standard error and answers
// Ok, or No where Ok is not offered.
MessageService& messageService();

// Installs `service` (not owned) and returns the previous one; nullptr restores the default.
MessageService* setMessageService(MessageService* service);

} // namespace kestrin
