/*
 * Sets up rows, columns and their flexible children. A Flex creates a RenduFlex with its axis, and
 * mettreAJourRendu copies all five settings onto it. Etendu writes its flex values into the parent
 * data. rangee and colonne fill in a Flex's spacing and alignments in one call.
 */
#include "moteur/elements/flex.h"

#include "moteur/rendu/rendu.h"

namespace moteur {

std::unique_ptr<RenduBoite> Flex::creerRendu() const {
    return std::make_unique<RenduFlex>(axe);
}

void Flex::mettreAJourRendu(RenduBoite& r) const {
    auto& f = static_cast<RenduFlex&>(r);
    f.definirAxe(axe);
    f.definirAlignementPrincipal(principal);
    f.definirTailleAxePrincipal(tailleAxe);
    f.definirAlignementTransversal(transversal);
    f.definirEspacement(espacement);
}

bool Etendu::appliquer(DonneesParent& d) const {
    // The first change is computed before the OR, so both fields are always written; the result is
    // true if either differed.
    const bool a = changer(d.flex, flex);
    return changer(d.flexSerre, serre) || a;
}

namespace {
std::shared_ptr<const Flex> flex(Axe axe, Enfants enfants, double e, AlignementTransversal t,
                                 AlignementPrincipal p, TailleAxePrincipal taille) {
    auto f = std::make_shared<Flex>(axe, std::move(enfants));
    f->espacement = e;
    f->transversal = t;
    f->principal = p;
    f->tailleAxe = taille;
    return f;
}
} // namespace

std::shared_ptr<const Flex> rangee(Enfants e, double esp, AlignementTransversal t, AlignementPrincipal p,
                                   TailleAxePrincipal ta) {
    return flex(Axe::horizontal, std::move(e), esp, t, p, ta);
}
std::shared_ptr<const Flex> colonne(Enfants e, double esp, AlignementTransversal t, AlignementPrincipal p,
                                    TailleAxePrincipal ta) {
    return flex(Axe::vertical, std::move(e), esp, t, p, ta);
}

} // namespace moteur
