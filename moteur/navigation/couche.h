// A cached layer for the page under routes: while `active`, its child's painting is kept in an image
// in the surface's device pixels and copied back on the frames where the child did not change (a
// route opens, fades or closes above it); a change of the child repaints the whole image. Once
// inactive, an opaque image still serves until the child changes; one that is blended is dropped.
#pragma once

#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/enfants.h"

#include <QImage>
#include <QTransform>

namespace moteur {

class RenduCouche : public RenduBoiteEnfant {
public:
    void definirActive(bool a);
    bool active() const { return m_active; }
    // How many times the child was painted into the image (for tests).
    int nombreRemplissages() const { return m_remplissages; }

protected:
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;
    void oublierCaches() override { m_valide = false; }

private:
    bool m_active = false;
    bool m_valide = false;
    QImage m_image;
    // What the image holds since its last fill: the bounds of its painted (not transparent) pixels,
    // and whether every pixel there is opaque. Only that part is copied back.
    QRect m_contenu;
    bool m_opaque = false;
    QTransform m_transformation;
    int m_remplissages = 0;
};

class Couche : public ElementRenduEnfant {
public:
    Couche(bool active, PtrElement enfant, Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), active(active) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    bool active;
};

} // namespace moteur
