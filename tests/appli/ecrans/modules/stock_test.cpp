// The staff stock dialog: the levels by group, the actions each member may take, and the entry form
// that records a movement (offline too) or a count (code asked).
#include "modules_essai.h"

#include "ecrans/stock/stock.h"

using namespace essai_modules;

namespace {

// Runs the same list for two members: only m-koffi is expected to get an inventory button, while
// both get the four movement buttons. Only the boisson and cuisine products are expected as rows;
// the vaisselle product gets neither a row nor an "AUTRE" heading.
TEST(Stock, GroupesNiveauxEtBoutonsSelonLeRole) {
    const Json liste = Json::parse(R"([
        {"id": "p-casier", "nom": "Casier Flag", "categorie": "boisson", "niveau": -3, "unite": "casier",
         "alerte": true, "au_bar": 0},
        {"id": "p-un", "nom": "Piment", "categorie": "cuisine", "niveau": 1, "unite": "sac", "au_bar": 2,
         "dernier_inventaire": {"compte": 4}},
        {"id": "p-ailleurs", "nom": "Ailleurs", "categorie": "vaisselle", "niveau": 5, "unite": "pièce"}])");
    // One member per case, with the PIN used to connect and whether that member's rows are
    // expected to offer "inventaire".
    struct Cas {
        const char* membre;
        const char* pin;
        bool inventaire;
    };
    for (const Cas& cas : {Cas{"m-ines", "5173", false}, Cas{"m-koffi", "1357", true}}) {
        SCOPED_TRACE(cas.membre);
        // A fresh Modules per case, so the scripted stock list and the connection of one member
        // never reach the next.
        Modules m;
        m.connecter(cas.membre, cas.pin);
        // Scripted after connecting and before opening, so the dialog's first read of /v1/stock
        // returns this list instead of the seeded stock.
        m.serveur.scripter("GET", "/v1/stock", essai::Script::json(200, liste));
        auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirStock(ctx); });
        ASSERT_TRUE(m.voirCle("produit:p-casier"));
        EXPECT_TRUE(m.affiche("BOISSONS"));
        EXPECT_TRUE(m.affiche("CUISINE"));
        EXPECT_FALSE(m.affiche("AUTRE"));
        EXPECT_FALSE(m.t.parCle(Cle("produit:p-ailleurs")));
        // A negative level keeps its sign and still takes the plural unit, and the negative level
        // brings the warning that suggests an inventory.
        EXPECT_TRUE(m.affiche("-3 casiers"));
        EXPECT_TRUE(m.affiche("1 sac"));
        EXPECT_TRUE(m.affiche("À commander"));
        EXPECT_TRUE(m.affiche("Plus vendu que livré : une livraison n’a pas été saisie ? Faites un inventaire."));
        // p-casier has no dernier_inventaire, so it reads "Jamais compté"; p-un shows its bar
        // count and last count on one line.
        EXPECT_TRUE(m.affiche("Jamais compté"));
        EXPECT_TRUE(m.affiche("2 au bar · Dernier inventaire : 4"));
        for (const char* geste : {"entree", "sortie_bar", "consommation", "perte"})
            EXPECT_TRUE(m.t.parCle(Cle(std::string(geste) + ":p-un"))) << geste;
        EXPECT_EQ(m.t.parCle(Cle("inventaire:p-un")) != nullptr, cas.inventaire);
    }

    // Only products outside the three groups: no group, and no empty state either.
    Modules m;
    m.connecter("m-ines", "5173");
    // Only p-ailleurs, whose category belongs to none of the groups.
    m.serveur.scripter("GET", "/v1/stock", essai::Script::json(200, Json::array({liste[2]})));
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirStock(ctx); });
    // Waits for loading to end, so the two absences checked next are not just the loading state.
    ASSERT_TRUE(m.attendre([&] { return !m.affiche("Chargement…"); }));
    EXPECT_FALSE(m.affiche("Aucun produit suivi"));
    EXPECT_FALSE(m.affiche("BOISSONS"));
}

TEST(Stock, PerteLivraisonEtInventaire) {
    Modules m;
    m.connecter("m-koffi", "1357");
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirStock(ctx); });
    ASSERT_TRUE(m.voirCle("perte:s-biere"));
    // Two taps before the next frame open one form.
    const std::function<void()> perte = dynamic_cast<const Bouton&>(m.t.parCle(Cle("perte:s-biere"))->element()).onTap;
    const size_t avant = m.t.routes().size();
    perte();
    perte();
    ASSERT_TRUE(m.voir("Perte : Béninoise 65 cl"));
    EXPECT_EQ(m.t.routes().size(), avant + 1);
    EXPECT_TRUE(m.affiche("Quantité (bouteilles)"));
    EXPECT_FALSE(m.actif("enregistrer"));
    m.saisir("quantite", "2");
    // For a loss, a quantity alone leaves the button disabled until a note is given.
    EXPECT_FALSE(m.actif("enregistrer")); // a loss says what happened
    m.saisir("note", "  Cassée au service ");
    ASSERT_TRUE(m.actif("enregistrer"));
    m.taperCle("enregistrer");
    ASSERT_TRUE(m.toast(TypeAnnonce::succes, "Enregistré"));
    ASSERT_TRUE(m.attendre([&] { return !m.t.parCle(Cle("quantite")); }));
    const Json mouvement = m.serveur.lieu().etat()["mouvements_stock"].back();
    EXPECT_EQ(mouvement["type"], "perte");
    // The typed 2 is stored as -2 because a loss takes stock away, and the note is stored without
    // its surrounding spaces.
    EXPECT_EQ(mouvement["quantite"], -2);
    EXPECT_EQ(mouvement["note"], "Cassée au service");

    // A delivery of 0 does nothing.
    m.t.avancer(std::chrono::seconds(1));
    m.taperCle("entree:s-biere");
    ASSERT_TRUE(m.voirCle("quantite"));
    m.saisir("quantite", "0");
    m.taperCle("enregistrer");
    // The condition is never met, so this only lets 200 pass for a send that must not happen: the
    // count stays at the single loss.
    m.attendre([] { return false; }, 200);
    EXPECT_EQ(m.recues("stock.mouvement").size(), 1u);
    // A delivery of 0 leaves the form open, so it is popped by hand here.
    m.t.revenir();
    m.t.avancer(std::chrono::seconds(1));
    ASSERT_TRUE(m.attendre([&] { return !m.t.parCle(Cle("quantite")); }));
    // Taken once the delivery form is gone, so the count's form is known to be closed when the
    // route count is back to this value.
    const size_t routes = m.t.routes().size();

    // A count of 0 is sent, with the manager's code.
    m.taperCle("inventaire:s-gaz");
    ASSERT_TRUE(m.voir("Nombre compté (bouteilles)"));
    // The expected count comes from the current level of s-gaz.
    EXPECT_TRUE(m.affiche("Attendu : 1. Votre code est demandé."));
    m.saisir("quantite", "0");
    m.taperCle("enregistrer");
    ASSERT_TRUE(m.voirCle("1")); // the code pad
    m.code("1357");
    ASSERT_TRUE(m.toast(TypeAnnonce::succes, "Inventaire enregistré"));
    ASSERT_TRUE(m.attendre([&] { return m.t.routes().size() == routes; })) << m.t.routes().size() << " " << routes;
    EXPECT_EQ(m.serveur.lieu().etat()["inventaires_stock"].back()["compte"], 0);
    // The level on the open dialog follows.
    ASSERT_TRUE(m.voir("0 bouteille"));

    // The row then tells the last count the venue keeps.
    m.t.avancer(std::chrono::seconds(1));
    m.taperCle("inventaire:s-sodabi");
    ASSERT_TRUE(m.voir("Nombre compté (litres)"));
    m.saisir("quantite", "7");
    m.taperCle("enregistrer");
    ASSERT_TRUE(m.voirCle("1"));
    m.code("1357");
    ASSERT_TRUE(m.voir("Dernier inventaire : 7"));
}

// Offline, a movement is kept and its form closes; it leaves when the network returns. A count
// needs the network: its form stays open.
TEST(Stock, HorsLigne) {
    Modules m;
    m.connecter("m-koffi", "1357");
    auto fini = m.ouvrir([](Contexte& ctx) { return ouvrirStock(ctx); });
    ASSERT_TRUE(m.voirCle("perte:s-poulet"));
    m.serveur.arreter(essai::Cote::Serveur);
    m.taperCle("perte:s-poulet");
    ASSERT_TRUE(m.voirCle("quantite"));
    m.saisir("quantite", "1");
    m.saisir("note", "Tombé");
    m.taperCle("enregistrer");
    ASSERT_TRUE(m.toast(TypeAnnonce::info, "Gardé sur cet appareil : envoyé au retour du réseau."));
    ASSERT_TRUE(m.attendre([&] { return !m.t.parCle(Cle("quantite")); }));
    m.t.avancer(std::chrono::seconds(1));

    m.taperCle("inventaire:s-poulet");
    ASSERT_TRUE(m.voirCle("quantite"));
    m.saisir("quantite", "3");
    m.taperCle("enregistrer");
    // The code pad opens even offline, and the refusal comes only after the code: the form stays
    // open with its quantity.
    ASSERT_TRUE(m.voirCle("1"));
    m.code("1357");
    ASSERT_TRUE(m.toast(TypeAnnonce::erreur,
                        "Pas de réseau : cette action demande un code, elle sera possible dès son retour."));
    EXPECT_TRUE(m.t.parCle(Cle("quantite")));

    m.serveur.demarrer(essai::Cote::Serveur);
    // Once the server is back, the queued offline loss is sent and lands as the last movement,
    // identified by its note.
    m.attendreTache(m.pret().operations->viderFile());
    ASSERT_TRUE(m.attendre([&] {
        const Json& l = m.serveur.lieu().etat()["mouvements_stock"];
        return l.back().value("note", "") == "Tombé";
    }));
}

} // namespace
