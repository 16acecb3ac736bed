// One small till application written on the engine alone, driven through the harness as a user would:
// the router follows the session, a filtered code field signs in, dialogs give values back and close
// on Escape, a sheet goes with its scrim, a toast shows above a dialog, one member of a family is read
// again after invalidation, and the page's clock dies with the page.
#include "../outils.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/herite.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/texte.h"
#include "moteur/essai/testeur.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/modales.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/navigation/vue_routeur.h"
#include "moteur/saisie/editable.h"
#include "moteur/saisie/focus.h"

#include <gtest/gtest.h>

#include <map>

using namespace moteur;
using namespace essai_moteur;
using namespace std::chrono_literals;

namespace {

// ---- State: the session the router follows, and the tables as the venue's server knows them.

struct Session : Notifier<bool> {
    bool construire() override { return false; }
    void ouvrir() { poserEtat(true); }
    void fermer() { poserEtat(false); }
};
const FournisseurNotifier<Session> sessionProvider;

struct ServeurTables {
    std::map<int, std::string> etats;
    int lectures = 0;
};
ServeurTables serveur;

const Famille<int, std::string> tableProvider{[](Ref, int numero) {
    ++serveur.lectures;
    return "Table " + std::to_string(numero) + " : " + serveur.etats[numero];
}};

// What the page's clock counted, kept outside the page so that a test sees it after the page went.
int secondesOuverte = 0;

// ---- A few widgets.

constexpr Couleur blanc = 0xFFFFFFFF, carteDialogue = 0xFFF3F5FB, vertAnnonce = 0xFF1E8E3E;

PtrElement texte(const std::string& t) {
    return cree<TexteSimple>(t);
}

PtrElement bouton(const std::string& libelle, std::function<void()> f) {
    DecorationBoite d;
    d.couleur = 0xFFE1E7F5;
    return tape(cree<BoiteTaillee>(180.0, 36.0, cree<BoiteDecoree>(d, cree<Centrer>(texte(libelle)))),
                std::move(f));
}

PtrElement carte(Couleur c, double largeur, double hauteur, PtrElement contenu) {
    DecorationBoite d;
    d.couleur = c;
    return cree<BoiteTaillee>(
        largeur, hauteur, cree<BoiteDecoree>(d, cree<Rembourrage>(Marges::toutes(16), std::move(contenu))));
}

// A toast: an overlay entry above every route, gone after 4 s by a timer of its own.
class Annonce : public ElementAvecEtat {
public:
    Annonce(std::string message, std::weak_ptr<EntreeSuperposition> entree)
        : message(std::move(message)), entree(std::move(entree)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string message;
    std::weak_ptr<EntreeSuperposition> entree;
};

class EtatAnnonce : public StateDe<Annonce> {
public:
    void initialiser() override {
        apres(4s, [e = element().entree] {
            if (auto entree = e.lock()) entree->retirer();
        });
    }
    PtrElement construire(Contexte&) override {
        return cree<Aligner>(
            Alignement::hautCentre(),
            cree<Rembourrage>(Marges{0, 160, 0, 0}, carte(vertAnnonce, 320, 48, texte(element().message))));
    }
};

std::unique_ptr<State> Annonce::creerEtat() const {
    return std::make_unique<EtatAnnonce>();
}

void annoncer(Contexte& ctx, const std::string& message) {
    auto entree = std::make_shared<EntreeSuperposition>(nullptr);
    std::weak_ptr<EntreeSuperposition> faible = entree;
    entree->constructeur = [message, faible](Contexte&) { return cree<Annonce>(message, faible); };
    Navigateur::de(ctx).inserer(entree);
}

// ---- Sign-in page: a code of four digits.

class PageConnexion : public ElementAvecEtat {
public:
    std::unique_ptr<State> creerEtat() const override;
};

class EtatConnexion : public StateDe<PageConnexion> {
public:
    PtrElement construire(Contexte&) override {
        auto champ = std::make_shared<TexteEditable>(&m_code, &m_focus, StyleTexte{}, Cle("code"));
        champ->filtres = {filtreChiffres(), filtreLongueur(4)};
        champ->clavier = TypeClavier::nombre;
        champ->masque = false;
        Enfants lignes{texte("Connexion"), carte(blanc, 200, 56, champ),
                       bouton("Entrer", [this] { entrer(); })};
        if (m_refus) lignes.push_back(texte("Code incomplet"));
        return colonne(std::move(lignes), 12, AlignementTransversal::debut);
    }

private:
    void entrer() {
        if (m_code.valeur().texte.size() != 4) {
            modifier([this] { m_refus = true; });
            return;
        }
        PorteeEtat::de(contexte()).notifier(sessionProvider).ouvrir();
    }
    ControleurTexte m_code;
    NoeudFocus m_focus;
    bool m_refus = false;
};

std::unique_ptr<State> PageConnexion::creerEtat() const {
    return std::make_unique<EtatConnexion>();
}

// ---- The till page: tables, a payment dialog, an options sheet, a clock.

class PageCaisse : public ElementAvecEtat {
public:
    std::unique_ptr<State> creerEtat() const override;
};

PtrElement dialogueConfirmation(Contexte&) {
    return cree<Centrer>(
        carte(carteDialogue, 300, 120, cree<Constructeur>([](Contexte& ctx) {
                  Route* route = Route::de(ctx);
                  return colonne({texte("Vraiment ?"), bouton("Oui", [route] { route->fermer(true); })});
              })));
}

PtrElement dialoguePaiement(Contexte&) {
    return cree<Centrer>(
        carte(carteDialogue, 360, 300, cree<Constructeur>([](Contexte& ctx) {
                  Route* route = Route::de(ctx);
                  Contexte* c = &ctx;
                  return colonne({texte("Encaisser"), bouton("10 F", [route] { route->fermer(10); }),
                                  bouton("42 F", [route] { route->fermer(42); }),
                                  bouton("Annoncer", [c] { annoncer(*c, "Ticket envoyé"); }),
                                  bouton("Confirmer",
                                         [c] {
                                             lancer([](QCoro::Task<std::optional<bool>> t) -> QCoro::Task<> {
                                                 co_await std::move(t);
                                             }(ouvrirDialogueRoute<bool>(*c, dialogueConfirmation)));
                                         })},
                                 8, AlignementTransversal::debut);
              })));
}

PtrElement feuilleOptions(Contexte&) {
    return cree<Aligner>(Alignement::basCentre(),
                         carte(carteDialogue, 800, 160, cree<Constructeur>([](Contexte& ctx) {
                                   Route* route = Route::de(ctx);
                                   return cree<Aligner>(Alignement::hautGauche(), bouton("Espèces", [route] {
                                                            route->fermer(std::string("especes"));
                                                        }));
                               })));
}

class EtatCaisse : public StateDe<PageCaisse> {
public:
    void initialiser() override {
        chaque(1s, [this] { modifier([] { ++secondesOuverte; }); });
    }

    PtrElement construire(Contexte& ctx) override {
        Conteneur* conteneur = &PorteeEtat::de(ctx);
        auto tables = cree<Consommateur>([](Contexte&, Surveillant& s) -> PtrElement {
            return colonne({texte(s.surveiller(tableProvider(1))), texte(s.surveiller(tableProvider(2)))}, 4,
                           AlignementTransversal::debut);
        });
        return colonne({texte("Ouverte depuis " + std::to_string(secondesOuverte) + " s"), tables,
                        texte(m_paiement), texte(m_option), bouton("Payer", [this] { lancer(payer()); }),
                        bouton("Options", [this] { lancer(choisirOption()); }),
                        bouton("Relire la table 2", [conteneur] { conteneur->invalider(tableProvider(2)); }),
                        bouton("Quitter", [conteneur] { conteneur->notifier(sessionProvider).fermer(); })},
                       8, AlignementTransversal::debut);
    }

private:
    QCoro::Task<> payer() {
        const Garde g = garde();
        const std::optional<int> montant = co_await ouvrirDialogueRoute<int>(contexte(), dialoguePaiement);
        if (!g) co_return;
        modifier([&] { m_paiement = montant ? "Payé : " + std::to_string(*montant) + " F" : "Payé : rien"; });
    }
    QCoro::Task<> choisirOption() {
        const Garde g = garde();
        const std::optional<std::string> choix =
            co_await ouvrirFeuilleRoute<std::string>(contexte(), feuilleOptions);
        if (!g) co_return;
        modifier([&] { m_option = "Option : " + choix.value_or("aucune"); });
    }

    std::string m_paiement = "Payé : -", m_option = "Option : -";
};

std::unique_ptr<State> PageCaisse::creerEtat() const {
    return std::make_unique<EtatCaisse>();
}

// ---- The application: the container at the root, the router's page under the navigator.

PtrElement application(Conteneur& conteneur, Routeur& routeur) {
    StyleTexte corps;
    corps.famille = "Figtree";
    corps.taille = 16;
    corps.couleur = QColor(0x10, 0x20, 0x4F);
    auto pages = [](Contexte&, const std::string& lieu) -> PtrElement {
        DecorationBoite fond;
        fond.couleur = blanc;
        PtrElement page =
            lieu == "/caisse" ? PtrElement(cree<PageCaisse>()) : PtrElement(cree<PageConnexion>());
        return cree<BoiteDecoree>(
            fond, cree<Rembourrage>(Marges::toutes(20), cree<Aligner>(Alignement::hautGauche(), page)));
    };
    return cree<PorteeEtat>(conteneur, cree<StyleTexteDefaut>(corps, cree<VueRouteur>(routeur, pages)));
}

// The container and the router outlive the tree; the harness is made first, so its clock holds.
struct Appli {
    Testeur t{{800, 600}};
    OrdonnanceurMicrotaches ordonnanceur;
    Conteneur conteneur{ordonnanceur};
    Routeur routeur{{"/connexion", "/caisse"},
                    [this](const std::string&) -> std::optional<std::string> {
                        return conteneur.lire(sessionProvider) ? "/caisse" : "/connexion";
                    },
                    "/connexion"};

    Appli() {
        serveur = {{{1, "libre"}, {2, "libre"}}, 0};
        secondesOuverte = 0;
        routeur.relance().suivre(conteneur, sessionProvider);
        t.monter(application(conteneur, routeur));
    }
    ~Appli() { t.monter(boite(1, 1)); }

    void seConnecter() {
        t.entrerTexte(t.parCle("code"), "2468");
        t.taper(t.parTexte("Entrer"));
    }
    bool affiche(const std::string& s) const { return t.parTexte(s) != nullptr; }
};

TEST(ApplicationMoteur, TheCodeFieldKeepsFourDigitsAndTheRouterFollowsTheSession) {
    Appli a;
    EXPECT_EQ(a.routeur.emplacement(), "/connexion");

    // Pasted or typed, only digits get in, and no more than four.
    a.t.entrerTexte(a.t.parCle("code"), "1a2-3");
    EXPECT_EQ(a.t.texteDe(a.t.parCle("code")), "123");
    a.t.taper(a.t.parTexte("Entrer"));
    EXPECT_TRUE(a.affiche("Code incomplet"));
    EXPECT_EQ(a.routeur.emplacement(), "/connexion");
    a.t.taper(a.t.parCle("code")); // the tap outside took the focus away; the caret lands at the end
    a.t.toucher(Qt::Key_X, {}, "x");
    a.t.toucher(Qt::Key_4, {}, "4");
    a.t.toucher(Qt::Key_5, {}, "5");
    EXPECT_EQ(a.t.texteDe(a.t.parCle("code")), "1234");
    a.t.ecrire("9876"); // a paste at the end is cut at the limit
    EXPECT_EQ(a.t.texteDe(a.t.parCle("code")), "1234");

    // Signing in is a change of state; the redirect rule moves the router, the page follows.
    a.t.taper(a.t.parTexte("Entrer"));
    EXPECT_EQ(a.routeur.emplacement(), "/caisse");
    EXPECT_TRUE(a.affiche("Table 1 : libre"));
    EXPECT_EQ(a.t.parCle("code"), nullptr);

    a.t.taper(a.t.parTexte("Quitter"));
    EXPECT_EQ(a.routeur.emplacement(), "/connexion");
    EXPECT_EQ(a.t.texteDe(a.t.parCle("code")), ""); // a new page, a new field
    EXPECT_TRUE(a.t.erreurs.empty());
}

TEST(ApplicationMoteur, ADialogGivesItsValueBackAndEscapeClosesTheTopDialog) {
    Appli a;
    a.seConnecter();
    a.t.taper(a.t.parTexte("Payer"));
    a.t.avancer(200ms);
    a.t.taper(a.t.parTexte("42 F"));
    EXPECT_TRUE(a.affiche("Payé : 42 F"));
    a.t.avancer(200ms);
    EXPECT_EQ(a.t.parTexte("42 F"), nullptr); // faded out and gone

    // A dialog over a dialog: Escape closes the top one only, then the next; then nothing is left.
    a.t.taper(a.t.parTexte("Payer"));
    a.t.avancer(200ms);
    a.t.taper(a.t.parTexte("Confirmer"));
    a.t.avancer(200ms);
    ASSERT_EQ(a.t.routes().size(), 2u);
    EXPECT_TRUE(a.t.toucher(Qt::Key_Escape));
    EXPECT_EQ(a.t.routes().size(), 1u); // the payment dialog is still open, its opener still waits
    EXPECT_TRUE(a.affiche("Payé : 42 F"));
    EXPECT_TRUE(a.t.toucher(Qt::Key_Escape));
    EXPECT_TRUE(a.t.routes().empty());
    EXPECT_TRUE(a.affiche("Payé : rien"));
    EXPECT_FALSE(a.t.toucher(Qt::Key_Escape)); // back belongs to the system now
    a.t.avancer(200ms);
    EXPECT_EQ(a.t.parTexte("Vraiment ?"), nullptr);
    EXPECT_TRUE(a.t.erreurs.empty());
}

TEST(ApplicationMoteur, ASheetIsDismissedByItsScrimOrClosedWithAChoice) {
    Appli a;
    a.seConnecter();
    a.t.taper(a.t.parTexte("Options"));
    ASSERT_TRUE(a.affiche("Espèces")); // no transition: shown at once
    a.t.taper(Decalage{400, 480});     // on the sheet, off its button
    EXPECT_EQ(a.t.routes().size(), 1u);
    a.t.taper(Decalage{600, 100}); // on the scrim
    EXPECT_TRUE(a.t.routes().empty());
    EXPECT_TRUE(a.affiche("Option : aucune"));
    EXPECT_FALSE(a.affiche("Espèces"));

    a.t.taper(a.t.parTexte("Options"));
    a.t.taper(a.t.parTexte("Espèces"));
    EXPECT_TRUE(a.affiche("Option : especes"));
    EXPECT_TRUE(a.t.erreurs.empty());
}

TEST(ApplicationMoteur, AToastShowsAboveTheDialogThatAnnouncedIt) {
    Appli a;
    a.seConnecter();
    a.t.taper(a.t.parTexte("Payer"));
    a.t.avancer(200ms);
    EXPECT_EQ(a.t.pixelLogique(400, 170), QColor::fromRgba(carteDialogue.argb));

    a.t.taper(a.t.parTexte("Annoncer"));
    ASSERT_TRUE(a.affiche("Ticket envoyé"));
    EXPECT_EQ(a.t.pixelLogique(250, 170), QColor::fromRgba(vertAnnonce.argb)); // over the dialog's card

    a.t.avancer(4s);
    EXPECT_FALSE(a.affiche("Ticket envoyé"));
    EXPECT_EQ(a.t.pixelLogique(400, 170), QColor::fromRgba(carteDialogue.argb));
    EXPECT_EQ(a.t.routes().size(), 1u);
    EXPECT_TRUE(a.t.erreurs.empty());
}

TEST(ApplicationMoteur, OneTableIsReadAgainAfterItsInvalidation) {
    Appli a;
    a.seConnecter();
    EXPECT_TRUE(a.affiche("Table 1 : libre"));
    EXPECT_TRUE(a.affiche("Table 2 : libre"));
    EXPECT_EQ(serveur.lectures, 2);

    serveur.etats = {{1, "servie"}, {2, "à encaisser"}};
    a.t.taper(a.t.parTexte("Relire la table 2"));
    EXPECT_TRUE(a.affiche("Table 2 : à encaisser"));
    EXPECT_TRUE(a.affiche("Table 1 : libre")); // not invalidated: not read again
    EXPECT_EQ(serveur.lectures, 3);
    EXPECT_TRUE(a.t.erreurs.empty());
}

TEST(ApplicationMoteur, ThePageClockStopsWhenThePageGoes) {
    Appli a;
    a.seConnecter();
    a.t.avancer(3s);
    EXPECT_EQ(secondesOuverte, 3);
    EXPECT_TRUE(a.affiche("Ouverte depuis 3 s"));

    a.t.taper(a.t.parTexte("Quitter"));
    ASSERT_EQ(a.routeur.emplacement(), "/connexion");
    a.t.avancer(10s);
    EXPECT_EQ(secondesOuverte, 3);
    EXPECT_EQ(a.t.horloge().enAttente(), 0u); // and nothing was left waiting
    EXPECT_TRUE(a.t.erreurs.empty());
}

} // namespace
