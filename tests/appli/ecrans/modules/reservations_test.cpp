// Reservations: the seven days, the cards and their status buttons, and the form, which keeps the
// day it was opened for even when it is saved after midnight.
#include "modules_essai.h"

#include "ecrans/modules/reservations.h"

using namespace essai_modules;

namespace {

// A device far from Benin's zone: every day shown and sent is still Benin's.
class FuseauLointain {
public:
    FuseauLointain() : m_zone(qgetenv("TZ")) {
        qputenv("TZ", "Asia/Tokyo");
        tzset();
    }
    ~FuseauLointain() {
        qputenv("TZ", m_zone);
        tzset();
    }

private:
    QByteArray m_zone;
};

TEST(Reservations, JoursEtCartes) {
    FuseauLointain fuseau;
    Modules m;
    m.horloge("2026-12-16T10:00:00Z"); // a Wednesday
    m.connecter("m-awa", "2468");
    const Json liste = Json::array({
        {{"id", "r-1"}, {"statut", "confirmee"}, {"date_heure", "2026-12-16T19:30:00+01:00"}, {"nom_client", "Adjoua"},
         {"couverts", 1}},
        {{"id", "r-2"}, {"statut", "arrivee"}, {"date_heure", "2026-12-16T18:00:00Z"}, {"nom_client", "Bio"},
         {"couverts", 4}, {"table", {{"nom", "T2"}}}, {"telephone_client", "+22997000001"}, {"note", "Fenêtre"}},
        {{"id", "r-3"}, {"statut", "reportee"}, {"nom_client", nullptr}, {"couverts", nullptr}, {"table", nullptr}},
    });
    m.serveur.scripter("GET", "/v1/equipe/reservations", essai::Script::json(200, liste));
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirReservations(ctx); });
    ASSERT_TRUE(m.voirCle("reservation:r-1"));
    const char* jours[] = {"Aujourd’hui", "Demain", "ven. 18", "sam. 19", "dim. 20", "lun. 21", "mar. 22"};
    for (int n = 0; n < 7; ++n) {
        Noeud* bouton = m.t.parCle(Cle("jour:" + std::to_string(n)));
        ASSERT_NE(bouton, nullptr);
        EXPECT_EQ(dynamic_cast<const Bouton&>(bouton->element()).libelle, jours[n]);
    }
    EXPECT_FALSE(m.t.parCle(Cle("jour:7")));
    EXPECT_NE(m.serveur.requetes("GET", "/v1/equipe/reservations").back().chemin.find("date=2026-12-16"),
              std::string::npos);

    EXPECT_TRUE(m.affiche("19:30"));
    EXPECT_TRUE(m.affiche("1 couvert"));
    EXPECT_TRUE(m.affiche("19:00"));
    EXPECT_TRUE(m.affiche("4 couverts · table T2 · +22997000001"));
    EXPECT_TRUE(m.affiche("Fenêtre"));
    EXPECT_TRUE(m.affiche("0 couvert"));
    EXPECT_TRUE(m.affiche("Attendue"));
    EXPECT_TRUE(m.affiche("Arrivée"));
    // Only the awaited reservation has buttons; an unknown status shows an empty grey badge.
    EXPECT_TRUE(m.t.parCle(Cle("arrivee:r-1")));
    for (const char* cle : {"arrivee:r-2", "absente:r-2", "arrivee:r-3", "annulee:r-3"})
        EXPECT_FALSE(m.t.parCle(Cle(cle))) << cle;

    // 12 px under the day picker, 16 px above "Nouvelle réservation".
    const auto rect = [&](const std::string& cle) { return m.t.rectDe(m.t.parCle(Cle(cle))); };
    double basJours = 0, hautCartes = 1e9, basCartes = 0;
    for (int n = 0; n < 7; ++n)
        basJours = std::max(basJours, rect("jour:" + std::to_string(n)).bas());
    for (const char* id : {"r-1", "r-2", "r-3"}) {
        hautCartes = std::min(hautCartes, rect(std::string("reservation:") + id).haut());
        basCartes = std::max(basCartes, rect(std::string("reservation:") + id).bas());
    }
    EXPECT_DOUBLE_EQ(hautCartes - basJours, 12);
    EXPECT_DOUBLE_EQ(rect("nouvelle").haut() - basCartes, 16);

    // Another day reads that day.
    m.taperCle("jour:2");
    ASSERT_TRUE(m.attendre([&] {
        return m.serveur.requetes("GET", "/v1/equipe/reservations").back().chemin.find("date=2026-12-18") !=
               std::string::npos;
    }));
    // The form: 16 px above "Noter la réservation".
    m.taperCle("nouvelle");
    ASSERT_TRUE(m.voirCle("noter"));
    EXPECT_DOUBLE_EQ(rect("noter").haut() - rect("note").bas(), 16);
}

Variante varianteDe(Modules& m, const std::string& cle) {
    Noeud* n = m.t.parCle(Cle(cle));
    EXPECT_NE(n, nullptr) << cle;
    return n ? dynamic_cast<const Bouton&>(n->element()).variante : Variante::discret;
}

// The seeded reservation of tonight is marked arrived once, however fast the taps.
TEST(Reservations, ClientArriveUneSeuleFois) {
    Modules m;
    m.connecter("m-awa", "2468");
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirReservations(ctx); });
    ASSERT_TRUE(m.voirCle("arrivee:r-graine-1"));
    EXPECT_TRUE(m.affiche("6 couverts · table 4 · +22997445566"));
    m.taperCle("arrivee:r-graine-1");
    m.taperCle("arrivee:r-graine-1");
    m.taperCle("annulee:r-graine-1");
    ASSERT_TRUE(m.toast(TypeAnnonce::succes, "Arrivée de Famille Hounkpatin notée."));
    ASSERT_TRUE(m.attendre([&] { return !m.t.parCle(Cle("arrivee:r-graine-1")); }));
    EXPECT_EQ(m.recues("reservation.statut").size(), 1u);
    EXPECT_EQ(m.serveur.lieu().etat()["reservations"][0]["statut"], "arrivee");
    EXPECT_TRUE(m.voir("Arrivée"));
}

TEST(Reservations, LaFicheGardeSonJourEtLaListeLeSuit) {
    FuseauLointain fuseau;
    Modules m;
    m.horloge("2026-12-14T22:58:00Z"); // 23:58 in Benin, on Monday the 14th
    m.connecter("m-awa", "2468");
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirReservations(ctx); });
    ASSERT_TRUE(m.voirCle("nouvelle"));

    // Opened on day 3, the form starts on day 3; saved for day 5, the list moves to day 5.
    m.taperCle("jour:3");
    m.taperCle("nouvelle");
    ASSERT_TRUE(m.voirCle("nom-client"));
    EXPECT_EQ(varianteDe(m, "fiche-jour:3"), Variante::bleu);
    EXPECT_EQ(m.t.texteDe(m.t.parCle(Cle("couverts"))), "2");
    m.taperCle("noter");
    EXPECT_EQ(m.textesToasts(TypeAnnonce::erreur).back(), "Donnez le nom du client.");
    m.saisir("nom-client", "  Sènan ");
    m.saisir("heure", "9h5");
    m.taperCle("noter");
    EXPECT_EQ(m.textesToasts(TypeAnnonce::erreur).back(), "Donnez l’heure, par exemple 19:30.");
    m.saisir("heure", "9");
    for (const char* couverts : {"", "0"}) {
        m.saisir("couverts", couverts);
        if (!*couverts) m.t.toucher(Qt::Key_Backspace);
        ASSERT_EQ(m.t.texteDe(m.t.parCle(Cle("couverts"))), couverts);
        m.taperCle("noter");
        EXPECT_EQ(m.textesToasts(TypeAnnonce::erreur).back(), "Donnez le nombre de couverts.");
    }
    m.saisir("couverts", "12345");
    EXPECT_EQ(m.t.texteDe(m.t.parCle(Cle("couverts"))), "123");
    m.saisir("couverts", "3");
    m.taperCle("fiche-jour:5");
    ASSERT_TRUE(m.voirCle("table:t-2")); // once the floor is read
    m.taperCle("table:t-2");
    EXPECT_EQ(varianteDe(m, "table:t-2"), Variante::bleu);
    EXPECT_EQ(varianteDe(m, "table:"), Variante::secondaire);
    EXPECT_TRUE(m.recues("reservation.enregistrer").empty());
    m.taperCle("noter");
    ASSERT_TRUE(m.toast(TypeAnnonce::succes, "Réservation notée pour Sènan, sam. 19 à 09:00."));
    ASSERT_TRUE(m.attendre([&] { return !m.t.parCle(Cle("nom-client")); }));
    ASSERT_EQ(m.recues("reservation.enregistrer").size(), 1u);
    const Json d = m.recues("reservation.enregistrer")[0].enveloppe["donnees"];
    EXPECT_EQ(d["date_heure"], "2026-12-19T09:00:00+01:00");
    EXPECT_EQ(d["nom_client"], "Sènan");
    EXPECT_EQ(d["couverts"], 3);
    EXPECT_EQ(d["table"], "t-2");
    EXPECT_EQ(d["telephone_client"], "");
    EXPECT_EQ(d["note"], "");
    ASSERT_TRUE(m.attendre([&] { return varianteDe(m, "jour:5") == Variante::bleu; }));

    // Opened at 23:58 on today, saved at 00:02: the reservation is for the day it was opened on.
    m.taperCle("jour:0");
    m.taperCle("nouvelle");
    ASSERT_TRUE(m.voirCle("nom-client"));
    EXPECT_EQ(varianteDe(m, "fiche-jour:0"), Variante::bleu);
    m.saisir("nom-client", "Kossi");
    m.saisir("heure", "23 30");
    ASSERT_TRUE(m.voirCle("table:t-2"));
    m.taperCle("table:t-2");
    m.taperCle("table:"); // "Plus tard" takes the table back
    m.horloge("2026-12-14T23:02:00Z");
    m.taperCle("noter");
    ASSERT_TRUE(m.toast(TypeAnnonce::succes, "Réservation notée pour Kossi, aujourd’hui à 23:30."));
    ASSERT_EQ(m.recues("reservation.enregistrer").size(), 2u);
    const Json e = m.recues("reservation.enregistrer")[1].enveloppe["donnees"];
    EXPECT_EQ(e["date_heure"], "2026-12-14T23:30:00+01:00");
    EXPECT_TRUE(e["table"].is_null());
    EXPECT_FALSE(*fini);
}

// Offline, a new reservation is kept on the device: the form closes on it like on an accepted one.
TEST(Reservations, HorsLigneLaFicheSeFerme) {
    Modules m;
    m.connecter("m-awa", "2468");
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirReservations(ctx); });
    ASSERT_TRUE(m.voirCle("arrivee:r-graine-1"));
    m.serveur.arreter(essai::Cote::Serveur);
    m.taperCle("nouvelle");
    ASSERT_TRUE(m.voirCle("nom-client"));
    m.saisir("nom-client", "Yao");
    m.saisir("heure", "20:00");
    m.taperCle("noter");
    ASSERT_TRUE(m.toast(TypeAnnonce::info, "Gardé sur cet appareil : envoyé au retour du réseau."));
    ASSERT_TRUE(m.attendre([&] { return !m.t.parCle(Cle("nom-client")); }));
    m.serveur.demarrer(essai::Cote::Serveur);
}

} // namespace
