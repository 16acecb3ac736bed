// Automatic printing of kitchen and bar tickets: the reading "/cuisine/tickets" from the fake venue
// server, printers listening on 127.0.0.1, the device's database file, on the harness's virtual time.
#include "commun/horloge_essai.h"
#include "banc_impression.h"
#include "etat/equipe.h"
#include "etat/impression_automatique.h"
#include "etat/imprimantes.h"
#include "moteur/essai/testeur.h"
#include "moteur/etat/conteneur.h"
#include "moteur/navigation/portee_etat.h"
#include "noyau/format.h"
#include "ui/boite.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace essai_impression;
using namespace std::chrono_literals;
using impression::Imprimante;
using impression::Usage;

namespace {

const format::Instant maintenant = format::lireInstant("2026-03-02T12:00:00Z");

Json ticket(std::string id, std::string statut = "nouveau", std::optional<std::string> poste = {},
            std::optional<std::string> creeLe = "2026-03-02T11:50:00Z") {
    Json t{
        {"id", id},
        {"statut", statut},
        {"table", "T-" + id},
        {"lignes", Json::array({Json{{"quantite", 2}, {"nom_plat", "Poulet DG"}, {"statut", "envoyee"}}})}};
    if (poste) t["poste"] = *poste;
    if (creeLe) t["cree_le"] = *creeLe;
    return t;
}

// A working screen wrapped by automatic printing, in its own container: one "run" of the app.
class Session {
public:
    explicit Session(AppareilEssai& appareil) : m_appareil(appareil) {
        t.monter(moteur::cree<moteur::PorteeEtat>(
            *conteneur, moteur::cree<ImpressionAutomatique>(boite({.couleur = 0xFFFFFFFF}))));
    }
    ~Session() {
        t.monter(boite({}));
        conteneur.reset();
    }
    // New tickets on the board, then the staff state's refresh re-reads them.
    void tickets(const Json& liste) {
        m_appareil.serveur.scripter("GET", "/v1/cuisine/tickets", essai::Script::json(200, liste));
        conteneur->notifier(equipe::equipeProvider).rafraichir();
    }
    bool attendreQue(const std::function<bool()>& condition) {
        return essai::attendreQue([&] {
            t.pomper();
            return condition();
        });
    }
    // Lets the passes in flight end: the event loop and frames for a while.
    void laisser(int ms = 400) {
        essai::attendreQue(
            [&] {
                t.pomper();
                return false;
            },
            ms);
    }
    moteur::Testeur t;
    std::unique_ptr<moteur::Conteneur> conteneur = std::make_unique<moteur::Conteneur>();

private:
    AppareilEssai& m_appareil;
};

class ImpressionAutomatiqueTest : public ::testing::Test {
protected:

    // Printers saved by an earlier run of the set-up screen.
    void imprimantes(const std::vector<Imprimante>& liste) {
        appareil.poserReglage("imprimantes", impression::texteImprimantes(liste));
    }
    // The ids printed on every printer of their station, as stored.
    std::vector<std::string> imprimes() {
        const auto texte = appareil.reglage(ImpressionAutomatique::cleReglage);
        if (!texte) return {};
        const Json j = Json::parse(*texte, nullptr, false);
        if (!j.is_array()) return {"<illisible>"};
        std::vector<std::string> ids;
        for (const Json& e : j)
            if (e.is_string()) ids.push_back(e.get<std::string>());
        return ids;
    }
    // The tickets printed on some printers only, as stored.
    std::vector<Json> partiels() {
        const auto texte = appareil.reglage(ImpressionAutomatique::cleReglage);
        std::vector<Json> objets;
        if (!texte) return objets;
        const Json j = Json::parse(*texte, nullptr, false);
        if (j.is_array())
            for (const Json& e : j)
                if (e.is_object()) objets.push_back(e);
        return objets;
    }

    AppareilEssai appareil;
    ImprimanteEcoute cuisine, bar;
    essai::HorlogeA horloge{maintenant};
};

} // namespace

TEST_F(ImpressionAutomatiqueTest, ChaqueNouveauTicketSortUneFoisSurLesImprimantesDeSonPoste) {
    imprimantes({cuisine.imprimante("Cuisine", {Usage::cuisine}),
                 bar.imprimante("Bar", {Usage::bar, Usage::caisse}),
                 // not automatic, or cash only: never a kitchen ticket
                 cuisine.imprimante("Passe", {Usage::cuisine}, false, false),
                 bar.imprimante("Caisse", {Usage::caisse})});
    appareil.serveur.scripter(
        "GET", "/v1/cuisine/tickets",
        essai::Script::json(200,
                            Json::array({ticket("a"), ticket("b", "en_preparation"), ticket("c", "pret")})));
    {
        Session s(appareil);
        // First run: what is on the board already counts as printed.
        ASSERT_TRUE(s.attendreQue([&] { return imprimes().size() == 3; }));
        EXPECT_EQ(imprimes(), (std::vector<std::string>{"a", "b", "c"}));
        s.tickets(Json::array({
            ticket("a"),
            ticket("b"),
            ticket("c", "pret"),
            ticket("d"),                                             // kitchen
            ticket("e", "en_preparation", "bar"),                    // bar
            ticket("f", "nouveau", "cuisine", std::nullopt),         // no date: recent
            ticket("g", "pret"),                                     // ready: never
            ticket("h", "nouveau", {}, "2026-03-02T09:59:00Z"),      // 2 h 01 ago: never
            ticket("i", "nouveau", {}, "2026-03-02T10:01:00+00:00"), // 1 h 59 ago
            Json("pas un ticket"),                                   // a bad ticket is skipped
            Json{{"id", "k"}, {"statut", "nouveau"}, {"lignes", "illisible"}},
        }));
        ASSERT_TRUE(s.attendreQue([&] { return cuisine.travaux.size() == 3 && bar.travaux.size() == 1; }));
        EXPECT_TRUE(cuisine.travaux[0].contains("T-d"));
        EXPECT_TRUE(cuisine.travaux[1].contains("T-f"));
        EXPECT_TRUE(cuisine.travaux[2].contains("T-i"));
        EXPECT_TRUE(bar.travaux[0].contains("T-e"));
        ASSERT_TRUE(s.attendreQue([&] { return imprimes().size() == 7; }));
        // Read again: nothing comes out twice.
        s.tickets(Json::array({ticket("d"), ticket("e", "nouveau", "bar"), ticket("f")}));
        s.laisser();
        EXPECT_EQ(cuisine.travaux.size(), 3u);
        EXPECT_EQ(bar.travaux.size(), 1u);
    }
    // A restart of the application: the printed tickets are known from the device setting.
    Session s(appareil);
    s.tickets(Json::array({ticket("d"), ticket("e", "nouveau", "bar"), ticket("l")}));
    ASSERT_TRUE(s.attendreQue([&] { return cuisine.travaux.size() == 4; }));
    EXPECT_TRUE(cuisine.travaux[3].contains("T-l"));
    // The ticket is stored as printed once its job is through: waited for, not assumed.
    ASSERT_TRUE(s.attendreQue([&] { return imprimes().size() == 8; }));
    s.laisser();
    EXPECT_EQ(bar.travaux.size(), 1u);
    EXPECT_EQ(imprimes(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "i", "l"}));
}

TEST_F(ImpressionAutomatiqueTest, UneImprimanteMuetteEstSignaleeUneFoisEtLeTicketSortQuandElleRepond) {
    imprimantes({cuisine.imprimante("Cuisine", {Usage::cuisine})});
    appareil.poserReglage(ImpressionAutomatique::cleReglage, "[]");
    cuisine.arreter();
    Session s(appareil);
    Toasts toasts(*s.conteneur);
    s.tickets(Json::array({ticket("a")}));
    ASSERT_TRUE(s.attendreQue([&] { return !toasts.recus.empty(); }));
    for (int i = 0; i < 3; ++i) {
        s.tickets(Json::array({ticket("a")}));
        s.laisser(200);
    }
    ASSERT_EQ(toasts.recus.size(), 1u);
    EXPECT_EQ(toasts.recus[0].type, TypeAnnonce::erreur);
    EXPECT_EQ(toasts.recus[0].texte, "« Cuisine » ne répond pas. Est-elle allumée et sur le même réseau ? "
                                     "Le ticket sortira dès qu’elle répondra.");
    EXPECT_EQ(imprimes(), std::vector<std::string>{});
    cuisine.demarrer();
    s.tickets(Json::array({ticket("a")}));
    ASSERT_TRUE(s.attendreQue([&] { return cuisine.travaux.size() == 1; }));
    s.tickets(Json::array({ticket("a")}));
    s.laisser();
    EXPECT_EQ(cuisine.travaux.size(), 1u);
    EXPECT_EQ(toasts.recus.size(), 1u);
    EXPECT_EQ(imprimes(), std::vector<std::string>{"a"});
}

// Two printers on the station, one of them silent: the other prints at once, the silent one is
// told "the ticket will come out" and gets it once when it answers, also after a restart; neither
// prints it twice.
TEST_F(ImpressionAutomatiqueTest, LImprimanteQuiNARepondPasRecoitLeTicketQuandElleRepond) {
    imprimantes(
        {bar.imprimante("Muette", {Usage::cuisine}), cuisine.imprimante("Cuisine", {Usage::cuisine})});
    appareil.poserReglage(ImpressionAutomatique::cleReglage, "[]");
    bar.arreter();
    Toasts toasts;
    {
        Session s(appareil);
        toasts.suivre(*s.conteneur);
        s.tickets(Json::array({ticket("a")}));
        ASSERT_TRUE(s.attendreQue([&] { return cuisine.travaux.size() == 1 && partiels().size() == 1; }));
        ASSERT_TRUE(s.attendreQue([&] { return !toasts.textes(TypeAnnonce::erreur).empty(); }));
        EXPECT_TRUE(imprimes().empty());
        s.tickets(Json::array({ticket("a")}));
        s.laisser();
        EXPECT_EQ(cuisine.travaux.size(), 1u);
    }
    // A restart, then the silent printer answers: it gets the ticket, the other does not again.
    bar.demarrer();
    Session s(appareil);
    toasts.suivre(*s.conteneur);
    s.tickets(Json::array({ticket("a")}));
    ASSERT_TRUE(s.attendreQue([&] { return bar.travaux.size() == 1; }));
    EXPECT_TRUE(bar.travaux[0].contains("T-a"));
    ASSERT_TRUE(s.attendreQue([&] { return imprimes() == std::vector<std::string>{"a"}; }));
    EXPECT_TRUE(partiels().empty());
    s.tickets(Json::array({ticket("a")}));
    s.laisser();
    EXPECT_EQ(bar.travaux.size(), 1u);
    EXPECT_EQ(cuisine.travaux.size(), 1u);
    ASSERT_EQ(toasts.textes(TypeAnnonce::erreur).size(), 1u);
    EXPECT_EQ(toasts.textes(TypeAnnonce::erreur)[0].rfind("« Muette »", 0), 0u);
    EXPECT_TRUE(toasts.textes(TypeAnnonce::erreur)[0].ends_with("Le ticket sortira dès qu’elle répondra."));
}

TEST_F(ImpressionAutomatiqueTest, UneListeStockeeIllisibleCompteCommeUnPremierDemarrage) {
    imprimantes({cuisine.imprimante("Cuisine", {Usage::cuisine})});
    appareil.poserReglage(ImpressionAutomatique::cleReglage, R"({"a": 1})");
    appareil.serveur.scripter("GET", "/v1/cuisine/tickets",
                              essai::Script::json(200, Json::array({ticket("a")})));
    Session s(appareil);
    ASSERT_TRUE(s.attendreQue([&] { return imprimes() == std::vector<std::string>{"a"}; }));
    s.tickets(Json::array({ticket("a"), ticket("b")}));
    ASSERT_TRUE(s.attendreQue([&] { return cuisine.travaux.size() == 1; }));
    EXPECT_TRUE(cuisine.travaux[0].contains("T-b"));
}

TEST_F(ImpressionAutomatiqueTest, GardeLesQuatreCentsDerniersTickets) {
    imprimantes({cuisine.imprimante("Cuisine", {Usage::cuisine})});
    Json anciens = Json::array();
    for (int i = 0; i < 400; ++i)
        anciens.push_back("v" + std::to_string(i));
    appareil.poserReglage(ImpressionAutomatique::cleReglage, anciens.dump());
    Session s(appareil);
    s.tickets(Json::array({ticket("v0"), ticket("n")}));
    ASSERT_TRUE(s.attendreQue([&] { return imprimes().size() == 400 && imprimes().back() == "n"; }));
    EXPECT_EQ(imprimes().front(), "v1");
    EXPECT_EQ(cuisine.travaux.size(), 1u);
}

TEST_F(ImpressionAutomatiqueTest, SansImprimanteAutomatiqueLesTicketsNeSontPasLus) {
    imprimantes({cuisine.imprimante("Passe", {Usage::cuisine}, false, false),
                 cuisine.imprimante("Caisse", {Usage::caisse})});
    appareil.serveur.scripter("GET", "/v1/cuisine/tickets",
                              essai::Script::json(200, Json::array({ticket("a")})));
    Session s(appareil);
    s.laisser();
    s.tickets(Json::array({ticket("a"), ticket("b")}));
    s.laisser();
    EXPECT_TRUE(appareil.serveur.requetes("GET", "/v1/cuisine/tickets").empty());
    EXPECT_TRUE(cuisine.travaux.empty());
    EXPECT_FALSE(appareil.reglage(ImpressionAutomatique::cleReglage));
}

// A kitchen printer off for the evening comes back: of the tickets it still owes (printed by the
// other kitchen printer, or announced as "it will come out" when the bar's only printer failed), it
// prints only those still new or in preparation and younger than 2 hours. A ticket served, ready or
// older never comes out, then or later, and is owed no more.
TEST_F(ImpressionAutomatiqueTest, UneImprimanteDeRetourNeSortQueLesTicketsEncoreAFaire) {
    imprimantes({bar.imprimante("Soir", {Usage::cuisine}), cuisine.imprimante("Cuisine", {Usage::cuisine}),
                 bar.imprimante("Bar", {Usage::bar})});
    appareil.poserReglage(ImpressionAutomatique::cleReglage, "[]");
    bar.arreter();
    Session s(appareil);
    Toasts toasts(*s.conteneur);
    const std::string recent = "2026-03-02T11:50:00Z", matin = "2026-03-02T10:05:00Z"; // 10 min, 1 h 55 old
    struct Cas {
        const char* id;
        std::optional<std::string> poste;
        std::string creeLe;
        std::string statutAuRetour;
        bool sort;
    };
    // Short ids: the table's name stays on one line of the ticket.
    const Cas cas[] = {
        {"remis", {}, recent, "remis", false},
        {"pret", {}, recent, "pret", false},
        {"vieux", {}, matin, "en_preparation", false}, // 3 h 25 old on its return
        {"prep", {}, recent, "en_preparation", true},
        {"neuf", {}, recent, "nouveau", true},
        {"bremis", "bar", recent, "remis", false},
        {"bneuf", "bar", recent, "nouveau", true},
    };
    Json avant = Json::array(), auRetour = Json::array();
    for (const Cas& c : cas) {
        avant.push_back(ticket(c.id, "nouveau", c.poste, c.creeLe));
        auRetour.push_back(ticket(c.id, c.statutAuRetour, c.poste, c.creeLe));
    }
    s.tickets(avant);
    ASSERT_TRUE(s.attendreQue(
        [&] { return cuisine.travaux.size() == 5 && toasts.textes(TypeAnnonce::erreur).size() == 7; }));
    ASSERT_TRUE(s.attendreQue([&] { return partiels().size() == 5; }));

    // The evening goes on: the board is read again while the printer is still off, then it answers.
    horloge.regler(maintenant + 90min);
    const size_t lectures = appareil.serveur.requetes("GET", "/v1/cuisine/tickets").size();
    s.tickets(auRetour);
    ASSERT_TRUE(s.attendreQue(
        [&] { return appareil.serveur.requetes("GET", "/v1/cuisine/tickets").size() > lectures; }));
    s.laisser();
    bar.demarrer();
    s.tickets(auRetour);
    ASSERT_TRUE(s.attendreQue([&] { return bar.travaux.size() == 3; }));
    s.tickets(auRetour);
    s.laisser();
    std::vector<std::string> sortis;
    for (const QByteArray& travail : bar.travaux)
        for (const Cas& c : cas)
            if (travail.contains("T-" + QByteArray(c.id))) sortis.push_back(c.id);
    for (const Cas& c : cas)
        EXPECT_EQ(std::count(sortis.begin(), sortis.end(), c.id), c.sort ? 1 : 0) << c.id;
    EXPECT_EQ(cuisine.travaux.size(), 5u);
    ASSERT_TRUE(s.attendreQue([&] { return partiels().empty(); }));
}
