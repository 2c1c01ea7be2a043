// Ostrel: the interactive runner of the model.
#include "ui/DialogService.h"
#include "ui/OstrelWindows.h"
#include "ui/TMainForm.h"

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
