// What a screen reader finds around every staff screen, through Qt's accessibility interfaces: the
// header's title as a heading, the member's avatar as one button that opens the menu of buttons, and
// the offline banner read out as it shows and as it changes. And the table of the spoken labels the
// screens owe, checked at every state the galleries draw: each of its rows is met on some state.
#include "entete_essai.h"
#include "etiquettes_parlees.h"

#include "commun/parcours.h"

#include "ecrans/commun/bandeau.h"
#include "ecrans/commun/entete.h"
#include "ui/onglets.h"

#include "moteur/elements/flex.h"
#include "moteur/essai/evenements_accessibles.h"
#include "moteur/integration/accessibilite.h"

#include <QAccessible>

#include <set>

using namespace essai_entete;
using namespace std::chrono_literals;

namespace {

QAccessibleInterface* fenetre(Testeur& t) {
    return QAccessible::queryAccessibleInterface(
        static_cast<QObject*>(t.accessibilite().interfaceFenetre()->object()));
}

QAccessibleInterface* commencantPar(QAccessibleInterface* i, const QString& debut) {
    for (int k = 0; k < i->childCount(); ++k) {
        QAccessibleInterface* c = i->child(k);
        if (c->text(QAccessible::Name).startsWith(debut)) return c;
        if (QAccessibleInterface* r = commencantPar(c, debut)) return r;
    }
    return nullptr;
}

PtrElement page() {
    return colonne({cree<Entete>("La salle", "Koffi, 2 tables occupées sur 8",
                                 cree<Onglets<int>>(
                                     std::vector<std::pair<int, std::string>>{{1, "Salle"}, {2, "Plan"}}, 1,
                                     [](const int&) {}, true)),
                    cree<Bandeau>()},
                   0, AlignementTransversal::etirer);
}

} // namespace

TEST(Etiquettes, EnteteAvatarMenuEtBandeau) {
    Ecran e;
    e.monter([](Contexte&) { return page(); });
    e.pret();
    e.connecter("Awa Koffi", "gerant");
    e.enLigne(true);
    fenetre(e.t);
    EvenementsAccessibles ev;

    QAccessibleInterface* titre = interfaceNommee(fenetre(e.t), "La salle");
    ASSERT_NE(titre, nullptr);
    EXPECT_EQ(titre->role(), QAccessible::Heading);
    EXPECT_NE(interfaceNommee(fenetre(e.t), "Koffi, 2 tables occupées sur 8"), nullptr);
    EXPECT_EQ(interfaceNommee(fenetre(e.t), "Salle")->role(), QAccessible::PageTab);
    EXPECT_EQ(commencantPar(fenetre(e.t), "Hors ligne"), nullptr);

    // Offline: the banner shows and is read out, then again when its text changes.
    e.enLigne(false);
    ASSERT_TRUE(e.attendreQue([&] { return commencantPar(fenetre(e.t), "Hors ligne.") != nullptr; }));
    QAccessibleInterface* bandeau = commencantPar(fenetre(e.t), "Hors ligne.");
    EXPECT_EQ(bandeau->role(), QAccessible::Notification);
    EXPECT_EQ(bandeau->text(QAccessible::Name),
              QString::fromStdString(Bandeau::texte(false, 0, false)->first +
                                     Bandeau::texte(false, 0, false)->second));
    EXPECT_GE(ev.compter(QAccessible::Alert, bandeau->text(QAccessible::Name)), 1);

    // The avatar: one button named for what it does; its initials are not read apart.
    QAccessibleInterface* avatar = interfaceNommee(fenetre(e.t), "Awa Koffi : verrouiller ou se déconnecter");
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->role(), QAccessible::Button);
    EXPECT_EQ(avatar->childCount(), 0);
    EXPECT_EQ(interfaceNommee(fenetre(e.t), "AK"), nullptr);
    avatar->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    e.t.avancer(300ms);
    ASSERT_EQ(e.t.routes().size(), 1u);
    for (const char* entree : {"Pointage", "Stock", "Verrouiller l’écran", "Se déconnecter"}) {
        QAccessibleInterface* i = interfaceNommee(fenetre(e.t), entree);
        ASSERT_NE(i, nullptr) << entree;
        EXPECT_EQ(i->role(), QAccessible::Button) << entree;
    }
    // Locking from the menu, pressed by an assistive tool.
    interfaceNommee(fenetre(e.t), "Verrouiller l’écran")
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(
        e.attendreQue([&] { return e.conteneur.notifier(equipe::equipeProvider).etat().verrouille; }));
    EXPECT_TRUE(e.t.erreurs.empty());
}

// A row whose screen no gallery shows would never be checked.
TEST(EtiquettesParlees, ChaqueLigneEstVueDansUneGalerie) {
    std::set<int> vues;
    const essai::Propriete releve{.nom = "releve",
                                  .retenir =
                                      [&](const essai::PointGalerie& p) {
                                          for (const std::string& f : essai::fautesEtiquettes(p.t, &vues))
                                              ADD_FAILURE() << p.galerie << ", " << p.nom << " : " << f;
                                          return false; // reads only: every gallery runs once, to its end
                                      },
                                  .agir = {}};
    for (const std::string& g : essai::galeries())
        essai::parcourir(g, releve);
    std::string jamaisVues;
    for (int i = 0; i < essai::nombreEtiquettes(); ++i)
        if (!vues.count(i)) jamaisVues += "« " + essai::marqueEtiquette(i) + " » ";
    EXPECT_EQ(jamaisVues, "");
}
