// What a dish needs before it enters an order: the weight label and price, the option rules, and
// the weight, price and option dialogs as staff use them.
#include "ecrans/serveur/saisies.h"
#include "noyau/format.h"

#include "appli/ui/kit_essai.h"
#include "ui/bouton.h"

#include "moteur/elements/vide.h"
#include "moteur/essai/testeur.h"
#include "moteur/navigation/navigateur.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

using namespace moteur;

// The cases straddle the 1000 g switch to kilograms: trailing zeros of the fraction go (1250 reads
// "1,25 kg", 5000 plain "5 kg") but an inner zero stays, so 2005 reads "2,005 kg".
TEST(LibellePoids, GrammesPuisKilogrammesAvecVirgule) {
    const std::pair<int64_t, const char*> cas[] = {{1, "1 g"},          {750, "750 g"},       {999, "999 g"},
                                                   {1000, "1 kg"},      {1250, "1,25 kg"},    {1500, "1,5 kg"},
                                                   {2005, "2,005 kg"},  {2050, "2,05 kg"},    {5000, "5 kg"},
                                                   {999999, "999,999 kg"}};
    for (const auto& [g, attendu] : cas)
        EXPECT_EQ(format::poids(g), attendu) << g;
}

// Each expected value is prixKilo × grammes / 1000 taken to the nearest multiple of 5: 1500 × 333
// gives 499,5 F, which goes up to 500, and 1500 × 331 gives 496,5 F, nearer 495.
TEST(PrixAuPoids, AuCinqFrancsLePlusProcheSansDepasser) {
    struct Cas {
        int64_t prixKilo, grammes, attendu;
    };
    const Cas cas[] = {
        {1500, 333, 500},  // 499,5 F: the half goes up
        {1500, 331, 495},  // 496,5 F
        {1000, 1, 0},      // 1 F rounds down to 0
        {6000, 750, 4500},
        {9999999, 999999, 9999989000}, // no overflow at the largest entries
    };
    for (const Cas& c : cas)
        EXPECT_EQ(prixAuPoids(c.prixKilo, c.grammes), c.attendu) << c.prixKilo << " × " << c.grammes;
    // A price per kilogram whose weighed price passes 2^63 gives none, not a number held in range.
    EXPECT_EQ(prixAuPoids(std::numeric_limits<int64_t>::max(), 999999), std::nullopt);
    // Overflow below −2^63 counts too: the smallest price per kilogram times 2000 g gives none.
    EXPECT_EQ(prixAuPoids(std::numeric_limits<int64_t>::min(), 2000), std::nullopt);
    // The raw product of this price and 1000 g would pass 2^63, yet the exact result fits and
    // comes back, so only a result out of range gives none.
    EXPECT_EQ(prixAuPoids(std::numeric_limits<int64_t>::max() / 5 * 5, 1000), std::numeric_limits<int64_t>::max() / 5 * 5);
}

namespace {

// The cooking group is a required radio (minimum and maximum 1); the sauce group has no choix_min,
// a maximum of 2, and one option with a 200 F supplement. The dialog test below copies and edits
// it.
const Json groupes = Json::parse(R"([
  {"id": "g-cuisson", "nom": "Cuisson", "choix_min": 1, "choix_max": 1,
   "options": [{"id": "saignant", "nom": "Saignant"}, {"id": "bien-cuit", "nom": "Bien cuit"}]},
  {"id": "g-sauce", "nom": "Sauce", "choix_max": 2,
   "options": [{"id": "a", "nom": "A"}, {"id": "b", "nom": "B"}, {"id": "c", "nom": "C", "supplement": 200}]}
])");

} // namespace

TEST(ChoixOptions, RadioObligatoireMaximumEtOrdreDesGroupes) {
    ChoixOptions choix;
    EXPECT_FALSE(choix.complet(groupes)); // the required radio group is empty
    // toucher receives the group's maximum as its second argument, so the cap of 2 comes from the
    // call; only complet reads the menu in `groupes`.
    choix.toucher("g-sauce", 2, "a");
    choix.toucher("g-sauce", 2, "b");
    choix.toucher("g-sauce", 2, "c"); // the oldest drops out
    EXPECT_FALSE(choix.choisie("g-sauce", "a"));
    EXPECT_FALSE(choix.complet(groupes));
    choix.toucher("g-cuisson", 1, "saignant");
    choix.toucher("g-cuisson", 1, "bien-cuit"); // replaces
    EXPECT_TRUE(choix.complet(groupes));
    // The sauce group was touched first: its ids come first, whatever the menu order.
    EXPECT_EQ(choix.ids(), (std::vector<std::string>{"b", "c", "bien-cuit"}));
    choix.toucher("g-cuisson", 1, "bien-cuit"); // tapping the chosen one clears it
    EXPECT_FALSE(choix.complet(groupes));
    EXPECT_EQ(choix.ids(), (std::vector<std::string>{"b", "c"}));
}

// A maximum of 0, below 0 or absent is read as 1, so such a group acts as a radio; with no
// choix_min anywhere, an empty choice is already complete.
TEST(ChoixOptions, UnMaximumSousUnCompteUnEtSansMinimumOnAjouteSansOption) {
    const Json g = Json::parse(R"([{"id": "g", "choix_max": 0, "options": []}, {"id": "h", "choix_max": -3}])");
    EXPECT_EQ(choixMax(g[0]), 1);
    EXPECT_EQ(choixMax(g[1]), 1);
    EXPECT_EQ(choixMax(Json::object()), 1);
    ChoixOptions choix;
    EXPECT_TRUE(choix.complet(g));
    EXPECT_TRUE(choix.ids().empty());
    choix.toucher("g", 0, "x");
    choix.toucher("g", 0, "y"); // a radio choice, never two
    EXPECT_EQ(choix.ids(), std::vector<std::string>{"y"});
}

namespace {

// Hote only gives the dialogs a Contexte under a Navigator: its state builds an empty Vide, so
// nothing else is on screen.
class Hote : public ElementAvecEtat {
public:
    std::unique_ptr<State> creerEtat() const override;
};
class EtatHote : public StateDe<Hote> {
public:
    PtrElement construire(Contexte&) override { return cree<moteur::Vide>(); }
};
std::unique_ptr<State> Hote::creerEtat() const {
    return std::make_unique<EtatHote>();
}

// actif and libelle cast the node under a key to Bouton; actif reads a button without onTap, or a
// missing key, as disabled.
struct BancSaisies {
    Testeur t{{800, 700}, 1};
    BancSaisies() {
        essai_kit::chargerPolices();
        t.monter(cree<Navigateur>(cree<Hote>()));
    }
    Contexte& ctx() { return *t.parType<Hote>(); }
    bool actif(const std::string& cle) {
        Noeud* n = t.parCle(cle);
        return n && static_cast<const Bouton&>(n->element()).onTap != nullptr;
    }
    std::string libelle(const std::string& cle) { return static_cast<const Bouton&>(t.parCle(cle)->element()).libelle; }
    void attendre() { t.avancer(std::chrono::milliseconds(300)); }
};

} // namespace

TEST(SaisiePoids, LesPoidsRapidesEtLePrixDuBouton) {
    BancSaisies b;
    // suivre tracks the dialog's task: fini turns true once it ends and valeur holds what it gave.
    auto poids = b.t.suivre(saisirPoids(b.ctx(), "Porc au four", "6 000 F le kilo.", 6000));
    b.attendre();
    // With no weight yet the add button is disabled and bare; its label gains weight and price as
    // soon as one is set.
    EXPECT_FALSE(b.actif("ajouter-nombre"));
    EXPECT_EQ(b.libelle("ajouter-nombre"), "Ajouter");
    for (const char* chip : {"250 g", "500 g", "1 kg", "2 kg", "5 kg"})
        EXPECT_TRUE(b.t.parTexte(chip)) << chip;
    b.t.taper(b.t.parTexte("1 kg"));
    b.t.pomper();
    EXPECT_EQ(b.libelle("ajouter-nombre"), "Ajouter 1 kg · 6\u202F000 F");
    b.t.entrerTexte(b.t.parCle("poids"), "333");
    b.t.pomper();
    // 333 g at 6000 F the kilogram is 1998 F, shown as 2000 F: the same nearest-5 rounding as
    // prixAuPoids.
    EXPECT_EQ(b.libelle("ajouter-nombre"), "Ajouter 333 g · 2\u202F000 F");
    b.t.toucher(Qt::Key_Return);
    b.attendre();
    ASSERT_TRUE(poids->fini);
    // Return submits, and the task gives grams, not the price.
    EXPECT_EQ(poids->valeur, std::optional<int64_t>(333));
}

TEST(SaisiePrix, SansPrixIndiqueSeulsLesPrixRapidesPositifs) {
    BancSaisies b;
    // An indicated price of 0 offers no "0 F" chip, only the positive quick prices.
    auto prix = b.t.suivre(saisirPrix(b.ctx(), "Poisson du jour", "Prix selon la taille. Indication : —.", 0));
    b.attendre();
    EXPECT_FALSE(b.t.parTexte("0\u202FF"));
    EXPECT_TRUE(b.t.parTexte("1\u202F000 F"));
    EXPECT_TRUE(b.t.parTexte("2\u202F000 F"));
    // Enter on an empty field does nothing.
    b.t.taper(b.t.parCle("prix"));
    // The field is tapped but left empty: Return must not finish the task.
    b.t.toucher(Qt::Key_Return);
    b.attendre();
    EXPECT_FALSE(prix->fini);
    b.t.taper(b.t.parTexte("2\u202F000 F"));
    b.t.pomper();
    EXPECT_EQ(b.libelle("ajouter-nombre"), "Ajouter à 2\u202F000 F");
    b.t.taper(b.t.parCle("ajouter-nombre"));
    b.attendre();
    ASSERT_TRUE(prix->fini);
    // The chip only fills the field; the task gives 2000 once the add button is tapped.
    EXPECT_EQ(prix->valeur, std::optional<int64_t>(2000));
}

TEST(ChoixOptionsDialogue, UneOptionIndisponibleNeSeChoisitPasEtAjouterSuitLeMinimum) {
    BancSaisies b;
    Json g = groupes;
    // "disponible": false on the first cooking option, Saignant, leaves it shown but not
    // choosable.
    g[0]["options"][0]["disponible"] = false;
    auto choix = b.t.suivre(choisirOptions(b.ctx(), "Poisson braisé", "Choisissez les options.", g));
    b.attendre();
    EXPECT_TRUE(b.t.parTexte("C +200 F"));
    EXPECT_FALSE(b.actif("ajouter-options"));
    b.t.taper(b.t.parTexte("Saignant")); // not orderable
    b.t.pomper();
    EXPECT_FALSE(b.actif("ajouter-options"));
    b.t.taper(b.t.parTexte("Bien cuit"));
    b.t.taper(b.t.parTexte("A"));
    b.t.pomper();
    // Bien cuit fills the required group; the sauce group needs none, and A is added so the
    // result's order can be checked.
    ASSERT_TRUE(b.actif("ajouter-options"));
    b.t.taper(b.t.parCle("ajouter-options"));
    b.attendre();
    ASSERT_TRUE(choix->fini);
    EXPECT_EQ(choix->valeur, (std::optional<std::vector<std::string>>({"bien-cuit", "a"})));
}
