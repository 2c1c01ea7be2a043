// SPDX-License-Identifier: GPL-3.0-or-later
// The window tests' fixture.
#include "tests/ui/support/WindowsFixture.h"

#include "model/ProgramSettings.h"
#include "model/RunOptions.h"
#include "ui/runner/TFmOptions.h"
#include "ui/runner/TMainForm.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestrin::testing {

// Puts the runner's windows over a scratch copy of the example site and offers the helpers that
// tests drive them with. The constructor enters the folder and resets the global settings before
// it creates the windows, and the destructor undoes this in reverse. Text reaches the boxes as key
// events, while modal dialogs, which block their caller, are handled by timers that fire inside
// the dialog's own event loop.
void resetProgramSettings()
{
    ParamFileName.clear();
    DriverFileName.clear();
    OutputFileName.clear();
    StartTime = StopTime = CurrentTime = CalcTime = 0.0;
    ParamsChanged = FilesReady = OutputReady = CancelRequested = NewParamFile = NewDriverFile = false;
    CurrentOptions = SavedOptions = DefaultOptions = TRunOptions{};
}

WindowsFixture::WindowsFixture() : mPreviousFolder(QDir::currentPath())
{
    if (!mFolder.isValid())
        throw std::runtime_error("no scratch folder");
    for (const char* name : {"forest.par", "forest.drr"})
        QFile::copy(QString(KESTRIN_SOURCE_DIR "/examples/") + name, mFolder.filePath(name));
    // Lets tests type bare names such as "forest.par", which resolve against the working
    // directory.
    QDir::setCurrent(mFolder.path());
    resetProgramSettings();
    windows = std::make_unique<OstrelWindows>(dialogs);
}

WindowsFixture::~WindowsFixture()
{
    // Destroys the windows while the scratch folder is still current; the folder itself is removed
    // after this body, once it is no longer the working directory.
    windows.reset();
    QDir::setCurrent(mPreviousFolder);
}

std::string WindowsFixture::path(const std::string& name) const
{
    return mFolder.filePath(QString::fromStdString(name)).toStdString();
}

void WindowsFixture::typeInto(QWidget& window, const char* boxName, const QString& text)
{
    auto* box = window.findChild<QLineEdit*>(boxName);
    if (!box)
        throw std::runtime_error(std::string("no box ") + boxName);
    box->selectAll();
    QTest::keyClicks(box, text);
    // Return makes the line edit emit its finished signals, as if the user had confirmed the
    // entry.
    QTest::keyClick(box, Qt::Key_Return);
}

void WindowsFixture::nameExampleFiles(const std::string& outputName)
{
    TMainForm& main = windows->main();
    typeInto(main, "ParamBox", "forest.par");
    typeInto(main, "DriverBox", "forest.drr");
    typeInto(main, "OutputBox", QString::fromStdString(outputName));
}

void WindowsFixture::enterRunOptions(const RunOptionCase& optionCase)
{
    typeInto(windows->main(), "MEStartTime", QString::number(optionCase.start));
    typeInto(windows->main(), "MEStopTime", QString::number(optionCase.stop));
    const std::pair<const char*, const char*> entries[] = {{"METimeStep", optionCase.timeStep},
                                                           {"EdOutputTimeStep", optionCase.outputStep},
                                                           {"MEDiscreteStep", optionCase.discreteStep},
                                                           {"EdOutputOffset", optionCase.outputOffset}};
    for (const auto& [box, text] : entries)
        if (*text)
            typeInto(windows->options(), box, text);
}

ModalCloser::ModalCloser(QDialog& dialog)
{
    // The timer is never stopped, so a dialog opened again is closed again. With the dialog as
    // context, the connection ends when the dialog is destroyed.
    QObject::connect(&mTimer, &QTimer::timeout, &dialog, [this, &dialog] {
        if (dialog.isVisible()) {
            mShown = true;
            dialog.done(QDialog::Accepted);
        }
    });
    mTimer.start(5);
}

void whenShown(QDialog& dialog, std::function<void()> action)
{
    // Owned by the dialog, so it is freed with it even if the dialog never shows.
    auto* timer = new QTimer(&dialog);
    QObject::connect(timer, &QTimer::timeout, &dialog, [timer, &dialog, action] {
        if (!dialog.isVisible())
            return;
        // Stopped before the action, which may run an event loop of its own; a timer still running
        // could then start the action a second time.
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(5);
}

std::string fileText(const std::string& path)
{
    // Binary mode keeps line endings as they are on disk. A file that cannot be opened yields an
    // empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace kestrin::testing
