// Toasts: the queue of a state container (newest first, at most three, four seconds each, closing
// by identity, one queue per container) and the layer that draws it at the top of the screen, above
// dialogs, over nothing below it.
#include "appli/ui/kit_essai.h"
#include "annonces_affichees.h"
#include "etat/annonces.h"
#include "ui/couche_annonces.h"
#include "ui/dialogue.h"
#include "ui/texte.h"

#include "noyau/erreur_api.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/integration/vue.h"
#include "moteur/etat/conteneur.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/navigation/portee_etat.h"

#include "moteur/essai/evenements_accessibles.h"

#include <QAccessible>
#include <QImage>

using namespace essai_kit;
using namespace moteur;
using namespace std::chrono_literals;

namespace {

QColor qc(uint32_t argb) {
    return QColor::fromRgba(argb);
}

std::vector<std::string> textesDe(const Annonces& annonces) {
    std::vector<std::string> v;
    for (const auto& a : annonces.liste())
        v.push_back(a->texte);
    return v;
}

QAccessibleInterface* nommee(Testeur& t, const QString& nom) {
    return interfaceNommee(QAccessible::queryAccessibleInterface(
                               static_cast<QObject*>(t.accessibilite().interfaceFenetre()->object())),
                           nom);
}

// A white page (that counts its taps) under the root navigator of a state container, with the
// container's toasts above the routes.
struct EcranAnnonces {
    Testeur t;
    OrdonnanceurMicrotaches ordonnanceur;
    Conteneur conteneur{ordonnanceur};
    const Annonces annonces = annoncesDe(conteneur);
    int tapesPage = 0;
    EcranAnnonces(Taille taille = {1280, 800}, double r = 1, double encartHaut = 0) : t(taille, r) {
        chargerPolices();
        t.vue().definirMarges(Marges{0, encartHaut, 0, 0}, {});
        t.monter(cree<PorteeEtat>(conteneur, cree<Navigateur>(cree<Constructeur>(
                                                                  [this](Contexte&) -> PtrElement {
                                                                      return tape(boite({.couleur = 0xFFFFFFFF}),
                                                                                  [this] { ++tapesPage; });
                                                                  },
                                                                  "page"),
                                                              cree<AnnoncesAffichees>())));
    }
    ~EcranAnnonces() { t.monter(cree<BoiteTaillee>(0.0, 0.0)); }
    std::vector<std::string> textes() const { return textesDe(annonces); }
    Contexte& ctx() { return *t.parCle("page"); }
    std::vector<Rect> bulles() {
        t.pomper();
        std::vector<Rect> v;
        for (Noeud* n : t.tousParType<kit::Bulle>())
            v.push_back(t.rectDe(n));
        return v;
    }
};

} // namespace

TEST(Annonces, NewestFirstAtMostThreeEachForFourSeconds) {
    EcranAnnonces e;
    int notifications = 0;
    auto ecoute = e.annonces.ecouter([&] { ++notifications; });

    e.annonces.succes("un");
    e.t.avancer(1000ms);
    e.annonces.info("deux");
    e.annonces.attention("trois");
    e.annonces.erreur("quatre"); // pushes "un" out at once
    EXPECT_EQ(e.textes(), (std::vector<std::string>{"quatre", "trois", "deux"}));
    EXPECT_EQ(notifications, 4);

    e.t.avancer(3000ms); // the timer of "un" fires: nothing to close, nobody told
    EXPECT_EQ(notifications, 4);
    EXPECT_EQ(e.annonces.liste().size(), 3u);

    e.annonces.succes("cinq"); // at 4 s, pushes "deux" out
    e.t.avancer(999ms);
    EXPECT_EQ(e.textes(), (std::vector<std::string>{"cinq", "quatre", "trois"}));
    e.t.avancer(1ms); // 4 s after "trois" and "quatre"
    EXPECT_EQ(e.textes(), (std::vector<std::string>{"cinq"}));
    e.t.avancer(3000ms);
    EXPECT_TRUE(e.annonces.liste().empty());
    EXPECT_TRUE(e.t.erreurs.empty());
}

// Each state container has its own queue: two devices in one process never see each other's toasts.
// A queue kept by a task past the end of its container still takes toasts, harmlessly.
TEST(Annonces, EachContainerHasItsOwnQueue) {
    EcranAnnonces e;
    OrdonnanceurMicrotaches ordonnanceur;
    Conteneur autre{ordonnanceur};
    annoncesDe(autre).erreur("Sur l’autre appareil");
    e.annonces.succes("Ici");
    EXPECT_EQ(e.bulles().size(), 1u);
    EXPECT_EQ(e.t.parTexte("Sur l’autre appareil"), nullptr);
    EXPECT_EQ(e.textes(), std::vector<std::string>{"Ici"});
    EXPECT_EQ(textesDe(annoncesDe(autre)), std::vector<std::string>{"Sur l’autre appareil"});
    EXPECT_TRUE(annoncesDe(e.conteneur) == e.annonces);

    const Annonces gardee = annoncesDe(autre);
    autre.liberer();
    gardee.info("Trop tard");
    EXPECT_EQ(e.textes(), std::vector<std::string>{"Ici"});
    e.t.avancer(4000ms);
    EXPECT_TRUE(gardee.liste().empty());
    EXPECT_TRUE(e.textes().empty());
    EXPECT_TRUE(e.t.erreurs.empty());
}

TEST(Annonces, TheSameTextTwiceIsTwoToastsClosedOneByOne) {
    EcranAnnonces e;
    e.annonces.info("Pareil");
    e.annonces.info("Pareil");
    ASSERT_EQ(e.annonces.liste().size(), 2u);
    const PtrAnnonce ancienne = e.annonces.liste()[1];
    e.annonces.fermer(ancienne);
    ASSERT_EQ(e.annonces.liste().size(), 1u);
    EXPECT_NE(e.annonces.liste()[0], ancienne);

    int notifications = 0;
    auto ecoute = e.annonces.ecouter([&] { ++notifications; });
    e.annonces.fermer(ancienne); // already closed: nothing happens
    EXPECT_EQ(notifications, 0);
}

TEST(Annonces, TappingTheMiddleToastClosesOnlyItAndTheOthersKeepTheirTimers) {
    EcranAnnonces e;
    e.annonces.succes("A");
    e.t.avancer(1000ms);
    e.annonces.info("B");
    e.t.avancer(1000ms);
    e.annonces.erreur("C");
    ASSERT_EQ(e.bulles().size(), 3u);

    e.t.taper(e.t.parTexte("B"));
    EXPECT_EQ(e.textes(), (std::vector<std::string>{"C", "A"}));
    EXPECT_EQ(e.t.parTexte("B"), nullptr);
    EXPECT_EQ(e.tapesPage, 0);

    e.t.avancer(2000ms); // A is 4 s old
    EXPECT_EQ(e.textes(), (std::vector<std::string>{"C"}));
    e.t.avancer(2000ms);
    EXPECT_TRUE(e.annonces.liste().empty());
    EXPECT_TRUE(e.bulles().empty());
}

// Narrow screens (W ≤ 600) put the column 16 from the left and T + 16 from the top, W − 32 wide;
// wider ones centre a 356-wide column at T + 24. Each toast is followed by 14 px.
TEST(Annonces, ColumnPlacementAtEveryRatio) {
    struct Cas {
        double w, encart, gauche, haut, largeur;
    };
    const Cas cas[] = {
        {600, 0, 16, 16, 568},     {600, 24, 16, 40, 568},  {601, 0, 122.5, 24, 356},
        {601, 24, 122.5, 48, 356}, {1280, 0, 462, 24, 356}, {360, 30, 16, 46, 328},
    };
    for (const double r : ratios)
        for (const Cas& c : cas) {
            SCOPED_TRACE("r = " + std::to_string(r) + ", W = " + std::to_string(c.w));
            EcranAnnonces e({c.w, 700}, r, c.encart);
            e.annonces.succes("Un");
            e.annonces.erreur("Deux");
            const auto b = e.bulles();
            ASSERT_EQ(b.size(), 2u);
            EXPECT_DOUBLE_EQ(b[0].gauche(), c.gauche);
            EXPECT_DOUBLE_EQ(b[0].haut(), c.haut);
            EXPECT_DOUBLE_EQ(b[0].largeur, c.largeur);
            EXPECT_DOUBLE_EQ(b[1].haut(), b[0].bas() + 14);
            // The newest ("Deux", an error) is on top, in its own colours.
            EXPECT_TRUE(proche(e.t.pixelLogique(b[0].gauche() + 4, b[0].haut() + b[0].hauteur / 2),
                               qc(0xFFFFF0F0), 2));
            EXPECT_TRUE(proche(e.t.pixelLogique(b[1].gauche() + 4, b[1].haut() + b[1].hauteur / 2),
                               qc(0xFFECFDF3), 2));
        }
}

TEST(Annonces, EachKindHasItsColours) {
    struct Cas {
        TypeAnnonce type;
        uint32_t fond, bordure, texte;
    };
    const Cas cas[] = {{TypeAnnonce::succes, 0xFFECFDF3, 0xFFBFFCD9, 0xFF008A2E},
                       {TypeAnnonce::info, 0xFFF0F8FF, 0xFFDDE7FD, 0xFF0973DC},
                       {TypeAnnonce::attention, 0xFFFFFCF0, 0xFFFBEEB1, 0xFFDC7609},
                       {TypeAnnonce::erreur, 0xFFFFF0F0, 0xFFFFE0E1, 0xFFE60000}};
    for (const double r : {1.0, 2.0})
        for (const Cas& c : cas) {
            EcranAnnonces e({1280, 800}, r);
            switch (c.type) {
            case TypeAnnonce::succes:
                e.annonces.succes("Texte");
                break;
            case TypeAnnonce::info:
                e.annonces.info("Texte");
                break;
            case TypeAnnonce::attention:
                e.annonces.attention("Texte");
                break;
            case TypeAnnonce::erreur:
                e.annonces.erreur("Texte");
                break;
            }
            const Rect b = e.bulles().at(0);
            // 1-px border, 16 px padding, one 20-px line: 54 high.
            EXPECT_DOUBLE_EQ(b.hauteur, 54);
            const double milieu = b.haut() + 27;
            EXPECT_TRUE(proche(e.t.pixelLogique(b.gauche() + 8, milieu), qc(c.fond), 1));
            // The 1-px border on the left edge, at the middle (away from the corners).
            EXPECT_TRUE(proche(e.t.pixel(px(b.gauche(), r), px(milieu, r)), qc(c.bordure), 2));
            // The icon and the text are drawn in the kind's text colour: some pixel of the row is it.
            const QImage img = e.t.image();
            bool trouve = false;
            for (int x = px(b.gauche() + 16, r); x < px(b.gauche() + 80, r) && !trouve; ++x)
                for (int y = px(b.haut() + 16, r); y < px(b.bas() - 16, r) && !trouve; ++y)
                    trouve = proche(img.pixelColor(x, y), qc(c.texte), 12);
            EXPECT_TRUE(trouve);
        }
}

TEST(Annonces, ALongMessageGrowsTheToastDownwards) {
    EcranAnnonces e({400, 800}, 1.5);
    std::string longue;
    for (int i = 0; i < 30; ++i)
        longue += "Le boîtier ne répond pas. ";
    e.annonces.info("Court");
    e.annonces.erreur(longue);
    const auto b = e.bulles();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].haut(), 16);
    EXPECT_GT(b[0].hauteur, 54 + 5 * 20);
    // The text takes the row's width less the icon and the gap, and all its lines.
    const Rect texte = e.t.rectDe(e.t.trouver([&](Noeud& n) {
        return dynamic_cast<const Texte*>(&n.element()) && n.element().texteAffiche() == longue;
    }));
    EXPECT_NEAR(texte.largeur, 368 - 34 - 16 - 6, 1);
    EXPECT_NEAR(texte.bas(), b[0].bas() - 17, 1);
    EXPECT_DOUBLE_EQ(b[1].haut(), b[0].bas() + 14);
}

TEST(Annonces, DrawnAboveADialogAndItsScrimButCoveringNothingBelow) {
    EcranAnnonces e({1280, 800}, 1.25);
    auto r = e.t.suivre(ouvrirDialogue<int>(
        e.ctx(), [](Contexte&) -> PtrElement { return cree<BoiteTaillee>(100.0, 40.0); }, "Titre"));
    e.t.avancer(300ms);
    e.annonces.succes("Par-dessus");
    const Rect b = e.bulles().at(0);
    EXPECT_TRUE(proche(e.t.pixelLogique(b.gauche() + 8, b.haut() + 26), qc(0xFFECFDF3), 1));
    // Beside the toast, the scrim.
    EXPECT_FALSE(blanc(e.t.pixelLogique(b.gauche() - 20, b.haut() + 26)));
    e.t.taper(e.t.parTexte("Par-dessus"));
    EXPECT_TRUE(e.annonces.liste().empty());
    EXPECT_EQ(e.t.routes().size(), 1u);
    e.t.revenir();
    e.t.avancer(300ms);

    // Without a dialog, a tap just under the column reaches the page.
    e.annonces.info("Une");
    const Rect c = e.bulles().at(0);
    e.t.taper(Decalage{c.gauche() + 100, c.bas() + 20});
    EXPECT_EQ(e.tapesPage, 1);
    EXPECT_EQ(e.annonces.liste().size(), 1u);
    EXPECT_TRUE(e.t.erreurs.empty());
}

// The kit's layer alone: it draws the toasts it is given over what it wraps, and a tap on one hands
// its number back.
TEST(Annonces, TheLayerCanAlsoWrapWhatItCovers) {
    Testeur t({500, 400}, 1);
    chargerPolices();
    int tapes = 0;
    std::vector<uint64_t> fermees;
    t.monter(cree<CoucheAnnonces>(std::vector<kit::BulleAnnonce>{{kit::TonBulle::attention, "Attention", 7}},
                                  [&](uint64_t numero) { fermees.push_back(numero); },
                                  tape(boite({.couleur = 0xFFFFFFFF}), [&] { ++tapes; })));
    const Rect b = t.rectDe(t.parType<kit::Bulle>());
    EXPECT_EQ(b.gauche(), 16);
    EXPECT_EQ(b.largeur, 468);
    t.taper(Decalage{250, 300});
    EXPECT_EQ(tapes, 1);
    t.taper(t.parTexte("Attention"));
    EXPECT_EQ(fermees, std::vector<uint64_t>{7});
}

TEST(Annonces, ErrorTextOfAFailure) {
    auto echec = [](auto e) { return std::make_exception_ptr(e); };
    EXPECT_EQ(texteErreur(echec(ErreurApi(409, "conflit", "Cette table est déjà ouverte."))),
              "Cette table est déjà ouverte.");
    EXPECT_EQ(texteErreur(echec(ErreurApi(500, "x", ""))), "Une erreur est survenue.");
    EXPECT_EQ(texteErreur(echec(std::runtime_error("interne"))), "Une erreur est survenue.");
    EXPECT_EQ(texteErreur(nullptr), "Une erreur est survenue.");
}

// A toast is read out when it shows, by its text; a tap still closes it.
TEST(Annonces, UneAnnonceEstLueQuandElleParait) {
    chargerPolices();
    Testeur t({800, 600});
    OrdonnanceurMicrotaches ordonnanceur;
    Conteneur conteneur{ordonnanceur};
    const Annonces annonces = annoncesDe(conteneur);
    t.monter(cree<PorteeEtat>(conteneur, cree<AnnoncesAffichees>(boite({.couleur = 0xFFFFFFFF}))));
    t.accessibilite();
    EvenementsAccessibles ev;
    annonces.erreur("Pas de réseau : le code ne peut pas être vérifié pour l’instant.");
    annonces.succes("Commande 12 enregistrée");
    t.pomper();
    EXPECT_EQ(
        ev.compter(QAccessible::Alert, "Pas de réseau : le code ne peut pas être vérifié pour l’instant."),
        1);
    EXPECT_EQ(ev.compter(QAccessible::Alert, "Commande 12 enregistrée"), 1);
    QAccessibleInterface* bulle = nommee(t, "Commande 12 enregistrée");
    ASSERT_NE(bulle, nullptr);
    EXPECT_EQ(bulle->role(), QAccessible::Notification);
    // Pressed by an assistive tool, it closes as a tap does: that one only, before its time.
    ASSERT_TRUE(bulle->actionInterface());
    bulle->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    t.pomper();
    EXPECT_EQ(nommee(t, "Commande 12 enregistrée"), nullptr);
    EXPECT_NE(nommee(t, "Pas de réseau : le code ne peut pas être vérifié pour l’instant."), nullptr);
    t.avancer(4100ms);
    EXPECT_EQ(nommee(t, "Pas de réseau : le code ne peut pas être vérifié pour l’instant."), nullptr);
    EXPECT_TRUE(t.erreurs.empty());
    t.monter(cree<BoiteTaillee>(0.0, 0.0));
}
