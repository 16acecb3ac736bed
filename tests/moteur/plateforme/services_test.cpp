// The platform services: picked files and pictures (through the double), the link allow-list,
// folders, the plug-in names, and the clean failure of the real selector without a desktop.
#include "moteur/integration/fenetre.h"
#include "moteur/plateforme/selecteur_factice.h"
#include "moteur/plateforme/selecteur_portail.h"
#include "moteur/plateforme/services.h"

#include "commun/attendre.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace moteur;

namespace {

QByteArray image(int l, int h, const char* format) {
    QImage img(l, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    QByteArray octets;
    QBuffer b(&octets);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return octets;
}

QSize tailleDe(const QByteArray& octets, QByteArray* format = nullptr) {
    QBuffer b;
    b.setData(octets);
    b.open(QIODevice::ReadOnly);
    QImageReader r(&b);
    if (format) *format = r.format();
    return r.size();
}

QString ecrire(const QTemporaryDir& d, const QString& nom, const QByteArray& octets) {
    const QString chemin = d.filePath(nom);
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write(octets);
    return chemin;
}

// A GIF of `image`'s blue channel as grey levels, written with 9-bit codes and a clear code every
// 250 pixels (no compression: Qt writes no GIF).
QByteArray gifDeBruit(const QImage& image) {
    const auto mot = [](QByteArray& o, int v) { o.append(char(v & 0xFF)).append(char(v >> 8)); };
    QByteArray gif("GIF89a");
    mot(gif, image.width()), mot(gif, image.height());
    gif.append("\xF7\0\0", 3);
    for (int i = 0; i < 256; ++i)
        gif.append(char(i)).append(char(i)).append(char(i));
    gif.append(',');
    mot(gif, 0), mot(gif, 0), mot(gif, image.width()), mot(gif, image.height());
    gif.append("\0\x08", 2);
    QByteArray lzw;
    quint32 reserve = 0;
    int bits = 0;
    const auto code = [&](int c) {
        reserve |= quint32(c) << bits;
        for (bits += 9; bits >= 8; bits -= 8, reserve >>= 8)
            lzw.append(char(reserve & 0xFF));
    };
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x, ++n) {
            if (n % 250 == 0) code(256);
            code(qBlue(image.pixel(x, y)));
        }
    code(257);
    if (bits > 0) lzw.append(char(reserve & 0xFF));
    for (qsizetype i = 0; i < lzw.size(); i += 255) {
        const QByteArray bloc = lzw.mid(i, 255);
        gif.append(char(bloc.size())).append(bloc);
    }
    return gif.append("\0;", 2);
}

template <class F> std::string messageDe(F f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(aucune exception)";
}

} // namespace

TEST(SelecteurFichiers, ImagesReduitesAuxLimitesEnGardantLeurFormat) {
    struct Cas {
        int l, h;
        const char* format;
        QSize attendue;
    } cas[] = {
        {800, 600, "png", {800, 600}},
        {1600, 1600, "jpg", {1600, 1600}},
        {3200, 1000, "png", {1600, 500}},
        {1000, 2400, "jpg", {666, 1600}},
        {2400, 1000, "bmp", {1600, 666}},
    };
    for (const Cas& c : cas) {
        const QByteArray source = image(c.l, c.h, c.format);
        const QByteArray r = SelecteurFichiers::reduireImage(source, {});
        QByteArray format;
        EXPECT_EQ(tailleDe(r, &format), c.attendue) << c.l << "x" << c.h;
        EXPECT_EQ(format, QByteArray(c.format) == "jpg" ? "jpeg" : c.format);
        EXPECT_NEAR(QImage::fromData(r).pixelColor(c.attendue.width() / 2, c.attendue.height() / 2).red(), 200, 6);
    }
    EXPECT_EQ(messageDe([] { SelecteurFichiers::reduireImage("pas une image", {}); }),
              "Ce fichier n’est pas une image lisible.");
}

// Every picked picture is decoded whole, small ones too: a cut file is refused, not sent; what the
// file carried beside its pixels (a phone's EXIF location, a PNG's text) is not in what is sent.
TEST(SelecteurFichiers, ImagesDecodeesEntieresEtSansMetadonnees) {
    // Pictures of noise (they do not compress away), cut before their end. The JPEG, GIF and BMP
    // decoders fill a cut file's missing part (grey, the last colours, black) without an error.
    QImage bruit(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < bruit.height(); ++y)
        for (int x = 0; x < bruit.width(); ++x)
            bruit.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 251, (x ^ y) % 256));
    const auto ecrit = [&](const char* format, bool progressif = false) {
        QByteArray octets;
        QBuffer b(&octets);
        b.open(QIODevice::WriteOnly);
        QImageWriter ecrivain(&b, format);
        ecrivain.setProgressiveScanWrite(progressif);
        EXPECT_TRUE(ecrivain.write(bruit)) << format;
        return octets;
    };
    const QByteArray gif = gifDeBruit(bruit);
    struct Coupe {
        const char* nom;
        QByteArray entier;
    };
    for (const Coupe& c :
         {Coupe{"png", ecrit("png")}, Coupe{"jpeg", ecrit("jpeg")},
          Coupe{"jpeg progressif", ecrit("jpeg", true)}, Coupe{"bmp", ecrit("bmp")}, Coupe{"gif", gif}}) {
        EXPECT_EQ(tailleDe(SelecteurFichiers::reduireImage(c.entier, {})), QSize(300, 200)) << c.nom;
        for (const double part : {0.5, 0.97})
            EXPECT_EQ(messageDe([&] {
                          SelecteurFichiers::reduireImage(c.entier.left(qsizetype(c.entier.size() * part)),
                                                          {});
                      }),
                      "Ce fichier n’est pas une image lisible.")
                << c.nom << " " << part;
    }
    // A GIF whose writer left out the trailer holds its whole frame all the same.
    EXPECT_EQ(tailleDe(SelecteurFichiers::reduireImage(gif.chopped(1), {})), QSize(300, 200));

    // A JPEG with an EXIF block holding a GPS position (6°22'12.34" N), as a phone writes it.
    const auto le16 = [](QByteArray& o, quint16 v) { o.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto le32 = [&](QByteArray& o, quint32 v) { le16(o, quint16(v & 0xFFFF)), le16(o, quint16(v >> 16)); };
    QByteArray tiff("II*\0", 4);
    le32(tiff, 8);
    le16(tiff, 1); // IFD0: one entry, the GPS block's offset
    le16(tiff, 0x8825), le16(tiff, 4), le32(tiff, 1), le32(tiff, 26);
    le32(tiff, 0);
    le16(tiff, 2); // GPS block: latitude reference and latitude
    le16(tiff, 0x0001), le16(tiff, 2), le32(tiff, 2), tiff.append("N\0\0\0", 4);
    le16(tiff, 0x0002), le16(tiff, 5), le32(tiff, 3), le32(tiff, 56);
    le32(tiff, 0);
    for (const quint32 v : {6u, 1u, 22u, 1u, 1234u, 100u})
        le32(tiff, v);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray jpeg = image(640, 480, "jpg");
    const quint16 longueur = quint16(exif.size() + 2);
    jpeg.insert(2, QByteArray("\xFF\xE1", 2) + char(longueur >> 8) + char(longueur & 0xFF) + exif);
    ASSERT_EQ(tailleDe(jpeg), QSize(640, 480));
    const QByteArray position = tiff.mid(26); // the GPS block itself

    // A PNG with a text chunk saying where it was made.
    QImage marquee(640, 480, QImage::Format_RGB32);
    marquee.fill(QColor(200, 40, 40));
    marquee.setText("Location", "Cotonou 6.3703N 2.3912E");
    QByteArray pngTexte;
    {
        QBuffer b(&pngTexte);
        b.open(QIODevice::WriteOnly);
        marquee.save(&b, "PNG");
    }
    ASSERT_TRUE(pngTexte.contains("6.3703N"));

    struct Cas {
        const char* nom;
        QByteArray source;
        QByteArray trace;
    };
    for (const Cas& c : {Cas{"jpeg exif", jpeg, position}, Cas{"png texte", pngTexte, "6.3703N"}}) {
        for (const OptionsImage& options : {OptionsImage{}, OptionsImage{85, 320, 320}}) {
            const QByteArray r = SelecteurFichiers::reduireImage(c.source, options);
            EXPECT_FALSE(r.contains(c.trace)) << c.nom;
            EXPECT_FALSE(r.contains(QByteArray("Exif\0", 5))) << c.nom;
            EXPECT_TRUE(QImage::fromData(r).text().isEmpty()) << c.nom;
            EXPECT_EQ(tailleDe(r), options.largeurMax < 640 ? QSize(320, 240) : QSize(640, 480)) << c.nom;
        }
    }
}

TEST(SelecteurFichiers, FichierLuEntierAnnulationEtEchec) {
    QTemporaryDir d;
    const QString grande = ecrire(d, "plat.jpg", image(2000, 1000, "jpg"));
    const QString csv = ecrire(d, "carte.csv", "nom;prix\nRiz;1500\n");

    SelecteurFactice s;
    s.reponses = {csv, std::nullopt, grande, d.filePath("absent.csv")};
    const FiltreFichiers excel{"Excel ou CSV", {"xlsx", "csv"}, {"text/csv"}};
    auto f = essai::attendre(s.choisirFichier("Carte", {excel}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->nom, "carte.csv");
    EXPECT_EQ(f->octets, QByteArray("nom;prix\nRiz;1500\n"));
    EXPECT_FALSE(essai::attendre(s.choisirImage("Photo"))) << "cancelled";

    auto photo = essai::attendre(s.choisirImage("Photo"));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->nom, "plat.jpg");
    EXPECT_EQ(tailleDe(photo->octets), QSize(1600, 800));
    ASSERT_EQ(s.filtresDemandes.size(), 3u);
    EXPECT_EQ(s.filtresDemandes[0][0].libelle, "Excel ou CSV");
    EXPECT_EQ(s.filtresDemandes[2][0].libelle, "Images");

    EXPECT_EQ(messageDe([&] { essai::attendre(s.choisirFichier("Carte", {})); }),
              "Le fichier choisi n’a pas pu être lu.");

    // A picture file past its byte bound is refused before it is read.
    s.reponses = {grande, grande};
    const qint64 poids = QFileInfo(grande).size();
    EXPECT_EQ(messageDe([&] { essai::attendre(s.choisirImage("Photo", OptionsImage{85, 1600, 1600, poids - 1})); }),
              "Le fichier choisi est trop lourd.");
    EXPECT_TRUE(essai::attendre(s.choisirImage("Photo", OptionsImage{85, 1600, 1600, poids})));
    s.echec = true;
    EXPECT_THROW(essai::attendre(s.choisirFichier("Carte", {})), std::runtime_error);
}

// Several pictures at once, each read and reduced on a worker thread; a file that is no picture (a
// phone's HEIC without its decoder) fails the whole pick with the reader's text.
TEST(SelecteurFichiers, PlusieursImagesReduitesHorsDuFilUI) {
    QTemporaryDir d;
    const QString a = ecrire(d, "page1.jpg", image(3000, 2000, "jpg"));
    const QString b = ecrire(d, "page2.png", image(800, 600, "png"));
    const QString heic = ecrire(d, "IMG_0001.heic", QByteArray("\0\0\0\x18" "ftypheic", 12) + QByteArray(64, 'x'));

    SelecteurFactice s;
    s.plusieurs = {{a, b}, {}, {a, heic}};
    const OptionsImage options{88, 2600, 2600};
    const auto pages = essai::attendre(s.choisirImages("Menu", options));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].nom, "page1.jpg");
    EXPECT_EQ(tailleDe(pages[0].octets), QSize(2600, 1733));
    EXPECT_EQ(pages[1].nom, "page2.png");
    EXPECT_EQ(tailleDe(pages[1].octets), QSize(800, 600)); // within the limits: its size
    EXPECT_TRUE(essai::attendre(s.choisirImages("Menu", options)).empty()) << "cancelled";
    EXPECT_EQ(messageDe([&] { essai::attendre(s.choisirImages("Menu", options)); }),
              "Ce fichier n’est pas une image lisible.");
    ASSERT_EQ(s.filtresDemandes.size(), 3u);
    EXPECT_EQ(s.filtresDemandes[0][0].libelle, "Images");

    // A platform that picks one file at a time gives that one.
    s.reponses = {b};
    EXPECT_EQ(essai::attendre(s.choisirImages("Menu", options)).size(), 1u);
}

// The test process has no desktop session: the real selector fails with its own text, and fast.
TEST(SelecteurPortail, SansBureauEchoueAvecUnMessageClair) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/brasto-bus");
    SelecteurPortail s;
    EXPECT_EQ(messageDe([&] {
                  essai::attendre(s.choisirFichier("Carte", {SelecteurFichiers::filtreImages()}), 15000);
              }),
              SelecteurPortail::messageIndisponible);
}

TEST(Liens, SeulsLesSchemasDesEcransSontOuverts) {
    struct Cas {
        const char* lien;
        bool autorise;
    } cas[] = {
        {"https://wa.me/22997000000?text=Bonjour%20Awa", true},
        {"http://portail.brasto.bj/installer", true},
        {"tel:+22997000000", true},
        {"mailto:patron@example.com", true},
        {"HTTPS://exemple.bj", true},
        {"https:", false},
        {"tel:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"whatsapp://send?phone=22997000000", false},
        {"sms:+22997000000", false},
        {"", false},
    };
    OuvreurLiensFactice f;
    OuvreurLiensSysteme systeme;
    for (const Cas& c : cas) {
        const QUrl url(QString::fromUtf8(c.lien));
        EXPECT_EQ(lienAutorise(url), c.autorise) << c.lien;
        EXPECT_EQ(essai::attendre(f.ouvrir(url)), c.autorise) << c.lien;
        if (!c.autorise) {
            EXPECT_FALSE(essai::attendre(systeme.ouvrir(url))) << c.lien;
        }
    }
    EXPECT_EQ(f.ouverts.size(), 5u) << "refused links never reach the platform";
    f.reponse = false;
    EXPECT_FALSE(essai::attendre(f.ouvrir(QUrl("tel:+22997000000"))));
}

TEST(Dossiers, CreesALaDemandeOuErreurClaire) {
    QTemporaryDir d;
    DossiersFactices factices(d.path());
    EXPECT_TRUE(QFileInfo(factices.temporaire()).isDir());
    EXPECT_EQ(factices.documents(), d.filePath("documents"));

    DossiersSysteme systeme;
    EXPECT_TRUE(QFileInfo(systeme.temporaire()).isWritable());
    EXPECT_TRUE(QFileInfo(systeme.documents()).isDir());

    const QString fichier = ecrire(d, "occupe", "x");
    DossiersFactices bloques(fichier);
    EXPECT_EQ(messageDe([&] { bloques.documents(); }),
              "Le dossier « " + fichier.toStdString() + "/documents » n’a pas pu être créé.");
}

TEST(ServicesPlateforme, LesQuatrePluginsEtLesServicesToujoursLa) {
    ServicesPlateforme s;
    ASSERT_TRUE(s.haptique && s.dossiers);
    s.haptique->vibrer(); // nothing on a desktop
    for (std::string_view nom : ServicesPlateforme::nomsPlugins) {
        EXPECT_FALSE(s.installe(nom)) << nom;
        EXPECT_TRUE(s.installerSysteme(nom)) << nom;
        EXPECT_TRUE(s.installe(nom)) << nom;
    }
    EXPECT_TRUE(s.selecteur && s.stockage && s.partage && s.liens);
    EXPECT_FALSE(s.installerSysteme("printer"));
    EXPECT_FALSE(s.installe("printer"));

    PartageBureau partage;
    EXPECT_THROW(essai::attendre(partage.partager("/nonexistent/rapport.csv", "text/csv")),
                 std::runtime_error);
    PartageFactice factice;
    essai::attendre(factice.partager("/tmp/facture-12.pdf", "application/pdf"));
    ASSERT_EQ(factice.partages.size(), 1u);
    EXPECT_EQ(factice.partages[0].typeMime, "application/pdf");
}

TEST(Fenetre, PleinEcranAllumeEtEteint) {
    Fenetre f;
    f.resize(300, 200);
    f.definirPleinEcran(true);
    EXPECT_TRUE(f.pleinEcran());
    f.definirPleinEcran(false);
    EXPECT_FALSE(f.pleinEcran());
}
