// The dish-of-the-day poster: its sizes, names and colours by rule, the picture drawn by the engine
// at its real size (texts placed, band, shadow, tilted labels), the PNG handed to the share sheet,
// and the bounded photo fetch.
#include "commun/parcours.h"
#include "../patron_essai.h"

#include "noyau/jours.h"
#include "patron/offres/affiche_plat.h"
#include "patron/offres/page_offres.h"
#include "ui/bouton.h"
#include "ui/texte.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

#include <set>

using namespace essai_patron;
using namespace moteur;
using namespace std::chrono_literals;

namespace {

// Every toast shown since the test began, oldest first (a toast may leave the screen before the
// test looks: virtual time runs while the network answers).
BancPatron::Journal& journalAffichePlat() {
    return BancPatron::courant()->journal;
}
void viderAnnoncesAffichePlat() {
    journalAffichePlat().textes.clear();
}
std::string derniereAnnonceAffichePlat() {
    return journalAffichePlat().textes.empty() ? std::string() : journalAffichePlat().textes.back();
}

bool proche(const QColor& a, const QColor& b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

const QColor kRouge = QColor::fromRgb(0xE6, 0x3B, 0x2E);
const QColor kJaune = QColor::fromRgb(0xFF, 0xD2, 0x3F);
const QColor kEncre = QColor::fromRgb(0x10, 0x20, 0x4F);

Json etablissement() {
    return Json{{"id", "etab-essai"},
                {"nom", "Maquis Chez Tantie"},
                {"nom_court", " chez-tantie "},
                {"palette", {{"principale", "0B6E4F"}, {"accent", "#ffd23f"}}}};
}

Json platAffichePlat() {
    return Json{{"id", "p-poulet"}, {"nom", "Poulet braisé"}, {"description", "Avec alloco et piment"}, {"prix", 3500}};
}

} // namespace

TEST(AffichePlat, ReglesDeTaillesNomsEtCouleurs) {
    const std::vector<std::pair<std::string, double>> noms{
        {std::string(20, 'a'), 46}, {std::string(21, 'a'), 38}, {std::string(34, 'a'), 38}, {std::string(35, 'a'), 30},
        {"Brochettes de bœuf éé", 38}, {"Brochette de bœuf é", 46}}; // characters, not bytes
    for (const auto& [nom, taille] : noms) EXPECT_EQ(affiche::tailleNomPlat(nom), taille) << nom;
    EXPECT_EQ(affiche::tailleEnseigne(std::string(14, 'x')), 44);
    EXPECT_EQ(affiche::tailleEnseigne(std::string(15, 'x')), 34);

    using Paire = std::pair<std::string, std::string>;
    EXPECT_EQ(affiche::decouperEnseigne("  MAQUIS Chez Tantie "), (Paire{"MAQUIS", "Chez Tantie"}));
    EXPECT_EQ(affiche::decouperEnseigne("Bar"), (Paire{"", "Bar"}));
    EXPECT_EQ(affiche::decouperEnseigne("Barbecue du coin"), (Paire{"", "Barbecue du coin"}));
    EXPECT_EQ(affiche::decouperEnseigne("le  Bon Coin"), (Paire{"le", "Bon Coin"}));

    EXPECT_EQ(affiche::nomFichierAffiche("Poulet braisé"), "plat-du-jour-poulet-braise.png");
    EXPECT_EQ(affiche::nomFichierAffiche("?!…"), "plat-du-jour-du-restaurant.png");
    EXPECT_EQ(affiche::nomFichierAffiche(" Œufs & frites — Spécial "), "plat-du-jour-oeufs-frites-special.png");
    EXPECT_EQ(affiche::nomFichierAffiche("../../x"), "plat-du-jour-x.png");

    const QColor defaut = Qt::black;
    EXPECT_EQ(affiche::couleurHex(Json("#1f4fd1"), defaut), QColor::fromRgb(0x1F, 0x4F, 0xD1));
    EXPECT_EQ(affiche::couleurHex(Json(" 0B6E4F "), defaut), QColor::fromRgb(0x0B, 0x6E, 0x4F));
    for (const Json& mauvais : {Json("#12345"), Json("#1234567"), Json("##123456"), Json(12), Json()})
        EXPECT_EQ(affiche::couleurHex(mauvais, defaut), defaut) << mauvais.dump();

    EXPECT_EQ(affiche::adresseCarte(etablissement()), "chez-tantie.menu.brasto.bj");
    EXPECT_EQ(affiche::adresseCarte(Json{{"nom_court", "  "}}), "");

    // Price: none for 0 (drawn without tag), absent, or a price typed at the register.
    EXPECT_EQ(affiche::afficheDe(etablissement(), platAffichePlat()).prix, 3500);
    EXPECT_EQ(affiche::afficheDe(etablissement(), Json{{"nom", "x"}}).prix, std::nullopt);
    EXPECT_EQ(affiche::afficheDe(etablissement(), Json{{"prix", 900}, {"prix_a_saisir", true}}).prix, std::nullopt);
    // A palette that is missing falls back to blue and yellow.
    const affiche::ChampsAffiche sans = affiche::afficheDe(Json{{"nom", "Bar"}}, platAffichePlat());
    EXPECT_EQ(sans.principale, QColor::fromRgb(0x1F, 0x4F, 0xD1));
    EXPECT_EQ(sans.accent, kJaune);
    EXPECT_TRUE(affiche::afficheDe(etablissement(), platAffichePlat(), QByteArray("pas une image")).photo.isNull());
}

GALERIE(AffichePlat, DessinALaTailleReelle) {
    Testeur t({360, 640}, 3);
    affiche::ChampsAffiche champs = affiche::afficheDe(etablissement(), platAffichePlat());
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor::fromRgb(0x30, 0xA0, 0xF0));
    champs.photo = photo;
    t.monter(cree<affiche::AffichePlat>(champs));
    ASSERT_TRUE(t.erreurs.empty());
    EXPECT_EQ(t.image().size(), QSize(1080, 1920));
    const QColor vert = QColor::fromRgb(0x0B, 0x6E, 0x4F);

    // Background, and the band across the top.
    EXPECT_TRUE(proche(t.pixelLogique(6, 200), vert));
    bool bandeAutre = false;
    for (int x = 0; x < 360; x += 3) bandeAutre = bandeAutre || !proche(t.pixelLogique(x, 9), vert, 6);
    EXPECT_TRUE(bandeAutre);

    // Texts top to bottom, the small word over the name in the accent colour with its red shadow.
    const Rect petit = t.rectDe(t.parCle("affiche-petit-mot"));
    const Rect enseigne = t.rectDe(t.parCle("affiche-enseigne"));
    const Rect etiquette = t.rectDe(t.parCle("affiche-etiquette"));
    const Rect nom = t.rectDe(t.parCle("affiche-plat"));
    const Rect description = t.rectDe(t.parCle("affiche-description"));
    const Rect prix = t.rectDe(t.parCle("affiche-prix"));
    const Rect bas = t.rectDe(t.parCle("affiche-bas"));
    EXPECT_GE(petit.y, 18);
    EXPECT_LT(petit.y, enseigne.y);
    EXPECT_LT(enseigne.y + enseigne.hauteur, etiquette.y);
    EXPECT_LT(etiquette.y, nom.y);
    EXPECT_LT(nom.y, description.y);
    EXPECT_LT(description.y, prix.y);
    EXPECT_LE(prix.y + prix.hauteur, bas.y);
    EXPECT_DOUBLE_EQ(bas.y + bas.hauteur, 640);
    EXPECT_EQ(dynamic_cast<const Texte&>(t.parCle("affiche-plat")->element()).style->taille, 46);
    EXPECT_EQ(dynamic_cast<const Texte&>(t.parCle("affiche-enseigne")->element()).style->taille, 44);
    int jaunes = 0, rouges = 0;
    for (double y = enseigne.y; y < enseigne.y + enseigne.hauteur; y += 1)
        for (double x = enseigne.x; x < enseigne.x + enseigne.largeur; x += 1) {
            jaunes += proche(t.pixelLogique(x, y), kJaune);
            rouges += proche(t.pixelLogique(x, y), kRouge);
        }
    EXPECT_GT(jaunes, 50);
    EXPECT_GT(rouges, 50);

    // The photo lies between the label and the name, framed in white.
    bool photoVue = false, cadre = false;
    for (double y = etiquette.y + etiquette.hauteur; y < nom.y; y += 2) {
        photoVue = photoVue || proche(t.pixelLogique(120, y), QColor::fromRgb(0x30, 0xA0, 0xF0), 4);
        cadre = cadre || proche(t.pixelLogique(26, y), Qt::white, 4);
    }
    EXPECT_TRUE(photoVue);
    EXPECT_TRUE(cadre);

    // The yellow label is tilted up to the right: its top edge is higher at its right end.
    const auto hautJaune = [&](double x) {
        for (double y = etiquette.y - 12; y < etiquette.y + etiquette.hauteur + 12; y += 1.0 / 3)
            if (proche(t.pixelLogique(x, y), kJaune, 10)) return y;
        return 1e9;
    };
    const double gauche = hautJaune(etiquette.x + 6), droite = hautJaune(etiquette.x + etiquette.largeur - 8);
    ASSERT_LT(gauche, 1e8);
    ASSERT_LT(droite, 1e8);
    EXPECT_GT(gauche - droite, 3);

    // The price tag: red inside a white border, a hard ink shadow below right.
    EXPECT_TRUE(proche(t.pixelLogique(prix.x + 10, prix.y + prix.hauteur / 2), kRouge));
    EXPECT_TRUE(proche(t.pixelLogique(prix.x + 2, prix.y + prix.hauteur / 2), Qt::white));
    EXPECT_TRUE(proche(t.pixelLogique(prix.x + 24, prix.y + prix.hauteur + 2.5), kEncre, 30));
    EXPECT_LT(prix.largeur, 300); // as wide as the amount
    EXPECT_TRUE(t.parTexte("3\u202F500 F"));
    EXPECT_TRUE(t.parTexte("chez-tantie.menu.brasto.bj"));
    EXPECT_TRUE(t.parTexte("Voir la carte et commander"));
    EXPECT_TRUE(proche(t.pixelLogique(20, 630), Qt::white, 4));
    t.enregistrerPng(dossierGalerie() + "/patron-affiche-plat.png");
}

TEST(AffichePlat, SansPrixNiAdresseNiPetitMot) {
    Testeur t({360, 640}, 1);
    for (const Json& p : {Json{{"nom", "Riz"}, {"prix", 0}}, Json{{"nom", "Riz"}}, Json{{"nom", "Riz"}, {"prix", 900}, {"prix_a_saisir", true}}}) {
        t.monter(cree<affiche::AffichePlat>(affiche::afficheDe(Json{{"nom", "bar"}, {"nom_court", ""}}, p)));
        EXPECT_FALSE(t.parCle("affiche-prix")) << p.dump();
        EXPECT_FALSE(t.parCle("affiche-petit-mot"));
        EXPECT_FALSE(t.parCle("affiche-description"));
        EXPECT_TRUE(t.parTexte("Sur place et à emporter"));
        EXPECT_FALSE(t.parTexte("Voir la carte et commander"));
    }
}

TEST(AffichePlat, PngDe1080Sur1920) {
    const QByteArray octets = affiche::png(affiche::afficheDe(etablissement(), platAffichePlat()));
    const QImage image = QImage::fromData(octets, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1080, 1920));
    EXPECT_TRUE(proche(image.pixelColor(20, 600), QColor::fromRgb(0x0B, 0x6E, 0x4F)));
}

TEST(AffichePlat, PhotoBornee) {
    essai::ServeurFactice serveur;
    Json& photos = serveur.lieu().etat()["photos"];
    const auto poser = [&](const char* nom, const char* type, qsizetype taille) {
        photos[nom] = {{"type", type}, {"octets", QByteArray(taille, 'x').toBase64().toStdString()}};
    };
    poser("juste.png", "image/png", affiche::kOctetsMax - 1);
    poser("trop.png", "image/png", affiche::kOctetsMax);
    poser("page.png", "text/html", 100);
    // The bound here is wide: a loaded machine under the sanitizers takes seconds to move 8 MB, and
    // these cases are about size and type, not time (the last case is about time).
    const auto charger = [&](const std::string& adresse) {
        return QCoro::waitFor(affiche::chargerPhoto(adresse, serveur.racines(), 60s));
    };
    const std::string base = serveur.url();
    const auto juste = charger(base + "/photos/juste.png");
    ASSERT_TRUE(juste);
    EXPECT_EQ(juste->size(), affiche::kOctetsMax - 1);
    EXPECT_FALSE(charger(base + "/photos/trop.png"));
    EXPECT_FALSE(charger(base + "/photos/page.png"));
    EXPECT_FALSE(charger(base + "/photos/absente.png"));
    std::string http = base;
    http.replace(0, 5, "http");
    EXPECT_FALSE(charger(http + "/photos/juste.png"));
    EXPECT_FALSE(charger("pas une adresse"));
    // A server that never answers within the bound gives nothing.
    serveur.scripter("GET", "/photos/lente.png", essai::Script::brut(200, "image/png", "x").retarderTete(2s));
    EXPECT_FALSE(QCoro::waitFor(affiche::chargerPhoto(base + "/photos/lente.png", serveur.racines(), 300ms)));
}

GALERIE(AffichePlat, PartageDepuisLePlatDuJour) {
    BancPatron b({1280, 1400});
    viderAnnoncesAffichePlat();
    for (Json& c : b.serveur.lieu().etat()["carte"]["categories"])
        for (Json& p : c["plats"])
            if (p["id"] == "p-poulet") p["du_jour_le"] = jours::isoDuJour(jours::aujourdhui());
    b.monter(cree<PageOffres>());
    ASSERT_TRUE(b.connecter());
    b.t.taper(b.t.parTexte("Plat du jour"));
    ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle("partager:p-poulet") != nullptr; }));
    b.t.taper(b.t.parCle("partager:p-poulet"));
    ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle("partager-affiche") != nullptr; }));
    EXPECT_TRUE(b.t.parTexte("Partager le plat du jour"));
    EXPECT_TRUE(b.t.parTexte("Une affiche prête pour votre statut WhatsApp, Facebook ou Instagram."));
    // The preview is 400 px high.
    const Rect apercu = b.t.rectDe(b.t.parCle("apercu"));
    EXPECT_DOUBLE_EQ(apercu.hauteur, 400);
    // ... and shows the whole poster, laid out at its own size then scaled down to fill it (not
    // squeezed into the small box first: a shrunken poster with its name cut short).
    const Rect affiche = b.t.rectDe(b.t.parCle("affiche"));
    EXPECT_NEAR(affiche.x, apercu.x, 0.5);
    EXPECT_NEAR(affiche.y, apercu.y, 0.5);
    EXPECT_NEAR(affiche.largeur, apercu.largeur, 0.5);
    EXPECT_NEAR(affiche.hauteur, 400, 0.5);
    const Rect bas = b.t.rectDe(b.t.parCle("affiche-bas"));
    EXPECT_NEAR(bas.y + bas.hauteur, apercu.y + 400, 0.5);
    b.t.enregistrerPng(dossierGalerie() + "/patron-offres-affiche-feuille.png");

    b.t.taper(b.t.parCle("partager-affiche"));
    ASSERT_TRUE(b.attendreQue([&] { return !b.plateforme.partage->partages.empty(); }));
    const auto& partage = b.plateforme.partage->partages.front();
    EXPECT_TRUE(partage.chemin.endsWith("/plat-du-jour-poulet-braise.png")) << partage.chemin.toStdString();
    EXPECT_EQ(partage.typeMime, "image/png");
    EXPECT_EQ(QImage(partage.chemin).size(), QSize(1080, 1920));
    ASSERT_TRUE(b.attendreQue([&] {
        return dynamic_cast<const Bouton&>(b.t.parCle("partager-affiche")->element()).libelle == "Partager";
    }));

    // A share sheet that fails, then a folder that cannot be written: each its own words, and the
    // button comes back.
    b.plateforme.partage->echec = true;
    b.t.taper(b.t.parCle("partager-affiche"));
    ASSERT_TRUE(b.attendreQue([&] { return derniereAnnonceAffichePlat() == "L’affiche n’a pas pu être préparée. Réessayez."; }));
    b.plateforme.partage->echec = false;
    const QString temporaire = b.plateforme.dossiers->temporaire();
    QDir(temporaire).removeRecursively();
    QFile bloque(temporaire);
    ASSERT_TRUE(bloque.open(QIODevice::WriteOnly));
    bloque.close();
    ASSERT_TRUE(b.attendreQue([&] {
        return dynamic_cast<const Bouton&>(b.t.parCle("partager-affiche")->element()).onTap != nullptr;
    }));
    b.t.taper(b.t.parCle("partager-affiche"));
    ASSERT_TRUE(b.attendreQue([&] { return derniereAnnonceAffichePlat() == "L’affiche n’a pas pu être enregistrée sur cet appareil."; }));
    EXPECT_EQ(b.plateforme.partage->partages.size(), 1u);
}
