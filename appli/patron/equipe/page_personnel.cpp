/*
 * Builds the staff page with three tabs and implements the Planning tab here. The tab shows a week
 * read from the planning endpoint for the Monday on screen, with arrows that move it by seven
 * days. Each day has a sheet to add a slot; slots can be removed, and the week can be copied onto
 * the next. The helpers in namespace personnel give weekday and month labels, normalise typed
 * times and decide the day of a clock correction. Every planning write shows a toast and rereads
 * the week's reading key; the other two tabs come from ongletPointages and ongletBilan.
 */
#include "patron/equipe/page_personnel.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/horaires.h"
#include "noyau/lecture.h"
#include "patron/ecriture_patron.h"
#include "patron/equipe/personnel_commun.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/kit/jours.h"
#include "patron/lecture_patron.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/icone.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/semantique.h"
#include "moteur/etat/conteneur.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QString>

#include <array>
#include <cstdio>
#include <map>

using namespace moteur;
namespace P = CouleursPatron;
using patron::espace;
using patron::pile;

namespace personnel {

namespace {

// Indexed by month number minus one, turning 1..12 into 0..11.
const std::array<const char*, 12> kMoisCourts{"janv.", "févr.", "mars", "avr.", "mai", "juin",
                                              "juil.", "août", "sept.", "oct.", "nov.", "déc."};
const std::array<const char*, 12> kMois{"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                                        "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};
// Indexed by jourDeSemaine minus one. lundiDe relies on the same numbering, with Monday as 1 and
// Sunday as 7.
const std::array<const char*, 7> kJours{"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};

// SVG path data for the two arrow icons drawn by periode.
const std::string kChevronGauche = R"(<path d="m15 18-6-6 6-6"/>)";
const std::string kChevronDroit = R"(<path d="m9 18 6-6-6-6"/>)";

// Returns -1 when two integers cannot be read. There is no range check, so "17:30" gives 1050 and
// "25:99" gives 1599.
int minutesDe(const std::string& hhmm) {
    int h = 0, m = 0;
    if (std::sscanf(hhmm.c_str(), "%d:%d", &h, &m) != 2) return -1;
    return h * 60 + m;
}

} // namespace

// The day is taken in Benin time. A Thursday (weekday 4) moves back 3 days to its Monday; decalage
// 1 adds 7 more days, giving next week's Monday.
jours::Jour lundiDe(jours::Instant moment, int decalage) {
    const jours::Jour jour = jours::jourBenin(moment);
    return jours::decaler(jour, -(jours::jourDeSemaine(jour) - 1) + 7 * decalage);
}

// Day number and short month name, e.g. day 5 of the third month gives "5 mars".
std::string jourMois(jours::Jour jour) {
    return std::to_string(static_cast<unsigned>(jour.day())) + " " +
           kMoisCourts[static_cast<unsigned>(jour.month()) - 1];
}

std::string nomDuJour(jours::Jour jour) {
    return kJours[jours::jourDeSemaine(jour) - 1];
}

// Full month name and year, for the first day of a month.
std::string titreMois(jours::Jour premier) {
    return std::string(kMois[static_cast<unsigned>(premier.month()) - 1]) + " " +
           std::to_string(static_cast<int>(premier.year()));
}

// The first seven characters of the ISO day, i.e. its year-and-month part.
std::string cleMois(jours::Jour jour) {
    return jours::isoDuJour(jour).substr(0, 7);
}

// Any time lireHeure accepts comes out zero-padded as HH:MM, e.g. hours 7 and minutes 5 give
// "07:05". Unreadable text gives nullopt.
std::optional<std::string> heureNormale(const std::string& texte) {
    const auto h = lireHeure(texte);
    if (!h) return std::nullopt;
    char tampon[8];
    std::snprintf(tampon, sizeof tampon, "%02d:%02d", h->first, h->second);
    return std::string(tampon);
}

// Arrivals and other types keep the given day. For a departure or pause, the typed time is
// compared in minutes with the day's start. A 17:00 start (1020) with 01:30 typed (90) gives the
// next day; 23:30 typed (1410) keeps the day. An unreadable typed time, no known start, or an
// unreadable day leaves the day unchanged.
std::string jourDeCorrection(const std::string& jour, const std::string& type, const std::string& heure,
                             const Json& ligne) {
    if (type != "depart" && type != "pause") return jour;
    const int tapee = minutesDe(heure);
    // The start of that day's work: its first arrival, Benin time, else the planned start.
    int debut = -1;
    for (const Json& p : lecture::objets(ligne, "pointages")) {
        const Json* annule = lecture::membre(p, "annule");
        // Skips other types and arrivals whose "annule" is present and not null. The first
        // remaining arrival ends the search even when its hour formats as empty, which leaves the
        // planned start as the fallback.
        if (lecture::texte(p, "type") != "arrivee" || (annule && !annule->is_null())) continue;
        const std::string h = format::heure(lecture::texte(p, "heure"));
        if (!h.empty()) debut = minutesDe(h);
        break;
    }
    if (debut < 0) {
        const std::string prevu = lecture::texte(lecture::objet(ligne, "prevu"), "debut");
        if (const auto n = heureNormale(prevu)) debut = minutesDe(*n);
    }
    const auto j = jours::lire(jour);
    if (tapee < 0 || debut < 0 || tapee >= debut || !j) return jour;
    return jours::isoDuJour(jours::decaler(*j, 1));
}

// After a 17:00 start, a "depart" at "01:30" on day D gives D+1's ISO day followed by
// "T01:30:00+01:00". The offset is fixed at +01:00 and heure is inserted exactly as given.
std::string heureDeCorrection(const std::string& jour, const std::string& type, const std::string& heure,
                              const Json& ligne) {
    return jourDeCorrection(jour, type, heure, ligne) + "T" + heure + ":00+01:00";
}

// Copies the objects under cle into a vector. semaine captures that vector by value in its add
// lambdas and passes it to the slot sheet.
std::vector<Json> liste(const Json& objet, const char* cle) {
    std::vector<Json> v;
    for (const Json& o : lecture::objets(objet, cle)) v.push_back(o);
    return v;
}

StyleTexte style(jetons::Taille t, QColor couleur, int graisse) {
    return jetons::texte(t, {.couleur = couleur, .graisse = graisse});
}

// An empty action dims the arrow to 40% opacity and gives its semantic button no action. Otherwise
// the round 44×44 box responds to taps and to the semantic action.
PtrElement periode(std::string titre, std::function<void()> avant, std::function<void()> apres) {
    const auto fleche = [](const std::string& trace, const char* libelle, std::function<void()> action) -> PtrElement {
        PtrElement rond = cree<BoiteDecoree>(
            DecorationBoite{.couleur = P::blanc.rgba(), .rayons = Rayons::tous(22)},
            cree<BoiteTaillee>(44.0, 44.0, cree<Centrer>(cree<Icone>(trace, 20.0, std::nullopt, P::encre))));
        if (!action) return Semantique::bouton(libelle, cree<moteur::Opacite>(0.4, rond), {}, false);
        return Semantique::bouton(libelle, tape(rond, action), action);
    };
    return rangee({fleche(kChevronGauche, "Avant", std::move(avant)),
                   cree<Etendu>(texte(std::move(titre), {.style = style(jetons::t(18, 26), P::encre, 800),
                                                         .alignement = AlignementTexte::centre})),
                   fleche(kChevronDroit, "Après", std::move(apres))},
                  8, AlignementTransversal::centre);
}

} // namespace personnel

namespace {

using namespace personnel;

// ---- The slot form ---------------------------------------------------------------------------

class FicheCreneau : public ElementAvecEtat {
public:
    // jour is the ISO day the slot goes on. membres is the members list from the week's reading,
    // offered as the choice of person.
    FicheCreneau(std::string etablissement, std::string jour, std::vector<Json> membres, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), jour(std::move(jour)),
          membres(std::move(membres)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    std::string jour;
    std::vector<Json> membres;
};

class EtatFicheCreneau : public StateDe<FicheCreneau> {
public:
    // Id of the chosen person; nullopt until a name button is tapped.
    std::optional<std::string> membre;
    ControleurTexte debut, fin, poste;
    // its request runs as a plain task: its outcome is told even once the sheet is gone
    Occupation occupation{*this};

    // Checks the person first, then both hours through heureNormale, each failure giving an error
    // toast. The end is never compared with the start, so "23:30" to "01:30" passes as an
    // overnight slot. The body and success text are handed to ecrireEtFermer.
    QCoro::Task<> enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        const auto d = heureNormale(debut.texte());
        const auto f = heureNormale(fin.texte());
        if (!membre) {
            annonces.erreur("Choisissez la personne.");
            co_return;
        }
        if (!d || !f) {
            annonces.erreur("Donnez les heures, par exemple 17:00 et 23:30.");
            co_return;
        }
        const FicheCreneau& e = element();
        const Json corps{{"membre", *membre},
                         {"date", e.jour},
                         {"debut", *d},
                         {"fin", *f},
                         {"poste", format::rogne(poste.texte())}};
        EcriturePatron ecriture{.chemin = "/patron/" + chemins::segment(e.etablissement) + "/planning",
                                .corps = corps,
                                .succes = std::string("Créneau ajouté.")};
        co_await ecrireEtFermer(*this, std::move(ecriture));
    }

    PtrElement construire(Contexte&) override {
        Enfants choix;
        for (const Json& m : element().membres) {
            const std::string id = lecture::texte(m, "id");
            // The button whose id equals membre is drawn blue. Tapping another replaces the
            // choice.
            choix.push_back(cree<Bouton>(ChampsBouton{.libelle = lecture::texte(m, "nom_affiche"),
                                                      .variante = membre == id ? Variante::bleu : Variante::secondaire,
                                                      .hauteur = 44,
                                                      .onTap = [this, id] { modifier([&] { membre = id; }); }},
                                         Cle("qui:" + id)));
        }
        std::function<void()> tap;
        // No save action while a request is running.
        if (!occupation.active()) tap = occupation.sur([this] { return enregistrer(); });
        return pile({texte("Qui ?", {.style = style(jetons::t(15, 22), P::encre, 800)}), espace(0, 8),
                     cree<RangeeRepliee>(8, std::move(choix)), espace(0, 12),
                     rangee({cree<Etendu>(cree<Champ>(ChampsChamp{.libelle = "Début",
                                                                  .controleur = &debut,
                                                                  .indication = "17:00",
                                                                  .clavier = TypeClavier::dateHeure},
                                                      Cle("debut-creneau"))),
                             cree<Etendu>(cree<Champ>(ChampsChamp{.libelle = "Fin",
                                                                  .controleur = &fin,
                                                                  .indication = "23:30",
                                                                  .aide = "Après minuit : 01:30",
                                                                  .clavier = TypeClavier::dateHeure},
                                                      Cle("fin-creneau")))},
                            12, AlignementTransversal::debut),
                     espace(0, 12),
                     cree<Champ>(ChampsChamp{.libelle = "Poste (facultatif)",
                                             .controleur = &poste,
                                             .indication = "Salle, cuisine, bar…"},
                                 Cle("poste-creneau")),
                     espace(0, 16),
                     cree<Bouton>(ChampsBouton{.libelle = "Ajouter le créneau", .pleineLargeur = true, .onTap = tap},
                                  Cle("ajouter-creneau"))});
    }
};

std::unique_ptr<State> FicheCreneau::creerEtat() const {
    return std::make_unique<EtatFicheCreneau>();
}

// ---- The planning tab ------------------------------------------------------------------------

class Planning : public ElementAvecEtat {
public:
    explicit Planning(std::string etablissement, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
};

// State of the week view. One occupation is shared by every write and by the add sheet, so while
// any of them runs no add, remove or copy can start. The arrows always keep their actions.
class EtatPlanning : public StateDe<Planning> {
public:
    // The Monday on screen: the current week when the tab opens, then moved by the arrows and the
    // copy. A week on screen stays that week, whatever the clock does meanwhile.
    jours::Jour lundi = lundiDe(format::horloge(), 0);
    // Its writes run as plain tasks under the guard: their toasts come even once the page is left.
    Occupation occupation{*this};

    // The Monday's ISO day is part of the query, so each week is a separate reading, and a reread
    // targets exactly one week.
    CleLecture cle() const {
        return {"/patron/" + chemins::segment(element().etablissement) + "/planning?semaine=" + jours::isoDuJour(lundi), 0};
    }

    using Ecriture = std::function<QCoro::Task<>(std::shared_ptr<Api>)>;

    // One write: busy meanwhile, its toast, then the week on screen read again.
    void faire(Ecriture action, std::string succes) {
        occupation.lancer([this, action = std::move(action), succes = std::move(succes)] { return ecrire(action, succes); });
    }

    // The toast handle, guard and container are taken before awaiting. After success the toast
    // shows even if the tab is gone, and the week is reread only while the guard holds. cle() is
    // evaluated after the action, so a write that moved lundi rereads the week it moved to.
    QCoro::Task<> ecrire(Ecriture action, std::string succes) {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        Conteneur* conteneur = &PorteeEtat::de(contexte());
        try {
            co_await action(conteneur->lire(apiPatronProvider));
            annonces.succes(succes);
            if (g) relirePatron(*conteneur, cle());
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
    }

    // DELETE on the slot's own path, with the id passed through chemins::segment.
    void retirer(std::string id) {
        const std::string chemin = "/patron/" + chemins::segment(element().etablissement) + "/planning/" + chemins::segment(id);
        faire(
            [chemin](std::shared_ptr<Api> api) -> QCoro::Task<> {
                auto tache = api->appeler("DELETE", chemin);
                co_await std::move(tache);
            },
              "Créneau retiré.");
    }

    // de is the Monday on screen at the tap and is sent as "de". After the write succeeds, the
    // view moves to de + 7 days if the state still lives. Because ecrire calls cle() afterwards,
    // the reread then fetches that following week.
    void copier() {
        const std::string chemin = "/patron/" + chemins::segment(element().etablissement) + "/planning/copier";
        const jours::Jour de = lundi;
        const Garde g = garde();
        faire([this, g, chemin, de](std::shared_ptr<Api> api) -> QCoro::Task<> {
            auto tache = api->ecrire(chemin, Json{{"de", jours::isoDuJour(de)}});
            co_await std::move(tache);
            if (g) modifier([&] { lundi = jours::decaler(de, 7); });
        },
              "Planning recopié sur la semaine suivante.");
    }

    void ajouter(jours::Jour jour, std::vector<Json> membres) {
        occupation.lancer([this, jour, membres] { return ajouterCreneau(jour, membres); });
    }

    // The establishment and reading key are copied before the sheet opens. A confirmed slot is
    // therefore reread under the week it was added to, even if the arrows moved the view
    // meanwhile; the reread also requires the container's guard. Exceptions from opening or
    // awaiting the sheet become an error toast.
    QCoro::Task<> ajouterCreneau(jours::Jour jour, std::vector<Json> membres) {
        const Annonces annonces = annoncesDe(contexte());
        Conteneur* conteneur = &PorteeEtat::de(contexte());
        const Garde conteneurVivant = conteneur->garde();
        const std::string etab = element().etablissement;
        const CleLecture lecture = cle();
        try {
            const std::string iso = jours::isoDuJour(jour);
            patron::ContenuFeuille contenu = [etab, iso, membres](Contexte&) -> PtrElement {
                return cree<FicheCreneau>(etab, iso, membres);
            };
            std::string titre = "Nouveau créneau";
            std::optional<std::string> description = nomDuJour(jour) + " " + jourMois(jour);
            auto tache = patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre), std::move(description));
            const auto fait = co_await std::move(tache);
            if (fait && *fait && conteneurVivant) relirePatron(*conteneur, lecture);
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
    }

    // Each day shows the slots whose "date" equals its ISO text, scanning the whole list once per
    // day. Detail reads like "17:00 – 23:30 · Salle", with post and note appended when non-empty.
    // A slot whose member is missing from "membres" shows an empty name.
    PtrElement semaine(const Json& reponse) {
        std::map<std::string, std::string> noms;
        const std::vector<Json> membres = liste(reponse, "membres");
        for (const Json& m : membres) noms[lecture::texte(m, "id")] = lecture::texte(m, "nom_affiche");
        const std::vector<Json> creneaux = liste(reponse, "creneaux");
        Enfants jours;
        // Set when any slot matched a day of the week. The copy button gets an action only then,
        // and only while nothing is running.
        bool unCreneau = false;
        for (int i = 0; i < 7; ++i) {
            const jours::Jour jour = jours::decaler(lundi, i);
            const std::string iso = jours::isoDuJour(jour);
            Enfants lignes;
            for (const Json& c : creneaux) {
                if (lecture::texte(c, "date") != iso) continue;
                unCreneau = true;
                const std::string id = lecture::texte(c, "id");
                std::string detail = lecture::texte(c, "debut") + " – " + lecture::texte(c, "fin");
                for (const char* champ : {"poste", "note"})
                    if (const std::string v = lecture::texte(c, champ); !v.empty()) detail += " · " + v;
                const auto nom = noms.find(lecture::texte(c, "membre"));
                std::function<void()> retrait;
                if (!occupation.active()) retrait = [this, id] { retirer(id); };
                lignes.push_back(cree<Rembourrage>(
                    Marges::symetriques(0, 4),
                    rangee({cree<Etendu>(pile({texte(nom == noms.end() ? std::string() : nom->second,
                                                     {.style = style(jetons::t(15, 22), P::encre, 800)}),
                                               texte(detail, {.style = style(jetons::t(13, 18), P::attenue)})})),
                            cree<patron::BoutonLien>(patron::ChampsBoutonLien{.libelle = "Retirer", .onTap = retrait},
                                                     Cle("retirer:" + id))},
                           8, AlignementTransversal::centre)));
            }
            std::function<void()> ajout;
            if (!occupation.active()) ajout = [this, jour, membres] { ajouter(jour, membres); };
            PtrElement contenu = lignes.empty() ? PtrElement(texte("Personne de prévu.", {.style = style(jetons::t(14, 20), P::attenue)}))
                                                : PtrElement(cree<patron::ListeSeparee>(std::move(lignes)));
            jours.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{.titre = nomDuJour(jour) + " " + jourMois(jour),
                                          .action = cree<Bouton>(ChampsBouton{.libelle = "Ajouter",
                                                                              .variante = Variante::secondaire,
                                                                              .hauteur = 36,
                                                                              .onTap = ajout},
                                                                 Cle("ajouter:" + iso)),
                                          .contenu = contenu},
                Cle("jour:" + iso)));
        }
        std::function<void()> copie;
        if (!occupation.active() && unCreneau) copie = [this] { copier(); };
        return pile({pile(std::move(jours), 12), espace(0, 16),
                     cree<Aligner>(Alignement::centreGauche(),
                                   cree<Bouton>(ChampsBouton{.libelle = "Recopier sur la semaine suivante",
                                                             .variante = Variante::secondaire,
                                                             .onTap = copie},
                                                Cle("recopier")),
                                   1.0)});
    }

    // cetteSemaine is recomputed from the clock at each build, so the title says "Cette semaine"
    // only while lundi equals the current Monday. The reading element is keyed by the Monday, so
    // changing weeks builds a fresh reading.
    PtrElement construire(Contexte&) override {
        const bool cetteSemaine = lundi == lundiDe(format::horloge(), 0);
        const CleLecture lecture = cle();
        return pile({periode(cetteSemaine ? "Cette semaine" : "Semaine du " + jourMois(lundi),
                             [this] { modifier([&] { lundi = jours::decaler(lundi, -7); }); },
                             [this] { modifier([&] { lundi = jours::decaler(lundi, 7); }); }),
                     espace(0, 12),
                     controle::selonLecture(lecture, [this](const Json& reponse) { return semaine(reponse); },
                                            Cle("semaine:" + jours::isoDuJour(lundi)))});
    }
};

std::unique_ptr<State> Planning::creerEtat() const {
    return std::make_unique<EtatPlanning>();
}

// ---- The page --------------------------------------------------------------------------------

class EtatPagePersonnel : public StateDe<PagePersonnel> {
public:
    // 0 is the planning, 1 the clock-ins, and any other value the month's balance, matching the
    // order of the Onglets labels.
    int onglet = 0;

    PtrElement construire(Contexte&) override {
        // Rebuilds when patronProvider changes, and shows an empty box until the owner state is
        // PatronOuvert.
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            PtrElement corps = onglet == 0   ? PtrElement(cree<Planning>(ouvert->choisi, Cle("planning")))
                               : onglet == 1 ? ongletPointages(ouvert->choisi)
                                             : ongletBilan(ouvert->choisi);
            return pile({cree<patron::EntetePatron>(patron::ChampsEntetePatron{
                             .titre = "Personnel", .sousTitre = "Qui travaille quand, qui est venu, ce qu’il reste à payer."}),
                         cree<patron::Onglets>(std::vector<std::string>{"Planning", "Pointages", "Bilan du mois"}, onglet,
                                               [this](int i) { modifier([&] { onglet = i; }); }, Cle("onglets")),
                         espace(0, 16), corps});
        });
    }
};

} // namespace

std::unique_ptr<State> PagePersonnel::creerEtat() const {
    return std::make_unique<EtatPagePersonnel>();
}
