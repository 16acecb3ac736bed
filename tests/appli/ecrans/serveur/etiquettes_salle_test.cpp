// What a screen reader finds on the waiter's screens against the demo venue, through Qt's
// accessibility interfaces: the header, the table tiles with their state, the detail's lines and the
// order dialog's dishes, categories and cart, each pressed as an assistive tool presses it.
#include "salle_essai.h"

#include "ecrans/serveur/ecran_serveur.h"

#include "moteur/essai/evenements_accessibles.h"
#include "moteur/integration/accessibilite.h"

#include <QAccessible>

using namespace essai_salle;

namespace {

QAccessibleInterface* fenetreEtiquettesSalle(Testeur& t) {
    return QAccessible::queryAccessibleInterface(
        static_cast<QObject*>(t.accessibilite().interfaceFenetre()->object()));
}

// The first interface (depth first) whose name starts with `debut`.
QAccessibleInterface* commencantParEtiquettesSalle(QAccessibleInterface* i, const QString& debut) {
    for (int k = 0; k < i->childCount(); ++k) {
        QAccessibleInterface* c = i->child(k);
        if (c->text(QAccessible::Name).startsWith(debut)) return c;
        if (QAccessibleInterface* r = commencantParEtiquettesSalle(c, debut)) return r;
    }
    return nullptr;
}

// The first button that can be selected (a line card).
QAccessibleInterface* boutonAChoisir(QAccessibleInterface* i) {
    for (int k = 0; k < i->childCount(); ++k) {
        QAccessibleInterface* c = i->child(k);
        if (c->role() == QAccessible::Button && c->state().selectable) return c;
        if (QAccessibleInterface* r = boutonAChoisir(c)) return r;
    }
    return nullptr;
}

struct Service : Salle {
    Service() : Salle({800, 900}) {
        connecter("m-koffi", "2345");
        montrer([](Contexte&) -> PtrElement { return cree<EcranServeur>(); });
        EXPECT_TRUE(attendreTexte("La salle"));
    }
    QAccessibleInterface* trouver(const QString& debut) {
        QAccessibleInterface* i = nullptr;
        attendre([&] { return (i = commencantParEtiquettesSalle(fenetreEtiquettesSalle(t), debut)) != nullptr; }, 5000);
        return i;
    }
    QAccessibleInterface* nommee(const QString& nom) {
        QAccessibleInterface* i = nullptr;
        attendre([&] { return (i = interfaceNommee(fenetreEtiquettesSalle(t), nom)) != nullptr; }, 5000);
        return i;
    }
    void appuyer(QAccessibleInterface* i) {
        ASSERT_NE(i, nullptr);
        ASSERT_TRUE(i->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            << i->text(QAccessible::Name).toStdString();
        i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        t.pomper();
    }
};

} // namespace

TEST(EtiquettesSalle, TablesDetailEtCommande) {
    Service s;
    QAccessibleInterface* titre = s.trouver("La salle");
    ASSERT_NE(titre, nullptr);
    EXPECT_EQ(titre->role(), QAccessible::Heading);

    // Each tile is one button: the table and its state.
    QAccessibleInterface* libre = s.trouver("Table 1, ");
    ASSERT_NE(libre, nullptr);
    EXPECT_EQ(libre->text(QAccessible::Name), "Table 1, Libre");
    EXPECT_EQ(libre->role(), QAccessible::Button);
    EXPECT_EQ(libre->childCount(), 0);
    QAccessibleInterface* occupee = s.trouver("Table 2, ");
    ASSERT_NE(occupee, nullptr);
    EXPECT_NE(occupee->text(QAccessible::Name), "Table 2, Libre");

    // Pressed, an occupied table opens its detail, whose header is read as a heading with a way back.
    s.appuyer(occupee);
    ASSERT_TRUE(s.attendreTexte("Koffi · En cours"));
    QAccessibleInterface* table = s.nommee("Table 2");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Heading);
    ASSERT_NE(s.nommee("Retour à la salle"), nullptr);
    EXPECT_EQ(s.nommee("Retour à la salle")->role(), QAccessible::Button);

    // A line that can be chosen is a button that says whether it is; pressing it chooses it.
    QAccessibleInterface* ligne = boutonAChoisir(fenetreEtiquettesSalle(s.t));
    ASSERT_NE(ligne, nullptr);
    const QString nomLigne = ligne->text(QAccessible::Name);
    EXPECT_TRUE(nomLigne.contains(" F")) << nomLigne.toStdString();
    EXPECT_FALSE(ligne->state().selected);
    s.appuyer(ligne);
    ASSERT_TRUE(s.attendre([&] { return s.nommee(nomLigne)->state().selected; }));
    s.appuyer(s.nommee(nomLigne));
    ASSERT_TRUE(s.attendre([&] { return !s.nommee(nomLigne)->state().selected; }));

    // The order dialog: categories are tabs, dishes buttons named with their price, a sold-out one
    // disabled; a dish pressed shows its cart line whose round buttons say what they do.
    s.appuyer(s.nommee("Commander"));
    ASSERT_TRUE(s.attendreTexte("Commander · table 2"));
    QAccessibleInterface* plats = s.nommee("Plats");
    ASSERT_NE(plats, nullptr);
    EXPECT_EQ(plats->role(), QAccessible::PageTab);
    EXPECT_TRUE(plats->state().selected);
    EXPECT_FALSE(s.nommee("Boissons")->state().selected);
    QAccessibleInterface* epuise = s.trouver("Pâte rouge ");
    ASSERT_NE(epuise, nullptr);
    EXPECT_TRUE(epuise->state().disabled);
    QAccessibleInterface* plat = s.trouver("Poulet braisé ");
    ASSERT_NE(plat, nullptr);
    EXPECT_EQ(plat->role(), QAccessible::Button);
    EXPECT_FALSE(plat->state().disabled);
    EXPECT_EQ(plat->text(QAccessible::Name), "Poulet braisé 3\u202F500 F");
    s.appuyer(plat);
    QAccessibleInterface* plus = s.trouver("Un de plus : Poulet braisé");
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->role(), QAccessible::Button);
    ASSERT_NE(s.trouver("Un de moins : Poulet braisé"), nullptr);
    s.appuyer(plus);

    // The other category, pressed as a tab, shows its drinks.
    s.appuyer(s.nommee("Boissons"));
    ASSERT_NE(s.trouver("Sodabi "), nullptr);
    EXPECT_TRUE(s.nommee("Boissons")->state().selected);
    EXPECT_TRUE(s.t.erreurs.empty());
}
