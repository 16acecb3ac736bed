// A window showing a view: frames on QWindow::requestUpdate into a backing store, mouse, touch and
// wheel forwarded as pointer events.
#pragma once

#include "moteur/elements/element.h"

#include <QImage>
#include <QWindow>
#include <functional>
#include <memory>

class QBackingStore;

namespace moteur {

class Vue;
class Accessibilite;

class Fenetre : public QWindow {
public:
    explicit Fenetre(QWindow* parent = nullptr);
    ~Fenetre() override;
    Vue& vue() { return *m_vue; }
    void monter(PtrElement racine);

    // Runs a frame now into the window's image without showing it (a hidden window is not
    // exposed, so it gets no frame otherwise): the first frame exists before the window appears.
    void rendreHorsEcran();
    // Makes the frame's image at the window's size now, filled with the view's background, so that
    // its memory is ready before the first frame is painted (a frame makes it itself otherwise).
    void preparerSurface();
    // The last frame, in device pixels.
    const QImage& derniereImage() const { return m_surface; }
    // Told after every frame produced, shown or not.
    std::function<void()> surImage;

    void definirPleinEcran(bool actif);
    bool pleinEcran() const { return windowStates() & Qt::WindowFullScreen; }

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rendre();
    void synchroniserGeometrie();
    std::unique_ptr<QBackingStore> m_stockage;
    std::unique_ptr<Vue> m_vue;
    std::unique_ptr<Accessibilite> m_accessibilite; // the view's semantics, for assistive tools
    QImage m_surface;
};

} // namespace moteur
