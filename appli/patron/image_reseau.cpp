#include "patron/image_reseau.h"

#include "noyau/api.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/images.h"
#include "moteur/etat/conteneur.h"
#include "moteur/navigation/portee_etat.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

using namespace moteur;

namespace {

// How many ready pictures the cache keeps; the oldest go first.
constexpr size_t kGardees = 200;

const Fournisseur<std::shared_ptr<CacheImages>> cacheImagesProvider([](Ref) {
    return std::make_shared<CacheImages>();
});

const std::shared_ptr<CacheImages>& cacheDuProcessus() {
    static auto* const cache =
        new std::shared_ptr<CacheImages>(std::make_shared<CacheImages>()); // never destroyed
    return *cache;
}

} // namespace

CacheImages::CacheImages() = default;

CacheImages::~CacheImages() {
    m_vie.finir();
    m_client.reset(); // aborts the replies still under way
}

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
    return url.isValid() && (schema == "https" || schema == "http") && !url.host().isEmpty();
}

QImage CacheImages::decoder(const QByteArray& octets, int allocationMo) {
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    QImageReader lecteur(&tampon);
    lecteur.setAllocationLimit(allocationMo);
    lecteur.setAutoTransform(true);
    return lecteur.read();
}

CacheImages::Etat CacheImages::demander(const std::string& adresse, std::function<void()> quandPret) {
    if (!adresseAdmise(adresse)) return Etat::echec;
    auto it = m_entrees.find(adresse);
    if (it == m_entrees.end()) {
        it = m_entrees.emplace(adresse, Entree{}).first;
        if (quandPret) it->second.attente.push_back(std::move(quandPret));
        charger(adresse);
        return Etat::chargement;
    }
    if (it->second.etat == Etat::chargement && quandPret) it->second.attente.push_back(std::move(quandPret));
    return it->second.etat;
}

QImage CacheImages::image(const std::string& adresse) const {
    const auto it = m_entrees.find(adresse);
    return it != m_entrees.end() && it->second.etat == Etat::pret ? it->second.image : QImage();
}

void CacheImages::charger(const std::string& adresse) {
    if (!m_client) m_client = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest requete(QUrl(QString::fromStdString(adresse)));
    requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    requete.setMaximumRedirectsAllowed(3);
    requete.setRawHeader("Accept", "image/jpeg, image/png, image/*;q=0.8");
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(m_racinesPosees ? m_racines : racinesParDefaut());
    requete.setSslConfiguration(tls);

    QNetworkReply* reponse = m_client->get(requete);
    ++m_enCours;
    const LimitesImages limites = m_limites;
    auto refuser = [reponse, fait = std::make_shared<bool>(false)] {
        if (*fait || reponse->isFinished()) return;
        *fait = true;
        reponse->abort();
    };
    QTimer::singleShot(limites.delai, reponse, refuser);
    QObject::connect(reponse, &QNetworkReply::metaDataChanged, reponse, [reponse, limites, refuser] {
        const int statut = reponse->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (statut >= 300 && statut < 400) return; // a redirection follows
        const QString type = reponse->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
        const QVariant longueur = reponse->header(QNetworkRequest::ContentLengthHeader);
        if (statut >= 400 || !type.startsWith("image/") ||
            (longueur.isValid() && longueur.toLongLong() > limites.octetsMax))
            refuser();
    });
    QObject::connect(reponse, &QNetworkReply::downloadProgress, reponse, [limites, refuser](qint64 recus, qint64) {
        if (recus > limites.octetsMax) refuser();
    });
    QObject::connect(
        reponse, &QNetworkReply::finished, reponse, [this, vie = m_vie.garde(), reponse, adresse, limites] {
            if (!vie) return; // the cache is going, and the reply with its client
            reponse->deleteLater();
            --m_enCours;
            const QString type = reponse->header(QNetworkRequest::ContentTypeHeader).toString().toLower();
            QImage image;
            if (reponse->error() == QNetworkReply::NoError && type.startsWith("image/")) {
                const QByteArray octets = reponse->readAll();
                if (octets.size() <= limites.octetsMax) image = decoder(octets, limites.allocationMo);
            }
            finir(adresse, std::move(image));
        });
}

void CacheImages::finir(const std::string& adresse, QImage image) {
    const auto it = m_entrees.find(adresse);
    if (it == m_entrees.end()) return;
    std::vector<std::function<void()>> attente = std::move(it->second.attente);
    if (image.isNull()) {
        // A failure is not kept: the next element that shows this address tries again.
        m_entrees.erase(it);
    } else {
        it->second.etat = Etat::pret;
        it->second.image = std::move(image);
        m_ordre.push_back(adresse);
        if (m_ordre.size() > kGardees) {
            m_entrees.erase(m_ordre.front());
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
    void initialiser() override { demander(); }
    void elementMisAJour(const Element& ancien) override {
        if (static_cast<const ImageReseau&>(ancien).adresse != element().adresse) demander();
    }
    PtrElement construire(Contexte&) override {
        const ImageReseau& e = element();
        if (m_etat == CacheImages::Etat::pret) {
            auto image = std::make_shared<ImageBrute>(QByteArray(), e.largeur, e.hauteur, e.ajustement);
            image->image = m_image;
            return image;
        }
        if (m_etat == CacheImages::Etat::chargement)
            return e.attente ? e.attente : cree<BoiteTaillee>(e.largeur, e.hauteur);
        return e.remplacement ? e.remplacement : cree<BoiteTaillee>(e.largeur, e.hauteur);
    }

private:
    void demander() {
        const std::string adresse = element().adresse;
        m_image = QImage();
        if (adresse.empty()) {
            m_etat = CacheImages::Etat::echec;
            return;
        }
        // The container's cache, held weakly: it goes with its container, whatever this element does.
        const std::shared_ptr<CacheImages> cache = CacheImages::de(contexte());
        m_cache = cache;
        m_etat = cache->demander(adresse, garde().envelopper([this, adresse] {
            const std::shared_ptr<CacheImages> cache = m_cache.lock();
            if (!cache || element().adresse != adresse) return;
            modifier([&] {
                m_image = cache->image(adresse);
                m_etat = m_image.isNull() ? CacheImages::Etat::echec : CacheImages::Etat::pret;
            });
        }));
        if (m_etat == CacheImages::Etat::pret) m_image = cache->image(adresse);
    }

    CacheImages::Etat m_etat = CacheImages::Etat::echec;
    QImage m_image;
    std::weak_ptr<CacheImages> m_cache;
};

} // namespace

std::unique_ptr<State> ImageReseau::creerEtat() const {
    return std::make_unique<EtatImageReseau>();
}
