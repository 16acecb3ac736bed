// The order dialog: the cart's merge rules and prices, the line as an order carries it, the dishes
// shown by category and search, the barcode gate, and the dialog against the demo venue's menu
// (options, weight, entered price, send answered true or false).
#include "salle_essai.h"

#include "ecrans/serveur/commander.h"
#include "noyau/format.h"

#include "moteur/saisie/editable.h"

#include "moteur/elements/flex.h"

#include <limits>

using namespace essai_salle;

namespace {

Json plat(const char* id, int64_t prix) {
    return Json{{"id", id}, {"nom", std::string("Plat ") + id}, {"prix", prix}};
}

const Json menu = Json::parse(R"({"categories": [
  {"id": "c1", "nom": "Plats", "plats": [
     {"id": "poulet", "nom": "Poulet braisé", "prix": 3500},
     {"id": "poisson", "nom": "Poisson", "prix": 4000, "groupes_options": [
        {"id": "g", "options": [{"id": "a", "nom": "A", "supplement": 500}, {"id": "b", "nom": "B", "supplement": 200}]}]}]},
  {"id": "c2", "nom": "Boissons", "plats": [
     {"id": "biere", "nom": "Bière", "prix": 800, "prix_du_moment": 700},
     {"id": "jus", "nom": "Jus de POULET", "prix": 600}]}]})");

} // namespace

TEST(Panier, FusionPrixEtPoids) {
    std::vector<LigneChoisie> lignes;
    const Json& poisson = menu["categories"][0]["plats"][1];
    panier::ajouter(lignes, poisson, {"a", "b"});
    panier::ajouter(lignes, poisson, {"a", "b"}); // same options, same order: one line
    panier::ajouter(lignes, poisson, {"b", "a"}); // another order: a line of its own
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[0].quantite, 2);
    EXPECT_EQ(lignes[0].prix, 4700);
    EXPECT_EQ(lignes[0].nomsOptions, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(lignes[1].nomsOptions, (std::vector<std::string>{"A", "B"})); // names in menu order

    panier::ajouter(lignes, menu["categories"][1]["plats"][0], {}); // the current price
    EXPECT_EQ(lignes.back().prix, 700);

    Json porc = plat("porc", 1500);
    porc["vendu_au_poids"] = true;
    panier::ajouter(lignes, porc, {}, std::nullopt, 333);
    panier::ajouter(lignes, porc, {}, std::nullopt, 333); // weighed lines never merge
    EXPECT_EQ(lignes.back().prix, 500);
    EXPECT_EQ(lignes.size(), 5u);

    Json jour = poisson;
    jour["prix_a_saisir"] = true;
    jour["nom"] = "Poisson du jour";
    panier::ajouter(lignes, jour, {"a"}, 2000);
    panier::ajouter(lignes, jour, {"a"}, 2000);
    ASSERT_EQ(lignes.size(), 7u);
    EXPECT_EQ(lignes.back().nom, "Poisson du jour (2\u202F000 F)");
    EXPECT_EQ(lignes.back().prix, 2500);
    // A dish that needs a weight or a price adds nothing without it.
    panier::ajouter(lignes, jour, {});
    panier::ajouter(lignes, porc, {});
    EXPECT_EQ(lignes.size(), 7u);

    EXPECT_EQ(panier::total(lignes), 4700 * 2 + 4700 + 700 + 500 + 500 + 2500 + 2500);
    const std::string premiere = lignes[0].id;
    panier::changer(lignes, premiere, -1);
    EXPECT_EQ(lignes[0].quantite, 1);
    panier::changer(lignes, premiere, -1); // below 1: the line leaves
    EXPECT_EQ(lignes.size(), 6u);
    EXPECT_NE(lignes[0].id, premiere);
}

// A dish whose price, supplement or price per kilogram is no whole number of francs cannot enter the
// cart; nor can one whose line or the cart's total would pass 2^63. The cart stays as it was.
TEST(Panier, PrixIllisiblesEtMontantsHorsDePlage) {
    const int64_t grand = int64_t(1) << 62;
    const int64_t max = std::numeric_limits<int64_t>::max();
    const Json gros = plat("gros", grand);
    const auto avecOption = [](Json p, Json supplement) {
        p["groupes_options"] = Json::array({{{"id", "g"}, {"options", Json::array({{{"id", "o"}, {"supplement", supplement}}})}}});
        return p;
    };
    const auto sorte = [](Json p, const char* drapeau) {
        p[drapeau] = true;
        return p;
    };
    const Json moment = Json{{"id", "moment"}, {"prix", 3500}, {"prix_du_moment", 3000.5}};
    const Json sansPrix = Json{{"id", "sans-prix"}};
    struct Cas {
        const char* nom;
        Json plat;
        std::vector<std::string> options;
        std::optional<int64_t> prixSaisi, poidsG;
        std::optional<panier::Refus> refus;
        int64_t prixLigne = 0; // of the new line when added
    };
    using panier::Refus;
    const Cas cas[] = {
        {"prix à virgule", Json{{"id", "a"}, {"prix", 3500.75}}, {}, {}, {}, Refus::prixIllisible},
        {"prix en texte", Json{{"id", "a"}, {"prix", "3500"}}, {}, {}, {}, Refus::prixIllisible},
        {"prix au-delà de 64 bits", Json{{"id", "a"}, {"prix", 1e30}}, {}, {}, {}, Refus::prixIllisible},
        {"prix du moment à virgule", moment, {}, {}, {}, Refus::prixIllisible},
        {"supplément à virgule", avecOption(plat("a", 3500), 500.5), {"o"}, {}, {}, Refus::prixIllisible},
        {"prix au kilo à virgule", sorte(Json{{"id", "a"}, {"prix", 1500.5}}, "vendu_au_poids"), {}, {}, 500, Refus::prixIllisible},
        {"prix réel entier", Json{{"id", "a"}, {"prix", 3500.0}}, {}, {}, {}, std::nullopt, 3500},
        {"sans prix", sansPrix, {}, {}, {}, std::nullopt, 0},
        {"prix saisi, indication illisible", sorte(Json{{"id", "a"}, {"prix", 0.5}}, "prix_a_saisir"), {}, 2000, {}, std::nullopt, 2000},
        {"prix et supplément au-delà", avecOption(plat("a", max), 1), {"o"}, {}, {}, Refus::montantTropGrand},
        {"prix saisi et supplément au-delà", sorte(avecOption(plat("a", 0), max), "prix_a_saisir"), {"o"}, 1, {}, Refus::montantTropGrand},
        {"pesée au-delà", sorte(plat("a", grand), "vendu_au_poids"), {}, {}, 5000, Refus::montantTropGrand},
        {"total au-delà", plat("autre", grand), {}, {}, {}, Refus::montantTropGrand},
        {"le même plat une fois de plus", gros, {}, {}, {}, Refus::montantTropGrand},
    };
    for (const Cas& c : cas) {
        std::vector<LigneChoisie> lignes;
        ASSERT_EQ(panier::ajouter(lignes, gros, {}), std::nullopt);
        const std::vector<LigneChoisie> avant = lignes;
        EXPECT_EQ(panier::ajouter(lignes, c.plat, c.options, c.prixSaisi, c.poidsG), c.refus) << c.nom;
        if (c.refus) {
            EXPECT_EQ(lignes, avant) << c.nom;
        } else {
            ASSERT_EQ(lignes.size(), 2u) << c.nom;
            EXPECT_EQ(lignes.back().prix, c.prixLigne) << c.nom;
        }
        EXPECT_EQ(panier::total(lignes), c.refus ? grand : grand + c.prixLigne) << c.nom;
    }

    // One more of a line is refused the same way; one less is not.
    std::vector<LigneChoisie> lignes;
    panier::ajouter(lignes, plat("a", grand), {});
    panier::ajouter(lignes, plat("b", 1), {});
    EXPECT_EQ(panier::changer(lignes, lignes[0].id, +1), Refus::montantTropGrand);
    EXPECT_EQ(lignes[0].quantite, 1);
    EXPECT_EQ(panier::changer(lignes, lignes[1].id, +1), std::nullopt);
    EXPECT_EQ(panier::total(lignes), grand + 2);
    EXPECT_EQ(panier::changer(lignes, lignes[0].id, -1), std::nullopt);
    EXPECT_EQ(panier::total(lignes), 2);
    // Lines made elsewhere whose product or sum passes 2^63 have no total.
    EXPECT_EQ(panier::total({LigneChoisie{.prix = grand, .quantite = 2}}), std::nullopt);
    EXPECT_EQ(panier::total({LigneChoisie{.prix = max}, LigneChoisie{.prix = 1}}), std::nullopt);
}

TEST(Panier, LaLigneTelleQueLaCommandeLaPorte) {
    LigneChoisie simple{.id = "l1", .plat = "poulet", .nom = "Poulet", .prix = 3500, .quantite = 2, .options = {"o2", "o1"}};
    LigneChoisie pesee{.id = "l2", .plat = "porc", .nom = "Porc", .prix = 4500, .poidsG = 750};
    LigneChoisie saisie{.id = "l3", .plat = "jour", .nom = "Jour (2 000 F)", .prix = 2500, .prixSaisi = 2000};
    LigneChoisie zero{.id = "l4", .plat = "jour", .prixSaisi = 0, .poidsG = 0};
    EXPECT_EQ(simple.operation().dump(),
              R"({"id":"l1","plat":"poulet","quantite":2,"options":["o2","o1"],"note":""})");
    EXPECT_EQ(pesee.operation().dump(), R"({"id":"l2","plat":"porc","quantite":1,"options":[],"note":"","poids_g":750})");
    EXPECT_EQ(saisie.operation().dump(), R"({"id":"l3","plat":"jour","quantite":1,"options":[],"note":"","prix":2000})");
    EXPECT_FALSE(zero.operation().contains("prix"));
    EXPECT_FALSE(zero.operation().contains("poids_g"));
}

TEST(Panier, PlatsAffichesParCategorieOuRecherche) {
    auto ids = [](const std::vector<Json>& plats) {
        std::vector<std::string> v;
        for (const Json& p : plats)
            v.push_back(p["id"]);
        return v;
    };
    EXPECT_EQ(panier::categorie(menu, std::nullopt), "c1");
    EXPECT_EQ(panier::categorie(Json::object(), std::nullopt), "");
    EXPECT_EQ(ids(panier::platsAffiches(menu, "c2", "")), (std::vector<std::string>{"biere", "jus"}));
    EXPECT_TRUE(panier::platsAffiches(menu, "disparue", "").empty());
    // The search spans every category, case aside, spaces around ignored.
    EXPECT_EQ(ids(panier::platsAffiches(menu, "c2", "  poulet ")), (std::vector<std::string>{"poulet", "jus"}));
    EXPECT_EQ(ids(panier::platsAffiches(menu, "c1", "BIÈ")), std::vector<std::string>{"biere"});
    EXPECT_TRUE(panier::platsAffiches(Json("pas une carte"), "c1", "").empty());
}

TEST(Panier, CodeBarresAChercher) {
    const std::pair<const char*, bool> cas[] = {
        {"6161100012345", true}, {"AB-12", true},       {"a1b2", true},    {"abcd", false}, {"123", false},
        {"12 34", false},        {"12/34", false},      {"é123", false},   {"", false},
        {"123456789012345678901234567890123", false}, // 33 characters
        {"12345678901234567890123456789012", true},
    };
    for (const auto& [texte, attendu] : cas)
        EXPECT_EQ(panier::codeBarres(texte), attendu) << texte;
}

namespace {

// A page whose button opens the order dialog with a callback that records what it gets.
struct Commande : Salle {
    std::vector<std::pair<std::vector<LigneChoisie>, std::string>> envois;
    bool reponse = false;

    explicit Commande(Taille taille = {1280, 800}, bool boutique = false)
        : Salle(taille, 1, "telephone", [boutique](essai::ServeurFactice& s) {
              if (boutique) s.configuration()["etablissement"]["type_commerce"] = "boutique";
          }) {
        connecter("m-koffi", "2345");
        montrer([this](Contexte&) -> PtrElement {
            return cree<Bouton>(ChampsBouton{.libelle = "Ouvrir", .onTap = [this] { ouvrir(); }}, Cle("ouvrir"));
        });
        taper("ouvrir");
        EXPECT_TRUE(attendreTexte("Poulet braisé"));
    }
    void ouvrir() {
        Contexte& ctx = *t.parCle("ouvrir");
        lancer(ouvrirCommander(
            ctx,
            [this](std::vector<LigneChoisie> lignes, std::string note) -> QCoro::Task<bool> {
                envois.emplace_back(std::move(lignes), std::move(note));
                co_return reponse;
            },
            "Commander · table 4"));
    }
    bool dialogueOuvert() { return !t.routes().empty(); }
    // Types `texte` in the search field, submits it and lets any look-up finish.
    void submit(const std::string& texte) {
        t.entrerTexte(t.parCle("recherche"), texte);
        t.pomper();
        t.toucher(Qt::Key_Return);
        t.pomper();
        repondu();
    }
    // The answer arrived and the step that waited for it ran to its end (its busy flag is down).
    void repondu() {
        EXPECT_TRUE(attendre([&] { return conteneur.lire(apiProvider)->requetesEnCours() == 0; }));
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            t.pomper();
        }
    }
};

// The key of the first node whose key starts with `debut`, "" when none.
std::string cleCommencantPar(Salle& s, const std::string& debut) {
    Noeud* n = s.t.trouver([&](Noeud& n) { return n.element().cle().texte().rfind(debut, 0) == 0; });
    return n ? n->element().cle().texte() : std::string();
}

} // namespace

TEST(Commander, OptionsPoidsEtPrixPuisEnvoiRefuseEtAccepte) {
    Commande c;
    EXPECT_FALSE(c.actif("envoyer"));
    EXPECT_TRUE(c.affiche("Épuisé"));
    c.taper("plat:p-pate"); // sold out: nothing opens
    c.t.avancer(300ms);
    EXPECT_EQ(c.t.routes().size(), 1u);

    c.taper("plat:p-poisson");
    ASSERT_TRUE(c.attendreTexte("Choisissez les options."));
    c.taperTexte("Frites +500 F");
    c.taperTexte("Piment");
    c.taper("ajouter-options");
    ASSERT_TRUE(c.attendreTexte("Frites, Piment"));

    c.taper("plat:p-porc");
    ASSERT_TRUE(c.attendreTexte("6\u202F000 F le kilo. Indiquez le poids pesé, en grammes."));
    c.t.ecrire("750");
    c.t.toucher(Qt::Key_Return);
    ASSERT_TRUE(c.attendreTexte("750 g · 4\u202F500 F"));

    c.taper("plat:p-jour");
    ASSERT_TRUE(c.attendreTexte("Prix selon la taille. Indication : 5\u202F000 F."));
    c.taperTexte("6\u202F000 F");
    c.taper("ajouter-nombre");
    ASSERT_TRUE(c.attendreTexte("Poisson du jour (6\u202F000 F)"));
    EXPECT_TRUE(c.affiche(format::montant(4500 + 4500 + 6000)));

    c.t.entrerTexte(c.t.parCle("note"), " sans sel ");
    c.taper("envoyer");
    ASSERT_TRUE(c.attendre([&] { return c.envois.size() == 1; }));
    c.t.avancer(300ms);
    EXPECT_TRUE(c.dialogueOuvert()); // false keeps the cart
    EXPECT_EQ(c.envois[0].second, " sans sel ");
    ASSERT_EQ(c.envois[0].first.size(), 3u);
    EXPECT_EQ(c.envois[0].first[0].options, (std::vector<std::string>{"o-frites", "o-piment"}));
    EXPECT_EQ(c.envois[0].first[1].poidsG, std::optional<int64_t>(750));
    EXPECT_EQ(c.envois[0].first[2].prixSaisi, std::optional<int64_t>(6000));

    c.reponse = true;
    c.taper("envoyer");
    ASSERT_TRUE(c.attendre([&] { return !c.dialogueOuvert(); }));
    EXPECT_EQ(c.envois.size(), 2u);
}

TEST(Commander, MoinsRetireLaLigneEtLeBoutonSeGrise) {
    Commande c;
    c.taper("plat:p-poulet");
    c.taper("plat:p-poulet");
    ASSERT_TRUE(c.attendreTexte("7\u202F000 F"));
    const std::string id = cleCommencantPar(c, "moins:").substr(6);
    c.taper("moins:" + id);
    EXPECT_TRUE(c.attendreTexte("3\u202F500 F"));
    c.taper("moins:" + id);
    EXPECT_TRUE(c.attendreTexte("Touchez un plat pour l’ajouter."));
    EXPECT_FALSE(c.actif("envoyer"));
}

// The venue's menu, not the staff, can hold a price no cart can take: the tap says why, and the
// cart, its total and its send button stay as they were.
TEST(Commander, UnPrixIllisibleOuTropGrandEstRefuseAuToucher) {
    Commande c;
    Json& plats = c.etat()["carte"]["categories"][0]["plats"];
    plats[0]["prix"] = 3500.75;
    plats[0]["nom"] = "Poulet à virgule";
    plats[1] = Json{{"id", "p-gros"}, {"nom", "Plat en or"}, {"prix", int64_t(1) << 62}};
    relireLecture(c.conteneur, "/menus/chez-essai");
    ASSERT_TRUE(c.attendreTexte("Plat en or"));
    EXPECT_TRUE(c.affiche("—")); // the unreadable price on its tile

    c.taper("plat:p-poulet");
    EXPECT_TRUE(c.attendre([&] { return c.toast("Prix illisible : ce plat ne peut pas être ajouté."); }));
    EXPECT_TRUE(c.affiche("Touchez un plat pour l’ajouter."));
    EXPECT_FALSE(c.actif("envoyer"));

    const std::string enOr = format::montant(int64_t(1) << 62);
    const auto montres = [&] {
        return c.t.trouverTous([&](Noeud& n) {
                      const auto t = n.element().texteAffiche();
                      return t && *t == enOr;
                  })
            .size();
    };
    const size_t surLaTuile = montres();
    c.taper("plat:p-gros");
    ASSERT_TRUE(c.attendre([&] { return !cleCommencantPar(c, "plus:").empty(); }));
    const size_t avecLeTotal = montres(); // one of it: the total reads 2^62 F too
    EXPECT_GT(avecLeTotal, surLaTuile);
    c.taper("plat:p-gros"); // twice 2^62 F passes 2^63
    EXPECT_TRUE(c.attendre([&] { return c.toast("Montant trop grand : ce plat ne peut pas être ajouté."); }));
    c.toasts.clear();
    c.taper(cleCommencantPar(c, "plus:"));
    EXPECT_TRUE(c.attendre([&] { return c.toast("Montant trop grand : ce plat ne peut pas être ajouté."); }));
    EXPECT_EQ(montres(), avecLeTotal); // still one of it
    EXPECT_TRUE(c.actif("envoyer"));
}

TEST(Commander, LeCodeBarresNeDemandeQueCeQuiRessembleAUnCode) {
    Commande c;
    const auto demandes = [&] {
        size_t n = 0;
        for (const auto& r : c.serveur.requetes())
            n += r.chemin.find("/code-barres/") != std::string::npos;
        return n;
    };
    for (const char* texte : {"abcd", "12", "12 34"})
        c.submit(texte);
    c.t.avancer(300ms);
    EXPECT_EQ(demandes(), 0u);

    // A known code: the menu's own dish enters the cart and the search empties.
    c.submit("6161100012345");
    ASSERT_TRUE(c.attendreTexte("Bière 65 cl"));
    ASSERT_TRUE(c.attendre([&] { return !cleCommencantPar(c, "moins:").empty(); }));
    EXPECT_EQ(c.t.texteDe(c.t.parCle("recherche")), "");

    // Unknown while the search lists nothing: said; while it lists a dish: not said.
    c.submit("9999");
    ASSERT_TRUE(c.attendre([&] { return c.toast("Aucun article avec ce code-barres."); }));
    c.toasts.clear();
    c.etat()["carte"]["categories"][0]["plats"][0]["nom"] = "Poulet 2024";
    relireLecture(c.conteneur, "/menus/chez-essai");
    c.t.entrerTexte(c.t.parCle("recherche"), "2024");
    ASSERT_TRUE(c.attendreTexte("Poulet 2024"));
    c.t.toucher(Qt::Key_Return);
    ASSERT_TRUE(c.attendre([&] { return demandes() >= 3; }));
    c.repondu();
    c.t.avancer(300ms);
    EXPECT_FALSE(c.toast("Aucun article avec ce code-barres."));
    // A scanner types an unknown code and Enter within one frame: the search is judged on that code,
    // not on what the screen listed before it.
    c.toasts.clear();
    c.taper("recherche"); // Enter gave the focus up: back in the field
    c.t.editableDe(c.t.parCle("recherche"))->controleur->definirTexte("9998");
    c.t.toucher(Qt::Key_Return);
    c.repondu();
    EXPECT_TRUE(c.attendre([&] { return c.toast("Aucun article avec ce code-barres."); }));

    // An answer that is no dish counts as not found.
    c.serveur.scripter("GET", "/v1/equipe/articles/code-barres/7777", essai::Script::json(200, Json::array()));
    c.submit("7777");
    EXPECT_TRUE(c.attendre([&] { return c.toast("Aucun article avec ce code-barres."); }));
    c.serveur.scripter("GET", "/v1/equipe/articles/code-barres/8888", essai::Script::erreur(500, "panne", "Panne"));
    c.submit("8888");
    EXPECT_TRUE(c.attendre([&] { return c.toast("Sans réseau : cherchez l’article par son nom."); }));
}

// A tile: the dish's name at its top, its price line at its bottom (inside its border and padding), also
// beside a dish whose name takes two lines.
TEST(Commander, LePrixDUneTuileEstEnBasMemeACoteDUnNomSurDeuxLignes) {
    Commande c;
    c.etat()["carte"]["categories"][0]["plats"][1]["nom"] = "Poisson braisé du lac Nokoué, sauce tomate et piment vert";
    relireLecture(c.conteneur, "/menus/chez-essai");
    ASSERT_TRUE(c.attendreTexte("Poisson braisé du lac Nokoué, sauce tomate et piment vert"));
    const Rect tuile = c.t.rectDe(c.t.parCle(Cle("plat:p-poulet")));
    EXPECT_GT(tuile.hauteur, 72); // the row is as tall as the two-line tile
    Noeud* prix = c.t.trouver([&](Noeud& n) {
        const auto t = n.element().texteAffiche();
        return t && *t == "3\u202F500 F" && tuile.contient(c.t.rectDe(&n).centre());
    });
    ASSERT_NE(prix, nullptr);
    EXPECT_NEAR(c.t.rectDe(prix).bas(), tuile.bas() - 14, 1.0); // 2-px border, 12-px padding
}

// In a shop the search field has the focus at once and keeps it after Enter: a scanner reads one code
// after another with no tap in between.
TEST(Commander, EnBoutiqueLaDouchetteEnchaineLesCodesSansToucherLEcran) {
    Commande c({1280, 800}, true);
    const auto demandes = [&] {
        size_t n = 0;
        for (const auto& r : c.serveur.requetes()) n += r.chemin.find("/code-barres/6161100012345") != std::string::npos;
        return n;
    };
    ASSERT_TRUE(c.attendreTexte("Chercher ou scanner un article"));
    for (size_t fois = 1; fois <= 2; ++fois) {
        c.t.ecrire("6161100012345"); // into the focused input, as a scanner acting as a keyboard
        c.t.toucher(Qt::Key_Return);
        c.repondu();
        ASSERT_TRUE(c.attendre([&] { return demandes() == fois; })) << fois;
        ASSERT_TRUE(c.attendre([&] { return c.t.texteDe(c.t.parCle("recherche")).empty(); }));
    }
}
