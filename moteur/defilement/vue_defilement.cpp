#include "moteur/defilement/vue_defilement.h"

#include "moteur/defilement/controleur.h"
#include "moteur/rendu/contexte_peinture.h"
#include "moteur/rendu/couverture_opaque.h"
#include "moteur/rendu/peinture_selon_taille.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace moteur {

RenduVueDefilement::RenduVueDefilement(Axe axe, std::shared_ptr<ControleurDefilement> c) : m_axe(axe) {
    definirControleur(std::move(c));
}

RenduVueDefilement::~RenduVueDefilement() {
    if (m_controleur) m_controleur->surChangement = nullptr;
    for (ContenuParesseux* c : m_paresseux)
        c->oublierVue();
}

void RenduVueDefilement::inscrire(ContenuParesseux* c) {
    if (std::find(m_paresseux.begin(), m_paresseux.end(), c) == m_paresseux.end()) m_paresseux.push_back(c);
}

void RenduVueDefilement::desinscrire(ContenuParesseux* c) {
    std::erase(m_paresseux, c);
}

QRectF RenduVueDefilement::zoneVue() const {
    const Contraintes& c = contraintes();
    constexpr double loin = 1e7;
    const auto cote = [&](double max, double actuelle) {
        if (std::isfinite(max)) return max;
        return aUneTaille() ? actuelle : loin;
    };
    return {0, 0, cote(c.maxLargeur, taille().largeur), cote(c.maxHauteur, taille().hauteur)};
}

void RenduVueDefilement::definirControleur(std::shared_ptr<ControleurDefilement> c) {
    if (c == m_controleur) return;
    if (m_controleur) m_controleur->surChangement = nullptr;
    m_controleur = std::move(c);
    // Scrolling moves the painting only: no layout, unless lazy content must build what comes into view.
    if (m_controleur)
        m_controleur->surChangement = [this] {
            marquerPeinture();
            for (ContenuParesseux* c : std::vector<ContenuParesseux*>(m_paresseux))
                if (!c->couvreLaVue()) dynamic_cast<RenduBoite&>(*c).marquerMiseEnPage();
        };
    marquerMiseEnPage();
}

Contraintes RenduVueDefilement::pourEnfant(const Contraintes& c) const {
    if (m_axe == Axe::vertical)
        return {c.minLargeur, c.maxLargeur, m_auMoinsLaVue && c.hauteurBornee() ? c.maxHauteur : 0, infini};
    return {m_auMoinsLaVue && c.largeurBornee() ? c.maxLargeur : 0, infini, c.minHauteur, c.maxHauteur};
}

void RenduVueDefilement::executerMiseEnPage() {
    placerContenu();
    // Content that starts or stops overflowing is clipped or no longer: what it paints past the box (a
    // shadow over the edge) shows or goes though no child moved or changed.
    if (changer(m_debordait, deborde())) marquerPeinture();
}

void RenduVueDefilement::placerContenu() {
    const Contraintes& c = contraintes();
    if (!m_enfant) {
        definirTaille(c.plusPetite());
        return;
    }
    const double avant = m_controleur ? m_controleur->position() : 0;
    // Content that shrank takes the position back within what it still reaches.
    const auto borner = [&] {
        definirTaille(c.contraindre(m_enfant->taille()));
        const double depassement = m_axe == Axe::vertical ? m_enfant->taille().hauteur - taille().hauteur
                                                          : m_enfant->taille().largeur - taille().largeur;
        if (m_controleur) m_controleur->definirMaximum(depassement);
    };
    m_enfant->mettreEnPage(pourEnfant(c), true);
    borner();
    // Lazy content placed itself from where it lay at the last layout: once every offset is known, what
    // it built must still cover what shows (a few passes at most, each building what was missing).
    for (int passe = 0; passe < 3; ++passe) {
        bool encore = false;
        for (ContenuParesseux* p : std::vector<ContenuParesseux*>(m_paresseux))
            if (!p->couvreLaVue()) {
                dynamic_cast<RenduBoite&>(*p).marquerMiseEnPage();
                encore = true;
            }
        if (!encore) break;
        m_enfant->mettreEnPage(pourEnfant(c), true);
        borner();
    }
    // A position taken back moves the whole content, as a scroll does: painted again.
    if (m_controleur && m_controleur->position() != avant) marquerPeinture();
}

Taille RenduVueDefilement::calculerTailleSeche(const Contraintes& c) {
    return m_enfant ? c.contraindre(m_enfant->tailleSeche(pourEnfant(c))) : c.plusPetite();
}

double RenduVueDefilement::calculerLargeurMin(double h) {
    return m_enfant ? m_enfant->largeurMinIntrinseque(m_axe == Axe::vertical ? infini : h) : 0;
}
double RenduVueDefilement::calculerLargeurMax(double h) {
    return m_enfant ? m_enfant->largeurMaxIntrinseque(m_axe == Axe::vertical ? infini : h) : 0;
}
double RenduVueDefilement::calculerHauteurMin(double l) {
    return m_enfant ? m_enfant->hauteurMinIntrinseque(m_axe == Axe::horizontal ? infini : l) : 0;
}
double RenduVueDefilement::calculerHauteurMax(double l) {
    return m_enfant ? m_enfant->hauteurMaxIntrinseque(m_axe == Axe::horizontal ? infini : l) : 0;
}

Decalage RenduVueDefilement::decalageEnfant() const {
    const double p = m_controleur ? m_controleur->position() : 0;
    return m_axe == Axe::vertical ? Decalage{0, -p} : Decalage{-p, 0};
}

void RenduVueDefilement::transformationEnfant(const RenduBoite&, QTransform& t) const {
    t = QTransform::fromTranslate(decalageEnfant().dx, decalageEnfant().dy);
}

bool RenduVueDefilement::deborde() const {
    if (!m_enfant || !aUneTaille()) return false;
    const Taille te = m_enfant->taille();
    return te.largeur > taille().largeur || te.hauteur > taille().hauteur;
}

void RenduVueDefilement::peindreContenu(ContextePeinture& ctx, Decalage d) {
    if (!m_enfant) return;
    if (!deborde()) {
        ctx.peindreEnfant(*m_enfant, d + decalageEnfant());
        return;
    }
    QPainterPath clip;
    clip.addRect(Rect::de(d, taille()).qt());
    ctx.avecDecoupe(clip, [&] { ctx.peindreEnfant(*m_enfant, d + decalageEnfant()); });
}

namespace {
// Clipped by its size, moved by its position (which marks it): a layout that keeps its size repaints
// only what changed in its content.
[[maybe_unused]] const bool vueSelonTaille = declarerPeintSelonTaille(typeid(RenduVueDefilement));
// Its content where the position puts it (`transformationEnfant`), clipped to its box.
[[maybe_unused]] const bool vuePassage = declarerPassage(typeid(RenduVueDefilement));
} // namespace

} // namespace moteur
