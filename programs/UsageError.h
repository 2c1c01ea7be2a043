// SPDX-License-Identifier: GPL-3.0-or-later
// A refused command line: the message for standard error.
#pragma once

#include <stdexcept>

namespace kestrin {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kestrin
