// The owner kit: what each element shows by its fields, the sheet's placement by width and
// keyboard, the choice list and confirmation results, and the day pickers on the Benin day.
#include "commun/horloge_essai.h"
#include "patron_essai.h"

#include "noyau/format.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/kit/jours.h"
#include "ui/bouton.h"
#include "ui/texte.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/pile.h"
#include "moteur/navigation/route.h"

using namespace essai_patron;
using namespace moteur;
using namespace std::chrono_literals;

namespace {

// The kit alone: a navigator for its sheets, on a canvas-coloured page, at a chosen size.
struct KitKitPatron {
    // Registers the fonts from the build tree, so text is measured with them. `media` carries the
    // page size and the insets, which the keyboard case uses for its bottom inset.
    explicit KitKitPatron(Taille taille = {800, 700}, Marges encarts = {}) : t(taille) {
        EXPECT_TRUE(Polices::enregistrer(Polices::dossierConstruction()));
        media.taille = taille;
        media.encarts = encarts;
    }
    // Wraps the builder in a Navigator under `DonneesMedia`, so sheets opened from the built tree
    // have a navigator to push onto and can read the media size and insets.
    void monter(std::function<PtrElement(Contexte&)> f) {
        t.monter(cree<DonneesMedia>(media, cree<Navigateur>(cree<Constructeur>(std::move(f)))));
    }
    // Needs a mounted element keyed "ancre"; every test that opens a sheet mounts one through
    // `ancre` first.
    Contexte& contexte() { return *t.parCle("ancre"); }
    Media media;
    Testeur t;
};

// Pins `e` at the top left under the key "ancre", without any width or height factor.
PtrElement ancre(PtrElement e) {
    return cree<Aligner>(Alignement::hautGauche(), e, std::nullopt, std::nullopt, Cle("ancre"));
}

// A dynamic_cast on a reference throws std::bad_cast if the node's element is not a Texte.
const Texte& texteDeKitPatron(Noeud* n) {
    return dynamic_cast<const Texte&>(n->element());
}

// The two widths sit on either side of the 768 px breakpoint: the header title is 26 pt at 767 and
// 30 pt at 768.
TEST(KitPatron, EnteteErreurVideEtLien) {
    for (const double largeur : {767.0, 768.0}) {
        SCOPED_TRACE(largeur);
        KitKitPatron k({largeur, 600});
        int taps = 0;
        k.monter([&](Contexte&) -> PtrElement {
            return colonne({cree<patron::EntetePatron>(patron::ChampsEntetePatron{.titre = "Équipe"}),
                            cree<patron::ErreurPatron>("Sans retry"),
                            cree<patron::ErreurPatron>("Avec retry", [&] { ++taps; }, Cle("erreur2")),
                            cree<patron::VidePatron>("Rien à valider"),
                            cree<patron::BoutonLien>(patron::ChampsBoutonLien{.libelle = "Inerte"}, Cle("lien"))},
                           0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
        });
        EXPECT_EQ(texteDeKitPatron(k.t.parTexte("Équipe")).style->taille, largeur >= 768 ? 30 : 26);
        // Exactly one Bouton appears, the retry of the second error: "Sans retry" has none and the
        // link is counted apart.
        EXPECT_EQ(k.t.tousParType<Bouton>().size(), 1u);
        // The retry is found by "reessayer", not by the key "erreur2" given to the error itself.
        k.t.taper(k.t.parCle("reessayer"));
        EXPECT_EQ(taps, 1);
        // A link without action is drawn at half opacity and ignores taps (nothing to call).
        k.t.taper(k.t.parCle("lien"));
        // The tap on the inert link must leave no error behind.
        EXPECT_TRUE(k.t.erreurs.empty());
    }
}

// Only the alert that has an action and no icon is underlined: "b" has an icon and "c" has no
// action.
TEST(KitPatron, AlerteSouligneeSeulementSansIcone) {
    KitKitPatron k;
    k.monter([](Contexte&) -> PtrElement {
        return colonne({cree<patron::AlertePatron>(patron::ChampsAlertePatron{.texte = "a", .onTap = [] {}}),
                        cree<patron::AlertePatron>(patron::ChampsAlertePatron{
                            .texte = "b", .icone = "<path d=\"M12 3 2 20h20z\"/>", .onTap = [] {}}),
                        cree<patron::AlertePatron>(patron::ChampsAlertePatron{.texte = "c"})},
                       0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
    });
    EXPECT_TRUE(texteDeKitPatron(k.t.parTexte("a")).souligne);
    EXPECT_FALSE(texteDeKitPatron(k.t.parTexte("b")).souligne);
    EXPECT_FALSE(texteDeKitPatron(k.t.parTexte("c")).souligne);
    // `nomTon` names a tone as "Type.value".
    EXPECT_EQ(patron::nomTon(patron::TonBadge::attente), "TonBadge.attente");
    EXPECT_EQ(patron::nomTon(patron::TonAlerte::info), "TonAlerte.info");
}

// Checks the separated list's height and the overflow box, which widens its child by a margin on
// each side while keeping it uncut.
TEST(KitPatron, ListeSepareeEtDebordement) {
    KitKitPatron k({400, 100});
    k.monter([](Contexte&) -> PtrElement {
        return ancre(cree<BoiteTaillee>(
            300.0, std::nullopt,
            colonne({cree<patron::ListeSeparee>(Enfants{cree<BoiteTaillee>(std::nullopt, 10.0)}, Cle("une")),
                     cree<patron::ListeSeparee>(Enfants{cree<BoiteTaillee>(std::nullopt, 10.0),
                                                        cree<BoiteTaillee>(std::nullopt, 10.0),
                                                        cree<BoiteTaillee>(std::nullopt, 10.0)},
                                                Cle("trois")),
                     cree<patron::Deborde>(4, cree<BoiteTaillee>(std::nullopt, 250.0, nullptr, Cle("table")), Cle("deborde"))},
                    0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min)));
    });
    EXPECT_EQ(k.t.rectDe(k.t.parCle("une")).hauteur, 10);
    // Three children of 10 with a 2 px separator between each pair: 3×10 + 2×2 = 34. A single
    // child gets no separator, so it stays 10.
    EXPECT_EQ(k.t.rectDe(k.t.parCle("trois")).hauteur, 34);
    const Rect deborde = k.t.rectDe(k.t.parCle("deborde"));
    const Rect table = k.t.rectDe(k.t.parCle("table"));
    EXPECT_EQ(deborde.largeur, 300);
    EXPECT_EQ(deborde.hauteur, 250); // taller than the view, never cut
    // The overflow margin of 4 is added on both sides: 300 + 2×4 = 308, starting 4 px left of the
    // box.
    EXPECT_EQ(table.largeur, 308);
    EXPECT_EQ(table.x, deborde.x - 4);
}

// Sheet width and place by page width. At 767 it is full width at the bottom. At 768 and not large
// it is 512 wide and centred. At 1000 and large it is 768 wide and centred. Centred means its
// middle is within 1 px of 350, half of 700.
TEST(KitPatron, FeuilleEnBasOuCentreeEtAuDessusDuClavier) {
    struct Cas {
        double largeur;
        bool large;
        double attendue;
        bool centree;
    };
    for (const Cas c : {Cas{767, false, 767, false}, Cas{768, false, 512, true}, Cas{1000, true, 768, true}}) {
        SCOPED_TRACE(c.largeur);
        KitKitPatron k({c.largeur, 700});
        k.monter([](Contexte&) -> PtrElement { return ancre(cree<BoiteTaillee>(10.0, 10.0)); });
        // The fourth argument is left empty, and the last chooses the large width.
        auto r = k.t.suivre(patron::ouvrirFeuille<int>(
            k.contexte(), [](Contexte&) -> PtrElement { return cree<BoiteTaillee>(std::nullopt, 100.0, nullptr, Cle("contenu")); },
            "Titre", std::nullopt, c.large));
        // No transition: the first frame already shows it.
        Noeud* contenu = k.t.parCle("contenu");
        ASSERT_TRUE(contenu);
        const Rect feuille = k.t.rectDe(k.t.parCle("feuille"));
        EXPECT_EQ(feuille.largeur, c.attendue);
        if (c.centree)
            EXPECT_NEAR(feuille.y + feuille.hauteur / 2, 350, 1);
        else
            EXPECT_EQ(feuille.y + feuille.hauteur, 700);
        // Going back closes the sheet; the task ends without a value.
        EXPECT_TRUE(k.t.revenir());
        k.t.pomper();
        EXPECT_TRUE(r->fini);
        EXPECT_FALSE(r->valeur);
    }
    // The keyboard pushes the sheet up by its height.
    KitKitPatron k({400, 700}, Marges{0, 0, 0, 300});
    k.monter([](Contexte&) -> PtrElement { return ancre(cree<BoiteTaillee>(10.0, 10.0)); });
    auto r = k.t.suivre(patron::ouvrirFeuille<int>(
        k.contexte(), [](Contexte&) -> PtrElement { return cree<BoiteTaillee>(std::nullopt, 2000.0); }, "Long"));
    const Rect feuille = k.t.rectDe(k.t.parCle("feuille"));
    EXPECT_EQ(feuille.y + feuille.hauteur, 400);
    EXPECT_NEAR(feuille.hauteur, 0.92 * 400, 0.5);
    k.t.taper(k.t.parCle("fermer-feuille"));
    // The close button ends the task right after the tap, with no pump in between.
    EXPECT_TRUE(r->fini);
}

// Only the danger button answers true. Cancel, the close button and a tap on the backdrop each
// give a present false, not an empty result.
TEST(KitPatron, ConfirmationOuiSeulementParLeBoutonDanger) {
    struct Cas {
        const char* geste;
        bool attendu;
    };
    for (const Cas c : {Cas{"confirmer", true}, Cas{"annuler", false}, Cas{"fermer-feuille", false}, Cas{"fond", false}}) {
        SCOPED_TRACE(c.geste);
        KitKitPatron k;
        k.monter([](Contexte&) -> PtrElement { return ancre(cree<BoiteTaillee>(10.0, 10.0)); });
        // Wraps the confirmation in a coroutine that `suivre` can track. The arguments are the
        // title, the message and the danger button's label.
        auto tache = [](Contexte& ctx) -> QCoro::Task<std::optional<bool>> {
            co_return co_await patron::confirmerPatron(ctx, "Retirer ce plat ?", "Il disparaît de la carte.", "Retirer");
        };
        auto r = k.t.suivre(tache(k.contexte()));
        EXPECT_TRUE(k.t.parTexte("Retirer"));
        if (std::string(c.geste) == "fond")
            k.t.taper(Decalage{5, 5});
        else
            k.t.taper(k.t.parCle(c.geste));
        k.t.pomper();
        ASSERT_TRUE(r->fini);
        EXPECT_EQ(*r->valeur, c.attendu);
    }
}

// A value that matches no option is shown as its raw key, highlights no option, and closing sends
// nothing. Tapping the already selected option still calls back with its key.
TEST(KitPatron, SelectionMontreLaCleInconnueEtRappelleMemeSansChangement) {
    KitKitPatron k;
    std::vector<std::string> recus;
    std::string valeur = "hors";
    auto monter = [&] {
        k.monter([&](Contexte&) -> PtrElement {
            return ancre(cree<BoiteTaillee>(
                400.0, std::nullopt,
                cree<patron::SelectionPatron>(patron::ChampsSelectionPatron{
                    .libelle = "Type",
                    .options = {{"", "Tous"}, {"entree", "Livraisons"}},
                    .valeur = valeur,
                    .onChanged = [&](const std::string& cle) { recus.push_back(cle); }})));
        });
    };
    monter();
    EXPECT_TRUE(k.t.parTexte("hors"));
    // Options are keyed "option:" followed by their key, so the empty key gives "option:".
    k.t.taper(k.t.parCle("champ-selection"));
    for (const Bouton* b : {&dynamic_cast<const Bouton&>(k.t.parCle("option:")->element()),
                            &dynamic_cast<const Bouton&>(k.t.parCle("option:entree")->element())})
        EXPECT_EQ(b->variante, Variante::secondaire);
    k.t.taper(k.t.parCle("fermer-feuille"));
    k.t.pomper();
    EXPECT_TRUE(recus.empty());

    // The empty key now matches "Tous", so that option is drawn in the blue variant.
    valeur = "";
    monter();
    k.t.taper(k.t.parCle("champ-selection"));
    EXPECT_EQ(dynamic_cast<const Bouton&>(k.t.parCle("option:")->element()).variante, Variante::bleu);
    k.t.taper(k.t.parCle("option:"));
    k.t.pomper();
    EXPECT_EQ(recus, std::vector<std::string>{""});

    // The compact width: the widest label plus 48.42, at least `largeurMin`.
    patron::ChampsSelectionPatron courts{.options = {{"a", "A"}}, .compacte = true, .largeurMin = 224};
    EXPECT_EQ(patron::SelectionPatron(courts).largeur(), 224);
    courts.options.push_back({"b", "Une étiquette vraiment très longue pour ce champ"});
    EXPECT_GT(patron::SelectionPatron(courts).largeur(), 224);
}

// Tapping the label of a switch that is on reports false. Once the switch is disabled, taps on the
// label and on the switch report nothing.
TEST(KitPatron, InterrupteurEtOnglets) {
    KitKitPatron k({300, 400});
    std::vector<bool> bascules;
    std::vector<int> onglets;
    bool desactive = false;
    auto monter = [&] {
        k.monter([&](Contexte&) -> PtrElement {
            return colonne({cree<patron::Interrupteur>(patron::ChampsInterrupteur{
                                .libelle = "Pourboires",
                                .valeur = true,
                                .onChanged = [&](bool v) { bascules.push_back(v); },
                                .desactive = desactive}),
                            cree<patron::Onglets>(std::vector<std::string>{"Bénéfice", "Marges", "Bons de commande",
                                                                           "Fournisseurs"},
                                                  2, [&](int i) { onglets.push_back(i); })},
                           0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
        });
    };
    monter();
    k.t.taper(k.t.parTexte("Pourboires"));
    EXPECT_EQ(bascules, std::vector<bool>{false});
    desactive = true;
    monter();
    k.t.taper(k.t.parTexte("Pourboires"));
    k.t.taper(k.t.parCle("interrupteur"));
    EXPECT_EQ(bascules.size(), 1u);

    // Four tabs do not fit in 300 px: they wrap, and the selected one stays blue.
    const Rect premier = k.t.rectDe(k.t.parCle("onglet:0"));
    const Rect dernier = k.t.rectDe(k.t.parCle("onglet:3"));
    EXPECT_GT(dernier.y, premier.y);
    EXPECT_EQ(dynamic_cast<const Bouton&>(k.t.parCle("onglet:2")->element()).variante, Variante::bleu);
    k.t.taper(k.t.parCle("onglet:2"));
    EXPECT_EQ(onglets, std::vector<int>{2});
}

// The device's own zone must not matter: the day lists follow Benin time.
class JoursPatron : public ::testing::Test {
protected:
    // Moves the process to a zone far from Benin, and `tzset` makes the C library's local time
    // follow it. The destructor puts the saved value back.
    JoursPatron() : zone(qgetenv("TZ")) {
        qputenv("TZ", "America/Los_Angeles");
        tzset();
    }
    ~JoursPatron() override {
        qputenv("TZ", zone);
        tzset();
    }
    // Sets the test clock to the given ISO instant; it starts at the real now.
    void fixer(const char* iso) { horloge.regler(format::lireInstant(iso)); }
    essai::HorlogeA horloge{std::chrono::system_clock::now()};
    QByteArray zone;
};

TEST_F(JoursPatron, LaListeDesJoursCommenceAuJourDuBenin) {
    // 23:30 UTC is 00:30 on the 5th in Benin (UTC+1), but still the 4th in the zone set above.
    fixer("2025-03-04T23:30:00Z"); // already the 5th in Benin
    KitKitPatron k;
    k.monter([](Contexte&) -> PtrElement { return ancre(cree<BoiteTaillee>(10.0, 10.0)); });
    // With an empty value, today is highlighted and is the one that answers "" when tapped.
    auto r = k.t.suivre(patron::choisirJour(k.contexte(), ""));
    EXPECT_EQ(dynamic_cast<const Bouton&>(k.t.parCle("jour:2025-03-05")->element()).libelle, "Aujourd’hui");
    EXPECT_EQ(dynamic_cast<const Bouton&>(k.t.parCle("jour:2025-03-05")->element()).variante, Variante::bleu);
    EXPECT_EQ(dynamic_cast<const Bouton&>(k.t.parCle("jour:2025-03-04")->element()).libelle, "Hier · 04/03/2025");
    // February 2025 has 28 days, so 20 February is 13 days before 5 March: 14 days are listed,
    // from today back.
    EXPECT_TRUE(k.t.parCle("jour:2025-02-20"));  // the fourteenth: thirteen days before
    EXPECT_FALSE(k.t.parCle("jour:2025-02-19"));
    k.t.taper(k.t.parCle("jour:2025-03-05"));
    k.t.pomper();
    ASSERT_TRUE(r->fini);
    EXPECT_EQ(r->valeur, std::optional<std::string>(""));
}

// Each case checks leading blanks (Monday first), day cells, days that can be tapped, and the
// next-month arrow. February 2024 starts on a Thursday, giving 3 blanks; 1 March 2024 is a Friday,
// giving 4.
TEST_F(JoursPatron, CalendrierDuMoisBorneParMax) {
    fixer("2024-03-10T12:00:00Z");
    struct Cas {
        const char* valeur;
        std::optional<std::string> max;
        int vides;        // cells before day 1
        int jours;        // day cells
        int permis;       // days that can be tapped
        bool suivant;     // next-month arrow enabled
    };
    const Cas cas[] = {
        {"2024-02-10", std::nullopt, 3, 29, 29, true},        // February 2024 starts on a Thursday
        {"2024-09-03", std::string("2024-09-15"), 6, 30, 15, false}, // September 2024 starts on a Sunday
        {"2024-09-03", std::string("2024-10-01"), 6, 30, 30, true},
        {"", std::nullopt, 4, 31, 31, true},                   // the current month: March 2024
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.valeur);
        KitKitPatron k({400, 900});
        k.monter([&](Contexte&) -> PtrElement { return ancre(cree<BoiteTaillee>(10.0, 10.0)); });
        auto r = k.t.suivre(patron::choisirDate(k.contexte(), c.valeur, c.max));
        const auto cellules = k.t.trouverTous([](Noeud& n) {
            return !n.element().cle().vide() && n.element().cle().texte().rfind("jour:", 0) == 0;
        });
        EXPECT_EQ(static_cast<int>(cellules.size()), c.jours);
        int permis = 0;
        for (Noeud* n : cellules) {
            // Dropping "jour:" leaves the ISO date. ISO strings compare in date order, so `iso <=
            // max` counts the days that can be tapped: 15 in September capped at the 15th.
            const std::string iso = n->element().cle().texte().substr(5);
            if (!c.max || iso <= *c.max) ++permis;
        }
        EXPECT_EQ(permis, c.permis);
        // Day 1 sits in the column of its weekday.
        const Rect un = k.t.rectDe(cellules.front());
        const Rect lundi = k.t.rectDe(k.t.parCle("semaine:0"));
        // The column is the offset divided by cell width plus a 4 px gap; for February that gives
        // 3.
        EXPECT_NEAR((un.x - lundi.x) / (un.largeur + 4), c.vides, 0.01);
        // A tap past `max` does nothing; the next arrow follows `max`.
        const Cle premier = cellules.front()->element().cle();
        k.t.taper(k.t.parCle("mois-apres"));
        // If the first cell's key is gone, the month changed. With a max inside the shown month
        // the arrow does nothing.
        const bool change = !k.t.parCle(premier);
        EXPECT_EQ(change, c.suivant);
        // Comes back so the first cell of the tested month is on screen again.
        if (change) k.t.taper(k.t.parCle("mois-avant"));
        if (c.permis < c.jours) {
            // Only the capped case taps a day past max; the picker must stay open.
            k.t.taper(k.t.parCle("jour:2024-09-20"));
            EXPECT_FALSE(r->fini);
        }
        k.t.taper(k.t.parCle(premier));
        k.t.pomper();
        ASSERT_TRUE(r->fini);
        // Every case ends by tapping day 1, so the result ends in "01".
        EXPECT_EQ(r->valeur->substr(8), "01");
    }
}

TEST_F(JoursPatron, ChampsVidesEtRempli) {
    // `parties` splits a date into day, month and year. An empty date and an impossible one such
    // as 30 February both give `vide`.
    EXPECT_EQ(patron::ChampJour::parties(""), patron::ChampJour::vide);
    EXPECT_EQ(patron::ChampJour::parties("2025-02-30"), patron::ChampJour::vide);
    EXPECT_EQ(patron::ChampJour::parties("2025-03-05"), (std::array<std::string, 3>{"05", "03", "2025"}));
    KitKitPatron k;
    k.monter([](Contexte&) -> PtrElement {
        return colonne({cree<patron::ChampJour>("", "Journée", [] {}),
                        cree<patron::ChampDate>("Du", "2025-03-05", [] {})},
                       0, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min);
    });
    EXPECT_TRUE(k.t.parTexte("jj/mm/aaaa"));
    EXPECT_TRUE(k.t.parTexte("05/03/2025"));
    // The column aligns its children at the start, so the field keeps its own width instead of
    // stretching.
    EXPECT_EQ(k.t.rectDe(k.t.parCle("champ-date")).largeur, 174);
}

} // namespace
