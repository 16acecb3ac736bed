// The devices page against the demo venue: a pairing code asked here pairs a second device of that
// type, which then shows in the list and can be removed (it is refused afterwards); the code's
// countdown.
#include "commun/parcours.h"
#include "../page_essai.h"

#include "noyau/cle_appareil.h"
#include "noyau/format.h"
#include "noyau/erreur_api.h"
#include "patron/equipe/page_appareils.h"
#include "etat/annonces.h"
#include "ui/bouton.h"

#include <QCoro/QCoroTask>

using namespace essai_patron;
using namespace moteur;
using essai::Script;
using namespace std::chrono_literals;

namespace {

// Checks the page's pure helpers: the countdown text for a code's expiry, the install page derived
// from a server address, and the label of a device type.
TEST(Appareils, CompteAReboursEtAdresses) {
    // The reference "now" is 14 December 2026 at 10:00 UTC, the same instant as the expiry below.
    const auto t0 = std::chrono::sys_days{std::chrono::December / 14 / 2026} + 10h;
    // The expiry is written with a +01:00 offset, so compteARebours has to turn it into an
    // absolute instant before comparing; reading it as a local time would be an hour off.
    const std::string fin = "2026-12-14T11:00:00+01:00"; // 10:00 UTC
    // Each pair is an offset from the expiry and the expected text, and a negative offset means
    // time remains. For example, -545 s is 9 min 5 s, shown with two-digit seconds as "9 min 05
    // s".
    const std::pair<std::chrono::system_clock::duration, std::optional<std::string>> cas[] = {
        {-545s, "Valable encore 9 min 05 s"},
        {-59s, "Valable encore 0 min 59 s"},
        {-60s, "Valable encore 1 min 00 s"},
        {-999ms, "Code expiré"}, // less than a whole second left
        {0s, "Code expiré"},
        {5s, "Code expiré"},
    };
    // The -999 ms case shows the time left is counted in whole seconds, so less than one second
    // already reads as expired.
    for (const auto& [decalage, attendu] : cas) EXPECT_EQ(appareils::compteARebours(fin, t0 + decalage), attendu);
    // An empty or unparsable expiry gives no countdown at all, not an expiry text.
    EXPECT_EQ(appareils::compteARebours("", t0), std::nullopt);
    EXPECT_EQ(appareils::compteARebours("bientôt", t0), std::nullopt);

    // The first case drops the leading label of the host before appending "/appli", while an IP
    // address with a port keeps its host and only gets the path.
    EXPECT_EQ(appareils::pageInstallation("https://pro.brasto.bj"), "https://brasto.bj/appli");
    EXPECT_EQ(appareils::pageInstallation("https://127.0.0.1:48511"), "https://127.0.0.1:48511/appli");
    // A known type maps to its French label, and an unknown type comes back unchanged.
    EXPECT_EQ(appareils::libelleType("cuisine"), "Écran cuisine");
    EXPECT_EQ(appareils::libelleType("borne"), "borne");
}

// Fixture on a wide, tall screen that adds a helper acting as a separate device talking to the
// same fake server.
class PageDesAppareils : public PageEssai {
protected:
    PageDesAppareils() : PageEssai({1280, 1400}) {}
    // A device pairs with a code as a new device's pairing screen does: the answer's status.
    int lier(const std::string& code) {
        // A separate Api is pointed at the fake server with its certificate roots and is given no
        // device token, so the call goes out as an unpaired device's would.
        Api api(b.serveur.url(), nullptr, b.serveur.racines());
        // -1 means "no answer yet". The coroutine overwrites it with 200, the ErreurApi status, or
        // 0 for any other exception.
        int statut = -1;
        // A fresh key is made on each call, so every pairing attempt presents a different public
        // key.
        const std::string cle = CleAppareil::creer().publiqueSpki();
        // Code and key are copied into the coroutine's parameters. The lambda captures nothing,
        // and api and statut are references to locals of this method that stay alive while
        // attendreQue below waits.
        b.conteneur->lancer([](Api& api, std::string code, std::string cle, int& statut) -> QCoro::Task<> {
            try {
                auto tache = api.appeler("POST", "/appareils/lier",
                                         Json{{"code", code}, {"cle_publique", cle}, {"nom", "Téléphone de Koffi"}});
                // A refusal reaches the coroutine as an ErreurApi thrown at this co_await, and its
                // statut is kept.
                co_await std::move(tache);
                statut = 200;
            } catch (const ErreurApi& e) {
                statut = e.statut;
            } catch (...) {
                statut = 0;
            }
        }(api, code, cle, statut));
        // The wait's own result is ignored, so if it ends before an answer the method returns -1.
        b.attendreQue([&] { return statut != -1; });
        return statut;
    }
};

// Full pairing flow: ask for a code, pair a device with it, see it listed, then remove it after a
// confirmation.
TEST_F(PageDesAppareils, UnCodeLieUnAppareilQuiSeRetire) {
    b.monter(cree<PageAppareils>());
    // The demo venue starts with no paired device.
    ASSERT_TRUE(voit("Aucun appareil lié"));
    // Either form of the install prompt is accepted.
    EXPECT_TRUE(b.t.parTexte("Ouvrir brasto.bj/appli") || b.t.parCle("installer"));

    taper("lier-appareil");
    ASSERT_TRUE(voit("Lier un appareil"));
    EXPECT_TRUE(b.t.parTexte("Ouvrez Brasto sur l’appareil, puis tapez ce code."));
    // Choosing the relay type switches the instructions to the box's local page.
    taper("type:relais");
    EXPECT_TRUE(b.t.parTexte("Sur un téléphone connecté au Wi-Fi du restaurant, ouvrez https://boitier.brasto.local (la "
                             "page du boîtier), puis tapez ce code."));
    taper("type:telephone");
    // presser calls the handler directly. Right after, the button has no handler while the code
    // request runs.
    presser("afficher-code");
    EXPECT_FALSE(dynamic_cast<const Bouton&>(b.t.parCle("afficher-code")->element()).onTap); // busy
    // Pumps the UI on each poll until the code node appears.
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return b.t.parCle("code-liaison") != nullptr;
    }));
    // Exactly one request, whose body carries only the chosen type.
    const auto demandes = b.serveur.requetes("POST", "/v1/patron/etab-essai/appareils/code");
    ASSERT_EQ(demandes.size(), 1u);
    EXPECT_EQ(demandes[0].json(), (Json{{"type", "telephone"}}));
    std::string code;
    // The code is read from the codes the fake server has issued, keeping the one issued for the
    // telephone type. If there are several, the last match wins.
    for (const auto& [c, type] : b.serveur.codesLiaison())
        if (type == "telephone") code = c;
    // Codes are six characters, and the screen must show that same code.
    ASSERT_EQ(code.size(), 6u);
    EXPECT_TRUE(b.t.parTexte(code));
    EXPECT_TRUE(b.t.parTexte("Le code ne sert qu’une fois. Ne le donnez à personne d’autre."));
    ASSERT_TRUE(b.t.parCle("compte-a-rebours"));
    // rfind at position 0 is a prefix test: the countdown text starts with "Valable encore ".
    EXPECT_EQ(b.t.parCle("compte-a-rebours")->element().texteAffiche().value_or("").rfind("Valable encore ", 0), 0u);

    // The second device pairs with it; the list shows it once the sheet is closed.
    EXPECT_EQ(lier(code), 200);
    // The same code used a second time is refused with 410, so a code pairs only one device.
    EXPECT_EQ(lier(code), 410);
    // Closing the sheet makes the page read the list again, which then shows the new device.
    taper("fini");
    ASSERT_TRUE(voit("Appareils liés (1)"));
    EXPECT_TRUE(b.t.parTexte("Téléphone de Koffi"));

    // Removal asks first; cancelled, nothing is sent.
    Noeud* retirer = b.t.trouver([](Noeud& n) { return n.element().cle().texte().rfind("retirer:", 0) == 0; });
    // The remove button is found by its key prefix "retirer:"; the rest of the key is the device
    // id.
    ASSERT_TRUE(retirer);
    const std::string cleRetirer = retirer->element().cle().texte();
    // The first press only opens a confirmation naming the device.
    presser(cleRetirer);
    ASSERT_TRUE(voit("« Téléphone de Koffi » ne pourra plus rien envoyer. À faire s’il est perdu, volé ou remplacé."));
    // Going back dismisses the confirmation, and nothing must be sent.
    b.t.revenir();
    b.t.pomper();
    // Pressing again and confirming sends the removal.
    presser(cleRetirer);
    ASSERT_TRUE(voit("Retirer l’appareil"));
    b.t.taper(b.t.parTexte("Retirer l’appareil"));
    ASSERT_TRUE(dernierToast("Appareil retiré.")) << derniere();
    // substr(8) drops the eight characters of "retirer:" to get the id used in the path.
    ASSERT_EQ(b.serveur.requetes("POST", "/v1/patron/etab-essai/appareils/" + cleRetirer.substr(8) + "/retirer").size(), 1u);
    // The removed device moves to its own section with its name and type label, and the paired
    // list is empty again.
    ASSERT_TRUE(voit("Appareils retirés"));
    EXPECT_TRUE(b.t.parTexte("Téléphone de Koffi · Téléphone d’équipe"));
    EXPECT_TRUE(b.t.parTexte("Aucun appareil lié"));
}

// Row texts built from a scripted list with missing, empty and removed entries.
TEST_F(PageDesAppareils, LignesDesAppareils) {
    // Sync times are set against the real clock. 20 s ago reads "à l’instant", and 5 min 10 s ago
    // reads "il y a 5 min", so minutes are truncated.
    const std::string ilYa20s = essai::iso8601(std::chrono::system_clock::now() - 20s);
    const std::string ilYa5min = essai::iso8601(std::chrono::system_clock::now() - 5min - 10s);
    // The first id contains a slash to check path encoding below. The relay has an empty local
    // address, and the last device is removed.
    b.serveur.scripter(
        "GET", "/v1/patron/etab-essai/appareils",
        Script::json(200, Json::array({Json{{"id", "a/1"}, {"nom", "Caisse 1"}, {"type", "caisse"}, {"statut", "lie"},
                                            {"derniere_synchro", ilYa20s}},
                                       Json{{"id", "a2"}, {"nom", "Cuisine"}, {"type", "cuisine"}, {"statut", "lie"}},
                                       Json{{"id", "a3"}, {"nom", "Boîtier"}, {"type", "relais"}, {"statut", "lie"},
                                            {"derniere_synchro", ilYa5min}, {"adresse_locale", ""}},
                                       Json{{"id", "a4"}, {"nom", "Borne"}, {"type", "borne"}, {"statut", "retire"}}})));
    b.monter(cree<PageAppareils>());
    // Only entries with statut "lie" are counted, so three of the four.
    ASSERT_TRUE(voit("Appareils liés (3)"));
    EXPECT_TRUE(b.t.parTexte("Caisse · dernière synchro à l’instant"));
    EXPECT_TRUE(b.t.parTexte("Écran cuisine"));
    EXPECT_TRUE(b.t.parTexte("Boîtier relais (service sans internet) · dernière synchro il y a 5 min"));
    // The relay has no online field, so it reads offline. Its empty local address adds no Wi-Fi
    // line.
    EXPECT_TRUE(b.t.parTexte("Hors ligne")); // no "en_ligne"
    EXPECT_FALSE(b.t.trouver([](Noeud& n) {
        const auto t = n.element().texteAffiche();
        return t && t->rfind("Sur le Wi-Fi du restaurant", 0) == 0;
    }));
    // The removed kiosk shows its raw type next to its name, since libelleType returns unknown
    // types unchanged.
    EXPECT_TRUE(b.t.parTexte("Borne · borne"));

    // With a paired relay box, the other types name the application and the box.
    taper("lier-appareil");
    // Because a relay box is already paired, the pairing instructions for the other types change.
    ASSERT_TRUE(voit("Sur l’appareil connecté au Wi-Fi du restaurant, ouvrez l’appli Brasto (ou "
                     "https://boitier.brasto.local), puis tapez ce code."));

    // A removal that fails: the server's message; the id travels as one segment.
    b.t.revenir();
    b.t.pomper();
    // The slash in "a/1" is percent-encoded as %2F, so the id stays one path segment. The refusal
    // is scripted on that encoded path.
    b.serveur.scripter("POST", "/v1/patron/etab-essai/appareils/a%2F1/retirer",
                       Script::erreur(409, "occupe", "Cette caisse a une journée ouverte."));
    presser("retirer:a/1");
    ASSERT_TRUE(voit("Retirer l’appareil"));
    b.t.taper(b.t.parTexte("Retirer l’appareil"));
    // A 409 refusal shows the server's message as the toast.
    ASSERT_TRUE(dernierToast("Cette caisse a une journée ouverte.")) << derniere();
    EXPECT_EQ(b.serveur.requetes("POST", "/v1/patron/etab-essai/appareils/a%2F1/retirer").size(), 1u);
}

// The code's answer: an expiry already past, then none at all; a closed sheet starts no timer.
TEST_F(PageDesAppareils, CodeExpireOuSansExpiration) {
    b.monter(cree<PageAppareils>());
    ASSERT_TRUE(voit("Aucun appareil lié"));
    const std::string chemin = "/v1/patron/etab-essai/appareils/code";
    // Three answers to the code endpoint, used in order: an expiry already past, no expiry field,
    // then a 429 refusal delayed by 300 ms.
    b.serveur.enchainer("POST", chemin,
                        {Script::json(200, Json{{"code", "123456"}, {"expire_le", "2020-01-01T00:00:00Z"}}),
                         Script::json(200, Json{{"code", "654321"}}),
                         Script::erreur(429, "trop", "Trop de codes demandés.").retarderTete(300ms)});
    taper("lier-appareil");
    presser("afficher-code");
    ASSERT_TRUE(voit("123456"));
    // A past expiry reads "Code expiré" as soon as the code is shown.
    EXPECT_TRUE(b.t.parTexte("Code expiré"));
    taper("fini");
    taper("lier-appareil");
    presser("afficher-code");
    ASSERT_TRUE(voit("654321"));
    // Without an expiry field, no countdown node is built at all.
    EXPECT_FALSE(b.t.parCle("compte-a-rebours"));
    taper("fini");

    // Closed while the request runs: its failure still tells.
    taper("lier-appareil");
    presser("afficher-code");
    // The sheet is closed before the delayed refusal arrives.
    b.t.revenir();
    ASSERT_TRUE(dernierToast("Trop de codes demandés.")) << derniere();
    EXPECT_FALSE(b.t.parCle("code-liaison"));
}

// Screenshots of the list and of the code sheet at two widths, with two paired devices seeded.
GALERIE_F(PageDesAppareils, Galerie) {
    b.serveur.ajouterAppareil("app-caisse", "caisse", "cle");
    b.serveur.ajouterAppareil("app-relais", "relais", "cle");
    // Each pass sets the geometry, mounts the page again, saves the list, then opens the code
    // sheet and saves it too.
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 1000}}, std::pair{"etroite", Taille{390, 1300}}}) {
        b.t.definirGeometrie(taille, 1);
        b.monter(cree<PageAppareils>());
        ASSERT_TRUE(voit("Appareils liés (2)"));
        b.t.enregistrerPng(dossierGalerie() + "/patron-appareils-" + nom + ".png");
        taper("lier-appareil");
        presser("afficher-code");
        ASSERT_TRUE(b.attendreQue([&] {
            b.t.pomper();
            return b.t.parCle("code-liaison") != nullptr;
        }));
        b.t.enregistrerPng(dossierGalerie() + "/patron-appareils-code-" + nom + ".png");
        // Closing the sheet lets the next pass start from the list.
        taper("fini");
    }
}

} // namespace
