// The light-mode screen against the demo venue: the tabs a member's role gives, the table detail
// laid over everything and closed by the back action, the vibration when the alerts rise, and a
// floor that cannot be read.
#include "commun/parcours.h"
#include "appli/ecrans/serveur/salle_essai.h"

#include "ecrans/caisse/ecran_caisse.h"
#include "ecrans/cuisine/ecran_cuisine.h"
#include "ecrans/ecran_leger.h"
#include "ecrans/serveur/table_detail.h"

#include <array>

using namespace essai_salle;

namespace {

// A "/salle" reading of one table and `n` calls.
Json salleAvecAlertes(int n) {
    Json alertes = Json::array();
    for (int i = 0; i < n; ++i)
        alertes.push_back({{"type", "appel"}, {"table", "1"}, {"session", "s-1"}, {"appel", "a-" + std::to_string(i)}});
    return Json{{"zones", Json::array({{{"id", "z"}, {"nom", "Salle"},
                                        {"tables", Json::array({{{"id", "t-1"}, {"nom_affiche", "1"},
                                                                 {"couleur", "occupee"}, {"session", "s-1"}}})}}})},
                {"alertes", alertes}};
}

struct Leger : Salle {
    // Phone-sized screen, logged in with the given member and PIN before anything is shown.
    explicit Leger(const char* membre = "m-koffi", const char* pin = "2345") : Salle({390, 844}) {
        connecter(membre, pin);
    }
    void montrer() {
        Salle::montrer([](Contexte&) -> PtrElement { return cree<EcranLeger>(OngletLeger::salle); });
    }
    const TableDetail* detail() {
        Noeud* n = t.trouver([](Noeud& n) { return dynamic_cast<const TableDetail*>(&n.element()) != nullptr; });
        return n ? static_cast<const TableDetail*>(&n->element()) : nullptr;
    }
    template <class E> const E* ecran() {
        // Finds the first node whose element is of type E.
        Noeud* n = t.trouver([](Noeud& n) { return dynamic_cast<const E*>(&n.element()) != nullptr; });
        return n ? static_cast<const E*>(&n->element()) : nullptr;
    }
};

} // namespace

TEST(EcranLeger, OngletsSelonLeRole) {
    struct Cas {
        const char* membre;
        const char* pin;
        bool cuisine;
    };
    // Only the last two members get the kitchen tab.
    for (const Cas& c : {Cas{"m-koffi", "2345", false}, Cas{"m-awa", "1234", false}, Cas{"m-chantal", "3456", true},
                         Cas{"m-rodrigue", "4567", true}}) {
        SCOPED_TRACE(c.membre);
        Leger l(c.membre, c.pin);
        l.montrer();
        // The demo floor holds five alerts, so this label shows the floor has been read.
        ASSERT_TRUE(l.attendreTexte("Alertes (5)"));
        EXPECT_TRUE(l.affiche("Salle"));
        EXPECT_TRUE(l.affiche("Caisse"));
        EXPECT_EQ(l.affiche("Cuisine"), c.cuisine);
        EXPECT_TRUE(l.t.parCle("salle"));

        // The register in its light form, opened on the bills to collect.
        l.taperTexte("Caisse");
        ASSERT_TRUE(l.attendre([&] { return l.ecran<EcranCaisse>() != nullptr; }));
        EXPECT_TRUE(l.ecran<EcranCaisse>()->integre);
        EXPECT_EQ(l.ecran<EcranCaisse>()->vueInitiale, VueCaisse::additions);
        // Members without the kitchen tab stop after the register check.
        if (!c.cuisine) continue;

        // The board of both stations, without the full-screen button.
        l.taperTexte("Cuisine");
        ASSERT_TRUE(l.attendreTexte("Cuisine et bar"));
        EXPECT_TRUE(l.ecran<EcranCuisine>()->integre);
        EXPECT_EQ(l.t.parCle("plein-ecran"), nullptr);
        EXPECT_TRUE(l.attendre([&] { return l.t.parCle("ticket:k-1") != nullptr; }));
    }
}

TEST(EcranLeger, LeDetailCouvreToutEtLeRetourLeFermeDAbord) {
    Leger l;
    // A member without a register of their own, then one with.
    for (const std::optional<std::string>& caisse : {std::optional<std::string>(), std::optional<std::string>("k-9")}) {
        SCOPED_TRACE(caisse.value_or("sans caisse"));
        if (caisse) {
            l.serveur.scripter("GET", "/v1/equipe/ma-caisse", essai::Script::json(200, Json{{"id", *caisse}}));
            relireLecture(l.conteneur, "/equipe/ma-caisse");
        }
        l.montrer();
        ASSERT_TRUE(l.attendre([&] { return l.t.parCle("table:t-2"); }));
        l.t.taper(l.t.parCle("table:t-2"));
        ASSERT_TRUE(l.attendreTexte("Table 2"));
        ASSERT_TRUE(l.attendre([&] { return l.detail() && l.detail()->caisse == caisse; }));
        // Over the whole screen, tab bar included.
        Noeud* detail = l.t.trouver([](Noeud& n) { return dynamic_cast<const TableDetail*>(&n.element()); });
        const Rect r = l.t.rectDe(detail);
        // The detail starts at the origin and fills all 390 × 844, over the tab bar.
        EXPECT_EQ((std::array{r.x, r.y, r.largeur, r.hauteur}), (std::array{0.0, 0.0, 390.0, 844.0}));
        // Escape acts as back: it closes the detail first, and the floor stays.
        l.t.toucher(Qt::Key_Escape);
        ASSERT_TRUE(l.attendre([&] { return l.detail() == nullptr; }));
        EXPECT_TRUE(l.t.parCle("salle"));
    }

    // From an alert: the detail of its session, and back returns to the alerts.
    l.taperTexte("Alertes (5)");
    ASSERT_TRUE(l.attendreTexte("5 à traiter"));
    l.taper("voir");
    ASSERT_TRUE(l.attendre([&] { return l.detail() != nullptr; }));
    l.t.toucher(Qt::Key_Escape);
    ASSERT_TRUE(l.attendre([&] { return l.detail() == nullptr; }));
    EXPECT_TRUE(l.affiche("5 à traiter"));
    // With no detail open, back leaves the screen as usual: nothing is intercepted.
    EXPECT_TRUE(l.t.routes().empty());
}

TEST(EcranLeger, VibreQuandLesAlertesMontent) {
    Leger l;
    l.serveur.scripter("GET", "/v1/salle", essai::Script::json(200, salleAvecAlertes(0)));
    l.montrer();
    ASSERT_TRUE(l.attendre([&] { return l.t.parCle("table:t-1"); }));
    EXPECT_TRUE(l.affiche("Alertes"));
    EXPECT_EQ(l.haptique->nombre, 0);
    struct Pas {
        int alertes;
        int vibrations;
    };
    // A vibration comes only when the count rises: 0→2 and 2→3 each add one, 3→2 adds none, 2→3
    // adds one again, and 3→0 adds none, ending at 3.
    for (const Pas& p : {Pas{2, 1}, Pas{3, 2}, Pas{2, 2}, Pas{3, 3}, Pas{0, 3}}) {
        SCOPED_TRACE(p.alertes);
        l.serveur.scripter("GET", "/v1/salle", essai::Script::json(200, salleAvecAlertes(p.alertes)));
        relireLecture(l.conteneur, "/salle");
        // At zero the label has no count.
        const std::string libelle = p.alertes ? "Alertes (" + std::to_string(p.alertes) + ")" : "Alertes";
        ASSERT_TRUE(l.attendreTexte(libelle));
        EXPECT_EQ(l.haptique->nombre, p.vibrations);
    }
}

TEST(EcranLeger, SalleIllisibleSansAlerte) {
    Leger l;
    l.serveur.scripter("GET", "/v1/salle", essai::Script::erreur(500, "panne", "La salle est indisponible."));
    l.montrer();
    // The error text may be part of a longer text, hence the search for a substring.
    ASSERT_TRUE(l.attendre([&] {
        return l.t.trouver([](Noeud& n) {
            const auto t = n.element().texteAffiche();
            return t && t->find("La salle est indisponible.") != std::string::npos;
        });
    }));
    // An unreadable floor shows the tab with no count and causes no vibration.
    EXPECT_TRUE(l.affiche("Alertes"));
    EXPECT_EQ(l.haptique->nombre, 0);
}

GALERIE(EcranLeger, Galerie) {
    const QString dossier = essai_kit::dossierGalerie();
    Leger l("m-chantal", "3456");
    l.montrer();
    ASSERT_TRUE(l.attendreTexte("Alertes (5)"));
    ASSERT_TRUE(l.attendre([&] { return l.t.parCle("table:t-2"); }));
    // One second of virtual time lets transitions finish before each picture.
    l.t.avancer(std::chrono::seconds(1));
    EXPECT_TRUE(l.t.enregistrerPng(dossier + "/leger-salle.png"));
    l.taperTexte("Cuisine");
    ASSERT_TRUE(l.attendre([&] { return l.t.parCle("ticket:k-1") != nullptr; }));
    l.t.avancer(std::chrono::seconds(1));
    EXPECT_TRUE(l.t.enregistrerPng(dossier + "/leger-cuisine.png"));
    l.taperTexte("Caisse");
    l.t.avancer(std::chrono::seconds(1));
    EXPECT_TRUE(l.t.enregistrerPng(dossier + "/leger-caisse.png"));
    l.taperTexte("Alertes (5)");
    ASSERT_TRUE(l.attendreTexte("5 à traiter"));
    l.t.avancer(std::chrono::seconds(1));
    EXPECT_TRUE(l.t.enregistrerPng(dossier + "/leger-alertes.png"));
    l.taper("voir");
    // The detail must be mounted and done loading before it is shot.
    ASSERT_TRUE(l.attendre([&] { return l.detail() != nullptr && !l.affiche("Chargement de la table…"); }));
    l.t.avancer(std::chrono::seconds(1));
    EXPECT_TRUE(l.t.enregistrerPng(dossier + "/leger-detail.png"));
}
