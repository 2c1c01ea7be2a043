// SPDX-License-Identifier: GPL-3.0-or-later
// The message service in force, and the one used without windows.
#include "files/MessageService.h"

#include <iostream>

namespace kestrin {

namespace {

// Holds the pointer to the message service in force, with a console service as the fallback that
// keeps it from ever being null.
class ConsoleMessageService final : public MessageService {
public:
    MessageAnswer showMessage(MessageKind, std::string_view text, MessageButtons buttons) override
    {
        std::cerr << text << '\n';
        switch (buttons) {
        case MessageButtons::Ok:
        case MessageButtons::OkCancel:
            return MessageAnswer::Ok;
        // With nobody to ask, a question is answered No, below the switch.
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel:
            break;
        }
        return MessageAnswer::No;
    }
};

ConsoleMessageService gConsoleService;
MessageService* gService = &gConsoleService;

} // namespace

MessageService& messageService()
{
    return *gService;
}

MessageService* setMessageService(MessageService* service)
{
    MessageService* previous = gService;
    gService = service ? service : &gConsoleService;
    // The default is reported as null, so handing the result back to this function restores the
    // earlier state.
    return previous == &gConsoleService ? nullptr : previous;
}

} // namespace kestrin
