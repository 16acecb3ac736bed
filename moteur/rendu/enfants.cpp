/*
 * Gives render boxes their children, one optional child in RenduBoiteEnfant or an ordered list in
 * RenduBoiteEnfants. Every child taken in goes through adopter, and every child dropped, removed
 * or still held at destruction goes through abandonner. The single-child box forwards layout, dry
 * size, intrinsic sizes, baselines, painting and hit testing to its child. Without a child it
 * takes the smallest size its constraints allow, answers 0 for intrinsic sizes and has no
 * baseline. The list paints its children first to last and hit tests them last to first.
 */
#include "moteur/rendu/enfants.h"

#include "moteur/rendu/contexte_peinture.h"
#include "moteur/rendu/resultat_impact.h"

#include <algorithm>
#include <unordered_set>

namespace moteur {

RenduBoiteEnfant::~RenduBoiteEnfant() {
    if (m_enfant) abandonner(m_enfant);
}

void RenduBoiteEnfant::definirEnfant(RenduBoite* e) {
    // Setting the child it already holds does nothing, so that child is neither abandoned nor
    // adopted again.
    if (e == m_enfant) return;
    if (m_enfant) abandonner(m_enfant);
    m_enfant = e;
    if (e) adopter(e);
}

void RenduBoiteEnfant::visiterEnfants(const std::function<void(RenduBoite&)>& f) const {
    if (m_enfant) f(*m_enfant);
}

void RenduBoiteEnfant::executerMiseEnPage() {
    if (!m_enfant) {
        definirTaille(contraintes().plusPetite());
        return;
    }
    // The child is laid out under this box's own constraints and placed at the origin; the box
    // then takes the child's size clamped to its constraints, e.g. a child 120 wide under a
    // maximum width of 100 gives a width of 100.
    m_enfant->mettreEnPage(contraintes(), true);
    m_enfant->donneesParent().decalage = {};
    definirTaille(contraintes().contraindre(m_enfant->taille()));
}

Taille RenduBoiteEnfant::calculerTailleSeche(const Contraintes& c) {
    return m_enfant ? c.contraindre(m_enfant->tailleSeche(c)) : c.plusPetite();
}
double RenduBoiteEnfant::calculerLargeurMin(double h) {
    return m_enfant ? m_enfant->largeurMinIntrinseque(h) : 0;
}
double RenduBoiteEnfant::calculerLargeurMax(double h) {
    return m_enfant ? m_enfant->largeurMaxIntrinseque(h) : 0;
}
double RenduBoiteEnfant::calculerHauteurMin(double l) {
    return m_enfant ? m_enfant->hauteurMinIntrinseque(l) : 0;
}
double RenduBoiteEnfant::calculerHauteurMax(double l) {
    return m_enfant ? m_enfant->hauteurMaxIntrinseque(l) : 0;
}

std::optional<double> RenduBoiteEnfant::calculerLigneDeBase() {
    return m_enfant ? ligneDeBaseEnfant(*m_enfant) : std::nullopt;
}
std::optional<double> RenduBoiteEnfant::calculerLigneDeBaseSeche(const Contraintes& c) {
    return m_enfant ? m_enfant->ligneDeBaseSeche(c) : std::nullopt;
}

void RenduBoiteEnfant::peindreContenu(ContextePeinture& ctx, Decalage d) {
    if (m_enfant) ctx.peindreEnfant(*m_enfant, d + m_enfant->decalage());
}

bool RenduBoiteEnfant::testerEnfants(ResultatImpact& r, Decalage p) {
    if (!m_enfant) return false;
    QTransform t;
    // The point is taken into the child's space through the inverse of transformationEnfant: with
    // a translation of (10, 5), the point (15, 5) is tested at (5, 0). A transform with no inverse
    // gives no hit.
    transformationEnfant(*m_enfant, t);
    bool ok = false;
    const QTransform inv = t.inverted(&ok);
    return ok && m_enfant->testerImpact(r, Decalage::de(inv.map(p.qt())));
}

RenduBoiteEnfants::~RenduBoiteEnfants() {
    for (RenduBoite* e : m_enfants)
        abandonner(e);
}

void RenduBoiteEnfants::retirerEnfant(RenduBoite* e) {
    auto it = std::find(m_enfants.begin(), m_enfants.end(), e);
    if (it == m_enfants.end()) return;
    m_enfants.erase(it);
    abandonner(e);
}

void RenduBoiteEnfants::definirEnfants(const std::vector<RenduBoite*>& enfants) {
    if (enfants == m_enfants) return;
    // Starting from an empty list, every given child is new and is adopted in the given order.
    if (m_enfants.empty()) {
        m_enfants = enfants;
        for (RenduBoite* e : m_enfants)
            adopter(e);
        return;
    }
    // Children missing from the new list are abandoned before the list is replaced.
    std::unordered_set<RenduBoite*> nouveaux(enfants.begin(), enfants.end());
    for (RenduBoite* e : m_enfants)
        if (!nouveaux.count(e)) abandonner(e);
    std::unordered_set<RenduBoite*> anciens(m_enfants.begin(), m_enfants.end());
    // Children kept in another order paint in another order, wherever they are placed.
    std::vector<RenduBoite*> gardesAvant, gardesApres;
    // Only the relative order of the kept children is compared: old [A, B, C] and new [C, A, D]
    // keep [A, C] before and [C, A] after, so a repaint is marked.
    for (RenduBoite* e : m_enfants)
        if (nouveaux.count(e)) gardesAvant.push_back(e);
    for (RenduBoite* e : enfants)
        if (anciens.count(e)) gardesApres.push_back(e);
    if (gardesAvant != gardesApres) marquerPeinture();
    m_enfants = enfants;
    for (RenduBoite* e : m_enfants)
        if (!anciens.count(e)) adopter(e);
    marquerMiseEnPage();
}

void RenduBoiteEnfants::visiterEnfants(const std::function<void(RenduBoite&)>& f) const {
    for (RenduBoite* e : m_enfants)
        f(*e);
}

void RenduBoiteEnfants::peindreContenu(ContextePeinture& ctx, Decalage d) {
    for (RenduBoite* e : m_enfants)
        ctx.peindreEnfant(*e, d + e->decalage());
}

bool RenduBoiteEnfants::testerEnfants(ResultatImpact& r, Decalage p) {
    // Reverse order, so the child painted last, which lies on top, is hit first; the search stops
    // at the first hit, with the point taken into that child's space by its offset.
    for (auto it = m_enfants.rbegin(); it != m_enfants.rend(); ++it)
        if ((*it)->testerImpact(r, p - (*it)->decalage())) return true;
    return false;
}

std::optional<double> RenduBoiteEnfants::premiereLigneDeBase() {
    // Children without a baseline are skipped, so the result comes from the first child in list
    // order that has one.
    for (RenduBoite* e : m_enfants)
        if (auto b = ligneDeBaseEnfant(*e)) return b;
    return std::nullopt;
}

std::optional<double> RenduBoiteEnfants::plusHauteLigneDeBase() {
    std::optional<double> res;
    for (RenduBoite* e : m_enfants)
        if (auto b = ligneDeBaseEnfant(*e)) res = res ? std::min(*res, *b) : *b;
    return res;
}

} // namespace moteur
