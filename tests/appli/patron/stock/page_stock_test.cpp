// The owner's stock page against the demo venue: the products tab (figures, orders to place, the
// table by width, the product sheet), and the reading tabs with their filters on the Benin day.
#include "commun/horloge_essai.h"
#include "../patron_essai.h"

#include "noyau/format.h"
#include "patron/kit/elements.h"
#include "patron/stock/page_stock.h"
#include "ui/bouton.h"
#include "ui/texte.h"

#include "moteur/saisie/controleur.h"
#include "moteur/saisie/editable.h"
#include "ui/rangees.h"
#include "ui/tableau.h"

#include "moteur/defilement/controleur.h"
#include "moteur/defilement/defilement.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <set>

using namespace essai_patron;
using namespace moteur;
using essai::RequeteHttp;
using namespace std::chrono_literals;

namespace {

// This is the text of the front announcement of the current bench, or an empty string when there
// is none.
std::string derniereAnnoncePageStock() {
    const auto& liste = BancPatron::courant()->annonces().liste();
    return liste.empty() ? std::string() : liste.front()->texte;
}

// The current UTC instant in ISO form, so seeded movements and counts read as just made.
std::string maintenantIso() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

// A venue whose stock is known: a followed drink below its threshold (2 out at the bar), a retired
// product below its own, an ingredient without price; two dishes linked to the drink.
void semerPageStock(Json& etat) {
    // Every seeded movement and count shares this single timestamp.
    const std::string le = maintenantIso();
    etat["stock"] = Json::array(
        {{{"id", "s-flag"}, {"nom", "Flag 65 cl"}, {"unite", "bouteille"}, {"categorie", "boisson"}, {"seuil_alerte", 10}, {"prix_achat", 500}, {"actif", true}},
         {{"id", "s-gaz"}, {"nom", "Gaz"}, {"unite", "bouteille"}, {"categorie", "autre"}, {"seuil_alerte", 5}, {"prix_achat", 1000}, {"actif", false}},
         {{"id", "s-riz"}, {"nom", "Riz"}, {"unite", "kg"}, {"categorie", "cuisine"}, {"seuil_alerte", 0}, {"prix_achat", nullptr}, {"actif", true}}});
    const auto m = [&le](const char* p, int q, const char* type = "entree") {
        return Json{{"produit", p}, {"type", type}, {"quantite", q}, {"le", le}, {"membre", "m-chantal"}};
    };
    // Flag's level is 6 − 2 = 4, which is below its threshold of 10, and 2 of them went out to the
    // bar. Gaz holds 2 and Riz holds 3.
    etat["mouvements_stock"] = Json::array({m("s-flag", 6), m("s-gaz", 2), m("s-riz", 3), m("s-flag", -2, "sortie_bar")});
    // Flag was counted at 4 against 5 expected, a gap of -1 worth -500 F at 500 each.
    etat["inventaires_stock"] = Json::array({{{"produit", "s-flag"}, {"compte", 4}, {"theorique", 5}, {"le", le}, {"membre", "m-chantal"}}});
    // Every dish loses its stock link first. Then Sodabi uses 6 Flag per sale and Eau minérale
    // uses Flag with no quantity; the comma on the Sodabi line sets both fields under its if.
    for (Json& c : etat["carte"]["categories"])
        for (Json& p : c["plats"]) {
            p.erase("produit_stock");
            if (p["id"] == "p-sodabi") p["produit_stock"] = "s-flag", p["quantite_stock"] = 6;
            if (p["id"] == "p-eau") p["produit_stock"] = "s-flag";
        }
}

// A bench of the given size with helpers for the stock page; the default size is wide.
struct Stock {
    explicit Stock(Taille taille = {1280, 1400}) : b(taille) {}
    // The venue is seeded before mounting and connecting, and the helper waits until the figures
    // are drawn.
    void ouvrir() {
        semerPageStock(b.serveur.lieu().etat());
        b.monter(cree<PageStock>());
        ASSERT_TRUE(b.connecter());
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parTexte("Produits suivis") != nullptr; }));
    }
    // Returns null when no node has the key; a node that is not a Bouton makes the cast throw.
    const Bouton* bouton(const std::string& cle) {
        Noeud* n = b.t.parCle(cle);
        return n ? &dynamic_cast<const Bouton&>(n->element()) : nullptr;
    }
    // The value shown above a figure's label.
    std::string chiffre(const std::string& libelle) {
        for (Noeud* n : b.t.tousParType<patron::Chiffre>()) {
            const auto& c = dynamic_cast<const patron::Chiffre&>(n->element());
            if (c.libelle == libelle) return c.valeur;
        }
        // "?" means no figure carries this label.
        return "?";
    }
    // The page in a scroll view, as the owner space shows it, over the venue as seeded.
    void ouvrirDansUneVue() {
        // The page is wrapped in a DefilementSimple driven by the shared controller, so the test
        // can scroll it.
        auto vue = std::make_shared<DefilementSimple>(cree<PageStock>());
        vue->controleur = defilement;
        b.monter(vue);
        ASSERT_TRUE(b.connecter());
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parTexte("Produits suivis") != nullptr; }));
    }
    // Scrolled to the end (again, as the length estimated grows) until `voit` holds.
    bool defilerAuBout(const std::function<bool()>& voit) {
        return b.attendreQue([&] {
            defilement->allerA(defilement->maximum());
            b.t.pomper();
            return voit();
        });
    }
    // Lists, in request order, the GET paths under the venue that begin with `debut`, with the
    // venue prefix removed; rfind at position 0 is a prefix test.
    std::vector<std::string> lus(const std::string& debut) {
        std::vector<std::string> v;
        for (const RequeteHttp& r : b.serveur.requetes())
            if (r.methode == "GET" && r.chemin.rfind("/v1/patron/etab-essai" + debut, 0) == 0)
                v.push_back(r.chemin.substr(std::string("/v1/patron/etab-essai").size()));
        return v;
    }
    BancPatron b;
    // The controller is shared so the view and defilerAuBout drive the same scroll.
    std::shared_ptr<ControleurDefilement> defilement = std::make_shared<ControleurDefilement>();
};

TEST(PageStock, ChiffresCommandesEtTableauSelonLaLargeur) {
    {
        // The braces end the wide bench before the narrow one is built.
        Stock s;
        s.ouvrir();
        Testeur& t = s.b.t;
        // Two products are followed (Flag and Riz, Gaz being retired), and one, Flag, is below its
        // threshold. The value is 4 × 500 = 2000, because Riz has no price; the space in the
        // figure is a narrow no-break space.
        EXPECT_EQ(s.chiffre("Produits suivis"), "2");
        EXPECT_EQ(s.chiffre("À commander"), "1");
        EXPECT_EQ(s.chiffre("Valeur du stock (prix d’achat)"), "2\u202F000 F");
        // A retired product below its threshold is never one to order.
        EXPECT_TRUE(t.parTexte("À commander : Flag 65 cl (4)."));
        EXPECT_TRUE(t.parTexte("Boisson · 2 au bar"));
        EXPECT_TRUE(t.parTexte("Sodabi (×6), Eau minérale"));
        EXPECT_TRUE(t.parTexte("à l’instant · écart -1"));
        EXPECT_TRUE(t.parTexte("Jamais"));
        EXPECT_TRUE(t.parTexte("Vendu par"));
        EXPECT_FALSE(t.parTexte("Gaz"));
        // At 1280 the figures sit in three columns, and the "Vendu par" column is shown.
        EXPECT_EQ(dynamic_cast<const Grille&>(t.parType<Grille>()->element()).colonnes, 3);

        // Showing retired products adds Gaz's 2 × 1000 to the value (4000), while the two counts
        // stay the same.
        t.taper(t.parCle("retires"));
        t.pomper();
        EXPECT_TRUE(t.parTexte("Gaz"));
        EXPECT_EQ(s.chiffre("Valeur du stock (prix d’achat)"), "4\u202F000 F");
        EXPECT_EQ(s.chiffre("Produits suivis"), "2");
        EXPECT_EQ(s.chiffre("À commander"), "1");
    }
    Stock etroit({767, 1400});
    etroit.ouvrir();
    // At 767 the grid drops to two columns, and the table loses "Vendu par" but keeps "Seuil".
    EXPECT_EQ(dynamic_cast<const Grille&>(etroit.b.t.parType<Grille>()->element()).colonnes, 2);
    EXPECT_FALSE(etroit.b.t.parTexte("Vendu par"));
    EXPECT_TRUE(etroit.b.t.parTexte("Seuil"));
}

// Stock values whose sum passes 2^63 show no figure, and the owner is told where to look.
TEST(PageStock, UneValeurDuStockAuDelaDe64BitsNeSAffichePas) {
    Stock s;
    const auto produit = [](const char* id, int64_t valeur) {
        return Json{{"id", id}, {"nom", id}, {"unite", "bouteille"}, {"actif", true}, {"niveau", 4}, {"valeur", valeur}};
    };
    // The scripted list replaces the products the server would compute. Each value is 2^62, so
    // their sum is 2^63, one past the largest int64.
    s.b.serveur.scripter("GET", "/v1/patron/etab-essai/stock/produits",
                         essai::Script::json(200, Json::array({produit("or", int64_t(1) << 62), produit("argent", int64_t(1) << 62)})));
    s.ouvrir();
    EXPECT_EQ(s.chiffre("Valeur du stock (prix d’achat)"), "—");
    EXPECT_TRUE(s.b.t.parTexte("Valeur du stock trop grande pour être comptée : vérifiez les prix d’achat."));
    // The overflow hides only the value; the count is still shown.
    EXPECT_EQ(s.chiffre("Produits suivis"), "2");
}

TEST(PageStock, FicheProduitNouveauPuisRetrait) {
    Stock s;
    s.ouvrir();
    Testeur& t = s.b.t;
    t.taper(t.parCle("ajouter-produit"));
    ASSERT_TRUE(s.b.attendreQue([&] { return t.parTexte("Nouveau produit") != nullptr; }));
    // Save is disabled while the name is empty, and a new product has no "suivi" switch.
    EXPECT_FALSE(s.bouton("enregistrer")->onTap); // no name yet
    EXPECT_FALSE(t.parCle("suivi"));
    t.entrerTexte(t.parCle("nom"), "  Coca 33 cl ");
    t.entrerTexte(t.parCle("unite"), "  ");
    // The threshold is emptied through its edit controller and saves as 0.
    t.editableDe(t.parCle("seuil"))->controleur->vider();
    t.pomper();
    ASSERT_TRUE(s.bouton("enregistrer")->onTap);
    t.taper(t.parCle("enregistrer"));
    ASSERT_TRUE(s.b.attendreQue([&] { return !t.parCle("enregistrer") && t.parTexte("Coca 33 cl"); }));
    EXPECT_EQ(derniereAnnoncePageStock(), "Produit enregistré.");
    const auto envois = s.b.serveur.requetes("POST", "/v1/patron/etab-essai/stock/produits");
    ASSERT_EQ(envois.size(), 1u);
    // The name is trimmed, a blank unit becomes "unité", the category defaults to "boisson" and a
    // missing price is sent as null.
    EXPECT_EQ(envois[0].json(), (Json{{"nom", "Coca 33 cl"},
                                      {"unite", "unité"},
                                      {"categorie", "boisson"},
                                      {"seuil_alerte", 0},
                                      {"prix_achat", nullptr}}));

    t.taper(t.parCle("modifier:s-flag"));
    ASSERT_TRUE(s.b.attendreQue([&] { return t.parCle("suivi") != nullptr; }));
    EXPECT_EQ(t.texteDe(t.parCle("prix-achat")), "500");
    // Toggling "suivi" on Flag sends actif false, and its threshold of 10 goes back unchanged.
    t.taper(t.parCle("suivi"));
    t.pomper();
    t.taper(t.parCle("enregistrer"));
    ASSERT_TRUE(s.b.attendreQue([&] { return !t.parCle("enregistrer"); }));
    const auto modifs = s.b.serveur.requetes("PATCH", "/v1/patron/etab-essai/stock/produits/s-flag");
    ASSERT_EQ(modifs.size(), 1u);
    EXPECT_EQ(modifs[0].json()["actif"], false);
    EXPECT_EQ(modifs[0].json()["seuil_alerte"], 10);
    // The count stays at 2: Flag is retired, but the new Coca joins Riz.
    ASSERT_TRUE(s.b.attendreQue([&] { return s.chiffre("Produits suivis") == "2"; }));
}

TEST(PageStock, UnProduitSansUniteSOuvreSurBouteille) {
    Stock s;
    semerPageStock(s.b.serveur.lieu().etat());
    // Riz loses its unit key, and its sheet then opens on "bouteille" rather than the "unité" used
    // for a new product.
    s.b.serveur.lieu().etat()["stock"][2].erase("unite");
    s.b.monter(cree<PageStock>());
    ASSERT_TRUE(s.b.connecter());
    Testeur& t = s.b.t;
    ASSERT_TRUE(s.b.attendreQue([&] { return t.parCle("modifier:s-riz") != nullptr; }));
    t.taper(t.parCle("modifier:s-riz"));
    ASSERT_TRUE(s.b.attendreQue([&] { return t.parCle("unite") != nullptr; }));
    EXPECT_EQ(t.texteDe(t.parCle("unite")), "bouteille");
}

TEST(PageStock, MouvementsSurLaSemaineBeninoiseEtFiltres) {
    // 15 March, 23:30 in Benin: still the 15th there, already so in UTC too.
    const essai::HorlogeA horloge(format::lireInstant("2026-03-15T22:30:00Z"));
    {
        Stock s;
        s.ouvrir();
        Json& etat = s.b.serveur.lieu().etat();
        const auto m = [](int q, const char* note) {
            return Json{{"produit", "s-flag"}, {"type", "perte"}, {"quantite", q}, {"le", "2026-03-14T10:00:00Z"}, {"note", note}};
        };
        // Three losses on the 14th at 10:00 UTC, of +3, 0 and -2; the first has no note.
        etat["mouvements_stock"] = Json::array({m(3, "a"), m(0, "b"), m(-2, "c")});
        etat["mouvements_stock"][0].erase("note");
        Testeur& t = s.b.t;
        t.taper(t.parCle("onglet:1"));
        ASSERT_TRUE(s.b.attendreQue([&] { return t.parTexte("+3") != nullptr; }));
        // The first read covers the seven days from 9 to 15 March, ending on the day the clock is
        // set to.
        EXPECT_EQ(s.lus("/stock/mouvements"),
                  (std::vector<std::string>{"/stock/mouvements?depuis=2026-03-09&jusqu=2026-03-15"}));
        EXPECT_TRUE(t.parTexte("0"));
        EXPECT_TRUE(t.parTexte("-2"));
        // Without member nor note the second line is the age alone.
        EXPECT_TRUE(t.parTexte("il y a 36 h 30"));

        t.taper(t.parCle("type"));
        t.pomper();
        // Choosing the "vente" type adds &type=vente to a new read, and the seeded losses are not
        // sales.
        t.taper(t.parCle("option:vente"));
        ASSERT_TRUE(s.b.attendreQue([&] { return s.lus("/stock/mouvements").size() == 2; }));
        EXPECT_EQ(s.lus("/stock/mouvements").back(), "/stock/mouvements?depuis=2026-03-09&jusqu=2026-03-15&type=vente");
        ASSERT_TRUE(s.b.attendreQue([&] { return t.parTexte("Aucun mouvement sur la période") != nullptr; }));

        // "Aujourd’hui" for "Du" is the day itself, not an empty value.
        t.taper(t.parCle("du"));
        t.pomper();
        t.taper(t.parCle("jour:2026-03-15"));
        // This is the third read of movements, now starting on the 15th.
        ASSERT_TRUE(s.b.attendreQue([&] { return s.lus("/stock/mouvements").size() == 3; }));
        EXPECT_EQ(s.lus("/stock/mouvements").back(), "/stock/mouvements?depuis=2026-03-15&jusqu=2026-03-15&type=vente");

        // The bar check starts on the server's working day, then on the day picked.
        t.taper(t.parCle("onglet:3"));
        ASSERT_TRUE(s.b.attendreQue([&] { return t.parTexte("Aucune sortie vers le bar ce jour-là") != nullptr; }));
        std::vector<std::string> bar;
        // Only "/stock" itself or "/stock?…" count as bar reads; the movement reads are left out.
        for (const std::string& c : s.lus("/stock"))
            if (c == "/stock" || c.rfind("/stock?", 0) == 0) bar.push_back(c);
        // The first bar read has no date, so the server picks the working day.
        EXPECT_EQ(bar, (std::vector<std::string>{"/stock"}));
        t.taper(t.parCle("journee"));
        t.pomper();
        t.taper(t.parCle("jour:2026-03-14"));
        ASSERT_TRUE(s.b.attendreQue([&] { return !s.lus("/stock?").empty(); }));
        // A picked day goes out as date_journee.
        EXPECT_EQ(s.lus("/stock?").back(), "/stock?date_journee=2026-03-14");
    }
}

TEST(PageStock, InventairesJustesEtEcarts) {
    Stock s;
    s.ouvrir();
    Json& etat = s.b.serveur.lieu().etat();
    // A count of Riz at 3 out of 3 expected adds a "Juste" line beside Flag's -1.
    etat["inventaires_stock"].push_back({{"produit", "s-riz"}, {"compte", 3}, {"theorique", 3}, {"le", maintenantIso()}, {"membre", "m-chantal"}});
    Testeur& t = s.b.t;
    t.taper(t.parCle("onglet:2"));
    ASSERT_TRUE(s.b.attendreQue([&] { return t.parTexte("Juste") != nullptr; }));
    EXPECT_TRUE(t.parTexte("-1"));
    // The amount uses the minus sign U+2212, whereas the gap of units uses a hyphen.
    EXPECT_TRUE(t.parTexte("\u2212500 F"));
    // Only the product is bold.
    Noeud* ligne = t.parTexte("Flag 65 cl : 4 compté(s) pour 5 attendu(s)");
    ASSERT_NE(ligne, nullptr);
    const auto& riche = dynamic_cast<const Texte&>(ligne->element()).riche;
    // The rich text has two children: the product name at weight 800, then the rest of the line.
    ASSERT_TRUE(riche && riche->enfants.size() == 2);
    EXPECT_EQ(riche->enfants[0].texte, "Flag 65 cl");
    EXPECT_EQ(riche->enfants[0].style.graisse, 800);
    EXPECT_NE(riche->enfants[1].style.graisse, 800);
    // The bar check's day is a labelled date field.
    t.taper(t.parCle("onglet:3"));
    ASSERT_TRUE(s.b.attendreQue([&] { return t.parCle("journee") != nullptr; }));
    EXPECT_TRUE(t.parTexte("Journée"));
}

// The table's rows as laid out (the header first), each a row of cells.
std::vector<kit::RenduTableau*> rangeesDuTableau(Testeur& t) {
    std::vector<kit::RenduTableau*> v;
    Noeud* n = t.parCle("tableau-produits");
    if (!n) return v;
    std::function<void(RenduBoite&)> visiter = [&](RenduBoite& r) {
        if (auto* rt = dynamic_cast<kit::RenduTableau*>(&r)) v.push_back(rt);
        r.visiterEnfants(visiter);
    };
    if (RenduBoite* r = n->renduDescendant()) visiter(*r);
    return v;
}

// The columns are sized without building the rows, from their texts: they are the widths the cells
// built ask for, header included, wide (six columns) and narrow, with room to spare and without.
TEST(PageStock, LesColonnesOntLesLargeursQueDemandentLeursCases) {
    for (const Taille taille : {Taille{1280, 1400}, Taille{767, 1400}, Taille{360, 1400}}) {
        SCOPED_TRACE(taille.largeur);
        Stock s(taille);
        Json& etat = s.b.serveur.lieu().etat();
        semerPageStock(etat);
        // One very long name, a two-word unit, and a product whose unit and category are empty, to
        // stress the column sizing.
        etat["stock"].push_back({{"id", "s-biere"}, {"nom", "Bière pression blonde Supercalifragilisticexpialidocious"},
                                 {"unite", "fût consigné"}, {"categorie", "cuisine"}, {"seuil_alerte", 120}, {"actif", true}});
        etat["stock"].push_back({{"id", "s-vide"}, {"nom", "X"}, {"unite", ""}, {"categorie", ""}, {"seuil_alerte", 0}, {"actif", true}});
        s.b.monter(cree<PageStock>());
        ASSERT_TRUE(s.b.connecter());
        Testeur& t = s.b.t;
        ASSERT_TRUE(s.b.attendreQue([&] { return t.parTexte("Produits suivis") != nullptr; }));
        t.taper(t.parCle("retires")); // the greyed retired product too
        t.pomper();
        ASSERT_TRUE(t.parTexte("Gaz"));

        const std::vector<kit::RenduTableau*> rangees = rangeesDuTableau(t);
        // One header and five products: Flag, Gaz, Riz, Bière and X.
        ASSERT_EQ(rangees.size(), 6u); // the header and every product: all in view
        const size_t n = rangees[0]->largeursColonnes().size();
        // Six columns at 1280; below that, four.
        ASSERT_EQ(n, taille.largeur >= 1280 ? 6u : 4u);
        // For each column, the largest intrinsic min and max width over all rows is measured, the
        // header included, with unbounded height.
        kit::RenduTableau::Mesures m{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
        for (kit::RenduTableau* r : rangees) {
            // Every row must share the header's column widths.
            EXPECT_EQ(r->largeursColonnes(), rangees[0]->largeursColonnes());
            size_t c = 0;
            r->visiterEnfants([&](RenduBoite& cellule) {
                m.min[c] = std::max(m.min[c], cellule.largeurMinIntrinseque(infini));
                m.max[c] = std::max(m.max[c], cellule.largeurMaxIntrinseque(infini));
                ++c;
            });
            EXPECT_EQ(c, n);
        }
        const std::vector<double>& largeurs = rangees[0]->largeursColonnes();
        const double total = std::accumulate(largeurs.begin(), largeurs.end(), 0.0);
        // _largeurs, fed the measured min and max widths and the total used, must give back the
        // widths laid out, within 1e-6.
        const std::vector<double> attendues = kit::RenduTableau::_largeurs(m, total);
        for (size_t c = 0; c < n; ++c)
            EXPECT_NEAR(largeurs[c], attendues[c], 1e-6) << "column " << c;
        if (taille.largeur < 400) {
            // No room: every column at its widest unbreakable piece, the table scrolls sideways.
            EXPECT_EQ(largeurs, m.min);
        }
    }
}

// Thousands of products: only the rows in view are built; the last one comes when scrolled to and
// its sheet edits that product.
TEST(PageStock, UnGrandStockNeFaitQueLesLignesVisibles) {
    Stock s;
    Json& etat = s.b.serveur.lieu().etat();
    semerPageStock(etat);
    // The 2000 extra products and the two active ones from the seed make 2002 followed.
    for (int i = 0; i < 2000; ++i)
        etat["stock"].push_back({{"id", "s-" + std::to_string(i)}, {"nom", "Produit " + std::to_string(i)}, {"unite", "bouteille"},
                                 {"categorie", "boisson"}, {"seuil_alerte", 0}, {"prix_achat", 100}, {"actif", true}});
    s.ouvrirDansUneVue();
    Testeur& t = s.b.t;
    EXPECT_EQ(s.chiffre("Produits suivis"), "2002");
    // Between 3 and 59 edit buttons are mounted, so only a window of rows has been built.
    const size_t montees = s.b.cles("modifier:").size();
    EXPECT_GT(montees, 3u);
    EXPECT_LT(montees, 60u) << "every row was made";
    EXPECT_FALSE(t.parCle("modifier:s-1999"));
    // Scrolling to the end is repeated until the last row exists.
    ASSERT_TRUE(s.defilerAuBout([&] { return t.parCle("modifier:s-1999") != nullptr; }));
    EXPECT_LT(s.b.cles("modifier:").size(), 60u);
    // Once scrolled to the end, the first row (Flag) is no longer mounted, and the window stays
    // under 60 rows.
    EXPECT_FALSE(t.parCle("modifier:s-flag"));
    t.taper(t.parCle("modifier:s-1999"));
    ASSERT_TRUE(s.b.attendreQue([&] { return t.parCle("nom") != nullptr; }));
    EXPECT_EQ(t.texteDe(t.parCle("nom")), "Produit 1999");
    t.entrerTexte(t.parCle("seuil"), "7");
    t.pomper();
    t.taper(t.parCle("enregistrer"));
    ASSERT_TRUE(s.b.attendreQue([&] { return !t.parCle("enregistrer"); }));
    const auto modifs = s.b.serveur.requetes("PATCH", "/v1/patron/etab-essai/stock/produits/s-1999");
    ASSERT_EQ(modifs.size(), 1u);
    EXPECT_EQ(modifs[0].json()["nom"], "Produit 1999");
    // The only change sent is the threshold of 7, and the name goes back as it was.
    EXPECT_EQ(modifs[0].json()["seuil_alerte"], 7);
}

// A long period of movements: each row is built as it scrolls into view.
TEST(PageStock, DesMouvementsParMilliersNeFontQueLesLignesVisibles) {
    Stock s;
    Json& etat = s.b.serveur.lieu().etat();
    semerPageStock(etat);
    const std::string le = maintenantIso();
    etat["mouvements_stock"] = Json::array();
    // 1500 entries of Riz, each noted "lot i", so every row has its own text.
    for (int i = 0; i < 1500; ++i)
        etat["mouvements_stock"].push_back(
            {{"produit", "s-riz"}, {"type", "entree"}, {"quantite", i + 1}, {"le", le}, {"note", "lot " + std::to_string(i)}});
    s.ouvrirDansUneVue();
    Testeur& t = s.b.t;
    t.taper(t.parCle("onglet:1"));
    // The set of displayed texts that contain " · lot ", which is the second line of each movement
    // row.
    const auto lots = [&] {
        std::set<std::string> v;
        for (Noeud* n : t.trouverTous([](Noeud& n) {
                 const auto texte = n.element().texteAffiche();
                 return dynamic_cast<const Texte*>(&n.element()) && texte && texte->find(" · lot ") != std::string::npos;
             }))
            v.insert(*n->element().texteAffiche());
        return v;
    };
    ASSERT_TRUE(s.b.attendreQue([&] { return !lots().empty(); }));
    const std::set<std::string> debut = lots();
    EXPECT_LT(debut.size(), 60u) << "every row was made";
    // At the end of the list, none of the rows first shown are still displayed, and the window
    // stays under 60.
    ASSERT_TRUE(s.defilerAuBout([&] {
        const std::set<std::string> fin = lots();
        return !fin.empty() && std::none_of(fin.begin(), fin.end(), [&](const std::string& l) { return debut.count(l); });
    }));
    EXPECT_LT(lots().size(), 60u);
}

} // namespace

