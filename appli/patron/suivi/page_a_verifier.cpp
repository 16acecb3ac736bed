/*
 * Builds the list of points to check from the server's read of the open establishment's
 * /a-verifier path, splitting it into pending cards and one card of handled points. Each pending
 * card opens a sheet whose content posts the optional comment to that point's own path. The sheet
 * closes with true on success, and the card then reloads the same read so the point moves to the
 * handled list. Page, card and sheet meet only through that read key, the establishment and point
 * identifiers passed down, and the sheet's boolean result.
 */
#include "patron/suivi/page_a_verifier.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/commun.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QString>

using namespace moteur;
namespace P = CouleursPatron;

namespace {

// The handling sheet's content: the comment and "Enregistrer".
class Traiter : public ElementAvecEtat {
public:
    // Carries the establishment and point identifiers; each goes through chemins::segment when the
    // state builds the path it writes to.
    Traiter(std::string etablissement, std::string point, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), point(std::move(point)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    std::string point;
};

// Holds the comment being typed and whether a save is running; while set, the flag makes repeated
// saves return early and removes the button's tap handler.
class EtatTraiter : public StateDe<Traiter> {
public:
    ControleurTexte commentaire;
    bool enregistrement = false;

    // The save is marked as running before the request is launched, so a second call that arrives
    // before the rebuild still stops at the check. The comment is trimmed, so input made only of
    // spaces is sent as an empty comment.
    void enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        if (enregistrement) return;
        modifier([&] { enregistrement = true; });
        Conteneur& conteneur = PorteeEtat::de(contexte());
        const std::string texteCommentaire = QString::fromStdString(commentaire.texte()).trimmed().toStdString();
        Json corps = Json::object();
        corps["commentaire"] = texteCommentaire;
        // The coroutine lambda captures nothing and takes every argument by value, so the
        // announcer, API handle, path and body live in the coroutine frame after this method
        // returns. The guard is checked before each use of self: if the state is gone, the outcome
        // is still announced but the sheet and the flag are left alone. On any failure the flag is
        // reset so the user can save again.
        conteneur.lancer([](Annonces annonces, EtatTraiter* self, Garde g, std::shared_ptr<Api> api, std::string chemin,
                            Json corps) -> QCoro::Task<> {
            try {
                co_await api->ecrire(chemin, corps);
                annonces.succes("Point traité.");
                // Closing with true is what tells the card that opened the sheet to reload the
                // list.
                if (g) patron::fermerFeuille(self->contexte(), true);
            } catch (const ErreurApi& e) {
                annonces.erreur(e.message);
                if (g) self->modifier([&] { self->enregistrement = false; });
            } catch (...) {
                annonces.erreur(textes::erreurInconnue);
                if (g) self->modifier([&] { self->enregistrement = false; });
            }
        }(annonces, this, garde(), conteneur.lire(apiPatronProvider),
                                                 "/patron/" + chemins::segment(element().etablissement) + "/a-verifier/" +
                                                     chemins::segment(element().point),
                                                 corps));
    }

    PtrElement construire(Contexte&) override {
        std::function<void()> tap;
        if (!enregistrement) tap = [this] { enregistrer(); };
        return suivi::pile({cree<patron::ZoneTextePatron>(patron::ChampsZoneTextePatron{.libelle = "Commentaire (facultatif)",
                                                                                       .controleur = &commentaire,
                                                                                       .longueurMax = 300,
                                                                                       .hauteurMin = 80},
                                                          Cle("commentaire")),
                            suivi::vide(16),
                            cree<Bouton>(ChampsBouton{.libelle = "Enregistrer", .pleineLargeur = true, .onTap = tap},
                                         Cle("enregistrer"))});
    }
};

std::unique_ptr<State> Traiter::creerEtat() const {
    return std::make_unique<EtatTraiter>();
}

// Whether the point was handled: `traite_le` present and not null.
bool traite(const Json& p) {
    // Both a missing member and an explicit null count as pending, so a point with "traite_le":
    // null still gets a card.
    const Json* t = lecture::membre(p, "traite_le");
    return t && !t->is_null();
}

// One pending point's card; its button opens the handling sheet.
class CartePoint : public ElementAvecEtat {
public:
    CartePoint(Json point, CleLecture lecture, std::string etablissement, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), point(std::move(point)), cleLecture(std::move(lecture)),
          etablissement(std::move(etablissement)) {}
    std::unique_ptr<State> creerEtat() const override;
    Json point;
    CleLecture cleLecture;
    std::string etablissement;
};

// While the occupation runs, the card's button has no tap handler, so only one handling sheet is
// opened from a card at a time.
class EtatCartePoint : public StateDe<CartePoint> {
public:
    Occupation occupation{*this};

    PtrElement construire(Contexte&) override {
        const Json& p = element().point;
        const std::string creeLe = lecture::texte(p, "cree_le");
        auto ouvrir = [this] {
            // The establishment, point id, read key and container are copied before the first
            // await, so what the task uses after the sheet closes does not depend on element() at
            // that later time.
            occupation.lancer([this]() -> moteur::TacheLiee {
                const Garde g = garde();
                const std::string etab = element().etablissement;
                const std::string id = lecture::texte(element().point, "id");
                const CleLecture cle = element().cleLecture;
                Conteneur* conteneur = &PorteeEtat::de(contexte());
                // Named first: a temporary built inside a `co_await` expression is mishandled by GCC 12.
                patron::ContenuFeuille contenu = [etab, id](Contexte&) -> PtrElement { return cree<Traiter>(etab, id); };
                std::string titre = "Marquer comme traité";
                std::optional<std::string> description = lecture::texte(element().point, "resume");
                auto tache = patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre),
                                                         std::move(description));
                const auto fait = co_await std::move(tache);
                // Only a result holding true reloads the read; an empty or false result leaves the
                // list unchanged.
                if (fait && *fait) relirePatron(*conteneur, cle);
                (void)g;
            });
        };
        return cree<patron::CartePatron>(patron::ChampsCartePatron{
            .contenu = suivi::pile(
                {cree<RangeeRepliee>(
                     8, Enfants{suivi::pile({texte(lecture::texte(p, "resume"), {.style = jetons::texteEn(jetons::t(15, 22), P::encre, 800)}),
                                             texte(format::date(creeLe) + " à " + format::heure(creeLe),
                                                   {.style = jetons::texteEn(jetons::t(13, 18), P::attenue)})}),
                                cree<patron::BadgePatron>("À vérifier", patron::TonBadge::attente)},
                     0.5, true),
                 suivi::vide(12),
                 cree<Aligner>(Alignement::centreGauche(),
                               cree<Bouton>(ChampsBouton{.libelle = "Marquer comme traité",
                                                         .variante = Variante::secondaire,
                                                         .onTap = occupation.active() ? std::function<void()>() : ouvrir},
                                            Cle("traiter:" + lecture::texte(p, "id"))),
                               1.0)})});
    }
};

std::unique_ptr<State> CartePoint::creerEtat() const {
    return std::make_unique<EtatCartePoint>();
}

} // namespace

// Nothing is shown until an establishment is open. The read key built here is the one handed to
// each card, so a card's reload refreshes exactly this list.
PtrElement PageAVerifier::construire(Contexte&) const {
    return cree<Consommateur>([](Contexte&, Surveillant& s) -> PtrElement {
        const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
        if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
        const CleLecture cle{cheminPatron(*ouvert, "/a-verifier"), 0};
        return controle::selonLecture(cle, [cle, etab = ouvert->choisi](const Json& liste) -> PtrElement {
            Enfants blocs{cree<patron::EntetePatron>(patron::ChampsEntetePatron{
                .titre = "À vérifier",
                .sousTitre = "Ce qui mérite votre regard : annulé après cuisine, trop-perçu, caisse non comptée…"})};
            Enfants enAttente, traites;
            // Points are split in server order. Pending ones become keyed cards with a 12 px gap
            // only between them. Handled ones become padded lines holding the summary and, when
            // not empty, the quoted comment.
            for (const Json& p : lecture::objets(liste)) {
                if (!traite(p)) {
                    if (!enAttente.empty()) enAttente.push_back(suivi::vide(12));
                    // The key carries the point's id, so each card keeps its own state, including
                    // a running sheet, across rebuilds as points move out of the pending list.
                    enAttente.push_back(cree<CartePoint>(p, cle, etab, Cle("point:" + lecture::texte(p, "id"))));
                    continue;
                }
                Enfants ligne{texte(lecture::texte(p, "resume"), {.style = jetons::texteEn(jetons::t(15, 22), P::encre, 800)})};
                if (const std::string c = lecture::texte(p, "commentaire"); !c.empty())
                    ligne.push_back(texte("« " + c + " »", {.style = jetons::texteEn(jetons::t(14, 20), P::attenue)}));
                traites.push_back(cree<Rembourrage>(Marges::symetriques(0, 8), suivi::pile(std::move(ligne))));
            }
            // With no pending point an empty-state message replaces the cards. The handled card
            // and its 16 px gap are added only when at least one point was handled.
            if (enAttente.empty())
                blocs.push_back(cree<patron::VidePatron>("Tout est en ordre", "Aucun point en attente."));
            else
                blocs.push_back(suivi::pile(std::move(enAttente)));
            if (!traites.empty()) {
                blocs.push_back(suivi::vide(16));
                blocs.push_back(cree<patron::CartePatron>(
                    patron::ChampsCartePatron{.titre = "Déjà traités", .contenu = cree<patron::ListeSeparee>(std::move(traites))},
                    Cle("deja-traites")));
            }
            return suivi::pile(std::move(blocs));
        });
    });
}
