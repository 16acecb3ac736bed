/*
 * Manages reservations for a day chosen among the seven starting today, read from a per-day path
 * built by cheminReservations. Each confirmed booking gets buttons to mark it arrived, absent or
 * cancelled, and a nested form notes a new one. The form checks name, time and covers, sends
 * "reservation.enregistrer", and closes with the ISO day of the booking. The list then moves to
 * that day and reloads it. The list's taps go through one Occupation, and the form has its own
 * Occupation for its save button. Status changes and new bookings both end by reloading the
 * affected day's reading.
 */
#include "ecrans/modules/reservations.h"

#include "ecrans/commun/agir.h"
#include "ecrans/commun/motif.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/modules/affichage.h"
#include "ecrans/modules/modules.h"
#include "etat/lectures.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "theme/jetons_tons.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <cstdio>

using namespace moteur;

namespace {

// One row of the status table: the server's key, the badge text and its color.
struct Statut {
    const char* cle;
    const char* badge;
    CouleurBadge couleur;
};
constexpr Statut statuts[] = {{"confirmee", "Attendue", CouleurBadge::bleu},
                              {"arrivee", "Arrivée", CouleurBadge::vert},
                              {"annulee", "Annulée", CouleurBadge::gris},
                              {"absente", "Pas venue", CouleurBadge::rouge}};

// Looks the status up in the table; an unknown or empty status gives a grey badge with no text.
PtrElement badgeStatutReservations(const std::string& statut) {
    for (const Statut& s : statuts)
        if (statut == s.cle) return cree<Badge>(s.badge, s.couleur);
    return cree<Badge>("", CouleurBadge::gris);
}

// Pads to two digits: 7 gives "07", 19 stays "19". The four-byte buffer holds up to three
// characters and the terminator.
std::string deuxChiffres(int v) {
    char t[4];
    std::snprintf(t, sizeof t, "%02d", v);
    return t;
}

// "Aujourd’hui" and "Demain" read in a sentence.
std::string enMinuscule(std::string libelle) {
    // Lowers only an ASCII capital in the first byte; a label starting with anything else comes
    // back unchanged.
    if (!libelle.empty() && libelle[0] >= 'A' && libelle[0] <= 'Z') libelle[0] = char(libelle[0] - 'A' + 'a');
    return libelle;
}

// The seven days from `aujourdhui`: a tap reports the offset.
PtrElement jours(format::Instant aujourdhui, int choisi, std::function<void(int)> onChoix, const std::string& prefixe) {
    Enfants boutons;
    // Button n is the day n days after `aujourdhui`, and the selected one is blue. The prefix
    // keeps the list's row and the form's row on distinct keys. Without onChoix, the buttons have
    // no tap.
    for (int n = 0; n < 7; ++n)
        boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = libelleJour(aujourdhui, n),
                                                    .variante = n == choisi ? Variante::bleu : Variante::secondaire,
                                                    .hauteur = 44.0,
                                                    .onTap = onChoix ? std::function<void()>([onChoix, n] { onChoix(n); })
                                                                     : nullptr},
                                       Cle(prefixe + std::to_string(n))));
    return modules::rangeeBoutons(std::move(boutons));
}

// Singular for 0 and 1: 1 gives "1 couvert", 3 gives "3 couverts".
std::string couverts(int64_t n) {
    return std::to_string(n) + " couvert" + (n >= 2 ? "s" : "");
}

// ---- The form ---------------------------------------------------------------------------------

class Fiche : public ElementAvecEtat {
public:
    explicit Fiche(int jour) : jour(jour) {}
    std::unique_ptr<State> creerEtat() const override;
    int jour; // the list's day when the form opens
};

class EtatFicheReservations : public StateDe<Fiche> {
public:
    // The form starts on the list's day and with 2 covers.
    void initialiser() override {
        m_plus = element().jour;
        m_couverts.definirTexte("2");
    }

    PtrElement construire(Contexte&) override {
        // Reads the room plan and flattens the tables of every zone into (id, display name) pairs,
        // in the plan's order.
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            std::vector<std::pair<std::string, std::string>> tables;
            try {
                if (auto salle = LectureJson::objet(s.surveiller(lectureProvider("/salle"))))
                    for (const Json& zone : lecture::objets(*salle, "zones"))
                        for (const Json& table : lecture::objets(zone, "tables"))
                            tables.emplace_back(lecture::texte(table, "id"), lecture::texte(table, "nom_affiche"));
            } catch (const std::exception&) {
                // Any exception while reading the room drops all tables, which hides the table
                // picker instead of failing the form.
                tables.clear();
            }
            return contenu(tables);
        });
    }

private:
    // The day the form was opened: its seven days stay those, even past midnight.
    const format::Instant m_ouverture = format::horloge();
    // Offset in days from m_ouverture, 0 to 6.
    int m_plus = 0;
    ControleurTexte m_nom, m_telephone, m_heure, m_couverts, m_note;
    // Chosen table id. Empty means "Plus tard", and the request then sends null.
    std::optional<std::string> m_table;
    // Guards the save: while a save runs, the button is drawn without a tap.
    Occupation m_occupation{*this};
    // Reservation id made once per form and sent again on every try.
    const std::string m_reservation = uuid7();
    const std::string m_action = Operations::nouvelleAction();

    PtrElement contenu(const std::vector<std::pair<std::string, std::string>>& tables) {
        const auto libelle = [](std::string t) {
            return texte(std::move(t), {.style = jetons::texte(jetons::t14, {.graisse = 800})});
        };
        Enfants enfants;
        enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Nom du client", .controleur = &m_nom, .autofocus = true},
                                      Cle("nom-client")));
        // The day row counts from the opening day, so a chosen day keeps its meaning until the
        // form closes.
        enfants.push_back(colonne({libelle("Jour"), jours(m_ouverture, m_plus,
                                                          [g = garde(), this](int n) {
                                                              if (g) modifier([&] { m_plus = n; });
                                                          },
                                                          "fiche-jour:")},
                                  6, AlignementTransversal::etirer));
        enfants.push_back(rangee({cree<Etendu>(cree<Champ>(ChampsChamp{.libelle = "Heure",
                                                                        .controleur = &m_heure,
                                                                        .indication = "19:30",
                                                                        .clavier = TypeClavier::dateHeure},
                                                            Cle("heure"))),
                                  cree<Etendu>(cree<Champ>(ChampsChamp{.libelle = "Couverts",
                                                                        .controleur = &m_couverts,
                                                                        .clavier = TypeClavier::nombre,
                                                                        .longueurMax = 3,
                                                                        .chiffres = true},
                                                            Cle("couverts")))},
                                 12, AlignementTransversal::debut));
        enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Téléphone (facultatif)",
                                                  .controleur = &m_telephone,
                                                  .indication = "+229 01 97 00 00 00",
                                                  .clavier = TypeClavier::telephone},
                                      Cle("telephone")));
        // The table picker appears only when the room gave at least one table.
        if (!tables.empty()) {
            Enfants boutons;
            boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = "Plus tard",
                                                        .variante = m_table ? Variante::secondaire : Variante::bleu,
                                                        .hauteur = 44.0,
                                                        .onTap =
                                                            [g = garde(), this] {
                                                                if (g) modifier([&] { m_table.reset(); });
                                                            }},
                                           Cle("table:")));
            for (const auto& [id, nom] : tables)
                boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = nom,
                                                            .variante = m_table == id ? Variante::bleu : Variante::secondaire,
                                                            .hauteur = 44.0,
                                                            .onTap =
                                                                [g = garde(), this, id = id] {
                                                                    if (g) modifier([&] { m_table = id; });
                                                                }},
                                               Cle("table:" + id)));
            enfants.push_back(colonne({libelle("Table (facultatif)"), modules::rangeeBoutons(std::move(boutons))}, 6,
                                      AlignementTransversal::etirer));
        }
        enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Note (facultatif)",
                                                  .controleur = &m_note,
                                                  .indication = "Anniversaire, près de la fenêtre…"},
                                      Cle("note")));
        // 16 px above the button: the column's 12 and 4 more.
        enfants.push_back(cree<Rembourrage>(Marges{.haut = 4}, cree<Bouton>(ChampsBouton{.libelle = "Noter la réservation",
                                                    .taille = TailleBouton::grand,
                                                    .pleineLargeur = true,
                                                    .onTap = m_occupation.active() ? nullptr
                                                                                   : m_occupation.sur([this] { return enregistrer(); })},
                                       Cle("noter"))));
        return colonne(std::move(enfants), 12, AlignementTransversal::etirer);
    }

    // Reads and checks the form, sends it, and closes with the ISO day on success.
    TacheLiee enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        const std::string nom = format::rogne(m_nom.texte());
        const auto heure = lireHeure(m_heure.texte());
        int64_t nombre = 0;
        // Covers must be a whole number with nothing after it: "4" gives 4, "4x" gives 0. stoll's
        // exceptions, on a non-number or a value too large, also give 0.
        try {
            const std::string t = format::rogne(m_couverts.texte());
            size_t fin = 0;
            nombre = t.empty() ? 0 : std::stoll(t, &fin);
            if (fin != t.size()) nombre = 0;
        } catch (const std::exception&) {
            nombre = 0;
        }
        // Checks run in the order name, time, covers; the first that fails shows its message and
        // nothing is sent.
        if (nom.empty()) {
            annonces.erreur("Donnez le nom du client.");
            co_return;
        }
        if (!heure) {
            annonces.erreur("Donnez l’heure, par exemple 19:30.");
            co_return;
        }
        if (nombre < 1) {
            annonces.erreur("Donnez le nombre de couverts.");
            co_return;
        }
        const Garde g = garde();
        Contexte& ctx = contexte();
        Conteneur& conteneur = PorteeEtat::de(ctx);
        // The time is rebuilt with padded fields, so a parsed 9 and 5 gives "09:05".
        const std::string hhmm = deuxChiffres(heure->first) + ":" + deuxChiffres(heure->second);
        const std::string jour = jourIso(m_ouverture, m_plus);
        // date_heure joins the ISO day, the time and a fixed +01:00 offset. A blank phone and a
        // blank note go as empty strings, and an unchosen table as null.
        Json donnees{{"reservation", m_reservation},
                     {"nom_client", nom},
                     {"telephone_client", format::rogne(m_telephone.texte())},
                     {"date_heure", jour + "T" + hhmm + ":00+01:00"},
                     {"couverts", nombre},
                     {"table", m_table ? Json(*m_table) : Json()},
                     {"note", format::rogne(m_note.texte())}};
        OptionsAgir options;
        // The success text uses the day label lowered by enMinuscule, so it reads inside the
        // sentence.
        options.succes =
            "Réservation notée pour " + nom + ", " + enMinuscule(libelleJour(m_ouverture, m_plus)) + " à " + hhmm + ".";
        options.action = m_action;
        std::optional<Resultat> r;
        try {
            auto tache = agir::agir(ctx, conteneur, std::string("reservation.enregistrer"), std::move(donnees),
                                    std::move(options));
            r = co_await std::move(tache);
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        // Once the state is gone, nothing more is done.
        if (!g) co_return;
        if (r && r->enregistre()) {
            // The dialog's result is the ISO day, which nouvelle uses to move the list. On any
            // other outcome the form stays open with what was typed.
            fermerDialogue(contexte(), jour);
            co_return;
        }
    }
};

std::unique_ptr<State> Fiche::creerEtat() const {
    return std::make_unique<EtatFicheReservations>();
}

// ---- The list ---------------------------------------------------------------------------------

class Reservations : public ElementAvecEtat {
public:
    std::unique_ptr<State> creerEtat() const override;
};

class EtatReservations : public StateDe<Reservations> {
public:
    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            // The clock is read on each build, so the seven days and the path follow today as it
            // is now; m_choisi is an offset from it, not a fixed date.
            const format::Instant maintenant = format::horloge();
            const std::string chemin = cheminReservations(jourIso(maintenant, m_choisi));
            Enfants enfants;
            enfants.push_back(jours(maintenant, m_choisi,
                                    [g = garde(), this](int n) {
                                        if (g) modifier([&] { m_choisi = n; });
                                    },
                                    "jour:"));
            enfants.push_back(cree<BoiteTaillee>(std::nullopt, 12.0));
            // Three cases: no list yet (the network-failure text or loading), an empty day, or one
            // card per reservation in the reading's order.
            const modules::ListeLue lue = modules::lireListe(s, chemin);
            if (!lue.liste)
                enfants.push_back(modules::gris(lue.echec ? "Pas de réseau : les réservations déjà notées s’afficheront "
                                                            "à son retour. Vous pouvez en noter une nouvelle."
                                                          : "Chargement…"));
            else if (lue.liste->empty())
                enfants.push_back(modules::gris("Aucune réservation ce jour-là."));
            else {
                Enfants cartes;
                for (const Json& r : *lue.liste)
                    cartes.push_back(carte(r));
                enfants.push_back(colonne(std::move(cartes), 8, AlignementTransversal::etirer));
            }
            enfants.push_back(cree<BoiteTaillee>(std::nullopt, 16.0));
            // A new reservation goes through the same Occupation as the status buttons on the
            // cards.
            enfants.push_back(cree<Bouton>(
                ChampsBouton{.libelle = "Nouvelle réservation",
                             .taille = TailleBouton::grand,
                             .pleineLargeur = true,
                             .onTap = m_occupation.sur([this] { return nouvelle(); })},
                Cle("nouvelle")));
            return colonne(std::move(enfants), 0, AlignementTransversal::etirer);
        });
    }

private:
    // Offset from today of the day shown, 0 to 6.
    int m_choisi = 0;
    Occupation m_occupation{*this};

    // One reservation card: time, client name and status badge on top, then covers, table and
    // phone joined, then the note when there is one.
    PtrElement carte(const Json& r) {
        const std::string id = lecture::texte(r, "id");
        const std::string nom = lecture::texte(r, "nom_client");
        const Json* quand = lecture::membre(r, "date_heure");
        // The time is formatted from date_heure only when that is a string; otherwise
        // format::heure gets nullopt.
        const std::string heure =
            format::heure(quand && quand->is_string() ? std::optional<std::string_view>(quand->get_ref<const std::string&>())
                                                      : std::nullopt);
        Enfants lignes;
        lignes.push_back(rangee({texte(heure, {.style = jetons::texte(jetons::t20, {.titre = true})}),
                                 cree<Etendu>(modules::gras(nom)), badgeStatutReservations(lecture::texte(r, "statut"))},
                                10));
        const std::string table = lecture::texte(lecture::objet(r, "table"), "nom");
        lignes.push_back(modules::gris(modules::joindre({couverts(lecture::entier(r, "couverts").value_or(0)),
                                                         table.empty() ? "" : "table " + table,
                                                         lecture::texte(r, "telephone_client")})));
        if (const std::string note = lecture::texte(r, "note"); !note.empty()) lignes.push_back(modules::gris(note));
        // Only a confirmed reservation gets the three action buttons; arrived, absent and
        // cancelled ones show their badge alone.
        if (lecture::texte(r, "statut") == "confirmee") {
            struct Geste {
                const char* libelle;
                Variante variante;
                const char* statut;
                std::string succes;
            };
            const Geste gestes[] = {{"Client arrivé", Variante::bleu, "arrivee", "Arrivée de " + nom + " notée."},
                                    {"Pas venu", Variante::secondaire, "absente", "Absence de " + nom + " notée."},
                                    {"Annuler", Variante::danger, "annulee", "Réservation de " + nom + " annulée."}};
            Enfants boutons;
            // Each button captures copies of the id, the target status and the success text, and
            // runs through the shared Occupation.
            for (const Geste& geste : gestes)
                boutons.push_back(cree<Bouton>(
                    ChampsBouton{.libelle = geste.libelle,
                                 .variante = geste.variante,
                                 .hauteur = 44.0,
                                 .onTap = m_occupation.sur([this, id, statut = std::string(geste.statut),
                                                            succes = geste.succes] { return changer(id, statut, succes); })},
                    Cle(std::string(geste.statut) + ":" + id)));
            lignes.push_back(modules::rangeeBoutons(std::move(boutons)));
        }
        return modules::carte(colonne(std::move(lignes), 6, AlignementTransversal::etirer), Couleurs::transparent.rgba(),
                              Cle("reservation:" + id));
    }

    // Sends the status change, then reloads the day's list. The path is taken before the await
    // from m_choisi, and the reload runs whether the change succeeded, was refused or threw.
    QCoro::Task<> changer(std::string id, std::string statut, std::string succes) {
        const Annonces annonces = annoncesDe(contexte());
        Contexte& ctx = contexte();
        Conteneur& conteneur = PorteeEtat::de(ctx);
        const std::string chemin = cheminReservations(jourIso(format::horloge(), m_choisi));
        OptionsAgir options;
        options.succes = std::move(succes);
        try {
            auto tache = agir::agir(ctx, conteneur, std::string("reservation.statut"),
                                    Json{{"reservation", id}, {"statut", statut}}, std::move(options));
            co_await std::move(tache);
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        relireLecture(conteneur, chemin);
    }

    // Opens the form on the shown day and waits for the day string it closes with.
    QCoro::Task<> nouvelle() {
        const Garde g = garde();
        const int jour = m_choisi;
        auto tache = ouvrirDialogue<std::string>(
            contexte(), [jour](Contexte&) { return cree<Fiche>(jour); }, "Nouvelle réservation");
        const std::optional<std::string> note = co_await std::move(tache);
        // Nothing happens when the state is gone or the form closed without a result.
        if (!g || !note) co_return;
        // The list moves to the day noted, counted from today as it is now.
        const format::Instant maintenant = format::horloge();
        // Finds the offset whose ISO day equals the one noted; when none of the seven matches, the
        // list shows today. For example, a form opened before midnight for tomorrow and saved
        // after midnight matches offset 0.
        int n = 0;
        for (int k = 0; k < 7; ++k)
            if (jourIso(maintenant, k) == *note) n = k;
        modifier([&] { m_choisi = n; });
        // Reloads that day's reading so the new reservation appears.
        relireLecture(PorteeEtat::de(contexte()), cheminReservations(*note));
    }
};

std::unique_ptr<State> Reservations::creerEtat() const {
    return std::make_unique<EtatReservations>();
}

} // namespace

// Per-day reading path with the day in the query; used by the list, by changer and by nouvelle.
std::string cheminReservations(const std::string& jour) {
    return "/equipe/reservations?date=" + jour;
}

// Opens the large list dialog and waits until it closes.
QCoro::Task<> ouvrirReservations(Contexte& ctx) {
    auto tache = ouvrirDialogue<bool>(
        ctx, [](Contexte&) { return cree<Reservations>(); }, "Réservations",
        OptionsDialogue{.description = "Les tables retenues, jour par jour.", .large = true});
    co_await std::move(tache);
}
