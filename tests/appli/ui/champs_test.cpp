// Text inputs of the kit: the bare input's hint and filters, the labelled field's box, label, help
// text, baseline and caret at every ratio, its focus border, and the search box's icon and tap.
#include "kit_essai.h"
#include "ui/champs.h"
#include "ui/icone.h"
#include "ui/texte.h"

#include "theme/jetons.h"

#include "moteur/base/accrochage.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/integration/vue.h"
#include "moteur/saisie/editable.h"
#include "moteur/saisie/focus.h"

#include <QInputMethodEvent>

using namespace essai_kit;
using moteur::Testeur;
using namespace std::chrono_literals;

namespace {

const QColor encre(0x10, 0x20, 0x4F), bleu(0x1F, 0x4F, 0xD1), bordure(0xE1, 0xE7, 0xF5);

class KitChamp : public ::testing::Test {
protected:
    void SetUp() override { chargerPolices(); }
};

// The text element showing `s` (not the field, which is found by its label too).
moteur::Noeud* noeudTexteChamps(Testeur& t, const std::string& s) {
    return t.trouver([&](moteur::Noeud& n) {
        return typeid(n.element()) == typeid(Texte) && n.element().texteAffiche() == s;
    });
}

// Device rows [debut, fin) holding ink darker than `seuil` (sum of channels) in the device columns
// [x0, x1); none when nothing is inked.
std::optional<std::pair<int, int>> lignesEncrees(Testeur& t, int x0, int x1, int y0, int y1,
                                                 int seuil = 600) {
    std::optional<std::pair<int, int>> r;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const QColor c = t.pixel(x, y);
            if (c.red() + c.green() + c.blue() < seuil) {
                if (!r) r = std::pair{y, y + 1};
                r->second = y + 1;
                break;
            }
        }
    return r;
}

moteur::PtrElement enColonne(double largeur, moteur::PtrElement e) {
    return place(10, 10,
                 moteur::colonne({e}, 0, moteur::AlignementTransversal::etirer,
                                 moteur::AlignementPrincipal::debut, moteur::TailleAxePrincipal::min),
                 largeur);
}

} // namespace

// The field's numbers at every ratio: label 14/20 bold, gap 6, a box 48 (60 for a code) high with a
// 2-px border on whole device pixels, light then blue with the focus, the typed text and the hint on
// the browser's baseline, the caret at the text's start, the help text 6 under the box.
TEST_F(KitChamp, MesuresAChaqueRatio) {
    for (const double r : ratios) {
        SCOPED_TRACE(testing::Message() << "r = " << r);
        moteur::ControleurTexte c;
        Testeur t({400, 200}, r);
        auto monter = [&](bool code, std::optional<std::string> indication = {}) {
            t.monter(enColonne(300, moteur::cree<Champ>(ChampsChamp{.libelle = "Nom du client",
                                                                    .controleur = &c,
                                                                    .indication = indication,
                                                                    .aide = "Facultatif",
                                                                    .code = code})));
        };
        monter(false);
        const moteur::Rect libelle = t.rectDe(noeudTexteChamps(t, "Nom du client"));
        EXPECT_EQ(libelle.y, 10);
        EXPECT_EQ(libelle.hauteur, 20);
        const auto& sl = *static_cast<const Texte&>(noeudTexteChamps(t, "Nom du client")->element()).style;
        EXPECT_EQ(sl.taille, 14);
        EXPECT_EQ(sl.graisse, 800);
        // The box from y = 36 to 84, its border floor(2r) device pixels thick (at least one).
        const int b = int(std::lround(moteur::epaisseurEntiere(2, r) * r));
        const int haut = px(36, r), bas = px(84, r), milieu = px(160, r);
        EXPECT_EQ(t.pixel(milieu, haut - 1), QColor(Qt::white)); // the page
        for (int i = 0; i < b; ++i) {
            EXPECT_EQ(t.pixel(milieu, haut + i), bordure) << i;
            EXPECT_EQ(t.pixel(milieu, bas - 1 - i), bordure) << i;
            EXPECT_EQ(t.pixel(px(10, r) + i, px(60, r)), bordure) << i;
        }
        EXPECT_EQ(t.pixel(milieu, haut + b), QColor(Qt::white));
        EXPECT_EQ(t.pixel(milieu, bas - 1 - b), QColor(Qt::white));
        const moteur::Rect aide = t.rectDe(noeudTexteChamps(t, "Facultatif"));
        EXPECT_EQ(aide.y, 90);
        EXPECT_EQ(aide.hauteur, 16);

        // Typed text: its 'H' stands on the baseline 36 + 12 + 17 = 65 (the box centres the 24-px
        // line, the browser puts a 16/24 Figtree baseline 17 below the line's top).
        c.definirTexte("HHH");
        t.pomper();
        const auto texte = lignesEncrees(t, px(24, r), px(50, r), haut + b, bas - b);
        ASSERT_TRUE(texte);
        EXPECT_EQ(texte->second, px(65, r));
        // The hint lies on the same rows, at half opacity.
        c.vider();
        monter(false, "HHH");
        const auto indication = lignesEncrees(t, px(24, r), px(50, r), haut + b, bas - b, 700);
        ASSERT_TRUE(indication);
        EXPECT_EQ(*indication, *texte);
        const auto& si = *static_cast<const Texte&>(noeudTexteChamps(t, "HHH")->element()).style;
        EXPECT_EQ(si.couleur->alpha(), 128);

        // Focused: a blue border and a 2-px ink caret at the text's start (x = 10 + 2 + 12), as high
        // as the line (48 to 72); it blinks off after 500 ms.
        monter(false);
        t.taper(t.parType<moteur::TexteEditable>());
        EXPECT_EQ(t.pixel(milieu, haut), bleu);
        EXPECT_EQ(t.pixelLogique(25, 60), encre);
        EXPECT_EQ(t.pixelLogique(25, 48.5), encre);
        EXPECT_EQ(t.pixelLogique(25, 71.5), encre);
        EXPECT_EQ(t.pixelLogique(25, 46.5), QColor(Qt::white));
        EXPECT_EQ(t.pixelLogique(25, 73.5), QColor(Qt::white));
        EXPECT_EQ(t.pixelLogique(27, 60), QColor(Qt::white));
        t.avancer(510ms);
        EXPECT_EQ(t.pixelLogique(25, 60), QColor(Qt::white));
        // A tap outside gives the focus up: the border is light again.
        t.taper(moteur::Decalage{380, 180});
        EXPECT_EQ(t.pixel(milieu, haut), bordure);

        // A code: a box at least 60 high, 30/36 display face spaced 9, centred.
        monter(true);
        EXPECT_EQ(t.pixel(milieu, px(96, r) - 1), bordure);
        EXPECT_EQ(t.pixel(milieu, px(96, r)), QColor(Qt::white));
        const auto* e = t.editableDe(t.parType<Champ>());
        EXPECT_EQ(e->style.taille, 30);
        EXPECT_EQ(e->style.espacement, 9);
        EXPECT_EQ(e->style.famille, QStringLiteral("BowlbyOne"));
        EXPECT_EQ(e->alignement, moteur::AlignementTexte::centre);
        EXPECT_EQ(e->clavier, moteur::TypeClavier::nombre);
        EXPECT_TRUE(t.erreurs.empty());
    }
}

// What each combination of flags lets through, typed key by key or committed at once (pasted).
TEST_F(KitChamp, FiltresEtClavier) {
    const struct {
        const char* nom;
        bool chiffres, code;
        std::optional<int> longueur;
        QString saisi;
        std::string attendu;
        moteur::TypeClavier clavier;
    } cas[] = {
        {"libre", false, false, {}, "Awa 12 ça", "Awa 12 ça", moteur::TypeClavier::texte},
        {"4 chiffres", true, false, 4, "1a2b345", "1234", moteur::TypeClavier::nombre},
        {"code à 6", false, true, 6, "12 34-567", "123456", moteur::TypeClavier::nombre},
        // A digits-only amount without a length of its own stops at 9 digits.
        {"montant", true, false, {}, "12345678901", "123456789", moteur::TypeClavier::nombre},
        {"IFU", true, false, 13, "12345678901234", "1234567890123", moteur::TypeClavier::nombre},
        {"longueur seule", false, false, 3, "abcd", "abc", moteur::TypeClavier::texte},
    };
    for (const auto& k : cas)
        for (const bool touches : {false, true}) {
            SCOPED_TRACE(testing::Message() << k.nom << (touches ? " au clavier" : " collé"));
            moteur::ControleurTexte c;
            std::vector<std::string> changes;
            Testeur t({400, 200}, 1);
            t.monter(enColonne(300, moteur::cree<Champ>(ChampsChamp{
                                        .libelle = "Champ",
                                        .controleur = &c,
                                        .longueurMax = k.longueur,
                                        .chiffres = k.chiffres,
                                        .code = k.code,
                                        .onChange = [&](const std::string& s) { changes.push_back(s); }})));
            EXPECT_EQ(t.editableDe(t.parType<Champ>())->clavier, k.clavier);
            t.taper(t.parType<moteur::TexteEditable>());
            if (touches) {
                for (const QChar ch : k.saisi)
                    t.toucher(ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_A, {}, QString(ch));
            } else {
                t.ecrire(k.saisi);
            }
            EXPECT_EQ(c.texte(), k.attendu);
            ASSERT_FALSE(changes.empty());
            EXPECT_EQ(changes.back(), k.attendu);
        }
}

// The hint goes with the first character and comes back when the text is emptied, by the user or by
// the program; a composition under way hides it too. Enter hands the text over.
TEST_F(KitChamp, IndicationEtValidation) {
    moteur::ControleurTexte c;
    moteur::NoeudFocus f;
    std::vector<std::string> valides;
    Testeur t({400, 200}, 1.5);
    t.monter(enColonne(300, moteur::cree<EditableTextSimple>(ChampsEditableTextSimple{
                                .controleur = &c,
                                .focus = &f,
                                .style = jetons::texte(jetons::t16),
                                .indication = "Rechercher un plat",
                                .onValide = [&](const std::string& s) { valides.push_back(s); }})));
    EXPECT_NE(t.parTexte("Rechercher un plat"), nullptr);
    t.entrerTexte(t.parType<EditableTextSimple>(), "r");
    EXPECT_EQ(t.parTexte("Rechercher un plat"), nullptr);
    t.toucher(Qt::Key_Backspace);
    EXPECT_NE(t.parTexte("Rechercher un plat"), nullptr);
    c.definirTexte("riz");
    t.pomper();
    EXPECT_EQ(t.parTexte("Rechercher un plat"), nullptr);
    c.vider();
    t.pomper();
    EXPECT_NE(t.parTexte("Rechercher un plat"), nullptr);
    QInputMethodEvent composition(QStringLiteral("ç"), {});
    t.vue().focus().methodeSaisie(composition);
    t.pomper();
    EXPECT_EQ(t.parTexte("Rechercher un plat"), nullptr);
    t.ecrire("ça");
    EXPECT_TRUE(f.aLeFocus());
    t.toucher(Qt::Key_Return);
    EXPECT_EQ(valides, std::vector<std::string>{"ça"});
    EXPECT_TRUE(t.erreurs.empty());
}

// Without a controller the input makes its own and keeps it for its life; hidden text is never shown;
// several lines start at the top-left with the multi-line keyboard. Removing focused fields leaves
// nothing behind.
TEST_F(KitChamp, ControleurPropreMasqueEtMultiligne) {
    moteur::NoeudFocus f;
    std::vector<std::string> changes;
    Testeur t({400, 300}, 1.25);
    auto propre = [&] {
        return enColonne(300, moteur::cree<EditableTextSimple>(ChampsEditableTextSimple{
                                  .focus = &f,
                                  .style = jetons::texte(jetons::t16),
                                  .onChange = [&](const std::string& s) { changes.push_back(s); }}));
    };
    t.monter(propre());
    t.entrerTexte(t.parType<EditableTextSimple>(), "Awa");
    t.monter(propre()); // rebuilt: the same controller, the text kept
    EXPECT_EQ(t.texteDe(t.parType<EditableTextSimple>()), "Awa");
    EXPECT_EQ(changes, std::vector<std::string>{"Awa"});

    moteur::ControleurTexte secret("1234");
    t.monter(
        enColonne(300, moteur::cree<Champ>(ChampsChamp{
                           .libelle = "Code", .controleur = &secret, .masque = true, .chiffres = true})));
    EXPECT_EQ(t.parTexte("1234"), nullptr);
    EXPECT_TRUE(t.editableDe(t.parType<Champ>())->masque);

    moteur::ControleurTexte note;
    t.monter(place(10, 10,
                   boite({.largeur = 300,
                          .hauteur = 100,
                          .enfant = moteur::cree<EditableTextSimple>(ChampsEditableTextSimple{
                              .controleur = &note,
                              .focus = &f,
                              .style = jetons::texte(jetons::t16),
                              .indication = "Une note pour la cuisine, sur autant de lignes qu’il faut "
                                            "pour tout dire sans rien couper du tout",
                              .multiligne = true})})));
    const auto* e = t.editableDe(t.parType<EditableTextSimple>());
    EXPECT_TRUE(e->multiligne);
    EXPECT_EQ(e->clavier, moteur::TypeClavier::multiligne);
    const moteur::Rect saisie = t.rectDe(t.parType<moteur::TexteEditable>());
    EXPECT_EQ(saisie.y, 10);
    EXPECT_EQ(saisie.x, 10);
    // The hint spans the whole width, on as many lines as it needs.
    const moteur::Rect indication = t.rectDe(t.parType<Texte>());
    EXPECT_EQ(indication.largeur, 300);
    EXPECT_GE(indication.hauteur, 48);

    // Focused fields removed: their focus nodes and controllers go without a trace.
    t.monter(propre());
    t.taper(t.parType<moteur::TexteEditable>());
    EXPECT_TRUE(f.aLeFocus());
    moteur::ControleurTexte c;
    t.monter(enColonne(
        300, moteur::cree<Champ>(ChampsChamp{.libelle = "Nom", .controleur = &c, .autofocus = true})));
    EXPECT_TRUE(t.vue().focus().focalise() != nullptr);
    t.monter(moteur::cree<moteur::BoiteTaillee>(10, 10));
    EXPECT_FALSE(f.attache());
    EXPECT_FALSE(t.vue().focus().focalise() && !t.vue().focus().focalise()->estPortee());
    t.avancer(2s);
    EXPECT_TRUE(t.erreurs.empty());
}

// The search box: border light whether focused or not, at least `hauteurMin` high, the input centred
// in it, a tap anywhere giving the focus, and the icon's width following the inner width.
TEST_F(KitChamp, BoiteSaisie) {
    const std::string loupe = "<circle cx=\"11\" cy=\"11\" r=\"8\"/><path d=\"m21 21-4.3-4.3\"/>";
    EXPECT_EQ(BoiteSaisie::largeurIcone(moteur::infini), 20);
    EXPECT_EQ(BoiteSaisie::largeurIcone(8), 0);
    EXPECT_EQ(BoiteSaisie::largeurIcone(-20), 0);
    EXPECT_EQ(BoiteSaisie::largeurIcone(-100), 0);

    const struct {
        double largeur; // of the box: the inner width + 2 × (12 + border)
        double icone;
    } cas[] = {{288, 18}, {128, 20 - 560.0 / 120}, {30, 0}, {10, 0}};
    for (const double r : ratios)
        for (const auto& k : cas) {
            SCOPED_TRACE(testing::Message() << "r = " << r << ", largeur " << k.largeur);
            moteur::ControleurTexte c;
            std::vector<std::string> valides;
            Testeur t({400, 200}, r);
            t.monter(place(10, 10,
                           moteur::cree<BoiteSaisie>(ChampsBoiteSaisie{
                               .controleur = &c,
                               .indication = "Rechercher",
                               .hauteurMin = 52,
                               .icone = loupe,
                               .chiffres = true,
                               .onValide = [&](const std::string& s) { valides.push_back(s); }}),
                           k.largeur));
            const moteur::Rect b = t.rectDe(t.parType<BoiteSaisie>());
            EXPECT_EQ(b.hauteur, 52);
            // The border lies on whole device pixels: the inner width follows it.
            const double bord = moteur::epaisseurEntiere(2, r);
            const double w = k.largeur - 2 * (12 + bord);
            const moteur::Rect i = t.rectDe(t.parType<Icone>());
            EXPECT_NEAR(i.largeur, w > 8 ? 20 - 560 / (w + 20) : 0, 1e-9);
            EXPECT_NEAR(i.largeur, k.icone, 0.05);
            EXPECT_EQ(i.hauteur, 20);
            if (k.largeur < 100) {
                EXPECT_TRUE(t.erreurs.empty());
                continue;
            }
            EXPECT_NEAR(i.x, 10 + bord + 12, 1e-9);
            EXPECT_NEAR(i.y, 10 + 16, 1e-9);
            const moteur::Rect s = t.rectDe(t.parType<moteur::TexteEditable>());
            EXPECT_NEAR(s.x, i.droite() + 8, 1e-9);
            EXPECT_NEAR(s.y, 10 + 14, 1e-9);
            EXPECT_NEAR(s.droite(), 10 + k.largeur - 12 - bord, 1e-9);
            // A tap on the right padding focuses the input; the border stays light.
            const int b2 = int(std::lround(moteur::epaisseurEntiere(2, r) * r));
            t.taper(moteur::Decalage{b.droite() - 6, b.y + 26});
            EXPECT_TRUE(t.vue().focus().focalise() != nullptr);
            EXPECT_EQ(t.pixel(px(10 + k.largeur / 2, r), px(10, r) + b2 - 1), bordure);
            t.ecrire("12a3456789012");
            EXPECT_EQ(c.texte(), "123456789");
            t.toucher(Qt::Key_Return);
            EXPECT_EQ(valides, std::vector<std::string>{"123456789"});
            EXPECT_TRUE(t.erreurs.empty());
        }
}

// The same field built again lays nothing out and paints nothing; focusing and typing lay out the
// input, never the label.
TEST_F(KitChamp, RebatirNeCouteRien) {
    moteur::ControleurTexte c;
    Testeur t({400, 200}, 1.25);
    auto monter = [&] {
        t.monter(enColonne(
            300, moteur::cree<Champ>(ChampsChamp{
                     .libelle = "Nom", .controleur = &c, .indication = "Ex. Awa", .aide = "Facultatif"})));
    };
    monter();
    moteur::RenduBoite* saisie = t.renduDe(t.parType<moteur::TexteEditable>());
    moteur::RenduBoite* libelle = t.renduDe(noeudTexteChamps(t, "Nom"));
    const int l0 = saisie->nombreMisesEnPage(), p0 = saisie->nombrePeintures();
    const int ll0 = libelle->nombreMisesEnPage();
    monter();
    EXPECT_EQ(saisie->nombreMisesEnPage(), l0);
    EXPECT_EQ(saisie->nombrePeintures(), p0);
    t.entrerTexte(t.parType<Champ>(), "Awa");
    EXPECT_GT(saisie->nombreMisesEnPage(), l0);
    EXPECT_EQ(libelle->nombreMisesEnPage(), ll0);
    EXPECT_EQ(t.renduDe(t.parType<moteur::TexteEditable>()), saisie); // the same input throughout
}
