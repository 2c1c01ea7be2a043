// SPDX-License-Identifier: GPL-3.0-or-later
// Renders an SVG icon to a square PNG of a given size at build time:
// ostrel-icon-renderer ICON.svg SIZE OUT.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "Usage: ostrel-icon-renderer ICON.svg SIZE OUT.png\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen"); // a build machine has no display
    QGuiApplication application(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const int size = std::atoi(argv[2]);
    if (!renderer.isValid() || size <= 0) {
        std::cerr << argv[1] << ": not an SVG picture, or no size\n";
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    // No time stamp or other text chunk, so that the same picture gives the same bytes.
    image.setText("", "");
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::cerr << argv[3] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
