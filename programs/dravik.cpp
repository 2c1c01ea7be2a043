// Dravik: the calibrator of the model's parameters against measured data.
#include "programs/DravikWindows.h"
#include "ui/calibrator/TFmCalMain.h"
#include "ui/shared/DialogService.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quillon");
    kestrin::DialogService dialogs;
    kestrin::DravikWindows windows(dialogs);
    kestrin::TFmCalMain& calMain = windows.calMain();
    calMain.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, calMain.size(),
                                            QApplication::primaryScreen()->availableGeometry()));
    calMain.show();
    return QApplication::exec();
}
