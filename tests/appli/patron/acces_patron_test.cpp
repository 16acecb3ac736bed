// What a screen reader finds in the owner kit, through Qt's accessibility interfaces: switches as
// toggles with their state, choice lists and day fields valued by what they show, links disabled
// without an action, and the calendar's arrows and days with their states.
#include "patron_essai.h"

#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/jours.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/essai/evenements_accessibles.h"
#include "moteur/integration/accessibilite.h"
#include "moteur/navigation/navigateur.h"

#include <QAccessible>

using namespace essai_patron;
using namespace moteur;
using namespace std::chrono_literals;

namespace {

// This fixture is a 400×900 tester with the build's fonts registered. It mounts any element under
// a navigator, pinned top-left inside an Aligner keyed "ancre", so a date picker can be opened
// from that node.
struct Kit {
    Testeur t{{400, 900}};
    // A failed font registration is reported but the fixture still builds.
    Kit() { EXPECT_TRUE(Polices::enregistrer(Polices::dossierConstruction())); }
    void monter(std::function<PtrElement(Contexte&)> f) {
        t.monter(cree<Navigateur>(cree<Constructeur>([f](Contexte& ctx) -> PtrElement {
            return cree<Aligner>(Alignement::hautGauche(), f(ctx), std::nullopt, std::nullopt, Cle("ancre"));
        })));
    }
    // The search starts from the window's accessible interface, so it only finds what is mounted
    // now. Callers check for null before use, since a missing name yields no interface.
    QAccessibleInterface* nommee(const QString& nom) {
        QAccessibleInterface* fenetre = QAccessible::queryAccessibleInterface(
            static_cast<QObject*>(t.accessibilite().interfaceFenetre()->object()));
        return interfaceNommee(fenetre, nom);
    }
};

} // namespace

TEST(AccesPatron, InterrupteurSelectionJourEtLiens) {
    Kit k;
    std::vector<bool> bascules;
    bool desactive = false;
    // Mounting is wrapped so the same tree can be rebuilt. desactive is captured by reference and
    // read into the switch's fields at each rebuild, so changing it and calling monter again
    // changes the switch.
    auto monter = [&] {
        k.monter([&](Contexte&) -> PtrElement {
            return cree<BoiteTaillee>(
                380.0, std::nullopt,
                colonne({cree<patron::Interrupteur>(
                             patron::ChampsInterrupteur{.libelle = "Pourboires",
                                                        .valeur = true,
                                                        .onChanged = [&](bool v) { bascules.push_back(v); },
                                                        .desactive = desactive}),
                         cree<patron::SelectionPatron>(patron::ChampsSelectionPatron{
                             .libelle = "Type",
                             .options = {{"", "Tous"}, {"entree", "Livraisons"}},
                             .valeur = "entree",
                             .onChanged = [](const std::string&) {}}),
                         cree<patron::ChampJour>("2025-03-05", "Journée", [] {}),
                         cree<patron::ChampDate>("Du", "pas une date", [] {}),
                         cree<patron::BoutonLien>(patron::ChampsBoutonLien{.libelle = "Inerte"}),
                         cree<patron::OngletsPilule>(std::vector<std::string>{"Produits", "Mouvements"}, 1,
                                                     [](int) {})},
                        8, AlignementTransversal::etirer, AlignementPrincipal::debut,
                        TailleAxePrincipal::min));
        });
    };
    monter();

    QAccessibleInterface* interrupteur = k.nommee("Pourboires");
    ASSERT_NE(interrupteur, nullptr);
    EXPECT_EQ(interrupteur->role(), QAccessible::CheckBox);
    EXPECT_TRUE(interrupteur->state().checkable);
    EXPECT_TRUE(interrupteur->state().checked);
    // The press goes through the accessibility action, not a tap. pomper then runs the pending
    // work, so onChanged has received the toggled value, false, before the check.
    interrupteur->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    k.t.pomper();
    EXPECT_EQ(bascules, std::vector<bool>{false});

    QAccessibleInterface* type = k.nommee("Type");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->role(), QAccessible::Button);
    // The value is the label of the chosen option, not its key "entree".
    EXPECT_EQ(type->text(QAccessible::Value), "Livraisons");

    struct Cas {
        const char* nom;
        const char* valeur;
    };
    // A valid ISO day is shown as dd/mm/yyyy, while an unparseable one is shown exactly as given.
    for (const Cas& c : {Cas{"Journée", "05/03/2025"}, Cas{"Du", "pas une date"}}) {
        QAccessibleInterface* jour = k.nommee(c.nom);
        ASSERT_NE(jour, nullptr) << c.nom;
        EXPECT_EQ(jour->role(), QAccessible::Button) << c.nom;
        EXPECT_EQ(jour->text(QAccessible::Value), c.valeur) << c.nom;
    }

    QAccessibleInterface* lien = k.nommee("Inerte");
    ASSERT_NE(lien, nullptr);
    EXPECT_EQ(lien->role(), QAccessible::Button);
    // The link was given only a label and no action, so it is reported disabled.
    EXPECT_TRUE(lien->state().disabled);
    // The pill tabs were built with index 1, so only the second one is selected.
    EXPECT_TRUE(k.nommee("Mouvements")->state().selected);
    EXPECT_FALSE(k.nommee("Produits")->state().selected);

    desactive = true;
    // Rebuilding with desactive set must carry the switch's disabled state through to its
    // accessible.
    monter();
    EXPECT_TRUE(k.nommee("Pourboires")->state().disabled);
    // The tester's error list must stay empty across both mounts.
    EXPECT_TRUE(k.t.erreurs.empty());
}

// Days are named "5 mars 2025", selected or disabled as drawn; the arrows are buttons, the next one
// disabled past the latest day; a day pressed closes the picker with it.
TEST(AccesPatron, CalendrierJoursEtFleches) {
    Kit k;
    // The box only serves as the anchor the picker opens from, so its size is minimal.
    k.monter([](Contexte&) -> PtrElement { return cree<BoiteTaillee>(10.0, 10.0); });
    // The picker opens on 5 March with 10 March as the latest allowed day. suivre keeps the
    // pending result so fini and valeur can be read once a day is pressed.
    auto r = k.t.suivre(patron::choisirDate(*k.t.parCle("ancre"), "2025-03-05", std::string("2025-03-10")));
    // Virtual time is advanced so the picker is in place before its days are queried.
    k.t.avancer(300ms);
    QAccessibleInterface* cinq = k.nommee("5 mars 2025");
    ASSERT_NE(cinq, nullptr);
    EXPECT_EQ(cinq->role(), QAccessible::Button);
    EXPECT_TRUE(cinq->state().selected);
    EXPECT_FALSE(k.nommee("6 mars 2025")->state().selected);
    EXPECT_FALSE(k.nommee("10 mars 2025")->state().disabled);
    // 11 March lies past the latest day, so it is disabled. Because that latest day falls inside
    // the shown month, the next-month arrow is disabled as well.
    EXPECT_TRUE(k.nommee("11 mars 2025")->state().disabled);
    ASSERT_NE(k.nommee("Mois d’avant"), nullptr);
    EXPECT_FALSE(k.nommee("Mois d’avant")->state().disabled);
    ASSERT_NE(k.nommee("Mois d’après"), nullptr);
    EXPECT_TRUE(k.nommee("Mois d’après")->state().disabled);

    // Going back one month must redraw the grid for February, which the presence of 28 février
    // confirms.
    k.nommee("Mois d’avant")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    k.t.pomper();
    ASSERT_NE(k.nommee("28 février 2025"), nullptr);
    k.nommee("3 février 2025")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Pressing a day closes the picker with that day as an ISO date. Time is advanced so the close
    // finishes before r is read.
    k.t.avancer(300ms);
    EXPECT_TRUE(r->fini);
    EXPECT_EQ(r->valeur, std::optional<std::string>("2025-02-03"));
    EXPECT_TRUE(k.t.erreurs.empty());
}
