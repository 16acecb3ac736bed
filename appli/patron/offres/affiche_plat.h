// The dish-of-the-day poster: a portrait picture in the venue's colours (its name, "PLAT DU JOUR",
// the dish's photo, name, description and price, the address of the public menu), previewed in a
// sheet and rendered on the device to a 1080 × 1920 PNG handed to the share sheet.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/composants.h"
#include "moteur/etat/fournisseurs.h"

#include <QByteArray>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QSslCertificate>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

// Fetches the poster's photo: the bytes of a picture, or nothing (never throws).
using ChargeurPhoto = std::function<QCoro::Task<std::optional<QByteArray>>(std::string adresse)>;
extern const moteur::Fournisseur<ChargeurPhoto> photoAfficheProvider;

namespace affiche {

// What the fetcher accepts: an https address, a 200 answer of an image type, fewer bytes than this,
// within `delai` for the whole exchange.
inline constexpr std::int64_t kOctetsMax = 8 * 1024 * 1024;
inline constexpr std::chrono::milliseconds kDelai{6000};
QCoro::Task<std::optional<QByteArray>> chargerPhoto(std::string adresse, QList<QSslCertificate> racines,
                                                    std::chrono::milliseconds delai = kDelai);

// The public menu's address of a venue ("chez-essai.menu.brasto.bj"), "" without a short name.
std::string adresseCarte(const Json& etablissement);
// "#1F4FD1" or "1f4fd1" as a colour; anything else gives `defaut`.
QColor couleurHex(const Json& valeur, QColor defaut);
// ("Maquis", "Chez Tante") for "Maquis Chez Tante"; ("", "Bar") for "Bar".
std::pair<std::string, std::string> decouperEnseigne(const std::string& nom);
// "plat-du-jour-poulet-braise.png" for "Poulet braisé"; "plat-du-jour-du-restaurant.png" when
// nothing of the name is left.
std::string nomFichierAffiche(const std::string& nom);
// The sizes of the dish name (46, 38, 30) and of the venue's main text (44, 34) by length.
double tailleNomPlat(const std::string& nom);
double tailleEnseigne(const std::string& principal);

// The poster, 360 × 640 logical pixels.
struct ChampsAffiche {
    std::string enseigne, plat, description;
    std::optional<std::int64_t> prix;
    std::string adresse;
    QColor principale, accent;
    QImage photo; // null: none
};
class AffichePlat : public moteur::ElementSansEtat, public ChampsAffiche {
public:
    explicit AffichePlat(ChampsAffiche champs, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), ChampsAffiche(std::move(champs)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    static constexpr double kLargeur = 360, kHauteur = 640;
};

// The poster of a dish of a venue (the photo given as bytes; bytes that are not a picture: none).
ChampsAffiche afficheDe(const Json& etablissement, const Json& plat, const QByteArray& photo = {});
// The poster drawn by the engine at 3 device pixels per logical one (1080 × 1920).
QImage rendre(const ChampsAffiche& champs);
// The same encoded as PNG (empty when encoding failed).
QByteArray png(const ChampsAffiche& champs);

} // namespace affiche

// Opens the sheet "Partager le plat du jour" with the poster of `plat`; ends when it closes.
QCoro::Task<> ouvrirAffichePlat(moteur::Contexte& ctx, Json etablissement, Json plat);
