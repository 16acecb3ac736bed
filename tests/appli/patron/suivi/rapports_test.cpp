// Period reports, sales detail and all venues: the periods are whole Benin days, each period is its
// own read, the CSV of the period is shared, and the cards follow the answer.
#include "commun/parcours.h"
#include "commun/horloge_essai.h"
#include "../patron_essai.h"

#include "noyau/format.h"
#include "patron/kit/elements.h"
#include "patron/suivi/commun.h"
#include "patron/suivi/page_groupe.h"
#include "patron/suivi/page_rapports.h"
#include "patron/suivi/page_ventes.h"

#include "moteur/elements/semantique.h"

#include <QFile>

using namespace essai_patron;
using namespace moteur;
using essai::Script;
using rapports::Raccourci;

namespace {

// Shortcuts are derived from today's Benin date. "7 derniers jours" starts 6 days back, and "30
// jours" 29 days back (2025-03-15 gives 2025-02-14 and leap 2024-03-15 gives 2024-02-15). "Ce
// mois" starts on the 1st, and "Mois dernier" is the whole previous month, across a year if
// needed. An empty date gives no shortcut.
TEST(Periodes, RaccourcisDesRapportsEtPeriodesDesVentes) {
    using V = std::vector<Raccourci>;
    EXPECT_EQ(rapports::raccourcisRapports("2024-03-01"),
              (V{{"7 derniers jours", "2024-02-24", "2024-03-01"}, {"Ce mois", "2024-03-01", "2024-03-01"},
                 {"Mois dernier", "2024-02-01", "2024-02-29"}, {"30 jours", "2024-02-01", "2024-03-01"}}));
    EXPECT_EQ(rapports::raccourcisRapports("2025-01-01")[2], (Raccourci{"Mois dernier", "2024-12-01", "2024-12-31"}));
    EXPECT_EQ(rapports::raccourcisRapports("2025-03-15")[3], (Raccourci{"30 jours", "2025-02-14", "2025-03-15"}));
    EXPECT_EQ(rapports::raccourcisRapports("2024-03-15")[3], (Raccourci{"30 jours", "2024-02-15", "2024-03-15"}));
    EXPECT_EQ(rapports::raccourcisRapports("2025-03-03")[0], (Raccourci{"7 derniers jours", "2025-02-25", "2025-03-03"}));
    EXPECT_TRUE(rapports::raccourcisRapports("").empty());

    using P = std::pair<std::string, std::string>;
    // Sales periods use the same day counts: "30" on 2025-03-03 goes back 29 days to 2025-02-02.
    EXPECT_EQ(ventes::periode("7", "2025-03-03"), (P{"2025-02-25", "2025-03-03"}));
    EXPECT_EQ(ventes::periode("30", "2025-03-03"), (P{"2025-02-02", "2025-03-03"}));
    EXPECT_EQ(ventes::periode("mois", "2025-03-01"), (P{"2025-03-01", "2025-03-01"}));

    EXPECT_EQ(rapports::dateCourte("2025-03-03"), "lun. 3");
    EXPECT_EQ(rapports::dateCourte("2025-03-09"), "dim. 9");
    // Either width is accepted for the same date.
    EXPECT_EQ(rapports::largeurChamp("2025-03-11") == 138 || rapports::largeurChamp("2025-03-11") == 139, true);
}

class Suivi : public ::testing::Test {
protected:
    // The clock is set to 23:30 Benin time on 3 March 2025, one hour before the Benin date
    // changes.
    Suivi() {
        // 23:30 in Benin on 3 March 2025 (still the 3rd, though UTC is the 3rd too and a device west
        // of Benin would be on the 3rd: what counts is the Benin day).
        const format::Instant t = format::lireInstant("2025-03-03T22:30:00Z");
        horloge.emplace(t);
        b.serveur.poserHorloge([t] { return t; });
        EXPECT_TRUE(b.connecter());
    }

    bool voit(const std::string& t) {
        return b.attendreQue([&] {
            b.t.pomper();
            return b.t.parTexte(t) != nullptr;
        });
    }
    // Collects the GET paths starting with prefixe, in the order recorded; rfind at 0 is a prefix
    // test.
    std::vector<std::string> chemins(const std::string& prefixe) {
        std::vector<std::string> v;
        for (const auto& r : b.serveur.requetes())
            if (r.methode == "GET" && r.chemin.rfind(prefixe, 0) == 0) v.push_back(r.chemin);
        return v;
    }
    // The last GET whose path begins with `prefixe`, after waiting for one.
    std::string dernier(const std::string& prefixe) {
        b.attendreQue([&] { return !chemins(prefixe).empty(); });
        const auto v = chemins(prefixe);
        // Returns an empty string if no matching request arrived within the wait.
        return v.empty() ? std::string() : v.back();
    }
    bool selectionne(const std::string& cle) {
        Noeud* n = b.t.parCle(cle);
        if (!n) return false;
        // A reference dynamic_cast throws std::bad_cast if the node's element is not Semantique. A
        // missing key or an unset flag reads as not selected.
        return dynamic_cast<const Semantique&>(n->element()).infos.selectionne.value_or(false);
    }

    std::optional<essai::HorlogeA> horloge;
    BancPatron b{{1280, 900}};
};

// The page starts on "7 derniers jours", and reports and expenses are read for the same period,
// 2025-02-25 to 2025-03-03. "Mois dernier" switches both to February 2025.
TEST_F(Suivi, RapportsPeriodeInitialeRaccourciEtTelechargement) {
    b.monter(cree<PageRapports>());
    ASSERT_TRUE(voit("Rapports"));
    EXPECT_TRUE(selectionne("raccourci:7 derniers jours"));
    EXPECT_FALSE(selectionne("raccourci:Mois dernier"));
    EXPECT_EQ(dernier("/v1/patron/etab-essai/rapports?"),
              "/v1/patron/etab-essai/rapports?depuis=2025-02-25&jusqu=2025-03-03");
    EXPECT_EQ(dernier("/v1/patron/etab-essai/depenses?"),
              "/v1/patron/etab-essai/depenses?depuis=2025-02-25&jusqu=2025-03-03");

    b.t.taper(b.t.parCle("raccourci:Mois dernier"));
    b.t.pomper();
    EXPECT_TRUE(selectionne("raccourci:Mois dernier"));
    ASSERT_TRUE(b.attendreQue([&] {
        return dernier("/v1/patron/etab-essai/rapports?") ==
               "/v1/patron/etab-essai/rapports?depuis=2025-02-01&jusqu=2025-02-28";
    }));

    // The download shares a text/csv file named after the period, starting with its header line,
    // fetched from rapports.csv with the same query.
    b.t.taper(b.t.parCle("telecharger"));
    ASSERT_TRUE(b.attendreQue([&] { return !b.plateforme.partage->partages.empty(); }));
    const auto& partage = b.plateforme.partage->partages.back();
    EXPECT_EQ(partage.typeMime, "text/csv");
    EXPECT_TRUE(partage.chemin.endsWith("rapport-2025-02-01-2025-02-28.csv"));
    QFile f(partage.chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("jour;ventes;"));
    EXPECT_EQ(dernier("/v1/patron/etab-essai/rapports.csv"),
              "/v1/patron/etab-essai/rapports.csv?depuis=2025-02-01&jusqu=2025-02-28");
}

// 25 dishes are sent but only the first ten show. A negative "impayes" shows "Impayés", and absent
// takings and average ticket show as 0 F. Expense rows take their sign from the type: an expense
// and a 0 bonus get U+2212, and a tab refund gets "+".
TEST_F(Suivi, RapportsCartesSelonLaReponse) {
    Json plats = Json::array();
    for (int i = 0; i < 25; ++i) plats.push_back({{"nom", "Plat " + std::to_string(i)}, {"quantite", 30 - i}});
    const Json un{{"depuis", "2025-02-25"},
                  {"jusqu", "2025-03-03"},
                  {"totaux", {{"jours_ouverts", 1}, {"ventes", 42000}, {"impayes", -500}, {"commandes", 7}}},
                  {"jours", Json::array({Json{{"date", "2025-03-03"}, {"ventes", 42000}, {"depenses", 2000},
                                              {"avances_personnel", -2000}}})},
                  {"plats", plats}};
    b.serveur.scripter("GET", "/v1/patron/etab-essai/rapports", Script::json(200, un));
    b.serveur.scripter("GET", "/v1/patron/etab-essai/depenses",
                       Script::json(200, Json{{"mouvements",
                                               Json::array({Json{{"type", "depense"}, {"montant", -5000}, {"motif", "Charbon"},
                                                                 {"membre", "Awa"}, {"journee", "2025-03-03"}},
                                                            Json{{"type", "remboursement_ardoise"}, {"montant", 3000},
                                                                 {"membre", "Koffi"}, {"beneficiaire", "Béni"},
                                                                 {"validateur", "Chantal"}},
                                                            Json{{"type", "prime"}, {"montant", 0}, {"membre", "Awa"}}})}}));
    b.monter(cree<PageRapports>());
    ASSERT_TRUE(voit("Du 25 février 2025 au 3 mars 2025 · 1 jour de service"));
    EXPECT_TRUE(b.t.parTexte("Impayés"));
    EXPECT_FALSE(b.t.parTexte("Trop-perçu"));
    EXPECT_TRUE(b.t.parTexte("Encaissé 0 F · 7 additions · ticket moyen 0 F"));
    EXPECT_TRUE(b.t.parTexte("lun. 3"));
    EXPECT_TRUE(b.t.parTexte("Plat 9"));
    EXPECT_FALSE(b.t.parTexte("Plat 10"));
    EXPECT_TRUE(b.t.parTexte("—")); // expenses 2000 and advances −2000
    ASSERT_TRUE(voit("Charbon · par Awa"));
    EXPECT_TRUE(b.t.parTexte("\u2212" + format::montant(5000)));
    EXPECT_TRUE(b.t.parTexte("pour Béni · par Koffi · accord de Chantal"));
    EXPECT_TRUE(b.t.parTexte("+" + format::montant(3000)));
    EXPECT_TRUE(b.t.parTexte("prime"));
    EXPECT_TRUE(b.t.parTexte("\u2212" + format::montant(0)));

    // The heading follows the answer's own dates, not the shortcut tapped: "30 jours" still shows
    // 25 February. Two days use the plural, and "trop_percu" replaces "Impayés".
    Json deux = un;
    deux["totaux"] = {{"jours_ouverts", 2}, {"trop_percu", 100}};
    b.serveur.scripter("GET", "/v1/patron/etab-essai/rapports", Script::json(200, deux));
    b.t.taper(b.t.parCle("raccourci:30 jours"));
    ASSERT_TRUE(voit("Du 25 février 2025 au 3 mars 2025 · 2 jours de service"));
    EXPECT_FALSE(b.t.parTexte("Impayés"));
    EXPECT_TRUE(b.t.parTexte("Trop-perçu"));

    // Empty totals give the no-service message, but the expenses card stays.
    b.serveur.scripter("GET", "/v1/patron/etab-essai/rapports", Script::json(200, Json{{"totaux", Json::object()}}));
    b.t.taper(b.t.parCle("raccourci:Ce mois"));
    ASSERT_TRUE(voit("Aucune journée de service sur cette période"));
    EXPECT_TRUE(b.t.parCle("carte:sorties"));
}

// The demo venue's report follows what the register recorded.
TEST_F(Suivi, LeRapportDuLieuCompteLesVentesEnregistrees) {
    b.serveur.semerEquipe();
    const auto appliquer = [&](const char* type, Json d) {
        const Json r = b.serveur.lieu().appliquer(Json{{"type", type}, {"auteur", "m-awa"}, {"donnees", std::move(d)}});
        ASSERT_EQ(r.value("resultat", ""), "acceptee") << r.dump();
    };
    appliquer("caisse.ouvrir", {{"caisse", "k-1"}, {"type", "caisse"}, {"membre", "m-awa"}, {"fond", 0}});
    appliquer("commande.envoyer", {{"commande", "c-1"}, {"type", "comptoir"},
                                   {"lignes", Json::array({{{"id", "l-1"}, {"plat", "p-biere"}, {"quantite", 5}}})}});
    appliquer("paiement.enregistrer", {{"paiement", "pa-1"}, {"caisse", "k-1"}, {"commande", "c-1"},
                                       {"moyen", "especes"}, {"montant", 4000}});
    appliquer("caisse.depense", {{"mouvement", "mv-1"}, {"caisse", "k-1"}, {"type", "depense"},
                                 {"motif", "Glace"}, {"montant", 1500}});
    b.monter(cree<PageRapports>());
    ASSERT_TRUE(voit("Glace · par Awa"));
    EXPECT_TRUE(b.t.parTexte("Bière 65 cl"));
    EXPECT_TRUE(b.t.parTexte("\u2212" + format::montant(1500)));
}

// The detail read uses the same default period. Hours with 0 sales are left out, and only dishes
// up to the fifteenth are listed. Absent categories and staff sections stay hidden. An unknown
// payment key shows raw, while a zero cash amount is hidden.
TEST_F(Suivi, VentesParPeriodeEtCartes) {
    Json plats = Json::array();
    for (int i = 0; i < 40; ++i) plats.push_back({{"nom", "Plat " + std::to_string(i)}, {"quantite", 2}, {"ventes", 1000}});
    Json semaine = Json::array();
    for (const char* j : {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"})
        semaine.push_back({{"jour", j}, {"ventes", std::string(j) == "mardi" ? 500 : 0}});
    b.serveur.scripter("GET", "/v1/patron/etab-essai/rapports/detail",
                       Script::json(200, Json{{"par_heure", Json::array({Json{{"heure", 12}, {"ventes", 0}},
                                                                         Json{{"heure", 20}, {"ventes", 9000}}})},
                                              {"par_jour_semaine", semaine},
                                              {"par_plat", plats},
                                              {"par_moyen", {{"especes", 0}, {"momo_inconnu", 300}}}}));
    b.monter(cree<PageVentes>());
    ASSERT_TRUE(voit("Ce qui se vend le plus"));
    EXPECT_EQ(dernier("/v1/patron/etab-essai/rapports/detail"),
              "/v1/patron/etab-essai/rapports/detail?depuis=2025-02-25&jusqu=2025-03-03");
    EXPECT_TRUE(b.t.parTexte("20 h"));
    EXPECT_FALSE(b.t.parTexte("12 h"));
    EXPECT_TRUE(b.t.parTexte("Par jour de la semaine"));
    EXPECT_TRUE(b.t.parTexte("Dimanche"));
    EXPECT_TRUE(b.t.parTexte("Plat 14 × 2"));
    EXPECT_FALSE(b.t.parTexte("Plat 15 × 2"));
    EXPECT_FALSE(b.t.parTexte("Par catégorie"));
    EXPECT_FALSE(b.t.parTexte("Par membre de l’équipe"));
    EXPECT_TRUE(b.t.parTexte("momo_inconnu"));
    EXPECT_FALSE(b.t.parTexte("Espèces"));

    // An answer with only hourly figures gives the no-sale message without the hour section.
    // "mois" reads 2025-03-01 to 2025-03-03.
    b.serveur.scripter("GET", "/v1/patron/etab-essai/rapports/detail",
                       Script::json(200, Json{{"par_heure", Json::array({Json{{"heure", 20}, {"ventes", 9000}}})}}));
    b.t.taper(b.t.parCle("periode:mois"));
    ASSERT_TRUE(voit("Pas de vente sur cette période"));
    EXPECT_FALSE(b.t.parTexte("Par heure"));
    EXPECT_EQ(dernier("/v1/patron/etab-essai/rapports/detail"),
              "/v1/patron/etab-essai/rapports/detail?depuis=2025-03-01&jusqu=2025-03-03");
}

// Missing takings show "—". Only the venue whose relay is explicitly offline gets the offline
// badge. Counts switch between singular and plural, and a tap passes the venue id to the callback.
// The group is read again during a 61-step wait of 1 s each.
TEST_F(Suivi, TousLesEtablissementsEtLeurBadges) {
    std::vector<std::string> ouverts;
    b.serveur.scripter(
        "GET", "/v1/patron/groupe",
        Script::json(200, Json{{"totaux", {{"ventes", 10000}}},
                               {"etablissements",
                                Json::array({Json{{"id", "e-1"}, {"nom", "Chez Un"}, {"commandes", 1}, {"stock_en_alerte", 1}},
                                             Json{{"id", "e-2"}, {"nom", "Chez Deux"}, {"relais_en_ligne", false},
                                                  {"commandes", 2}, {"a_verifier", 3}, {"stock_en_alerte", 2}}})}}));
    b.monter(cree<PageGroupe>([&](std::string id) { ouverts.push_back(id); }));
    ASSERT_TRUE(voit("Chez Deux"));
    EXPECT_TRUE(b.t.parTexte("—")); // totaux.encaisse absent
    EXPECT_TRUE(b.t.parTexte("encaissé — · 1 commande"));
    EXPECT_TRUE(b.t.parTexte("encaissé — · 2 commandes"));
    EXPECT_EQ(b.t.trouverTous([](Noeud& n) {
                     const auto* badge = dynamic_cast<const patron::BadgePatron*>(&n.element());
                     return badge && badge->texte == "Boîtier hors ligne";
                 }).size(),
              1u);
    EXPECT_TRUE(b.t.parTexte("1 produit à commander"));
    EXPECT_TRUE(b.t.parTexte("2 produits à commander"));
    EXPECT_TRUE(b.t.parTexte("3 à vérifier"));
    b.t.taper(b.t.parCle("etablissement:e-2"));
    EXPECT_EQ(ouverts, std::vector<std::string>{"e-2"});
    const size_t n = b.serveur.requetes("GET", "/v1/patron/groupe").size();
    b.attendreQue([] { return false; }, std::chrono::seconds(1), 61);
    EXPECT_GE(b.serveur.requetes("GET", "/v1/patron/groupe").size(), n + 1);
}

// The demo server's group lists both demo venues and the second one's area.
TEST_F(Suivi, LeGroupeDuLieuDeDemo) {
    b.monter(cree<PageGroupe>([](std::string) {}));
    ASSERT_TRUE(voit("Boutique Essai"));
    EXPECT_TRUE(b.t.parTexte("Chez Essai"));
    EXPECT_TRUE(b.t.parTexte("Cadjehoun"));
}

// The three pages over the seeded demo venue, saved as images at two sizes.
GALERIE_F(Suivi, Galerie) {
    b.serveur.semerEquipe();
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 1800}}, std::pair{"etroite", Taille{390, 2400}}}) {
        b.t.definirGeometrie(taille, 1);
        b.monter(cree<PageRapports>());
        ASSERT_TRUE(voit("Sorties de caisse"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-rapports-" + nom + ".png");
        b.monter(cree<PageVentes>());
        ASSERT_TRUE(voit("Ventes en détail"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-ventes-" + nom + ".png");
        b.monter(cree<PageGroupe>([](std::string) {}));
        ASSERT_TRUE(voit("Boutique Essai"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-groupe-" + nom + ".png");
    }
}

} // namespace
