// A window showing a view: frames on QWindow::requestUpdate into a backing store, mouse, touch and
// wheel forwarded as pointer events.
#pragma once

#include "moteur/elements/element.h"

#include <QImage>
#include <QWindow>
#include <memory>

class QBackingStore;

namespace moteur {

class Vue;

class Fenetre : public QWindow {
public:
    explicit Fenetre(QWindow* parent = nullptr);
    ~Fenetre() override;
    Vue& vue() { return *m_vue; }
    void monter(PtrElement racine);

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rendre();
    void synchroniserGeometrie();
    std::unique_ptr<QBackingStore> m_stockage;
    std::unique_ptr<Vue> m_vue;
    QImage m_surface;
};

} // namespace moteur
