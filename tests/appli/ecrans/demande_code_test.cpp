// The staff-code dialog's content on its own: the steps it goes through and the answer it gives.
#include "ecrans/commun/demande_code.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/pile.h"
#include "moteur/essai/testeur.h"

#include <gtest/gtest.h>

using namespace moteur;
using namespace std::chrono_literals;

namespace {

// Builds a member from JSON holding its id, display name and role. The id also forms the validator
// tile keys, so "m-koffi" gives "validateur-m-koffi".
Membre membre(const std::string& id, const std::string& nom, const std::string& role) {
    return Membre(Json{{"id", id}, {"nom_affiche", nom}, {"role", role}});
}

// One dialog under test. Every answer it sends back is stored in reponses, so the size of that
// list counts how many times the dialog answered.
struct Banc {
    Testeur t{{440, 800}, 1.25};
    std::vector<ReponseCode> reponses;

    // The dialog is placed 20 from the left in a column 400 wide. In the 440-wide window this
    // leaves 20 on each side, and the tile widths checked below come from this 400.
    void monter(std::optional<Membre> auteur, std::optional<std::vector<Membre>> validateurs) {
        t.monter(cree<Pile>(Enfants{cree<Positionne>(
            Bords{.gauche = 20, .haut = 20, .largeur = 400},
            cree<DemandeCode>(std::move(auteur), std::move(validateurs),
                              [this](ReponseCode r) { reponses.push_back(std::move(r)); }))}));
    }
    // Each digit is found on the pad by its key, such as "4". Virtual time then moves on 100 ms so
    // the dialog can act on the last digit before the test checks for an answer.
    void code(const std::string& chiffres) {
        for (char c : chiffres) {
            Noeud* touche = t.parCle(std::string(1, c));
            ASSERT_NE(touche, nullptr) << "pas de pavé à l’écran";
            t.taper(touche);
        }
        t.avancer(100ms);
    }
    // This taps by visible text rather than by key, for buttons such as "Choisir une autre
    // personne".
    void taper(const std::string& texte) {
        Noeud* n = t.parTexte(texte);
        ASSERT_NE(n, nullptr) << texte;
        t.taper(n);
    }
};

const Membre awa = membre("m-awa", "Awa Diallo", "serveur");
const Membre koffi = membre("m-koffi", "Koffi Mensah", "gerant");
const Membre rose = membre("m-rose", "Rose Adjovi", "patron");

} // namespace

// With no list of validators (nullopt), the dialog answers with the author's code alone as soon as
// the fourth digit is typed.
TEST(DemandeCode, CodeDeLAuteurSeulRepondAuQuatriemeChiffre) {
    Banc b;
    b.monter(awa, std::nullopt);
    EXPECT_NE(b.t.parTexte("Code de Awa Diallo"), nullptr);
    b.code("4821");
    ASSERT_EQ(b.reponses.size(), 1u);
    EXPECT_EQ(b.reponses[0], (ReponseCode{"4821", std::nullopt, std::nullopt}));
    EXPECT_TRUE(b.t.erreurs.empty());
}

TEST(DemandeCode, AuteurPuisValidateurEtRetourAuChoix) {
    Banc b;
    b.monter(awa, std::vector<Membre>{koffi, rose});
    b.code("4821");
    // With a list, the author's code alone gives no answer yet: the dialog moves on to choosing a
    // validator.
    EXPECT_TRUE(b.reponses.empty());
    EXPECT_NE(b.t.parTexte("Il faut l’accord d’un gérant ou du patron :"), nullptr);
    EXPECT_NE(b.t.parTexte("Gérant"), nullptr);
    EXPECT_NE(b.t.parTexte("Patron"), nullptr);

    // Two tiles per row, (400 − 8) / 2 wide each, 8 apart.
    const Rect tk = b.t.rectDe(b.t.parCle("validateur-m-koffi"));
    const Rect tr = b.t.rectDe(b.t.parCle("validateur-m-rose"));
    EXPECT_NEAR(tk.largeur, 196, 0.01);
    EXPECT_NEAR(tr.gauche() - (tk.gauche() + tk.largeur), 8, 0.01);
    EXPECT_NEAR(tr.haut(), tk.haut(), 0.01);
    EXPECT_GE(tk.hauteur, 60);

    b.t.taper(b.t.parCle("validateur-m-koffi"));
    EXPECT_NE(b.t.parTexte("Code de Koffi Mensah"), nullptr);
    // Only two of four digits are typed, so nothing is sent before going back to the choice.
    b.code("11");
    b.taper("Choisir une autre personne");
    b.t.taper(b.t.parCle("validateur-m-rose"));
    EXPECT_NE(b.t.parTexte("Code de Rose Adjovi"), nullptr);
    // The new pad starts empty: the two digits typed for Koffi are gone.
    b.code("9090");
    ASSERT_EQ(b.reponses.size(), 1u);
    // The answer carries the author's code, the chosen validator's id and that validator's code.
    EXPECT_EQ(b.reponses[0], (ReponseCode{"4821", "m-rose", "9090"}));
}

TEST(DemandeCode, SansGerantSeuleLaDemandeADistanceReste) {
    Banc b;
    // An empty list differs from nullopt: it shows the no-manager message and offers only the
    // remote request. That request answers without any validator.
    b.monter(awa, std::vector<Membre>{});
    b.code("4821");
    EXPECT_NE(b.t.parTexte("Aucun gérant n’est enregistré dans ce restaurant."), nullptr);
    EXPECT_EQ(b.t.parCle("validateur-m-koffi"), nullptr);
    b.taper("Demander au patron à distance");
    ASSERT_EQ(b.reponses.size(), 1u);
    EXPECT_EQ(b.reponses[0], (ReponseCode{"4821", std::nullopt, std::nullopt}));
}

TEST(DemandeCode, ValidationSeuleSansCodeDAuteur) {
    Banc b;
    // Without an author there is no author step, so the dialog opens straight on the choice of
    // validator.
    b.monter(std::nullopt, std::vector<Membre>{koffi});
    EXPECT_EQ(b.t.parTexte("Code de Awa Diallo"), nullptr);
    b.t.taper(b.t.parCle("validateur-m-koffi"));
    b.code("5555");
    ASSERT_EQ(b.reponses.size(), 1u);
    EXPECT_EQ(b.reponses[0], (ReponseCode{std::nullopt, "m-koffi", "5555"}));
}
