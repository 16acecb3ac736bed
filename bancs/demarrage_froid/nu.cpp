// A bare Qt window, the cold-start benchmark's reference: Qt GUI alone, a 1280 × 800 window painted
// once through its backing store.
#include "premiere_image.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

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
    banc::annoncerImage();
}
