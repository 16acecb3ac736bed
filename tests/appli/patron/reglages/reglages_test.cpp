// The venue settings: filled from the open venue (reals as integers, defaults), saved in one PATCH,
// the session loaded again; the logo's colours as a palette; no save while the logo uploads.
#include "commun/parcours.h"
#include "../patron_essai.h"

#include "noyau/lecture.h"
#include "patron/reglages/page_reglages.h"
#include "etat/annonces.h"
#include "ui/bouton.h"
#include "ui/rangees.h"

#include "moteur/saisie/controleur.h"

#include <QImage>

using namespace essai_patron;
using namespace moteur;
using namespace std::chrono_literals;
using essai::Script;

namespace {

// texteEntier writes an integral real without its decimals (25000.0 gives "25000", -3.0 gives
// "-3") and passes an integer or a string through as it stands, spaces included. A null, a
// non-integral real such as 1.5, a boolean or an absent key (passed as nullptr) all give the
// default. entierSaisi keeps only the digits.
TEST(Reglages, ValeursEntieresCouleursEtTuileDuLogo) {
    const Json v = Json::parse(R"({"a": 25000.0, "b": -3.0, "c": 12, "d": "1 500", "e": null, "f": 1.5, "g": true})");
    const std::pair<const char*, std::string> cas[] = {{"a", "25000"}, {"b", "-3"},   {"c", "12"}, {"d", "1 500"},
                                                       {"e", "déf"},   {"f", "déf"}, {"g", "déf"}, {"absent", "déf"}};
    // The key is streamed after each check so a failure names the case.
    for (const auto& [cle, attendu] : cas)
        EXPECT_EQ(reglages::texteEntier(v.contains(cle) ? &v[cle] : nullptr, "déf"), attendu) << cle;
    // An empty entry reads as 0, which is what an emptied field is saved as further down.
    EXPECT_EQ(reglages::entierSaisi(""), 0);
    EXPECT_EQ(reglages::entierSaisi("1 500 F"), 1500);
    EXPECT_EQ(reglages::entierSaisi("-1 500"), -1500);
    EXPECT_EQ(reglages::entierSaisi("15-00"), 1500); // a minus sign only counts before the digits
    // hex writes each component as two uppercase digits and drops the alpha: 0x0a, 0x05, 0x00 with
    // alpha 0x10 give "#0A0500".
    EXPECT_EQ(reglages::hex(QColor(0x1F, 0x4F, 0xD1)), "#1F4FD1");
    EXPECT_EQ(reglages::hex(QColor(0x0a, 0x05, 0x00, 0x10)), "#0A0500");
    // A logo tile needs all three keys as six-digit hex strings. Lowercase digits pass; a
    // five-digit value, a number or a missing key each refuse the tile.
    EXPECT_TRUE(reglages::tuileLogo(Json{{"principale", "#0f5d4e"}, {"fond", "#F4EEDF"}, {"accent", "#E8735A"}}));
    EXPECT_FALSE(reglages::tuileLogo(Json{{"principale", "#0F5D4"}, {"fond", "#F4EEDF"}, {"accent", "#E8735A"}}));
    EXPECT_FALSE(reglages::tuileLogo(Json{{"principale", "#0F5D4E"}, {"fond", 12}, {"accent", "#E8735A"}}));
    EXPECT_FALSE(reglages::tuileLogo(Json{{"principale", "#0F5D4E"}, {"fond", "#F4EEDF"}}));
}

// Each test starts from a session whose venue has a negative discrepancy threshold, a negative bar
// delay and one merchant number. Every toast text seen is recorded in vues, and the settings page
// is mounted and pumped once.
class PageDesReglages : public ::testing::Test {
protected:
    PageDesReglages() {
        // The venue is seeded before connecter so the opened session already carries these values.
        Json& etab = b.serveur.configuration()["etablissement"];
        etab["seuil_ecart_validation"] = -500.0;
        etab["retard_bar_min"] = -5;
        etab["numeros_marchands"] = Json::array({Json{{"operateur", "moov_money"}, {"numero", "96000001"}}});
        EXPECT_TRUE(b.connecter());
        // At each change of the announcements, the text of the front entry is appended, so
        // vues.back() is the latest text recorded.
        abonnement = b.annonces().ecouter([this, a = b.annonces()] {
            if (!a.liste().empty()) vues.push_back(a.liste().front()->texte);
        });
        b.monter(cree<PageReglages>());
        b.t.pomper();
    }
    // Each setting's field is found under the key "champ:" followed by the setting's name.
    std::string valeur(const std::string& cle) { return b.t.texteDe(b.t.parCle("champ:" + cle)); }
    // ASSERT_TRUE in a void helper ends only this helper when the key is missing; the test itself
    // goes on.
    void taper(const std::string& cle) {
        Noeud* n = b.t.parCle(cle);
        ASSERT_TRUE(n) << cle;
        b.t.taper(n);
        b.t.pomper();
    }
    // A button counts as active when its onTap is set; the node must exist and hold a Bouton, or
    // the cast throws.
    bool actif(const std::string& cle) {
        return static_cast<bool>(dynamic_cast<const Bouton&>(b.t.parCle(cle)->element()).onTap);
    }

    BancPatron b{{1280, 2400}};
    std::vector<std::string> vues;
    moteur::Abonnement abonnement;
};

TEST_F(PageDesReglages, RemplissageEtEnregistrement) {
    EXPECT_EQ(valeur("nom"), "Chez Essai");
    // The stored -500.0 is shown as the integer "-500".
    EXPECT_EQ(valeur("seuil_ecart_validation"), "-500");
    EXPECT_EQ(valeur("ardoise_plafond_defaut"), "25000");
    EXPECT_EQ(valeur("moov_money"), "96000001");
    EXPECT_TRUE(b.t.parTexte("Votre carte : chez-essai.menu.brasto.bj"));

    // A name of spaces only is refused here.
    b.t.entrerTexte(b.t.parCle("champ:nom"), "   ");
    // "enregistrer" is the save button at the top; "enregistrer-bas" is its twin at the bottom of
    // the page.
    taper("enregistrer");
    EXPECT_EQ(vues.back(), "Donnez le nom du lieu.");
    // The refused name sends nothing: no PATCH reached the server.
    EXPECT_TRUE(b.serveur.requetes("PATCH", "/v1/patron/etab-essai/reglages").empty());

    // The spaces around the name are trimmed in the body sent (checked on "nom" below).
    b.t.entrerTexte(b.t.parCle("champ:nom"), " Chez Essai Plage ");
    // The ceiling field is emptied and then erased once more, so it saves as 0, as entierSaisi("")
    // gives.
    b.t.entrerTexte(b.t.parCle("champ:ardoise_plafond_defaut"), "");
    b.t.toucher(Qt::Key_Backspace);
    // Filling mtn_momo and emptying moov_money leaves only mtn_momo, trimmed, in
    // numeros_marchands.
    b.t.entrerTexte(b.t.parCle("champ:mtn_momo"), " 97000002 ");
    b.t.entrerTexte(b.t.parCle("champ:moov_money"), "");
    b.t.toucher(Qt::Key_Backspace);
    taper("palette:lagune");
    taper("interrupteur:emporter_actif");
    taper("enregistrer-bas");
    // The save goes through the bottom button, and the test waits for the success toast.
    ASSERT_TRUE(b.attendreQue([&] { return !vues.empty() && vues.back() == "Réglages enregistrés."; }));
    const Json corps = b.serveur.requetes("PATCH", "/v1/patron/etab-essai/reglages").back().json();
    EXPECT_EQ(corps["nom"], "Chez Essai Plage");
    EXPECT_EQ(corps["ardoise_plafond_defaut"], 0);
    // Fields that were not typed in keep their stored value; the real -500.0 comes back as the
    // integer -500.
    EXPECT_EQ(corps["seuil_ecart_validation"], -500); // not typed in: sent back as stored
    EXPECT_EQ(corps["emporter_actif"], false);        // the seed had it on
    EXPECT_EQ(corps["palette"], (Json{{"nom", "lagune"}, {"principale", "#0F5D4E"}, {"fond", "#F4EEDF"}, {"accent", "#E8735A"}}));
    EXPECT_EQ(corps["numeros_marchands"], Json::array({Json{{"operateur", "mtn_momo"}, {"numero", "97000002"}}}));
    // Collecting the keys in iteration order checks that the body runs from nom to
    // numeros_marchands.
    std::vector<std::string> cles;
    for (const auto& [cle, v] : corps.items()) cles.push_back(cle);
    EXPECT_EQ(cles.front(), "nom");
    EXPECT_EQ(cles.back(), "numeros_marchands");
    // The session is loaded again: every owner page sees the new name.
    ASSERT_TRUE(b.attendreQue([&] {
        // The reload must have finished, with the session open again and its venue carrying the
        // new trimmed name.
        return std::holds_alternative<PatronOuvert>(b.etat()) && lecture::texte(b.ouvert().etab(), "nom") == "Chez Essai Plage";
    }));
    // Once the save and the reload are over, the top button can save again.
    EXPECT_TRUE(actif("enregistrer"));
}

// A whole-number setting keeps its sign. The threshold of a cash discrepancy takes a minus sign
// typed first; a delay refuses it, yet a negative delay stored before is saved with its sign.
TEST_F(PageDesReglages, UnReglageNegatifGardeSonSigne) {
    // The stored -5 is shown with its sign.
    EXPECT_EQ(valeur("retard_bar_min"), "-5");
    // retard_bar_min already held a negative value, so a leading minus is kept. retard_cuisine_min
    // did not, so "-3" shows as "3" and is sent as 3.
    b.t.entrerTexte(b.t.parCle("champ:retard_bar_min"), "-7");
    b.t.entrerTexte(b.t.parCle("champ:seuil_ecart_validation"), "300");
    // The second entry replaces the first: the threshold ends at -12, not 300.
    b.t.entrerTexte(b.t.parCle("champ:seuil_ecart_validation"), "-12");
    b.t.entrerTexte(b.t.parCle("champ:retard_cuisine_min"), "-3");
    EXPECT_EQ(valeur("retard_bar_min"), "-7");
    EXPECT_EQ(valeur("seuil_ecart_validation"), "-12");
    EXPECT_EQ(valeur("retard_cuisine_min"), "3");
    taper("enregistrer");
    ASSERT_TRUE(b.attendreQue([&] { return !b.serveur.requetes("PATCH", "/v1/patron/etab-essai/reglages").empty(); }));
    const Json corps = b.serveur.requetes("PATCH", "/v1/patron/etab-essai/reglages").back().json();
    EXPECT_EQ(corps["retard_bar_min"], -7);
    EXPECT_EQ(corps["seuil_ecart_validation"], -12);
    EXPECT_EQ(corps["retard_cuisine_min"], 3);
    // Every text recorded is scanned, not only the last one, because another toast may follow the
    // success.
    EXPECT_TRUE(b.attendreQue([&] {
        for (const std::string& v : vues)
            if (v == "Réglages enregistrés.") return true;
        return false;
    }));
}

// A form with a picture field cannot save while the picture uploads: while the logo uploads, neither
// button saves.
TEST_F(PageDesReglages, PasDEnregistrementPendantLEnvoiDuLogo) {
    // An 8×8 PNG is written into the bench's folder, and the platform's file picker is primed to
    // answer with its path.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString chemin = b.dossier.filePath("logo.png");
    ASSERT_TRUE(image.save(chemin));
    b.plateforme.selecteur->reponses.push_back(chemin);
    // The logo POST's answer is held back 800 ms, so the upload is still in flight when the
    // buttons are checked.
    b.serveur.scripter("POST", "/v1/patron/etab-essai/logo", Script{}.retarderTete(800ms));
    taper("photo-choisir");
    ASSERT_TRUE(b.attendreQue([&] { return !b.serveur.requetes("POST", "/v1/patron/etab-essai/logo").empty(); }));
    // After the request arrives, one pump lets the page show its uploading state.
    b.t.pomper();
    EXPECT_FALSE(actif("enregistrer"));
    EXPECT_FALSE(actif("enregistrer-bas"));
    // The logo tile appears only once the upload has answered; the pump inside the wait keeps the
    // tree up to date.
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return b.t.parCle("palette:logo") != nullptr;
    }));
    // The upload on its own never saves the settings.
    EXPECT_TRUE(b.serveur.requetes("PATCH", "/v1/patron/etab-essai/reglages").empty());
    EXPECT_TRUE(actif("enregistrer"));
    // With the logo tile present, the palette grid is laid out in two columns.
    EXPECT_EQ(dynamic_cast<const Grille&>(b.t.parCle("palettes")->element()).colonnes, 2);
    EXPECT_TRUE(b.t.parTexte("Votre logo"));

    // Removing the logo while its palette is chosen falls back to Maquis.
    taper("photo-retirer");
    // Removing the photo takes the logo tile away at once.
    EXPECT_FALSE(b.t.parCle("palette:logo"));
    taper("enregistrer");
    ASSERT_TRUE(b.attendreQue([&] { return !b.serveur.requetes("PATCH", "/v1/patron/etab-essai/reglages").empty(); }));
    const Json corps = b.serveur.requetes("PATCH", "/v1/patron/etab-essai/reglages").back().json();
    EXPECT_EQ(corps["palette"]["nom"], "maquis");
    // The removed logo is sent as an empty address, and the palette as Maquis.
    EXPECT_EQ(corps["logo_url"], "");
    // The save ends with its toast and the owner session's reload, which the fixture waits for.
    EXPECT_TRUE(b.attendreQue([&] {
        for (const std::string& v : vues)
            if (v == "Réglages enregistrés.") return true;
        return false;
    }));
}

// The uploaded address and the logo's palette travel with the next save; an answer without colours
// leaves no logo tile, and the chosen logo palette falls back to Maquis.
TEST_F(PageDesReglages, LogoEnvoyeEnregistreAvecSesCouleurs) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString chemin = b.dossier.filePath("logo.png");
    ASSERT_TRUE(image.save(chemin));
    // patchs returns every settings PATCH so far. enregistrer taps save, waits until there are
    // more than `avant` of them and returns the body of the last one.
    const auto patchs = [&] { return b.serveur.requetes("PATCH", "/v1/patron/etab-essai/reglages"); };
    const auto enregistrer = [&](size_t avant) {
        taper("enregistrer");
        EXPECT_TRUE(b.attendreQue([&] { return patchs().size() > avant; }));
        return patchs().back().json();
    };

    b.plateforme.selecteur->reponses.push_back(chemin);
    taper("photo-choisir");
    // The default logo answer brings colours, so the test waits for both the logo tile and an
    // active save button.
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return b.t.parCle("palette:logo") != nullptr && actif("enregistrer");
    }));
    Json corps = enregistrer(0);
    EXPECT_EQ(corps["logo_url"], "https://127.0.0.1/logo-etab-essai.png");
    EXPECT_EQ(corps["palette"], (Json{{"nom", "logo"}, {"principale", "#0F5D4E"}, {"fond", "#F4EEDF"}, {"accent", "#E8735A"}}));
    // The button only comes back once the save and its reload have finished, and the next upload
    // needs that.
    ASSERT_TRUE(b.attendreQue([&] { b.t.pomper(); return actif("enregistrer"); }));

    // This answer gives an address but a palette that is a plain string, not an object of colours,
    // so tuileLogo refuses it and no tile is made.
    b.serveur.scripter("POST", "/v1/patron/etab-essai/logo",
                       Script::json(200, Json{{"url", "https://127.0.0.1/autre.png"}, {"palette", "bleu"}}));
    b.plateforme.selecteur->reponses.push_back(chemin);
    taper("photo-choisir");
    ASSERT_TRUE(b.attendreQue([&] {
        b.t.pomper();
        return b.t.parCle("palette:logo") == nullptr && actif("enregistrer");
    }));
    // This is the second PATCH, so the count to pass is 1.
    corps = enregistrer(1);
    EXPECT_EQ(corps["logo_url"], "https://127.0.0.1/autre.png");
    EXPECT_EQ(corps["palette"]["nom"], "maquis");
    // The Maquis palette is sent with its own colours, the same value that hex is checked against
    // above.
    EXPECT_EQ(corps["palette"]["principale"], "#1F4FD1");
    EXPECT_TRUE(b.attendreQue([&] { b.t.pomper(); return actif("enregistrer"); }));
}

// The page is rendered at a wide size and at a narrow, tall size; after each change of geometry it
// is mounted again and saved as a PNG into the gallery folder.
GALERIE_F(PageDesReglages, Galerie) {
    for (const auto& [nom, taille] : {std::pair{"large", Taille{1280, 1900}}, std::pair{"etroite", Taille{390, 3800}}}) {
        b.t.definirGeometrie(taille, 1);
        b.monter(cree<PageReglages>());
        b.t.pomper();
        b.t.enregistrerPng(dossierGalerie() + "/patron-reglages-" + nom + ".png");
    }
}

} // namespace
