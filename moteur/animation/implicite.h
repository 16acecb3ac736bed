// Implicit tweens: `Anime` shows its child translated, scaled about its centre, faded and on a
// background colour; rebuilt with new targets, it animates from the values it shows to the new
// ones over `duree` along `courbe` (a duration of zero jumps).
#pragma once

#include "moteur/animation/courbes.h"
#include "moteur/base/couleur.h"
#include "moteur/elements/composants.h"
#include "moteur/elements/noeud_rendu.h"
#include "moteur/rendu/enfants.h"

#include <optional>

namespace moteur {

struct ValeursAnimees {
    Decalage translation;
    double echelle = 1;
    double opacite = 1;
    std::optional<Couleur> couleur; // background; none paints nothing
    bool operator==(const ValeursAnimees&) const = default;
    // The values a fraction `t` of the way from `a` to `b` (colours per channel, premultiplied-free).
    static ValeursAnimees interpoler(const ValeursAnimees& a, const ValeursAnimees& b, double t);
};

class Anime : public ElementAvecEtat {
public:
    Anime(ValeursAnimees cibles, Duree duree, PtrElement enfant, Courbe courbe = courbes::lineaire,
          Cle cle = {})
        : ElementAvecEtat(std::move(cle)), cibles(cibles), duree(duree), courbe(courbe),
          enfant(std::move(enfant)) {}
    std::unique_ptr<State> creerEtat() const override;
    ValeursAnimees cibles;
    Duree duree;
    Courbe courbe;
    PtrElement enfant;
};

// Translation, then scale about the box's centre, of painting and hit testing.
class RenduTranslationEchelle : public RenduBoiteEnfant {
public:
    void definir(Decalage translation, double echelle);
    QTransform effective() const;
    void transformationEnfant(const RenduBoite& enfant, QTransform& t) const override;
    bool testerImpact(ResultatImpact& r, Decalage p) override;

protected:
    void peindreContenu(ContextePeinture& ctx, Decalage d) override;

private:
    Decalage m_translation;
    double m_echelle = 1;
};

class TranslationEchelle : public ElementRenduEnfant {
public:
    TranslationEchelle(Decalage translation, double echelle, PtrElement enfant, Cle cle = {})
        : ElementRenduEnfant(std::move(enfant), std::move(cle)), translation(translation), echelle(echelle) {}
    std::unique_ptr<RenduBoite> creerRendu() const override;
    void mettreAJourRendu(RenduBoite& r) const override;
    Decalage translation;
    double echelle;
};

} // namespace moteur
