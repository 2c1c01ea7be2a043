// SPDX-License-Identifier: GPL-3.0-or-later
// Dravik: the calibrator of the model's parameters against measured data.
#include "programs/DravikStartFiles.h"
#include "programs/DravikWindows.h"
#include "programs/ProgramInformation.h"
#include "ui/calibrator/TFmCalMain.h"
#include "ui/shared/DialogService.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QStyle>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (const auto answered = kestrin::answerInformationOption(argc, argv, "dravik", kestrin::dravikUsageText()))
        return *answered;
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillon");
    // The installed menu entry and icon: the desktop's task bar shows them for the windows.
    QGuiApplication::setDesktopFileName("org.ostrel.Dravik");
    QApplication::setWindowIcon(QIcon::fromTheme("org.ostrel.Dravik"));
    // The toolkit has taken its own arguments; the rest name files.
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    kestrin::DravikStartFiles start;
    try {
        start = kestrin::parseDravikArguments(arguments);
    } catch (const kestrin::UsageError& error) {
        std::cerr << error.what() << '\n' << kestrin::dravikUsageText();
        return 2;
    }
    kestrin::DialogService dialogs;
    kestrin::DravikWindows windows(dialogs);
    kestrin::TFmCalMain& calMain = windows.calMain();
    calMain.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, calMain.size(),
                                            QApplication::primaryScreen()->availableGeometry()));
    calMain.show();
    if (start.anyNamed())
        calMain.nameFiles(start.batchFile, start.measuredFile, start.logFile);
    if (!start.calSetFile.empty())
        calMain.openCalSetFile(start.calSetFile);
    return QApplication::exec();
}
