/*
 * Builds the register screen's states around opening and closing a till: the opening form where
 * the member declares the float, the card for a closure still to finish, the card shown when the
 * till's status cannot be read, and the help dialog for the relay box. ouvrirCaisse parses the
 * typed float and sends a "caisse.ouvrir" action. The till id and action that it sends are kept on
 * the screen state and are replaced only once the action is recorded. cloturer runs the closure
 * dialog and signs the member out once the closure is finished. attente is the layout shared by
 * the waiting screens: the register bar, the banner and a centred card that scrolls.
 */
#include "ecrans/caisse/ecran_caisse.h"

#include "ecrans/caisse/cloture.h"
#include "ecrans/caisse/elements_caisse.h"
#include "ecrans/caisse/etat_ecran_caisse.h"
#include "ecrans/caisse/panneau_caisse.h"
#include "ecrans/commun/agir.h"
#include "ecrans/commun/bandeau.h"
#include "ecrans/serveur/options_agir.h"
#include "etat/annonces.h"
#include "etat/equipe.h"
#include "etat/lectures.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/petits_elements.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"

using namespace moteur;

namespace ecran_caisse {

namespace {

// The help shown when the venue's relay box stops answering.
ContenuDialogue aideRelais() {
    // Returns a builder rather than an element, so the dialog's content is built later inside the
    // dialog's own context.
    return [](Contexte& dans) -> PtrElement {
        // The "Compris" callback keeps this pointer and closes the dialog with true. relais awaits
        // that value but does not use it.
        Contexte* d = &dans;
        const auto style = jetons::texte(jetons::t14);
        return colonne(
            Enfants{texte("1. Vérifiez qu’il est branché (lumière allumée) et relié au routeur par son câble. "
                          "Débranchez-le 10 secondes puis rebranchez-le : il repart tout seul en une minute, sans "
                          "rien perdre.",
                          {.style = style}),
                    texte("2. S’il ne repart pas : le patron le retire dans l’espace patron (Appareils → Retirer). "
                          "Le service repasse alors par internet, sur les mêmes téléphones, à l’adresse habituelle "
                          "de l’appli.",
                          {.style = style}),
                    boite({.remplissage = Marges::toutes(12),
                           .decoration = DecorationBoite{.couleur = Couleur(Couleurs::fondAttente.rgba()), .rayons = Rayons::tous(12)},
                           .enfant = texte("Ce que le boîtier n’avait pas encore envoyé y reste gardé : l’équipe Zimo "
                                           "peut le reprendre.",
                                           {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::texteAttente,
                                                                                 .graisse = 800})})}),
                    cree<Bouton>(ChampsBouton{.libelle = "Compris",
                                              .variante = Variante::secondaire,
                                              .pleineLargeur = true,
                                              .onTap = [d] { fermerDialogue(*d, true); }},
                                 Cle("compris"))},
            12, AlignementTransversal::etirer);
    };
}

// Payload of "caisse.ouvrir". It holds the till id prepared ahead of time and the float as parsed.
// The member's id is sent when someone is signed in, and a JSON null when nobody is.
Json donneesOuvrir(const std::string& caisse, const std::optional<Membre>& membre, int64_t fond) {
    return Json{{"caisse", caisse}, {"type", "caisse"}, {"membre", membre ? Json(membre->id()) : Json()}, {"fond", fond}};
}

} // namespace

// The guard is taken before the dialog is awaited, because the screen state may be gone when it
// returns. Sign-out happens only if the closure reports it finished and the state is still alive.
QCoro::Task<> EtatEcranCaisse::cloturer(std::string caisse, std::optional<std::string> statut) {
    const Garde g = garde();
    const bool fini = co_await ouvrirCloture(contexte(), std::move(caisse), std::move(statut));
    if (!g || !fini) co_return;
    co_await conteneur().notifier(equipe::equipeProvider).deconnecter();
}

// If montantSaisi rejects the typed text, nothing is sent. caisseAOuvrir and actionOuvrir stay the
// same across failed or cancelled attempts, so a new tap resends the same ids.
TacheLiee EtatEcranCaisse::ouvrirCaisse() {
    const auto montant = montantSaisi(fond.texte());
    if (!montant) co_return;
    // The member is read when the button is tapped, not when the form was built.
    const std::optional<Membre> membre = conteneur().notifier(equipe::equipeProvider).etat().membre;
    OptionsAgir options = optionsAgir("Caisse ouverte", "Ouvrir la caisse");
    options.action = actionOuvrir;
    const std::optional<Resultat> r = co_await agir::agir(contexte(), conteneur(), "caisse.ouvrir",
                                                           donneesOuvrir(caisseAOuvrir, membre, *montant), options);
    // Only a recorded result draws a fresh uuid7 and a new action. An empty result, or one that
    // was not recorded, keeps the ids for the next try.
    if (r && r->enregistre()) {
        caisseAOuvrir = uuid7();
        actionOuvrir = Operations::nouvelleAction();
    }
}

QCoro::Task<> EtatEcranCaisse::relais() {
    co_await ouvrirDialogue<bool>(contexte(), aideRelais(), "Le boîtier ne répond plus ?");
}

// Wraps the content in a card at most 448 wide with 24 of padding. auMoinsLaVue lets the scroll
// area fill at least the visible height. The register bar receives caisse so that it can show the
// float and the totals.
PtrElement EtatEcranCaisse::attente(Contexte& ctx, std::string titre, std::optional<Json> caisse, Enfants contenu) {
    auto carte = cree<Centrer>(cree<BoiteContrainte>(Contraintes{.maxLargeur = 448},
                                                     cree<Carte>(colonne(std::move(contenu), 12,
                                                                         AlignementTransversal::etirer))));
    auto defile = std::make_shared<DefilementSimple>(cree<Rembourrage>(Marges::toutes(24), carte));
    defile->auMoinsLaVue = true;
    auto page = colonne(Enfants{cree<BarreCaisse>(std::move(titre), std::move(caisse)), cree<Bandeau>(),
                                cree<Etendu>(defile)},
                        0, AlignementTransversal::etirer);
    PtrElement corps = page;
    // When the screen is embedded, the page is given the media height and put inside a further
    // scroll view, so the whole page scrolls within its host.
    if (element().integre)
        corps = cree<DefilementSimple>(cree<BoiteTaillee>(std::nullopt, DonneesMedia::de(ctx).taille.hauteur, page));
    return boite({.couleur = Couleurs::fond.rgba(), .enfant = std::move(corps)});
}

PtrElement EtatEcranCaisse::formulaireOuverture(Contexte& ctx, const EtatEquipe& equipe) {
    // Validity is computed at build time, so the button has a handler only while the typed float
    // parses. Each keystroke calls modifier through onChange, which rebuilds the screen and
    // computes validity again.
    const bool valide = montantSaisi(fond.texte()).has_value();
    return attente(
        ctx, "Ouvrir la caisse", std::nullopt,
        Enfants{texte("Bonjour " + (equipe.membre ? equipe.membre->nom() : std::string()),
                      {.style = jetons::texte(jetons::t20, {.titre = true})}),
                texte("Déclarez le fond de caisse : la monnaie présente dans le tiroir avant le service.",
                      {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})}),
                cree<Champ>(ChampsChamp{.libelle = "Fond de caisse (F)",
                                        .controleur = &fond,
                                        .indication = "0",
                                        .chiffres = true,
                                        .onChange = [g = garde(), this](const std::string&) {
                                            // The guard stops a late keystroke from rebuilding a
                                            // state that has been disposed.
                                            if (g) modifier();
                                        }},
                            Cle("fond")),
                cree<Bouton>(ChampsBouton{.libelle = "Ouvrir la caisse",
                                          .taille = TailleBouton::grand,
                                          .pleineLargeur = true,
                                          .onTap = valide ? occupation.sur([this] { return ouvrirCaisse(); })
                                                          : std::function<void()>()},
                             Cle("ouvrir-caisse"))});
}

// A statut of "ecart_a_expliquer" selects the text asking for the gap to be explained. Any other
// statut shows the counting text. id and statut are copied into the callback and passed on to
// cloturer.
PtrElement EtatEcranCaisse::clotureEnCours(Contexte& ctx, const Json& caisse) {
    const std::string statut = lecture::texte(caisse, "statut");
    const std::string id = lecture::texte(caisse, "id");
    return attente(
        ctx, "Clôture en cours", caisse,
        Enfants{texte("Clôture à terminer", {.style = jetons::texte(jetons::t20, {.titre = true})}),
                texte(statut == "ecart_a_expliquer"
                          ? "Le comptage de votre caisse montre un écart. Expliquez-le pour clôturer."
                          : "Le comptage de votre caisse a commencé. Terminez-le pour clôturer.",
                      {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})}),
                cree<Bouton>(ChampsBouton{.libelle = "Terminer la clôture",
                                          .taille = TailleBouton::grand,
                                          .pleineLargeur = true,
                                          .onTap = occupation.sur([this, id, statut] { return cloturer(id, statut); })},
                             Cle("terminer-cloture"))});
}

// A missing message shows an empty line. "Réessayer" reads "/equipe/ma-caisse" again, and the
// screen is rebuilt from that read. The column takes only its content's height so that Centrer can
// centre it vertically.
PtrElement EtatEcranCaisse::erreurCaisse(const std::optional<std::string>& message) {
    return boite(
        {.couleur = Couleurs::fond.rgba(),
         .enfant = cree<Centrer>(cree<BoiteContrainte>(
             Contraintes{.maxLargeur = 384},
             colonne(Enfants{texte("Impossible de savoir si votre caisse est ouverte.",
                                   {.style = jetons::texte(jetons::t16, {.graisse = 800}),
                                    .alignement = AlignementTexte::centre}),
                             texte(message.value_or(""), {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue}),
                                                          .alignement = AlignementTexte::centre}),
                             cree<Bouton>(ChampsBouton{.libelle = "Réessayer",
                                                       .variante = Variante::secondaire,
                                                       .pleineLargeur = true,
                                                       .onTap = [this] { relireLecture(conteneur(), "/equipe/ma-caisse"); }},
                                          Cle("reessayer"))},
                     12, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min)))});
}

} // namespace ecran_caisse
