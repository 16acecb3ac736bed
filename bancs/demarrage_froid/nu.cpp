// A bare Qt window, the cold-start benchmark's reference: Qt GUI alone, a 1280 × 800 window painted
// once through its backing store. With "memoire" as argument it says "rss <VmRSS in kB>" once painted
// instead (the memory benchmark's reference).
#include "premiere_image.h"

#include <QBackingStore>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QWindow fenetre;
    fenetre.resize(1280, 800);
    fenetre.create();
    QBackingStore surface(&fenetre);
    surface.resize(fenetre.size());
    const QRect tout(QPoint(0, 0), fenetre.size());
    surface.beginPaint(tout);
    {
        QPainter p(surface.paintDevice());
        p.fillRect(tout, QColor(0xF6, 0xF7, 0xFB));
    }
    surface.endPaint();
    if (argc >= 2 && std::strcmp(argv[1], "memoire") == 0) {
        QFile statut(QStringLiteral("/proc/self/status"));
        if (statut.open(QIODevice::ReadOnly))
            for (const QByteArray& ligne : statut.readAll().split('\n'))
                if (ligne.startsWith("VmRSS:"))
                    std::printf("rss %s\n", ligne.mid(6).trimmed().split(' ').front().constData());
        std::fflush(stdout);
        std::_Exit(0);
    }
    banc::annoncerImage();
}
