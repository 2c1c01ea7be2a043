// Ostrel: the interactive runner of the model.
#include "programs/OstrelWindows.h"
#include "ui/runner/TMainForm.h"
#include "ui/shared/DialogService.h"

#include <QApplication>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Corbenna");
    // What is left once Qt has taken its own options: none, or the files to open.
    const QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() == 1 || arguments.size() > 3) {
        std::cerr << "Usage: ostrel [FILE.par FILE.drr [OUTPUT]]\n";
        return 2;
    }
    kestrin::DialogService dialogs;
    kestrin::OstrelWindows windows(dialogs);
    windows.main().show();
    if (!arguments.isEmpty())
        windows.main().openFiles(arguments[0].toStdString(), arguments[1].toStdString(),
                                 arguments.size() == 3 ? arguments[2].toStdString() : std::string());
    return QApplication::exec();
}
