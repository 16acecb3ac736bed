/*
 * Runs a scripted fake of the venue's HTTPS back end for tests. It listens on two TLS ports, the
 * server side and the relay side, which share one request handler and one WebSocket upgrade
 * handler and are told apart by listener name. Each request is recorded, then answered by a queued
 * script, a standing script, or by repondre, which routes owner calls, device linking, member
 * sign-in, signed operations and reads and writes to an Etablissement plus the token tables kept
 * here. Every state change goes through changer, which rewrites the state file once conserverDans
 * has named one and emits change. pousser sends events to the realtime WebSocket clients that
 * monter admitted, and instantane and restaurer save and reload all the state that changer
 * persists.
 */
#include "serveur/serveur_factice.h"

#include "noyau/canonique.h"
#include "serveur/module.h"
#include "serveur/verification.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSslSocket>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <stdexcept>
#include <utility>

namespace essai {
namespace {

// The only path monter admits as a realtime opening; any other path gets a 404 unless a script
// with a status answers it first.
const char* const kTempsReel = "/v1/temps-reel/equipe";
// What the sign-in screen tells after too many wrong codes.
constexpr int kEchecsMax = 5;
// Counted from the failing attempt that reaches kEchecsMax: verifierCode sets the unlock time to
// that moment plus this span. kMessageVerrouille spells out the same 5 minutes, so the two must
// change together.
constexpr std::chrono::minutes kVerrouillage{5};
const char* const kMessageVerrouille = "Trop de codes faux : réessayez dans 5 minutes.";

// Builds the bearer tokens for devices, members and owner sessions: 32 bytes from the system
// generator, hex-encoded into 64 characters.
std::string jetonAleatoire() {
    QByteArray octets(32, Qt::Uninitialized);
    // fillRange counts 32-bit words, so 32 / 4 = 8 words fill the whole 32-byte buffer; the size
    // must stay a multiple of 4 or the trailing bytes stay uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(octets.data()), octets.size() / 4);
    return octets.toHex().toStdString();
}

// The error body every route uses, an object with "code" and "message"; Script::erreur builds the
// same shape for scripted answers.
ReponseHttp erreurServeurFactice(int statut, const std::string& code, const std::string& message) {
    return ReponseHttp::json(statut, Json{{"code", code}, {"message", message}});
}

// Reads a string field, or returns an empty string when the key is missing or holds a non-string,
// so a numeric "id" reads as "". Callers treat empty as absent.
std::string texte(const Json& objet, const char* cle) {
    const auto it = objet.find(cle);
    return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// True only for exactly n ASCII digits: with n = 6, "12345" fails on length and "12a456" fails on
// the character scan.
bool estChiffres(const std::string& s, size_t n) {
    return s.size() == n && s.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

// One linked device, owned through a unique_ptr in m_appareils under its bearer token; that token
// is what appareilDe looks up.
struct ServeurFactice::Appareil {
    Json objet; // "id", "type", "nom"; "statut" "retire" once the owner removed it
    std::string clePublique;
    // Mutable so that appareilDe can hand out a const pointer while repondre still stamps each
    // device request. appareilsPatron turns an empty value into a null derniere_synchro and, for a
    // relay, into en_ligne false.
    mutable std::string derniereSynchro; // the last request it made (ISO 8601)
};

// Serialises the value into the body and leaves typeContenu at its default.
Script Script::json(int statut, const Json& valeur) {
    Script s;
    s.statut = statut;
    s.corps = QByteArray::fromStdString(valeur.dump());
    return s;
}

Script Script::erreur(int statut, std::string code, std::string message) {
    return json(statut, Json{{"code", std::move(code)}, {"message", std::move(message)}});
}

// For answers whose body is not JSON, or is deliberately malformed, with their own content type.
Script Script::brut(int statut, QByteArray typeContenu, QByteArray corps) {
    Script s;
    s.statut = statut;
    s.typeContenu = std::move(typeContenu);
    s.corps = std::move(corps);
    return s;
}

// Sets no status, so traiter builds the venue's usual answer and only attaches the failure mode.
// In monter, Panne::Suspendre holds a WebSocket opening open instead.
Script Script::avecPanne(Panne panne) {
    Script s;
    s.panne = panne;
    return s;
}

// The modifiers return *this so they chain, as in Script::json(200,
// v).retarderTete(d).seulement(1).
Script& Script::retarderTete(std::chrono::milliseconds delai) {
    delaiTete = delai;
    return *this;
}

Script& Script::retarderCorps(std::chrono::milliseconds delai) {
    delaiCorps = delai;
    return *this;
}

Script& Script::avecEntete(QByteArray nom, QByteArray valeur) {
    entetes.append({std::move(nom), std::move(valeur)});
    return *this;
}

// traiter and monter decrement a positive count on each use and skip the script once it reaches 0.
// A negative count is never decremented, so such a script answers every time.
Script& Script::seulement(int nombre) {
    fois = nombre;
    return *this;
}

// Both listeners get the same two handlers, so scripts and recorded requests are keyed by the
// listener's name. The constructor throws if either port cannot be bound.
ServeurFactice::ServeurFactice(quint16 port, quint16 portRelais, QObject* parent) : QObject(parent) {
    const Certificats& c = certificats();
    auto traitement = [this](const RequeteHttp& r) { return traiter(r); };
    auto montee = [this](const RequeteHttp& r, QSslSocket* s) { return monter(r, s); };
    // The listeners are children of this object, so they are destroyed with it.
    m_serveur = new EcouteHttps("serveur", c.serveur, traitement, montee, this);
    m_relais = new EcouteHttps("relais", c.relais, traitement, montee, this);
    if (!m_serveur->demarrer(port) || !m_relais->demarrer(portRelais))
        throw std::runtime_error("serveur factice : port indisponible");

    // No TLS here: monter hands over the socket the HTTPS listener has already accepted, through
    // handleConnection.
    m_websockets =
        new QWebSocketServer(QStringLiteral("brasto-essai"), QWebSocketServer::NonSecureMode, this);
    connect(m_websockets, &QWebSocketServer::newConnection, this, [this] {
        // Drains every pending connection. Each client is reparented to this server and tracked in
        // m_clients until it disconnects, and its first message is {"evenement":"connecte"}.
        while (QWebSocket* client = m_websockets->nextPendingConnection()) {
            client->setParent(this);
            m_clients.append(client);
            connect(client, &QWebSocket::disconnected, this, [this, client] {
                m_clients.removeAll(client);
                // deleteLater, not delete, because this runs inside the client's own disconnected
                // signal.
                client->deleteLater();
            });
            client->sendTextMessage(QString::fromStdString(Json{{"evenement", "connecte"}}.dump()));
        }
    });

    // The venue starts from Etablissement::graine(); the clock, the team, link codes and devices
    // are added afterwards through the helpers below.
    m_lieu = std::make_unique<Etablissement>(Etablissement::graine());
}

ServeurFactice::~ServeurFactice() {
    // A test ends with no event loop turn after it, so nothing may be left to a later deletion: the
    // realtime clients go now, then their sockets, which the WebSocket server only deletes later.
    for (QWebSocket* client : std::exchange(m_clients, {})) {
        // Disconnecting first keeps the disconnected handler, with its removeAll and deleteLater,
        // from running for a client that is being deleted here.
        disconnect(client, nullptr, this, nullptr);
        client->abort();
        delete client;
    }
    // An entry whose socket is already gone holds null, and deleting null does nothing.
    for (auto& [nom, socket] : m_socketsTempsReel)
        delete socket.data();
}

std::string ServeurFactice::url(Cote cote) const {
    // Uses the listener's actual bound port, so the address stays right after a restart.
    return "https://127.0.0.1:" + std::to_string(ecoute(cote).port());
}

quint16 ServeurFactice::port(Cote cote) const {
    return ecoute(cote).port();
}

// Trust roots for test clients: the authority, plus the expired authority whenever the certificate
// set holds one.
QList<QSslCertificate> ServeurFactice::racines() const {
    QList<QSslCertificate> racines{certificats().autorite};
    if (!certificats().autoriteEchue.isNull()) racines.append(certificats().autoriteEchue);
    return racines;
}

Boitier ServeurFactice::boitier() const {
    // What a client pins for the relay: its address and the fingerprint of the relay certificate's
    // DER encoding.
    return Boitier{url(Cote::Relais), empreinteCertificat(m_relais->certificat().certificat.toDer())};
}

void ServeurFactice::arreter(Cote cote) {
    // Realtime sockets are matched to this listener by the name monter stored with each of them.
    ecoute(cote).couper();
    // Realtime clients of a stopped listener lose their channel too.
    for (auto& [nom, socket] : m_socketsTempsReel)
        if (socket && nom == ecoute(cote).nom()) socket->abort();
}

void ServeurFactice::demarrer(Cote cote) {
    // Throws, like the constructor, when the port cannot be taken again.
    if (!ecoute(cote).retablir()) throw std::runtime_error("serveur factice : port indisponible");
}

// With garderOuvertes the certificate is swapped in place and open connections stay. Otherwise the
// listener is stopped, which also aborts its realtime sockets, then the certificate is swapped,
// and the listener restarts only if it had been running, so a stopped listener stays stopped.
void ServeurFactice::presenterCertificat(Cote cote, CertificatServeur certificat, bool garderOuvertes) {
    if (garderOuvertes) {
        ecoute(cote).changerCertificat(std::move(certificat), true);
        return;
    }
    const bool actif = ecoute(cote).actif();
    arreter(cote);
    ecoute(cote).changerCertificat(std::move(certificat));
    if (actif) demarrer(cote);
}

void ServeurFactice::scripter(std::string methode, std::string chemin, Script script, Cote cote) {
    // One standing script per listener, method and path without its query string; a later call
    // replaces the earlier script.
    m_scripts[CleScript{ecoute(cote).nom(), std::move(methode), std::move(chemin)}] = std::move(script);
}

void ServeurFactice::effacerScripts() {
    m_scripts.clear();
    m_suites.clear();
}

// Appends to a queue that traiter consumes one script per request, ahead of any standing script. A
// queued script is used once whatever its fois count says.
void ServeurFactice::enchainer(std::string methode, std::string chemin, std::vector<Script> scripts,
                               Cote cote) {
    auto& suite = m_suites[CleScript{ecoute(cote).nom(), std::move(methode), std::move(chemin)}];
    suite.insert(suite.end(), scripts.begin(), scripts.end());
}

// Returns copies of the recorded requests, matched on the path without its query string. WebSocket
// openings are included, because monter records them as well.
std::vector<RequeteHttp> ServeurFactice::requetes(const std::string& methode, const std::string& chemin,
                                                  Cote cote) const {
    std::vector<RequeteHttp> trouvees;
    for (const RequeteHttp& r : m_requetes)
        if (r.ecoute == ecoute(cote).nom() && r.methode == methode && r.cheminSeul() == chemin)
            trouvees.push_back(r);
    return trouvees;
}

Json& ServeurFactice::configuration() {
    // operator[] on the state creates a null "configuration" entry when none exists, so the
    // returned reference is always usable.
    return m_lieu->etat()["configuration"];
}

// Makes the relay the authority in the configuration devices download, giving its address and
// pinned fingerprint, then persists the change and signals it.
void ServeurFactice::nommerBoitier() {
    const Boitier b = boitier();
    Json& c = configuration();
    c["autorite"] = "relais";
    c["adresse_relais"] = b.adresse;
    c["empreinte_certificat_relais"] = b.empreinte;
    changer();
}

void ServeurFactice::poserHorloge(Etablissement::Horloge horloge) {
    m_lieu->poserHorloge(std::move(horloge));
}

void ServeurFactice::semerEquipe() {
    Etablissement::semerEquipe(m_lieu->etat());
    changer();
}

void ServeurFactice::ajouterCodeLiaison(std::string code, std::string type) {
    m_codesLiaison[std::move(code)] = std::move(type);
    changer();
}

// Stores no "statut", so the device counts as linked. It does not call changer, so the file and
// the change signal wait for the next change. The returned token is the value a client sends as
// "Bearer <token>".
std::string ServeurFactice::ajouterAppareil(std::string id, std::string type, std::string clePubliqueSpki) {
    auto appareil = std::make_unique<Appareil>();
    appareil->objet = Json{{"id", std::move(id)}, {"type", std::move(type)}, {"nom", "Appareil d’essai"}};
    appareil->clePublique = std::move(clePubliqueSpki);
    std::string jeton = jetonAleatoire();
    m_appareils[jeton] = std::move(appareil);
    return jeton;
}

// Replaces any member with the same id, otherwise appends one. The PIN and rights live inside the
// member object, where verifierCode and connecter read them. It does not call changer.
void ServeurFactice::ajouterMembre(Json membre, std::string pin, Json droits) {
    membre["pin"] = std::move(pin);
    membre["droits"] = std::move(droits);
    Json& membres = m_lieu->etat()["equipe"]["membres"];
    if (Json* deja = lieu::parId(membres, texte(membre, "id")))
        *deja = std::move(membre);
    else
        membres.push_back(std::move(membre));
}

// Everything that changer persists: venue state, devices with their tokens and keys, link codes,
// member and owner sessions, stored operation results, and the id counter. Failure counts,
// recorded requests and scripts are not part of it.
Json ServeurFactice::instantane() const {
    Json appareils = Json::array();
    for (const auto& [jeton, appareil] : m_appareils)
        appareils.push_back({{"jeton", jeton}, {"appareil", appareil->objet}, {"cle_publique", appareil->clePublique}});
    Json codes = Json::object();
    for (const auto& [code, type] : m_codesLiaison)
        codes[code] = type;
    Json jetons = Json::object();
    for (const auto& [jeton, membre] : m_jetonsMembres)
        jetons[jeton] = membre;
    Json resultats = Json::object();
    for (const auto& [id, resultat] : m_resultats)
        resultats[id] = resultat;
    return Json{{"lieu", m_lieu->etat()},
                {"appareils", std::move(appareils)},
                {"codes_liaison", std::move(codes)},
                {"jetons_membres", std::move(jetons)},
                {"jetons_patron", m_jetonsPatron},
                {"resultats", std::move(resultats)},
                {"compteur", m_compteur}};
}

// Fields are replaced in order, and at() throws on a missing key, so a throw partway leaves the
// earlier fields already replaced. Only "jetons_patron" may be absent, in which case it defaults
// to empty.
void ServeurFactice::restaurer(const Json& instantane) {
    m_lieu->etat() = instantane.at("lieu");
    m_appareils.clear();
    for (const Json& a : instantane.at("appareils")) {
        auto appareil = std::make_unique<Appareil>();
        appareil->objet = a.at("appareil");
        appareil->clePublique = a.at("cle_publique").get<std::string>();
        m_appareils[a.at("jeton").get<std::string>()] = std::move(appareil);
    }
    m_codesLiaison.clear();
    for (const auto& [code, type] : instantane.at("codes_liaison").items())
        m_codesLiaison[code] = type.get<std::string>();
    m_jetonsMembres.clear();
    for (const auto& [jeton, membre] : instantane.at("jetons_membres").items())
        m_jetonsMembres[jeton] = membre.get<std::string>();
    // Missing from the snapshot means no owner session.
    m_jetonsPatron = instantane.value("jetons_patron", Json::array()).get<std::set<std::string>>();
    m_resultats.clear();
    for (const auto& [id, resultat] : instantane.at("resultats").items())
        m_resultats[id] = resultat;
    // Keeping the counter means devices linked after a restore get ids that do not repeat earlier
    // "app-N" values.
    m_compteur = instantane.at("compteur").get<int>();
}

// If the file exists, the state is loaded from it first; a file that cannot be opened or restored
// gives false, and the path is not adopted. Otherwise the path is kept and the current state is
// written at once, so a new file is created immediately.
bool ServeurFactice::conserverDans(const QString& fichier) {
    QFile existant(fichier);
    if (existant.exists()) {
        if (!existant.open(QIODevice::ReadOnly)) return false;
        const QByteArray octets = existant.readAll();
        const Json lu = decoderJson(std::string_view(octets.constData(), static_cast<size_t>(octets.size())));
        try {
            restaurer(lu);
        } catch (const std::exception&) {
            return false;
        }
    }
    m_fichier = fichier;
    return ecrireFichier();
}

bool ServeurFactice::ecrireFichier() const {
    // Written whole beside the old file, then renamed over it: a crash leaves one or the other. It
    // holds the device and member tokens and the codes: the user's alone (0600) before it is written.
    QSaveFile sortie(m_fichier);
    // The chain stops at the first failure. When commit is never reached, QSaveFile drops its
    // temporary file on destruction and the old file stays as it was. dump(1) indents by one
    // space.
    return sortie.open(QIODevice::WriteOnly) &&
           sortie.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           sortie.write(QByteArray::fromStdString(instantane().dump(1))) >= 0 && sortie.commit();
}

void ServeurFactice::changer() {
    // Persistence starts only once conserverDans has set a path. A failed write only logs a
    // warning, and change is emitted either way.
    if (!m_fichier.isEmpty() && !ecrireFichier())
        qWarning("serveur factice : l’état n’a pas pu être écrit dans %s", qPrintable(m_fichier));
    emit change();
}

void ServeurFactice::messageClient(const std::string& texte) {
    m_lieu->messageClient(texte);
    changer();
    // The event carries no text, so clients must fetch the message.
    pousser(Json{{"evenement", "message_client"}});
}

// Keyed by operation type. operations uses the stored result instead of letting the venue apply
// the operation. These results are neither persisted nor cleared by effacerScripts.
void ServeurFactice::scripterOperation(std::string type, Json resultat) {
    m_resultatsScriptes[std::move(type)] = std::move(resultat);
}

int ServeurFactice::clientsTempsReel() const {
    return static_cast<int>(m_clients.size());
}

// Sends to every realtime client, whichever listener it came through.
void ServeurFactice::pousser(const Json& message) {
    const QString texte = QString::fromStdString(message.dump());
    for (QWebSocket* client : m_clients)
        client->sendTextMessage(texte);
}

ReponseHttp ServeurFactice::traiter(const RequeteHttp& requete) {
    // Recorded before any script runs, so scripted and refused requests still show up in requetes.
    m_requetes.push_back(requete);
    const CleScript cle{requete.ecoute, requete.methode, requete.cheminSeul()};
    std::optional<Script> suivant;
    if (auto suite = m_suites.find(cle); suite != m_suites.end() && !suite->second.empty()) {
        suivant = suite->second.front();
        suite->second.erase(suite->second.begin());
    }
    const auto it = m_scripts.find(cle);
    // Falls through to the venue when no script is queued and the standing script is missing or
    // used up. For example, a standing 503 with seulement(2) answers the first two requests, and
    // the third reaches repondre.
    if (!suivant && (it == m_scripts.end() || it->second.fois == 0)) return repondre(requete);
    // For a standing script this is a reference into the map, so the decrement below is kept; a
    // queued script is a copy that is thrown away after use.
    Script& script = suivant ? *suivant : it->second;
    if (script.fois > 0) --script.fois;
    ReponseHttp reponse;
    // A script without a status only adds delays, a failure mode or headers to the venue's own
    // answer.
    if (script.statut) {
        reponse.statut = *script.statut;
        reponse.typeContenu = script.typeContenu;
        reponse.corps = script.corps;
    } else {
        reponse = repondre(requete);
    }
    reponse.delaiTete = script.delaiTete;
    reponse.delaiCorps = script.delaiCorps;
    reponse.panne = script.panne;
    // Appended, so headers the venue set, such as Set-Cookie from the owner sign-in, are kept.
    reponse.entetes += script.entetes;
    return reponse;
}

const ServeurFactice::Appareil* ServeurFactice::appareilDe(const RequeteHttp& requete) const {
    // Takes whatever follows the 7 characters of "Bearer " as the device token. A device marked
    // "retire" is refused exactly like an unknown token.
    const QByteArray autorisation = requete.entete("Authorization");
    if (!autorisation.startsWith("Bearer ")) return nullptr;
    const auto it = m_appareils.find(autorisation.mid(7).toStdString());
    if (it == m_appareils.end() || texte(it->second->objet, "statut") == "retire") return nullptr;
    return it->second.get();
}

std::optional<ReponseHttp> ServeurFactice::appareilsPatron(const RequeteHttp& requete) {
    // The path is split into percent-decoded segments, and the query string is ignored. Only
    // /v1/patron/<venue id>/appareils... is handled here; any other venue id gives nullopt, so
    // repondre goes on to the other owner routes.
    const QUrl url(QStringLiteral("https://lieu") + QString::fromStdString(requete.chemin));
    std::vector<std::string> s;
    for (const QString& segment : url.path(QUrl::FullyEncoded).split('/', Qt::SkipEmptyParts))
        s.push_back(QUrl::fromPercentEncoding(segment.toUtf8()).toStdString());
    if (s.size() < 4 || s[0] != "v1" || s[1] != "patron" || s[3] != "appareils" ||
        s[2] != texte(configuration()["etablissement"], "id"))
        return std::nullopt;
    const std::string& m = requete.methode;
    // Each device reports "lie" unless it is marked "retire". A relay also reports the configured
    // relay address and is online once it has made any device request.
    if (m == "GET" && s.size() == 4) {
        Json liste = Json::array();
        for (const auto& [jeton, appareil] : m_appareils) {
            Json a{{"id", appareil->objet.value("id", "")},
                   {"nom", appareil->objet.value("nom", "")},
                   {"type", appareil->objet.value("type", "")},
                   {"statut", texte(appareil->objet, "statut") == "retire" ? "retire" : "lie"},
                   {"derniere_synchro", appareil->derniereSynchro.empty() ? Json(nullptr) : Json(appareil->derniereSynchro)}};
            if (texte(appareil->objet, "type") == "relais") {
                a["adresse_locale"] = configuration().value("adresse_relais", Json(nullptr));
                a["en_ligne"] = !appareil->derniereSynchro.empty();
            }
            liste.push_back(std::move(a));
        }
        return ReponseHttp::json(200, liste);
    }
    if (m == "POST" && s.size() == 5 && s[4] == "code") {
        const Json corps = requete.json();
        const std::string type = corps.is_object() ? texte(corps, "type") : std::string();
        if (type != "relais" && type != "caisse" && type != "cuisine" && type != "bar" && type != "telephone")
            return erreurServeurFactice(422, "type_invalide", "Choisissez le type d’appareil.");
        std::string code;
        // bounded(900000) gives 0 to 899999, so codes run from 100000 to 999999; a code already
        // waiting is drawn again. expire_le is the venue clock plus 10 minutes.
        do {
            code = std::to_string(100000 + QRandomGenerator::global()->bounded(900000));
        } while (m_codesLiaison.count(code));
        m_codesLiaison[code] = type;
        changer();
        return ReponseHttp::json(
            200, Json{{"code", code}, {"expire_le", iso8601(m_lieu->maintenant() + std::chrono::minutes(10))}});
    }
    // The device is matched by its id in segment 4. Its token stays in m_appareils, so the owner's
    // list still shows it as "retire" while appareilDe refuses the token.
    if (m == "POST" && s.size() == 6 && s[5] == "retirer") {
        for (auto& [jeton, appareil] : m_appareils)
            if (texte(appareil->objet, "id") == s[4]) {
                appareil->objet["statut"] = "retire";
                changer();
                return ReponseHttp::json(200, Json{{"ok", true}});
            }
        return erreurServeurFactice(404, "introuvable", "Cet appareil n’est plus lié.");
    }
    return std::nullopt;
}

// A device's write below "/v1" other than an operation: a reward's use and its cancellation, an
// invoice's retry. Nothing for a path the venue does not serve.
static std::optional<std::pair<int, Json>> ecrireAppareil(Json& etat, const std::string& chemin, const Json& corps,
                                                   const std::string& membre, const std::string& maintenant) {
    const QUrl url(QStringLiteral("https://lieu") + QString::fromStdString(chemin));
    // The segments are filled after construction. Loyalty writes are tried first, and invoice
    // writes only when the loyalty handler returns nothing.
    lieu::EcritureAppareil ecriture{etat, {}, corps, membre, maintenant};
    for (const QString& segment : url.path(QUrl::FullyEncoded).split('/', Qt::SkipEmptyParts))
        ecriture.segments.push_back(QUrl::fromPercentEncoding(segment.toUtf8()).toStdString());
    if (auto r = lieu::ecrireFidelite(ecriture)) return r;
    return lieu::ecrireFactures(ecriture);
}

// The venue's own answers, after the checks that every device call goes through.
ReponseHttp ServeurFactice::repondre(const RequeteHttp& requete) {
    // The order of checks sets precedence: photos, then the app header, then linking and owner
    // sign-in, then owner tokens, then device tokens, and finally member tokens.
    const std::string chemin = requete.cheminSeul();
    const std::string& m = requete.methode;
    // Pictures the owner sent, as any browser or image loader fetches them: no header asked.
    if (m == "GET" && chemin.rfind("/photos/", 0) == 0) {
        // substr(8) strips "/photos/". The venue returns a content type and bytes, and r keeps its
        // default status.
        const auto photo = m_lieu->photo(chemin.substr(8));
        if (!photo) return erreurServeurFactice(404, "introuvable", "Ressource introuvable.");
        ReponseHttp r;
        r.typeContenu = QByteArray::fromStdString(photo->first);
        r.corps = QByteArray::fromStdString(photo->second);
        return r;
    }
    // A missing or empty X-BX-Appli header refuses every call except photo fetches.
    if (requete.entete("X-BX-Appli").isEmpty())
        return erreurServeurFactice(400, "appli_inconnue", "Application non reconnue.");
    // Linking and owner sign-in come before any token check because they are how tokens are
    // obtained.
    if (m == "POST" && chemin == "/v1/appareils/lier") return lier(requete);
    if (m == "POST" && chemin == "/v1/connexion") return connecterPatron(requete);
    ReponseHttp sansContenu;
    sansContenu.statut = 204;

    // The owner space: its own session token, its own reads.
    if (const auto patron = patronDe(requete)) {
        if (m == "POST" && chemin == "/v1/deconnexion") {
            m_jetonsPatron.erase(*patron);
            changer();
            return sansContenu;
        }
        if (auto reponse = appareilsPatron(requete)) return *reponse;
        bool change = false;
        if (chemin.rfind("/v1/", 0) == 0)
            if (auto reponse = m_lieu->patron(m, requete.chemin.substr(3), requete.json(), change)) {
                if (change) {
                    changer();
                    pousser(Json{{"evenement", "patron"}});
                }
                if (reponse->first == 204) return sansContenu;
                // The marker holds a base64 file body, with "$type" as its content type; it is
                // returned as raw bytes instead of JSON.
                if (reponse->second.is_object() && reponse->second.contains("$fichier")) { // fichierPatron
                    ReponseHttp fichier;
                    fichier.statut = reponse->first;
                    fichier.typeContenu = QByteArray::fromStdString(reponse->second.value("$type", ""));
                    fichier.corps = QByteArray::fromBase64(QByteArray::fromStdString(reponse->second.value("$fichier", "")));
                    return fichier;
                }
                return ReponseHttp::json(reponse->first, reponse->second);
            }
        if (m == "GET" && chemin.rfind("/v1/", 0) == 0)
            if (auto reponse = m_lieu->lire(requete.chemin.substr(3), {"", "patron"}))
                return ReponseHttp::json(200, *reponse);
        // Non-GET owner calls the JSON routes did not take are passed the raw body, the content
        // type and the server-side URL. Only answers below 400 are persisted and pushed.
        if (m != "GET" && chemin.rfind("/v1/", 0) == 0)
            if (auto reponse = m_lieu->ecrirePatron(m, requete.chemin.substr(3), requete.entete("Content-Type").toStdString(),
                                                    requete.corps.toStdString(), url())) {
                if (reponse->first < 400) {
                    changer();
                    pousser(Json{{"evenement", "patron"}});
                }
                ReponseHttp r;
                r.statut = reponse->first;
                r.corps = QByteArray::fromStdString(reponse->second);
                return r;
            }
        // An owner token never falls through to the device routes.
        return erreurServeurFactice(404, "introuvable", "Ressource introuvable.");
    }

    const Appareil* appareil = appareilDe(requete);
    if (!appareil) return erreurServeurFactice(401, "appareil_inconnu", "Cet appareil n’est plus reconnu.");
    // Stamped before the member check, so a request with an expired member session still counts as
    // the device's last sync.
    appareil->derniereSynchro = iso8601(m_lieu->maintenant());
    const std::string jetonMembre = requete.entete("X-Jeton-Membre").toStdString();
    const auto membre = m_jetonsMembres.find(jetonMembre);
    // A member header that is absent is allowed and leaves no member; one that is present but
    // unknown gives 401.
    if (requete.aEntete("X-Jeton-Membre") && membre == m_jetonsMembres.end())
        return erreurServeurFactice(401, "session_expiree", "Session expirée.");

    if (m == "GET" && chemin == "/v1/appareils/configuration")
        return ReponseHttp::json(200, Json{{"appareil", appareil->objet}, {"configuration", configuration()}});
    if (m == "POST" && chemin == "/v1/equipe/connexion") return connecter(requete);
    if (m == "POST" && chemin == "/v1/equipe/deconnexion") {
        m_jetonsMembres.erase(jetonMembre);
        changer();
        return sansContenu;
    }
    // The tax service answers in the background: invoices that waited are sent before anything else.
    if (lieu::envoyerFactures(m_lieu->etat(), iso8601(m_lieu->maintenant()))) {
        changer();
        pousser(Json{{"evenement", "facture"}});
    }
    if (m == "POST" && chemin == "/v1/operations") return operations(requete, *appareil);
    if (m == "POST" && chemin == "/v1/fidelite/achats") {
        const Json reponse = m_lieu->reclamerPoints(requete.json());
        // A refused claim becomes a 422 carrying the venue's own code and message, and nothing is
        // persisted.
        if (texte(reponse, "resultat") == "refusee")
            return erreurServeurFactice(422, texte(reponse, "code"), texte(reponse, "message"));
        changer();
        return ReponseHttp::json(200, reponse);
    }
    // The member id comes from the session, or is empty without one. Only answers below 400 are
    // persisted and pushed.
    if (m == "POST" && chemin.rfind("/v1/", 0) == 0)
        if (auto reponse = ecrireAppareil(m_lieu->etat(), requete.chemin.substr(3), requete.json(),
                                          membre == m_jetonsMembres.end() ? std::string() : membre->second,
                                          iso8601(m_lieu->maintenant()))) {
            if (reponse->first < 400) {
                changer();
                pousser(Json{{"evenement", "changement"}});
            }
            return ReponseHttp::json(reponse->first, reponse->second);
        }
    if (m == "GET" && chemin.rfind("/v1/", 0) == 0) {
        // Reads are filtered by who asks: the session's member, or empty, together with the
        // device's type.
        const Etablissement::Demandeur demandeur{membre == m_jetonsMembres.end() ? std::string() : membre->second,
                                                 texte(appareil->objet, "type")};
        if (auto reponse = m_lieu->lire(requete.chemin.substr(3), demandeur))
            return ReponseHttp::json(200, *reponse);
        // An unknown promo code gets its own error code instead of the generic 404.
        if (chemin.rfind("/v1/equipe/codes-promo/", 0) == 0)
            return erreurServeurFactice(404, "code_promo_invalide", "Code promo inconnu, expiré ou déjà utilisé.");
    }
    return erreurServeurFactice(404, "introuvable", "Ressource introuvable.");
}

// Only the Authorization header is read; the cookie set at sign-in is not looked at here.
std::optional<std::string> ServeurFactice::patronDe(const RequeteHttp& requete) const {
    const QByteArray autorisation = requete.entete("Authorization");
    if (!autorisation.startsWith("Bearer ")) return std::nullopt;
    std::string jeton = autorisation.mid(7).toStdString();
    if (!m_jetonsPatron.count(jeton)) return std::nullopt;
    return jeton;
}

// Opens a session without the sign-in step. It does not call changer.
std::string ServeurFactice::ouvrirSessionPatron() {
    const std::string jeton = jetonAleatoire();
    m_jetonsPatron.insert(jeton);
    return jeton;
}

// The owner signs in with a phone number and a password; the session comes back as a cookie. The
// number is compared by its digits: the sign-in form sends it as typed ("+229 97 00 00 00").
ReponseHttp ServeurFactice::connecterPatron(const RequeteHttp& requete) {
    const Json corps = requete.json();
    const Json& compte = m_lieu->etat()["patron"];
    const auto chiffres = [](std::string t) {
        std::erase_if(t, [](char c) { return c < '0' || c > '9'; });
        return t;
    };
    // Digits only on both sides, so "+229 97 00 00 00" becomes "22997000000". An empty stored
    // password refuses every sign-in, including one with an empty password.
    if (!corps.is_object() || !compte.is_object() ||
        chiffres(texte(corps, "telephone")) != chiffres(texte(compte, "telephone")) ||
        texte(corps, "mot_de_passe") != texte(compte, "mot_de_passe") || texte(compte, "mot_de_passe").empty())
        return erreurServeurFactice(401, "identifiants_invalides", "Numéro ou mot de passe incorrect.");
    const std::string jeton = jetonAleatoire();
    m_jetonsPatron.insert(jeton);
    changer();
    ReponseHttp reponse = ReponseHttp::json(200, Json{{"ok", true}});
    // The token goes out only in the bx_pro cookie. patronDe accepts it only when sent back as
    // Authorization Bearer.
    reponse.entetes.append({"Set-Cookie", QByteArray::fromStdString("bx_pro=" + jeton + "; Path=/; HttpOnly; Secure")});
    return reponse;
}

// The checks run in order: body (400), six digits (422), unknown code (410), public key (422). The
// code is used up only once the key passes, so a bad key leaves the code valid.
ReponseHttp ServeurFactice::lier(const RequeteHttp& requete) {
    const Json corps = requete.json();
    if (!corps.is_object()) return erreurServeurFactice(400, "requete_invalide", "Requête invalide.");
    const std::string code = texte(corps, "code");
    const std::string cle = texte(corps, "cle_publique");
    if (!estChiffres(code, 6)) return erreurServeurFactice(422, "code_invalide", "Le code a 6 chiffres.");
    const auto it = m_codesLiaison.find(code);
    if (it == m_codesLiaison.end()) return erreurServeurFactice(410, "code_expire", "Code expiré ou déjà utilisé.");
    if (!clePubliqueValide(cle)) return erreurServeurFactice(422, "cle_invalide", "Clé publique invalide.");
    const std::string type = it->second;
    m_codesLiaison.erase(it);
    // Increments the persisted counter, so the first device linked gets "app-1".
    const std::string jeton = ajouterAppareil("app-" + std::to_string(++m_compteur), type, cle);
    Appareil& appareil = *m_appareils.at(jeton);
    const std::string nom = texte(corps, "nom");
    // A missing or empty name becomes "Appareil".
    appareil.objet["nom"] = nom.empty() ? "Appareil" : nom;
    changer();
    return ReponseHttp::json(
        200, Json{{"jeton_appareil", jeton}, {"appareil", appareil.objet}, {"configuration", configuration()}});
}

// Unknown members get Faux without a count. Failures are counted per member. At the fifth wrong
// code the member is locked, and even the right code gets Verrouille until the time is up. For
// example, five misses at 10:00 lock until 10:05; at 10:05 exactly the count resets and the code
// is checked again. A right code clears the count.
ServeurFactice::VerdictCode ServeurFactice::verifierCode(const std::string& membre, const std::string& pin) {
    const Json* fiche = lieu::parId(m_lieu->etat()["equipe"]["membres"], membre);
    if (!fiche) return VerdictCode::Faux;
    Echecs& echecs = m_echecs[membre];
    const auto maintenant = m_lieu->maintenant();
    if (echecs.nombre >= kEchecsMax) {
        if (maintenant < echecs.jusqua) return VerdictCode::Verrouille;
        echecs = {};
    }
    if (pin != texte(*fiche, "pin")) {
        if (++echecs.nombre >= kEchecsMax) echecs.jusqua = maintenant + kVerrouillage;
        return VerdictCode::Faux;
    }
    echecs = {};
    return VerdictCode::Bon;
}

ReponseHttp ServeurFactice::connecter(const RequeteHttp& requete) {
    const Json corps = requete.json();
    const std::string id = corps.is_object() ? texte(corps, "membre") : std::string();
    const std::string pin = corps.is_object() ? texte(corps, "pin") : std::string();
    const Json* membre = lieu::parId(m_lieu->etat()["equipe"]["membres"], id);
    if (!membre) return erreurServeurFactice(404, "membre_inconnu", "Membre inconnu.");
    // Only an explicit false makes a member inactive; a member without "actif" counts as active.
    // This is checked before the code, so an inactive member's attempts are never counted.
    if (membre->value("actif", Json(true)) == Json(false))
        return erreurServeurFactice(403, "membre_inactif", "Ce membre ne fait plus partie de l’équipe.");
    switch (verifierCode(id, pin)) {
    case VerdictCode::Verrouille:
        return erreurServeurFactice(423, "verrouille", kMessageVerrouille);
    case VerdictCode::Faux:
        return erreurServeurFactice(401, "pin_faux", "Code incorrect.");
    case VerdictCode::Bon:
        break;
    }
    const std::string jeton = jetonAleatoire();
    // The session token maps to the member id that later requests act as.
    m_jetonsMembres[jeton] = id;
    changer();
    return ReponseHttp::json(200, Json{{"jeton_membre", jeton},
                                       {"droits", membre->value("droits", Json::object())},
                                       {"membre", lieu::membrePublic(*membre)}});
}

// Each envelope gets its own result, in input order, and the answer is 200 even when every
// operation is refused.
ReponseHttp ServeurFactice::operations(const RequeteHttp& requete, const Appareil& appareil) {
    const Json corps = requete.json();
    if (!corps.is_object() || !corps.contains("operations") || !corps["operations"].is_array())
        return erreurServeurFactice(400, "requete_invalide", "Requête invalide.");
    const Json preuvesDeTous = corps.value("preuves", Json::object());
    const auto refus = [](const std::string& id, const char* code, const char* message) {
        return Json{{"id", id}, {"resultat", "refusee"}, {"code", code}, {"message", message}};
    };

    Json resultats = Json::array();
    for (const Json& enveloppe : corps["operations"]) {
        const std::string id = enveloppe.is_object() ? texte(enveloppe, "id") : std::string();
        // Refusals for an unreadable envelope are not stored in m_resultats.
        if (id.empty()) {
            resultats.push_back(refus(id, "enveloppe_invalide", "Opération illisible."));
            continue;
        }
        // A known id returns the stored result without being applied again; m_renvois counts these
        // repeats.
        if (const auto deja = m_resultats.find(id); deja != m_resultats.end()) {
            ++m_renvois;
            resultats.push_back(deja->second);
            continue;
        }
        // The envelope must name the device whose token made the request.
        if (texte(enveloppe, "appareil") != texte(appareil.objet, "id")) {
            resultats.push_back(refus(id, "appareil_invalide", "Opération d’un autre appareil."));
            continue;
        }
        bool signee = false;
        try {
            // The signature is checked with the device's linked key over the canonical bytes of
            // the envelope; an exception counts as an invalid signature.
            signee = signatureValide(appareil.clePublique, canonique::octetsCanoniques(enveloppe),
                                     texte(enveloppe, "signature"));
        } catch (const std::exception&) {
        }
        if (!signee) {
            resultats.push_back(refus(id, "signature_invalide", "Signature invalide."));
            continue;
        }
        // Proofs come from the top-level "preuves" object, under the operation id, not from inside
        // the envelope.
        const Json preuves =
            preuvesDeTous.is_object() ? preuvesDeTous.value(id, Json::object()) : Json::object();
        // Each code given is checked as at sign-in, wrong codes counting toward the same lockout. A
        // clocking carries the code of the member clocked: the author's own, or the colleague's as
        // "pin_pointe" when a member is clocked from someone else's sign-in.
        const auto donne = [&](const char* preuve) { return preuves.is_object() && preuves.contains(preuve); };
        std::vector<std::pair<std::string, const char*>> codes; // member id, proof
        if (donne("pin_auteur")) codes.emplace_back(texte(enveloppe, "auteur"), "pin_auteur");
        if (donne("pin_validateur")) codes.emplace_back(texte(enveloppe, "validateur"), "pin_validateur");
        if (texte(enveloppe, "type") == "pointage.enregistrer") {
            const std::string pointe = enveloppe.contains("donnees") ? texte(enveloppe["donnees"], "membre") : std::string();
            if (!pointe.empty())
                codes.emplace_back(pointe, "pin_pointe");
            else if (!donne("pin_auteur"))
                codes.emplace_back(std::string(), "pin_auteur"); // the author's own code is missing
        }
        // Checking stops at the first verdict that is not Bon, so later codes are not counted. A
        // missing member id or proof gives Faux without touching any counter.
        VerdictCode verdict = VerdictCode::Bon;
        for (const auto& [membre, preuve] : codes)
            if (verdict == VerdictCode::Bon)
                verdict = membre.empty() || !donne(preuve) ? VerdictCode::Faux : verifierCode(membre, texte(preuves, preuve));
        if (verdict == VerdictCode::Verrouille) {
            resultats.push_back(refus(id, "verrouille", kMessageVerrouille));
            continue;
        }
        if (verdict == VerdictCode::Faux) {
            resultats.push_back(refus(id, "pin_faux", "Code incorrect."));
            continue;
        }
        // For these types, the validator's code has already been checked above; here its absence
        // is refused.
        if (m_validateurExige.count(texte(enveloppe, "type")) &&
            (texte(enveloppe, "validateur").empty() || !preuves.is_object() ||
             !preuves.contains("pin_validateur"))) {
            resultats.push_back(refus(id, "validateur_requis", "Il faut le code d’un gérant ou du patron."));
            continue;
        }
        // With remote validation on, an operation that needs the owner and has no validator goes
        // to the owner unless it is a justified discount. Authors who are gerant or patron are
        // exempt.
        if (m_validationADistance && lieu::aValiderParLePatron(texte(enveloppe, "type")) &&
            texte(enveloppe, "validateur").empty() &&
            !(texte(enveloppe, "type") == "ligne.remise" &&
              lieu::remiseJustifiee(m_lieu->etat(), enveloppe.value("donnees", Json::object()),
                                    iso8601(m_lieu->maintenant())))) {
            const Json* auteur = lieu::parId(m_lieu->etat()["equipe"]["membres"], texte(enveloppe, "auteur"));
            const std::string role = auteur ? texte(*auteur, "role") : std::string();
            if (role != "gerant" && role != "patron") {
                Json resultat = lieu::demanderAuPatron(m_lieu->etat(), enveloppe, iso8601(m_lieu->maintenant()));
                resultat["id"] = id;
                // Stored under the id, so a replay returns the pending request instead of creating
                // a new one.
                m_resultats[id] = resultat;
                resultats.push_back(resultat);
                changer();
                pousser(Json{{"evenement", "validation_demandee"}});
                continue;
            }
        }
        // A scripted result stands in for the venue's own; otherwise the venue applies it.
        Json resultat{{"id", id}, {"resultat", "acceptee"}};
        const auto s = m_resultatsScriptes.find(texte(enveloppe, "type"));
        const Json issueDuLieu = s != m_resultatsScriptes.end() ? s->second : m_lieu->appliquer(enveloppe);
        for (const auto& [cle, valeur] : issueDuLieu.items())
            resultat[cle] = valeur;
        resultat["id"] = id;
        const std::string issue = texte(resultat, "resultat");
        // Three outcomes count as applied and are pushed. Refusals are still stored and persisted,
        // so a replay repeats them, but no event is sent.
        if (issue == "acceptee" || issue == "a_verifier" || issue == "transmise")
            m_appliquees.push_back(enveloppe);
        if (issue == "a_verifier") lieu::leverPoint(m_lieu->etat(), enveloppe, resultat, iso8601(m_lieu->maintenant()));
        m_resultats[id] = resultat;
        resultats.push_back(resultat);
        changer();
        if (issue == "acceptee" || issue == "a_verifier" || issue == "transmise")
            pousser(Json{{"evenement", "operation"}, {"type", texte(enveloppe, "type")}});
    }
    return ReponseHttp::json(200, resultats);
}

std::optional<ReponseHttp> ServeurFactice::monter(const RequeteHttp& requete, QSslSocket* socket) {
    // Openings are recorded just like ordinary requests.
    m_requetes.push_back(requete);
    std::optional<ReponseHttp> refus;
    // A scripted status refuses the opening; a scripted hang keeps it waiting for ever.
    const auto script = m_scripts.find(CleScript{requete.ecoute, requete.methode, requete.cheminSeul()});
    // A hang does not use up the script's count; the socket is reparented here and never answered.
    if (script != m_scripts.end() && script->second.panne == Panne::Suspendre && script->second.fois != 0) {
        socket->setParent(this); // held open, freed with the server
        return std::nullopt;
    }
    if (script != m_scripts.end() && script->second.statut && script->second.fois != 0) {
        // A scripted status refuses the opening and uses up one count; otherwise the path, the
        // device token and the member token are checked in that order.
        if (script->second.fois > 0) --script->second.fois;
        ReponseHttp reponse;
        reponse.statut = *script->second.statut;
        reponse.typeContenu = script->second.typeContenu;
        reponse.corps = script->second.corps;
        refus = reponse;
    } else if (requete.cheminSeul() != kTempsReel)
        refus = erreurServeurFactice(404, "introuvable", "Ressource introuvable.");
    else if (!appareilDe(requete))
        refus = erreurServeurFactice(401, "appareil_inconnu", "Cet appareil n’est plus reconnu.");
    else if (requete.aEntete("X-Jeton-Membre") &&
             !m_jetonsMembres.count(requete.entete("X-Jeton-Membre").toStdString()))
        refus = erreurServeurFactice(401, "session_expiree", "Session expirée.");
    if (refus) return refus;
    // Drops entries whose socket has already gone, then stores the listener name so that arreter
    // can abort this socket.
    std::erase_if(m_socketsTempsReel, [](const auto& s) { return s.second.isNull(); });
    m_socketsTempsReel.emplace_back(requete.ecoute, socket);
    // The WebSocket server takes the handshake from here and emits newConnection, which adds the
    // client to m_clients.
    m_websockets->handleConnection(socket);
    return std::nullopt;
}

} // namespace essai
