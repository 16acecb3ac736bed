/*
 * Fetches pictures by https address into a cache shared per container, and shows them through a
 * stateful element. `demander` files a key of address and decoded size, `charger` sends the
 * request under a time, type and size check, the bytes are decoded on a worker thread, and `finir`
 * stores the picture, lets the oldest ready ones go past the byte bound and runs the waiting
 * callbacks. The element's state asks during its build and hears back only through its callback,
 * which rebuilds it with `modifier`. `m_vie` is ended first in the destructor, so late replies and
 * decodings touch nothing.
 */
#include "patron/image_reseau.h"

#include "noyau/api.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/images.h"
#include "moteur/elements/media.h"
#include "moteur/etat/conteneur.h"
#include "moteur/navigation/portee_etat.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace moteur;

namespace {

// Each container that reads this provider gets its own cache, made at its first read.
const Fournisseur<std::shared_ptr<CacheImages>> cacheImagesProvider([](Ref) {
    return std::make_shared<CacheImages>();
});

// Allocated once and never deleted, so no static destructor runs it down while elements shown
// outside any container may still use it.
const std::shared_ptr<CacheImages>& cacheDuProcessus() {
    static auto* const cache =
        new std::shared_ptr<CacheImages>(std::make_shared<CacheImages>()); // never destroyed
    return *cache;
}

} // namespace

// The receiver exists from the start so every decoding watcher made in `charger` has a parent to
// go with.
CacheImages::CacheImages() : m_recepteur(std::make_unique<QObject>()) {}

CacheImages::~CacheImages() {
    // Ended before the client goes: deleting the client aborts replies, whose `finished` handlers
    // must find the guard ended before touching `this`.
    m_vie.finir();
    m_client.reset();    // aborts the replies still under way
    m_recepteur.reset(); // drops the decodings still under way: their pictures reach nobody
}

// `PorteeEtat::de` throws `std::logic_error` when no container is above `ctx`; the process cache
// serves then.
std::shared_ptr<CacheImages> CacheImages::de(Contexte& ctx) {
    try {
        return de(PorteeEtat::de(ctx));
    } catch (const std::logic_error&) {
        return cacheDuProcessus();
    }
}

std::shared_ptr<CacheImages> CacheImages::de(Conteneur& conteneur) {
    return conteneur.lire(cacheImagesProvider);
}

CacheImages& CacheImages::duProcessus() {
    return *cacheDuProcessus();
}

void CacheImages::poserRacines(QList<QSslCertificate> racines) {
    m_racines = std::move(racines);
    m_racinesPosees = true;
}

bool CacheImages::adresseAdmise(const std::string& adresse) {
    const QUrl url(QString::fromStdString(adresse), QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    return url.isValid() && schema == "https" && !url.host().isEmpty();
}

QImage CacheImages::decoder(const QByteArray& octets, int allocationMo, TailleImage taille) {
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    QImageReader lecteur(&tampon);
    lecteur.setAllocationLimit(allocationMo);
    lecteur.setAutoTransform(true);
    // The size as stored, read from the header before any decoding; the orientation is applied
    // only after scaling, hence the box is turned to match below.
    const QSize naturelle = lecteur.size();
    if (!taille.boite.isEmpty() && naturelle.isValid()) {
        // The box as the file is stored (a quarter turn of its orientation swaps it).
        QSize boite = taille.boite;
        if (lecteur.transformation() & QImageIOHandler::TransformationRotate90) boite.transpose();
        // For a stored 4000×3000 picture and a 400×400 box: covering gives 533×400, containing
        // gives 400×300.
        const QSize cible = naturelle.scaled(boite, taille.ajustement == Ajustement::contenir
                                                        ? Qt::KeepAspectRatio
                                                        : Qt::KeepAspectRatioByExpanding);
        // Only shrinks: a target as wide as the picture or wider, or an empty one, leaves the
        // full-size decoding.
        if (cible.width() < naturelle.width() && !cible.isEmpty()) {
            lecteur.setScaledSize(cible); // JPEG decodes straight at that size
            lecteur.setQuality(100);      // smooth scaling
        }
    }
    return lecteur.read();
}

// A new key gets an entry in `chargement` and its fetch; a loading key only gains the callback; a
// ready key moves to the end of `m_ordre`. Failures are never kept, so an address that failed is
// fetched again on the next ask.
CacheImages::Etat CacheImages::demander(const std::string& adresse, TailleImage taille,
                                        std::function<void()> quandPret) {
    if (!adresseAdmise(adresse)) return Etat::echec;
    const Cle cle(adresse, taille);
    auto it = m_entrees.find(cle);
    if (it == m_entrees.end()) {
        it = m_entrees.emplace(cle, Entree{}).first;
        if (quandPret) it->second.attente.push_back(std::move(quandPret));
        charger(cle);
        return Etat::chargement;
    }
    if (it->second.etat == Etat::chargement && quandPret) it->second.attente.push_back(std::move(quandPret));
    if (it->second.etat == Etat::pret) {
        // Shown again: it goes last in line to be let go.
        const auto place = std::find(m_ordre.begin(), m_ordre.end(), cle);
        // Rotating moves the key to the end without reordering the others, e.g. [A, B, C] asked
        // for A gives [B, C, A].
        if (place != m_ordre.end()) std::rotate(place, place + 1, m_ordre.end());
    }
    return it->second.etat;
}

QImage CacheImages::image(const std::string& adresse, TailleImage taille) const {
    const auto it = m_entrees.find(Cle(adresse, taille));
    // A loading entry also gives a null image, so callers read the picture only once told it is
    // ready.
    return it != m_entrees.end() && it->second.etat == Etat::pret ? it->second.image : QImage();
}

void CacheImages::charger(const Cle& cle) {
    if (!m_client) m_client = std::make_unique<QNetworkAccessManager>();
    const std::string& adresse = cle.first;
    QNetworkRequest requete(QUrl(QString::fromStdString(adresse)));
    // Refuses redirections that drop from https to http; at most three hops.
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    requete.setMaximumRedirectsAllowed(3);
    requete.setRawHeader("Accept", "image/jpeg, image/png, image/*;q=0.8");
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The extra authorities are added to the default configuration, so the system's stay trusted
    // too.
    tls.addCaCertificates(m_racinesPosees ? m_racines : racinesParDefaut());
    requete.setSslConfiguration(tls);

    QNetworkReply* reponse = m_client->get(requete);
    // Decremented in `finir`, which every finished reply reaches while the cache lives, whether it
    // fails or decodes.
    ++m_enCours;
    // Copied so that `poserLimites` called later does not change a fetch already sent.
    const LimitesImages limites = m_limites;
    // The shared flag makes the abort happen once, whichever of the timer, the header check or the
    // progress check fires first.
    auto refuser = [reponse, fait = std::make_shared<bool>(false)] {
        if (*fait || reponse->isFinished()) return;
        *fait = true;
        reponse->abort();
    };
    // The timer is tied to the reply, so it goes when the reply is deleted; the delay covers the
    // whole fetch.
    QTimer::singleShot(limites.delai, reponse, refuser);
    QObject::connect(reponse, &QNetworkReply::metaDataChanged, reponse, [reponse, limites, refuser] {
        const int statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (statut >= 300 && statut < 400) return; // a redirection follows
        const QString type = reponse->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
        const QVariant longueur = reponse->header(QNetworkRequest::ContentLengthHeader);
        // A missing Content-Length is let through here; the progress check below then bounds the
        // bytes as they arrive.
        if (statut >= 400 || !type.startsWith("image/") ||
            (longueur.isValid() && longueur.toLongLong() > limites.octetsMax))
            refuser();
    });
    QObject::connect(reponse, &QNetworkReply::downloadProgress, reponse, [limites, refuser](qint64 recus, qint64) {
        if (recus > limites.octetsMax) refuser();
    });
    // An aborted reply ends here with an error, so it reads no bytes and is finished as a failure.
    QObject::connect(reponse, &QNetworkReply::finished, reponse, [this, vie = m_vie.garde(), reponse, cle, limites] {
        if (!vie) return; // the cache is going, and the reply with its client
        reponse->deleteLater();
        const QString type = reponse->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
        QByteArray octets;
        if (reponse->error() == QNetworkReply::NoError && type.startsWith("image/")) octets = reponse->readAll();
        if (octets.isEmpty() || octets.size() > limites.octetsMax) {
            finir(cle, QImage());
            return;
        }
        // Decoded on a worker thread; the picture comes back to this thread through the receiver,
        // and only while the cache lives.
        auto* veilleur = new QFutureWatcher<QImage>(m_recepteur.get());
        // The watcher's parent is the receiver, so deleting the receiver drops this handler; `vie`
        // is checked too before `finir`.
        QObject::connect(veilleur, &QFutureWatcherBase::finished, veilleur, [this, vie, veilleur, cle] {
            veilleur->deleteLater();
            if (vie) finir(cle, veilleur->result());
        });
        // `decoder` is static and gets only its copies, so the worker thread reads no cache state.
        veilleur->setFuture(QtConcurrent::run([octets = std::move(octets), allocation = limites.allocationMo,
                                               taille = cle.second] { return decoder(octets, allocation, taille); }));
    });
}

void CacheImages::finir(const Cle& cle, QImage image) {
    --m_enCours;
    const auto it = m_entrees.find(cle);
    if (it == m_entrees.end()) return;
    // Moved out first: the entry may be erased just below, and the callbacks must still run.
    std::vector<std::function<void()>> attente = std::move(it->second.attente);
    if (image.isNull()) {
        // A failure is not kept: the next element that shows this address tries again.
        m_entrees.erase(it);
    } else {
        it->second.etat = Etat::pret;
        it->second.image = std::move(image);
        m_octets += it->second.image.sizeInBytes();
        m_ordre.push_back(cle);
        // The oldest go until the pictures kept fit their bound; the newest stays whatever its size.
        while (m_octets > m_limites.octetsGardes && m_ordre.size() > 1) {
            const auto vieille = m_entrees.find(m_ordre.front());
            m_octets -= vieille->second.image.sizeInBytes();
            m_entrees.erase(vieille);
            m_ordre.erase(m_ordre.begin());
        }
    }
    // A caller may end the cache's container; the callers after it then hear nothing.
    const Garde vie = m_vie.garde();
    for (auto& f : attente) {
        if (!vie) return;
        f();
    }
}

namespace {

class EtatImageReseau : public StateDe<ImageReseau> {
public:
    // The picture is asked for at its first build, once the device pixels of its box are known.
    void elementMisAJour(const Element& ancien) override {
        const auto& avant = static_cast<const ImageReseau&>(ancien);
        // A new address drops the old picture at once so it is never shown for the new one;
        // `construire` then asks again since `m_demande` no longer matches.
        if (avant.adresse != element().adresse) m_image = QImage(), m_etat = CacheImages::Etat::echec;
    }
    PtrElement construire(Contexte& ctx) override {
        const ImageReseau& e = element();
        // Device pixels: a box 80.2 wide at ratio 2 asks for ceil(160.4) = 161.
        const double ratio = DonneesMedia::de(ctx).ratio;
        const TailleImage taille{QSize(static_cast<int>(std::ceil(e.largeur * ratio)),
                                       static_cast<int>(std::ceil(e.hauteur * ratio))),
                                 e.ajustement};
        // Asks only when the address or the size changed, so plain rebuilds do not call the cache
        // again.
        if (!m_demande || m_demande->first != e.adresse || m_demande->second != taille) demander(e.adresse, taille);
        if (m_etat == CacheImages::Etat::pret) {
            // No bytes are given: the decoded picture is set directly on the raw image.
            auto image = std::make_shared<ImageBrute>(QByteArray(), e.largeur, e.hauteur, e.ajustement);
            image->image = m_image;
            return image;
        }
        if (m_etat == CacheImages::Etat::chargement)
            return e.attente ? e.attente : cree<BoiteTaillee>(e.largeur, e.hauteur);
        return e.remplacement ? e.remplacement : cree<BoiteTaillee>(e.largeur, e.hauteur);
    }

private:
    // Asks the container's cache; what it answers later comes through `modifier`, never during a
    // build.
    void demander(const std::string& adresse, TailleImage taille) {
        // Recorded before anything else, so an answer to an earlier address or size is recognised
        // as stale by the check in the callback.
        m_demande.emplace(adresse, taille);
        if (adresse.empty()) {
            m_image = QImage();
            m_etat = CacheImages::Etat::echec;
            return;
        }
        // The container's cache, held weakly: it goes with its container, whatever this element does.
        const std::shared_ptr<CacheImages> cache = CacheImages::de(contexte());
        m_cache = cache;
        // The callback is wrapped in the state's guard, so it never runs once this state is gone.
        const CacheImages::Etat etat = cache->demander(adresse, taille, garde().envelopper([this, adresse, taille] {
            const std::shared_ptr<CacheImages> cache = m_cache.lock();
            if (!cache || m_demande != std::pair(adresse, taille)) return;
            modifier([&] {
                m_image = cache->image(adresse, taille);
                m_etat = m_image.isNull() ? CacheImages::Etat::echec : CacheImages::Etat::pret;
            });
        }));
        // A key already ready answers synchronously, with no rebuild needed.
        if (etat == CacheImages::Etat::pret) {
            m_image = cache->image(adresse, taille);
            m_etat = etat;
        } else if (etat == CacheImages::Etat::echec || m_image.isNull()) {
            // While another size loads, the picture already shown stays.
            m_image = QImage();
            m_etat = etat;
        }
    }

    // Until the first request answers, a state counts as failed.
    CacheImages::Etat m_etat = CacheImages::Etat::echec;
    QImage m_image;
    std::optional<std::pair<std::string, TailleImage>> m_demande;
    std::weak_ptr<CacheImages> m_cache;
};

} // namespace

// Each element gets its own state, which keeps the picture and the request across rebuilds.
std::unique_ptr<State> ImageReseau::creerEtat() const {
    return std::make_unique<EtatImageReseau>();
}
