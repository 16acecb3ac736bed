// Pictures fetched from an address (dish thumbnails, the poster's photo): one element, and one
// cache by address per state container (the screens under it share it; it goes with them). Only
// http and https addresses are fetched; an answer must be a picture type, arrive within a time
// bound and stay under a size bound, and its decoding is held under an allocation limit. Anything
// else is a failure, shown as the caller's stand-in.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/execution/garde.h"
#include "moteur/rendu/images.h"

#include <QImage>
#include <QList>
#include <QSslCertificate>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace moteur {
class Conteneur;
}

struct LimitesImages {
    std::int64_t octetsMax = 8 * 1024 * 1024;
    std::chrono::milliseconds delai{15000}; // from the request to the last byte
    int allocationMo = 64;                  // decoding memory, in megabytes
};

class CacheImages {
public:
    enum class Etat { chargement, pret, echec };

    CacheImages();
    // Fetches still under way end unheard: nothing they would have called is called.
    ~CacheImages();
    CacheImages(const CacheImages&) = delete;
    CacheImages& operator=(const CacheImages&) = delete;

    // The cache of the container above `ctx`, or the process's own when there is none.
    static std::shared_ptr<CacheImages> de(moteur::Contexte& ctx);
    // The cache of `conteneur` (made on first use, disposed with it).
    static std::shared_ptr<CacheImages> de(moteur::Conteneur& conteneur);
    // The cache of elements shown outside any container (made on first use, never destroyed).
    static CacheImages& duProcessus();

    // The certificate authorities trusted besides the system's (demo and test builds); by default
    // those of the build's server (`racinesParDefaut`).
    void poserRacines(QList<QSslCertificate> racines);
    void poserLimites(const LimitesImages& limites) { m_limites = limites; }
    const LimitesImages& limites() const { return m_limites; }

    // The state of an address; asking starts its fetch. `quandPret` runs once when a fetch still
    // under way ends (wrap it in a guard when its owner may go first).
    Etat demander(const std::string& adresse, std::function<void()> quandPret = {});
    // The decoded picture of an address that is ready, else a null image.
    QImage image(const std::string& adresse) const;

    int enCours() const { return m_enCours; }

    // Whether an address may be fetched at all: http or https with a host.
    static bool adresseAdmise(const std::string& adresse);
    // The picture of `octets` decoded under the allocation limit; null when it is not one.
    static QImage decoder(const QByteArray& octets, int allocationMo);

private:
    struct Entree {
        Etat etat = Etat::chargement;
        QImage image;
        std::vector<std::function<void()>> attente;
    };
    void charger(const std::string& adresse);
    void finir(const std::string& adresse, QImage image);

    std::map<std::string, Entree> m_entrees;
    std::vector<std::string> m_ordre; // ready addresses, oldest first (the oldest go past `kGardees`)
    std::unique_ptr<QNetworkAccessManager> m_client; // made at the first fetch
    QList<QSslCertificate> m_racines;
    bool m_racinesPosees = false;
    LimitesImages m_limites;
    int m_enCours = 0;
    // Ended first when the cache goes: an answer that comes after (a reply aborted by the client's
    // deletion included) touches nothing.
    moteur::Vie m_vie;
};

// The picture at `adresse`, `largeur` × `hauteur`, fitted as asked. `remplacement` stands in its
// place when the address is empty or the picture cannot be had; `attente` while it loads (an empty
// box of the same size when not given).
class ImageReseau : public moteur::ElementAvecEtat {
public:
    ImageReseau(std::string adresse, double largeur, double hauteur, moteur::PtrElement remplacement,
                moteur::Ajustement ajustement = moteur::Ajustement::couvrir, moteur::PtrElement attente = nullptr,
                moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), adresse(std::move(adresse)), largeur(largeur), hauteur(hauteur),
          remplacement(std::move(remplacement)), attente(std::move(attente)), ajustement(ajustement) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    std::string adresse;
    double largeur, hauteur;
    moteur::PtrElement remplacement, attente;
    moteur::Ajustement ajustement;
};
