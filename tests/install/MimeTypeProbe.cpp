// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the MIME type a desktop's file manager gives each file named, one a line, from the
// shared MIME database of XDG_DATA_DIRS, by name and content as Qt's file dialogs do.
#include <QCoreApplication>
#include <QMimeDatabase>

#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QMimeDatabase database;
    for (const QString& file : QCoreApplication::arguments().mid(1))
        std::cout << database.mimeTypeForFile(file).name().toStdString() << '\n';
    return 0;
}
