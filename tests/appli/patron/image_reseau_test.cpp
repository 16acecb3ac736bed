// Pictures from an address: fetched over https from the demo venue, which serves the photos the
// owner sent, within the bounds of scheme, type, size and time, decoded under an allocation limit;
// one cache per state container, gone with it.
#include "commun/attendre.h"

#include "noyau/api.h"
#include "noyau/erreur_api.h"
#include "patron/image_reseau.h"
#include "serveur/serveur_factice.h"

#include "moteur/elements/flex.h"
#include "moteur/elements/images.h"
#include "moteur/elements/texte.h"
#include "moteur/essai/testeur.h"
#include "moteur/etat/conteneur.h"
#include "moteur/navigation/portee_etat.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using essai::attendre;
using essai::attendreQue;
using essai::Script;
using namespace std::chrono_literals;

namespace {

QByteArray png(int largeur, int hauteur, QColor couleur = Qt::red) {
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    image.fill(couleur);
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    return octets;
}

class ImagesDuLieu : public ::testing::Test {
protected:
    ImagesDuLieu() {
        api->poserJetonAppareil(serveur.ouvrirSessionPatron());
        cache->poserRacines(serveur.racines());
    }
    ~ImagesDuLieu() override {
        EXPECT_TRUE(attendreQue([&] { return cache->enCours() == 0 && api->requetesEnCours() == 0; }));
    }
    // Asks for an address and waits for the end of its fetch.
    CacheImages::Etat charger(const std::string& adresse) {
        bool fini = false;
        const CacheImages::Etat etat = cache->demander(adresse, [&] { fini = true; });
        if (etat != CacheImages::Etat::chargement) return etat;
        EXPECT_TRUE(attendreQue([&] { return fini; }));
        return cache->image(adresse).isNull() ? CacheImages::Etat::echec : CacheImages::Etat::pret;
    }
    std::string envoyer(const QByteArray& octets) {
        const Json reponse = attendre(api->envoyerPhoto("/patron/etab-essai/photos", octets, "plat.png"));
        return reponse.value("url", std::string());
    }
    // The picture at `adresse` under the state container `c`, "sans photo" standing in for it.
    static moteur::PtrElement sous(moteur::Conteneur& c, const std::string& adresse) {
        return moteur::cree<moteur::PorteeEtat>(
            c, moteur::cree<ImageReseau>(adresse, 48, 48, moteur::cree<moteur::TexteSimple>("sans photo")));
    }

    essai::ServeurFactice serveur;
    std::shared_ptr<Api> api = std::make_shared<Api>(serveur.url(), nullptr, serveur.racines());
    moteur::Conteneur conteneur;
    std::shared_ptr<CacheImages> cache = CacheImages::de(conteneur);
};

TEST_F(ImagesDuLieu, UnePhotoEnvoyeeRevientParSonAdresseEtResteEnCache) {
    const std::string adresse = envoyer(png(40, 30));
    ASSERT_EQ(adresse.rfind(serveur.url() + "/photos/", 0), 0u) << adresse;
    ASSERT_EQ(charger(adresse), CacheImages::Etat::pret);
    EXPECT_EQ(cache->image(adresse).size(), QSize(40, 30));
    const auto lectures = serveur.requetes("GET", adresse.substr(serveur.url().size())).size();
    EXPECT_EQ(cache->demander(adresse), CacheImages::Etat::pret);
    EXPECT_EQ(serveur.requetes("GET", adresse.substr(serveur.url().size())).size(), lectures);

    // The venue keeps only pictures.
    EXPECT_THROW(attendre(api->envoyerPhoto("/patron/etab-essai/photos", "<html></html>", "x.png")), ErreurApi);
}

TEST_F(ImagesDuLieu, CeQuiSortDesBornesNEstPasUneImage) {
    // The time limit leaves a loaded machine room for the first connection's handshake under the
    // sanitizers; the slow picture's head comes well after it.
    cache->poserLimites(LimitesImages{.octetsMax = 4096, .delai = 3s, .allocationMo = 64});
    const QByteArray petite = png(8, 8);
    const QByteArray grosse = png(400, 400, QColor(12, 200, 77)).append(QByteArray(8192, '\0'));
    struct Cas {
        const char* nom;
        Script script;
        CacheImages::Etat attendu;
    };
    std::vector<Cas> cas;
    cas.push_back({"/photos/bonne.png", Script::brut(200, "image/png", petite), CacheImages::Etat::pret});
    cas.push_back({"/photos/page.png", Script::brut(200, "text/html", petite), CacheImages::Etat::echec});
    cas.push_back({"/photos/grosse.png", Script::brut(200, "image/png", grosse), CacheImages::Etat::echec});
    cas.push_back({"/photos/lente.png", Script::brut(200, "image/png", petite).retarderTete(10s), CacheImages::Etat::echec});
    cas.push_back({"/photos/fausse.png", Script::brut(200, "image/png", "pas une image"), CacheImages::Etat::echec});
    cas.push_back({"/photos/absente.png", Script::erreur(404, "introuvable", "Introuvable."), CacheImages::Etat::echec});
    for (Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        serveur.scripter("GET", c.nom, c.script);
        EXPECT_EQ(charger(serveur.url() + c.nom), c.attendu);
    }
    // Neither another scheme nor a malformed address is fetched at all.
    serveur.oublierRequetes();
    const std::string enClair = "http://127.0.0.1:" + std::to_string(serveur.port()) + "/photos/bonne.png";
    for (const std::string& adresse : {std::string(), enClair, std::string("file:///etc/passwd"),
                                      std::string("ftp://127.0.0.1/a.png"), std::string("https://"),
                                      std::string("data:image/png;base64,AA")})
        EXPECT_EQ(cache->demander(adresse), CacheImages::Etat::echec) << adresse;
    EXPECT_EQ(cache->enCours(), 0);
    EXPECT_TRUE(serveur.requetes().empty());

    // A picture whose decoding would take more than the allocation limit is refused.
    const QByteArray large = png(2000, 2000);
    EXPECT_FALSE(CacheImages::decoder(large, 64).isNull());
    EXPECT_TRUE(CacheImages::decoder(large, 1).isNull());
}

TEST_F(ImagesDuLieu, LElementMontreLaPhotoOuSonRemplacant) {
    const std::string bonne = envoyer(png(48, 48, Qt::blue));
    moteur::Testeur t({200, 100});
    const auto monter = [&](const std::string& adresse) {
        t.monter(sous(conteneur, adresse));
        t.pomper();
    };
    monter(bonne);
    EXPECT_EQ(t.parType<moteur::ImageBrute>(), nullptr); // still loading
    ASSERT_TRUE(attendreQue([&] {
        t.pomper();
        return t.parType<moteur::ImageBrute>() != nullptr;
    }));
    EXPECT_EQ(t.pixelLogique(24, 24), QColor(Qt::blue));

    monter(serveur.url() + "/photos/inconnue.png");
    ASSERT_TRUE(attendreQue([&] {
        t.pomper();
        return t.parTexte("sans photo") != nullptr;
    }));
    monter("");
    EXPECT_NE(t.parTexte("sans photo"), nullptr);
    EXPECT_TRUE(t.erreurs.empty());
}

// Two screen trees side by side, each under its own state container: each fetches through its
// container's cache, so a picture shown under one is neither in the other's cache nor in the
// process's, and the other fetches it again; one container keeps one cache.
TEST_F(ImagesDuLieu, ChaqueConteneurASonCache) {
    const std::string adresse = envoyer(png(48, 48, Qt::blue));
    const std::string chemin = adresse.substr(serveur.url().size());
    moteur::Conteneur autre;
    const std::shared_ptr<CacheImages> cacheAutre = CacheImages::de(autre);
    cacheAutre->poserRacines(serveur.racines());
    EXPECT_EQ(CacheImages::de(conteneur), cache);
    EXPECT_NE(cacheAutre, cache);

    const TailleImage montree{QSize(48, 48)}; // the element's box, at ratio 1
    moteur::Testeur t({200, 100});
    const auto images = [&] { return t.tousParType<moteur::ImageBrute>().size(); };
    t.monter(sous(conteneur, adresse));
    ASSERT_TRUE(attendreQue([&] {
        t.pomper();
        return images() == 1;
    }));
    EXPECT_FALSE(cache->image(adresse, montree).isNull());
    EXPECT_TRUE(cacheAutre->image(adresse, montree).isNull());
    EXPECT_TRUE(CacheImages::duProcessus().image(adresse, montree).isNull());
    EXPECT_EQ(serveur.requetes("GET", chemin).size(), 1u);

    t.monter(moteur::rangee({sous(conteneur, adresse), sous(autre, adresse)}));
    t.pomper();
    EXPECT_EQ(images(), 1u); // the first at once, from its container's cache
    ASSERT_TRUE(attendreQue([&] {
        t.pomper();
        return images() == 2;
    }));
    EXPECT_EQ(serveur.requetes("GET", chemin).size(), 2u);
    EXPECT_FALSE(cacheAutre->image(adresse, montree).isNull());
    EXPECT_TRUE(CacheImages::duProcessus().image(adresse, montree).isNull());
    t.monter(moteur::cree<moteur::TexteSimple>("fin"));
    t.pomper();
    EXPECT_TRUE(t.erreurs.empty());
}

// A picture is decoded at the device pixels of the box it is shown in, not at its own size, and the
// cache keeps its decoded pictures under a bound in bytes, letting the least recently shown go.
TEST_F(ImagesDuLieu, DecodeeALaTailleMontreeEtGardeeSousUneBorneEnOctets) {
    const QByteArray grande = png(1600, 1200, Qt::blue);
    struct Cas {
        TailleImage taille;
        QSize attendue;
    };
    for (const Cas& c : {Cas{{QSize(88, 88), moteur::Ajustement::couvrir}, QSize(117, 88)},
                         Cas{{QSize(88, 88), moteur::Ajustement::contenir}, QSize(88, 66)},
                         Cas{{QSize(3000, 3000), moteur::Ajustement::couvrir}, QSize(1600, 1200)}, // never larger
                         Cas{{}, QSize(1600, 1200)}}) {
        const QImage image = CacheImages::decoder(grande, 64, c.taille);
        EXPECT_EQ(image.size(), c.attendue) << c.taille.boite.width();
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::blue));
    }

    // Shown at 48 × 48 on a screen of ratio 2: decoded at 96 px high, and only so.
    serveur.scripter("GET", "/photos/grande.png", Script::brut(200, "image/png", grande));
    const std::string adresse = serveur.url() + "/photos/grande.png";
    moteur::Testeur t({200, 100}, 2);
    t.monter(sous(conteneur, adresse));
    ASSERT_TRUE(attendreQue([&] {
        t.pomper();
        return t.parType<moteur::ImageBrute>() != nullptr;
    }));
    const TailleImage montree{QSize(96, 96), moteur::Ajustement::couvrir};
    EXPECT_EQ(cache->image(adresse, montree).size(), QSize(128, 96));
    EXPECT_TRUE(cache->image(adresse).isNull());
    EXPECT_EQ(cache->octetsGardes(), 128 * 96 * 4);
    EXPECT_EQ(t.pixelLogique(24, 24), QColor(Qt::blue));
    t.monter(moteur::cree<moteur::TexteSimple>("fin"));
    t.pomper();

    // Room for two of them: the third lets go the one shown least recently.
    LimitesImages limites;
    limites.octetsGardes = 128 * 96 * 4 * 5 / 2;
    cache->poserLimites(limites);
    for (const char* nom : {"/photos/b.png", "/photos/c.png"})
        serveur.scripter("GET", nom, Script::brut(200, "image/png", grande));
    const auto charge = [&](const std::string& a) {
        bool fini = false;
        if (cache->demander(a, montree, [&] { fini = true; }) == CacheImages::Etat::chargement) {
            EXPECT_TRUE(attendreQue([&] { return fini; }));
        }
    };
    charge(serveur.url() + "/photos/b.png");
    EXPECT_EQ(cache->demander(adresse, montree), CacheImages::Etat::pret); // shown again: kept
    charge(serveur.url() + "/photos/c.png");
    EXPECT_FALSE(cache->image(adresse, montree).isNull());
    EXPECT_TRUE(cache->image(serveur.url() + "/photos/b.png", montree).isNull());
    EXPECT_FALSE(cache->image(serveur.url() + "/photos/c.png", montree).isNull());
    EXPECT_EQ(cache->octetsGardes(), 2 * 128 * 96 * 4);
    EXPECT_TRUE(t.erreurs.empty());
}

// Containers that go at every moment of a fetch and its decoding on a worker thread: whatever
// comes back after touches nothing (the sanitizers watch), and no element is told anything.
TEST_F(ImagesDuLieu, UnConteneurQuiPartPendantLeDecodage) {
    serveur.scripter("GET", "/photos/lourde.png", Script::brut(200, "image/png", png(1600, 1200, Qt::blue)));
    const std::string adresse = serveur.url() + "/photos/lourde.png";
    moteur::Testeur t({200, 100});
    for (int tours = 0; tours < 12; ++tours) {
        auto parti = std::make_unique<moteur::Conteneur>();
        CacheImages::de(*parti)->poserRacines(serveur.racines());
        CacheImages::de(*parti)->demander(adresse, {QSize(40, 40)});
        t.monter(sous(*parti, adresse));
        t.pomper();
        essai::attendreQue([] { return false; }, 5 * tours);
        t.monter(moteur::cree<moteur::TexteSimple>("ailleurs"));
        t.pomper();
        parti.reset();
    }
    essai::attendreQue([] { return false; }, 300);
    t.pomper();
    EXPECT_EQ(t.parType<moteur::ImageBrute>(), nullptr);
    EXPECT_TRUE(t.erreurs.empty());
}

// A container that goes while its pictures are on their way ends cleanly: the replies are
// aborted with its cache, and nothing that asked is told anything.
TEST_F(ImagesDuLieu, UnConteneurQuiPartPendantLeChargement) {
    const std::string adresse = envoyer(png(48, 48, Qt::blue));
    const std::string chemin = adresse.substr(serveur.url().size());
    serveur.scripter("GET", chemin, Script{}.retarderTete(300ms));

    // Asked directly: the container goes with the fetch under way.
    auto parti = std::make_unique<moteur::Conteneur>();
    std::weak_ptr<CacheImages> cacheParti;
    bool appele = false;
    {
        const std::shared_ptr<CacheImages> c = CacheImages::de(*parti);
        cacheParti = c;
        c->poserRacines(serveur.racines());
        ASSERT_EQ(c->demander(adresse, [&] { appele = true; }), CacheImages::Etat::chargement);
    }
    ASSERT_TRUE(attendreQue([&] { return serveur.requetes("GET", chemin).size() == 1u; }));
    parti.reset();
    EXPECT_TRUE(cacheParti.expired());

    // Shown by an element: its screen tree and its container go together.
    moteur::Testeur t({200, 100});
    {
        auto conteneurEcran = std::make_unique<moteur::Conteneur>();
        CacheImages::de(*conteneurEcran)->poserRacines(serveur.racines());
        t.monter(sous(*conteneurEcran, adresse));
        t.pomper();
        ASSERT_TRUE(attendreQue([&] { return serveur.requetes("GET", chemin).size() == 2u; }));
        t.monter(moteur::cree<moteur::TexteSimple>("ailleurs"));
        t.pomper();
    }
    // Past the venue's delay, nothing has come back to anyone.
    essai::attendreQue([] { return false; }, 600);
    t.pomper();
    EXPECT_FALSE(appele);
    EXPECT_EQ(t.parType<moteur::ImageBrute>(), nullptr);
    EXPECT_TRUE(t.erreurs.empty());
}

} // namespace
