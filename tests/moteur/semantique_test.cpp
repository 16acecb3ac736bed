// What assistive tools see, walked through Qt's accessibility interfaces (no desktop bus): names,
// roles, states, geometry, actions, field text (never a masked one), live regions, focus, and a tree
// that changes only where the element tree did.
#include "commun/controle_semantique.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/texte.h"
#include "moteur/essai/evenements_accessibles.h"
#include "moteur/essai/testeur.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/integration/vue.h"
#include "moteur/saisie/editable.h"
#include "moteur/saisie/focus.h"
#include "outils.h"

#include <QAccessible>
#include <gtest/gtest.h>

using namespace moteur;
using namespace essai_moteur;

namespace {

// Gets the window's accessibility object from the Testeur, then asks Qt for that object's
// interface. This is the root every tree walk starts from.
QAccessibleInterface* racine(Testeur& t) {
    return QAccessible::queryAccessibleInterface(static_cast<QObject*>(t.accessibilite().interfaceFenetre()->object()));
}

// Same font, size and line height as the field tests. 16 × 1.5 gives the 24 px text lines that the
// geometry assertions count.
StyleTexte style16Semantique() {
    StyleTexte s;
    s.famille = "Figtree";
    s.taille = 16;
    s.hauteur = 1.5;
    s.couleur = QColor(0x10, 0x20, 0x4F);
    return s;
}

PtrElement texteSemantique(const std::string& t) {
    return cree<TexteSimple>(t, style16Semantique());
}

// A tappable button: a box holding its text, with the button semantics of the kits.
PtrElement boutonSemantique(const std::string& libelle, std::function<void()> tap, bool actif = true) {
    auto d = std::make_shared<DetecteurGestes>(cree<BoiteTaillee>(120.0, 40.0, cree<Centrer>(texteSemantique(libelle))));
    if (actif) d->surTape = std::move(tap);
    InfosSemantiques s;
    s.role = RoleSemantique::bouton;
    s.actif = actif;
    return cree<Semantique>(std::move(s), d);
}

} // namespace

// Heading, text and two buttons give four children of the window. The heading's name replaces its
// text, so it has no children.
TEST(Semantique, ArbreNomsRolesEtatsEtGeometrie) {
    Testeur t({400, 300});
    int taps = 0;
    t.monter(cree<Aligner>(Alignement::hautGauche(),
                           cree<Rembourrage>(Marges::toutes(10),
                                             colonne({Semantique::entete("Commandes", texteSemantique("Commandes du jour")),
                                                      texteSemantique("Table 4"), boutonSemantique("Valider", [&] { ++taps; }),
                                                      boutonSemantique("Annuler", {}, false)},
                                                     0, AlignementTransversal::debut))));
    QAccessibleInterface* w = racine(t);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->role(), QAccessible::Window);
    ASSERT_EQ(w->childCount(), 4);

    QAccessibleInterface* entete = w->child(0);
    EXPECT_EQ(entete->role(), QAccessible::Heading);
    EXPECT_EQ(entete->text(QAccessible::Name), "Commandes");
    EXPECT_EQ(entete->childCount(), 0) << "read once, as the heading";

    QAccessibleInterface* table = w->child(1);
    EXPECT_EQ(table->parent(), w);
    EXPECT_EQ(table->role(), QAccessible::StaticText);
    EXPECT_EQ(table->text(QAccessible::Name), "Table 4");
    EXPECT_EQ(w->indexOfChild(table), 1);

    // A button is named by its text, and its text is not exposed a second time.
    QAccessibleInterface* valider = w->child(2);
    EXPECT_EQ(valider->role(), QAccessible::Button);
    EXPECT_EQ(valider->text(QAccessible::Name), "Valider");
    EXPECT_EQ(valider->childCount(), 0);
    EXPECT_FALSE(valider->state().disabled);
    // Window coordinates: below the heading and the text, 10 from the left edge.
    const QRect r = valider->rect();
    EXPECT_EQ(r.x(), 10);
    EXPECT_EQ(r.size(), QSize(120, 40));
    // Padding of 10, then two 24 px text lines, puts the button at least at y = 58.
    EXPECT_GE(r.y(), 10 + 2 * 24);
    EXPECT_EQ(w->childAt(r.center().x(), r.center().y()), valider);
    // (390, 290) is empty space in the 400×300 window, so no child is found there.
    EXPECT_EQ(w->childAt(390, 290), nullptr);

    QAccessibleInterface* annuler = w->child(3);
    EXPECT_TRUE(annuler->state().disabled);
    EXPECT_TRUE(annuler->actionInterface()->actionNames().isEmpty()) << "a disabled button offers no press";

    // The press action of an assistive tool taps the button.
    ASSERT_TRUE(valider->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // A press through the accessibility action must reach the tap handler once the events are
    // pumped.
    valider->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    t.pomper();
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(Semantique, UnAppuiPrefereLActionDonnee) {
    Testeur t({300, 200});
    int appuis = 0;
    t.monter(cree<Centrer>(Semantique::bouton("Fermer", boite(44, 44), [&] { ++appuis; })));
    QAccessibleInterface* fermer = interfaceNommee(racine(t), "Fermer");
    ASSERT_NE(fermer, nullptr);
    // The count is checked without pumping, so the given action must run during doAction itself.
    fermer->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(appuis, 1);
}

TEST(Semantique, UnChampDonneSonTexteMaisJamaisUnCodeMasque) {
    Testeur t({400, 200});
    ControleurTexte nom, code;
    NoeudFocus focusNom, focusCode;
    auto champ = [](ControleurTexte* c, NoeudFocus* f, const char* libelle, bool masque, Cle cle) {
        auto e = std::make_shared<TexteEditable>(c, f, style16Semantique());
        e->libelle = libelle;
        e->masque = masque;
        return cree<BoiteTaillee>(300.0, 40.0, e, std::move(cle));
    };
    // Created before mounting so it records every event. That lets the masked code be checked
    // against all events, not only later ones.
    EvenementsAccessibles ev;
    t.monter(colonne({champ(&nom, &focusNom, "Nom", false, Cle("nom")),
                      champ(&code, &focusCode, "Code", true, Cle("code"))},
                     10, AlignementTransversal::debut));
    // The code field gets its text last and so holds focus, which the focus checks below rely on.
    t.entrerTexte(t.parCle("nom"), "Awa");
    t.entrerTexte(t.parCle("code"), "4821");

    QAccessibleInterface* w = racine(t);
    QAccessibleInterface* n = interfaceNommee(w, "Nom");
    QAccessibleInterface* c = interfaceNommee(w, "Code");
    ASSERT_TRUE(n && c);
    EXPECT_EQ(n->role(), QAccessible::EditableText);
    EXPECT_EQ(n->text(QAccessible::Value), "Awa");
    ASSERT_NE(n->textInterface(), nullptr);
    EXPECT_EQ(n->textInterface()->text(0, n->textInterface()->characterCount()), "Awa");

    EXPECT_TRUE(c->state().passwordEdit);
    EXPECT_EQ(c->text(QAccessible::Value), "");
    // Even the character count must be 0 for the masked field, so its length does not leak.
    EXPECT_EQ(c->textInterface()->characterCount(), 0) << "not even its length";
    EXPECT_EQ(c->textInterface()->text(0, 10), "");
    EXPECT_FALSE(ev.contient("4821"));

    // Focus follows the engine's: the code field has it now; the focus action moves it back.
    EXPECT_TRUE(c->state().focused);
    EXPECT_EQ(w->focusChild(), c);
    ASSERT_TRUE(n->actionInterface()->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    // Cleared so the count below covers only the focus action: exactly one Focus event for "Nom".
    ev.recus.clear();
    n->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    t.pomper();
    EXPECT_TRUE(focusNom.aLeFocus());
    EXPECT_TRUE(n->state().focused);
    EXPECT_FALSE(c->state().focused);
    EXPECT_EQ(ev.compter(QAccessible::Focus, "Nom"), 1);
}

TEST(Semantique, UneRegionVivanteAnnonceSonApparitionEtSesChangements) {
    Testeur t({400, 200});
    EvenementsAccessibles ev;
    // Builds a live region whose value is "n sur 4", and optionally a message row that is itself a
    // live region.
    auto ecran = [](std::optional<std::string> message, int chiffres) {
        Enfants e{Semantique::regionVivante("Code à 4 chiffres", boite(100, 16), std::to_string(chiffres) + " sur 4")};
        if (message) {
            InfosSemantiques s;
            s.regionVivante = true;
            e.push_back(cree<Semantique>(s, rangee({boite(16, 16), texteSemantique(*message)}, 6)));
        }
        return colonne(std::move(e), 10, AlignementTransversal::debut);
    };
    t.monter(ecran(std::nullopt, 0));
    // The first frame's events are dropped, so every later count covers only what changed between
    // mounts.
    t.accessibilite();
    ev.recus.clear();

    // The same tree again: nothing to tell.
    t.monter(ecran(std::nullopt, 0));
    EXPECT_TRUE(ev.recus.empty());

    t.monter(ecran(std::nullopt, 2));
    // Changing 0 to 2 must raise one Alert, named after the region's label.
    EXPECT_EQ(ev.compter(QAccessible::Alert, "Code à 4 chiffres"), 1);
    QAccessibleInterface* pave = interfaceNommee(racine(t), "Code à 4 chiffres");
    ASSERT_NE(pave, nullptr);
    EXPECT_EQ(pave->role(), QAccessible::Notification);
    EXPECT_EQ(pave->text(QAccessible::Value), "2 sur 4");

    // A message shown: its text is what is read out, once.
    ev.recus.clear();
    // Only the new message is announced. The counter, whose value did not change, raises no alert.
    t.monter(ecran("Commande envoyée", 2));
    EXPECT_EQ(ev.compter(QAccessible::Alert, "Commande envoyée"), 1);
    EXPECT_EQ(ev.compter(QAccessible::Alert, "Code à 4 chiffres"), 0);
    ev.recus.clear();
    t.monter(ecran("Hors ligne", 2));
    EXPECT_EQ(ev.compter(QAccessible::Alert, "Hors ligne"), 1);
}

TEST(Semantique, LArbreSuitLesEnfantsQuiViennentPartentEtChangentDePlace) {
    Testeur t({400, 400});
    auto liste = [](std::vector<std::string> noms) {
        Enfants e;
        for (const auto& n : noms)
            e.push_back(cree<Semantique>(InfosSemantiques{.libelle = n}, boite(40, 10), Cle(n)));
        return colonne(std::move(e));
    };
    auto noms = [&] {
        QStringList l;
        QAccessibleInterface* w = racine(t);
        for (int k = 0; k < w->childCount(); ++k)
            l << w->child(k)->text(QAccessible::Name);
        return l;
    };
    t.monter(liste({"a", "b", "c"}));
    EXPECT_EQ(noms(), QStringList({"a", "b", "c"}));
    // b's id is taken before the remount. Once b is gone, the id must no longer resolve to an
    // interface.
    const QAccessible::Id idB = QAccessible::uniqueId(racine(t)->child(1));
    t.monter(liste({"c", "a", "d"}));
    EXPECT_EQ(noms(), QStringList({"c", "a", "d"}));
    EXPECT_EQ(QAccessible::accessibleInterface(idB), nullptr) << "the interface of what went is gone";
}

TEST(Semantique, UneVueSansArbreNeGardeRien) {
    // With the third argument false, a rendered frame must still leave no semantics tree and no
    // enclosing semantics on the root.
    Vue v({100, 100}, 1, false);
    v.monter(texteSemantique("x"));
    QImage s;
    v.produireImage(s);
    EXPECT_EQ(v.semantique(), nullptr);
    EXPECT_EQ(v.racine()->semantiqueEnglobante(), nullptr);
}

// The semantics check the screen walk runs at every gallery point: each fault it exists for is
// found on a small tree that has just that fault, and a sound tree of the same controls passes.
namespace {

PtrElement etiquetteControle(const std::string& t) {
    StyleTexte s;
    s.famille = "Figtree";
    s.taille = 16;
    return cree<TexteSimple>(t, s);
}

// A 120×40 tappable target with a no-op tap handler, so it counts as a control without doing
// anything.
PtrElement toucheControle(PtrElement enfant, Cle cle = {}) {
    auto d =
        std::make_shared<DetecteurGestes>(cree<BoiteTaillee>(120.0, 40.0, std::move(enfant)), std::move(cle));
    d->surTape = [] {};
    return d;
}

// A `choisi` of nullopt leaves the tab's selection unstated, which is the fault one case
// exercises.
InfosSemantiques ongletControle(const std::string& nom, std::optional<bool> choisi) {
    InfosSemantiques s;
    s.libelle = nom;
    s.role = RoleSemantique::onglet;
    s.selectionne = choisi;
    return s;
}

PtrElement piluleControle(const std::string& nom, bool choisie) {
    return cree<Semantique>(
        InfosSemantiques{.libelle = nom, .role = RoleSemantique::bouton, .selectionne = choisie},
        toucheControle(etiquetteControle(nom)));
}

// Each fault is followed by a newline. No faults give "", one fault gives "fault\n", so the
// expected strings compare directly.
std::string joindreControle(const std::vector<std::string>& v) {
    std::string r;
    for (const auto& s : v)
        r += s + "\n";
    return r;
}

} // namespace

TEST(ControleSemantique, UnEcranSainPasseEtChaqueFauteEstTrouvee) {
    ControleurTexte code;
    NoeudFocus focusCode;
    // The controller and focus node live outside the lambda, so "4821" entered once stays in the
    // code field across every remount.
    auto champCode = [&] {
        auto e = std::make_shared<TexteEditable>(&code, &focusCode);
        e->libelle = "Code";
        e->masque = true;
        return cree<BoiteTaillee>(200.0, 40.0, e, Cle("code"));
    };
    const auto sain = [&] {
        // The "Table 4" button has no name of its own and must be named by its text. Annuler is
        // inactive with no action, which is allowed.
        return Enfants{
            Semantique::bouton("Valider", toucheControle(etiquetteControle("Valider")), [] {}),
            Semantique::bouton("Annuler", boite(120, 40), {}, false),
            Semantique::bouton({}, toucheControle(etiquetteControle("Table 4"))), // named by its text
            rangee(
                {cree<Semantique>(ongletControle("Plats", true), toucheControle(etiquetteControle("Plats"))),
                 cree<Semantique>(ongletControle("Boissons", false),
                                  toucheControle(etiquetteControle("Boissons")))}),
            // Pills that say which is chosen, in their own row: "Valider" above is no choice among them.
            rangee({piluleControle("Salle", true), piluleControle("Terrasse", false)}), champCode()};
    };
    struct Cas {
        const char* faute;
        PtrElement ajout;
    };
    // Each row adds one element to a new copy of the sound screen and expects exactly its one
    // fault. Keyed targets are named by key in brackets, unkeyed ones by their text in quotes.
    const std::vector<Cas> cas{
        {"cible sans rôle : [nue]", toucheControle(etiquetteControle("Nue"), Cle("nue"))},
        {"cible sans rôle : « Sans clé »", toucheControle(etiquetteControle("Sans clé"))},
        {"bouton [icone] sans nom", cree<Semantique>(InfosSemantiques{.role = RoleSemantique::bouton},
                                                     toucheControle(boite(20, 20), Cle("icone")))},
        {"bouton « Inerte » dit actif mais ne fait rien",
         Semantique::bouton("Inerte", etiquetteControle("Inerte"))},
        {"onglet « Desserts » ne dit pas s’il est choisi",
         rangee({cree<Semantique>(ongletControle("Entrées", false),
                                  toucheControle(etiquetteControle("Entrées"))),
                 cree<Semantique>(ongletControle("Desserts", std::nullopt),
                                  toucheControle(etiquetteControle("Desserts")))})},
        {"un code saisi se lit dans « 4821 »", etiquetteControle("4821")},
    };

    Testeur t({400, 900});
    auto monter = [&](Enfants enfants) {
        t.monter(colonne(std::move(enfants), 4, AlignementTransversal::debut));
    };
    monter(sain());
    t.entrerTexte(t.parCle("code"), "4821");
    // The sound screen, with a code typed into the masked field, must yield no faults.
    EXPECT_EQ(joindreControle(essai::fautesSemantiques(t)), "");
    for (const Cas& c : cas) {
        Enfants enfants = sain();
        enfants.push_back(c.ajout);
        monter(std::move(enfants));
        // "4821" shown as plain text must be reported as the typed code being readable.
        EXPECT_EQ(joindreControle(essai::fautesSemantiques(t)), std::string(c.faute) + "\n");
    }
    EXPECT_TRUE(t.erreurs.empty());
}
