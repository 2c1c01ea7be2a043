// SPDX-License-Identifier: GPL-3.0-or-later
// Running an ensemble's members through ostrel-ensemble.
#include "ui/ensemble/EnsembleRunner.h"

#include "ensemble/MembersToRun.h"

#include <QCoreApplication>
#include <QDir>

namespace kestrin {

namespace {

constexpr int kPollMilliseconds = 250;
constexpr int kExitInterrupted = 130;
constexpr int kExitTerminated = 143;

} // namespace

EnsembleRunner::EnsembleRunner(QString folder, QString program, int jobs, QObject* parent)
    : QObject(parent), mFolder(std::move(folder)), mProgram(std::move(program)), mJobs(jobs)
{
    mPoll.setInterval(kPollMilliseconds);
    connect(&mPoll, &QTimer::timeout, this, &EnsembleRunner::poll);
    connect(&mProcess, &QProcess::finished, this, &EnsembleRunner::ended);
    connect(&mProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            mPoll.stop();
            emit finished(false, mProgram + " could not be started: " + mProcess.errorString());
        }
    });
}

EnsembleRunner::~EnsembleRunner()
{
    // The program keeps what finished when told to stop; a window closing does not wait for more.
    if (running()) {
        mProcess.terminate();
        mProcess.waitForFinished(-1);
    }
}

QString EnsembleRunner::programBeside()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath("ostrel-ensemble");
}

void EnsembleRunner::start()
{
    const EnsembleFolder folder = loadEnsembleFolder(mFolder.toStdString());
    mCount = std::make_unique<EnsembleRunCount>(folder, missingMembers(folder));
    mCancelled = false;
    mClock.start();
    mProcess.setProcessChannelMode(QProcess::SeparateChannels);
    mProcess.start(mProgram, {"run", mFolder, "--jobs", QString::number(mJobs), "--quiet"});
    mPoll.start();
}

void EnsembleRunner::cancel()
{
    if (!running())
        return;
    mCancelled = true;
    mProcess.terminate(); // SIGTERM: the workers stop after the members in progress
}

double EnsembleRunner::elapsedSeconds() const
{
    return mClock.isValid() ? static_cast<double>(mClock.elapsed()) / 1000 : 0.0;
}

void EnsembleRunner::poll()
{
    mCount->poll();
    emit progressed();
}

void EnsembleRunner::ended(int exitCode, QProcess::ExitStatus status)
{
    mPoll.stop();
    mCount->poll();
    emit progressed();
    const QString said = QString::fromLocal8Bit(mProcess.readAllStandardError()).trimmed();
    const QString counted = QString("%1 of %2 members finished, %3 failed.")
                                .arg(mCount->finished())
                                .arg(mCount->total())
                                .arg(mCount->failed());
    if (status == QProcess::NormalExit && exitCode == 0 && mCount->pending() == 0) {
        emit finished(true, "Finished: " + counted);
        return;
    }
    if (status == QProcess::NormalExit && (exitCode == kExitInterrupted || exitCode == kExitTerminated || mCancelled)) {
        emit finished(false, "Stopped after the members in progress: " + counted
                                 + " Run again to go on with the missing ones.");
        return;
    }
    emit finished(false, "The run ended early: " + counted + (said.isEmpty() ? QString() : "\n" + said));
}

} // namespace kestrin
