// The reason dialog: suggestions fill the field, only a non-blank reason validates, and the reason
// comes back without surrounding spaces; closing the dialog gives nothing.
#include "ecrans/commun/motif.h"

#include "ui/bouton.h"

#include "moteur/elements/vide.h"
#include "moteur/essai/testeur.h"
#include "moteur/navigation/navigateur.h"

#include <gtest/gtest.h>

using namespace moteur;

namespace {

// An empty stateful screen whose only role is to give the dialog a place in the navigator to open
// from.
class EcranMotif : public ElementAvecEtat {
public:
    std::unique_ptr<State> creerEtat() const override;
};
class EtatEcranMotif : public StateDe<EcranMotif> {
public:
    PtrElement construire(Contexte&) override { return cree<moteur::Vide>(); }
};
std::unique_ptr<State> EcranMotif::creerEtat() const {
    return std::make_unique<EtatEcranMotif>();
}

// Mounts the navigator on an 800×700 view at scale 1.25, opens the dialog with two suggestions,
// and lets 300 ms pass so it is fully shown before each test.
struct BancMotif {
    Testeur t{{800, 700}, 1.25};
    std::shared_ptr<ResultatRoute<std::string>> motif;

    BancMotif() {
        t.monter(cree<Navigateur>(cree<EcranMotif>()));
        motif = t.suivre(demanderMotif(*t.parType<EcranMotif>(), {"Client parti", "Erreur de saisie"},
                                       "Annuler la ligne", "Poulet braisé", "Annuler"));
        t.avancer(std::chrono::milliseconds(300));
    }
    // A disabled button is one with no tap handler, so "active" means the node exists and has
    // onTap set.
    bool boutonActif() {
        Noeud* n = t.parCle("valider-motif");
        return n && static_cast<const Bouton&>(n->element()).onTap != nullptr;
    }
    // Sets the field's text directly, unlike ecrire, which types into whatever field has the
    // focus.
    void entrer(const std::string& texte) { t.entrerTexte(t.parCle("motif"), texte); }
};

} // namespace

TEST(Motif, UnMotifBlancNeValidePas) {
    BancMotif b;
    EXPECT_TRUE(b.t.parTexte("Poulet braisé"));
    EXPECT_FALSE(b.boutonActif());
    // The field has the focus as soon as the dialog opens.
    b.t.ecrire("   ");
    EXPECT_EQ(b.t.texteDe(b.t.parCle("motif")), "   ");
    EXPECT_FALSE(b.boutonActif());
    // Neither the button nor Return validates a reason made only of spaces.
    b.t.taper(b.t.parCle("valider-motif"));
    b.t.toucher(Qt::Key_Return);
    b.t.avancer(std::chrono::milliseconds(300));
    EXPECT_FALSE(b.motif->fini);
    EXPECT_EQ(b.t.routes().size(), 1u);
}

TEST(Motif, UneSuggestionRemplaceLeTexteTape) {
    BancMotif b;
    b.entrer("Il a changé d’avis");
    // Tapping a suggestion replaces the text already typed instead of adding to it.
    b.t.taper(b.t.parTexte("Client parti"));
    EXPECT_EQ(b.t.texteDe(b.t.parCle("motif")), "Client parti");
    ASSERT_TRUE(b.boutonActif());
    b.t.taper(b.t.parCle("valider-motif"));
    b.t.avancer(std::chrono::milliseconds(300));
    ASSERT_TRUE(b.motif->fini);
    EXPECT_EQ(b.motif->valeur, std::optional<std::string>("Client parti"));
    EXPECT_TRUE(b.t.erreurs.empty());
}

TEST(Motif, LaToucheEntreeRendLeMotifSansEspacesAutour) {
    BancMotif b;
    // The trailing no-break space is trimmed like an ordinary space.
    b.entrer("  Plat froid \u00A0");
    b.t.toucher(Qt::Key_Return);
    b.t.avancer(std::chrono::milliseconds(300));
    ASSERT_TRUE(b.motif->fini);
    EXPECT_EQ(b.motif->valeur, std::optional<std::string>("Plat froid"));
}

TEST(Motif, FermerSansValiderNeRendRien) {
    BancMotif b;
    b.entrer("Erreur");
    // Closing with "Fermer" finishes the route with no value, even with text typed.
    b.t.taper(b.t.parTexte("Fermer"));
    b.t.avancer(std::chrono::milliseconds(300));
    ASSERT_TRUE(b.motif->fini);
    EXPECT_FALSE(b.motif->valeur.has_value());
}
