/*
 * Builds the owner sign-in page: a blue greeting header and, below it, a form with number and
 * password fields, an optional error, the sign-in button, a forgotten-password link, a note on
 * creating a restaurant and a back button, all in one scrolling column. A sign-in goes through the
 * notifier of patronProvider, whose optional string result becomes the error shown, none meaning
 * no message. The Occupation member tracks a running sign-in, and the build reads it to leave the
 * button without an action meanwhile. The forgotten-password link opens the owner portal through
 * the platform services' link opener.
 */
#include "patron/connexion_patron.h"

#include "etat/patron.h"
#include "etat/plateforme.h"
#include "noyau/adresses.h"
#include "patron/kit/elements.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/petits_elements.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QUrl>

using namespace moteur;
namespace P = CouleursPatron;

namespace {

// Width cap for both the header content and the form, so they stay a readable column on wide
// screens.
constexpr double kLargeurMax = 448;

// The forgotten-password page of the owner portal; whether it opened is not told.
QCoro::Task<> ouvrirMotDePasseOublie(std::shared_ptr<const ServicesPlateforme> services) {
    // Without a link opener from the platform, the tap does nothing.
    if (!services->liens) co_return;
    // Any std::exception from opening the link is swallowed, so a failed open leaves the page as
    // it was.
    try {
        co_await services->liens->ouvrir(QUrl(QString::fromStdString(urlPortailPatron() + "/mot-de-passe")));
    } catch (const std::exception&) {
    }
}

// Puts the content at the top centre, no wider than kLargeurMax, with unbounded height.
PtrElement centre(PtrElement contenu) {
    return cree<Aligner>(Alignement::hautCentre(), cree<BoiteContrainte>(Contraintes{0, kLargeurMax, 0, infini}, contenu),
                         std::nullopt, 1.0);
}

class EtatConnexion : public StateDe<ConnexionPatron> {
public:
    // The number field starts holding the text "+229 ".
    ControleurTexte telephone{"+229 "};
    ControleurTexte motDePasse;
    // Message shown above the button; cleared when an attempt starts, then set to that attempt's
    // result.
    std::optional<std::string> erreur;
    Occupation occupation{*this};

    // The button and the password's Enter: one sign-in at a time, texts sent as typed.
    void envoyer() {
        occupation.lancer([this]() -> moteur::TacheLiee {
            // The guard is checked after the await: if the state is gone by then, the result is
            // dropped rather than written into a disposed state.
            const Garde g = garde();
            // The previous error is removed before waiting, so a stale message does not stay on
            // screen during the new attempt.
            modifier([&] { erreur.reset(); });
            Conteneur& conteneur = PorteeEtat::de(contexte());
            const std::optional<std::string> resultat =
                co_await conteneur.notifier(patronProvider).connecter(telephone.texte(), motDePasse.texte());
            if (!g) co_return;
            modifier([&] { erreur = resultat; });
        });
    }

    PtrElement construire(Contexte& ctx) override {
        const Media media = DonneesMedia::de(ctx);
        // The top padding is 32 plus the screen's top inset, so the header content clears whatever
        // covers the top edge.
        PtrElement entete = boite(
            {.remplissage = Marges{24, media.remplissage.haut + 32, 24, 28},
             .couleur = P::bleu.rgba(),
             .enfant = centre(colonne(
                 {cree<patron::MarquePatron>("Espace patron"), espaceVertical(20),
                  texte("Bonjour !", {.style = jetons::texte(jetons::t30, {.couleur = P::blanc, .titre = true})}),
                  espaceVertical(6),
                  texte("Connectez-vous pour suivre votre restaurant, même à distance.",
                        {.style = jetons::texte(jetons::t16, {.couleur = P::blanc})})},
                 0, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min))});

        // Read once per build: while a sign-in runs, the button gets an empty onTap, and the next
        // build after it ends gives it back envoyer.
        const bool occupe = occupation.active();
        Enfants formulaire{
            cree<Champ>(ChampsChamp{.libelle = "Numéro WhatsApp",
                                    .controleur = &telephone,
                                    .indication = "+229 01 97 12 34 56",
                                    .clavier = TypeClavier::telephone},
                        Cle("telephone")),
            espaceVertical(12),
            cree<Champ>(ChampsChamp{.libelle = "Mot de passe",
                                    .controleur = &motDePasse,
                                    .masque = true,
                                    .onValide = [this](const std::string&) { envoyer(); }},
                        Cle("mot-de-passe")),
            espaceVertical(16)};
        // The error and its spacing are added only when there is a message, so the form is shorter
        // without one.
        if (erreur) {
            formulaire.push_back(cree<patron::ErreurPatron>(*erreur, nullptr, Cle("erreur")));
            formulaire.push_back(espaceVertical(16));
        }
        formulaire.push_back(cree<Bouton>(ChampsBouton{.libelle = "Me connecter",
                                                       .pleineLargeur = true,
                                                       .onTap = occupe ? std::function<void()>() : [this] { envoyer(); }},
                                          Cle("me-connecter")));
        formulaire.push_back(espaceVertical(16));
        // The services pointer is captured by value in the tap, and the task takes its own copy,
        // so they outlive the build that made them.
        auto services = PorteeEtat::de(ctx).lire(plateformeProvider);
        formulaire.push_back(cree<Centrer>(
            Semantique::bouton(
                {},
                tape(cree<Rembourrage>(Marges::symetriques(8, 10),
                                       texte("Mot de passe oublié ?",
                                             {.style = jetons::texte(jetons::t(15, 20),
                                                                     {.couleur = P::bleu, .graisse = 800})})),
                     [services] { lancer(ouvrirMotDePasseOublie(services)); })),
            Cle("mot-de-passe-oublie")));
        formulaire.push_back(espaceVertical(8));
        formulaire.push_back(cree<Texte>(
            SpanTexte(QString(), jetons::texte(jetons::t(14, 20), {.couleur = P::attenue}),
                      {SpanTexte(QStringLiteral("Pas encore de compte ? Créez votre restaurant sur ")),
                       SpanTexte(QString::fromStdString(adressePublique()),
                                 jetons::texte(jetons::t(14, 20), {.couleur = P::bleu, .graisse = 800}))}),
            ChampsTexte{.alignement = AlignementTexte::centre}));
        formulaire.push_back(espaceVertical(24));
        // Going back is left to the revenir callback the element was given.
        formulaire.push_back(cree<Bouton>(ChampsBouton{.libelle = "Revenir à l’appli du restaurant",
                                                       .variante = Variante::secondaire,
                                                       .pleineLargeur = true,
                                                       .onTap = element().revenir},
                                          Cle("revenir")));

        // The bottom padding is 32 plus the screen's bottom inset, so the last button is not
        // hidden under it.
        auto defile = std::make_shared<DefilementSimple>(colonne(
            {entete, cree<BandeBx>(10),
             cree<Rembourrage>(Marges{16, 24, 16, 32 + media.remplissage.bas},
                               centre(colonne(std::move(formulaire), 0, AlignementTransversal::etirer,
                                              AlignementPrincipal::debut, TailleAxePrincipal::min)))},
            0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min));
        defile->auMoinsLaVue = true;
        return boite({.couleur = Couleurs::fond.rgba(), .enfant = defile});
    }
};

} // namespace

// Each new state starts with the number prefilled, an empty password and no error.
std::unique_ptr<State> ConnexionPatron::creerEtat() const {
    return std::make_unique<EtatConnexion>();
}
