// Pictures fetched from an address (dish thumbnails, the poster's photo): one element, and one
// cache by address per state container (the screens under it share it; it goes with them). Only
// https addresses are fetched; an answer must be a picture type, arrive within a time
// bound and stay under a size bound, and its decoding is held under an allocation limit. Anything
// else is a failure, shown as the caller's stand-in. Pictures are decoded off the UI thread at the
// size they are shown, and the cache keeps them within a bound in bytes.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/execution/garde.h"
#include "moteur/rendu/images.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QSslCertificate>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace moteur {
class Conteneur;
}

struct LimitesImages {
    std::int64_t octetsMax = 8 * 1024 * 1024;
    std::chrono::milliseconds delai{15000};       // from the request to the last byte
    int allocationMo = 64;                        // decoding memory, in megabytes
    std::int64_t octetsGardes = 12 * 1024 * 1024; // decoded pictures kept, the oldest going first
};

// The size a picture is decoded at: the box it is shown in, in device pixels, and how it fills it
// (covering the box or inside it). An empty box is the picture's own size.
struct TailleImage {
    QSize boite;
    moteur::Ajustement ajustement = moteur::Ajustement::couvrir;
    auto operator<=>(const TailleImage& autre) const {
        return std::tuple(boite.width(), boite.height(), ajustement) <=>
               std::tuple(autre.boite.width(), autre.boite.height(), autre.ajustement);
    }
    bool operator==(const TailleImage&) const = default;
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

    // The state of an address at a size; asking starts its fetch, then its decoding at that size on
    // a worker thread. `quandPret` runs once on this thread when a fetch still under way ends (wrap
    // it in a guard when its owner may go first).
    Etat demander(const std::string& adresse, TailleImage taille, std::function<void()> quandPret = {});
    Etat demander(const std::string& adresse, std::function<void()> quandPret = {}) {
        return demander(adresse, TailleImage{}, std::move(quandPret));
    }
    // The decoded picture of an address that is ready at that size, else a null image.
    QImage image(const std::string& adresse, TailleImage taille = {}) const;

    // Fetches and decodings under way.
    int enCours() const { return m_enCours; }
    // The bytes of the decoded pictures kept.
    std::int64_t octetsGardes() const { return m_octets; }

    // Whether an address may be fetched at all: https with a host.
    static bool adresseAdmise(const std::string& adresse);
    // The picture of `octets` decoded under the allocation limit, at `taille` when that is smaller
    // than the picture (never larger); null when it is not one.
    static QImage decoder(const QByteArray& octets, int allocationMo, TailleImage taille = {});

private:
    using Cle = std::pair<std::string, TailleImage>;
    struct Entree {
        Etat etat = Etat::chargement;
        QImage image;
        std::vector<std::function<void()>> attente;
    };
    void charger(const Cle& cle);
    void finir(const Cle& cle, QImage image);

    std::map<Cle, Entree> m_entrees;
    std::vector<Cle> m_ordre; // ready pictures, oldest first (the oldest go past the byte bound)
    std::int64_t m_octets = 0;
    std::unique_ptr<QNetworkAccessManager> m_client; // made at the first fetch
    // Receives the decoded pictures on this thread; its deletion drops those still under way.
    std::unique_ptr<QObject> m_recepteur;
    QList<QSslCertificate> m_racines;
    bool m_racinesPosees = false;
    LimitesImages m_limites;
    int m_enCours = 0;
    // Ended first when the cache goes: an answer that comes after (a reply aborted by the client's
    // deletion included) touches nothing.
    moteur::Vie m_vie;
};

// The picture at `adresse`, `largeur` × `hauteur`, fitted as asked and decoded at that box's device pixels. `remplacement` stands in its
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
