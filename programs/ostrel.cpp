// Ostrel: the interactive runner of the model.
#include "programs/OstrelWindows.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/DialogService.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Corbenna");
    kestrin::DialogService dialogs;
    kestrin::OstrelWindows windows(dialogs);
    windows.main().show();
    return QApplication::exec();
}
