// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window needs of the ensemble windows, which sit above it: opening one on a
// folder. A window that cannot open says why through the dialogs.
#pragma once

#include <QString>

namespace kestrin {

class EnsembleOpener {
public:
    virtual ~EnsembleOpener() = default;

    virtual void openEnsemble(const QString& folder) = 0;
};

} // namespace kestrin
