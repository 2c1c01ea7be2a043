// SPDX-License-Identifier: GPL-3.0-or-later
// Reporting the errors of a window's command.
#include "ui/shared/HandlerErrors.h"

#include "files/MessageService.h"

#include <exception>

namespace kestrin {

bool runReportingErrors(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        messageService().showMessage(MessageKind::Error, error.what(), MessageButtons::Ok);
    }
    return false;
}

} // namespace kestrin
