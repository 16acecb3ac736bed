/*
 * Builds the dish-of-the-day poster as an element tree, renders it off screen to PNG bytes, and
 * shows it in a sheet with a share button. afficheDe turns a venue and a dish in JSON, plus
 * optional photo bytes, into ChampsAffiche. AffichePlat::construire lays those fields out on a
 * fixed 360 × 640 box, and rendre and png draw and encode that same element. chargerPhoto fetches
 * the photo over https within size and time limits and is reached through photoAfficheProvider.
 * EtatApercu asks for the photo once, at its first build. The bytes it receives feed both the
 * preview and partager, so a shared picture carries the photo only once the photo has arrived.
 */
#include "patron/offres/affiche_plat.h"

#include "noyau/api.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "patron/fichiers.h"
#include "patron/image_reseau.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/reglages/page_reglages.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "ui/bouton.h"
#include "ui/petits_elements.h"
#include "ui/occupation.h"
#include "ui/texte.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/images.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/rendu_hors_ecran.h"
#include "moteur/elements/texte.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/texte/polices.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QFontMetricsF>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <numbers>

using namespace moteur;
namespace P = CouleursPatron;

namespace affiche {
namespace {

// Fallback palette: kBleu and kJaune are passed as defaults when the venue has no valid principale
// or accent colour in afficheDe. kRouge backs the price tag and the venue name's shadow. kEncre is
// used for dark text and for the price tag's shadow.
const QColor kBleu = CouleursPatron::bleu;
const QColor kJaune = CouleursPatron::jaune;
const QColor kRouge = CouleursPatron::rouge;
const QColor kEncre = CouleursPatron::encre;
// incline multiplies this by 180/π before handing it to the rotation, which gives about −2.86.
constexpr double kInclinaison = -0.05; // radian

// Counts Unicode code points, not UTF-8 bytes. "Poulet braisé" counts 13 here, while its
// std::string holds 14 bytes, so accented names are not pushed into a smaller size bracket.
qsizetype longueur(const std::string& s) {
    return QString::fromStdString(s).toUcs4().size();
}

// Line height defaults to 1.2 × size. For example, size 18 with interligne 24/18 gives a 24-px
// line. `titre` and `graisse` go straight into the theme's text style.
StyleTexte styleAffichePlat(double taille, QColor couleur, bool titre, int graisse = 400, std::optional<double> interligne = {}) {
    return jetons::texte(jetons::t(taille, taille * interligne.value_or(1.2)),
                         {.couleur = couleur, .graisse = graisse, .titre = titre});
}

// A label tilted by −0.05 radian about the middle of its left side (`hauteur`: its fixed height).
PtrElement incline(double hauteur, PtrElement etiquette) {
    // Only the height is fixed, so the label keeps its natural width. The pivot (0, hauteur/2) is
    // the middle of that left side.
    return Transformation::rotation(kInclinaison * 180.0 / std::numbers::pi, Decalage{0, hauteur / 2},
                                    cree<BoiteTaillee>(std::nullopt, hauteur, std::move(etiquette)));
}

// The photo at its own proportions within the room left, in a 4-px white frame.
PtrElement photoEncadree(QImage photo) {
    // Built at layout time because the scale depends on the constraints received. The 8 px taken
    // off each axis are the 4-px frame on both sides.
    return cree<ConstructeurMiseEnPage>([photo](Contexte&, const Contraintes& c) -> PtrElement {
        const double l = std::max(0.0, c.maxLargeur - 8), h = std::max(0.0, c.maxHauteur - 8);
        // No room, or no usable image: an empty 0 × 0 box, and the surrounding column still lays
        // out.
        if (l <= 0 || h <= 0 || photo.isNull() || photo.width() <= 0 || photo.height() <= 0)
            return cree<BoiteTaillee>(0.0, 0.0);
        // The smaller ratio wins, so the photo fits without cropping. A 1200 × 800 photo in 304 ×
        // 200 of room gives min(0.253, 0.25) = 0.25, which draws it at 300 × 200.
        const double echelle = std::min(l / photo.width(), h / photo.height());
        const double w = photo.width() * echelle, ht = photo.height() * echelle;
        // Built from no encoded bytes; the already decoded photo is then assigned to its `image`
        // member.
        auto image = std::make_shared<ImageBrute>(QByteArray(), w, ht, Ajustement::remplir);
        image->image = photo;
        // Aligned to the left and centred vertically. The white box with radius 16, behind 4 px of
        // padding, forms the frame. The photo is clipped at radius 12 (16 − 4), so its corners
        // follow the frame's inner curve.
        return cree<Aligner>(
            Alignement::centreGauche(),
            cree<BoiteDecoree>(DecorationBoite{.couleur = Couleur(CouleursPatron::blanc.rgba()), .rayons = Rayons::tous(16)},
                               cree<Rembourrage>(Marges::toutes(4),
                                                 cree<Decoupe>(std::move(image), FormeDecoupe::arrondi, Rayons::tous(12)))));
    });
}

// The address on one line, its size brought down from 22 px until it fits.
PtrElement adresseAjustee(std::string adresse) {
    return cree<ConstructeurMiseEnPage>([adresse](Contexte&, const Contraintes& c) -> PtrElement {
        double taille = 22;
        // Measured with Qt's metrics for the same font at the starting size, 22.
        const QFont police = Polices::police(QStringLiteral("BowlbyOne"), 400, 22);
        const double largeur = QFontMetricsF(police).horizontalAdvance(QString::fromStdString(adresse));
        // (a little room is kept: the engine's shaping is not exactly Qt's measure)
        if (largeur > 0 && c.maxLargeur > 0 && largeur > c.maxLargeur * 0.95)
            taille = std::max(6.0, std::floor(22 * 0.95 * c.maxLargeur / largeur));
        // Kept to a single line without wrapping, whatever size was chosen.
        return texte(adresse, {.style = styleAffichePlat(taille, kEncre, true), .lignesMax = 1, .retourLigne = false});
    });
}

} // namespace

// An empty or blank short name gives "", and the poster then shows the on-site line instead of an
// address. Otherwise the trimmed short name is followed by reglages::suffixeCarte().
std::string adresseCarte(const Json& etablissement) {
    const std::string court = QString::fromStdString(lecture::texte(etablissement, "nom_court")).trimmed().toStdString();
    return court.empty() ? std::string() : court + reglages::suffixeCarte();
}

QColor couleurHex(const Json& valeur, QColor defaut) {
    // Exactly six hex digits with an optional leading '#', after trimming. Three-digit forms,
    // colour names or an alpha channel all fall back to `defaut`.
    static const QRegularExpression motif(QStringLiteral("^#?([0-9a-fA-F]{6})$"));
    const auto m = motif.match(QString::fromStdString(lecture::texte(valeur)).trimmed());
    if (!m.hasMatch()) return defaut;
    // A full alpha byte is OR'd onto the 24-bit value, so the result is always opaque.
    return QColor::fromRgb(m.captured(1).toUInt(nullptr, 16) | 0xFF000000u);
}

std::pair<std::string, std::string> decouperEnseigne(const std::string& nom) {
    const QString t = QString::fromStdString(nom).trimmed();
    // Only one leading word is split off, case-insensitively, and only when whitespace and more
    // text follow it. A lone "Bar" therefore stays whole as the main part. DotMatchesEverything
    // lets the rest span line breaks.
    static const QRegularExpression motif(QStringLiteral("^(chez|le|la|les|au|aux|maquis|restaurant|bar)\\s+(.+)$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const auto m = motif.match(t);
    // No leading word: an empty first part, and the whole trimmed name as the main text.
    if (!m.hasMatch()) return {{}, t.toStdString()};
    // Both parts keep their original case, so "Chez Tante" gives ("Chez", "Tante").
    return {m.captured(1).toStdString(), m.captured(2).toStdString()};
}

std::string nomFichierAffiche(const std::string& nom) {
    static const std::vector<std::pair<QString, QString>> kTable{
        {"à", "a"}, {"â", "a"}, {"ä", "a"}, {"ç", "c"}, {"é", "e"}, {"è", "e"}, {"ê", "e"}, {"ë", "e"}, {"î", "i"},
        {"ï", "i"}, {"ô", "o"}, {"ö", "o"}, {"ù", "u"}, {"û", "u"}, {"ü", "u"}, {"œ", "oe"}};
    // Lowercased first, so capital accented letters become lowercase ones that the table then
    // catches.
    QString t = QString::fromStdString(nom).toLower();
    for (const auto& [de, vers] : kTable)
        t.replace(de, vers);
    std::string propre;
    bool tiret = false;
    // Any run of other characters, including accents missing from the table, becomes a single
    // hyphen. It is emitted only between two kept parts, so there are no leading, trailing or
    // doubled hyphens: "  Poulet -- braisé!" gives "poulet-braise".
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            if (tiret && !propre.empty()) propre += '-';
            tiret = false;
            propre += static_cast<char>(u);
        } else {
            tiret = true;
        }
    }
    return "plat-du-jour-" + (propre.empty() ? std::string("du-restaurant") : propre) + ".png";
}

double tailleNomPlat(const std::string& nom) {
    const qsizetype n = longueur(nom);
    // Up to 20 code points gives 46, 21 to 34 gives 38, and longer gives 30. "Poulet braisé" (13)
    // gets 46.
    return n <= 20 ? 46 : n <= 34 ? 38 : 30;
}

double tailleEnseigne(const std::string& principal) {
    // Fewer than 15 code points gives 44, otherwise 34. Only the part after any leading word from
    // decouperEnseigne is counted.
    return longueur(principal) < 15 ? 44 : 34;
}

// The top, middle and bottom child lists are filled first and assembled at the end. Optional
// pieces (small word, photo, description, price, address) are simply left out, and the middle
// column centres whatever remains.
PtrElement AffichePlat::construire(Contexte&) const {
    const auto [petit, grand] = decouperEnseigne(enseigne);
    Enfants haut;
    if (!petit.empty())
        haut.push_back(texte(petit, {.style = styleAffichePlat(18, CouleursPatron::blanc, false, 600)}, Cle("affiche-petit-mot")));
    StyleTexte styleGrand = styleAffichePlat(tailleEnseigne(grand), accent, true);
    // A hard shadow in kRouge, offset 3 px with no blur, under the venue name drawn in the accent
    // colour.
    styleGrand.ombres = std::vector<OmbreTexte>{{kRouge, QPointF(3, 3), 0}};
    haut.push_back(texte(grand, {.style = styleGrand, .lignesMax = 2, .debordement = Debordement::ellipse},
                         Cle("affiche-enseigne")));

    // The yellow tag is boxed at 32 px high and tilted. Its text is 18 px on a 24-px line.
    Enfants milieu{incline(32, cree<BoiteDecoree>(
                                   DecorationBoite{.couleur = Couleur(kJaune.rgba()), .rayons = Rayons::tous(8)},
                                   cree<Rembourrage>(Marges{12, 4, 12, 4},
                                                     texte("PLAT DU JOUR", {.style = styleAffichePlat(18, kEncre, true, 400, 24.0 / 18)})),
                                   PositionDecoration::arriere, Cle("affiche-etiquette"))),
                   patron::espace(0, 14)};
    if (!photo.isNull()) {
        // Wrapped in Etendu with factor 1. photoEncadree then fits the image to whatever height it
        // is offered.
        milieu.push_back(cree<Etendu>(photoEncadree(photo), 1, false));
        milieu.push_back(patron::espace(0, 14));
    }
    // The dish name, in white with tight 1.05 line spacing, up to three lines before the ellipsis.
    milieu.push_back(texte(plat,
                           {.style = styleAffichePlat(tailleNomPlat(plat), CouleursPatron::blanc, true, 400, 1.05),
                            .lignesMax = 3,
                            .debordement = Debordement::ellipse},
                           Cle("affiche-plat")));
    if (!description.empty()) {
        QColor blanc90 = CouleursPatron::blanc;
        // White at 90 % opacity for the description.
        blanc90.setAlphaF(0.9);
        milieu.push_back(patron::espace(0, 8));
        milieu.push_back(texte(description,
                               {.style = styleAffichePlat(17, blanc90, false, 600, 1.3), .lignesMax = 3, .debordement = Debordement::ellipse},
                               Cle("affiche-description")));
    }
    // No price tag when prix is absent, as afficheDe leaves it for a price still to be entered, or
    // when prix is zero or negative.
    if (prix && *prix > 0) {
        milieu.push_back(patron::espace(0, 18));
        // A red box 64 px high and tilted, with a 4-px white border and an ink shadow offset by 5,
        // 5. format::montant gives its text.
        milieu.push_back(incline(
            64, cree<BoiteDecoree>(
                    DecorationBoite{.couleur = Couleur(kRouge.rgba()),
                                    .bordure = Bordure::toutes(Couleur(CouleursPatron::blanc.rgba()), 4),
                                    .rayons = Rayons::tous(14),
                                    .ombres = {OmbreBoite{.couleur = Couleur(kEncre.rgba()), .decalage = {5, 5}}}},
                    cree<Rembourrage>(Marges{16, 6, 16, 6},
                                      texte(format::montant(*prix), {.style = styleAffichePlat(40, CouleursPatron::blanc, true, 400, 1.1)})),
                    PositionDecoration::arriere, Cle("affiche-prix"))));
    }

    Enfants bas;
    // With a menu address: a call to action, then the fitted address. Without one: only the
    // on-site and take-away line.
    if (!adresse.empty()) {
        bas.push_back(texte("Voir la carte et commander", {.style = styleAffichePlat(15, P::attenue, false, 600)}));
        bas.push_back(patron::espace(0, 2));
        bas.push_back(adresseAjustee(adresse));
    } else {
        bas.push_back(texte("Sur place et à emporter", {.style = styleAffichePlat(15, P::attenue, false, 600)}));
    }

    // Outer frame: a default text style, a box fixed at kLargeur × kHauteur, and the main colour
    // behind a stretched column. The column's parts are the 18 band, the top, the Etendu middle
    // and the white bottom card rounded {24, 24, 0, 0}.
    return cree<StyleTexteDefaut>(
        jetons::texte(jetons::t16),
        cree<BoiteTaillee>(
            kLargeur, kHauteur,
            cree<BoiteDecoree>(
                DecorationBoite{.couleur = Couleur(principale.rgba())},
                colonne({cree<BandeBx>(18),
                         cree<Rembourrage>(Marges{24, 18, 24, 0},
                                           colonne(std::move(haut), 0, AlignementTransversal::debut)),
                         cree<Etendu>(cree<Rembourrage>(Marges{24, 12, 24, 12},
                                                        colonne(std::move(milieu), 0, AlignementTransversal::debut,
                                                                AlignementPrincipal::centre))),
                         cree<BoiteDecoree>(
                             DecorationBoite{.couleur = Couleur(CouleursPatron::blanc.rgba()), .rayons = {24, 24, 0, 0}},
                             cree<Rembourrage>(Marges{24, 16, 24, 20},
                                               colonne(std::move(bas), 0, AlignementTransversal::debut)),
                             PositionDecoration::arriere, Cle("affiche-bas"))},
                        0, AlignementTransversal::etirer)),
            Cle("affiche")));
}

// Absent palette entries pass an empty Json to couleurHex instead of indexing palette, so the blue
// and yellow fallbacks apply through its no-match path.
ChampsAffiche afficheDe(const Json& etablissement, const Json& plat, const QByteArray& photo) {
    const Json& palette = lecture::objet(etablissement, "palette");
    ChampsAffiche a{.enseigne = lecture::texte(etablissement, "nom"),
                    .plat = lecture::texte(plat, "nom"),
                    .description = lecture::texte(plat, "description"),
                    .adresse = adresseCarte(etablissement),
                    .principale = couleurHex(lecture::membre(palette, "principale") ? palette["principale"] : Json(), kBleu),
                    .accent = couleurHex(lecture::membre(palette, "accent") ? palette["accent"] : Json(), kJaune)};
    const Json* aSaisir = lecture::membre(plat, "prix_a_saisir");
    // The price is read unless prix_a_saisir is exactly JSON true; in that case prix stays empty
    // and the poster has no tag.
    if (!(aSaisir && *aSaisir == Json(true))) a.prix = lecture::entier(plat, "prix");
    // Decoded through CacheImages::decoder with 64 as its second argument. Empty bytes leave photo
    // null, and construire then skips the photo block.
    if (!photo.isEmpty()) a.photo = CacheImages::decoder(photo, 64);
    return a;
}

QImage rendre(const ChampsAffiche& champs) {
    // Rendered at factor 3, so 360 × 640 logical pixels become the 1080 × 1920 image.
    return rendreHorsEcran(cree<AffichePlat>(champs), {AffichePlat::kLargeur, AffichePlat::kHauteur}, 3);
}

QByteArray png(const ChampsAffiche& champs) {
    constexpr int kQualitePng = 80;
    QByteArray octets;
    {
        QImage image = rendre(champs);
        // A null render and a failed open or save both give empty bytes; partager turns those into
        // an error message.
        if (image.isNull()) return {};
        QBuffer tampon(&octets);
        // A light compression: at the default level most of the render went into compressing the
        // picture harder than a shared status picture needs (the file is about a quarter larger).
        if (!tampon.open(QIODevice::WriteOnly) || !image.save(&tampon, "PNG", kQualitePng)) return {};
    } // the picture is let go before the bytes are handed on
    return octets;
}

QCoro::Task<std::optional<QByteArray>> chargerPhoto(std::string adresse, QList<QSslCertificate> racines,
                                                    std::chrono::milliseconds delai) {
    // Only absolute https URLs with a host, parsed strictly. Anything else returns nothing before
    // any request is made.
    const QUrl url(QString::fromStdString(adresse), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != "https" || url.host().isEmpty()) co_return std::nullopt;
    QNetworkAccessManager client;
    QNetworkRequest requete(url);
    // Redirects are followed only when they do not drop from https to http, and at most three
    // times.
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    requete.setMaximumRedirectsAllowed(3);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The caller's root certificates are added on top of the default configuration's.
    tls.addCaCertificates(racines);
    requete.setSslConfiguration(tls);
    QPointer<QNetworkReply> reponse = client.get(requete);
    // Shared by both size checks. It lets abort run at most once, and it marks the reply as
    // refused even though abort also ends the reply with an error.
    auto trop = std::make_shared<bool>(false);
    // Counts received bytes during download; at kOctetsMax (8 MiB) the transfer is cut.
    QObject::connect(reponse, &QNetworkReply::downloadProgress, reponse, [r = reponse.data(), trop](qint64 recus, qint64) {
        if (recus >= kOctetsMax && !*trop) {
            *trop = true;
            r->abort();
        }
    });
    // When the headers arrive, a declared Content-Length at or above the limit aborts the reply
    // before the body is downloaded.
    QObject::connect(reponse, &QNetworkReply::metaDataChanged, reponse, [r = reponse.data(), trop] {
        const QVariant l = r->header(QNetworkRequest::ContentLengthHeader);
        if (l.isValid() && l.toLongLong() >= kOctetsMax && !*trop) {
            *trop = true;
            r->abort();
        }
    });
    // The reply is the timer's context, so the slot is not called once the reply is destroyed. At
    // `delai` (6 s by default) an unfinished exchange is aborted, which also ends the await below.
    QTimer::singleShot(delai, reponse, [r = reponse.data()] {
        if (!r->isFinished()) r->abort();
    });
    // Checked first because the reply may already be finished, and then the finished signal would
    // not come again to resume the wait.
    if (!reponse->isFinished()) co_await qCoro(reponse.data(), &QNetworkReply::finished);
    // The QPointer is null if the reply was destroyed during the wait.
    if (!reponse) co_return std::nullopt;
    const int statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString type = reponse->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
    std::optional<QByteArray> octets;
    // Accepted only when no limit was hit, there is no network error, the status is 200 and the
    // content type starts with image/. An aborted reply fails through its error.
    if (!*trop && reponse->error() == QNetworkReply::NoError && statut == 200 && type.startsWith("image/")) {
        QByteArray lus = reponse->readAll();
        // The body read in full must itself stay below kOctetsMax.
        if (lus.size() < kOctetsMax) octets = std::move(lus);
    }
    reponse->deleteLater();
    co_return octets;
}

} // namespace affiche

// The default loader: chargerPhoto with the default root certificates and delay. Any exception
// becomes an empty result, which keeps ChargeurPhoto's never-throws contract.
const moteur::Fournisseur<ChargeurPhoto> photoAfficheProvider([](moteur::Ref) -> ChargeurPhoto {
    return [](std::string adresse) -> QCoro::Task<std::optional<QByteArray>> {
        try {
            co_return co_await affiche::chargerPhoto(std::move(adresse), racinesParDefaut());
        } catch (...) {
            co_return std::nullopt;
        }
    };
});

// ---- The sheet ----------------------------------------------------------------------------------------

namespace {

// The preview element holds copies of the venue and dish JSON; its state, EtatApercu, builds from
// them.
class Apercu : public ElementAvecEtat {
public:
    Apercu(Json etablissement, Json plat, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), plat(std::move(plat)) {}
    std::unique_ptr<State> creerEtat() const override;
    Json etablissement, plat;
};

class EtatApercu : public StateDe<Apercu> {
public:
    // The photo is asked once, at the first build (the container is reached from there).
    void demanderPhoto(Contexte& ctx) {
        // The flag is set before any early return, so a dish without photo_url also stops later
        // builds from asking again.
        if (m_photoDemandee) return;
        m_photoDemandee = true;
        const std::string adresse = lecture::texte(element().plat, "photo_url");
        if (adresse.empty()) return;
        // Read through photoAfficheProvider from the state container of this build.
        ChargeurPhoto charger = PorteeEtat::de(ctx).lire(photoAfficheProvider);
        // The loader, the address and the pointer are parameters of the coroutine lambda, not
        // captures. They therefore live in the coroutine frame after the temporary lambda object
        // is gone.
        lancer([](ChargeurPhoto charger, std::string adresse, Garde g, EtatApercu* moi) -> QCoro::Task<> {
            std::optional<QByteArray> octets;
            try {
                octets = co_await charger(adresse);
            } catch (...) {
                octets.reset();
            }
            // Stored only if `g` holds, bytes arrived and no photo was kept yet. A second arrival
            // never replaces the first.
            if (g && octets && !moi->m_photoRecue) moi->modifier([&] { moi->m_photoRecue = std::move(*octets); });
        }(std::move(charger), adresse, garde(), this));
    }

    // Each build recomputes the poster fields from the JSON and the photo bytes received so far,
    // so the photo bytes are decoded again on every build.
    PtrElement construire(Contexte& ctx) override {
        demanderPhoto(ctx);
        const affiche::ChampsAffiche champs =
            affiche::afficheDe(element().etablissement, element().plat, m_photoRecue.value_or(QByteArray()));
        // The poster is laid out at its own 360 × 640 (a positioned child takes exactly that size
        // whatever the room), then drawn scaled down into the 400 px high preview.
        constexpr double hauteur = 400, echelle = hauteur / affiche::AffichePlat::kHauteur;
        PtrElement apercu = cree<Centrer>(cree<BoiteTaillee>(
            affiche::AffichePlat::kLargeur * echelle, hauteur,
            cree<Decoupe>(cree<Pile>(Enfants{cree<Positionne>(
                              Bords{.gauche = 0,
                                    .haut = 0,
                                    .largeur = affiche::AffichePlat::kLargeur,
                                    .hauteur = affiche::AffichePlat::kHauteur},
                              Transformation::echelle(echelle, echelle, Decalage{0, 0},
                                                      cree<affiche::AffichePlat>(champs)))}),
                          FormeDecoupe::arrondi, Rayons::tous(18)),
            Cle("apercu")));
        // While a share runs, the button reads "Préparation…" and gets no onTap, so a second tap
        // does nothing.
        return patron::pile(
            {apercu, patron::espace(0, 16),
             cree<Bouton>(ChampsBouton{.libelle = m_occupation.active() ? "Préparation…" : "Partager",
                                       .hauteur = 48,
                                       .tailleTexte = jetons::Taille{15, 22.5},
                                       .pleineLargeur = true,
                                       .onTap = m_occupation.active()
                                                    ? nullptr
                                                    : m_occupation.sur([this]() -> QCoro::Task<> { return partager(); })},
                          Cle("partager-affiche")),
             patron::espace(0, 12),
             texte("Choisissez ensuite « Mon statut » dans WhatsApp, ou Facebook. L’affiche porte l’adresse de votre "
                   "carte : vos clients commandent depuis leur téléphone.",
                   {.style = jetons::texte(jetons::t(13), {.couleur = P::attenue})})});
    }

private:
    // Builds the same fields as the preview, encodes them to PNG and hands the bytes, a file name
    // derived from the dish name and the image/png type to the share provider.
    QCoro::Task<> partager() {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        PartageFichier partage = PorteeEtat::de(contexte()).lire(partageFichierProvider);
        const affiche::ChampsAffiche champs =
            affiche::afficheDe(element().etablissement, element().plat, m_photoRecue.value_or(QByteArray()));
        const std::string nom = affiche::nomFichierAffiche(lecture::texte(element().plat, "nom"));
        try {
            QByteArray octets = affiche::png(champs);
            // An empty encoding is thrown so that it ends in the generic message below.
            if (octets.isEmpty()) throw std::runtime_error("png");
            std::string type = "image/png";
            co_await partage(std::move(octets), nom, std::move(type));
        } catch (const ErreurFichier&) {
            annonces.erreur("L’affiche n’a pas pu être enregistrée sur cet appareil.");
        } catch (...) {
            annonces.erreur("L’affiche n’a pas pu être préparée. Réessayez.");
        }
        (void)g;
    }

    std::optional<QByteArray> m_photoRecue;
    bool m_photoDemandee = false;
    // Tracks the running share; it controls the button's label and whether the button has a
    // handler.
    Occupation m_occupation{*this};
};

std::unique_ptr<State> Apercu::creerEtat() const {
    return std::make_unique<EtatApercu>();
}

} // namespace

// Opens the sheet and waits until it closes; the sheet's boolean result is ignored.
QCoro::Task<> ouvrirAffichePlat(Contexte& ctx, Json etablissement, Json plat) {
    // The sheet's content is made before the await (a lambda built inside a co_await expression is
    // destroyed twice by this compiler).
    patron::ContenuFeuille contenu = [etablissement, plat](Contexte&) -> PtrElement {
        // Copies of both JSON values are captured, so the content can be rebuilt from them for as
        // long as the sheet lives.
        return cree<Apercu>(etablissement, plat);
    };
    std::string titre = "Partager le plat du jour";
    std::optional<std::string> description = "Une affiche prête pour votre statut WhatsApp, Facebook ou Instagram.";
    co_await patron::ouvrirFeuille<bool>(ctx, std::move(contenu), std::move(titre), std::move(description));
}
