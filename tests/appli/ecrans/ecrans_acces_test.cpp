// The access screens on their own, with actions the test controls: the pairing form's local checks
// and busy state, the member list's layout by width, the locked mode, and answers that arrive late.
#include "ecrans/ecran_connexion.h"
#include "ecrans/ecran_lier.h"
#include "ecrans/ecrans_demarrage.h"

#include "moteur/elements/semantique.h"
#include "moteur/essai/evenements_accessibles.h"
#include "moteur/essai/testeur.h"
#include "moteur/texte/polices.h"

#include <QAccessible>
#include <QCoro/QCoroTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace moteur;
using namespace std::chrono_literals;

namespace {

void polices() {
    ASSERT_TRUE(Polices::enregistrer(Polices::dossierConstruction()));
}

// An answer the test gives when it wants: the action waits on it.
struct Reponse {
    bool demande = false;
    bool donnee = false;
    bool lever = false;
    std::optional<std::string> valeur;
    QCoro::Task<std::optional<std::string>> attendre() {
        demande = true;
        while (!donnee) {
            QTimer t;
            t.start(1);
            co_await t;
        }
        if (lever) throw std::runtime_error("réponse sans jeton");
        co_return valeur;
    }
    void donner(std::optional<std::string> v) {
        valeur = std::move(v);
        donnee = true;
    }
};

// Lets the network and Qt timers run while virtual time moves on (animations end).
bool attendreQue(Testeur& t, const std::function<bool()>& c) {
    for (int i = 0; i < 1000 && !c(); ++i) {
        {
            QEventLoop boucle;
            QTimer::singleShot(5, &boucle, &QEventLoop::quit);
            boucle.exec();
        }
        t.avancer(std::chrono::milliseconds(20));
    }
    return c();
}

QCoro::Task<> rien() {
    co_return;
}

Membre membreEcransAcces(std::string id, std::string nom, std::string role) {
    return Membre(Json{{"id", id}, {"nom_affiche", nom}, {"role", role}});
}

} // namespace

TEST(EcranLier, CodeRefuseSurPlacePuisOccupeJusquALaReponse) {
    polices();
    Testeur t({800, 900});
    Reponse reponse;
    std::vector<std::tuple<std::string, std::string, bool>> appels;
    int patron = 0;
    auto monter = [&](Cle cle) {
        t.monter(cree<EcranLier>(
            [&](std::string code, std::string nom, bool leger) {
                appels.emplace_back(code, nom, leger);
                return reponse.attendre();
            },
            [&]() -> QCoro::Task<> {
                ++patron;
                co_return;
            },
            "", cle));
    };

    // Five digits: refused on the device. The field keeps digits only, and at most six.
    monter("cinq");
    t.entrerTexte(t.parCle("code"), "12a345");
    EXPECT_EQ(t.texteDe(t.parCle("code")), "12345");
    t.taper(t.parCle("lier"));
    ASSERT_NE(t.parTexte("Le code a 6 chiffres."), nullptr);
    EXPECT_TRUE(appels.empty());
    monter("sept");
    t.entrerTexte(t.parCle("code"), "1234567");
    EXPECT_EQ(t.texteDe(t.parCle("code")), "123456");

    t.entrerTexte(t.parCle("nom"), "  Caisse du bar  ");
    // The light mode box is read as the text beside it says, with its state.
    auto caseLeger = [&] { return t.semantique().parNom("Mode léger"); };
    ASSERT_NE(caseLeger(), nullptr);
    EXPECT_EQ(caseLeger()->infos().role, RoleSemantique::caseACocher);
    EXPECT_EQ(caseLeger()->infos().coche, false);
    t.taper(t.parCle("leger"));
    EXPECT_EQ(caseLeger()->infos().coche, true);
    t.taper(t.parCle("lier"));
    ASSERT_EQ(appels.size(), 1u);
    EXPECT_EQ(appels[0], std::make_tuple(std::string("123456"), std::string("Caisse du bar"), true));
    // Busy: the error is gone, both buttons are disabled, a second press sends nothing.
    ASSERT_NE(t.parTexte("Liaison…"), nullptr);
    t.taper(t.parCle("lier"));
    t.taper(t.parCle("patron"));
    EXPECT_EQ(appels.size(), 1u);
    EXPECT_EQ(patron, 0);

    reponse.donner("Code expiré ou déjà utilisé. Demandez-en un nouveau dans l’espace patron.");
    ASSERT_TRUE(attendreQue(t, [&] {
        return t.parTexte("Code expiré ou déjà utilisé. Demandez-en un nouveau dans l’espace patron.");
    }));
    ASSERT_NE(t.parTexte("Lier cet appareil"), nullptr);
    t.taper(t.parCle("patron"));
    EXPECT_EQ(patron, 1);
    EXPECT_TRUE(t.erreurs.empty());
}

// Enter in either field pairs as the button does, through the same guard: one request only.
TEST(EcranLier, EntreeEtBoutonPassentParLaMemeGarde) {
    polices();
    Testeur t({800, 900});
    Reponse reponse;
    int appels = 0;
    t.monter(cree<EcranLier>(
        [&](std::string, std::string, bool) {
            ++appels;
            return reponse.attendre();
        },
        rien));
    t.entrerTexte(t.parCle("code"), "123456");
    t.toucher(Qt::Key_Return);
    EXPECT_EQ(appels, 1);
    t.toucher(Qt::Key_Return);
    t.taper(t.parCle("lier"));
    t.entrerTexte(t.parCle("nom"), "Bar");
    t.toucher(Qt::Key_Return);
    EXPECT_EQ(appels, 1);
    const std::string expire = "Code expiré ou déjà utilisé. Demandez-en un nouveau dans l’espace patron.";
    reponse.donner(expire);
    ASSERT_TRUE(attendreQue(t, [&] { return t.parTexte(expire) != nullptr; }));
    EXPECT_EQ(t.parTexte("Liaison…"), nullptr);
    t.entrerTexte(t.parCle("code"), "654321");
    t.toucher(Qt::Key_Return);
    EXPECT_EQ(appels, 2); // answered at once this time
    ASSERT_TRUE(attendreQue(t, [&] { return t.parTexte("Liaison…") == nullptr; }));
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(EcranLier, UnEchecQuiLeveLibereLeBouton) {
    polices();
    Testeur t({800, 900});
    Reponse reponse;
    reponse.lever = true;
    t.monter(cree<EcranLier>([&](std::string, std::string, bool) { return reponse.attendre(); }, rien));
    t.entrerTexte(t.parCle("code"), "123456");
    t.taper(t.parCle("lier"));
    ASSERT_TRUE(reponse.demande);
    reponse.donner(std::nullopt);
    ASSERT_TRUE(attendreQue(t, [&] { return t.parTexte("Une erreur est survenue.") != nullptr; }));
    EXPECT_EQ(t.parTexte("Liaison…"), nullptr);
    EXPECT_TRUE(t.erreurs.empty());
}

// A device that forgot its pairing on its own says why until the staff try a code.
TEST(EcranLier, LaRaisonDeLOubliResteAfficheeJusquAuPremierEssai) {
    polices();
    Testeur t({800, 900});
    Reponse reponse;
    const std::string raison = "La liaison enregistrée sur cet appareil est illisible.";
    t.monter(cree<EcranLier>([&](std::string, std::string, bool) { return reponse.attendre(); }, rien, raison));
    ASSERT_NE(t.parTexte(raison), nullptr);
    t.entrerTexte(t.parCle("code"), "123456");
    t.taper(t.parCle("lier"));
    EXPECT_EQ(t.parTexte(raison), nullptr);
    reponse.donner(std::nullopt);
    attendreQue(t, [&] { return t.parTexte("Liaison…") == nullptr; });
    EXPECT_EQ(t.parTexte(raison), nullptr);
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(EcranConnexion, TuilesParLargeurEtListeVide) {
    polices();
    const std::vector<Membre> membres{membreEcransAcces("m1", "Awa", "caissier"), membreEcransAcces("m2", "Koffi", "serveur"),
                                      membreEcransAcces("m3", "Chantal", "gerant")};
    auto ecran = [&](std::vector<Membre> m) {
        return cree<EcranConnexion>("Chez Tantie", "Caisse 1", std::move(m), std::nullopt,
                                    [](Membre, std::string) -> QCoro::Task<std::optional<std::string>> {
                                        co_return std::nullopt;
                                    },
                                    rien);
    };
    for (auto [largeur, parRangee] : {std::pair{639.0, 2}, std::pair{640.0, 3}}) {
        Testeur t({largeur, 900});
        t.monter(ecran(membres));
        const Rect awa = t.rectDe(t.parCle("m1")), koffi = t.rectDe(t.parCle("m2")),
                   chantal = t.rectDe(t.parCle("m3"));
        EXPECT_EQ(koffi.haut(), awa.haut()) << largeur;
        EXPECT_EQ(chantal.haut() == awa.haut(), parRangee == 3) << largeur;
        EXPECT_NEAR(koffi.gauche() - awa.droite(), 12, 0.01) << largeur;
        EXPECT_GE(awa.hauteur, 96);
        ASSERT_NE(t.parTexte("Caissier"), nullptr);
        ASSERT_NE(t.parTexte("Gérant"), nullptr);
    }
    Testeur t({800, 600});
    t.monter(ecran({}));
    EXPECT_NE(t.parTexte("Aucun membre avec un code PIN pour cet appareil. Le patron les ajoute dans son espace."),
              nullptr);
    EXPECT_EQ(t.parType<_Tuile>(), nullptr);
}

// Two identical wrong codes answered at once (before a frame passes): each one empties the pad, and
// the digit keys work for the third try.
TEST(EcranConnexion, ChaqueCodeRefuseVideLePave) {
    polices();
    Testeur t({800, 900});
    std::vector<std::string> codes;
    const Membre awa = membreEcransAcces("m1", "Awa", "caissier");
    t.monter(cree<EcranConnexion>(
        "Chez Tantie", "Caisse 1", std::vector<Membre>{awa}, awa,
        [&](Membre m, std::string code) -> QCoro::Task<std::optional<std::string>> {
            codes.push_back(m.id() + ":" + code);
            co_return std::string("Code incorrect.");
        },
        rien, Cle("refus")));
    for (const char* code : {"1234", "1234", "5678"}) {
        for (char c : std::string(code))
            t.taper(t.parCle(std::string(1, c)));
        t.avancer(100ms);
        ASSERT_NE(t.parTexte("Code incorrect."), nullptr);
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"m1:1234", "m1:1234", "m1:5678"}));
    EXPECT_TRUE(t.erreurs.empty());
}

TEST(EcranConnexion, ModeVerrouilleEtReponseTardive) {
    polices();
    Testeur t({800, 900});
    Reponse reponse;
    std::vector<std::string> codes;
    int deconnexions = 0;
    const Membre awa = membreEcransAcces("m1", "Awa", "caissier");
    auto monter = [&](std::optional<Membre> verrouille) {
        t.monter(cree<EcranConnexion>(
            "Chez Tantie", "Caisse 1", std::vector<Membre>{awa, membreEcransAcces("m3", "Chantal", "gerant")}, verrouille,
            [&](Membre m, std::string code) {
                codes.push_back(m.id() + ":" + code);
                return reponse.attendre();
            },
            [&]() -> QCoro::Task<> {
                ++deconnexions;
                co_return;
            },
            Cle(verrouille ? "verrouille" : "ouvert")));
    };
    // Locked: straight at the code of the member, with the pill and "Changer de personne".
    monter(awa);
    ASSERT_NE(t.parTexte("Écran verrouillé"), nullptr);
    ASSERT_NE(t.parTexte("Bonjour Awa"), nullptr);
    for (char c : std::string("1234"))
        t.taper(t.parCle(std::string(1, c)));
    t.avancer(100ms);
    EXPECT_EQ(codes, std::vector<std::string>{"m1:1234"});
    reponse.donner("Code incorrect.");
    ASSERT_TRUE(attendreQue(t, [&] { return t.parTexte("Code incorrect.") != nullptr; }));

    t.taper(t.parTexte("Changer de personne"));
    EXPECT_EQ(deconnexions, 1);
    ASSERT_NE(t.parTexte("Qui êtes-vous ?"), nullptr);

    // Unlocked list: a tile leads to the code; "Ce n’est pas moi" goes back without signing out.
    monter(std::nullopt);
    t.taper(t.parCle("m3"));
    t.avancer(200ms);
    ASSERT_NE(t.parTexte("Bonjour Chantal"), nullptr);
    t.taper(t.parTexte("Ce n’est pas moi"));
    EXPECT_EQ(deconnexions, 1);
    ASSERT_NE(t.parTexte("Qui êtes-vous ?"), nullptr);

    // An answer that arrives after the screen was left changes nothing and reaches no error hook.
    Reponse tardive;
    t.monter(cree<EcranConnexion>(
        "Chez Tantie", "Caisse 1", std::vector<Membre>{awa}, awa,
        [&](Membre, std::string) { return tardive.attendre(); }, rien, Cle("tardif")));
    for (char c : std::string("9999"))
        t.taper(t.parCle(std::string(1, c)));
    t.avancer(100ms);
    ASSERT_TRUE(tardive.demande);
    t.monter(cree<EcranErreur>("Connexion impossible. Vérifiez le réseau et réessayez.", [] {}));
    tardive.donner("Code incorrect.");
    for (int i = 0; i < 20; ++i) {
        {
            QEventLoop boucle;
            QTimer::singleShot(5, &boucle, &QEventLoop::quit);
            boucle.exec();
        }
        t.avancer(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(t.parTexte("Code incorrect."), nullptr);
    EXPECT_TRUE(t.erreurs.empty());
}

// What a screen reader reads at sign-in, through Qt's accessibility interfaces, pressed as an
// assistive tool presses: each member a button, the pad's keys buttons, the typed count read out as
// "n sur 4" and never the digits, and the way back a button.
TEST(EcranConnexion, CeQuUnLecteurDEcranEnLit) {
    polices();
    Testeur t({800, 900});
    std::vector<std::string> codes;
    t.monter(cree<EcranConnexion>(
        "Chez Tantie", "Caisse 1",
        std::vector<Membre>{membreEcransAcces("m1", "Awa", "caissier"),
                            membreEcransAcces("m2", "Koffi", "serveur")},
        std::nullopt,
        [&](Membre m, std::string code) -> QCoro::Task<std::optional<std::string>> {
            codes.push_back(m.id() + ":" + code);
            co_return std::string("Code incorrect.");
        },
        rien));
    auto fenetre = [&] { return fenetreAccessible(t.accessibilite()); };
    auto appuyer = [&](const QString& nom) {
        QAccessibleInterface* i = interfaceNommee(fenetre(), nom);
        ASSERT_NE(i, nullptr) << nom.toStdString();
        EXPECT_EQ(i->role(), QAccessible::Button) << nom.toStdString();
        i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        t.pomper();
    };
    EvenementsAccessibles ev;
    ASSERT_NE(interfaceNommee(fenetre(), "Koffi"), nullptr);
    appuyer("Awa");
    QAccessibleInterface* points = interfaceNommee(fenetre(), "Code à 4 chiffres");
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->text(QAccessible::Value), "0 sur 4");
    for (const char* chiffre : {"7", "3", "9"})
        appuyer(chiffre);
    EXPECT_EQ(interfaceNommee(fenetre(), "Code à 4 chiffres")->text(QAccessible::Value), "3 sur 4");
    EXPECT_GE(ev.compter(QAccessible::Alert, "Code à 4 chiffres"), 3) << "each digit is announced";
    EXPECT_FALSE(ev.contient("739")) << "never the digits typed";
    appuyer("Effacer le dernier chiffre");
    EXPECT_EQ(interfaceNommee(fenetre(), "Code à 4 chiffres")->text(QAccessible::Value), "2 sur 4");
    EXPECT_TRUE(codes.empty());

    appuyer("Ce n’est pas moi");
    EXPECT_NE(interfaceNommee(fenetre(), "Koffi"), nullptr);
    EXPECT_EQ(interfaceNommee(fenetre(), "Code à 4 chiffres"), nullptr);
    EXPECT_TRUE(t.erreurs.empty());
}

// The relay box's screen and the error screen: their column is centred at most its width and, in a
// narrow window, keeps 16 px from either edge.
TEST(EcransDemarrage, LaColonneGardeSesMargesDansUneFenetreEtroite) {
    polices();
    const std::string phrase = "« Caisse 1 » est lié comme boîtier relais de Chez Tantie.";
    const std::string note = "Le boîtier se met en service depuis sa propre page, sur le Wi-Fi du restaurant. Cet "
                             "écran n’a rien à faire : liez-le plutôt comme caisse, téléphone ou écran cuisine.";
    const std::string erreur = "Connexion impossible. Vérifiez le réseau et réessayez.";
    struct Cas {
        double largeur;
        bool relais;
        double gauche; // of the column's texts
    };
    for (const Cas c : {Cas{320, true, 16}, Cas{540, true, 16}, Cas{1280, true, 384}, Cas{320, false, 16},
                        Cas{410, false, 16}, Cas{1280, false, 448}}) {
        SCOPED_TRACE(std::to_string(int(c.largeur)) + (c.relais ? " relais" : " erreur"));
        Testeur t({c.largeur, 700});
        if (c.relais)
            t.monter(cree<EcranRelais>("Caisse 1", "Chez Tantie", [] {}));
        else
            t.monter(cree<EcranErreur>(erreur, [] {}));
        t.pomper();
        const std::vector<std::string> textes =
            c.relais ? std::vector<std::string>{"Boîtier relais", phrase, note} : std::vector<std::string>{erreur};
        for (const std::string& texte : textes) {
            const Noeud* n = t.parTexte(texte);
            ASSERT_NE(n, nullptr) << texte;
            const Rect r = t.rectDe(n);
            EXPECT_DOUBLE_EQ(r.x, c.gauche) << texte;
            EXPECT_DOUBLE_EQ(r.x + r.largeur, c.largeur - c.gauche) << texte;
        }
        EXPECT_TRUE(t.erreurs.empty());
    }
}
