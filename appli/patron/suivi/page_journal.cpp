/*
 * Shows the venue's journal of sensitive actions. The first page comes from
 * `controle::selonLecture`, and each "Voir plus" tap fetches the next page through `voirPlus`;
 * those entries are kept in the state and appended after the first page's. The cursor for the next
 * request is the first page's until a further page has arrived, then that page's. Changing venue
 * resets the accumulated pages and bumps a generation counter, so an answer still travelling for
 * the old venue is dropped. The server's verdict on the chain shows as an alert above the list
 * when it is a boolean.
 */
#include "patron/suivi/page_journal.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"
#include "patron/kit/elements.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/commun.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"

#include <QUrl>
#include <QUrlQuery>

#include <map>

using namespace moteur;
namespace P = CouleursPatron;

namespace journal {

// The table is built once, on first call, and looked up by exact type. An unknown type comes back
// unchanged, so a type missing from the table still shows, raw. Two keys, `caisse.cloturer` and
// `caisse.cloture`, share one label.
std::string libelle(const std::string& type) {
    static const std::map<std::string, std::string> libelles{
        {"ligne.annuler", "Annulation"},
        {"ligne.remise", "Remise ou plat offert"},
        {"ligne.remise_annuler", "Remise annulée"},
        {"paiement.inverser", "Encaissement corrigé"},
        {"caisse.ouvrir", "Ouverture de caisse"},
        {"caisse.cloturer", "Clôture de caisse"},
        {"session.deplacer", "Changement de table"},
        {"session.fusionner", "Tables fusionnées"},
        {"session.liberer", "Table libérée"},
        {"remise_caisse.creer", "Remise d’argent à la caisse"},
        {"remise_caisse.accepter", "Remise d’argent acceptée"},
        {"membre.ajouter", "Membre ajouté"},
        {"membre.modifier", "Membre modifié"},
        {"membre.changer_pin", "Code d’un membre changé"},
        {"appareil.retirer", "Appareil retiré"},
        {"carte.prix", "Prix changé"},
        {"reglages.modifier", "Réglages modifiés"},
        {"zimo.assistance", "Accès de l’équipe Zimo"},
        {"zimo.consulter_ventes", "L’équipe Zimo a consulté les ventes"},
        {"validation.valider", "Validation à distance"},
        {"validation.refuser", "Refus à distance"},
        {"table.remplacer_qr", "QR remplacé"},
        {"fidelite.activer", "Zimo Fidélité activé"},
        {"fidelite.demander_code", "Zimo Fidélité : code de liaison demandé"},
        {"fidelite.relier", "Zimo Fidélité relié au commerce"},
        {"fidelite.couper", "Zimo Fidélité coupé"},
        {"zimo.activer_fidelite", "Zimo Fidélité activé par l’équipe Zimo"},
        {"zimo.couper_fidelite", "Zimo Fidélité coupé par l’équipe Zimo"},
        {"session.liberer_impaye", "Table libérée sans tout encaisser"},
        {"lignes.deplacer", "Plats déplacés vers une autre table"},
        {"ligne.offert", "Plat offert"},
        {"ligne.epuisee", "Plat épuisé après la commande"},
        {"commande.envoyer", "Commande envoyée"},
        {"caisse.fond", "Fond de caisse"},
        {"caisse.depense", "Sortie de caisse"},
        {"ardoise.rembourser", "Ardoise remboursée"},
        {"caisse.cloture", "Clôture de caisse"},
        {"cloture.corriger", "Clôture corrigée"},
        {"journee.cloturer", "Journée clôturée"},
        {"autorite.prendre", "Poste principal changé"},
        {"pin.blocage", "Code bloqué après 5 erreurs"},
        {"ardoise.ouvrir", "Ardoise ouverte"},
        {"ardoise.modifier", "Ardoise modifiée"},
        {"ardoise.dette", "Mis sur l’ardoise"},
        {"ardoise.remise", "Dette d’ardoise abandonnée"},
        {"ardoise.rappel", "Rappel envoyé pour une ardoise"},
        {"facture.avoir", "Facture d’avoir"},
        {"emecef.reglage", "Facture normalisée : réglage changé"},
        {"carte.recette", "Recette changée"},
        {"stock.produit_ajouter", "Produit de stock ajouté"},
        {"stock.produit_modifier", "Produit de stock modifié"},
        {"offre.ajouter", "Offre ajoutée"},
        {"offre.modifier", "Offre modifiée"},
        {"code_promo.ajouter", "Code promo ajouté"},
        {"pointage.corriger", "Pointage corrigé"},
        {"zimo.assistance_fin", "Fin de l’accès de l’équipe Zimo"},
        {"zimo.installation", "Installation par l’équipe Zimo"},
    };
    const auto it = libelles.find(type);
    return it == libelles.end() ? type : it->second;
}

// Parses `suivant` strictly as an address and returns its fully decoded `curseur` parameter. Empty
// text, an invalid address or a missing parameter give no cursor, which hides the button. A
// parameter present with an empty value gives an empty cursor.
std::optional<std::string> curseur(const std::string& suivant) {
    if (suivant.empty()) return std::nullopt;
    const QUrl url(QString::fromStdString(suivant), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QUrlQuery q(url);
    if (!q.hasQueryItem(QStringLiteral("curseur"))) return std::nullopt;
    return q.queryItemValue(QStringLiteral("curseur"), QUrl::FullyDecoded).toStdString();
}

} // namespace journal

namespace {

const std::string kBouclierCoche = R"(<path d="M12 3 4 6v6c0 5 3.5 8 8 9 4.5-1 8-4 8-9V6z"/><path d="m8.5 12 2.5 2.5 4.5-5"/>)";
const std::string kBouclierAlerte = R"(<path d="M12 3 4 6v6c0 5 3.5 8 8 9 4.5-1 8-4 8-9V6z"/><path d="M12 8v5"/><path d="M12 16.5v.5"/>)";

std::optional<std::string> curseurDe(const Json& page) {
    return journal::curseur(lecture::texte(page, "suivant"));
}

// One journal row. The actor is the team member's name when the team field is a string, else
// `auteur`, and the team badge follows the same test.
PtrElement entree(const Json& e, bool large) {
    const Json* zimo = lecture::membre(e, "equipe_zimo");
    const bool equipe = zimo && zimo->is_string();
    Enfants libelle{texte(journal::libelle(lecture::texte(e, "type")), {.style = jetons::texteEn(jetons::t(15, 22), P::encre, 800)})};
    if (equipe) libelle.push_back(cree<patron::BadgePatron>("Équipe Zimo", patron::TonBadge::attente));
    Enfants gauche{cree<RangeeRepliee>(8, std::move(libelle))};
    std::vector<std::string> details;
    const std::string acteur = equipe ? zimo->get<std::string>() : lecture::texte(e, "auteur");
    if (!acteur.empty()) details.push_back(acteur);
    // Whoever validated, even unnamed: the entry says it was validated.
    if (const Json* v = lecture::membre(e, "validateur"); v && !v->is_null())
        details.push_back("validé par " + lecture::texte(e, "validateur"));
    if (const std::string motif = lecture::texte(e, "motif"); !motif.empty()) details.push_back("« " + motif + " »");
    // The non-empty details are joined with a middle dot. For example, actor, validator and motive
    // give `actor · validé par … · « motive »`.
    if (!details.empty()) {
        std::string t;
        for (size_t i = 0; i < details.size(); ++i) t += (i ? " · " : "") + details[i];
        gauche.push_back(texte(t, {.style = jetons::texteEn(jetons::t(14, 20), P::attenue)}));
    }
    const std::string quand = lecture::texte(e, "horodatage");
    Enfants montantHeure;
    // The amount and its 12 px gap appear only when `montant` reads as an integer. The date and
    // time always follow.
    if (const auto m = lecture::entier(e, "montant")) {
        montantHeure.push_back(texte(format::montant(*m), {.style = jetons::texteEn(large ? jetons::t(17, 24) : jetons::t(15, 22),
                                                                           P::encre, 800)}));
        montantHeure.push_back(cree<BoiteTaillee>(12.0, std::nullopt));
    }
    montantHeure.push_back(texte(format::date(quand) + " " + format::heure(quand), {.style = jetons::texteEn(jetons::t(13, 18), P::attenue)}));
    PtrElement droite = rangee(std::move(montantHeure), 0, AlignementTransversal::centre, AlignementPrincipal::debut,
                               TailleAxePrincipal::min);
    // A fixed 56 px column holds the rank, so the texts line up across rows. A missing rank shows
    // as n° 0.
    PtrElement rangCol = cree<BoiteTaillee>(
        56.0, std::nullopt,
        texte("n° " + std::to_string(lecture::entier(e, "rang").value_or(0)), {.style = jetons::texteEn(jetons::t(14, 20), P::attenue, 800)}));
    PtrElement corps;
    // Wide screens put amount and time on the right, centred on the row. Narrow ones move them
    // under the details, 4 px lower, and align the row to its top so the rank stays beside the
    // first line.
    if (large) {
        corps = rangee({rangCol, cree<Etendu>(suivi::pile(std::move(gauche), 2)), cree<BoiteTaillee>(12.0, std::nullopt), droite},
                       0, AlignementTransversal::centre);
    } else {
        gauche.push_back(suivi::vide(4));
        gauche.push_back(droite);
        corps = rangee({rangCol, cree<Etendu>(suivi::pile(std::move(gauche), 2))}, 0, AlignementTransversal::debut);
    }
    return cree<Rembourrage>(Marges::symetriques(0, 10), corps);
}

class EtatJournal : public StateDe<PageJournal> {
public:
    std::string etablissementSuite;        // the venue the further pages belong to
    int generation = 0;                    // moves on each time the further pages start again
    std::vector<Json> suite;               // entries of the further pages
    // Cursor of the page after the last further page; empty once the server gives none.
    std::optional<std::string> curseurSuite;
    // Set once a further page has arrived. From then on `curseurSuite`, not the first page,
    // decides whether more pages exist.
    bool suiteChargee = false;
    // A request is in flight. A second call returns at once, and the button loses its action until
    // the answer or the error clears the flag.
    bool chargement = false;

    // Fetches the page after `curseur` for `etablissement` and appends its entries to `suite`.
    void voirPlus(std::string etablissement, std::string curseur) {
        const Annonces annonces = annoncesDe(contexte());
        if (chargement) return;
        modifier([&] { chargement = true; });
        Conteneur& conteneur = PorteeEtat::de(contexte());
        // The task is a lambda with no captures. What it needs is passed as parameters, which the
        // coroutine frame keeps across the await, and the announcements handle is read before any
        // await. The generation is copied at launch, so the check after the answer compares it
        // with the current one.
        conteneur.lancer([](Annonces annonces, EtatJournal* self, Garde g, std::shared_ptr<Api> api, int generation,
                            std::string chemin) -> QCoro::Task<> {
            // Whatever the outcome, the loading flag is cleared unless the state is gone or the
            // venue has changed. In the latter case the reset in `construire` has already cleared
            // it.
            try {
                const Json page = co_await api->lire(chemin);
                // An answer asked before the venue changed is dropped.
                if (!g || self->generation != generation) co_return;
                self->modifier([&] {
                    for (const Json& e : lecture::objets(page, "resultats")) self->suite.push_back(e);
                    self->curseurSuite = curseurDe(page);
                    self->suiteChargee = true;
                    self->chargement = false;
                });
            } catch (const ErreurApi& e) {
                if (!g || self->generation != generation) co_return;
                annonces.erreur(e.message);
                self->modifier([&] { self->chargement = false; });
            } catch (...) {
                if (!g || self->generation != generation) co_return;
                annonces.erreur(textes::erreurInconnue);
                self->modifier([&] { self->chargement = false; });
            }
        }(annonces, this, garde(), conteneur.lire(apiPatronProvider), generation,
                                                 "/patron/" + chemins::segment(etablissement) + "/journal?curseur=" +
                                                     QUrl::toPercentEncoding(QString::fromStdString(curseur)).toStdString()));
    }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            const bool large = patron::ecranLarge(ctx);
            const std::string etablissement = ouvert->choisi;
            // The first build also passes here when the chosen venue is non-empty, since
            // `etablissementSuite` starts empty, and that takes the generation from 0 to 1.
            if (etablissement != etablissementSuite) {
                // Another venue: its journal starts again from its first page.
                etablissementSuite = etablissement;
                // Bumping the generation makes any `voirPlus` answer still pending for the
                // previous venue drop itself.
                ++generation;
                suite.clear();
                curseurSuite.reset();
                suiteChargee = false;
                chargement = false;
            }
            return controle::selonLecture({cheminPatron(*ouvert, "/journal"), 0}, [this, large, etablissement](const Json& page) {
                Enfants blocs{cree<patron::EntetePatron>(patron::ChampsEntetePatron{
                    .titre = "Journal", .sousTitre = "Chaque action sensible, signée par son auteur. Rien ne s’efface."})};
                // The verdict alert shows only when `chaine_intacte` is a boolean. The key differs
                // per verdict, so switching from one verdict to the other builds a new alert.
                if (const Json* intacte = lecture::membre(page, "chaine_intacte"); intacte && intacte->is_boolean()) {
                    const bool ok = intacte->get<bool>();
                    blocs.push_back(cree<patron::AlertePatron>(
                        patron::ChampsAlertePatron{
                            .texte = ok ? "Chaîne intacte : aucune ligne n’a été modifiée ni retirée."
                                        : "Rupture détectée dans le journal : contactez l’assistance Brasto.",
                            .ton = ok ? patron::TonAlerte::info : patron::TonAlerte::alerte,
                            .icone = ok ? kBouclierCoche : kBouclierAlerte,
                            .couleurIcone = ok ? std::optional<QColor>(P::texteVert) : std::nullopt},
                        Cle(ok ? "chaine:intacte" : "chaine:rompue")));
                    blocs.push_back(suivi::vide(16));
                }
                std::vector<Json> entrees;
                for (const Json& e : lecture::objets(page, "resultats")) entrees.push_back(e);
                // Further pages go after the first page's entries, in the order they arrived.
                entrees.insert(entrees.end(), suite.begin(), suite.end());
                // With no entries the empty notice is shown, and the card below is still built; it
                // holds the button if a cursor exists.
                if (entrees.empty()) {
                    blocs.push_back(cree<patron::VidePatron>("Journal vide",
                                                             "Les annulations, remises, ouvertures de caisse… apparaîtront ici."));
                    blocs.push_back(suivi::vide(16));
                }
                Enfants lignes;
                for (const Json& e : entrees) lignes.push_back(entree(e, large));
                Enfants contenu{cree<patron::ListeSeparee>(std::move(lignes))};
                // Example: the first page has a cursor and the owner taps. The further page comes
                // back without `suivant`, so `suiteChargee` is now true and `curseurSuite` is
                // empty. The button then goes away even though the first page had a cursor.
                const std::optional<std::string> enVigueur = suiteChargee ? curseurSuite : curseurDe(page);
                if (enVigueur) {
                    contenu.push_back(suivi::vide(12));
                    std::function<void()> tap;
                    // While loading, `tap` stays empty, so the button is drawn but does nothing.
                    // The cursor is copied into the closure, so a later change to the state leaves
                    // this request's cursor as it was.
                    if (!chargement) tap = [this, etablissement, c = *enVigueur] { voirPlus(etablissement, c); };
                    contenu.push_back(cree<Bouton>(
                        ChampsBouton{.libelle = "Voir plus", .variante = Variante::secondaire, .onTap = tap}, Cle("voir-plus")));
                }
                blocs.push_back(cree<patron::CartePatron>(patron::ChampsCartePatron{.contenu = suivi::pile(std::move(contenu))},
                                                          Cle("carte:journal")));
                return suivi::pile(std::move(blocs));
            });
        });
    }
};

} // namespace

std::unique_ptr<State> PageJournal::creerEtat() const {
    return std::make_unique<EtatJournal>();
}
