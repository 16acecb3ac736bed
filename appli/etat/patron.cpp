/*
 * Runs the owner space's session as a state machine over EtatPatron. connecter posts the
 * credentials through the owner Api, takes the bx_pro token from the answer's cookie text and, on
 * a device that is not shared, stores it in the Coffre; charger then reads "/moi" and the venues.
 * ouvrir, reprendre, fermer and deconnecter use partage() to decide whether the token is kept,
 * erased or signed out, and oublier clears both the bearer token and the stored session. The
 * coroutines that set state take a garde first and stop once it is gone. The providers build the
 * owner's cookie-less client and an Api released before that client.
 */
#include "etat/patron.h"

#include "etat/appli_notifier.h"
#include "etat/services.h"
#include "moteur/etat/conteneur.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/coffre.h"
#include "noyau/erreur_api.h"
#include "noyau/textes.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

// GCC 12 warns of an uninitialised std::function inside std::regex's compiler, a known false alarm.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

namespace {

// Coffre key of the stored owner token; on a shared device ouvrir erases it before reading, so
// nothing stored there is ever reused.
constexpr const char* kSession = "session_patron";
// Local database setting that remembers the chosen venue id; charger prefers it only while the
// list still holds that id.
constexpr const char* kEtablissement = "patron_etablissement";
// Shown when a refusal carries no string "message", and when a 200 answer has no bx_pro cookie.
constexpr const char* kRefusee = "Connexion refusée.";

// What the owner space needs of the notifier's services, kept alive across its waits.
struct Services {
    std::shared_ptr<Coffre> coffre;
    std::shared_ptr<BaseLocale> base;
    std::shared_ptr<Api> api; // keeps the owner's client alive with it
};

// The owner client keeps no cookie: the session travels only as the bearer token, which sign-out
// clears, so no later request can carry anything of it.
class SansCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // Returning no cookie means no request of this client sends a Cookie header.
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    // Returning false drops every Set-Cookie, so the jar stays empty for good.
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

} // namespace

// Skips entries without a string "id"; the fallback to front() relies on the list never being
// empty, which charger ensures before it builds PatronOuvert.
const Json& PatronOuvert::etab() const {
    for (const Json& e : etablissements) {
        const auto id = e.find("id");
        if (id != e.end() && id->is_string() && id->get<std::string>() == choisi) return e;
    }
    return etablissements.front();
}

std::string PatronOuvert::role() const {
    const Json& e = etab();
    const auto it = e.find("mon_role");
    // An absent or non-string "mon_role" gives "patron".
    return it != e.end() && it->is_string() ? it->get<std::string>() : "patron";
}

bool PatronOuvert::boutique() const {
    const Json& e = etab();
    const auto it = e.find("type_commerce");
    // True only for the exact string "boutique"; absent, other text or another type gives false.
    return it != e.end() && it->is_string() && it->get<std::string>() == "boutique";
}

std::string PatronOuvert::nomCompte() const {
    for (const char* cle : {"nom_complet", "telephone"}) {
        // A compte that is not an object yields end(), so the loop falls through to "". For
        // {"nom_complet":"","telephone":"123"} the empty name is skipped and "123" is returned.
        const auto it = compte.is_object() ? compte.find(cle) : compte.end();
        if (it != compte.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
    }
    return "";
}

EtatPatron PatronNotifier::construire() {
    return PatronFerme{};
}

bool PatronNotifier::partage() const {
    // Read with lire, not surveiller, so this notifier is not rebuilt when the device's start-up
    // state changes; each call reads it afresh.
    return pretDe(ref().lire(appliProvider)) != nullptr;
}

static Services services(const moteur::Ref& ref) {
    // Copying the three pointers keeps those objects alive through the caller's waits.
    return Services{ref.lire(coffreProvider), ref.lire(baseProvider), ref.lire(apiPatronProvider)};
}

QCoro::Task<std::optional<std::string>> PatronNotifier::connecter(std::string telephone,
                                                                  std::string motDePasse) {
    // Taken before the first wait; every later step checks it before touching storage or state.
    const auto garde = this->garde();
    const Services s = services(ref());
    Json corps = Json::object();
    corps["telephone"] = telephone;
    corps["mot_de_passe"] = motDePasse;
    // Through the owner's Api: the number and password go to the server's own origin only (never
    // where a redirect points), and a chain refused for its dates says that the date is wrong, the
    // next try then setting TLS up afresh.
    std::optional<Api::ReponseConnexion> reponse;
    // Only ErreurApi is caught here; any other exception leaves the task.
    std::optional<ErreurApi> erreur;
    try {
        reponse = co_await s.api->seConnecter("/connexion", std::move(corps));
    } catch (const ErreurApi& e) {
        erreur = e;
    }
    if (erreur)
        co_return std::string(erreur->estHorloge() ? textes::horlogeFausseConnexion : textes::reseauInjoignable);
    if (reponse->statut != 200) {
        // The refusal body is decoded as JSON; a non-object, or one without a string "message",
        // falls back to kRefusee.
        const Json refus = decoderJson(reponse->corps.toStdString());
        if (refus.is_object()) {
            const auto message = refus.find("message");
            if (message != refus.end() && message->is_string()) co_return message->get<std::string>();
        }
        co_return std::string(kRefusee);
    }
    // Compiled once. The value stops at ';', ',' or whitespace, so "bx_pro=abc; Path=/" gives
    // "abc".
    static const std::regex cookie(R"(bx_pro=([^;,\s]+))");
    const std::string entete = reponse->cookies.toStdString();
    std::smatch trouve;
    if (!std::regex_search(entete, trouve, cookie)) co_return std::string(kRefusee);
    const std::string jeton = trouve[1].str();
    if (!garde) co_return std::nullopt;

    // On a shared device the token is never written; it lives only in the Api until oublier clears
    // it.
    if (!partage()) {
        co_await s.coffre->ecrire(kSession, jeton);
        if (!garde) co_return std::nullopt;
    }
    // Set before charger so both of its reads carry the token.
    s.api->poserJetonAppareil(jeton);
    poserEtat(PatronChargement{});
    co_await charger();
    if (!garde) co_return std::nullopt;
    // charger's failure text becomes the answer; a 401 or 403 leaves PatronAConnecter and returns
    // nothing.
    if (const auto* erreur = std::get_if<PatronEnErreur>(&etat())) co_return erreur->message;
    co_return std::nullopt;
}

// Both reads must succeed. A 401 or 403 forgets the token and asks for the sign-in; any other
// error shows its message. The shape is then checked before the venue is chosen.
QCoro::Task<> PatronNotifier::charger() {
    const auto garde = this->garde();
    const Services s = services(ref());
    std::optional<ErreurApi> erreur;
    Json compte;
    Json liste;
    try {
        // Sequential: a failure of "/moi" skips the venue read.
        compte = co_await s.api->lire("/moi");
        liste = co_await s.api->lire("/patron/etablissements");
    } catch (const ErreurApi& e) {
        erreur = e;
    }
    if (!garde) co_return;
    if (erreur) {
        if (erreur->statut == 401 || erreur->statut == 403) {
            co_await oublier();
            if (garde) poserEtat(PatronAConnecter{});
        } else {
            poserEtat(PatronEnErreur{erreur->message});
        }
        co_return;
    }
    std::vector<Json> etablissements;
    // One entry that is not an object with a string "id" rejects the whole list rather than being
    // skipped.
    bool lisible = compte.is_object() && liste.is_array();
    if (lisible)
        for (const Json& e : liste) {
            const auto id = e.is_object() ? e.find("id") : e.end();
            if (id == e.end() || !id->is_string()) {
                lisible = false;
                break;
            }
            etablissements.push_back(e);
        }
    if (!lisible) {
        poserEtat(PatronEnErreur{textes::erreurInconnue});
        co_return;
    }
    if (etablissements.empty()) {
        poserEtat(PatronEnErreur{"Aucun établissement n’est rattaché à ce compte."});
        co_return;
    }
    std::optional<std::string> memorise;
    try {
        // A failing database read is ignored, and the first venue is chosen instead.
        memorise = co_await s.base->reglage(kEtablissement);
    } catch (const std::exception&) {
    }
    if (!garde) co_return;
    // Defaults to the first id and switches only if some entry has the remembered id: remembered
    // "b" with ids a,b gives "b"; with ids a,c gives "a".
    std::string choisi = etablissements.front()["id"].get<std::string>();
    for (const Json& e : etablissements)
        if (memorise && e["id"].get<std::string>() == *memorise) choisi = *memorise;
    poserEtat(PatronOuvert{std::move(compte), std::move(etablissements), std::move(choisi)});
}

QCoro::Task<> PatronNotifier::ouvrir() {
    const auto garde = this->garde();
    const Services s = services(ref());
    // Loading is shown before the Coffre is touched, so the screen never flashes the sign-in.
    poserEtat(PatronChargement{});
    // Not caught: a failing erase ends the task with the state left at loading.
    if (partage()) co_await s.coffre->effacer(kSession);
    if (!garde) co_return;
    const std::optional<std::string> session = co_await s.coffre->lire(kSession);
    if (!garde) co_return;
    if (!session) {
        poserEtat(PatronAConnecter{});
        co_return;
    }
    s.api->poserJetonAppareil(*session);
    co_await charger();
}

// Acts only from the closed state on a device that is not shared, and only when a session is
// stored; without one the space stays closed instead of showing the sign-in.
QCoro::Task<> PatronNotifier::reprendre() {
    const auto garde = this->garde();
    if (!std::holds_alternative<PatronFerme>(etat()) || partage()) co_return;
    const Services s = services(ref());
    const std::optional<std::string> session = co_await s.coffre->lire(kSession);
    if (!garde || !session) co_return;
    co_await ouvrir();
}

QCoro::Task<> PatronNotifier::fermer() {
    const auto garde = this->garde();
    const Services s = services(ref());
    // The server sign-out is skipped when no token is set. On a device that is not shared, the
    // token and stored session stay, so reprendre can reopen later.
    if (partage() && s.api->jetonAppareil()) {
        try {
            co_await s.api->ecrire("/deconnexion");
        } catch (const std::exception&) {
        }
        if (!garde) co_return;
        co_await oublier();
    }
    // Closing happens whether the sign-out worked or not.
    if (garde) poserEtat(PatronFerme{});
}

QCoro::Task<> PatronNotifier::deconnecter() {
    const auto garde = this->garde();
    const Services s = services(ref());
    try {
        // Server errors are ignored so the local forget always runs; the state ends on the
        // sign-in, not closed.
        co_await s.api->ecrire("/deconnexion");
    } catch (const std::exception&) {
    }
    if (!garde) co_return;
    co_await oublier();
    if (garde) poserEtat(PatronAConnecter{});
}

QCoro::Task<> PatronNotifier::choisirEtablissement(std::string id) {
    const auto garde = this->garde();
    if (!std::holds_alternative<PatronOuvert>(etat())) co_return;
    const Services s = services(ref());
    // The id is not checked against the list; an unknown id makes etab() fall back to the first
    // venue.
    co_await s.base->poserReglage(kEtablissement, id);
    if (!garde) co_return;
    // Read again after the write, since the state may have left PatronOuvert during the wait.
    const auto* ouvert = std::get_if<PatronOuvert>(&etat());
    if (!ouvert) co_return;
    PatronOuvert nouveau = *ouvert;
    nouveau.choisi = id;
    poserEtat(std::move(nouveau));
}

QCoro::Task<> PatronNotifier::recharger() {
    // Relies on charger's own garde.
    co_await charger();
}

QCoro::Task<> PatronNotifier::oublier() {
    const Services s = services(ref());
    // Cleared first and synchronously, so no later request carries the token even when erasing the
    // Coffre fails.
    s.api->poserJetonAppareil(std::nullopt);
    try {
        co_await s.coffre->effacer(kSession);
    } catch (const std::exception&) {
    }
}

const moteur::FournisseurNotifier<PatronNotifier> patronProvider;

const moteur::Fournisseur<std::shared_ptr<QNetworkAccessManager>>
    clientPatronProvider([](moteur::Ref ref) -> std::shared_ptr<QNetworkAccessManager> {
        const auto& f = *ref.lire(fabriquesProvider);
        std::shared_ptr<QNetworkAccessManager> client =
            f.clientPatron ? f.clientPatron() : std::make_shared<QNetworkAccessManager>();
        // The jar is parented to the client, so it goes with it.
        client->setCookieJar(new SansCookies(client.get()));
        return client;
    });

const moteur::Fournisseur<std::shared_ptr<Api>>
    apiPatronProvider([](moteur::Ref ref) -> std::shared_ptr<Api> {
        auto client = ref.lire(clientPatronProvider);
        const auto& f = *ref.lire(fabriquesProvider);
        std::shared_ptr<Api> api =
            f.apiPatron ? f.apiPatron(client.get()) : std::make_shared<Api>(urlServeurParDefaut(), client.get());
        // The client outlives the Api that sends through it.
        return std::shared_ptr<Api>(api.get(), [api, client](Api*) mutable {
            // The shared_ptr aliases the Api, and its deleter drops the Api reference before the
            // client reference.
            api.reset();
            client.reset();
        });
    });

const moteur::Fournisseur<bool> appareilPartageProvider([](moteur::Ref ref) {
    // Uses surveiller, so unlike partage() it is computed again when the start-up state changes.
    return pretDe(ref.surveiller(appliProvider)) != nullptr;
});
const moteur::Fournisseur<bool> espacePatronProposeProvider([](moteur::Ref) { return true; });
const moteur::Fournisseur<bool> rubriquesAppliProvider([](moteur::Ref) { return true; });
