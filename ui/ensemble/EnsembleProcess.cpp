// SPDX-License-Identifier: GPL-3.0-or-later
// Running ostrel-ensemble in a process of its own.
#include "ui/ensemble/EnsembleProcess.h"

#include <QCoreApplication>
#include <QDir>

namespace kestrin {

namespace {

constexpr int kPollMilliseconds = 250;
// These follow the shell's convention of 128 plus the signal number: SIGINT is 2 and SIGTERM is
// 15, which gives 130 and 143.
constexpr int kExitInterrupted = 130;
constexpr int kExitTerminated = 143;

} // namespace

EnsembleProcess::EnsembleProcess(QString program, QObject* parent) : QObject(parent), mProgram(std::move(program))
{
    mPoll.setInterval(kPollMilliseconds);
    connect(&mPoll, &QTimer::timeout, this, &EnsembleProcess::polled);
    connect(&mProcess, &QProcess::finished, this, &EnsembleProcess::finished);
    // QProcess emits finished() only for a process that did start, so a failed start has to be
    // reported here. The other errors are passed over: a crash, for one, is followed by
    // finished(), and reporting it here as well would emit ended() twice.
    connect(&mProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            mPoll.stop();
            emit ended(Ending::NotStarted, mProgram + " could not be started: " + mProcess.errorString());
        }
    });
}

EnsembleProcess::~EnsembleProcess()
{
    // The program keeps what finished when told to stop; a window closing does not wait for more.
    if (running()) {
        mProcess.terminate();
        // -1 means no time limit, so the destructor blocks until the program has ended.
        mProcess.waitForFinished(-1);
    }
}

QString EnsembleProcess::programBeside()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath("ostrel-ensemble");
}

void EnsembleProcess::start(const QStringList& arguments)
{
    mCancelled = false;
    mProcess.setProcessChannelMode(QProcess::SeparateChannels);
    mProcess.start(mProgram, arguments);
    mPoll.start();
}

void EnsembleProcess::cancel()
{
    if (!running())
        return;
    mCancelled = true;
    mProcess.terminate(); // SIGTERM: the workers stop after the members in progress
}

// Turns the exit into an Ending. Status 0 is tested first, so a program that completes although it
// was cancelled counts as Completed. After cancel() any other normal exit is Stopped, whatever its
// code; without it only 130 and 143 are. A crash is Failed even after cancel().
void EnsembleProcess::finished(int exitCode, QProcess::ExitStatus status)
{
    mPoll.stop();
    const QString said = QString::fromLocal8Bit(mProcess.readAllStandardError()).trimmed();
    Ending ending = Ending::Failed;
    if (status == QProcess::NormalExit && exitCode == 0)
        ending = Ending::Completed;
    else if (status == QProcess::NormalExit
             && (exitCode == kExitInterrupted || exitCode == kExitTerminated || mCancelled))
        ending = Ending::Stopped;
    emit ended(ending, said);
}

} // namespace kestrin
