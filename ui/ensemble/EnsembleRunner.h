// SPDX-License-Identifier: GPL-3.0-or-later
// Runs an ensemble's missing members with ostrel-ensemble in a process of its own, and follows
// them through its folder. The model keeps its state in globals and the members run on forked
// workers, which a window's process must not fork, so the window starts the program as a user
// would and counts the result files as they appear.
#pragma once

#include "ui/ensemble/EnsembleRunCount.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <memory>

namespace kestrin {

class EnsembleRunner final : public QObject {
    Q_OBJECT
public:
    // `program` is ostrel-ensemble's path; `jobs` the worker processes to run the members on.
    EnsembleRunner(QString folder, QString program, int jobs, QObject* parent = nullptr);
    ~EnsembleRunner() override;

    // ostrel-ensemble beside the running program.
    static QString programBeside();

    // Loads the folder (throws std::runtime_error or EFileError, as ostrel-ensemble would
    // refuse it) and starts the members that have no result yet.
    void start();
    // Asks the program to stop after the members in progress, which it keeps.
    void cancel();

    bool running() const { return mProcess.state() != QProcess::NotRunning; }
    bool cancelled() const { return mCancelled; }
    const QString& folder() const { return mFolder; }
    const EnsembleRunCount& count() const { return *mCount; }
    double elapsedSeconds() const;

signals:
    void progressed();
    // The program ended: `completed` when every member has a result; `message` says how it
    // ended, with the program's own words when it refused or failed.
    void finished(bool completed, const QString& message);

private:
    void poll();
    void ended(int exitCode, QProcess::ExitStatus status);

    QString mFolder;
    QString mProgram;
    int mJobs;
    QProcess mProcess;
    QTimer mPoll;
    QElapsedTimer mClock;
    std::unique_ptr<EnsembleRunCount> mCount;
    bool mCancelled = false;
};

} // namespace kestrin
