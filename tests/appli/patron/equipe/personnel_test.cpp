// The staff page against the demo venue on a device far west of Benin: the week and the month
// follow the Benin calendar and keep what is on screen across midnight (copy, CSV); a forgotten
// departure corrected after midnight is recorded on the next day.
#include "commun/parcours.h"
#include "commun/horloge_essai.h"
#include "../patron_essai.h"

#include "noyau/format.h"
#include "patron/equipe/page_personnel.h"
#include "etat/annonces.h"
#include "patron/kit/elements.h"
#include "ui/bouton.h"

#include "moteur/elements/semantique.h"

using namespace essai_patron;
using namespace moteur;
using essai::Script;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// Shorthand that builds a calendar day from plain year, month and day numbers.
jours::Jour j(int a, unsigned m, unsigned d) {
    return jours::Jour{year(a), month(m), day(d)};
}

// Checks the calendar helpers against Benin time (UTC+1) and the parsing of typed hours.
TEST(Personnel, CalendrierEtHeures) {
    // UTC instants paired with the Monday of their Benin week. 22:30Z on the 13th is still Sunday
    // in Benin, so its week starts on 7 December. An hour later it is Monday, and the week starts
    // on the 14th. The last case crosses into the new year, and its week starts on 28 December.
    const std::pair<const char*, jours::Jour> semaines[] = {
        {"2026-12-13T22:30:00Z", j(2026, 12, 7)},  // Sunday 23:30 in Benin
        {"2026-12-13T23:30:00Z", j(2026, 12, 14)}, // Monday 00:30 in Benin
        {"2026-12-31T23:30:00Z", j(2026, 12, 28)}, // Friday 1 January, 00:30
    };
    // The second argument is a week offset, where 0 means the week containing the instant.
    for (const auto& [instant, lundi] : semaines) EXPECT_EQ(personnel::lundiDe(format::lireInstant(instant), 0), lundi) << instant;
    // With -1 the result is one week earlier: 7 December minus seven days is 30 November.
    EXPECT_EQ(personnel::lundiDe(format::lireInstant("2026-12-13T22:30:00Z"), -1), j(2026, 11, 30));
    // The day has no leading zero, and the month abbreviation keeps its dot.
    EXPECT_EQ(personnel::jourMois(j(2026, 2, 3)), "3 févr.");
    EXPECT_EQ(personnel::nomDuJour(j(2026, 12, 8)) + " " + personnel::jourMois(j(2026, 12, 8)), "Mardi 8 déc.");
    EXPECT_EQ(personnel::titreMois(j(2026, 12, 1)), "Décembre 2026");
    // The month key is zero-padded; it is the form sent in the ?mois= query below.
    EXPECT_EQ(personnel::cleMois(j(2026, 3, 1)), "2026-03");

    // All of "17h", a bare hour, spaces around "h", and four digits normalise to HH:MM. 24:00, a
    // one-digit minute, a word and empty text give nothing.
    const std::pair<const char*, std::optional<std::string>> heures[] = {
        {"17h", "17:00"}, {"9", "09:00"}, {"17 h 30", "17:30"}, {"1730", "17:30"}, {"7h", "07:00"},
        {"24:00", std::nullopt}, {"17:5", std::nullopt}, {"midi", std::nullopt}, {"", std::nullopt}};
    for (const auto& [texte, attendu] : heures) EXPECT_EQ(personnel::heureNormale(texte), attendu) << texte;
}

// A departure or a break typed before the day's start closes a shift that ran past midnight.
TEST(Personnel, JourDUneCorrection) {
    // A row whose only clock-in is an arrival at 16:00Z, which is 17:00 in Benin, planned from
    // 18:00.
    const Json arrive{{"prevu", {{"debut", "18:00"}, {"fin", "23:30"}}},
                      {"pointages", Json::array({Json{{"type", "arrivee"}, {"heure", "2026-12-13T16:00:00Z"}}})}};
    // A row planned from 17:00 with no clock-in, then a row with no plan at all.
    const Json prevu{{"prevu", {{"debut", "17:00"}, {"fin", "23:30"}}}, {"pointages", Json::array()}};
    const Json rien{{"prevu", nullptr}};
    // Holds a reference to its row, which stays valid because the rows above outlive the array.
    struct Cas {
        const Json& ligne;
        const char* type;
        const char* heure;
        const char* attendu;
    };
    // The day's start is the arrival when there is one, otherwise the planned start. A departure
    // or pause earlier than it moves to the next day, so 01:30 becomes 14 December. A departure at
    // exactly 17:00 is not earlier and stays, which shows the arrival wins over the planned 18:00.
    // Arrivals, returns and a row without data stay on the given day.
    const Cas cas[] = {
        {arrive, "depart", "01:30", "2026-12-14T01:30:00+01:00"}, // after a 17:00 arrival
        {arrive, "depart", "23:30", "2026-12-13T23:30:00+01:00"},
        {arrive, "pause", "00:15", "2026-12-14T00:15:00+01:00"},
        {arrive, "depart", "17:00", "2026-12-13T17:00:00+01:00"},
        {arrive, "arrivee", "01:30", "2026-12-13T01:30:00+01:00"},
        {arrive, "retour", "01:30", "2026-12-13T01:30:00+01:00"},
        {prevu, "depart", "02:00", "2026-12-14T02:00:00+01:00"}, // the planned start when nobody clocked in
        {rien, "depart", "02:00", "2026-12-13T02:00:00+01:00"},
    };
    // Each case gets the same date, so only the type, the hour and the row decide the result.
    for (const Cas& c : cas)
        EXPECT_EQ(personnel::heureDeCorrection("2026-12-13", c.type, c.heure, c.ligne), c.attendu)
            << c.type << " " << c.heure;
    // The move to the next day also crosses a year: 31 December plus one day is 1 January 2027.
    EXPECT_EQ(personnel::heureDeCorrection("2026-12-31", "depart", "01:00", arrive), "2027-01-01T01:00:00+01:00");
}

// Fixture with the device in a US Pacific zone and one fixed instant shared by the device and the
// fake server. It records every toast shown.
class PageDuPersonnel : public ::testing::Test {
protected:
    // A device far west of Benin: its own calendar day is still the day before.
    PageDuPersonnel() : zone(qgetenv("TZ")) {
        // The previous TZ is saved in zone by the initializer. tzset makes the C library read the
        // new value.
        qputenv("TZ", "America/Los_Angeles");
        tzset();
        // Seeds the demo team and signs in before any page is mounted.
        b.serveur.semerEquipe();
        EXPECT_TRUE(b.connecter());
        // Each time the announcements notify, the text of the front one is recorded, but only when
        // the list is not empty.
        abonnement = b.annonces().ecouter([this, a = b.annonces()] {
            if (!a.liste().empty()) vues.push_back(a.liste().front()->texte);
        });
    }
    // Puts back the saved TZ and applies it, so later tests see the original zone.
    ~PageDuPersonnel() override {
        qputenv("TZ", zone);
        tzset();
    }
    // The device's and the venue's clocks.
    void heure(const char* iso) {
        // Parses once and sets both clocks to the same instant, so the page and the server agree
        // on "now".
        const format::Instant instant = format::lireInstant(iso);
        horloge.regler(instant);
        // The server's clock is a lambda returning that fixed instant on every call.
        b.serveur.poserHorloge([instant] { return instant; });
    }
    // The device clock starts at the real time until heure sets it.
    essai::HorlogeA horloge{system_clock::now()};
    // Pumps the UI on each poll until the text appears. It returns false if the wait ends first.
    bool voit(const std::string& t) {
        return b.attendreQue([&] {
            b.t.pomper();
            return b.t.parTexte(t) != nullptr;
        });
    }
    bool voitCle(const std::string& cle) {
        return b.attendreQue([&] {
            b.t.pomper();
            return b.t.parCle(cle) != nullptr;
        });
    }
    // Taps the node as a user would, and fails the test when the key is absent.
    void taper(const std::string& cle) {
        Noeud* n = b.t.parCle(cle);
        ASSERT_TRUE(n) << cle;
        b.t.taper(n);
        b.t.pomper();
    }
    // A button's or a link's action (a toast may lie over it on screen).
    static std::function<void()> action(Noeud* n) {
        // Buttons and link buttons both expose onTap. Any other element gives an empty function,
        // which actif reads as inactive.
        if (const auto* bouton = dynamic_cast<const Bouton*>(&n->element())) return bouton->onTap;
        if (const auto* lien = dynamic_cast<const patron::BoutonLien*>(&n->element())) return lien->onTap;
        return {};
    }
    // Calls the handler directly instead of tapping, so a toast lying over the control cannot
    // catch the tap.
    void presser(const std::string& cle) {
        Noeud* n = b.t.parCle(cle);
        ASSERT_TRUE(n) << cle;
        const auto tap = action(n);
        ASSERT_TRUE(tap) << cle;
        tap();
        b.t.pomper();
    }
    // True only when the node exists and currently has a handler; a busy control has none.
    bool actif(const std::string& cle) {
        Noeud* n = b.t.parCle(cle);
        return n && static_cast<bool>(action(n));
    }
    void saisir(const std::string& cle, const std::string& texte) {
        Noeud* n = b.t.parCle(cle);
        ASSERT_TRUE(n) << cle;
        b.t.entrerTexte(n, texte);
        b.t.pomper();
    }
    // Latest recorded toast text, or empty when none has been shown.
    std::string derniere() const { return vues.empty() ? std::string() : vues.back(); }
    // Waits until the latest toast equals the text. If it already does before the action, this
    // returns at once.
    bool toast(const std::string& t) {
        return b.attendreQue([&] { return derniere() == t; });
    }
    std::vector<essai::RequeteHttp> requetes(const std::string& methode, const std::string& chemin) {
        return b.serveur.requetes(methode, chemin);
    }
    // Tabs are keyed by index: 0 shows the week, 1 the day's clock-ins, 2 the month's summary.
    void onglet(int i) {
        taper("onglet:" + std::to_string(i));
    }
    // The arrow "Avant" or "Après" of the period bar.
    void fleche(const std::string& libelle) {
        // The arrows carry no key, so they are found by the label of their Semantique element.
        Noeud* n = b.t.trouver([&](Noeud& n) {
            const auto* s = dynamic_cast<const Semantique*>(&n.element());
            return s && s->infos.libelle == libelle;
        });
        ASSERT_TRUE(n) << libelle;
        b.t.taper(n);
        b.t.pomper();
    }

    // TZ value from before the fixture changed it; the destructor restores it.
    QByteArray zone;
    BancPatron b{{1280, 2400}};
    std::vector<std::string> vues;
    // Keeps the listener registered for as long as the fixture lives.
    moteur::Abonnement abonnement;
};

TEST_F(PageDuPersonnel, PlanningDeLaSemaine) {
    // The device reads this instant as Sunday afternoon, so the week shown must come from Benin
    // time: the week of 7 December.
    heure("2026-12-13T22:30:00Z"); // Sunday 23:30 in Benin, Sunday afternoon on the device
    b.monter(cree<PagePersonnel>());
    ASSERT_TRUE(voit("Cette semaine"));
    ASSERT_TRUE(voit("Lundi 7 déc."));
    EXPECT_TRUE(b.t.parTexte("Dimanche 13 déc."));
    // The planning request names the week by its Monday.
    EXPECT_EQ(requetes("GET", "/v1/patron/etab-essai/planning").back().chemin,
              "/v1/patron/etab-essai/planning?semaine=2026-12-07");
    // No slot exists yet, so the copy button has no handler.
    EXPECT_FALSE(actif("recopier")); // an empty week

    taper("ajouter:2026-12-07");
    ASSERT_TRUE(voit("Nouveau créneau"));
    EXPECT_TRUE(b.t.parTexte("Lundi 7 déc."));
    // Checks run in order before anything is sent: the person first, then both hours.
    presser("ajouter-creneau");
    EXPECT_EQ(derniere(), "Choisissez la personne.");
    taper("qui:m-koffi");
    saisir("debut-creneau", "17h");
    // "midi" is not a valid hour, so the pair is refused although "17h" is valid.
    saisir("fin-creneau", "midi");
    presser("ajouter-creneau");
    EXPECT_EQ(derniere(), "Donnez les heures, par exemple 17:00 et 23:30.");
    // An end earlier than the start is accepted as a slot running past midnight.
    saisir("fin-creneau", "01:30");
    // A refused write leaves the sheet open, with the server's message.
    b.serveur.scripter("POST", "/v1/patron/etab-essai/planning",
                       Script::erreur(409, "chevauchement", "Koffi travaille déjà à cette heure.").seulement(1));
    // The refusal is scripted for one request only, so the second press goes through.
    presser("ajouter-creneau");
    ASSERT_TRUE(toast("Koffi travaille déjà à cette heure.")) << derniere();
    EXPECT_TRUE(b.t.parTexte("Nouveau créneau"));
    presser("ajouter-creneau");
    ASSERT_TRUE(toast("Créneau ajouté.")) << derniere();
    // The start is sent normalised as "17:00", not as typed, and an empty post is sent as "".
    EXPECT_EQ(requetes("POST", "/v1/patron/etab-essai/planning").back().json(),
              (Json{{"membre", "m-koffi"}, {"date", "2026-12-07"}, {"debut", "17:00"}, {"fin", "01:30"}, {"poste", ""}}));
    ASSERT_TRUE(voit("17:00 – 01:30"));
    EXPECT_TRUE(b.t.parTexte("Koffi"));

    // The copy sends the week on screen and moves to the next one.
    ASSERT_TRUE(actif("recopier"));
    presser("recopier");
    ASSERT_TRUE(toast("Planning recopié sur la semaine suivante.")) << derniere();
    // The copy names the source week by its Monday.
    EXPECT_EQ(requetes("POST", "/v1/patron/etab-essai/planning/copier").back().json(), (Json{{"de", "2026-12-07"}}));
    // After copying, the page moves to the next week, titled by its Monday, where the copied slot
    // appears.
    ASSERT_TRUE(voit("Semaine du 14 déc."));
    ASSERT_TRUE(voit("17:00 – 01:30"));
    EXPECT_TRUE(voitCle("jour:2026-12-14"));

    // While a removal runs, every write waits; the arrows do not.
    b.serveur.scripter("DELETE", "/v1/patron/etab-essai/planning/cr-2", Script{}.retarderTete(400ms));
    // The removal's answer is delayed by 400 ms. Meanwhile the copy and add controls have no
    // handler.
    presser("retirer:cr-2");
    EXPECT_FALSE(actif("recopier"));
    EXPECT_FALSE(actif("ajouter:2026-12-15"));
    ASSERT_TRUE(toast("Créneau retiré.")) << derniere();
    // Waits until the list, read again, no longer shows the slot.
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return !b.t.parTexte("17:00 – 01:30");
    }));
    // The week is empty after the removal, so copying has nothing to send.
    EXPECT_TRUE(actif("recopier") == false); // nothing left to copy

    // Back one week, then midnight passes in Benin: the week on screen is the one copied.
    fleche("Avant");
    // Going back reaches the week of 7 December, the current one.
    ASSERT_TRUE(voit("Cette semaine"));
    // Waits until the list read again gives the copy button its handler back.
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return actif("recopier");
    }));
    // Both clocks move to Monday 00:30 in Benin while the older week stays on screen.
    heure("2026-12-13T23:30:00Z"); // Monday 00:30 in Benin
    // The copy still sends the week on screen, 7 December, not the week of the new "now".
    presser("recopier");
    ASSERT_TRUE(b.attendreQue([&] { return requetes("POST", "/v1/patron/etab-essai/planning/copier").size() == 2u; }));
    EXPECT_EQ(requetes("POST", "/v1/patron/etab-essai/planning/copier").back().json(), (Json{{"de", "2026-12-07"}}));
    ASSERT_TRUE(toast("Planning recopié sur la semaine suivante."));
    // The destination week, 14 December, is now the current one, so it carries that title.
    ASSERT_TRUE(voit("Cette semaine")); // the week that received the copy is now the current one
    EXPECT_TRUE(voitCle("jour:2026-12-14"));

    // Leaving the tab and coming back shows the current week.
    onglet(1);
    onglet(0);
    ASSERT_TRUE(voit("Cette semaine"));
    EXPECT_TRUE(voitCle("jour:2026-12-14"));
}

TEST_F(PageDuPersonnel, DepartOublieCorrigeApresMinuit) {
    // In Benin this is Sunday 23:50: the shift planned until 23:30 is over and has no departure.
    heure("2026-12-13T22:50:00Z"); // Sunday 23:50 in Benin
    Json& etat = b.serveur.lieu().etat();
    // One planned slot, and an arrival at 16:12Z, which is 17:12 in Benin and 12 minutes late.
    etat["creneaux"] = Json::array({Json{{"id", "cr-a"}, {"membre", "m-koffi"}, {"date", "2026-12-13"},
                                         {"debut", "17:00"}, {"fin", "23:30"}, {"poste", "Salle"}, {"note", nullptr}}});
    etat["pointages"] = Json::array(
        {Json{{"id", "p-1"}, {"membre", "m-koffi"}, {"type", "arrivee"}, {"le", "2026-12-13T16:12:00Z"}}});
    b.monter(cree<PagePersonnel>());
    // Tab 1 shows the day's clock-ins.
    onglet(1);
    ASSERT_TRUE(voit("Journée"));
    ASSERT_TRUE(voit("Koffi"));
    EXPECT_TRUE(b.t.parTexte("Retard 12 min"));
    EXPECT_TRUE(b.t.parTexte("Présent"));
    EXPECT_TRUE(b.t.parTexte("Serveur · prévu 17:00 – 23:30"));
    EXPECT_TRUE(b.t.parTexte("Arrivée · 17:12"));

    taper("corriger:m-koffi");
    ASSERT_TRUE(voit("Corriger un pointage"));
    EXPECT_TRUE(b.t.parTexte("Koffi · 13 décembre 2026"));
    // An empty hour is refused first.
    presser("enregistrer-correction");
    EXPECT_EQ(derniere(), "Donnez l’heure réelle, par exemple 23:30.");
    // "1h30" normalises to 01:30, which is before the 17:12 arrival, so the preview already shows
    // the next day.
    saisir("heure-correction", "1h30");
    EXPECT_EQ(b.t.parCle("jour-correction")->element().texteAffiche().value_or(""), "Sera enregistré le 14/12/2026 à 01:30.");
    // A motive made only of spaces counts as empty, and nothing is sent.
    saisir("motif-correction", "   ");
    presser("enregistrer-correction");
    EXPECT_EQ(derniere(), "Dites pourquoi vous corrigez : le motif reste au journal.");
    EXPECT_TRUE(requetes("POST", "/v1/patron/etab-essai/pointages/corriger").empty());
    // The spaces around the motive are trimmed before sending.
    saisir("motif-correction", " Départ oublié ");
    presser("enregistrer-correction");
    ASSERT_TRUE(toast("Pointage ajouté. La correction est au journal.")) << derniere();
    EXPECT_EQ(requetes("POST", "/v1/patron/etab-essai/pointages/corriger").back().json(),
              (Json{{"membre", "m-koffi"}, {"type", "depart"}, {"heure", "2026-12-14T01:30:00+01:00"}, {"motif", "Départ oublié"}}));
    // The day is read again: the shift is closed, worked from 17:12 to 01:30.
    ASSERT_TRUE(voit("Départ · 01:30 · corrigé : « Départ oublié »"));
    // With a departure recorded, the state changes from present to gone.
    EXPECT_TRUE(b.t.parTexte("Parti"));
    // Worked time from 17:12 to 01:30 the next day is 8 h 18.
    EXPECT_TRUE(b.t.parTexte("Serveur · prévu 17:00 – 23:30 · 8 h 18"));

    // A departure typed after the arrival stays on the day shown.
    taper("corriger:m-koffi");
    ASSERT_TRUE(voit("Corriger un pointage"));
    // 23:30 comes after the arrival, so the preview keeps the 13th.
    saisir("heure-correction", "23h30");
    EXPECT_EQ(b.t.parCle("jour-correction")->element().texteAffiche().value_or(""), "Sera enregistré le 13/12/2026 à 23:30.");
}

TEST_F(PageDuPersonnel, CartesDesPointages) {
    // Both clocks are set to 11:00Z on 14 December, the day the scripted answer below describes.
    heure("2026-12-14T11:00:00Z");
    // The first member has no plan, a repeated pause (plain and corrected), a cancelled departure
    // and an unknown type. The second has no plan, a missing departure and 45 minutes.
    b.serveur.scripter(
        "GET", "/v1/patron/etab-essai/pointages",
        Script::json(
            200,
            Json{{"date", "2026-12-14"},
                 {"membres",
                  Json::array(
                      {Json{{"membre", {{"id", "a"}, {"nom_affiche", "Ama"}, {"poste", ""}, {"role", "gerant"}}},
                            {"prevu", nullptr},
                            {"etat", "present"},
                            {"en_retard", true},
                            {"retard_min", 12},
                            {"depart_manquant", false},
                            {"minutes", 0},
                            {"pointages",
                             Json::array({Json{{"type", "pause"}, {"heure", "2026-12-14T12:05:00Z"}},
                                          Json{{"type", "pause"}, {"heure", "2026-12-14T12:05:00Z"}, {"corrige", true},
                                               {"motif", "oubli"}},
                                          Json{{"type", "depart"}, {"heure", "2026-12-14T12:10:00Z"}, {"annule", "x"},
                                               {"motif", "erreur"}},
                                          Json{{"type", "sieste"}, {"heure", "2026-12-14T12:20:00Z"}}})}},
                       Json{{"membre", {{"id", "b"}, {"nom_affiche", "Bola"}, {"role", "serveur"}}},
                            {"etat", "ailleurs"},
                            {"depart_manquant", true},
                            {"minutes", 45}}})}}));
    // The answer is scripted, so the cards show only what it gives.
    b.monter(cree<PagePersonnel>());
    onglet(1);
    ASSERT_TRUE(voit("Ama"));
    EXPECT_TRUE(b.t.parTexte("Gérant · pas au planning"));
    // Hours are shown in Benin time, so 12:05Z reads 13:05. The plain and the corrected pause are
    // separate lines.
    EXPECT_TRUE(b.t.parTexte("Pause · 13:05"));
    EXPECT_TRUE(b.t.parTexte("Pause · 13:05 · corrigé : « oubli »"));
    // An entry carrying "annule" reads as a cancellation followed by its motive.
    EXPECT_TRUE(b.t.parTexte("Annulation · 13:10 · « erreur »"));
    // An unknown type is shown raw.
    EXPECT_TRUE(b.t.parTexte("sieste · 13:20"));
    // The 45 minutes are appended to the role line; a null plan reads "pas au planning".
    EXPECT_TRUE(b.t.parTexte("Serveur · pas au planning · 45 min"));
    // depart_manquant gives the "Départ oublié" badge, and an etat of "ailleurs" reads "Absent".
    EXPECT_TRUE(b.t.parTexte("Départ oublié"));
    EXPECT_TRUE(b.t.parTexte("Absent"));
    // The badges in their order: lateness, then presence.
    std::vector<std::string> badges;
    // Collects every badge in the order of the tree.
    for (Noeud* n : b.t.tousParType<patron::BadgePatron>())
        badges.push_back(dynamic_cast<const patron::BadgePatron&>(n->element()).texte);
    EXPECT_EQ(badges, (std::vector<std::string>{"Retard 12 min", "Présent", "Départ oublié", "Absent"}));
}

TEST_F(PageDuPersonnel, BilanDuMoisEtSonCsv) {
    // In Benin this is still 31 December, so the current month is December.
    heure("2026-12-31T22:30:00Z"); // 31 December, 23:30 in Benin
    Json& membres = b.serveur.lieu().etat()["equipe"]["membres"];
    // A salary on the second member lets the summary show what remains to pay.
    membres[1]["salaire_mensuel"] = 60000;
    // One shift from 16:00Z to 22:45Z, which the summary shows as 6 h 45.
    b.serveur.lieu().etat()["pointages"] = Json::array(
        {Json{{"id", "p-1"}, {"membre", "m-koffi"}, {"type", "arrivee"}, {"le", "2026-12-30T16:00:00Z"}},
         Json{{"id", "p-2"}, {"membre", "m-koffi"}, {"type", "depart"}, {"le", "2026-12-30T22:45:00Z"}}});
    b.monter(cree<PagePersonnel>());
    onglet(2);
    ASSERT_TRUE(voit("Décembre 2026"));
    ASSERT_TRUE(voit("Koffi"));
    EXPECT_EQ(requetes("GET", "/v1/patron/etab-essai/personnel/bilan").back().chemin,
              "/v1/patron/etab-essai/personnel/bilan?mois=2026-12");
    EXPECT_TRUE(b.t.parTexte("6 h 45"));
    EXPECT_TRUE(b.t.parTexte("Reste à payer"));
    // "Après" does nothing on the current month.
    fleche("Après");
    EXPECT_TRUE(b.t.parTexte("Décembre 2026"));

    // Midnight passes in Benin: the file is the month on screen; a double tap downloads once.
    heure("2026-12-31T23:30:00Z");
    // The clocks now read 00:30 on 1 January in Benin while December is still on screen.
    Noeud* bouton = b.t.parCle("telecharger-bilan");
    ASSERT_TRUE(bouton);
    // The handler is taken once and called twice in a row, as a double tap would.
    const auto tap = dynamic_cast<const Bouton&>(bouton->element()).onTap;
    ASSERT_TRUE(tap);
    tap();
    tap();
    // After the first share, twenty 20 ms waits whose condition is never true only pump, giving a
    // second request time to show up if one started.
    ASSERT_TRUE(b.attendreQue([&] { return !b.plateforme.partage->partages.empty(); }));
    for (int i = 0; i < 20; ++i) b.attendreQue([] { return false; }, 20ms, 1);
    EXPECT_EQ(requetes("GET", "/v1/patron/etab-essai/personnel/bilan.csv").size(), 1u);
    // The file is for the month on screen, December, not the new current month.
    EXPECT_EQ(requetes("GET", "/v1/patron/etab-essai/personnel/bilan.csv").back().chemin,
              "/v1/patron/etab-essai/personnel/bilan.csv?mois=2026-12");
    ASSERT_EQ(b.plateforme.partage->partages.size(), 1u);
    // The shared file's name carries the month key, and its type is text/csv.
    EXPECT_TRUE(b.plateforme.partage->partages.back().chemin.endsWith("/personnel-2026-12.csv"));
    EXPECT_EQ(b.plateforme.partage->partages.back().typeMime, "text/csv");

    // Coming back to the tab shows the new month; "Avant" then "Après" come back to it.
    onglet(0);
    onglet(2);
    ASSERT_TRUE(voit("Janvier 2027"));
    fleche("Avant");
    ASSERT_TRUE(voit("Décembre 2026"));
    fleche("Après");
    ASSERT_TRUE(voit("Janvier 2027"));
}

TEST_F(PageDuPersonnel, CartesDuBilan) {
    // 10 January 2027, so the page opens on January.
    heure("2027-01-10T10:00:00Z");
    // An inactive cashier with a null post: 2 late arrivals totalling 75 minutes (shown "2 (1 h
    // 15)"), no sales, some cash taken and no salary.
    const Json ligne{{"membre", {{"nom_affiche", "Ama"}, {"poste", nullptr}, {"role", "caissier"}, {"actif", false}}},
                     {"jours", 3},
                     {"minutes", 45},
                     {"retards", 2},
                     {"minutes_retard", 75},
                     {"ventes", 0},
                     {"encaisse", 12000},
                     {"avances", 0}};
    // The first read (January) is empty and the second (December) returns the row.
    b.serveur.enchainer("GET", "/v1/patron/etab-essai/personnel/bilan",
                        {Script::json(200, Json{{"membres", Json::array()}}),
                         Script::json(200, Json{{"membres", Json::array({ligne})}})});
    b.monter(cree<PagePersonnel>());
    onglet(2);
    ASSERT_TRUE(voit("Janvier 2027"));
    ASSERT_TRUE(voit("Rien ce mois-ci"));
    // An empty month offers no download.
    EXPECT_FALSE(b.t.parCle("telecharger-bilan"));

    fleche("Avant");
    ASSERT_TRUE(voit("Décembre 2026"));
    ASSERT_TRUE(voit("Ama"));
    EXPECT_EQ(requetes("GET", "/v1/patron/etab-essai/personnel/bilan").back().chemin,
              "/v1/patron/etab-essai/personnel/bilan?mois=2026-12");
    // actif false reads "Parti de l’équipe", and the null post falls back to the role label.
    EXPECT_TRUE(b.t.parTexte("Parti de l’équipe"));
    EXPECT_TRUE(b.t.parTexte("Caissier"));
    EXPECT_TRUE(b.t.parTexte("45 min"));
    EXPECT_TRUE(b.t.parTexte("2 (1 h 15)"));
    // Zero sales hides that line, while cash taken and advances, even at zero, are shown.
    EXPECT_FALSE(b.t.parTexte("Ventes prises"));
    EXPECT_TRUE(b.t.parTexte("Encaissé"));
    EXPECT_TRUE(b.t.parTexte("Avances reçues"));
    // Without salaire_mensuel the amount left to pay is replaced by a hint.
    EXPECT_TRUE(b.t.parTexte("Salaire non renseigné : ajoutez-le dans « Équipe » pour voir le reste à payer."));
    EXPECT_FALSE(b.t.parTexte("Reste à payer"));
    EXPECT_TRUE(b.t.parCle("telecharger-bilan"));
}

GALERIE_F(PageDuPersonnel, Galerie) {
    // Sunday 21:00 in Benin.
    heure("2026-12-13T20:00:00Z"); // Sunday 21:00 in Benin
    Json& etat = b.serveur.lieu().etat();
    etat["equipe"]["membres"][1]["salaire_mensuel"] = 60000;
    // A Saturday slot running past midnight, plus two Sunday slots, one of them with a note.
    etat["creneaux"] = Json::array(
        {Json{{"id", "cr-a"}, {"membre", "m-koffi"}, {"date", "2026-12-12"}, {"debut", "17:00"}, {"fin", "01:30"},
              {"poste", "Salle"}, {"note", nullptr}},
         Json{{"id", "cr-b"}, {"membre", "m-awa"}, {"date", "2026-12-13"}, {"debut", "11:00"}, {"fin", "19:00"},
              {"poste", "Caisse"}, {"note", "Inventaire"}},
         Json{{"id", "cr-c"}, {"membre", "m-koffi"}, {"date", "2026-12-13"}, {"debut", "17:00"}, {"fin", "23:30"},
              {"poste", ""}, {"note", nullptr}}});
    // The 16:20Z arrival is 17:20 in Benin, 20 minutes after its planned 17:00. The entries dated
    // the 11th include a corrected departure.
    etat["pointages"] = Json::array(
        {Json{{"id", "p-1"}, {"membre", "m-awa"}, {"type", "arrivee"}, {"le", "2026-12-13T10:02:00Z"}},
         Json{{"id", "p-2"}, {"membre", "m-awa"}, {"type", "pause"}, {"le", "2026-12-13T13:00:00Z"}},
         Json{{"id", "p-3"}, {"membre", "m-koffi"}, {"type", "arrivee"}, {"le", "2026-12-13T16:20:00Z"}},
         Json{{"id", "p-4"}, {"membre", "m-koffi"}, {"type", "arrivee"}, {"le", "2026-12-11T16:00:00Z"}},
         Json{{"id", "p-5"}, {"membre", "m-koffi"}, {"type", "depart"}, {"le", "2026-12-11T23:10:00Z"}, {"corrige", true},
              {"motif", "Départ oublié"}}});
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 2200}}, std::pair{"etroite", Taille{390, 2600}}}) {
        b.t.definirGeometrie(taille, 1);
        // The key differs for each size.
        b.monter(cree<PagePersonnel>(Cle(nom))); // a fresh page on its first tab
        // The Saturday slot running past midnight shows with its post.
        ASSERT_TRUE(voit("17:00 – 01:30 · Salle"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-personnel-planning-" + nom + ".png");
        onglet(1);
        ASSERT_TRUE(voit("Retard 20 min"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-personnel-pointages-" + nom + ".png");
        // The summary shows what remains to pay because a salary was set above.
        onglet(2);
        ASSERT_TRUE(voit("Reste à payer"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-personnel-bilan-" + nom + ".png");
    }
}

} // namespace
