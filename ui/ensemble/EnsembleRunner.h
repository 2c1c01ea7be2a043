// SPDX-License-Identifier: GPL-3.0-or-later
// Runs an ensemble's missing members with ostrel-ensemble in a process of its own, and follows
// them through its folder, counting the result files as they appear.
#pragma once

#include "ui/ensemble/EnsembleProcess.h"
#include "ui/ensemble/EnsembleRunCount.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

namespace kestrin {

class EnsembleRunner final : public QObject {
    Q_OBJECT
public:
    // `program` is ostrel-ensemble's path; `jobs` the worker processes to run the members on.
    EnsembleRunner(QString folder, QString program, int jobs, QObject* parent = nullptr);
    ~EnsembleRunner() override;

    // ostrel-ensemble beside the running program.
    static QString programBeside() { return EnsembleProcess::programBeside(); }

    // Loads the folder (throws std::runtime_error or EFileError, as ostrel-ensemble would
    // refuse it) and starts the members that have no result yet.
    void start();
    // Asks the program to stop after the members in progress, which it keeps.
    void cancel() { mProcess.cancel(); }

    bool running() const { return mProcess.running(); }
    bool cancelled() const { return mProcess.cancelled(); }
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
    void ended(EnsembleProcess::Ending ending, const QString& said);

    QString mFolder;
    int mJobs;
    EnsembleProcess mProcess;
    QElapsedTimer mClock;
    std::unique_ptr<EnsembleRunCount> mCount;
};

} // namespace kestrin
