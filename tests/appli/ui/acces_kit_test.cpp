// What assistive tools learn of the kit, walked through Qt's accessibility interfaces: the PIN pad's
// dots and keys, toasts, the dialog's close button, choice grids and tabs.
#include "kit_essai.h"
#include "ui/dialogue.h"
#include "ui/grille_choix.h"
#include "ui/onglets.h"
#include "ui/pave_pin.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/essai/evenements_accessibles.h"
#include "moteur/navigation/navigateur.h"

#include <QAccessible>

using namespace essai_kit;
using namespace moteur;
using namespace std::chrono_literals;

namespace {

QAccessibleInterface* fenetre(Testeur& t) {
    return QAccessible::queryAccessibleInterface(
        static_cast<QObject*>(t.accessibilite().interfaceFenetre()->object()));
}

QAccessibleInterface* nommee(Testeur& t, const QString& nom) {
    return interfaceNommee(fenetre(t), nom);
}

// Every interface below `i` named `nom`, depth first.
void toutesNommees(QAccessibleInterface* i, const QString& nom, std::vector<QAccessibleInterface*>& out) {
    for (int k = 0; k < i->childCount(); ++k) {
        QAccessibleInterface* c = i->child(k);
        if (c->text(QAccessible::Name) == nom) out.push_back(c);
        toutesNommees(c, nom, out);
    }
}

void appuyer(QAccessibleInterface* i) {
    ASSERT_NE(i, nullptr);
    ASSERT_TRUE(i->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

// The dots are a live region that tells how many digits are typed, never which; every key is a button
// named by its digit or its purpose, and a busy pad disables the digits but not the erase key.
TEST(KitAcces, PavePinDitCombienDeChiffresSansLesDire) {
    chargerPolices();
    Testeur t({400, 500});
    std::vector<std::string> codes;
    bool occupe = false;
    auto monter = [&] {
        t.monter(place(
            0, 0,
            cree<PavePin>([&](const std::string& c) { codes.push_back(c); }, std::nullopt, occupe, false, 0u),
            320));
    };
    monter();
    QAccessibleInterface* points = nommee(t, "Code à 4 chiffres");
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->role(), QAccessible::Notification);
    EXPECT_EQ(points->text(QAccessible::Value), "0 sur 4");

    for (const char* c : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "Effacer le dernier chiffre"}) {
        QAccessibleInterface* touche = nommee(t, c);
        ASSERT_NE(touche, nullptr) << c;
        EXPECT_EQ(touche->role(), QAccessible::Button) << c;
        EXPECT_EQ(touche->childCount(), 0) << c;
        EXPECT_FALSE(touche->state().disabled) << c;
    }

    // Keys pressed by an assistive tool type as taps do; each change is announced with its count.
    EvenementsAccessibles ev;
    for (const char* c : {"7", "3"}) {
        appuyer(nommee(t, c));
        t.pomper();
    }
    EXPECT_EQ(nommee(t, "Code à 4 chiffres")->text(QAccessible::Value), "2 sur 4");
    EXPECT_EQ(ev.compter(QAccessible::Alert, "Code à 4 chiffres"), 2);
    appuyer(nommee(t, "Effacer le dernier chiffre"));
    t.pomper();
    EXPECT_EQ(nommee(t, "Code à 4 chiffres")->text(QAccessible::Value), "1 sur 4");

    occupe = true;
    monter();
    EXPECT_TRUE(nommee(t, "5")->state().disabled);
    EXPECT_FALSE(nommee(t, "Effacer le dernier chiffre")->state().disabled);

    occupe = false;
    monter();
    for (const char* c : {"2", "4", "6"}) {
        appuyer(nommee(t, c));
        t.pomper();
    }
    t.avancer(100ms);
    EXPECT_EQ(codes, std::vector<std::string>{"7246"});
    EXPECT_EQ(nommee(t, "Code à 4 chiffres")->text(QAccessible::Value), "4 sur 4");
    EXPECT_FALSE(ev.contient("7246")) << "the code itself never leaves the pad";
    EXPECT_TRUE(t.erreurs.empty());
}

// The cross is the button "Fermer"; pressed by an assistive tool it closes the dialog with no value.
TEST(KitAcces, LaCroixDuDialogueEstLeBoutonFermer) {
    chargerPolices();
    Testeur t({800, 600});
    t.monter(cree<Navigateur>(
        cree<Constructeur>([](Contexte&) { return boite({.couleur = 0xFFFFFFFF}); }, "page")));
    auto r = t.suivre(ouvrirDialogue<int>(
        *t.parCle("page"), [](Contexte&) -> PtrElement { return cree<BoiteTaillee>(100.0, 40.0); },
        "Déplacer la ligne"));
    t.avancer(300ms);
    QAccessibleInterface* fermer = nommee(t, "Fermer");
    ASSERT_NE(fermer, nullptr);
    EXPECT_EQ(fermer->role(), QAccessible::Button);
    appuyer(fermer);
    t.avancer(300ms);
    EXPECT_TRUE(r->fini);
    EXPECT_EQ(r->valeur, std::nullopt);
    EXPECT_TRUE(t.erreurs.empty());
}

// A choice grid carries its label; each tile is a button that says whether it is chosen. Tabs and
// bottom-bar items are tabs with their selected state, the bar's named with their count.
TEST(KitAcces, GrillesEtOngletsDisentLeurChoix) {
    chargerPolices();
    Testeur t({400, 400});
    std::vector<std::string> choix;
    std::vector<int> onglets;
    t.monter(
        colonne({cree<GrilleChoix<std::string>>(
                     std::vector<std::pair<std::string, std::string>>{
                         {"especes", "Espèces"}, {"mtn_momo", "MTN MoMo"}, {"carte", "Carte"}},
                     std::string("mtn_momo"), [&](const std::string& v) { choix.push_back(v); }, 52, 2,
                     "Moyen de paiement"),
                 cree<Onglets<int>>(std::vector<std::pair<int, std::string>>{{1, "Salle"}, {2, "Alertes"}}, 2,
                                    [&](const int& v) { onglets.push_back(v); }),
                 cree<BarreBas<int>>(
                     std::vector<std::tuple<int, std::string, int>>{{1, "Salle", 0}, {3, "À emporter", 3}}, 1,
                     [&](const int& v) { onglets.push_back(v); })},
                8, AlignementTransversal::etirer));

    QAccessibleInterface* grille = nommee(t, "Moyen de paiement");
    ASSERT_NE(grille, nullptr);
    ASSERT_EQ(grille->childCount(), 3);
    struct Cas {
        int i;
        const char* nom;
        bool choisie;
    };
    for (const Cas& c : {Cas{0, "Espèces", false}, Cas{1, "MTN MoMo", true}, Cas{2, "Carte", false}}) {
        QAccessibleInterface* tuile = grille->child(c.i);
        EXPECT_EQ(tuile->text(QAccessible::Name), c.nom);
        EXPECT_EQ(tuile->role(), QAccessible::Button);
        EXPECT_TRUE(tuile->state().selectable) << c.nom;
        EXPECT_EQ(bool(tuile->state().selected), c.choisie) << c.nom;
    }
    appuyer(grille->child(0));

    QAccessibleInterface* alertes = nommee(t, "Alertes");
    ASSERT_NE(alertes, nullptr);
    EXPECT_EQ(alertes->role(), QAccessible::PageTab);
    EXPECT_TRUE(alertes->state().selected);
    std::vector<QAccessibleInterface*> salle;
    toutesNommees(fenetre(t), "Salle", salle);
    ASSERT_EQ(salle.size(), 2u) << "the strip's tab and the bar's item";
    EXPECT_EQ(salle[0]->role(), QAccessible::PageTab);
    EXPECT_FALSE(salle[0]->state().selected);
    EXPECT_TRUE(salle[1]->state().selected);
    QAccessibleInterface* emporter = nommee(t, "À emporter (3)");
    ASSERT_NE(emporter, nullptr);
    EXPECT_EQ(emporter->role(), QAccessible::PageTab);
    EXPECT_FALSE(emporter->state().selected);
    appuyer(salle[0]);
    appuyer(emporter);
    t.pomper();
    EXPECT_EQ(choix, std::vector<std::string>{"especes"});
    EXPECT_EQ(onglets, (std::vector<int>{1, 3}));
    EXPECT_TRUE(t.erreurs.empty());
}
