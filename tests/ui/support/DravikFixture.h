// SPDX-License-Identifier: GPL-3.0-or-later
// The calibrator's windows over a scratch folder holding a copy of the example site and its
// calibration (in calibration/), with every program-wide setting back at its start value.
#pragma once

#include "programs/DravikWindows.h"
#include "tests/ui/support/ScriptedDialogs.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

class QComboBox;
class QLineEdit;

namespace kestrin::testing {

class DravikFixture {
public:
    DravikFixture();
    ~DravikFixture();

    // A path in the scratch folder, which is also the working directory.
    std::string path(const std::string& name) const;
    // Writes a file into the scratch folder and returns its path.
    std::string writeFile(const std::string& name, const std::string& text) const;

    TFmCalMain& calMain() { return windows->calMain(); }
    QComboBox* box(const char* kind, int row);
    QLineEdit* edit(const char* kind, int row);

    // Chooses `item` in the box as a user would; false when the box does not offer it.
    static bool choose(QComboBox* box, const QString& item);
    // Fills grid row `row` through its boxes and edits.
    void fillRow(int row, const QString& treatment, const QString& state, const QString& parameter,
                 const QString& alpha, const QString& beta);
    // Types into the edit and leaves it, as a user would.
    static void typeInto(QLineEdit* edit, const QString& text);

    ScriptedDialogs dialogs;
    std::unique_ptr<DravikWindows> windows;

private:
    QTemporaryDir mFolder;
    QString mPreviousFolder;
};

} // namespace kestrin::testing
