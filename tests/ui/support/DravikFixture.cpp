// SPDX-License-Identifier: GPL-3.0-or-later
// The calibrator window tests' fixture.
#include "tests/ui/support/DravikFixture.h"

#include "calibrator/BatchFile.h"
#include "tests/ui/support/WindowsFixture.h"
#include "ui/calibrator/TFmCalMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <stdexcept>

namespace kestrin::testing {

// Builds a scratch copy of the example site, makes it the working directory, clears the
// program-wide settings and only then creates the windows, which take their dialog answers from
// the dialogs member. Tests then drive the grid: a box or edit is looked up by object name, and
// choose and typeInto act on it with the signals and key events a user would cause. A missing
// folder, control or choice throws, so a broken setup ends the test at once.
DravikFixture::DravikFixture() : mPreviousFolder(QDir::currentPath())
{
    if (!mFolder.isValid())
        throw std::runtime_error("no scratch folder");
    for (const char* name : {"forest.par", "forest.drr"})
        QFile::copy(QString(KESTRIN_SOURCE_DIR "/examples/") + name, mFolder.filePath(name));
    // The example calibration in its own folder beside the site, as its batch file expects.
    const QDir calibration(KESTRIN_SOURCE_DIR "/examples/calibration");
    QDir(mFolder.path()).mkdir("calibration");
    for (const QString& name : calibration.entryList(QDir::Files))
        QFile::copy(calibration.filePath(name), mFolder.filePath("calibration/" + name));
    QDir::setCurrent(mFolder.path());
    resetProgramSettings();
    // The shared reset does not touch this name, so it is cleared here, before the windows exist.
    BatchFileName.clear();
    windows = std::make_unique<DravikWindows>(dialogs);
}

DravikFixture::~DravikFixture()
{
    // The windows go first, while the working directory is still the scratch folder. The directory
    // is then left before mFolder's own destructor, which runs after this body, deletes it.
    windows.reset();
    QDir::setCurrent(mPreviousFolder);
}

std::string DravikFixture::path(const std::string& name) const
{
    return mFolder.filePath(QString::fromStdString(name)).toStdString();
}

std::string DravikFixture::writeFile(const std::string& name, const std::string& text) const
{
    const std::string fileName = path(name);
    std::ofstream(fileName, std::ios::binary) << text;
    return fileName;
}

QComboBox* DravikFixture::box(const char* kind, int row)
{
    // The object name is the kind followed by the row, so box("CbState", 3) finds "CbState3".
    auto* found = calMain().findChild<QComboBox*>(QString(kind) + QString::number(row));
    if (!found)
        throw std::runtime_error(std::string("no box ") + kind);
    return found;
}

QLineEdit* DravikFixture::edit(const char* kind, int row)
{
    auto* found = calMain().findChild<QLineEdit*>(QString(kind) + QString::number(row));
    if (!found)
        throw std::runtime_error(std::string("no edit ") + kind);
    return found;
}

bool DravikFixture::choose(QComboBox* box, const QString& item)
{
    // The two flags together match the whole text with its case; findText gives -1 when no item
    // does.
    const int index = box->findText(item, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted here
    // for slots that listen to it.
    emit box->activated(index);
    return true;
}

void DravikFixture::typeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    // Deleting the selection first means an empty text leaves the edit empty, since keyClicks
    // would then send no key.
    edit->del();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void DravikFixture::fillRow(int row, const QString& treatment, const QString& state, const QString& parameter,
                            const QString& alpha, const QString& beta)
{
    if (!choose(box("CbTreatment", row), treatment) || !choose(box("CbState", row), state)
        || !choose(box("CbParameter", row), parameter))
        throw std::runtime_error("a choice the grid does not offer");
    typeInto(edit("EdAlpha", row), alpha);
    typeInto(edit("EdBeta", row), beta);
}

} // namespace kestrin::testing
