// SPDX-License-Identifier: GPL-3.0-or-later
// Errors that end a window's command: reported in an error box instead of leaving the event
// loop, which cannot pass exceptions on.
#pragma once

#include <functional>

namespace kestrin {

// Runs `command`; an exception it throws is shown in an error box with its message. Returns
// false when it threw.
bool runReportingErrors(const std::function<void()>& command);

} // namespace kestrin
