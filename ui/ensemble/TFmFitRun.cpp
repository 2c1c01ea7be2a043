// SPDX-License-Identifier: GPL-3.0-or-later
// The fit's progress window.
#include "ui/ensemble/TFmFitRun.h"

#include "ui/ensemble/FitRunner.h"
#include "ui/shared/OpenerCentring.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrin {

// Shows how far a running fit has come and lets the user stop it. The window keeps no figures of
// its own: when the runner emits progressed, showProgress reads the runner's current progress
// again and rewrites the bar and the three labels. The start of the analysis changes only the
// status line, and finished leads to showEnd, which gives the closing message. Cancelling is
// handed on to the runner.
TFmFitRun::TFmFitRun(FitRunner& runner, QWidget* parent)
    : RunProgressDialog("Stopping after the evaluations in progress...", parent), mRunner(runner),
      mLblGeneration(new QLabel(this)), mLblAcceptance(new QLabel(this)), mLblRhat(new QLabel(this)),
      mPbGenerations(new QProgressBar(this))
{
    setObjectName("FmFitRun");
    setWindowTitle("Calibrating with Uncertainty");
    new OpenerCentring(*this);
    mLblGeneration->setObjectName("LblGeneration");
    mLblAcceptance->setObjectName("LblAcceptance");
    mLblRhat->setObjectName("LblRhat");
    mLblRhat->setToolTip("Gelman-Rubin R-hat over the second half of the chains; near 1 when they agree");
    cancelButton().setToolTip("Stop after the evaluations in progress; every generation done is kept, and a later "
                              "run goes on from there");

    auto* figures = new QFormLayout;
    figures->addRow("Generation:", mLblGeneration);
    figures->addRow("Acceptance rate:", mLblAcceptance);
    figures->addRow("Largest R-hat:", mLblRhat);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(&cancelButton());
    auto* layout = new QVBoxLayout(this);
    auto* folder = new QLabel(mRunner.folder(), this);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(folder);
    layout->addWidget(mPbGenerations);
    layout->addLayout(figures);
    layout->addWidget(&statusLabel());
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(&mRunner, &FitRunner::progressed, this, &TFmFitRun::showProgress);
    connect(&mRunner, &FitRunner::analysisStarted, this,
            [this] { statusLabel().setText("The generations ended; analysing the chains..."); });
    connect(&mRunner, &FitRunner::finished, this, &TFmFitRun::showEnd);
    statusLabel().setText("Running the chains on the machine's cores...");
    // Fills the bar and the labels at once; they would otherwise stay blank until the runner's
    // next signal.
    showProgress();
}

QString TFmFitRun::generationText() const
{
    // Before the runner has any progress to give, this counts as generation 0, as in "0 of 2000".
    const std::size_t done = mRunner.progress() ? mRunner.progress()->generation : 0;
    return QString("%1 of %2").arg(done).arg(mRunner.generations());
}

QString TFmFitRun::acceptanceText() const
{
    const auto& progress = mRunner.progress();
    // The rate is a fraction, so 0.234 reads "23.4 %"; before the first generation a dash takes
    // its place.
    if (!progress || progress->generation == 0)
        return "-";
    return QString::number(progress->acceptanceRate * 100, 'f', 1) + " %";
}

QString TFmFitRun::rhatText() const
{
    const auto& progress = mRunner.progress();
    if (!progress || std::isnan(progress->largestRhat))
        return "not known yet";
    // The limit itself still passes: 1.2 reads "1.200", while 1.25 reads "1.250" with the warning
    // after it.
    return QString::number(progress->largestRhat, 'f', 3) + (progress->largestRhat > 1.2 ? "  (the chains disagree)" : "");
}

void TFmFitRun::showProgress()
{
    const std::size_t done = mRunner.progress() ? mRunner.progress()->generation : 0;
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so the maximum is at least 1.
    mPbGenerations->setRange(0, static_cast<int>(std::max<std::size_t>(mRunner.generations(), 1)));
    // QProgressBar ignores a value above its maximum, so the count is capped to keep the bar
    // moving to its end.
    mPbGenerations->setValue(static_cast<int>(std::min(done, mRunner.generations())));
    mPbGenerations->setFormat(mRunner.generationText());
    mLblGeneration->setText(generationText());
    mLblAcceptance->setText(acceptanceText());
    mLblRhat->setText(rhatText());
}

void TFmFitRun::showEnd(bool, const QString& message)
{
    showEnded(message);
    // Reads the figures once more, so that they match the runner's state at the end.
    showProgress();
}

void TFmFitRun::cancelRun()
{
    mRunner.cancel();
}

} // namespace kestrin
