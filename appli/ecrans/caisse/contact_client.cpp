/*
 * Builds the register's contact block for a takeaway customer: name and phone line, a hint, a call
 * button and a WhatsApp button, plus a messages button when a handler is given. Both links go
 * through the platform's link opener in a detached task; when a link cannot be opened, an error
 * announcement repeats the number so it can be dialed by hand. The same file draws the selectable
 * white card used by the register's lists.
 */
#include "ecrans/caisse/contact_client.h"

#include "ecrans/caisse/elements_caisse.h"
#include "etat/annonces.h"
#include "etat/plateforme.h"
#include "noyau/chemins.h"
#include "noyau/textes.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/icone.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"

#include <QString>
#include <QUrl>

using namespace moteur;

namespace {

// SVG path data handed to Icone.
constexpr const char* iconeTelephone =
    R"(<path d="M5 4h4l2 5-2.5 1.5a11 11 0 0 0 5 5L15 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2"/>)";
constexpr const char* iconeBulle = R"(<path d="M4 5h16v11H9l-5 4z"/>)";

QCoro::Task<> ouvrir(Annonces annonces, std::shared_ptr<OuvreurLiens> liens, std::string lien, std::string echec) {
    bool ouvert = false;
    try {
        // Short-circuits: with no opener or an empty link, nothing is awaited and the result is
        // false; an exception from the opener also counts as not opened.
        ouvert = liens && !lien.empty() && co_await liens->ouvrir(QUrl(QString::fromStdString(lien)));
    } catch (...) {
        ouvert = false;
    }
    if (!ouvert) annonces.erreur(echec);
}

} // namespace


PtrElement ContactClient::construire(Contexte& ctx) const {
    // The opener and the announcements are read once here and captured by value, so the callbacks
    // keep them after this build.
    std::shared_ptr<OuvreurLiens> liens = PorteeEtat::de(ctx).lire(plateformeProvider)->liens;
    const Annonces annonces = annoncesDe(ctx);
    const std::string numero = telephone;
    const std::string appel = lienAppel(telephone);
    // The WhatsApp link carries a prefilled confirmation built from the venue, first name and
    // reference.
    const std::string discussion = lienWhatsApp(telephone, messageConfirmation(etablissement, prenom, reference));
    Enfants enfants{
        // The name and the hint lie one under the other, with no gap.
        colonne(Enfants{::texte((prenom.empty() ? "Client" : prenom) + " · " + telephone,
                                {.style = jetons::texte(jetons::t16, {.graisse = 800})}),
                        ::texte(aConfirmer ? "À confirmer avec le client avant de préparer."
                                           : "Un doute sur la commande ? Joignez le client avant de préparer.",
                                {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600})})},
                0, AlignementTransversal::etirer),
        cree<Grille>(2, 8,
                     Enfants{cree<Bouton>(ChampsBouton{.libelle = "Appeler",
                                                       .variante = Variante::secondaire,
                                                       .icone = cree<Icone>(iconeTelephone, 20, std::nullopt, Couleurs::encre),
                                                       .pleineLargeur = true,
                                                       .onTap =
                                                           [annonces, liens, appel, numero] {
                                                               // Runs detached, so the tap returns at once and any
                                                               // failure is reported later as an announcement.
                                                               lancer(ouvrir(annonces, liens, appel,
                                                                             "Cet appareil ne peut pas appeler. Numéro : " +
                                                                                 numero));
                                                           }},
                                          Cle("appeler")),
                             cree<Bouton>(ChampsBouton{.libelle = "WhatsApp",
                                                       .variante = Variante::secondaire,
                                                       .pleineLargeur = true,
                                                       .onTap =
                                                           [annonces, liens, discussion, numero] {
                                                               lancer(ouvrir(annonces, liens, discussion,
                                                                             std::string(textes::whatsappIndisponible) + " Numéro : " +
                                                                                 numero));
                                                           }},
                                          Cle("whatsapp"))})};
    // With 3 unread, the label is "Messages (3 à lire)" in the main variant; with none, it is
    // "Messages" in the secondary one.
    if (onMessages)
        enfants.push_back(cree<Bouton>(
            ChampsBouton{.libelle = messagesALire > 0 ? "Messages (" + std::to_string(messagesALire) + " à lire)"
                                                      : "Messages",
                         .variante = messagesALire > 0 ? Variante::principal : Variante::secondaire,
                         .icone = cree<Icone>(iconeBulle, 20, std::nullopt, Couleurs::encre),
                         .pleineLargeur = true,
                         .onTap = onMessages},
            Cle("messages-client")));
    return boite({.remplissage = Marges::toutes(12),
                  .decoration = DecorationBoite{.couleur = Couleur(Couleurs::fondBleu.rgba()), .rayons = Rayons::tous(14)},
                  .enfant = colonne(std::move(enfants), 8, AlignementTransversal::etirer)});
}

PtrElement CarteDeListe::construire(Contexte&) const {
    // The border is 2 wide in both states, transparent when the card is not chosen, so a selection
    // does not change the card's size.
    DecorationBoite deco{.couleur = Couleur(Couleurs::blanc.rgba()),
                         .bordure = Bordure::toutes(choisie ? Couleur(Couleurs::encre.rgba()) : Couleur(Couleurs::transparent.rgba()), 2),
                         .rayons = Rayons::tous(16)};
    if (choisie) deco.ombres = {OmbreBoite{.couleur = Couleur(Couleurs::encre.rgba()), .decalage = {3, 3}}};
    // The main content fills the row and `fin` keeps its own width, 12 apart; the card is at least
    // 64 tall.
    auto carte = boite({.remplissage = Marges::symetriques(16, 0),
                        .decoration = deco,
                        .contraintes = Contraintes{.minHauteur = 64},
                        .enfant = rangee({cree<Etendu>(principal), fin}, 12)});
    // A button that says whether it is the chosen card.
    return cree<Semantique>(
        InfosSemantiques{.role = RoleSemantique::bouton, .selectionne = choisie, .surAppui = onTap},
        toucher(std::move(carte), onTap));
}
