// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's windows over a scratch folder holding a copy of the example site, with every
// program-wide setting back at its start value.
#pragma once

#include "programs/OstrelWindows.h"
#include "tests/support/RunOptionCases.h"
#include "tests/ui/support/ScriptedDialogs.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QWidget;

namespace kestrin::testing {

class WindowsFixture {
public:
    WindowsFixture();
    ~WindowsFixture();

    // A path in the scratch folder, which is also the working directory.
    std::string path(const std::string& name) const;

    // Types `text` into the named box of `window` and leaves it, as a user would.
    static void typeInto(QWidget& window, const char* boxName, const QString& text);

    // Names the example site's files and the output file in the main window's boxes.
    void nameExampleFiles(const std::string& outputName = "forest.out");

    // Types the case's start and stop time into the main window and its entries into the run
    // options dialog's boxes, in the case's order.
    void enterRunOptions(const RunOptionCase& optionCase);

    ScriptedDialogs dialogs;
    std::unique_ptr<OstrelWindows> windows;

private:
    QTemporaryDir mFolder;
    QString mPreviousFolder;
};

// Closes a modal window as soon as it shows, remembering that it did.
class ModalCloser {
public:
    explicit ModalCloser(QDialog& dialog);
    bool shown() const { return mShown; }

private:
    QTimer mTimer;
    bool mShown = false;
};

// Every program-wide setting and flag back at its start value.
void resetProgramSettings();

// Runs `action` as soon as the modal window that is about to open has opened.
void whenShown(QDialog& dialog, std::function<void()> action);

// The text of a whole file.
std::string fileText(const std::string& path);

} // namespace kestrin::testing
