// SPDX-License-Identifier: GPL-3.0-or-later
// Ostrel: the interactive runner of the model.
#include "programs/OstrelStartFiles.h"
#include "programs/OstrelWindows.h"
#include "programs/ProgramInformation.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/DialogService.h"

#include <QApplication>
#include <QIcon>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (const auto answered = kestrin::answerInformationOption(argc, argv, "ostrel", kestrin::ostrelUsageText()))
        return *answered;
    QApplication application(argc, argv);
    QApplication::setApplicationName("Corbenna");
    // The installed menu entry and icon: the desktop's task bar shows them for the windows.
    QGuiApplication::setDesktopFileName("org.ostrel.Ostrel");
    QApplication::setWindowIcon(QIcon::fromTheme("org.ostrel.Ostrel"));
    // What is left once Qt has taken its own options: none, or the files to open.
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    kestrin::OstrelStartFiles start;
    try {
        start = kestrin::parseOstrelArguments(arguments);
    } catch (const kestrin::UsageError& error) {
        std::cerr << error.what() << '\n' << kestrin::ostrelUsageText();
        return 2;
    }
    kestrin::DialogService dialogs;
    kestrin::OstrelWindows windows(dialogs);
    windows.main().show();
    windows.main().openFiles(start.paramFile, start.driverFile, start.outputFile);
    return QApplication::exec();
}
