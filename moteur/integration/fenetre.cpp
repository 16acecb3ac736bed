/*
 * Drives one view inside a Qt window. The view draws each frame into m_surface; rendre then copies
 * that image into the backing store and flushes it when the window is exposed, while
 * rendreHorsEcran only produces the image. Both end by calling surImage. The window's size and
 * device pixel ratio are pushed to the view before each frame and on resize. Qt's mouse, touch,
 * wheel and key events become the view's pointer and key events, and input-method events and
 * queries go to the view's focus.
 */
#include "moteur/integration/fenetre.h"

#include "moteur/integration/accessibilite.h"
#include "moteur/integration/vue.h"
#include "moteur/saisie/focus.h"

#include <QBackingStore>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>

namespace moteur {

Fenetre::Fenetre(QWindow* parent)
    : QWindow(parent), m_stockage(std::make_unique<QBackingStore>(this)),
      m_vue(std::make_unique<Vue>(Taille{double(width()), double(height())}, devicePixelRatio())) {
    // The view asks for frames through Qt's update request, which event() turns into rendre or
    // rendreHorsEcran.
    m_vue->surDemandeImage = [this] { requestUpdate(); };
    // Built after the view it reads. Declared after m_vue, it is also destroyed before it, as its
    // header requires.
    m_accessibilite = std::make_unique<Accessibilite>(*m_vue, *this);
}

Fenetre::~Fenetre() = default;

void Fenetre::monter(PtrElement racine) {
    m_vue->monter(std::move(racine));
}

void Fenetre::synchroniserGeometrie() {
    m_vue->definirGeometrie({double(width()), double(height())}, devicePixelRatio());
}

void Fenetre::exposeEvent(QExposeEvent*) {
    if (!isExposed()) return;
    synchroniserGeometrie();
    rendre();
}

void Fenetre::resizeEvent(QResizeEvent*) {
    // The backing store follows the window's size; the frame itself waits for the next expose or
    // update.
    m_stockage->resize(size());
    synchroniserGeometrie();
}

void Fenetre::rendre() {
    if (!isExposed()) return;
    // The returned region is not used: the whole window is copied every time.
    QRegion repeint = m_vue->produireImage(m_surface);
    if (m_stockage->size() != size()) m_stockage->resize(size());
    const QRect tout(QPoint(0, 0), size());
    m_stockage->beginPaint(tout);
    if (QPaintDevice* d = m_stockage->paintDevice()) {
        QPainter p(d);
        // m_surface is in device pixels. Giving it the window's ratio only while drawing makes the
        // painter lay it over the logical size: 800x600 logical at ratio 2 draws the 1600x1200
        // image over 800x600. The ratio then goes back to 1.
        m_surface.setDevicePixelRatio(devicePixelRatio());
        // Source mode copies the pixels, alpha included, instead of blending them over what the
        // store held.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPointF(0, 0), m_surface);
        m_surface.setDevicePixelRatio(1);
    }
    m_stockage->endPaint();
    m_stockage->flush(tout);
    if (surImage) surImage();
}

void Fenetre::rendreHorsEcran() {
    synchroniserGeometrie();
    m_vue->produireImage(m_surface);
    if (surImage) surImage();
}

void Fenetre::preparerSurface() {
    synchroniserGeometrie();
    const QSize taille = m_vue->tailleDevice();
    // An image already at the right size and format is kept, so it is not allocated again.
    if (m_surface.size() == taille && m_surface.format() == QImage::Format_ARGB32_Premultiplied) return;
    m_surface = QImage(taille, QImage::Format_ARGB32_Premultiplied);
    m_surface.fill(m_vue->fond);
}

void Fenetre::definirPleinEcran(bool actif) {
    // Only the full-screen flag changes; other states such as maximized are kept.
    setWindowStates(actif ? (windowStates() | Qt::WindowFullScreen)
                          : (windowStates() & ~Qt::WindowFullScreen));
}

bool Fenetre::event(QEvent* e) {
    using T = EvenementPointeur::Type;
    // Id 0 is the mouse. Touch points use 1 plus Qt's point id, so they never share the mouse's
    // id.
    auto envoyer = [this](T type, QPointF pos, int id = 0) {
        EvenementPointeur ev;
        ev.type = type;
        ev.pointeur = id;
        ev.position = Decalage::de(pos);
        m_vue->pointeur(ev);
    };
    switch (e->type()) {
    case QEvent::UpdateRequest:
        if (isExposed())
            rendre();
        else
            rendreHorsEcran();
        return true;
    case QEvent::MouseButtonPress:
        // Only the left button reaches the view; other buttons are still consumed, with no effect.
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            envoyer(T::bas, static_cast<QMouseEvent*>(e)->position());
        return true;
    case QEvent::MouseMove:
        // Moves count only while the left button is held, so hover motion is dropped.
        if (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton)
            envoyer(T::deplacement, static_cast<QMouseEvent*>(e)->position());
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            envoyer(T::haut, static_cast<QMouseEvent*>(e)->position());
        return true;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* t = static_cast<QTouchEvent*>(e);
        for (const QEventPoint& pt : t->points()) {
            const int id = 1 + pt.id();
            // A cancel annuls every point whatever its state; stationary points send nothing.
            if (e->type() == QEvent::TouchCancel)
                envoyer(T::annulation, pt.position(), id);
            else if (pt.state() == QEventPoint::Pressed)
                envoyer(T::bas, pt.position(), id);
            else if (pt.state() == QEventPoint::Updated)
                envoyer(T::deplacement, pt.position(), id);
            else if (pt.state() == QEventPoint::Released)
                envoyer(T::haut, pt.position(), id);
        }
        return true;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        EvenementPointeur ev;
        ev.type = T::molette;
        ev.position = Decalage::de(w->position());
        // A notch (120) scrolls 48 logical pixels; touchpads give pixels.
        const QPointF delta =
            !w->pixelDelta().isNull() ? QPointF(w->pixelDelta()) : QPointF(w->angleDelta()) * 0.4;
        // The sign is flipped from Qt's delta: one notch away from the user (angleDelta y 120)
        // gives a defilement y of -48.
        ev.defilement = {-delta.x(), -delta.y()};
        m_vue->pointeur(ev);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        EvenementTouche t;
        t.type = e->type() == QEvent::KeyPress ? EvenementTouche::Type::bas : EvenementTouche::Type::haut;
        t.touche = k->key();
        t.texte = k->text();
        t.modificateurs = k->modifiers();
        t.repetition = k->isAutoRepeat();
        // Keys the view does not take go on to QWindow's own handling.
        if (m_vue->touche(t)) return true;
        return QWindow::event(e);
    }
    case QEvent::InputMethod:
        m_vue->focus().methodeSaisie(*static_cast<QInputMethodEvent*>(e));
        return true;
    case QEvent::InputMethodQuery: {
        auto* q = static_cast<QInputMethodQueryEvent*>(e);
        // Each query bit the event carries, across all 32 bits of the flag, is answered separately
        // by the focus.
        for (int i = 0; i < 32; ++i) {
            const auto bit = Qt::InputMethodQuery(1 << i);
            if (q->queries() & bit) q->setValue(bit, m_vue->focus().requeteSaisie(bit));
        }
        return true;
    }
    default:
        return QWindow::event(e);
    }
}

} // namespace moteur
