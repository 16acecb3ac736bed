/*
 * Shows a venue's standardized invoices with a status filter, and per-invoice actions: download
 * the PDF ticket, ask for a new send, or issue a credit note. The page state holds the filter,
 * which is part of the read key, so choosing another filter reads another list. All row actions
 * run through one Occupation; while one runs, the buttons of every row lose their handler. The
 * credit note is entered in a sheet, a separate stateful element that posts the reason and closes
 * the sheet with true, and that result makes the page reload the list. Owners with role "patron"
 * also see the e-MECeF setting block and the credit-note buttons.
 */
#include "patron/factures/page_factures.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"
#include "patron/factures/reglage_emecef.h"
#include "patron/fichiers.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/largeur_intrinseque.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QString>

#include <chrono>

using namespace moteur;
namespace P = CouleursPatron;

namespace factures {

// An empty status gives the bare list path. Any other status adds it as the statut query parameter
// through chemins::avecRequete, for example "echec" for refused invoices.
std::string cheminListe(const std::string& etablissement, const std::string& statut) {
    const std::string chemin = "/patron/" + chemins::segment(etablissement) + "/factures-normalisees";
    return statut.empty() ? chemin : chemins::avecRequete(chemin, {{"statut", statut}});
}

// The file name is facture-<numero>.pdf, passed through nomFichierPropre.
std::string nomPdf(const std::string& numero) {
    return nomFichierPropre("facture-" + numero + ".pdf");
}

} // namespace factures

namespace {

// The empty value means all invoices. "en_cours" is shown as a status but is not offered as a
// filter.
const patron::Options kFiltres{{"", "Toutes"}, {"confirmee", "Confirmées"}, {"a_envoyer", "En attente d’envoi"}, {"echec", "Refusées"}};

// Any status not listed here gets the grey badge.
patron::TonBadge tonStatut(const std::string& statut) {
    if (statut == "a_envoyer") return patron::TonBadge::attente;
    if (statut == "en_cours") return patron::TonBadge::bleu;
    if (statut == "confirmee") return patron::TonBadge::vert;
    if (statut == "echec") return patron::TonBadge::alerte;
    return patron::TonBadge::gris;
}

// ---- Credit note -----------------------------------------------------------------------------

class Avoir : public ElementAvecEtat {
public:
    Avoir(std::string chemin, Cle cle = {}) : ElementAvecEtat(std::move(cle)), chemin(std::move(chemin)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string chemin; // the invoice's path
};

// The reason controller and the sending flag outlive rebuilds of the sheet. While envoi is true, a
// second tap or call cannot post twice.
class EtatAvoir : public StateDe<Avoir> {
public:
    ControleurTexte motif;
    bool envoi = false;

    // Trimming through QString means a reason made only of spaces counts as empty.
    std::string texteMotif() const { return QString::fromStdString(motif.texte()).trimmed().toStdString(); }

    // Does nothing while a send is running or while the reason is empty. The flag is set before
    // launching, so the rebuild strips the button's handler at once.
    void emettre() {
        const Annonces annonces = annoncesDe(contexte());
        if (envoi || texteMotif().empty()) return;
        modifier([&] { envoi = true; });
        // The coroutine lambda captures nothing; everything it needs is passed as a parameter, so
        // it is copied into the coroutine frame and does not depend on this call's locals.
        PorteeEtat::de(contexte()).lancer([](Annonces annonces, EtatAvoir* self, Garde g, Conteneur& c, std::string chemin,
                                             std::string motif) -> QCoro::Task<> {
            try {
                Json corps{{"motif", motif}};
                // Posts {"motif": reason} to the invoice path followed by "/avoir".
                auto tache = c.lire(apiPatronProvider)->ecrire(chemin + "/avoir", std::move(corps));
                const Json reponse = co_await std::move(tache);
                annonces.succes("Avoir " + lecture::texte(reponse, "numero") + " demandé.");
                // The sheet is closed with true only if the state still exists. The co_return
                // skips the flag reset, because the sheet is going away.
                if (g) patron::fermerFeuille(self->contexte(), true);
                co_return;
            } catch (const ErreurApi& e) {
                annonces.erreur(e.message);
            } catch (...) {
                annonces.erreur(textes::erreurInconnue);
            }
            // After any failure, the flag is cleared if the state still exists, so the reason can
            // be sent again.
            if (g) self->modifier([&] { self->envoi = false; });
        }(annonces, this, garde(), PorteeEtat::de(contexte()), element().chemin, texteMotif()));
    }

    // Each keystroke calls modifier() so the emit button gets or loses its handler as the reason
    // becomes non-empty or empty.
    PtrElement construire(Contexte&) override {
        return patron::pile(
            {cree<patron::ZoneTextePatron>(patron::ChampsZoneTextePatron{.libelle = "Motif",
                                                                         .controleur = &motif,
                                                                         .longueurMax = 200,
                                                                         .hauteurMin = 80,
                                                                         .onChanged = [this](const std::string&) { modifier(); }},
                                           Cle("avoir:motif")),
             cree<Aligner>(Alignement::centreDroite(),
                           cree<RangeeRepliee>(
                               12, Enfants{cree<Bouton>(ChampsBouton{.libelle = "Retour",
                                                                     .variante = Variante::secondaire,
                                                                     .onTap = [this] { patron::fermerFeuille(contexte(), false); }},
                                                        Cle("avoir:retour")),
                                           cree<Bouton>(ChampsBouton{.libelle = "Émettre l’avoir",
                                                                     .variante = Variante::danger,
                                                                     .onTap = envoi || texteMotif().empty()
                                                                                  ? std::function<void()>()
                                                                                  : [this] { emettre(); }},
                                                        Cle("avoir:emettre"))}))},
            16);
    }
};

std::unique_ptr<State> Avoir::creerEtat() const {
    return std::make_unique<EtatAvoir>();
}

// ---- The page --------------------------------------------------------------------------------

class EtatFactures : public StateDe<PageFactures> {
public:
    // The status filter; it starts empty, meaning all invoices.
    std::string filtre;
    // Shared by every row action, so at most one download, retry or credit note runs at a time.
    Occupation occupation{*this};

    void recharger(const CleLecture& cle) { relirePatron(PorteeEtat::de(contexte()), cle); }

    // Downloads the invoice path followed by "/pdf" as application/pdf under the given file name.
    void ticket(std::string chemin, std::string nom) {
        occupation.lancer([this, chemin, nom]() -> moteur::TacheLiee {
            auto tache = telechargerPatron(PorteeEtat::de(contexte()), chemin + "/pdf", nom, std::string("application/pdf"));
            co_await std::move(tache);
        });
    }

    // Posts an empty object to the invoice path followed by "/reessayer". An API error shows a
    // toast and nothing is reloaded.
    void reessayer(std::string chemin, CleLecture cle) {
        occupation.lancer([this, chemin, cle]() -> moteur::TacheLiee {
            const Annonces annonces = annoncesDe(contexte());
            try {
                auto tache = PorteeEtat::de(contexte()).lire(apiPatronProvider)->ecrire(chemin + "/reessayer", Json::object());
                co_await std::move(tache);
            } catch (const ErreurApi& e) {
                annonces.erreur(e.message);
                co_return;
            }
            annonces.succes("Nouvel envoi à la DGI demandé.");
            // The state's timer never fires once the page is gone.
            apres(std::chrono::milliseconds(1500), [this, cle] { recharger(cle); });
        });
    }

    // The list is reloaded only if the page still exists and the sheet returned true. A dismissed
    // sheet, or one closed with false, leaves the list as it is.
    void avoir(std::string chemin, std::string numero, CleLecture cle) {
        occupation.lancer([this, chemin, numero, cle]() -> moteur::TacheLiee {
            const Garde g = garde();
            auto tache = patron::ouvrirFeuille<bool>(
                contexte(), [chemin](Contexte&) { return cree<Avoir>(chemin); }, "Annuler " + numero,
                "Une facture d’avoir est envoyée à la DGI. La facture d’origine reste visible : rien ne s’efface. "
                "L’action est inscrite au journal.");
            const auto fait = co_await std::move(tache);
            if (g && fait && *fait) recharger(cle);
        });
    }

    // Builds one row: a left group with the number, details, MECeF code, error and cancelling
    // note, and a right group with badges, total and actions.
    PtrElement ligne(const Json& f, const std::string& base, bool patron, const CleLecture& cle) {
        const std::string id = lecture::texte(f, "id");
        const std::string numero = lecture::texte(f, "numero");
        const std::string statut = lecture::texte(f, "statut");
        // An invoice without an id gets no path, which makes all its buttons inert.
        const std::string chemin = id.empty() ? std::string() : base + "/" + chemins::segment(id);
        Enfants titre{texte(numero, {.style = jetons::texteEn(jetons::t16, P::encre, 800)})};
        // A credit note, type FA, shows the number of the invoice it reverses; a missing origin
        // leaves the number empty.
        if (lecture::texte(f, "type") == "FA") {
            const Json* origine = lecture::membre(f, "origine");
            titre.push_back(texte(" · avoir de " + (origine ? lecture::texte(*origine, "numero") : std::string()),
                                  {.style = jetons::texteEn(jetons::t16, P::attenue)}));
        }
        const Json& client = lecture::objet(f, "client");
        std::string detail = lecture::texte(f, "reference") + " · " + format::ilYa(lecture::texte(f, "cree_le")) + " · " +
                             lecture::texte(f, "operateur");
        // The client name and IFU are added only when present. For example, with both present the
        // line ends "· Name (IFU 123)".
        if (const std::string nom = lecture::texte(client, "nom"); !nom.empty()) detail += " · " + nom;
        if (const std::string ifu = lecture::texte(client, "ifu"); !ifu.empty()) detail += " (IFU " + ifu + ")";
        Enfants gauche{rangee(std::move(titre), 0, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min),
                       texte(detail, {.style = jetons::texteEn(jetons::t(13, 18), P::attenue)})};
        if (const std::string code = lecture::texte(f, "code_mecef"); !code.empty())
            gauche.push_back(texte("Code MECeF/DGI " + code, {.style = jetons::texteEn(jetons::t14, P::encre, 800)}));
        if (const std::string erreur = lecture::texte(f, "erreur"); !erreur.empty())
            gauche.push_back(texte(erreur, {.style = jetons::texteEn(jetons::t14, P::rougeFonce, 800)}));
        // The credit note shown here also hides the Avoir button below, so an invoice is not
        // credited twice from this page.
        const Json* avoirDe = lecture::membre(f, "avoir");
        if (avoirDe && avoirDe->is_object())
            gauche.push_back(texte("Annulée par l’avoir " + lecture::texte(*avoirDe, "numero"),
                                   {.style = jetons::texteEn(jetons::t14, P::encre, 800)}));

        Enfants droite;
        if (lecture::texte(f, "mode") == "test") droite.push_back(cree<patron::BadgePatron>("Test", patron::TonBadge::gris));
        droite.push_back(cree<patron::BadgePatron>(lecture::texte(f, "statut_libelle"), tonStatut(statut)));
        droite.push_back(texte(format::montant(lecture::entier(f, "total")), {.style = jetons::texteEn(jetons::t16, P::encre, 800)}));
        // Worked out once per build, so every button in every row follows the shared Occupation.
        const bool inerte = occupation.active() || chemin.empty();
        // Each button key is its kind plus the invoice id, which keeps the buttons apart across
        // rows.
        const auto bouton = [&](const char* libelle, Variante v, std::function<void()> tap, const char* cle) {
            return cree<Bouton>(ChampsBouton{.libelle = libelle, .variante = v, .hauteur = 44,
                                             .onTap = inerte ? std::function<void()>() : std::move(tap)},
                                Cle(std::string(cle) + ":" + id));
        };
        // A confirmed invoice always offers the ticket. A credit note is offered only to an owner,
        // only for a sale invoice of type FV, and only when no credit note cancels it yet.
        if (statut == "confirmee") {
            droite.push_back(bouton("Ticket", Variante::secondaire,
                                    [this, chemin, numero] { ticket(chemin, factures::nomPdf(numero)); }, "ticket"));
            if (patron && lecture::texte(f, "type") == "FV" && !(avoirDe && avoirDe->is_object()))
                droite.push_back(bouton("Avoir", Variante::danger, [this, chemin, numero, cle] { avoir(chemin, numero, cle); },
                                        "avoir"));
        }
        // Invoices waiting to be sent or being sent can be sent again.
        if (statut == "a_envoyer" || statut == "en_cours")
            droite.push_back(bouton("Réessayer", Variante::secondaire, [this, chemin, cle] { reessayer(chemin, cle); },
                                    "reessayer"));
        // Each group as wide as it needs (a wrapping row alone takes the whole width), so that the
        // second stays on the first's line at the far end while both fit.
        return cree<RangeeRepliee>(12,
                                   Enfants{cree<kit::LargeurIntrinseque>(patron::pile(std::move(gauche), 4)),
                                           cree<kit::LargeurIntrinseque>(cree<RangeeRepliee>(8, std::move(droite)))},
                                   0.5, true, std::nullopt, std::nullopt, Cle("facture:" + id));
    }

    // Rebuilds on owner state changes and draws an empty box while the owner space is not open.
    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            const bool patron = ouvert->role() == "patron";
            // The row actions use the unfiltered base path, while the read key uses the filtered
            // one, so the two stay independent.
            const std::string base = factures::cheminListe(ouvert->choisi, "");
            // The key changes with the filter, so picking a filter reads and caches that list
            // under its own key.
            const CleLecture cle{factures::cheminListe(ouvert->choisi, filtre), 20};
            Enfants blocs{cree<patron::EntetePatron>(patron::ChampsEntetePatron{
                .titre = "Facture normalisée",
                .sousTitre = "Factures e-MECeF de la DGI, émises depuis la caisse quand un client en demande une."})};
            if (patron) {
                // The owner-only setting block is keyed by venue, so its state resets when the
                // venue changes.
                blocs.push_back(cree<ReglageEmecef>(ouvert->choisi, Cle("reglage-emecef:" + ouvert->choisi)));
                blocs.push_back(patron::espace(0, 16));
            }
            blocs.push_back(cree<patron::CartePatron>(patron::ChampsCartePatron{
                .titre = "Factures émises",
                .action = cree<patron::SelectionPatron>(
                    patron::ChampsSelectionPatron{.libelle = "Afficher",
                                                  .options = kFiltres,
                                                  .valeur = filtre,
                                                  .onChanged = [this](const std::string& v) { modifier([&] { filtre = v; }); },
                                                  .compacte = true,
                                                  .largeurMin = 176},
                    Cle("filtre")),
                .contenu = controle::selonLecture(cle, [this, base, patron, cle](const Json& liste) -> PtrElement {
                    Enfants lignes;
                    // Only object entries of the list become rows; when none do, the empty message
                    // points to where invoices are requested.
                    for (const Json& f : lecture::objets(liste)) lignes.push_back(ligne(f, base, patron, cle));
                    if (lignes.empty())
                        return cree<patron::VidePatron>("Aucune facture", "Elles se demandent en caisse, onglet « Réglées ».");
                    return cree<patron::ListeSeparee>(std::move(lignes));
                })}));
            return patron::pile(std::move(blocs));
        });
    }
};

} // namespace

std::unique_ptr<State> PageFactures::creerEtat() const {
    return std::make_unique<EtatFactures>();
}
