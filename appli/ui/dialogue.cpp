/*
 * Builds the modal dialog card and the pieces that stack dialogs. routeDeDialogue wraps the
 * caller's content in a Dialogue, or in a CarteVivante that rebuilds it from a TexteVivant, puts
 * that in a PileDialogue and hands it to the modal route with a barrier. Each PileDialogue state
 * adds its address to the RegistreDialogues of its state container when it is initialised and
 * removes it when it is released. The registry gathers the resulting notices into one microtask.
 * Every PileDialogue draws a Voile under its card, but only the first one in the registry colours
 * it, and the colour gets darker as more dialogs open.
 */
#include "ui/dialogue.h"

#include "ui/accroche.h"
#include "ui/boite.h"
#include "ui/icone.h"
#include "ui/texte.h"

#include "theme/jetons.h"
#include "theme/jetons_tons.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/texte.h"
#include "moteur/etat/conteneur.h"
#include "moteur/execution/microtaches.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/modales.h"
#include "moteur/navigation/portee_etat.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using moteur::cree;
using moteur::PtrElement;

// Two shadows, each moved down by its y offset and shrunk by its negative spread.
const std::vector<moteur::OmbreBoite> ombreXl = {
    {Couleurs::ombre.rgba(), {0, 20}, jetons::flouCss(25), -5},
    {Couleurs::ombre.rgba(), {0, 8}, jetons::flouCss(10), -6},
};

void TexteVivant::definir(std::string valeur) {
    // An equal value emits nothing, so listeners hear only of real changes; the emitted 0 carries
    // no meaning.
    if (valeur == m_valeur) return;
    m_valeur = std::move(valeur);
    m_changements.emettre(0);
}

moteur::Abonnement TexteVivant::ecouter(std::function<void()> f) {
    return m_changements.ecouter([f = std::move(f)](const int&) { f(); });
}

double Dialogue::largeur(double largeurEcran, bool large) {
    // A screen 400 wide gives 376; one 1000 wide gives 440, or 720 when large; a screen narrower
    // than 24 gives 0.
    return std::clamp(largeurEcran - 24, 0.0, large ? 720.0 : 440.0);
}

PtrElement Dialogue::construire(moteur::Contexte& ctx) const {
    const moteur::Media media = moteur::DonneesMedia::de(ctx);
    const double w = largeur(media.taille.largeur, large);
    // The card leaves 24 of the screen height free, and its cap never goes below zero.
    const double hMax = std::max(0.0, media.taille.hauteur - 24);

    moteur::Enfants blocTitre{texte(titre, {.style = jetons::texte({24, 30}, {.titre = true})})};
    if (description) {
        blocTitre.push_back(cree<moteur::BoiteTaillee>(std::nullopt, 4.0));
        blocTitre.push_back(
            texte(*description, {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})}));
    }
    // The route is held weakly so that the close button's closure does not keep it alive; outside
    // any route, or once the route is gone, a tap does nothing.
    std::weak_ptr<moteur::Route> route;
    if (auto* r = moteur::Route::de(ctx)) route = r->shared_from_this();
    auto fermer = [route] {
        if (auto r = route.lock()) r->demanderFermeture();
    };
    auto entete =
        moteur::rangee({cree<moteur::Etendu>(moteur::colonne(
                            std::move(blocTitre), 0, moteur::AlignementTransversal::debut,
                            moteur::AlignementPrincipal::debut, moteur::TailleAxePrincipal::min)),
                        cree<moteur::BoiteTaillee>(12.0, std::nullopt), cree<kit::BoutonFermer>(fermer)},
                       0, moteur::AlignementTransversal::debut);
    // With no content, a zero-size box keeps the column's shape the same.
    auto corps = moteur::colonne({entete, cree<moteur::BoiteTaillee>(std::nullopt, 12.0),
                                  contenu ? contenu : cree<moteur::BoiteTaillee>(0.0, 0.0)},
                                 0, moteur::AlignementTransversal::etirer, moteur::AlignementPrincipal::debut,
                                 moteur::TailleAxePrincipal::min);
    // The whole inside (padding and gaps included) takes drags and the wheel, not only its content.
    auto defile = cree<moteur::DefilementSimple>(cree<moteur::Ecouteur>(
        nullptr, moteur::Comportement::opaque,
        cree<moteur::Rembourrage>(moteur::Marges::toutes(20),
                                  cree<moteur::StyleTexteDefaut>(jetons::texte(jetons::t16), corps))));

    moteur::DecorationBoite d;
    d.couleur = Couleurs::fond.rgba();
    d.rayons = moteur::Rayons::tous(20);
    d.ombres = ombreXl;
    moteur::Contraintes c;
    // The width is fixed to the computed one and the height is capped at hMax, so longer content
    // scrolls inside the card.
    c.minLargeur = c.maxLargeur = w;
    c.maxHauteur = hMax;
    return cree<kit::Milieu>(boite({.decoration = d, .contraintes = c, .enfant = defile}));
}

namespace kit {

namespace {

// The card rebuilt with the current value of a live description; the content keeps its state.
class CarteVivante : public moteur::ElementAvecEtat {
public:
    CarteVivante(std::string titre, std::shared_ptr<TexteVivant> description, bool large, PtrElement contenu)
        : titre(std::move(titre)), description(std::move(description)), large(large),
          contenu(std::move(contenu)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    std::string titre;
    std::shared_ptr<TexteVivant> description;
    bool large;
    PtrElement contenu;
};

class EtatCarteVivante : public moteur::StateDe<CarteVivante> {
public:
    void initialiser() override { suivre(); }
    void elementMisAJour(const moteur::Element& ancien) override {
        // Compares the shared pointers, not the texts: a new TexteVivant is followed, and the same
        // one is left alone.
        if (static_cast<const CarteVivante&>(ancien).description != element().description) suivre();
    }
    // Cancelled here because the callback holds this state's address.
    void liberer() override { m_ecoute.annuler(); }
    PtrElement construire(moteur::Contexte&) override {
        const CarteVivante& e = element();
        // The description's current value is read at each build.
        return cree<Dialogue>(e.titre, e.description->valeur(), e.large, e.contenu);
    }

private:
    void suivre() {
        m_ecoute = element().description->ecouter([this] { modifier(); });
    }
    moteur::Abonnement m_ecoute;
};

std::unique_ptr<moteur::State> CarteVivante::creerEtat() const {
    return std::make_unique<EtatCarteVivante>();
}

// The scrim: painted over the whole area by the oldest open dialog only.
class Voile : public moteur::ElementAvecEtat {
public:
    Voile(const void* pile, std::shared_ptr<RegistreDialogues> registre) : pile(pile), registre(std::move(registre)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    const void* pile;
    std::shared_ptr<RegistreDialogues> registre;
};

class EtatVoile : public moteur::StateDe<Voile> {
public:
    void initialiser() override {
        m_ecoute = element().registre->ecouter([this] { modifier(); });
    }
    void liberer() override { m_ecoute.annuler(); }
    PtrElement construire(moteur::Contexte&) override {
        const auto& ouverts = element().registre->ouverts();
        moteur::DecorationBoite d;
        // Only the first-registered dialog paints. With two open, the older one paints at opacity
        // 0.75 (alpha lround(191.25) = 191), and the newer one leaves its decoration at the
        // default.
        if (!ouverts.empty() && ouverts.front() == element().pile) {
            const double o = RegistreDialogues::opaciteVoile(ouverts.size());
            // The alpha goes in the top byte, above a fixed RGB value: one dialog gives 0.5 × 255
            // = 127.5, which rounds to 128.
            d.couleur = moteur::Couleur((uint32_t(std::lround(o * 255)) << 24) | 0x10204F);
        }
        return cree<moteur::BoiteDecoree>(d, cree<moteur::Remplisseur>());
    }

private:
    moteur::Abonnement m_ecoute;
};

std::unique_ptr<moteur::State> Voile::creerEtat() const {
    return std::make_unique<EtatVoile>();
}

class EtatPileDialogue : public moteur::StateDe<PileDialogue> {
public:
    // Listed in the registry of its container, and taken out of that same one when it goes.
    void initialiser() override {
        m_registre = RegistreDialogues::de(contexte());
        m_registre->ajouter(this);
    }
    void liberer() override { m_registre->retirer(this); }
    PtrElement construire(moteur::Contexte&) override {
        // The scrim gets this state's address, the same one registered in initialiser, and it is
        // listed before the card so that the card paints above it.
        auto voile = cree<moteur::Ecouteur>(nullptr, moteur::Comportement::ignorer, cree<Voile>(this, m_registre));
        return cree<moteur::Pile>(moteur::Enfants{voile, element().carte}, moteur::Alignement::hautGauche(),
                                  moteur::AjustementPile::etendre);
    }

private:
    std::shared_ptr<RegistreDialogues> m_registre;
};

const moteur::Fournisseur<std::shared_ptr<RegistreDialogues>>
    registreDialoguesProvider([](moteur::Ref) { return std::make_shared<RegistreDialogues>(); });

} // namespace

std::unique_ptr<moteur::State> PileDialogue::creerEtat() const {
    return std::make_unique<EtatPileDialogue>();
}

std::shared_ptr<RegistreDialogues> RegistreDialogues::de(moteur::Contexte& ctx) {
    try {
        // A logic_error while finding or reading the container sends the dialog to the process's
        // registry.
        return moteur::PorteeEtat::de(ctx).lire(registreDialoguesProvider);
    } catch (const std::logic_error&) {
        return duProcessus().shared_from_this();
    }
}

RegistreDialogues& RegistreDialogues::duProcessus() {
    // Allocated once and never freed, so the registry outlives static destruction. Owning it
    // through a shared_ptr is what lets de call shared_from_this on it.
    static auto* const r = new std::shared_ptr<RegistreDialogues>(std::make_shared<RegistreDialogues>()); // never destroyed
    return **r;
}

void RegistreDialogues::ajouter(const void* pile) {
    // There is no duplicate check: the same pile added twice is listed twice, and retirer then
    // removes both entries.
    m_ouverts.push_back(pile);
    annoncer();
}

void RegistreDialogues::retirer(const void* pile) {
    // Removes every equal entry; an unknown pile changes nothing but still announces.
    std::erase(m_ouverts, pile);
    annoncer();
}

moteur::Abonnement RegistreDialogues::ecouter(std::function<void()> f) {
    return m_changements.ecouter([f = std::move(f)](const int&) { f(); });
}

void RegistreDialogues::annoncer() {
    // Changes made before the microtask runs share one announcement, so opening and closing a
    // dialog in the same turn tells the listeners once.
    if (m_annonce) return;
    m_annonce = true;
    // A registry gone with its container by then is not touched.
    moteur::microtaches::planifier([faible = weak_from_this()] {
        const auto r = faible.lock();
        if (!r) return;
        // Cleared before emitting, so a change made by a listener schedules a new announcement.
        r->m_annonce = false;
        r->m_changements.emettre(0);
    });
}

double RegistreDialogues::opaciteVoile(size_t n) {
    // Computes 2^−n through ldexp: one dialog gives 0.5, two give 0.75, three give 0.875. n is
    // capped at 60, where the result is already 1 in double precision.
    return n == 0 ? 0 : 1 - std::ldexp(1.0, -int(std::min<size_t>(n, 60)));
}

std::shared_ptr<moteur::Route> routeDeDialogue(ContenuDialogue contenu, std::string titre,
                                               OptionsDialogue o) {
    auto page = [contenu = std::move(contenu), titre = std::move(titre),
                 o = std::move(o)](moteur::Contexte&) -> PtrElement {
        // The content is built through a Constructeur so that it gets a context inside the dialog,
        // from which fermerDialogue can find the route.
        PtrElement c = cree<moteur::Constructeur>(contenu);
        // A live description takes precedence over the fixed one, which is then ignored.
        PtrElement carte = o.descriptionVivante
                               ? PtrElement(cree<CarteVivante>(titre, o.descriptionVivante, o.large, c))
                               : PtrElement(cree<Dialogue>(titre, o.description, o.large, c));
        return cree<PileDialogue>(carte);
    };
    // A transparent barrier that swallows taps: a tap outside the card does nothing.
    return moteur::routeDialogue(std::move(page), moteur::Barriere{});
}

PtrElement BoutonFermer::construire(moteur::Contexte&) const {
    // The same callback serves the tap and the assistive press, so both do the same thing.
    return moteur::Semantique::bouton(
        "Fermer",
        moteur::tape(boite({.alignement = moteur::Alignement::centre(),
                            .decoration = moteur::DecorationBoite{.couleur = Couleurs::blanc.rgba(),
                                                                  .forme = moteur::Forme::cercle},
                            .largeur = 44,
                            .hauteur = 44,
                            .enfant = cree<Icone>(R"(<path d="M18 6 6 18"/><path d="m6 6 12 12"/>)", 20,
                                                  std::nullopt, Couleurs::encre)}),
                     surTape),
        surTape);
}

} // namespace kit
