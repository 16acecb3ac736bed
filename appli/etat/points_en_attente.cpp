/*
 * Keeps loyalty claims as a JSON array under one local database setting and sends them later.
 * garderPoints and retirer rewrite that array under a per-database lock, taken by prendre and
 * released by Tenue's destructor, so concurrent read-then-write passes lose no entry.
 * envoyerPoints reads a snapshot, drops entries that are not objects or are older than seven days,
 * posts the others and removes each by value through retirer, so claims added during a send
 * survive. A static set stops a second sender on the same database.
 */
#include "etat/points_en_attente.h"

#include "moteur/etat/attente.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/horodatage.h"
#include "noyau/json.h"

#include <QDateTime>
#include <QTimer>

#include <deque>
#include <map>
#include <set>

namespace points_en_attente {

namespace {

constexpr const char* kClePointsEnAttente = "points_en_attente";

// Serialises the read-then-write of the claims of one database, so that a claim kept while
// another coroutine rewrites the list is never lost.
struct Verrou {
    // pris stays true while a holder or a handed-on waiter owns the lock; file keeps waiters in
    // arrival order.
    bool pris = false;
    std::deque<std::shared_ptr<moteur::Attente<bool>>> file;
};

std::shared_ptr<Verrou> verrouDe(const BaseLocale* base) {
    // Keyed by the database's address; the weak_ptr lets a Verrou go once nobody holds or awaits
    // it, and the next call makes a fresh one.
    static std::map<const BaseLocale*, std::weak_ptr<Verrou>> verrous;
    auto& place = verrous[base];
    auto verrou = place.lock();
    if (!verrou) {
        verrou = std::make_shared<Verrou>();
        place = verrou;
    }
    return verrou;
}

// Held while the list is read and written back; hands the lock on from the event loop.
struct Tenue {
    std::shared_ptr<Verrou> verrou;
    explicit Tenue(std::shared_ptr<Verrou> v) : verrou(std::move(v)) {}
    Tenue(const Tenue&) = delete;
    Tenue& operator=(const Tenue&) = delete;
    // With waiters, pris stays true during the hand-over, so a prendre that comes in between
    // queues behind them instead of jumping ahead.
    ~Tenue() {
        if (verrou->file.empty()) {
            verrou->pris = false;
            return;
        }
        auto suivant = verrou->file.front();
        verrou->file.pop_front();
        QTimer::singleShot(0, [suivant] { suivant->tenir(true); });
    }
};

// Returns at once when free; otherwise waits until a Tenue resumes it. Each call must be followed
// by a Tenue, or the lock is never released.
QCoro::Task<> prendre(std::shared_ptr<Verrou> verrou) {
    if (!verrou->pris) {
        verrou->pris = true;
        co_return;
    }
    auto attente = std::make_shared<moteur::Attente<bool>>();
    verrou->file.push_back(attente);
    co_await *attente;
}

QCoro::Task<Json> lirePointsEnAttente(std::shared_ptr<BaseLocale> base) {
    const std::optional<std::string> texte = co_await base->reglage(kClePointsEnAttente);
    if (!texte) co_return Json::array();
    Json valeur = decoderJson(*texte);
    // A missing setting, undecodable text or a non-array all read as an empty list; read errors
    // propagate.
    if (valeur.is_discarded() || !valeur.is_array()) co_return Json::array();
    co_return valeur;
}

QCoro::Task<> garderPointsEnAttente(std::shared_ptr<BaseLocale> base, Json demandes) {
    // An empty list removes the setting instead of storing "[]".
    if (demandes.empty())
        co_await base->retirerReglage(kClePointsEnAttente);
    else
        co_await base->poserReglage(kClePointsEnAttente, demandes.dump());
}

// Removes exactly this claim from storage, whatever was added or removed meanwhile.
QCoro::Task<> retirer(std::shared_ptr<BaseLocale> base, Json demande) {
    auto verrou = verrouDe(base.get());
    co_await prendre(verrou);
    Tenue tenue{verrou};
    Json demandes = co_await lirePointsEnAttente(base);
    Json restantes = Json::array();
    bool retiree = false;
    for (Json& d : demandes) {
        // Whole-value equality removing only the first match: a claim that garderPoints replaced
        // has a different "depuis" and stays.
        if (!retiree && d == demande) {
            retiree = true;
            continue;
        }
        restantes.push_back(std::move(d));
    }
    // Nothing is written when the claim was already gone.
    if (retiree) co_await garderPointsEnAttente(base, std::move(restantes));
}

Json texteOuNul(const Json& objet, const char* cle) {
    const auto it = objet.find(cle);
    // Any value type is returned as is; an absent key gives null, which matches an absent optional
    // in garderPoints.
    return it == objet.end() ? Json() : *it;
}

std::set<const BaseLocale*>& envoisEnCours() {
    static std::set<const BaseLocale*> enCours;
    return enCours;
}

} // namespace

QCoro::Task<> garderPoints(std::shared_ptr<BaseLocale> base, std::optional<std::string> commande,
                           std::optional<std::string> session, std::string telephone) {
    auto verrou = verrouDe(base.get());
    co_await prendre(verrou);
    Tenue tenue{verrou};
    // Absent values become null, so they compare equal to the missing keys of stored claims.
    const Json laSession = session ? Json(*session) : Json();
    const Json laCommande = commande ? Json(*commande) : Json();
    Json demandes = co_await lirePointsEnAttente(base);
    Json gardees = Json::array();
    for (Json& d : demandes) {
        // A claim with session "s1" and commande "c1" is not the same sale as a new claim for "c1"
        // without a session.
        const bool memeVente =
            d.is_object() && texteOuNul(d, "session") == laSession && texteOuNul(d, "commande") == laCommande;
        if (!memeVente) gardees.push_back(std::move(d));
    }
    Json nouvelle = Json::object();
    nouvelle["telephone"] = telephone;
    if (session) nouvelle["session"] = *session;
    if (commande) nouvelle["commande"] = *commande;
    nouvelle["depuis"] = horodatageAppareil();
    // Appended last, so the list stays oldest first.
    gardees.push_back(std::move(nouvelle));
    co_await garderPointsEnAttente(base, std::move(gardees));
}

QCoro::Task<std::vector<std::string>> envoyerPoints(std::shared_ptr<Api> api,
                                                    std::shared_ptr<BaseLocale> base) {
    std::vector<std::string> textes;
    // One sender at a time: a second one would claim the same sales twice.
    if (!envoisEnCours().insert(base.get()).second) co_return textes;
    // Erases the entry on every exit, including an exception from a request.
    struct Fin {
        const BaseLocale* base;
        ~Fin() { envoisEnCours().erase(base); }
    } fin{base.get()};

    // Read without the lock; each removal goes through retirer, which takes it.
    const Json demandes = co_await lirePointsEnAttente(base);
    if (demandes.empty()) co_return textes;
    const auto limite = format::horloge() - std::chrono::seconds(604'800);
    for (const Json& demande : demandes) {
        if (!demande.is_object()) {
            co_await retirer(base, demande);
            continue;
        }
        if (const auto depuis = demande.find("depuis"); depuis != demande.end() && depuis->is_string()) {
            const QDateTime quand =
                QDateTime::fromString(QString::fromStdString(depuis->get<std::string>()), Qt::ISODateWithMs);
            // A missing, non-string or unparsable "depuis" never expires the claim; it is sent.
            if (quand.isValid() && std::chrono::system_clock::time_point(
                                       std::chrono::milliseconds(quand.toMSecsSinceEpoch())) < limite) {
                co_await retirer(base, demande);
                continue;
            }
        }
        Json corps = Json::object();
        corps["telephone"] = texteOuNul(demande, "telephone");
        corps["accord"] = true;
        if (demande.contains("session")) corps["session"] = demande["session"];
        if (demande.contains("commande")) corps["commande"] = demande["commande"];
        std::optional<ErreurApi> erreur;
        try {
            co_await api->ecrire("/fidelite/achats", corps);
        } catch (const ErreurApi& e) {
            erreur = e;
        }
        if (!erreur) {
            co_await retirer(base, demande);
            textes.push_back("Points Zimo Fidélité ajoutés pour la vente faite sans réseau.");
            continue;
        }
        // Status 0 ends the whole pass, leaving this claim and the later ones for the next call.
        if (erreur->statut == 0) break;
        // This claim is kept for a later pass, and the loop goes on with the next one.
        if (erreur->code == "addition_non_reglee") continue;
        // Any other error removes the claim and announces the server's message.
        co_await retirer(base, demande);
        textes.push_back("Points non ajoutés pour une vente faite sans réseau : " + erreur->message);
    }
    co_return textes;
}

} // namespace points_en_attente
