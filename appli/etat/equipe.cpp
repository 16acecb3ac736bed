#include "etat/equipe.h"

#include "etat/annonces.h"
#include "etat/appli_notifier.h"
#include "etat/points_en_attente.h"
#include "etat/services.h"
#include "moteur/etat/conteneur.h"
#include "moteur/execution/horloge.h"
#include "moteur/execution/minuterie.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/erreur_api.h"
#include "noyau/messages_refus.h"
#include "noyau/operations.h"
#include "noyau/textes.h"

#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QWebSocket>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace {

// How often the members are read again while nobody is signed in on the device.
constexpr std::chrono::seconds kRelectureMembres{30};

constexpr const char* kMembres = "/equipe/membres";

// The members of a "/equipe/membres" answer; entries that are not members are left out.
std::optional<std::vector<Membre>> membresDe(const Json& liste) {
    if (!liste.is_array()) return std::nullopt;
    std::vector<Membre> membres;
    for (const Json& element : liste) {
        if (!element.is_object()) continue;
        try {
            Membre m(element);
            (void)m.id();
            membres.push_back(std::move(m));
        } catch (const std::exception&) {
        }
    }
    return membres;
}

int64_t maintenantMs() {
    return moteur::Horloge::courante().monotoneMs();
}

} // namespace

EtatEquipe EtatEquipe::copie(ChangementsEquipe c) const {
    EtatEquipe e = *this;
    if (c.membres) e.membres = std::move(*c.membres);
    if (c.membre) e.membre = c.membre();
    if (c.droits) e.droits = std::move(*c.droits);
    if (c.verrouille) e.verrouille = *c.verrouille;
    if (c.tempsReel) e.tempsReel = *c.tempsReel;
    if (c.version) e.version = *c.version;
    return e;
}

// What the tick does: nothing; sending the queue alone (nobody listens on the device); refreshing
// the screens and sending the queue every 5 s while the channel is down, every 30 s while it is open.
enum class Rythme { aucun, file, canalFerme, canalOuvert };

struct EquipeNotifier::Prive {
    std::shared_ptr<Api> api;
    std::shared_ptr<BaseLocale> base;
    moteur::Minuterie minuteurVerrou;
    moteur::Minuterie minuteurReconnexion;
    moteur::Minuterie minuteurTour;
    Rythme rythme = Rythme::aucun;
    moteur::Minuterie minuteurMembres;
    int64_t derniereActivite = 0;
    // The current channel and its number: events of any other number belong to a channel that is
    // no longer current and are ignored.
    QWebSocket* canal = nullptr;
    // Channels closed but not yet deleted (their deletion waits for the event loop).
    std::vector<QPointer<QWebSocket>> fermes;
    uint64_t numeroCanal = 0;
    bool canalPerdu = false;
    int echecs = 0;
    bool arrete = false;
    moteur::Abonnement refus;

    // The tick at `r`. One already running at that rhythm goes on as it is: a channel opened again
    // does not postpone a tick that is due.
    void rythmer(EquipeNotifier& n, Rythme r) {
        if (r == rythme && minuteurTour.active()) return;
        minuteurTour.annuler();
        rythme = r;
        switch (r) {
        case Rythme::aucun:
            break;
        case Rythme::file:
            minuteurTour = moteur::Minuterie(
                std::chrono::seconds(5), [&n] { n.ref().lancer(n.renvoyerFile()); }, true);
            break;
        case Rythme::canalFerme:
        case Rythme::canalOuvert:
            minuteurTour = moteur::Minuterie(
                r == Rythme::canalOuvert ? std::chrono::seconds(30) : std::chrono::seconds(5), [&n] { n.tour(); },
                true);
            break;
        }
    }

    // Reads the members again when nobody is signed in on a ready device.
    void relireMembres(EquipeNotifier& n) {
        if (arrete || n.etat().membre || !pretDe(n.ref().lire(appliProvider))) return;
        n.ref().lancer(n.chargerMembres());
    }

    // A channel closed while the notifier works may be closed from inside one of its own signals,
    // so it goes at the next turn of the event loop; a notifier that stops for good (the container
    // goes) deletes it at once, and every channel closed before that is still waiting, since no
    // turn of the loop may come after it.
    void fermerCanal(bool toutDeSuite = false) {
        ++numeroCanal;
        std::erase_if(fermes, [](const QPointer<QWebSocket>& c) { return !c; });
        if (toutDeSuite) {
            for (const QPointer<QWebSocket>& c : std::exchange(fermes, {}))
                delete c.data();
        }
        if (!canal) return;
        QWebSocket* ancien = std::exchange(canal, nullptr);
        QObject::disconnect(ancien, nullptr, nullptr, nullptr);
        ancien->abort();
        if (toutDeSuite) {
            delete ancien;
        } else {
            ancien->deleteLater();
            fermes.emplace_back(ancien);
        }
    }
};

EquipeNotifier::EquipeNotifier() : d(std::make_unique<Prive>()) {}

EquipeNotifier::~EquipeNotifier() {
    d->arrete = true;
    d->fermerCanal(true);
}

EtatEquipe EquipeNotifier::construire() {
    const moteur::Ref r = ref();
    const Annonces annonces = annoncesDe(r);
    d->api = r.lire(apiProvider);
    d->base = r.lire(baseProvider);
    d->derniereActivite = maintenantMs();
    r.surDisposition([this] { arreter(); });
    r.ecouter(appliProvider, [this, annonces](const EtatAppli* ancien, const EtatAppli& nouveau) {
        if (d->arrete) return;
        const Pret* p = pretDe(nouveau);
        if (p) {
            // A device that has just started or been paired: its members, its channel, and the
            // refusals of its queue.
            d->refus = p->operations->refus().ecouter(
                [annonces](const Resultat& r) { annonces.erreur(messages::messageRefus(r.code, r.message)); });
            ref().lancer(chargerMembres());
            relancerEcoute();
        } else if (ancien && pretDe(*ancien)) {
            // The pairing was forgotten: nobody stays signed in on an unpaired device.
            d->refus.annuler();
            d->minuteurVerrou.annuler();
            poserEtat(etat().copie({.membre = [] { return std::optional<Membre>(); },
                                    .droits = std::map<std::string, bool>{},
                                    .verrouille = false}));
            relancerEcoute();
        }
    });
    r.planifier([this, r, annonces] {
        // While nobody is signed in, the sign-in list follows the venue's team (a member added
        // or removed by the owner shows without restarting the device).
        d->minuteurMembres = moteur::Minuterie(kRelectureMembres, [this] { d->relireMembres(*this); }, true);
        if (const Pret* p = pret()) {
            d->refus = p->operations->refus().ecouter(
                [annonces](const Resultat& res) { annonces.erreur(messages::messageRefus(res.code, res.message)); });
            r.lancer(chargerMembres());
        }
        ecouter();
    });
    return EtatEquipe{};
}

const Pret* EquipeNotifier::pret() const {
    return pretDe(ref().lire(appliProvider));
}

QCoro::Task<> EquipeNotifier::chargerMembres() {
    const auto garde = this->garde();
    auto api = d->api;
    auto base = d->base;
    std::optional<std::vector<Membre>> membres;
    try {
        const Json reponse = co_await api->lire(kMembres);
        membres = membresDe(reponse);
        if (membres) co_await base->garderLecture(kMembres, reponse.dump());
    } catch (const std::exception&) {
        // The stored copy stands in below.
    }
    if (!membres) {
        try {
            const std::optional<Lecture> stockee = co_await base->lecture(kMembres);
            if (stockee) membres = membresDe(decoderJson(stockee->contenu));
        } catch (const std::exception&) {
            // Without a copy the list stays as it was.
        }
    }
    if (!garde || !membres) co_return;
    poserEtat(etat().copie({.membres = std::move(*membres)}));
}

QCoro::Task<std::optional<std::string>> EquipeNotifier::connecter(Membre membre, std::string pin) {
    const auto garde = this->garde();
    auto api = d->api;
    Json corps = Json::object();
    corps["membre"] = membre.id();
    corps["pin"] = pin;
    std::optional<ErreurApi> erreur;
    Json reponse;
    try {
        reponse = co_await api->ecrire("/equipe/connexion", corps);
    } catch (const ErreurApi& e) {
        erreur = e;
    }
    if (erreur) {
        if (erreur->statut == 423) co_return messages::messageRefus("pin_bloque");
        if (erreur->statut == 401) co_return std::string("Code incorrect.");
        if (erreur->statut > 0) co_return erreur->message;
        // No answer while the device's clock is wrong: setting it is what the staff must do.
        if (erreur->estHorloge() || api->horlogeFausse()) co_return std::string(textes::horlogeFausse);
        co_return std::string(textes::connexionImpossible);
    }
    if (!garde) co_return std::nullopt;
    const auto jeton = reponse.is_object() ? reponse.find("jeton_membre") : reponse.end();
    const auto objetMembre = reponse.is_object() ? reponse.find("membre") : reponse.end();
    if (jeton == reponse.end() || !jeton->is_string() || objetMembre == reponse.end() ||
        !objetMembre->is_object())
        co_return std::string(textes::erreurInconnue);
    Membre connecte(*objetMembre);
    try {
        (void)connecte.id();
    } catch (const std::exception&) {
        co_return std::string(textes::erreurInconnue);
    }
    std::map<std::string, bool> droits;
    if (const auto it = reponse.find("droits"); it != reponse.end() && it->is_object())
        for (const auto& [cle, valeur] : it->items())
            droits[cle] = valeur.is_boolean() && valeur.get<bool>();

    api->poserJetonMembre(jeton->get<std::string>());
    poserEtat(etat().copie({.membre = [connecte] { return std::optional<Membre>(connecte); },
                            .droits = std::move(droits),
                            .verrouille = false}));
    activite();
    demarrerVerrouillage();
    relancerEcoute();
    co_return std::nullopt;
}

QCoro::Task<> EquipeNotifier::deconnecter() {
    const auto garde = this->garde();
    auto api = d->api;
    try {
        co_await api->ecrire("/equipe/deconnexion");
    } catch (const std::exception&) {
        // Signed out locally all the same.
    }
    if (!garde) co_return;
    api->poserJetonMembre(std::nullopt);
    d->minuteurVerrou.annuler();
    poserEtat(etat().copie({.membre = [] { return std::optional<Membre>(); },
                            .droits = std::map<std::string, bool>{},
                            .verrouille = false}));
    relancerEcoute();
    d->relireMembres(*this); // back on the sign-in list: as the venue has it now
}

void EquipeNotifier::verrouiller() {
    if (etat().membre && !etat().verrouille) poserEtat(etat().copie({.verrouille = true}));
}

void EquipeNotifier::activite() {
    d->derniereActivite = maintenantMs();
}

void EquipeNotifier::rafraichir() {
    poserEtat(etat().copie({.version = etat().version + 1}));
}

void EquipeNotifier::sessionExpiree() {
    d->api->poserJetonMembre(std::nullopt);
    poserEtat(etat().copie({.membre = [] { return std::optional<Membre>(); },
                            .droits = std::map<std::string, bool>{},
                            .verrouille = false}));
}

int EquipeNotifier::delaiReconnexion(int echecs) {
    return std::min(std::max(2 * echecs, 2), 30);
}

void EquipeNotifier::demarrerVerrouillage() {
    d->minuteurVerrou.annuler();
    const Pret* p = pret();
    if (!p) return;
    const TypeAppareil type = p->appareil.type();
    if (estPoste(type)) return;
    const int64_t limite = type == TypeAppareil::caisse ? 60'000 : 120'000;
    d->minuteurVerrou = moteur::Minuterie(
        std::chrono::seconds(5),
        [this, limite] {
            const EtatEquipe& e = etat();
            if (!e.membre || e.verrouille) return;
            if (maintenantMs() - d->derniereActivite > limite && !m_dialogueOuvert)
                poserEtat(e.copie({.verrouille = true}));
        },
        true);
}

bool EquipeNotifier::peutEcouter() const {
    if (etat().membre) return true;
    const Pret* p = pret();
    if (!p) return false;
    const TypeAppareil type = p->appareil.type();
    return estPoste(type) || type == TypeAppareil::relais;
}

void EquipeNotifier::ecouter() {
    if (d->arrete || !pret()) {
        d->rythmer(*this, Rythme::aucun);
        return;
    }
    if (!peutEcouter()) {
        // Nobody signed in where staff sign in: no channel and no refresh, but what the queue holds
        // (left by a crash or a sign-out, signed with its author) goes as the network allows.
        d->rythmer(*this, Rythme::file);
        ref().lancer(renvoyerFile());
        return;
    }
    d->rythmer(*this, etat().tempsReel ? Rythme::canalOuvert : Rythme::canalFerme);

    const uint64_t numero = ++d->numeroCanal;
    d->canalPerdu = false;
    auto* canal = new QWebSocket();
    d->canal = canal;
    Api& api = *d->api;
    QNetworkRequest requete(api.tempsReel());
    // The relay box is trusted by its fingerprint alone: its settings trust no authority, so every
    // handshake reports errors, and they are passed over only when each of them is about the box's
    // own certificate. A certificate with another fingerprint is refused, whoever signed it.
    canal->setSslConfiguration(api.boitier() ? api.configurationBoitier() : api.configurationTls());
    if (api.jetonAppareil())
        requete.setRawHeader("Authorization",
                             QByteArray("Bearer ") + QByteArray::fromStdString(*api.jetonAppareil()));
    if (api.jetonMembre())
        requete.setRawHeader("X-Jeton-Membre", QByteArray::fromStdString(*api.jetonMembre()));

    const auto garde = this->garde();
    auto courant = [this, garde, numero] { return garde && !d->arrete && numero == d->numeroCanal; };
    if (api.boitier()) {
        QObject::connect(
            canal, &QWebSocket::sslErrors, canal, [canal, api = d->api](const QList<QSslError>& erreurs) {
                const bool duBoitier = !erreurs.isEmpty() &&
                                       std::all_of(erreurs.begin(), erreurs.end(), [&](const QSslError& e) {
                                           return api->certificatDuBoitier(e.certificate());
                                       });
                if (duBoitier) canal->ignoreSslErrors(erreurs);
            });
    } else {
        // The server's certificate refused for its dates tells that the device's clock is wrong,
        // as it does for the API's requests.
        QObject::connect(canal, &QWebSocket::sslErrors, canal,
                         [canal, courant, api = d->api](const QList<QSslError>& erreurs) {
                             if (courant()) api->noterRefusTls(erreurs, canal->sslConfiguration().peerCertificateChain());
                         });
    }
    QObject::connect(canal, &QWebSocket::connected, canal, [this, courant, direct = !api.boitier()] {
        if (!courant()) return;
        if (direct) d->api->noterServeurJoint();
        // Open again after a loss: what changed meanwhile was pushed to no one, so the screens read
        // again now rather than at the next 30-s tick.
        const bool apresUnePerte = d->echecs > 0;
        d->echecs = 0;
        poserEtat(etat().copie({.tempsReel = true}));
        d->rythmer(*this, Rythme::canalOuvert);
        if (apresUnePerte) rafraichir();
        ref().lancer(renvoyerFile());
    });
    QObject::connect(canal, &QWebSocket::textMessageReceived, canal, [this, courant](const QString& texte) {
        if (!courant()) return;
        const Json message = decoderJson(texte.toStdString());
        if (message.is_object() && message.value("evenement", Json()) == Json("connecte")) return;
        rafraichir();
    });
    QObject::connect(canal, &QWebSocket::binaryMessageReceived, canal, [this, courant](const QByteArray&) {
        if (courant()) rafraichir();
    });
    QObject::connect(canal, &QWebSocket::disconnected, canal, [this, courant, numero] {
        if (courant()) perdu(numero);
    });
    QObject::connect(canal, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), canal,
                     [this, courant, numero](QAbstractSocket::SocketError) {
                         if (courant()) perdu(numero);
                     });
    canal->open(requete);
}

void EquipeNotifier::relancerEcoute() {
    // A channel closed on purpose is not a loss: its own events are ignored from now on.
    d->fermerCanal();
    if (etat().tempsReel) poserEtat(etat().copie({.tempsReel = false}));
    d->minuteurReconnexion.annuler();
    ecouter();
}

void EquipeNotifier::perdu(uint64_t numero) {
    if (d->arrete || numero != d->numeroCanal || d->canalPerdu) return;
    d->canalPerdu = true;
    if (etat().tempsReel) poserEtat(etat().copie({.tempsReel = false}));
    // Down from now: the tick runs every 5 s, whatever the tries to open it again do.
    d->rythmer(*this, Rythme::canalFerme);
    ++d->echecs;
    d->minuteurReconnexion =
        moteur::Minuterie(std::chrono::seconds(delaiReconnexion(d->echecs)), [this] { relancerEcoute(); });
}

void EquipeNotifier::tour() {
    rafraichir();
    ref().lancer(renvoyerFile());
}

QCoro::Task<> EquipeNotifier::renvoyerFile() {
    const auto garde = this->garde();
    const Annonces annonces = annoncesDe(ref());
    const Pret* p = pret();
    if (!p) co_return;
    auto operations = p->operations;
    auto api = d->api;
    auto base = d->base;
    try {
        if (co_await base->premiere()) {
            const ResultatsParId resultats = co_await operations->viderFile();
            if (!garde) co_return;
            if (!resultats.empty() && !d->arrete) rafraichir();
        }
        if (!co_await base->premiere()) {
            const std::vector<std::string> textes = co_await points_en_attente::envoyerPoints(api, base);
            for (const std::string& texte : textes)
                annonces.info(texte);
        }
    } catch (...) {
        // The next tick tries again.
    }
}

void EquipeNotifier::arreter() {
    d->arrete = true;
    d->minuteurVerrou.annuler();
    d->minuteurReconnexion.annuler();
    d->rythmer(*this, Rythme::aucun);
    d->minuteurMembres.annuler();
    d->refus.annuler();
    d->fermerCanal(true);
}

namespace equipe {
const moteur::FournisseurNotifier<EquipeNotifier> equipeProvider;
const moteur::FournisseurFlux<int64_t> tailleFileProvider([](moteur::Ref ref,
                                                             std::function<void(int64_t)> emettre) {
    return ref.lire(baseProvider)->tailleFile(std::move(emettre));
});
} // namespace equipe
