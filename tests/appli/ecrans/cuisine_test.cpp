// The kitchen and bar board: what a ticket says and when it is late, the board against the demo
// venue (columns, station, width, clock, one operation per tap, offline), the sold-out dialogs.
#include "commun/parcours.h"
#include "commun/horloge_essai.h"
#include "ecrans/cuisine/ecran_cuisine.h"
#include "ecrans/cuisine/planche.h"
#include "ecrans/cuisine/tickets.h"
#include "etat/lectures.h"

#include "appli/ecrans/lieu_essai.h"
#include "appli/plateforme_essai.h"
#include "appli/ui/kit_essai.h"
#include "ui/texte.h"

#include "moteur/elements/media.h"
#include "moteur/essai/evenements_accessibles.h"
#include "moteur/essai/marche.h"
#include "moteur/essai/releve.h"
#include "moteur/elements/texte.h"
#include "moteur/integration/vue.h"

#include <QAccessible>

namespace {

using namespace essai_agir;
using namespace moteur;
using namespace std::chrono_literals;

const format::Instant kMaintenant = format::lireInstant("2026-12-14T19:30:00Z");

std::string iso(format::Instant instant) {
    return essai::iso8601(instant);
}

Json ticketDe(const std::string& id, const std::string& statut, format::Instant cree, Json extra = Json::object()) {
    Json t{{"id", id}, {"statut", statut}, {"table", nullptr}, {"numero", "C-" + id}, {"note_cuisine", nullptr},
           {"cree_le", iso(cree)}, {"poste", "cuisine"}, {"lignes", Json::array()}};
    t.update(extra);
    return t;
}

TEST(TicketsCuisine, TitreDetailEtStatutSuivant) {
    EXPECT_EQ(cuisine::titre(Json{{"table", 4}, {"numero", "C-1"}}), "Table 4");
    EXPECT_EQ(cuisine::titre(Json{{"table", "Paillote"}, {"numero", "C-1"}}), "Table Paillote");
    EXPECT_EQ(cuisine::titre(Json{{"table", nullptr}, {"numero", "C-7"}}), "C-7");
    EXPECT_EQ(cuisine::titre(Json{{"table", nullptr}, {"numero", nullptr}}), "Comptoir");
    EXPECT_EQ(cuisine::titre(Json()), "Comptoir");

    EXPECT_EQ(cuisine::detail(Json{{"options", {"Alloco", "", "Piment"}}, {"note", "Sans sel"}}),
              "Alloco · Piment · Sans sel");
    EXPECT_EQ(cuisine::detail(Json{{"options", nullptr}, {"note", nullptr}}), "");
    EXPECT_EQ(cuisine::detail(Json{{"options", "Alloco"}, {"note", ""}}), ""); // not a list
    EXPECT_EQ(cuisine::detail(Json{{"options", {1, "Frites"}}}), "Frites");

    EXPECT_EQ(cuisine::avancer("nouveau"), "en_preparation");
    EXPECT_EQ(cuisine::avancer("en_preparation"), "pret");
    EXPECT_EQ(cuisine::avancer("pret"), "remis");
    EXPECT_EQ(cuisine::avancer("inconnu"), "remis");
}

TEST(TicketsCuisine, CheminsDuPosteEtDeLaCarte) {
    EXPECT_EQ(cuisine::cheminTickets(Poste::tout), "/cuisine/tickets");
    EXPECT_EQ(cuisine::cheminTickets(Poste::cuisine), "/cuisine/tickets?poste=cuisine");
    EXPECT_EQ(cuisine::cheminTickets(Poste::bar), "/cuisine/tickets?poste=bar");
    EXPECT_EQ(cuisine::cheminCarte(Json{{"nom_court", "chez-essai"}}), "/menus/chez-essai");
    // The short name stays one segment, whatever it holds.
    EXPECT_EQ(cuisine::cheminCarte(Json{{"nom_court", "a/b?c#d"}}), "/menus/a%2Fb%3Fc%23d");
    for (const Json& sans : {Json::object(), Json{{"nom_court", ""}}, Json{{"nom_court", nullptr}},
                             Json{{"nom_court", ".."}}, Json{{"nom_court", 12}}})
        EXPECT_EQ(cuisine::cheminCarte(sans), std::nullopt) << sans.dump();
}

TEST(TicketsCuisine, RegleDuRetard) {
    struct Cas {
        const char* nom;
        Json ticket;
        Json etablissement;
        bool retard;
        std::string age;
    };
    const auto il_y_a = [](auto duree) { return kMaintenant - duree; };
    const std::vector<Cas> cas{
        {"15:00 pile", ticketDe("1", "nouveau", il_y_a(15min)), Json::object(), false, "15 min"},
        {"15:01", ticketDe("1", "nouveau", il_y_a(15min + 1s)), Json::object(), true, "En retard · 15 min"},
        {"15 min et une microseconde", ticketDe("1", "en_preparation", il_y_a(15min + 1us)), Json::object(), true,
         "En retard · 15 min"},
        {"seuil de la cuisine", ticketDe("1", "nouveau", il_y_a(6min)), Json{{"retard_cuisine_min", 5}}, true,
         "En retard · 6 min"},
        {"seuil nul", ticketDe("1", "nouveau", il_y_a(1s)), Json{{"retard_cuisine_min", 0}}, true,
         "En retard · à l’instant"},
        {"seuil nul, à l’instant même", ticketDe("1", "nouveau", kMaintenant), Json{{"retard_cuisine_min", 0}},
         false, "à l’instant"},
        {"seuil réel entier", ticketDe("1", "nouveau", il_y_a(6min)), Json{{"retard_cuisine_min", 5.0}}, true,
         "En retard · 6 min"},
        {"seuil non entier : 15", ticketDe("1", "nouveau", il_y_a(6min)), Json{{"retard_cuisine_min", 2.5}}, false,
         "6 min"},
        {"seuil en texte : 15", ticketDe("1", "nouveau", il_y_a(6min)), Json{{"retard_cuisine_min", "5"}}, false,
         "6 min"},
        {"le bar a le sien", ticketDe("1", "nouveau", il_y_a(6min), {{"poste", "bar"}}),
         Json{{"retard_cuisine_min", 30}, {"retard_bar_min", 5}}, true, "En retard · 6 min"},
        {"la cuisine n’a pas celui du bar", ticketDe("1", "nouveau", il_y_a(6min)), Json{{"retard_bar_min", 5}},
         false, "6 min"},
        {"prêt et vieux", ticketDe("1", "pret", il_y_a(2h)), Json::object(), false, "2 h 00"},
        {"prêt signalé en retard", ticketDe("1", "pret", il_y_a(1min), {{"en_retard", true}}), Json::object(), true,
         "En retard · 1 min"},
        {"en_retard faux", ticketDe("1", "nouveau", il_y_a(1min), {{"en_retard", false}}), Json::object(), false,
         "1 min"},
        {"sans date", ticketDe("1", "nouveau", il_y_a(1h), {{"cree_le", nullptr}}), Json::object(), false, ""},
        {"date illisible", ticketDe("1", "nouveau", il_y_a(1h), {{"cree_le", "hier"}}), Json::object(), false, ""},
        {"illisible mais signalé", ticketDe("1", "nouveau", il_y_a(1h), {{"cree_le", "hier"}, {"en_retard", true}}),
         Json::object(), true, "En retard"},
        {"seuil démesuré", ticketDe("1", "nouveau", il_y_a(1h)), Json{{"retard_cuisine_min", INT64_MAX}}, false,
         "1 h 00"},
    };
    for (const Cas& c : cas) {
        const bool retard = cuisine::enRetard(c.ticket, c.etablissement, kMaintenant);
        EXPECT_EQ(retard, c.retard) << c.nom;
        EXPECT_EQ(cuisine::age(c.ticket, retard, kMaintenant), c.age) << c.nom;
    }
}

// A kitchen (or bar) device paired to the demo venue, showing its board on a virtual clock.
struct Tableau {
    // Whole seconds, as the venue writes its times. The venue and the board read this one time, the
    // same on every run: a walk replays from its seed whatever the hour it runs at.
    format::Instant maintenant = format::Instant(std::chrono::sys_days(std::chrono::year(2026) / 3 / 14)) + 12h;
    essai::HorlogeDesLieux horlogeDuLieu{[this] { return maintenant; }};
    essai_appli::PlateformeFactice plateforme;
    Lieu lieu;
    std::optional<essai::HorlogeA> horloge;

    explicit Tableau(const std::string& type = "cuisine", Taille taille = {1280, 800}, bool integre = false)
        : lieu(type) {
        horloge.emplace(maintenant); // the harness's clock, which its time steps move
        // The seeded venue has a line already reported sold out; the board's own reports start clean.
        for (auto& commande : lieu.serveur.lieu().etat()["commandes"])
            for (auto& ligne : commande["lignes"]) ligne.erase("signalee_epuisee");
        lieu.t.definirGeometrie(taille, 1);
        lieu.t.monter(cree<PorteeEtat>(*lieu.conteneur, cree<Navigateur>(cree<EcranCuisine>(integre))));
    }

    Noeud* cle(const std::string& c) { return lieu.t.parCle(Cle(c)); }
    bool voir(const std::function<bool()>& condition) { return lieu.attendre(condition); }
    // Lets the network and the frames run a moment (for what must not show up).
    void laisser() { lieu.attendre([] { return false; }, 300); }
    bool voirTexte(const std::string& texte) {
        return lieu.attendre([&] { return lieu.affiche(texte); });
    }
    // The column ("nouveau", "en_preparation", "pret") that shows a ticket; "" when none does.
    std::string colonneDe(const std::string& id) {
        Noeud* ticket = cle("ticket:" + id);
        if (!ticket) return "";
        for (const char* statut : {"nouveau", "en_preparation", "pret"})
            if (lieu.t.rectDe(cle(std::string("colonne:") + statut)).contient(lieu.t.rectDe(ticket).centre()))
                return statut;
        return "?";
    }
    std::vector<Json> appliquees(const std::string& type) {
        std::vector<Json> v;
        for (const Json& o : lieu.serveur.operationsAppliquees())
            if (o.value("type", "") == type) v.push_back(o.value("donnees", Json()));
        return v;
    }
    std::vector<std::string> chemins() {
        std::vector<std::string> v;
        for (const auto& r : lieu.serveur.requetes())
            if (r.chemin.rfind("/v1/cuisine/tickets", 0) == 0) v.push_back(r.chemin);
        return v;
    }
    void tickets(const Json& liste) {
        lieu.serveur.scripter("GET", "/v1/cuisine/tickets", essai::Script::json(200, liste));
    }
};

TEST(EcranCuisine, ColonnesRetardHorlogeEtLargeur) {
    Tableau b;
    b.tickets(Json::array({
        ticketDe("a", "nouveau", b.maintenant - 15min, {{"table", 4}}),
        ticketDe("b", "nouveau", b.maintenant - 15min - 1s),
        ticketDe("c", "pret", b.maintenant - 2h),
        ticketDe("d", "pret", b.maintenant - 1min, {{"en_retard", true}}),
        ticketDe("e", "remis", b.maintenant - 1min),
        ticketDe("f", "annule", b.maintenant - 1min),
        ticketDe("g", "en_preparation", b.maintenant - 14min - 50s),
    }));
    ASSERT_TRUE(b.voir([&] { return b.cle("ticket:g"); }));
    // A kitchen device asks for its own station.
    ASSERT_FALSE(b.chemins().empty());
    EXPECT_EQ(b.chemins().front(), "/v1/cuisine/tickets?poste=cuisine");
    EXPECT_TRUE(b.lieu.affiche("Cuisine"));
    EXPECT_TRUE(b.lieu.affiche("Table 4"));
    EXPECT_TRUE(b.lieu.affiche("C-b"));
    EXPECT_TRUE(b.lieu.affiche("NOUVEAUX"));

    EXPECT_EQ(b.colonneDe("a"), "nouveau");
    EXPECT_EQ(b.colonneDe("b"), "nouveau");
    EXPECT_EQ(b.colonneDe("g"), "en_preparation");
    EXPECT_EQ(b.colonneDe("c"), "pret");
    EXPECT_EQ(b.colonneDe("d"), "pret");
    EXPECT_EQ(b.colonneDe("e"), "");
    EXPECT_EQ(b.colonneDe("f"), "");

    // Red cards: late to make, or flagged late by the server; an old ready ticket is never red.
    const auto rouge = [&](const std::string& id) {
        const Rect r = b.lieu.t.rectDe(b.cle("ticket:" + id));
        return essai_kit::proche(b.lieu.t.pixelLogique(r.x + 8, r.y + r.hauteur / 2), QColor(0xE6, 0x3B, 0x2E));
    };
    EXPECT_FALSE(rouge("a"));
    EXPECT_TRUE(rouge("b"));
    EXPECT_FALSE(rouge("c"));
    EXPECT_TRUE(rouge("d"));
    EXPECT_FALSE(rouge("g"));
    EXPECT_TRUE(b.lieu.affiche("En retard · 15 min"));

    // The counts cover the tickets shown: 2 new, 1 in preparation, 2 ready.
    const auto compte = [&](const char* statut) {
        const Rect colonne = b.lieu.t.rectDe(b.cle(std::string("colonne:") + statut));
        for (Noeud* n : b.lieu.t.trouverTous([](Noeud&) { return true; }))
            if (auto texte = n->element().texteAffiche();
                texte && texte->size() == 1 && std::isdigit(static_cast<unsigned char>((*texte)[0])) &&
                colonne.contient(b.lieu.t.rectDe(n).centre()) && b.lieu.t.rectDe(n).y < colonne.y + 30)
                return *texte;
        return std::string();
    };
    EXPECT_EQ(compte("nouveau"), "2");
    EXPECT_EQ(compte("en_preparation"), "1");
    EXPECT_EQ(compte("pret"), "2");

    // Time moves, the board follows only at the clock's tick, and reads nothing for it.
    const size_t lectures = b.chemins().size();
    b.maintenant += 19s;
    b.lieu.t.avancer(19s);
    EXPECT_FALSE(rouge("g"));
    b.maintenant += 1s;
    b.lieu.t.avancer(1s);
    EXPECT_TRUE(rouge("g"));
    EXPECT_EQ(b.chemins().size(), lectures);

    // 1280 wide: side by side, tops aligned.
    const auto rect = [&](const char* statut) { return b.lieu.t.rectDe(b.cle(std::string("colonne:") + statut)); };
    for (const auto& [largeur, cote] : {std::pair{1280.0, true}, std::pair{768.0, true}, std::pair{767.0, false}}) {
        b.lieu.t.definirGeometrie({largeur, 800}, 1);
        b.lieu.t.pomper(true);
        EXPECT_EQ(rect("nouveau").y == rect("pret").y, cote) << largeur;
        EXPECT_EQ(rect("nouveau").x < rect("pret").x, cote) << largeur;
        if (!cote) {
            EXPECT_LT(rect("nouveau").bas(), rect("en_preparation").y);
            EXPECT_LT(rect("en_preparation").bas(), rect("pret").y);
        }
    }
    EXPECT_TRUE(b.lieu.t.erreurs.empty());
}

// The paragraph that shows `texte` in `t` (the first met in tree order).
const Paragraphe* paragrapheAffichant(Testeur& t, const QString& texte) {
    const Paragraphe* trouve = nullptr;
    const std::function<void(const RenduBoite&)> chercher = [&](const RenduBoite& r) {
        if (const auto* p = dynamic_cast<const RenduParagraphe*>(&r); p && p->paragraphe().textePlat() == texte)
            trouve = &p->paragraphe();
        r.visiterEnfants([&](RenduBoite& e) {
            if (!trouve) chercher(e);
        });
    };
    if (const RenduBoite* racine = t.renduDe(t.trouver([](Noeud&) { return true; }))) chercher(*racine);
    return trouve;
}

// A ticket sent by a waiter's phone while the board shows: its card is laid out and painted as on a
// board drawn afresh, its title on one line (the title is given its own width, and the "4" of the
// display face reaches past its advance), and stays so as its age turns.
TEST(EcranCuisine, UnTicketQuiArriveEstCommeSurUnePlancheNeuve) {
    for (const double ratio : {1.0, 1.5}) {
        // Three columns of 340 px cards.
        Tableau b("cuisine", {1076, 800});
        b.lieu.t.definirGeometrie({1076, 800}, ratio);
        ASSERT_TRUE(b.voir([&] { return b.cle("ticket:k-1"); }));
        b.laisser();
        const auto commande = [&](const char* type, Json donnees) {
            const Json r = b.lieu.serveur.lieu().appliquer(
                Json{{"type", type}, {"auteur", "m-awa"}, {"donnees", std::move(donnees)}});
            EXPECT_EQ(r.value("resultat", ""), "acceptee") << type << " " << r.dump();
        };
        commande("session.ouvrir", {{"session", "s-4"}, {"table", "t-4"}});
        commande("commande.envoyer", {{"commande", "c-4"},
                                      {"type", "sur_place"},
                                      {"session", "s-4"},
                                      {"note_cuisine", ""},
                                      {"lignes", Json::array({{{"id", "l-4"}, {"plat", "p-poulet"}, {"quantite", 1},
                                                                {"options", Json::array()}, {"note", ""}}})}});
        relireLecture(*b.lieu.conteneur, cuisine::cheminTickets(Poste::cuisine));
        ASSERT_TRUE(b.voirTexte("Table 4"));
        b.laisser();
        for (int minute = 0; minute < 2; ++minute) {
            SCOPED_TRACE("r = " + std::to_string(ratio) + ", minute " + std::to_string(minute));
            const Paragraphe* titre = paragrapheAffichant(b.lieu.t, "Table 4");
            ASSERT_TRUE(titre);
            EXPECT_EQ(titre->nombreLignes(), 1);
            for (const Comparaison& c : {comparerAvecUneVueNeuve(b.lieu.t), comparerSansCaches(b.lieu.t)})
                EXPECT_TRUE(c.egales()) << c.miseEnPage << "\n" << c.pixels << " pixels";
            for (int tic = 0; tic < 3; ++tic) {
                b.maintenant += EcranCuisine::tic;
                b.lieu.t.avancer(EcranCuisine::tic);
            }
        }
    }
}

// The board against the demo venue, for random walks: phones send orders, the kitchen moves tickets
// on, lines are cancelled, the clock ticks, the window changes size and ratio, the board scrolls,
// dialogs and the sold-out sheet open and close, the station chip changes.
class TerrainCuisine : public TerrainMarche {
public:
    TerrainCuisine() { EXPECT_TRUE(b.voir([&] { return b.cle("ticket:k-1"); })); }
    Testeur& testeur() override { return b.lieu.t; }

    std::vector<GenrePas> genres() override {
        return {
            {"commande d’un téléphone", [this](uint32_t a) { commander(a); }},
            {"ticket avancé", [this](uint32_t a) { toucherUn("avancer:", a); }},
            {"ligne annulée", [this](uint32_t a) { annulerUneLigne(a); }},
            {"tic de l’horloge", [this](uint32_t a) { attendreTic(a % 4 == 0 ? 3 : 1); }},
            {"taille", [this](uint32_t a) { redimensionner(a); }},
            {"défilement", [this](uint32_t a) { defiler(a); }},
            {"dialogue d’une ligne", [this](uint32_t a) { dialogue(a); }},
            {"plats épuisés", [this](uint32_t) { feuille(); }},
            {"poste", [this](uint32_t a) { choisirPoste(a); }},
        };
    }

    void laisser() override {
        // Until nothing is asked of the venue for a few turns of the event loop.
        int calmes = 0;
        Api& api = *b.lieu.conteneur->lire(apiProvider);
        b.lieu.attendre([&] {
            const bool calme = api.requetesEnCours() == 0 && b.lieu.conteneur->constructionsEnCours() == 0;
            calmes = calme ? calmes + 1 : 0;
            return calmes >= 4;
        });
    }

    // A fresh view has the board's own state afresh: the station chosen, the scroll, a dialog open
    // are only kept by the same view, dropping its caches.
    Comparaison verifier() override {
        if (etatPropre || !b.lieu.t.routes().empty()) return comparerSansCaches(b.lieu.t);
        return comparerAvecUneVueNeuve(b.lieu.t);
    }

    Tableau b{"cuisine", {1076, 800}};

private:
    int m_numero = 0;
    bool etatPropre = false;

    // The venue changes as a phone's operation would change it; the board reads it again.
    void relire(const std::function<void()>& changement) {
        const size_t avant = b.chemins().size();
        changement();
        relireLecture(*b.lieu.conteneur, b.chemins().back().substr(3));
        b.voir([&] { return b.chemins().size() > avant; });
    }
    void appliquer(const char* type, Json donnees) {
        const Json r = b.lieu.serveur.lieu().appliquer(
            Json{{"type", type}, {"auteur", "m-awa"}, {"donnees", std::move(donnees)}});
        if (r.value("resultat", "") != "acceptee") std::printf("%s refusée : %s\n", type, r.dump().c_str());
    }

    void commander(uint32_t a) {
        static const std::array<const char*, 4> plats{"p-poulet", "p-biere", "p-sodabi", "p-bissap"};
        const std::string n = std::to_string(++m_numero);
        const std::string table = "t-" + std::to_string(1 + a % 9);
        Json lignes = Json::array();
        for (uint32_t i = 0; i <= (a / 9) % 3; ++i)
            lignes.push_back({{"id", "l-m" + n + "-" + std::to_string(i)}, {"plat", plats[(a / 27 + i) % plats.size()]},
                              {"quantite", 1 + int(i)}, {"options", Json::array()}, {"note", ""}});
        relire([&] {
            // A table already open takes the order on its own session.
            std::string ouverte;
            for (const Json& s : b.lieu.serveur.lieu().etat()["sessions"])
                if (s.value("table", "") == table && s.value("etat", "") == "ouverte") ouverte = s.value("id", "");
            if (ouverte.empty()) {
                ouverte = "s-m" + n;
                appliquer("session.ouvrir", {{"session", ouverte}, {"table", table}});
            }
            appliquer("commande.envoyer", {{"commande", "c-m" + n},
                                           {"type", (a & 1) ? "sur_place" : "comptoir"},
                                           {"session", ouverte},
                                           {"note_cuisine", (a & 2) ? "Vite" : ""},
                                           {"lignes", lignes}});
        });
    }

    // Taps one of the nodes whose key starts with `prefixe` (those on screen).
    bool toucherUn(const std::string& prefixe, uint32_t a) {
        std::vector<Noeud*> noeuds = b.lieu.t.trouverTous([&](Noeud& n) {
            return n.element().cle().texte().rfind(prefixe, 0) == 0;
        });
        const Rect vue = Rect::de({}, b.lieu.t.vue().tailleLogique());
        std::erase_if(noeuds, [&](Noeud* n) { return !vue.contient(b.lieu.t.rectDe(n).centre()); });
        if (noeuds.empty()) return false;
        b.lieu.t.taper(noeuds[a % noeuds.size()]);
        return true;
    }

    void annulerUneLigne(uint32_t a) {
        std::vector<std::string> ids;
        for (const Json& c : b.lieu.serveur.lieu().etat()["commandes"])
            for (const Json& l : c["lignes"])
                if (l.value("statut", "") == "envoyee" || l.value("statut", "") == "en_preparation")
                    ids.push_back(l.value("id", ""));
        if (ids.empty()) return;
        relire([&] { appliquer("ligne.annuler", {{"ligne", ids[a % ids.size()]}, {"motif", "Erreur de saisie"}}); });
    }

    void attendreTic(int fois) {
        for (int i = 0; i < fois; ++i) {
            b.maintenant += EcranCuisine::tic;
            b.lieu.t.avancer(EcranCuisine::tic);
        }
    }

    void redimensionner(uint32_t a) {
        static const std::array<double, 7> largeurs{640, 700, 767, 768, 1024, 1076, 1280};
        static const std::array<double, 3> hauteurs{600, 800, 1024};
        b.lieu.t.definirGeometrie({largeurs[a % largeurs.size()], hauteurs[(a / 7) % hauteurs.size()]},
                                  (a / 21) % 2 ? 1.5 : 1);
    }

    void defiler(uint32_t a) {
        const Taille t = b.lieu.t.vue().tailleLogique();
        b.lieu.t.molette({t.largeur / 2, t.hauteur / 2}, {0, double(int(a % 7) - 3) * 120});
        etatPropre = true;
    }

    // The open dialog or sheet closes, and its way out ends (a board drawn afresh has none). Time
    // moves by whole ticks only: the board's clock is its last tick's, which a board drawn afresh
    // reads from the harness clock, so the two must not drift apart.
    bool fermer() {
        if (b.lieu.t.routes().empty()) return false;
        b.lieu.t.revenir();
        attendreTic(1);
        return true;
    }

    void dialogue(uint32_t a) {
        if (!fermer()) toucherUn("ligne:", a);
    }

    void feuille() {
        if (!fermer()) toucherUn("plats-epuises", 0);
    }

    void choisirPoste(uint32_t a) {
        if (toucherUn(a % 3 == 0 ? "poste:cuisine" : a % 3 == 1 ? "poste:bar" : "poste:tout", 0)) etatPropre = true;
    }
};

// Random walks over the board, each frame checked against one made afresh: three short seeded walks
// here (seed 1 differed at its 105th step by a unit along the edge of a header repainted at r = 1.5),
// one as long as asked under `make marche`.
TEST(EcranCuisine, MarcheAleatoire) {
    const bool longue = qEnvironmentVariableIsSet("BRASTO_MARCHE_PAS");
    const std::vector<std::pair<uint64_t, int>> marches =
        longue ? std::vector<std::pair<uint64_t, int>>{{parametresMarche(39, 0).first, 0}}
               : std::vector<std::pair<uint64_t, int>>{{39, 40}, {7, 40}, {1, 110}};
    for (const auto& [g, pas] : marches) {
        const auto [graine, nombre] = parametresMarche(g, pas);
        const IssueMarche m =
            marcher([](const auto& f) { TerrainCuisine terrain; f(terrain); }, graine, nombre,
                    essai_kit::dossierGalerie() + "/marche-cuisine-" + QString::number(graine));
        EXPECT_FALSE(m.ecart) << m.rapport;
        std::printf("marche de la planche : %d pas, graine %llu\n", m.pas, static_cast<unsigned long long>(graine));
    }
}

// A ticket moved on as the window changes size and scale: its card, painted at its old place at the new
// scale, goes to its new column with its image; then an order comes in. Every glyph of the moved card
// must sit where a card painted afresh at its new place puts it (the walk at seed 2028 found some a
// subpixel apart: painted at its place on the board, a text's origin kept to 1/64 logical px is not on
// the same device subpixel at two places a whole number of device pixels apart).
TEST(EcranCuisine, UneCarteDeplaceePuisUneAutreEchelleSeDessineCommeNeuve) {
    const std::vector<PasMarche> pas{{1, 2620348171u, false}, {4, 694069016u, false}, {0, 1832400713u, true}};
    const auto ecart = rejouer([](const auto& f) { TerrainCuisine terrain; f(terrain); }, pas);
    ASSERT_FALSE(ecart) << ecart->second.miseEnPage << ecart->second.pixels << " pixels differ";
}

TEST(EcranCuisine, LignesEtNotesSansDonneesNulles) {
    Tableau b;
    Json lignes = Json::array({
        {{"id", "l1"}, {"statut", "envoyee"}, {"quantite", 2}, {"nom_plat", "Poulet braisé"},
         {"options", {"Alloco"}}, {"note", "Sans piment"}, {"signalee_epuisee", true}},
        {{"id", "l2"}, {"statut", "epuisee"}, {"quantite", 1}, {"nom_plat", "Pâte rouge"}, {"options", nullptr},
         {"note", nullptr}, {"signalee_epuisee", true}},
        {{"id", "l3"}, {"statut", "annulee"}, {"quantite", 1}, {"nom_plat", "Amiwo"}},
        {{"id", "l4"}, {"statut", "en_preparation"}, {"quantite", 3}, {"nom_plat", "Sodabi"},
         {"signalee_epuisee", true}},
    });
    b.tickets(Json::array({ticketDe("a", "nouveau", b.maintenant, {{"lignes", lignes}, {"note_cuisine", "Vite"}}),
                           ticketDe("b", "en_preparation", b.maintenant, {{"lignes", nullptr}})}));
    ASSERT_TRUE(b.voir([&] { return b.cle("ticket:b"); }));
    EXPECT_TRUE(b.lieu.affiche("2×"));
    EXPECT_TRUE(b.lieu.affiche("Alloco · Sans piment"));
    EXPECT_TRUE(b.lieu.affiche("« Vite »"));
    // Reported sold out: labelled while still to make; a sold-out line is struck without a label.
    const auto textes = [&](const std::string& texte) {
        return b.lieu.t
            .trouverTous([&](Noeud& n) { return typeid(n.element()) == typeid(Texte) && n.element().texteAffiche() == texte; })
            .size();
    };
    EXPECT_EQ(textes("Épuisé signalé"), 1u);
    EXPECT_TRUE(b.lieu.affiche("ANNULÉ"));
    // A ticket without lines: title, age and button only.
    EXPECT_TRUE(b.lieu.affiche("C-b"));
    EXPECT_TRUE(b.cle("avancer:b"));
    EXPECT_EQ(b.cle("ligne:l1")->element().texteAffiche(), std::nullopt);
    EXPECT_TRUE(b.lieu.t.erreurs.empty());
}

// A weighed dish ordered from the demo venue: the cook reads the portion's weight under its name.
TEST(EcranCuisine, UnPlatPeseMontreSonPoids) {
    Tableau b;
    ASSERT_TRUE(b.voir([&] { return b.cle("ticket:k-1"); }));
    for (const auto& [type, donnees] :
         {std::pair<const char*, Json>{"session.ouvrir", {{"session", "s-4"}, {"table", "t-4"}}},
          std::pair<const char*, Json>{
              "commande.envoyer",
              {{"commande", "c-4"},
               {"type", "sur_place"},
               {"session", "s-4"},
               {"lignes", Json::array({{{"id", "l-4"}, {"plat", "p-porc"}, {"quantite", 1}, {"options", Json::array()},
                                        {"note", ""}, {"poids_g", 750}}})}}}}) {
        const Json r = b.lieu.serveur.lieu().appliquer(Json{{"type", type}, {"auteur", "m-awa"}, {"donnees", donnees}});
        ASSERT_EQ(r.value("resultat", ""), "acceptee") << type << " " << r.dump();
    }
    relireLecture(*b.lieu.conteneur, cuisine::cheminTickets(Poste::cuisine));
    ASSERT_TRUE(b.voirTexte("Table 4"));
    EXPECT_TRUE(b.voirTexte("Porc au four"));
    EXPECT_TRUE(b.lieu.affiche("750 g"));
}

// One tap, one operation; the ticket moves when a reading shows it moved.
TEST(EcranCuisine, UnDoubleTapAvanceUneFoisPuisHorsLigneLeTicketReste) {
    Tableau b;
    ASSERT_TRUE(b.voir([&] { return b.cle("avancer:k-1"); }));
    EXPECT_EQ(b.colonneDe("k-1"), "nouveau");
    EXPECT_EQ(b.colonneDe("k-3"), "nouveau");
    EXPECT_EQ(b.colonneDe("k-2"), ""); // the bar's
    b.lieu.t.taper(b.cle("avancer:k-1"));
    b.lieu.t.taper(b.cle("avancer:k-1"));
    ASSERT_TRUE(b.voir([&] { return b.colonneDe("k-1") == "en_preparation"; }));
    EXPECT_EQ(b.appliquees("ticket.statut"), (std::vector<Json>{{{"ticket", "k-1"}, {"statut", "en_preparation"}}}));

    b.lieu.serveur.arreter(essai::Cote::Serveur);
    b.lieu.t.taper(b.cle("avancer:k-1"));
    ASSERT_TRUE(b.voir([&] {
        return !b.lieu.toasts.empty() &&
               b.lieu.toasts.back().second == "Gardé sur cet appareil : envoyé au retour du réseau.";
    }));
    b.lieu.t.avancer(1s);
    EXPECT_EQ(b.colonneDe("k-1"), "en_preparation");
    EXPECT_EQ(b.appliquees("ticket.statut").size(), 1u);

    // Back online, the queued change reaches the venue and the ticket moves on.
    b.lieu.serveur.demarrer(essai::Cote::Serveur);
    ASSERT_TRUE(b.voir([&] {
        b.lieu.t.avancer(1s);
        return b.colonneDe("k-1") == "pret";
    }));
    EXPECT_EQ(b.appliquees("ticket.statut").back(), (Json{{"ticket", "k-1"}, {"statut", "pret"}}));
    EXPECT_TRUE(b.lieu.t.erreurs.empty());
}

TEST(EcranCuisine, PostesPleinEcranEtModeLeger) {
    {
        Tableau b("bar");
        ASSERT_TRUE(b.voir([&] { return b.cle("ticket:k-2"); }));
        EXPECT_EQ(b.chemins().front(), "/v1/cuisine/tickets?poste=bar");
        EXPECT_TRUE(b.lieu.affiche("Bar"));
        // A chip overrides the device's station and reads at once.
        b.lieu.t.taper(b.cle("poste:tout"));
        ASSERT_TRUE(b.voir([&] { return b.cle("ticket:k-1") && b.cle("ticket:k-2"); }));
        EXPECT_EQ(b.chemins().back(), "/v1/cuisine/tickets");
        EXPECT_TRUE(b.lieu.affiche("Cuisine et bar"));

        // Full screen: the label follows, and leaving the board gives the system bars back.
        ASSERT_EQ(b.cle("plein-ecran")->element().texteAffiche(), "Plein écran");
        b.lieu.t.taper(b.cle("plein-ecran"));
        EXPECT_TRUE(b.plateforme.pleinEcran->etat);
        EXPECT_EQ(b.cle("plein-ecran")->element().texteAffiche(), "Quitter le plein écran");
        b.lieu.t.monter(cree<moteur::Vide>());
        EXPECT_FALSE(b.plateforme.pleinEcran->etat);
    }
    {
        // Embedded in the light mode on a phone: both stations, no full-screen button.
        Tableau b("telephone", {390, 844}, true);
        ASSERT_TRUE(b.voir([&] { return b.cle("ticket:k-1") && b.cle("ticket:k-2"); }));
        EXPECT_EQ(b.chemins().front(), "/v1/cuisine/tickets");
        EXPECT_TRUE(b.lieu.affiche("Cuisine et bar"));
        EXPECT_EQ(b.cle("plein-ecran"), nullptr);
        EXPECT_EQ(b.colonneDe("k-1"), "nouveau");
    }
}

TEST(EcranCuisine, DialogueDUneLigne) {
    Tableau b;
    ASSERT_TRUE(b.voir([&] { return b.cle("ligne:l-graine-1"); }));
    // A double tap opens one dialog.
    b.lieu.t.taper(b.cle("ligne:l-graine-1"));
    b.lieu.t.taper(b.cle("ligne:l-graine-1"));
    ASSERT_TRUE(b.voirTexte("Ce plat ne peut pas être préparé ?"));
    EXPECT_EQ(b.lieu.t.routes().size(), 1u);
    EXPECT_TRUE(b.voir([&] { return b.cle("retirer") != nullptr; }));
    b.lieu.t.taper(b.cle("signaler"));
    ASSERT_TRUE(b.voir([&] { return !b.appliquees("ligne.signaler_epuisee").empty(); }));
    EXPECT_EQ(b.appliquees("ligne.signaler_epuisee"),
              (std::vector<Json>{{{"lignes", Json::array({"l-graine-1"})}}}));
    ASSERT_TRUE(b.voir([&] {
        return !b.lieu.toasts.empty() && b.lieu.toasts.back().second == "Le serveur est prévenu";
    }));
    // The waiter's alert.
    bool alerte = false;
    const Json salle = *b.lieu.serveur.lieu().lire("/salle", {"m-koffi", "telephone"});
    for (const Json& a : salle["alertes"])
        alerte = alerte || (a["type"] == "plat_epuise" && a["ligne"] == "l-graine-1");
    EXPECT_TRUE(alerte);

    // Reported: no second report; the dish can still be taken off the menu.
    ASSERT_TRUE(b.voirTexte("Épuisé signalé"));
    ASSERT_TRUE(b.voir([&] { return b.lieu.t.routes().empty(); }));
    b.lieu.t.taper(b.cle("ligne:l-graine-1"));
    ASSERT_TRUE(b.voirTexte("Déjà signalé : le serveur prévient le client."));
    EXPECT_EQ(b.cle("signaler"), nullptr);
    ASSERT_TRUE(b.voir([&] { return b.cle("retirer") != nullptr; }));
    b.lieu.t.taper(b.cle("retirer"));
    ASSERT_TRUE(b.voir([&] { return !b.appliquees("plat.epuise").empty(); }));
    EXPECT_EQ(b.appliquees("plat.epuise"), (std::vector<Json>{{{"plat", "p-poulet"}}}));
    ASSERT_TRUE(b.voir([&] {
        return !b.lieu.toasts.empty() && b.lieu.toasts.back().second == "Poulet braisé retiré de la carte";
    }));
    ASSERT_TRUE(b.voir([&] { return b.lieu.t.routes().empty(); }));
    b.lieu.t.taper(b.cle("ligne:l-graine-1"));
    ASSERT_TRUE(b.voirTexte("Déjà retiré de la carte"));
    EXPECT_TRUE(b.lieu.t.erreurs.empty());
}

TEST(EcranCuisine, DialogueDUneLigneSelonLaCarte) {
    Tableau b;
    const Json carte{{"categories",
                      Json::array({{{"nom", "Plats"}, {"poste", "cuisine"},
                                    {"plats", Json::array({{{"id", "p-a"}, {"nom", "Riz"}, {"epuise", false}}})}},
                                   {{"nom", "Midi"}, {"poste", "cuisine"},
                                    {"plats", Json::array({{{"id", "p-b"}, {"nom", "Riz"}, {"epuise", false}}})}}})}};
    b.lieu.serveur.scripter("GET", "/v1/menus/chez-essai", essai::Script::json(200, carte));
    b.lieu.serveur.scripterOperation("plat.epuise", Json::object()); // dishes the venue does not hold
    const Json lignes = Json::array({{{"id", "l1"}, {"statut", "en_preparation"}, {"quantite", 1}, {"nom_plat", "Riz"}},
                                     {{"id", "l2"}, {"statut", "envoyee"}, {"quantite", 1}, {"nom_plat", "Ancien nom"}}});
    b.tickets(Json::array({ticketDe("a", "en_preparation", b.maintenant, {{"lignes", lignes}})}));
    ASSERT_TRUE(b.voir([&] { return b.cle("ligne:l2"); }));

    b.lieu.t.taper(b.cle("ligne:l2"));
    ASSERT_TRUE(b.voirTexte("Ce plat ne peut pas être préparé ?"));
    ASSERT_TRUE(b.voir([&] { return b.cle("signaler") != nullptr; }));
    b.laisser();
    EXPECT_EQ(b.cle("retirer"), nullptr); // no dish of that name
    b.lieu.t.revenir();
    ASSERT_TRUE(b.voir([&] { return b.lieu.t.routes().empty(); }));

    b.lieu.t.taper(b.cle("ligne:l1"));
    ASSERT_TRUE(b.voirTexte("En préparation : une annulation passe par le gérant."));
    ASSERT_TRUE(b.voir([&] { return b.cle("retirer") != nullptr; }));
    b.lieu.t.taper(b.cle("retirer"));
    ASSERT_TRUE(b.voir([&] { return !b.appliquees("plat.epuise").empty(); }));
    // Two dishes of that name: the one of the first category.
    EXPECT_EQ(b.appliquees("plat.epuise").front(), (Json{{"plat", "p-a"}}));
}

TEST(EcranCuisine, PlatsEpuises) {
    for (const auto& [largeur, colonnes] : {std::pair{640.0, 3}, std::pair{639.0, 2}}) {
        Tableau b("cuisine", {largeur, 800});
        ASSERT_TRUE(b.voir([&] { return b.cle("plats-epuises"); }));
        b.lieu.t.taper(b.cle("plats-epuises"));
        ASSERT_TRUE(b.voirTexte("Un plat épuisé disparaît aussitôt de la carte des clients."));
        ASSERT_TRUE(b.voir([&] { return b.cle("plat:p-pate"); }));
        EXPECT_EQ(b.cle("plat:p-biere"), nullptr); // the kitchen's categories only
        const double y = b.lieu.t.rectDe(b.cle("plat:p-poulet")).y;
        int surLaLigne = 0;
        for (const char* id : {"p-poulet", "p-poisson", "p-porc", "p-jour"})
            surLaLigne += b.lieu.t.rectDe(b.cle(std::string("plat:") + id)).y == y;
        EXPECT_EQ(surLaLigne, colonnes) << largeur;
        if (colonnes == 2) continue;

        // Sold out → available, and the other way; a double tap sends one.
        EXPECT_TRUE(b.lieu.affiche("Épuisé · toucher pour remettre"));
        b.lieu.t.taper(b.cle("plat:p-pate"));
        b.lieu.t.taper(b.cle("plat:p-pate"));
        ASSERT_TRUE(b.voir([&] { return !b.lieu.affiche("Épuisé · toucher pour remettre"); }));
        EXPECT_EQ(b.appliquees("plat.disponible"), (std::vector<Json>{{{"plat", "p-pate"}}}));
        EXPECT_EQ(b.lieu.toasts.back().second, "Pâte rouge de nouveau disponible");
        EXPECT_EQ(b.lieu.t.routes().size(), 1u); // the list stays open
        b.lieu.t.taper(b.cle("plat:p-amiwo"));
        ASSERT_TRUE(b.voir([&] { return !b.appliquees("plat.epuise").empty(); }));
        EXPECT_EQ(b.appliquees("plat.epuise"), (std::vector<Json>{{{"plat", "p-amiwo"}}}));
        ASSERT_TRUE(b.voir([&] { return b.lieu.toasts.back().second == "Amiwo au poulet épuisé"; }));
        EXPECT_TRUE(b.lieu.t.erreurs.empty());
    }
}

TEST(EcranCuisine, SansNomCourtNiCarteNiRetrait) {
    Tableau b;
    b.lieu.serveur.configuration()["etablissement"].erase("nom_court");
    b.lieu.attendreTache(b.lieu.conteneur->notifier(appliProvider).demarrer());
    ASSERT_TRUE(b.voir([&] { return b.cle("ligne:l-graine-1"); }));
    b.lieu.t.taper(b.cle("plats-epuises"));
    ASSERT_TRUE(b.voirTexte("Chargement…"));
    b.lieu.t.revenir();
    ASSERT_TRUE(b.voir([&] { return b.lieu.t.routes().empty(); }));
    b.lieu.t.taper(b.cle("ligne:l-graine-1"));
    ASSERT_TRUE(b.voir([&] { return b.cle("signaler") != nullptr; }));
    b.laisser();
    EXPECT_EQ(b.cle("retirer"), nullptr);
}

// A new reading draws the board again: the header, showing the same, is kept (not rebuilt), and its taps
// reach the callbacks of the board drawn last, not those it was first drawn with.
TEST(EcranCuisine, LEnteteGardeDUneLectureAppelleLesRappelsDuJour) {
    Testeur t({1280, 800});
    std::vector<std::string> appels;
    const auto planche = [&](const std::string& lecture, format::Instant maintenant, bool carte) {
        auto p = std::make_shared<PlancheCuisine>();
        p->tickets = std::make_shared<std::vector<Json>>(
            std::vector<Json>{ticketDe("k-" + lecture, "nouveau", maintenant)});
        p->maintenant = maintenant;
        p->surPoste = [&appels, lecture](Poste poste) {
            appels.push_back(lecture + " " + std::string(cuisine::nomPoste(poste)));
        };
        if (carte) p->surCarte = [&appels, lecture] { appels.push_back(lecture + " carte"); };
        p->surPleinEcran = [&appels, lecture] { appels.push_back(lecture + " plein écran"); };
        return p;
    };
    t.monter(planche("1", kMaintenant, true));
    Noeud* puce = t.parCle(Cle("poste:bar"));
    ASSERT_TRUE(puce);
    const Element* element = &puce->element();
    t.monter(planche("2", kMaintenant + 20s, true));
    ASSERT_EQ(t.parCle(Cle("poste:bar")), puce);
    EXPECT_EQ(&puce->element(), element);
    t.taper(puce);
    t.taper(t.parCle(Cle("plats-epuises")));
    t.taper(t.parCle(Cle("plein-ecran")));
    EXPECT_EQ(appels, (std::vector<std::string>{"2 bar", "2 carte", "2 plein écran"}));

    // What it shows changes: the minute turns, the sold-out list cannot open for now.
    t.monter(planche("3", kMaintenant + 60s, false));
    EXPECT_NE(&t.parCle(Cle("poste:bar"))->element(), element);
    EXPECT_TRUE(t.parTexte("20:31")); // Benin time
    appels.clear();
    t.taper(t.parCle(Cle("plats-epuises")));
    t.taper(t.parCle(Cle("poste:tout")));
    EXPECT_EQ(appels, (std::vector<std::string>{"3 tout"}));
    EXPECT_TRUE(t.erreurs.empty());
}

GALERIE(EcranCuisine, Galerie) {
    const QString dossier = essai_kit::dossierGalerie();
    for (const auto& [largeur, nom] : {std::pair{1280.0, "cuisine-cote-a-cote"}, std::pair{600.0, "cuisine-empile"}}) {
        Tableau b("cuisine", {largeur, 800});
        ASSERT_TRUE(b.voir([&] { return b.cle("ticket:k-3"); }));
        b.lieu.t.taper(b.cle("avancer:k-1"));
        ASSERT_TRUE(b.voir([&] { return b.colonneDe("k-1") == "en_preparation"; }));
        b.lieu.t.avancer(1s);
        EXPECT_TRUE(b.lieu.t.enregistrerPng(dossier + "/" + nom + ".png"));
    }
    Tableau b("cuisine", {1280, 800});
    ASSERT_TRUE(b.voir([&] { return b.cle("plats-epuises"); }));
    b.lieu.t.taper(b.cle("plats-epuises"));
    ASSERT_TRUE(b.voir([&] { return b.cle("plat:p-pate"); }));
    b.lieu.t.avancer(1s);
    EXPECT_TRUE(b.lieu.t.enregistrerPng(dossier + "/cuisine-plats-epuises.png"));
    b.lieu.t.revenir();
    ASSERT_TRUE(b.voir([&] { return b.lieu.t.routes().empty(); }));
    b.lieu.t.taper(b.cle("ligne:l-graine-1"));
    ASSERT_TRUE(b.voir([&] { return b.cle("retirer") != nullptr; }));
    b.lieu.t.avancer(1s);
    EXPECT_TRUE(b.lieu.t.enregistrerPng(dossier + "/cuisine-ligne.png"));
}

QAccessibleInterface* fenetreCuisine(Testeur& t) {
    return fenetreAccessible(t.accessibilite());
}

void appuyerCuisine(Tableau& b, QAccessibleInterface* i) {
    ASSERT_NE(i, nullptr);
    ASSERT_TRUE(i->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
        << i->text(QAccessible::Name).toStdString();
    i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    b.lieu.t.pomper();
}

// What a screen reader reads on the board, through Qt's accessibility interfaces: each column under
// its title, the station chips and the full-screen button as buttons (the current chip selected), a
// ticket's line and large button as buttons that a tool can press, a sold-out dish's tile selected,
// and a large button with nothing to do said disabled.
TEST(EcranCuisine, CeQuUnLecteurDEcranEnLit) {
    Tableau b;
    ASSERT_TRUE(b.voir([&] { return b.cle("avancer:k-1") && b.cle("avancer:k-3"); }));
    QAccessibleInterface* w = fenetreCuisine(b.lieu.t);
    for (const char* titre : {"Nouveaux", "En préparation", "Prêts"}) {
        QAccessibleInterface* colonne = interfaceNommee(w, titre);
        ASSERT_NE(colonne, nullptr) << titre;
        EXPECT_EQ(colonne->role(), QAccessible::Grouping) << titre;
    }
    for (const auto& [puce, choisie] :
         {std::pair{"Plats", true}, std::pair{"Boissons", false}, std::pair{"Tout", false}}) {
        QAccessibleInterface* i = interfaceNommee(w, puce);
        ASSERT_NE(i, nullptr) << puce;
        EXPECT_EQ(i->role(), QAccessible::Button) << puce;
        EXPECT_EQ(i->state().selected, choisie) << puce;
    }
    QAccessibleInterface* ligne = interfaceCommencantPar(w, "2× Poulet braisé");
    ASSERT_NE(ligne, nullptr);
    EXPECT_EQ(ligne->role(), QAccessible::Button);

    appuyerCuisine(b, interfaceNommee(w, "Plein écran"));
    EXPECT_TRUE(b.plateforme.pleinEcran->etat);
    ASSERT_NE(interfaceNommee(fenetreCuisine(b.lieu.t), "Quitter le plein écran"), nullptr);

    // The first new ticket's "Commencer", pressed, moves it on once.
    QAccessibleInterface* commencer =
        interfaceNommee(interfaceNommee(fenetreCuisine(b.lieu.t), "Nouveaux"), "Commencer");
    ASSERT_NE(commencer, nullptr);
    EXPECT_EQ(commencer->role(), QAccessible::Button);
    EXPECT_FALSE(commencer->state().disabled);
    appuyerCuisine(b, commencer);
    ASSERT_TRUE(b.voir([&] { return !b.appliquees("ticket.statut").empty(); }));
    EXPECT_EQ(b.appliquees("ticket.statut").front()["statut"], "en_preparation");

    // The sold-out list: a sold-out dish's tile is selected; pressing an available one takes it off.
    appuyerCuisine(b, interfaceNommee(fenetreCuisine(b.lieu.t), "Plats épuisés"));
    ASSERT_TRUE(b.voir([&] { return b.cle("plat:p-pate") && b.cle("plat:p-poulet"); }));
    auto tuile = [&](const char* nom) {
        return interfaceCommencantPar(fenetreCuisine(b.lieu.t), QString(nom) + " ");
    };
    ASSERT_TRUE(tuile("Pâte rouge") && tuile("Poulet braisé"));
    EXPECT_EQ(tuile("Pâte rouge")->role(), QAccessible::Button);
    EXPECT_TRUE(tuile("Pâte rouge")->state().selected);
    EXPECT_FALSE(tuile("Poulet braisé")->state().selected);
    appuyerCuisine(b, tuile("Poulet braisé"));
    ASSERT_TRUE(b.voir([&] { return tuile("Poulet braisé")->state().selected; }));
    b.lieu.t.revenir();
    ASSERT_TRUE(b.voir([&] { return b.lieu.t.routes().empty(); }));

    // The dish off the menu: the line dialog's large button says it is disabled.
    b.lieu.t.taper(b.cle("ligne:l-graine-1"));
    QAccessibleInterface* retire = nullptr;
    ASSERT_TRUE(b.voir(
        [&] { return (retire = interfaceNommee(fenetreCuisine(b.lieu.t), "Déjà retiré de la carte")); }));
    EXPECT_EQ(retire->role(), QAccessible::Button);
    EXPECT_TRUE(retire->state().disabled);
    EXPECT_TRUE(b.lieu.t.erreurs.empty());
}

} // namespace

// Resized while scrolled, the board's column holds a kept card above the window, then one never
// measured, then the cards in view: the one never measured stands at the average length of the cards
// measured, the same average a board laid out afresh uses (the walk at seed 2043, 827 steps shrunk to
// 11, found it standing at the first card's length only: every card below sat 18 px lower).
TEST(EcranCuisine, UneCarteJamaisMesureeSeTientALaMoyenneDesAutres) {
    const std::vector<PasMarche> pas{{0, 850763101u, false},  {7, 877879801u, false},  {0, 4021350292u, false},
                                     {6, 1100852971u, true},  {4, 3824877574u, false}, {0, 172347959u, false},
                                     {8, 3500962262u, true},  {5, 1558806296u, false}, {5, 1779703820u, true},
                                     {5, 1294104250u, true},  {4, 121367278u, true}};
    const auto ecart = rejouer([](const auto& f) { TerrainCuisine terrain; f(terrain); }, pas);
    ASSERT_FALSE(ecart) << ecart->second.miseEnPage << ecart->second.pixels << " pixels differ";
}
