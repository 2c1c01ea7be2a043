// SPDX-License-Identifier: GPL-3.0-or-later
// Opening ensemble windows from Ostrel's main window.
#include "programs/EnsembleWindowOpener.h"

#include "ensemble/FitFolder.h"
#include "files/FileText.h"
#include "files/OutputCells.h"
#include "files/ParamFile.h"
#include "model/ProgramSettings.h"
#include "model/stypes.h"
#include "ui/display/RunDifference.h"
#include "ui/ensemble/TFmEnsemble.h"
#include "ui/ensemble/TFmFit.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/DialogService.h"
#include "ui/shared/HandlerErrors.h"
#include "ui/shared/OpenerCentring.h"

#include <QPointer>

#include <filesystem>

namespace kestrin {

// Opens ensemble and fit windows under the main window and passes data both ways: a finished run
// goes to the open ensemble windows as their base run, and values picked in a window go to the
// main form. The run's label is made as the run ends, and lastRun uses it only for that run's
// output file. The connections use this object but are tied to the main form, so it must live as
// long as the form can send or receive these signals.
EnsembleWindowOpener::EnsembleWindowOpener(DialogService& dialogs, TMainForm& main) : mDialogs(dialogs), mMain(main)
{
    QObject::connect(&main, &TMainForm::runFinished, &main, [this] {
        // The label and the file name are stored before lastRun is called, because lastRun
        // compares and uses both.
        mLastRunLabel = describeRun();
        mLastRunOutput = OutputFileName;
        const std::optional<BaseRunSeries> run = lastRun();
        // A closed window leaves a null QPointer in the list, which is skipped.
        for (const QPointer<TFmEnsemble>& window : mWindows)
            if (window && run)
                window->setBaseRun(*run);
    });
}

// Names the parameter file and adds what differs between it and the parameters in memory, so that
// a run with edited values is not mistaken for the file's own.
std::string EnsembleWindowOpener::describeRun()
{
    std::string label = "Base run: " + std::filesystem::path(ParamFileName).filename().string();
    try {
        const ParamFileValues file =
            parseParamFile(readFileText(ParamFileName), ParamFileName, ModelDef.numstate, ModelDef.numparam);
        // Starts as a copy of the parameters in memory, so that only the values can differ in the
        // comparison. Parameters count from 1 in both arrays.
        paramarray fileParams = ParamArray;
        for (int j = 1; j <= ModelDef.numparam; ++j)
            fileParams[j].value = file.params[static_cast<std::size_t>(j)];
        if (const std::string edited = RunDifference::describe(ParamArray, fileParams, ModelDef.numparam);
            !edited.empty())
            label += ", " + edited;
    } catch (const std::exception&) {
        // A file that cannot be read now still names the run.
    }
    return label;
}

std::optional<BaseRunSeries> EnsembleWindowOpener::lastRun() const
{
    // No base run is offered unless an output is ready, has a name and still exists on disk.
    if (!OutputReady || OutputFileName.empty() || !std::filesystem::exists(OutputFileName))
        return std::nullopt;
    OutputCells cells;
    try {
        cells.load(OutputFileName);
    } catch (const std::exception&) {
        return std::nullopt; // an output the display cannot read is no base run either
    }
    BaseRunSeries run;
    // The stored label belongs to one output file. If the current output is another, its
    // parameters are not known here, and the file name alone is used.
    run.label = OutputFileName == mLastRunOutput && !mLastRunLabel.empty()
                    ? mLastRunLabel
                    : "Base run: " + std::filesystem::path(OutputFileName).filename().string();
    for (std::size_t record = 0; record < cells.recordCount(); ++record)
        run.times.push_back(cells.fileValue(record, 0));
    // Column 0 holds the times, so the series start at column 1: symbols[0] and columns[0] are the
    // file's column 1, and each series has one value for each time.
    for (std::size_t column = 1; column < cells.columnCount(); ++column) {
        run.symbols.push_back(cells.symbol(column));
        run.columns.emplace_back();
        for (std::size_t record = 0; record < cells.recordCount(); ++record)
            run.columns.back().push_back(cells.fileValue(record, column));
    }
    return run;
}

void EnsembleWindowOpener::openEnsemble(const QString& folder)
{
    // A fit's folder has its own kind of window, so either kind can be opened through this method.
    if (FitFolder::holdsFit(folder.toStdString())) {
        openFit(folder);
        return;
    }
    runReportingErrors([&] {
        auto* window = new TFmEnsemble(folder, mDialogs, &mMain);
        // The window deletes itself when closed, so every pointer kept to it must be cleared or be
        // a QPointer.
        window->setAttribute(Qt::WA_DeleteOnClose);
        new OpenerCentring(*window);
        if (const std::optional<BaseRunSeries> run = lastRun())
            window->setBaseRun(*run);
        // The member ran with the ensemble's run options, which the user may need to repeat it.
        QStringList options;
        // Copied into a list that the connection below keeps by value, so the request needs
        // nothing more from the window's folder.
        for (const std::string& option : window->folder().setup().runOptions)
            options << QString::fromStdString(option);
        QObject::connect(window, &TFmEnsemble::loadIntoOstrelRequested, &mMain,
                         [this, options](std::size_t member, const QStringList& symbols, const QVector<double>& values) {
                             std::vector<std::string> names;
                             for (const QString& symbol : symbols)
                                 names.push_back(symbol.toStdString());
                             QString whose = QString("ensemble member %1").arg(member);
                             if (!options.isEmpty())
                                 whose += " (run with " + options.join(' ') + ")";
                             // The request comes long after the outer call has returned, so it
                             // needs error reporting of its own.
                             runReportingErrors([&] {
                                 mMain.applyParameterValues(names, {values.begin(), values.end()}, whose);
                             });
                         });
        // By now the window is being destroyed, so its address is only compared. The pointer is
        // cleared only if no newer window has taken its place.
        QObject::connect(window, &QObject::destroyed, &mMain, [this, window] {
            if (mLastOpened == window)
                mLastOpened = nullptr;
        });
        mLastOpened = window;
        mWindows.emplace_back(window);
        window->show();
    });
}

void EnsembleWindowOpener::openFit(const QString& folder)
{
    runReportingErrors([&] {
        auto* window = new TFmFit(folder, mDialogs, &mMain);
        window->setAttribute(Qt::WA_DeleteOnClose);
        new OpenerCentring(*window);
        // The window gets a function and not a value, so each call tells whether a run is in
        // progress at that moment.
        window->setModelBusy([this] { return mMain.runInProgress(); });
        // What waited for the run is made as it ends, if it is being looked at.
        QObject::connect(&mMain, &TMainForm::runFinished, window, [window] { window->refreshRuns(); });
        // Using window inside is sound because it is the sender: the signal comes only while it
        // exists. loadedWhat() is asked at the time of the request.
        QObject::connect(window, &TFmFit::loadIntoOstrelRequested, &mMain,
                         [this, window](const QStringList& symbols, const QVector<double>& values) {
                             std::vector<std::string> names;
                             for (const QString& symbol : symbols)
                                 names.push_back(symbol.toStdString());
                             runReportingErrors([&] {
                                 mMain.applyParameterValues(names, {values.begin(), values.end()},
                                                            window->loadedWhat());
                             });
                         });
        // As for an ensemble's window, only the address is compared. Fit windows are not added to
        // mWindows, as they take no base run.
        QObject::connect(window, &QObject::destroyed, &mMain, [this, window] {
            if (mLastOpenedFit == window)
                mLastOpenedFit = nullptr;
        });
        mLastOpenedFit = window;
        window->show();
    });
}

} // namespace kestrin
