/*
 * Implements the sold-out tools of the kitchen board. ouvrirLigne opens a dialog built by
 * contenuLigne, whose buttons close it with a ChoixLigne. The coroutine then sends either a line
 * report or the dish's removal through envoyer. ouvrirCarte opens a list built by listeEpuises
 * from the watched menu, filtered by station, and each of its tiles sends the sold-out or
 * available operation itself. carte turns each failure into no menu, so the views show a loading
 * text or no dish button.
 */
#include "ecrans/cuisine/epuises.h"

#include "ecrans/commun/agir.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/cuisine/grand_bouton.h"
#include "etat/appli_notifier.h"
#include "etat/lectures.h"
#include "noyau/lecture.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/dialogue.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;

namespace cuisine {

namespace {

const QColor rougeEpuise = Couleurs::rouge;
const QColor texteEpuise = Couleurs::rougeFonce;
const QColor fondEpuise = Couleurs::fondErreur;
const QColor bordureDisponible = Couleurs::bordure;

// What the cook chose in a line's dialog.
struct ChoixLigne {
    bool signaler = false; // tell the waiter this line cannot be made
    std::string plat;      // else: the dish to take off the menu
};

// The Consommateur rebuilds the dialog when the watched menu changes. The line is the copy
// captured when the dialog opened, so its status and report flag stay as they were then.
PtrElement contenuLigne(const Json& ligne) {
    return cree<Consommateur>([ligne](Contexte& ctx, Surveillant& s) -> PtrElement {
        const bool signalee = lecture::vrai(ligne, "signalee_epuisee");
        Enfants enfants;
        // The report button appears only for a line still 'envoyee' and not yet reported. In any
        // other case an explanation is shown instead, chosen by the report flag.
        if (lecture::texte(ligne, "statut") == "envoyee" && !signalee) {
            // The buttons only close the dialog with a ChoixLigne; ouvrirLigne runs the operation
            // after the dialog has closed.
            enfants.push_back(cree<GrandBouton>(
                ChampsGrandBouton{.libelle = "Signaler épuisé pour cette commande",
                                  .fond = Couleurs::blanc,
                                  .couleurTexte = texteEpuise,
                                  .bordure = rougeEpuise,
                                  .action = [&ctx] { fermerDialogue(ctx, ChoixLigne{.signaler = true}); }},
                Cle("signaler")));
        } else {
            enfants.push_back(texte(signalee ? "Déjà signalé : le serveur prévient le client."
                                             : "En préparation : une annulation passe par le gérant.",
                                    {.style = jetons::texte(jetons::t16, {.couleur = Couleurs::attenue})}));
        }
        const auto menu = carte(s);
        // The dish is found by the line's dish name. When the menu is missing or has no dish of
        // that name, no removal button is shown.
        if (const Json* plat = menu ? platNomme(*menu, lecture::texte(ligne, "nom_plat")) : nullptr) {
            std::function<void()> retirer;
            // An already sold-out dish gets no action; actif reads whether one was set and picks
            // the 'Déjà retiré' label.
            if (!lecture::vrai(*plat, "epuise"))
                retirer = [&ctx, id = lecture::texte(*plat, "id")] { fermerDialogue(ctx, ChoixLigne{.plat = id}); };
            const bool actif = static_cast<bool>(retirer);
            enfants.push_back(cree<BoiteTaillee>(std::nullopt, 8.0));
            enfants.push_back(cree<GrandBouton>(
                ChampsGrandBouton{.libelle = actif ? "Retirer ce plat de la carte (épuisé)" : "Déjà retiré de la carte",
                                  .fond = Couleurs::encre,
                                  .couleurTexte = Couleurs::blanc,
                                  .action = std::move(retirer)},
                Cle("retirer")));
        }
        return colonne(std::move(enfants), 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                       TailleAxePrincipal::min);
    });
}

// A dish of the list: a tap takes it off the menu, or puts it back when it is sold out.
PtrElement tuile(const Json& plat) {
    // Each tile is keyed by its dish id; id 42 gives the key 'plat:42'.
    const std::string id = lecture::texte(plat, "id");
    return cree<AvecOccupation>(
        [plat, id](Contexte& ctx, Occupation& occupation) -> PtrElement {
            // These values come from the dish captured when the list was built; after an
            // operation, the watched menu changes and the list rebuilds the tiles.
            const bool epuise = lecture::vrai(plat, "epuise");
            const std::string nom = lecture::texte(plat, "nom");
            const QColor encre = epuise ? texteEpuise : Couleurs::encre;
            DecorationBoite d;
            d.couleur = (epuise ? fondEpuise : Couleurs::blanc).rgba();
            d.bordure = Bordure::toutes((epuise ? rougeEpuise : bordureDisponible).rgba(), 2);
            d.rayons = Rayons::tous(12);
            PtrElement corps = boite(
                {.alignement = Alignement::centreGauche(),
                 .remplissage = Marges::symetriques(12, 10),
                 .decoration = d,
                 .contraintes = Contraintes{0, infini, 64, infini},
                 .enfant = colonne(
                     Enfants{texte(nom, {.style = jetons::texte(jetons::t16, {.couleur = encre, .graisse = 800})}),
                             texte(epuise ? "Épuisé · toucher pour remettre" : "Disponible",
                                   {.style = jetons::texte(jetons::t14, {.couleur = encre})})},
                     2, AlignementTransversal::debut, AlignementPrincipal::centre, TailleAxePrincipal::min)});
            auto cible = std::make_shared<DetecteurGestes>(std::move(corps));
            cible->comportement = Comportement::opaque;
            // The tap runs through the tile's busy guard and sends the reverse of the current
            // state: 'plat.disponible' for a sold-out dish, 'plat.epuise' for an available one.
            // The success text is built from the name, for example 'Frites épuisé'.
            cible->surTape = occupation.sur([&ctx, id, nom, epuise] {
                return envoyer(ctx, epuise ? "plat.disponible" : "plat.epuise", Json{{"plat", id}},
                               OptionsAgir{.succes = nom + (epuise ? " de nouveau disponible" : " épuisé")});
            });
            // One button, selected while the dish is sold out.
            InfosSemantiques sem;
            sem.role = RoleSemantique::bouton;
            sem.selectionne = epuise;
            return cree<Semantique>(std::move(sem), std::move(cible));
        },
        Cle("plat:" + id));
}

PtrElement listeEpuises(Contexte& ctx, Surveillant& s, Poste poste) {
    const auto menu = carte(s);
    if (!menu) return texte("Chargement…", {.style = jetons::texte(jetons::t16, {.couleur = Couleurs::attenue})});
    // Three columns from 640 logical pixels of width, two below; a width of 600 gives two, 800
    // gives three.
    const int colonnes = DonneesMedia::de(ctx).taille.largeur >= largeurGrilleEpuises ? 3 : 2;
    Enfants categories;
    for (const Json& categorie : lecture::objets(*menu, "categories")) {
        // With Poste::tout every category is kept; otherwise only those whose 'poste' equals the
        // station's name. A category without dishes still shows its heading, without a grid.
        if (poste != Poste::tout && lecture::texte(categorie, "poste") != nomPoste(poste)) continue;
        Enfants tuiles;
        for (const Json& plat : lecture::objets(categorie, "plats"))
            tuiles.push_back(tuile(plat));
        Enfants bloc;
        bloc.push_back(texte(lecture::texte(categorie, "nom"), {.style = jetons::texte(jetons::t16, {.graisse = 800})}));
        if (!tuiles.empty()) bloc.push_back(cree<Grille>(colonnes, 8, std::move(tuiles), true));
        categories.push_back(colonne(std::move(bloc), 8, AlignementTransversal::etirer, AlignementPrincipal::debut,
                                     TailleAxePrincipal::min));
    }
    return colonne(std::move(categories), 16, AlignementTransversal::etirer, AlignementPrincipal::debut,
                   TailleAxePrincipal::min);
}

} // namespace

// Awaiting the runner makes this task complete only once agir has.
QCoro::Task<> envoyer(Contexte& ctx, std::string type, Json donnees, OptionsAgir options) {
    co_await agir::agir(ctx, PorteeEtat::de(ctx), std::move(type), std::move(donnees), std::move(options));
}

// Watches the app state first, so the menu is read again once the device becomes ready. A
// std::exception from the venue or from the menu's shape gives nothing instead of reaching the
// caller.
std::optional<Json> carte(Surveillant& s) {
    const Pret* pret = pretDe(s.surveiller(appliProvider));
    if (!pret) return std::nullopt;
    std::optional<std::string> chemin;
    try {
        chemin = cheminCarte(pret->configuration.etablissement());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!chemin) return std::nullopt;
    try {
        return LectureJson::objet(s.surveiller(lectureProvider(*chemin)));
    } catch (const std::exception&) {
        return std::nullopt; // a menu of another shape is no menu
    }
}

namespace {

// The operation takes a list of line ids; here it always holds one, as in {"lignes": [id]}.
QCoro::Task<> signaler(Contexte& ctx, const std::string& ligne) {
    Json lignes = Json::array();
    lignes.push_back(ligne);
    Json donnees = Json::object();
    donnees["lignes"] = std::move(lignes);
    return envoyer(ctx, "ligne.signaler_epuisee", std::move(donnees), OptionsAgir{.succes = "Le serveur est prévenu"});
}

QCoro::Task<> retirer(Contexte& ctx, const std::string& plat, const std::string& nom) {
    return envoyer(ctx, "plat.epuise", Json{{"plat", plat}}, OptionsAgir{.succes = nom + " retiré de la carte"});
}

} // namespace

QCoro::Task<> ouvrirLigne(Contexte& ctx, Garde vivant, Json ligne) {
    const std::string nom = lecture::texte(ligne, "nom_plat");
    auto ouverture = ouvrirDialogue<ChoixLigne>(
        ctx, [ligne](Contexte&) { return contenuLigne(ligne); }, nom,
        OptionsDialogue{.description = "Ce plat ne peut pas être préparé ?"});
    // The dialog is awaited first. Nothing is sent when it closed without a choice or when vivant
    // says the board is gone.
    const std::optional<ChoixLigne> choix = co_await std::move(ouverture);
    if (!choix || !vivant) co_return;
    if (choix->signaler) {
        auto envoi = signaler(ctx, lecture::texte(ligne, "id"));
        co_await std::move(envoi);
    } else {
        auto envoi = retirer(ctx, choix->plat, nom);
        co_await std::move(envoi);
    }
}

// The answer is discarded; the shown list never closes the dialog with a value, so this task just
// completes when the dialog closes.
QCoro::Task<> ouvrirCarte(Contexte& ctx, Poste poste) {
    auto ouverture = ouvrirDialogue<bool>(
        ctx,
        [poste](Contexte&) {
            // The Consommateur rebuilds the list when the watched menu changes, for instance after
            // a tile's operation.
            return cree<Consommateur>(
                [poste](Contexte& ctx, Surveillant& s) { return listeEpuises(ctx, s, poste); });
        },
        "Plats épuisés",
        OptionsDialogue{.description = "Un plat épuisé disparaît aussitôt de la carte des clients.", .large = true});
    co_await std::move(ouverture);
}

} // namespace cuisine
