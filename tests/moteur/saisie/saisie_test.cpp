// Editable text and keyboard focus, driven through the harness like a window would.
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/essai/releve.h"
#include "moteur/essai/testeur.h"
#include "moteur/integration/vue.h"
#include "moteur/saisie/editable.h"
#include "moteur/saisie/focus.h"
#include "moteur/saisie/focus_elements.h"
#include "moteur/saisie/rendu_editable.h"
#include "moteur/saisie/retour.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <gtest/gtest.h>

using namespace moteur;

namespace {

// Shared by every field in these tests so glyph widths and line heights stay fixed. A 16 px size
// at 1.5 gives the 24 px lines that the multiline drag and geometry cases count on.
StyleTexte style16() {
    StyleTexte s;
    s.famille = "Figtree";
    s.taille = 16;
    s.hauteur = 1.5;
    s.interligneEgal = true;
    s.couleur = QColor(0x10, 0x20, 0x4F);
    return s;
}

// One field in a 300 × 40 box at the top left of the screen, with what its actions received.
struct Champ {
    // The controller holds the text and selection that the assertions read. The focus node is the
    // one handed to the field, so a test can request focus on it or ask whether it has focus.
    ControleurTexte controleur;
    NoeudFocus focus;
    // These record, in order, each string the field passed to surChange and surValide. A test can
    // check both how many calls came and what they held.
    std::vector<std::string> changes, valides;
    // Applied to the field after its actions are set, so a test can add filters, masking or
    // multiline mode, or replace the actions.
    std::function<void(TexteEditable&)> options;

    // Each call builds a new TexteEditable bound to this Champ's controller and focus node. The
    // actions capture `this`, so the Champ must outlive any tree that could still call them.
    PtrElement element(Cle cle = Cle("champ")) {
        auto e = std::make_shared<TexteEditable>(&controleur, &focus, style16());
        e->surChange = [this](const std::string& t) { changes.push_back(t); };
        e->surValide = [this](const std::string& t) { valides.push_back(t); };
        if (options) options(*e);
        return cree<BoiteTaillee>(300.0, 40.0, e, std::move(cle));
    }
};

// Stacks the children in a column aligned to the start, so the first child sits at the top left
// where the tap coordinates expect it.
PtrElement ecran(Enfants enfants) {
    return colonne(std::move(enfants), 20, AlignementTransversal::debut);
}

} // namespace

// Each case gets its own Testeur and Champ, so clipboard pastes, focus and filters never carry
// over from one row to the next.
TEST(SaisieFiltres, ChiffresLongueurEtCollage) {
    struct Cas {
        const char* nom;
        bool chiffres;
        int longueur;
        std::string initial;
        QString saisi;
        bool coller;
        std::string attendu;
    };
    // "emoji = un caractère": a limit of 3 on "a" plus three emoji keeps two of them, so the limit
    // counts characters and not UTF-16 units (two per emoji). "collage coupé": 1234 holds only if
    // the dashes go before the cut to 4; cutting "12-3" first would leave 123.
    const Cas cas[] = {
        {"lettres refusées", true, 0, "", "12a3", false, "123"},
        {"cinquième chiffre refusé", true, 4, "1234", "5", false, "1234"},
        {"accents comptés en caractères", false, 4, "éé", "èêë", false, "ééèê"},
        {"emoji = un caractère", false, 3, "a", "\U0001F600\U0001F600\U0001F600", false,
         "a\U0001F600\U0001F600"},
        {"collage coupé à la limite", true, 4, "", "12-34-56", true, "1234"},
        {"collage sur une sélection", false, 3, "abc", "xyzw", true, "xyz"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Testeur t;
        Champ champ;
        // The initial text is set before mounting, so the field starts with it and typing adds to
        // it.
        champ.controleur.definirTexte(c.initial);
        // Captures the case by reference, which holds only because element() runs inside the same
        // loop iteration.
        champ.options = [&](TexteEditable& e) {
            if (c.chiffres) e.filtres.push_back(filtreChiffres());
            if (c.longueur) e.filtres.push_back(filtreLongueur(c.longueur));
        };
        t.monter(ecran({champ.element()}));
        // The focus request is pumped before any key is sent, so the typed keys reach the field.
        champ.focus.demanderFocus();
        t.pomper();
        if (c.coller) {
            QGuiApplication::clipboard()->setText(c.saisi);
            // `c.nom` is a `const char*`, so it is compared through std::string and not as a
            // pointer. Only this row selects all, so "xyzw" replaces "abc" and is then cut to
            // "xyz".
            if (c.nom == std::string("collage sur une sélection")) t.toucher(Qt::Key_A, Qt::ControlModifier);
            t.toucher(Qt::Key_V, Qt::ControlModifier);
        } else {
            t.ecrire(c.saisi);
        }
        EXPECT_EQ(champ.controleur.texte(), c.attendu);
        // Positions are UTF-16 offsets into the QString, so after "a" and two emoji the caret is
        // expected at 5, the end of the text.
        EXPECT_EQ(champ.controleur.valeur().extremite, champ.controleur.valeur().texte.size());
        EXPECT_TRUE(t.erreurs.empty());
    }
}

// A whole number that may be negative: digits, and one minus sign only as the first character.
TEST(SaisieFiltres, EntierSigne) {
    // "1-2" gives 12 because the minus is not first. "--3" keeps one minus. "5" then "-" stays 5,
    // since the minus would not be first. "-5" then "-0" gives -50, since the second minus is
    // dropped.
    const struct {
        std::string initial;
        QString saisi;
        std::string attendu;
    } cas[] = {
        {"", "-12", "-12"}, {"", "1-2", "12"}, {"", "--3", "-3"}, {"5", "-", "5"}, {"-5", "-0", "-50"}, {"", "-a7", "-7"},
    };
    for (const auto& c : cas) {
        // Labels each failure with the start text and the typed text, since the rows have no
        // names.
        SCOPED_TRACE(c.initial + " + " + c.saisi.toStdString());
        Testeur t;
        Champ champ;
        champ.controleur.definirTexte(c.initial);
        champ.options = [](TexteEditable& e) { e.filtres.push_back(filtreEntierSigne()); };
        t.monter(ecran({champ.element()}));
        champ.focus.demanderFocus();
        t.pomper();
        t.ecrire(c.saisi);
        EXPECT_EQ(champ.controleur.texte(), c.attendu);
    }
}

TEST(SaisieCurseur, DeplacementsEtSelectionAuClavier) {
    using M = Qt::KeyboardModifiers;
    // Each step is one key press, with the full text and selection expected after it. The steps
    // run in order on the same field, so every row starts where the previous one left off.
    struct Etape {
        int touche;
        M mods;
        std::string texte;
        int base, extremite;
    };
    // "bonjour le monde" (16), caret at the end.
    const std::vector<Etape> etapes = {
        {Qt::Key_Left, {}, "bonjour le monde", 15, 15},
        {Qt::Key_Left, Qt::ControlModifier, "bonjour le monde", 11, 11},
        {Qt::Key_Left, Qt::ControlModifier, "bonjour le monde", 8, 8},
        {Qt::Key_End, Qt::ShiftModifier, "bonjour le monde", 8, 16},
        {Qt::Key_Right, {}, "bonjour le monde", 16, 16},
        {Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier, "bonjour le monde", 16, 11},
        {Qt::Key_Backspace, {}, "bonjour le ", 11, 11},
        {Qt::Key_Backspace, Qt::ControlModifier, "bonjour ", 8, 8},
        {Qt::Key_Home, {}, "bonjour ", 0, 0},
        {Qt::Key_Delete, {}, "onjour ", 0, 0},
        {Qt::Key_A, Qt::ControlModifier, "onjour ", 0, 7},
        {Qt::Key_Backspace, {}, "", 0, 0},
    };
    // One field for every step: Ctrl+Left goes 15 → 11 → 8 (word starts). Shift+End keeps base 8
    // and extends to 16. Ctrl+Shift+Left leaves the end below the base, 16 → 11. Backspace then
    // deletes "monde", and Ctrl+Backspace deletes "le ".
    Testeur t;
    Champ champ;
    champ.controleur.definirTexte("bonjour le monde");
    t.monter(ecran({champ.element()}));
    champ.focus.demanderFocus();
    t.pomper();
    for (size_t i = 0; i < etapes.size(); ++i) {
        SCOPED_TRACE(i);
        // toucher must report every step as handled, editing and navigation keys alike.
        EXPECT_TRUE(t.toucher(etapes[i].touche, etapes[i].mods));
        const ValeurEdition& v = champ.controleur.valeur();
        EXPECT_EQ(v.texte.toStdString(), etapes[i].texte);
        EXPECT_EQ(v.base, etapes[i].base);
        EXPECT_EQ(v.extremite, etapes[i].extremite);
    }
    // An emoji is one step for the caret, and one for Backspace.
    t.ecrire("a\U0001F600");
    t.toucher(Qt::Key_Left);
    EXPECT_EQ(champ.controleur.valeur().extremite, 1);
    t.toucher(Qt::Key_End);
    t.toucher(Qt::Key_Backspace);
    EXPECT_EQ(champ.controleur.texte(), "a");
    EXPECT_TRUE(t.erreurs.empty());
}

// Sixty 'm' glyphs are far wider than the 300 px box, which forces horizontal scrolling.
TEST(SaisieCurseur, LigneLongueDefileEtTapePlaceLeCurseur) {
    Testeur t;
    Champ champ;
    t.monter(ecran({champ.element()}));
    champ.focus.demanderFocus();
    t.pomper();
    t.ecrire(QString(60, u'm'));
    // Keeps the last editable render object found among nodes that have one. There is one field,
    // so any match is its renderer.
    RenduEditable* rendu = nullptr;
    for (Noeud* n : t.trouverTous([](Noeud& n) { return n.renduDescendant() != nullptr; }))
        if (auto* e = dynamic_cast<RenduEditable*>(n->renduDescendant())) rendu = e;
    ASSERT_NE(rendu, nullptr);
    EXPECT_GT(rendu->defilement(), 0);
    // The caret is inside the box: its right edge stays within the 300 px.
    EXPECT_LE(rendu->rectCurseur().droite(), 300.01);
    t.toucher(Qt::Key_Home);
    EXPECT_EQ(rendu->defilement(), 0);
    // A tap places the caret, a double tap selects the word under it.
    champ.controleur.definirTexte("bonjour le monde");
    t.pomper();
    // x = 1 lies before the first glyph's middle, so the caret goes to offset 0.
    t.taper(Decalage{1, 20});
    EXPECT_EQ(champ.controleur.valeur().extremite, 0);
    // Waiting 400 ms keeps the next tap from pairing with the previous one as a double tap.
    t.avancer(std::chrono::milliseconds(400));
    t.taper(Decalage{20, 20});
    t.taper(Decalage{20, 20});
    const ValeurEdition& v = champ.controleur.valeur();
    // debut() and fin() give the ordered ends whatever the drag direction, so the slice is the
    // selected word.
    EXPECT_EQ(v.texte.mid(v.debut(), v.fin() - v.debut()), "bonjour");
    // Dragging sideways selects from the pointer-down.
    t.avancer(std::chrono::milliseconds(400));
    // The drag starts at x = 2, so the base is 0. Moving 60 px right has to cover more than three
    // characters.
    t.glisser(Decalage{2, 20}, Decalage{60, 0});
    EXPECT_EQ(champ.controleur.valeur().base, 0);
    EXPECT_GT(champ.controleur.valeur().extremite, 3);
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(SaisieGlisser, UnGlissementVerticalSelectionneAuTraversDesLignesDUnTexteMultiligne) {
    // Lines of 24 px: "un" (0-2), "deux" (3-7), "trois" (8-13).
    struct Cas {
        const char* nom;
        bool multiligne;
        Decalage depuis, delta;
        int base, extremiteMin, extremiteMax;
    };
    // A base of -1 marks the single-line row: only a collapsed selection is checked, and the
    // bounds are unused.
    const Cas cas[] = {
        {"down across two lines", true, {1, 12}, {30, 50}, 0, 9, 13},
        {"up from the last line", true, {60, 60}, {-59, -48}, 13, 0, 0},
        {"down then back to the first line", true, {1, 12}, {50, 2}, 0, 1, 2},
        {"one line: up and down is not a selection", false, {1, 12}, {0, 50}, -1, -1, -1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Testeur t;
        ControleurTexte controleur;
        NoeudFocus focus;
        controleur.definirTexte("un\ndeux\ntrois");
        auto e = std::make_shared<TexteEditable>(&controleur, &focus, style16());
        e->multiligne = c.multiligne;
        // An 80 px tall box holds all three 24 px lines (72 px).
        t.monter(colonne({cree<BoiteTaillee>(300.0, 80.0, e)}, 0, AlignementTransversal::debut));
        if (std::string(c.nom).starts_with("down then back")) {
            // Down two lines first, then back up: the end follows the pointer, not the way it came.
            t.appuyer(c.depuis);
            for (int i = 1; i <= 4; ++i)
                t.deplacer(c.depuis + Decalage{10.0 * i, 12.0 * i});
            t.deplacer(c.depuis + c.delta);
            t.relacher(c.depuis + c.delta);
        } else {
            t.glisser(c.depuis, c.delta);
        }
        const ValeurEdition& v = controleur.valeur();
        if (c.base < 0) {
            EXPECT_TRUE(v.reduite());
            continue;
        }
        EXPECT_TRUE(focus.aLeFocus());
        EXPECT_EQ(v.base, c.base);
        EXPECT_GE(v.extremite, c.extremiteMin);
        EXPECT_LE(v.extremite, c.extremiteMax);
        EXPECT_TRUE(t.erreurs.empty());
    }
}

// Text taller than the box it was given is painted past the box's bottom, and so is the caret at its
// end: when the caret blinks off or the text shrinks, what was painted there goes too.
TEST(SaisieCurseur, CeQuiDepasseDUneBoiteTropBasseEstRepeint) {
    // The 40 px box is shorter than the 72 px that three lines need, so "trois" and the caret
    // after Ctrl+End paint below it.
    Testeur t({320, 200}, 1);
    ControleurTexte controleur;
    NoeudFocus focus;
    controleur.definirTexte("un\ndeux\ntrois");
    auto e = std::make_shared<TexteEditable>(&controleur, &focus, style16());
    e->multiligne = true;
    t.monter(colonne({cree<BoiteTaillee>(300.0, 40.0, e)}, 0, AlignementTransversal::debut));
    focus.demanderFocus();
    t.pomper();
    t.toucher(Qt::Key_End, Qt::ControlModifier);
    // The steps accumulate on one field. Each one is pumped, then must leave zero differing pixels
    // in comparerSansCaches.
    const struct {
        const char* nom;
        std::function<void()> faire;
    } pas[] = {
        {"the caret blinks off", [&] { t.avancer(std::chrono::milliseconds(600)); }},
        {"the caret blinks on", [&] { t.avancer(std::chrono::milliseconds(600)); }},
        {"the last line erased", [&] {
             // Six backspaces erase the five letters of "trois" and the newline before them,
             // leaving "un\ndeux".
             for (int i = 0; i < 6; ++i) t.toucher(Qt::Key_Backspace);
         }},
    };
    for (const auto& p : pas) {
        SCOPED_TRACE(p.nom);
        p.faire();
        t.pomper();
        const Comparaison c = comparerSansCaches(t);
        EXPECT_EQ(c.pixels, 0);
    }
    EXPECT_EQ(controleur.texte(), "un\ndeux");
    EXPECT_TRUE(t.erreurs.empty());
}

// Two fields with distinct keys. Keys go to whichever field holds focus, so focus is moved
// explicitly before each half.
TEST(SaisiePressePapiers, CopierCouperEtMasque) {
    Testeur t;
    Champ clair, secret;
    clair.controleur.definirTexte("table 12");
    secret.controleur.definirTexte("1234");
    secret.options = [](TexteEditable& e) { e.masque = true; };
    t.monter(ecran({clair.element(Cle("a")), secret.element(Cle("b"))}));
    QClipboard* pp = QGuiApplication::clipboard();
    clair.focus.demanderFocus();
    t.pomper();
    // From the end of "table 8" characters long, Ctrl+Shift+Left selects back to the start of
    // "12", offsets 8 → 6.
    t.toucher(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    t.toucher(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(pp->text(), "12");
    t.toucher(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clair.controleur.texte(), "table ");
    // After the cut the caret is at the end, and each paste of "12" appends there, giving "table
    // 1212".
    t.toucher(Qt::Key_V, Qt::ControlModifier);
    t.toucher(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(clair.controleur.texte(), "table 1212");
    // A hidden text never reaches the clipboard.
    secret.focus.demanderFocus();
    t.pomper();
    // Select all, copy and cut on the masked field must leave the clipboard at the earlier "12"
    // and the text unchanged.
    t.toucher(Qt::Key_A, Qt::ControlModifier);
    t.toucher(Qt::Key_C, Qt::ControlModifier);
    t.toucher(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(pp->text(), "12");
    EXPECT_EQ(secret.controleur.texte(), "1234");
}

// The field must report input-method support once focused. The dead acute and 'e' then compose
// into one "é".
TEST(SaisieMethode, ToucheMorteEtCompositionDUnAccent) {
    Testeur t;
    Champ champ;
    t.monter(ecran({champ.element()}));
    champ.focus.demanderFocus();
    t.pomper();
    EXPECT_TRUE(t.vue().focus().requeteSaisie(Qt::ImEnabled).toBool());
    // A dead key then a letter.
    t.toucher(Qt::Key_Dead_Acute);
    t.toucher(Qt::Key_E, {}, "e");
    EXPECT_EQ(champ.controleur.texte(), "é");
    // Composition: the preedit is shown but is not text yet; the commit is.
    QInputMethodEvent pre("^", {});
    t.vue().focus().methodeSaisie(pre);
    t.pomper();
    EXPECT_EQ(champ.controleur.texte(), "é");
    EXPECT_EQ(champ.controleur.valeur().preedit, "^");
    QInputMethodEvent commit;
    commit.setCommitString("ê");
    t.vue().focus().methodeSaisie(commit);
    t.pomper();
    EXPECT_EQ(champ.controleur.texte(), "éê");
    EXPECT_TRUE(champ.controleur.valeur().preedit.isEmpty());
    // Exactly two changes: the composed é and the commit. The preedit step produced none.
    EXPECT_EQ(champ.changes, (std::vector<std::string>{"é", "éê"}));
}

TEST(SaisieMasque, AucunGlypheDuSecretPeint) {
    // Each call uses its own unfocused Testeur. copy() gives an image independent of the Testeur
    // destroyed at return.
    auto peindre = [](const std::string& secret, bool masque) {
        Testeur t({320, 60});
        Champ champ;
        champ.controleur.definirTexte(secret);
        champ.options = [&](TexteEditable& e) { e.masque = masque; };
        t.monter(ecran({champ.element()}));
        return t.image().copy();
    };
    // Same number of characters, different secrets: the same pixels when hidden.
    EXPECT_EQ(peindre("WWW8", true), peindre("il1.", true));
    EXPECT_NE(peindre("WWW8", false), peindre("il1.", false));
    Testeur t;
    Champ champ;
    champ.options = [](TexteEditable& e) { e.masque = true; };
    t.monter(ecran({champ.element()}));
    champ.focus.demanderFocus();
    t.pomper();
    // Once focused, the masked field must tell the input method both hidden-text and
    // sensitive-data hints.
    const int h = t.vue().focus().requeteSaisie(Qt::ImHints).toInt();
    EXPECT_TRUE(h & Qt::ImhHiddenText);
    EXPECT_TRUE(h & Qt::ImhSensitiveData);
}

TEST(SaisieValider, EntreeValideSurUneLigneEtPasseALaLigneSinon) {
    Testeur t;
    Champ ligne, zone;
    zone.options = [](TexteEditable& e) { e.multiligne = true; };
    t.monter(ecran({ligne.element(Cle("a")), zone.element(Cle("b"))}));
    // entrerTexte leaves the single-line field focused. Return then sends "Jean" to surValide and
    // takes focus away.
    t.entrerTexte(t.parCle(Cle("a")), "Jean");
    EXPECT_TRUE(ligne.focus.aLeFocus());
    t.toucher(Qt::Key_Return);
    EXPECT_EQ(ligne.valides, (std::vector<std::string>{"Jean"}));
    EXPECT_FALSE(ligne.focus.aLeFocus());
    t.entrerTexte(t.parCle(Cle("b")), "a");
    t.toucher(Qt::Key_Return);
    t.ecrire("b");
    EXPECT_EQ(t.texteDe(t.parCle(Cle("b"))), "a\nb");
    EXPECT_TRUE(zone.valides.empty());
    EXPECT_TRUE(zone.focus.aLeFocus());
    t.toucher(Qt::Key_Up);
    EXPECT_EQ(zone.controleur.valeur().extremite, 1);
}

TEST(SaisieFocus, EchapArriveAuRetourSystemeSaufSiTraite) {
    int retours = 0;
    // Replaces the global back handler and keeps the previous one, restored at the end so later
    // tests get it back. Returning true makes the Escape count as handled.
    RetourSysteme precedent = definirRetourSysteme([&] {
        ++retours;
        return true;
    });
    Testeur t;
    Champ champ;
    bool garderEchap = false;
    auto f = std::make_shared<Focus>(champ.element());
    // The Focus wrapper swallows Escape only once garderEchap is set. Until then, Escape passes on
    // to the back handler.
    f->surTouche = [&](const EvenementTouche& e) { return garderEchap && e.touche == Qt::Key_Escape; };
    t.monter(f);
    EXPECT_TRUE(t.toucher(Qt::Key_Escape)); // nobody focused: still the back action
    champ.focus.demanderFocus();
    t.pomper();
    // With the field focused and the wrapper not swallowing it, Escape still reaches the back
    // handler, making two calls.
    t.toucher(Qt::Key_Escape);
    EXPECT_EQ(retours, 2);
    garderEchap = true;
    t.toucher(Qt::Key_Escape);
    EXPECT_EQ(retours, 2);
    definirRetourSysteme(std::move(precedent));
}

TEST(SaisieFocus, BullesRepetitionsEtRelachements) {
    Testeur t;
    NoeudFocus parent, enfant;
    std::vector<std::string> vu;
    // The child handles only "1", the parent only "2". "3" is handled by neither, so toucher
    // returns false after both have seen it.
    auto interieur = std::make_shared<Focus>(cree<BoiteTaillee>(10.0, 10.0), &enfant);
    interieur->surTouche = [&](const EvenementTouche& e) {
        vu.push_back("enfant " + e.texte.toStdString() + (e.repetition ? " r" : ""));
        return e.texte == "1";
    };
    auto exterieur = std::make_shared<Focus>(interieur, &parent);
    exterieur->surTouche = [&](const EvenementTouche& e) {
        vu.push_back("parent " + e.texte.toStdString());
        return e.texte == "2";
    };
    t.monter(exterieur);
    enfant.demanderFocus();
    t.pomper();
    EXPECT_TRUE(parent.contientFocus());
    EXPECT_TRUE(t.toucher(Qt::Key_1, {}, "1"));
    EXPECT_TRUE(t.toucher(Qt::Key_2, {}, "2"));
    EXPECT_FALSE(t.toucher(Qt::Key_3, {}, "3"));
    // A repeat is sent straight to the view, as a single press flagged repetition. The child
    // consumes it, so the parent never sees "1 r".
    EvenementTouche rep;
    rep.touche = Qt::Key_1;
    rep.texte = "1";
    rep.repetition = true;
    t.vue().touche(rep);
    // Key-ups (sent by toucher) never reach the handlers.
    EXPECT_EQ(vu, (std::vector<std::string>{"enfant 1", "enfant 2", "parent 2", "enfant 3", "parent 3",
                                            "enfant 1 r"}));
}

TEST(SaisieFocus, TabulationPorteeEtRestitution) {
    Testeur t;
    Champ a, b, c;
    bool route = false;
    // Rebuilds the same screen, adding a focus scope around field c only while `route` is set.
    // Mounting it again reuses a and b through their keys.
    auto construire = [&] {
        Enfants enfants{ecran({a.element(Cle("a")), b.element(Cle("b"))})};
        if (route) {
            auto p = std::make_shared<FocusPortee>(c.element(Cle("c")));
            p->autofocus = true;
            enfants.push_back(p);
        }
        return colonne(std::move(enfants), 20, AlignementTransversal::debut);
    };
    t.monter(construire());
    // With nothing focused, the first Tab goes to a. The last Tab before the route comes leaves b
    // focused.
    t.toucher(Qt::Key_Tab);
    EXPECT_TRUE(a.focus.aLeFocus());
    t.toucher(Qt::Key_Tab);
    EXPECT_TRUE(b.focus.aLeFocus());
    t.toucher(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(a.focus.aLeFocus());
    t.toucher(Qt::Key_Tab);
    // A route comes: its scope takes the focus, Tab stays inside it; it gives the focus back when it goes.
    route = true;
    t.monter(construire());
    t.toucher(Qt::Key_Tab);
    EXPECT_TRUE(c.focus.aLeFocus());
    // c is the only field in the scope, so Tab keeps focus on it.
    t.toucher(Qt::Key_Tab);
    EXPECT_TRUE(c.focus.aLeFocus());
    route = false;
    // Removing the scope must give focus back to b, which held it before, and detach c's node.
    t.monter(construire());
    EXPECT_TRUE(b.focus.aLeFocus());
    EXPECT_FALSE(c.focus.attache());
}

TEST(SaisieFocus, TapeExterieurRetireLeFocusEtAutofocus) {
    Testeur t;
    Champ champ;
    int changements = 0;
    // Counted changes: gained by autofocus, lost to the tap outside, regained by the tap on the
    // field, three in all.
    champ.focus.ecouter([&] { ++changements; });
    champ.options = [](TexteEditable& e) { e.autofocus = true; };
    t.monter(ecran({champ.element(), cree<BoiteTaillee>(300.0, 100.0)}));
    EXPECT_TRUE(champ.focus.aLeFocus());
    // y = 120 is below the 40 px field and inside the 100 px box under it.
    t.taper(Decalage{150, 120});
    EXPECT_FALSE(champ.focus.aLeFocus());
    t.taper(Decalage{150, 20});
    EXPECT_TRUE(champ.focus.aLeFocus());
    EXPECT_EQ(changements, 3);
}

TEST(SaisieLiberation, RienNeTourneApresLaSuppression) {
    Testeur t;
    // Both are on the heap so they can be destroyed at chosen points. The controller is only used
    // in the second half.
    auto champ = std::make_unique<Champ>();
    auto controleur = std::make_unique<ControleurTexte>();
    champ->options = [](TexteEditable& e) { e.autofocus = true; };
    t.monter(ecran({champ->element()}));
    ASSERT_TRUE(champ->focus.aLeFocus());
    t.ecrire("abc");
    t.avancer(std::chrono::milliseconds(600)); // the caret blinks
    // The field goes; its timer, listeners and the focus go with it.
    t.monter(ecran({}));
    EXPECT_FALSE(champ->focus.attache());
    EXPECT_EQ(t.vue().focus().focalise(), &t.vue().focus().racine());
    // Changing the removed field's text and letting 3 s pass must not reach it. An 'a' key then
    // has no one to handle it.
    champ->controleur.definirTexte("xyz");
    t.avancer(std::chrono::seconds(3));
    EXPECT_FALSE(t.toucher(Qt::Key_A, {}, "a"));
    // The controller dies after its field.
    auto seul = std::make_unique<NoeudFocus>();
    // A field built with no wrapper. After it is unmounted, the controller and then the focus node
    // are destroyed, and a later second of ticks must record no errors.
    t.monter(ecran({cree<TexteEditable>(controleur.get(), seul.get())}));
    seul->demanderFocus();
    t.pomper();
    t.monter(ecran({}));
    controleur.reset();
    seul.reset();
    t.avancer(std::chrono::seconds(1));
    EXPECT_TRUE(t.erreurs.empty());
}
