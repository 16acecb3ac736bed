#include "serveur/serveur_factice.h"

#include "noyau/canonique.h"
#include "serveur/verification.h"

#include <QRandomGenerator>
#include <QSslSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <stdexcept>

namespace essai {
namespace {

const char* const kTempsReel = "/v1/temps-reel/equipe";

std::string jetonAleatoire() {
    QByteArray octets(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(octets.data()), octets.size() / 4);
    return octets.toHex().toStdString();
}

ReponseHttp erreur(int statut, const std::string& code, const std::string& message) {
    return ReponseHttp::json(statut, Json{{"code", code}, {"message", message}});
}

std::string texte(const Json& objet, const char* cle) {
    const auto it = objet.find(cle);
    return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool estChiffres(const std::string& s, size_t n) {
    return s.size() == n && s.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

struct ServeurFactice::Appareil {
    Json objet; // "id", "type", "nom"
    std::string clePublique;
};

Script Script::json(int statut, const Json& valeur) {
    Script s;
    s.statut = statut;
    s.corps = QByteArray::fromStdString(valeur.dump());
    return s;
}

Script Script::erreur(int statut, std::string code, std::string message) {
    return json(statut, Json{{"code", std::move(code)}, {"message", std::move(message)}});
}

Script Script::brut(int statut, QByteArray typeContenu, QByteArray corps) {
    Script s;
    s.statut = statut;
    s.typeContenu = std::move(typeContenu);
    s.corps = std::move(corps);
    return s;
}

Script Script::avecPanne(Panne panne) {
    Script s;
    s.panne = panne;
    return s;
}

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

Script& Script::seulement(int nombre) {
    fois = nombre;
    return *this;
}

ServeurFactice::ServeurFactice(quint16 port, quint16 portRelais, QObject* parent) : QObject(parent) {
    const Certificats& c = certificats();
    auto traitement = [this](const RequeteHttp& r) { return traiter(r); };
    auto montee = [this](const RequeteHttp& r, QSslSocket* s) { return monter(r, s); };
    m_serveur = new EcouteHttps("serveur", c.serveur, traitement, montee, this);
    m_relais = new EcouteHttps("relais", c.relais, traitement, montee, this);
    if (!m_serveur->demarrer(port) || !m_relais->demarrer(portRelais))
        throw std::runtime_error("serveur factice : port indisponible");

    m_websockets =
        new QWebSocketServer(QStringLiteral("brasto-essai"), QWebSocketServer::NonSecureMode, this);
    connect(m_websockets, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* client = m_websockets->nextPendingConnection()) {
            client->setParent(this);
            m_clients.append(client);
            connect(client, &QWebSocket::disconnected, this, [this, client] {
                m_clients.removeAll(client);
                client->deleteLater();
            });
            client->sendTextMessage(QString::fromStdString(Json{{"evenement", "connecte"}}.dump()));
        }
    });

    m_configuration = Json{{"etablissement",
                            {{"id", "etab-essai"},
                             {"nom", "Chez Essai"},
                             {"nom_court", "chez-essai"},
                             {"quartier", "Cadjehoun"},
                             {"type_commerce", "restaurant"}}},
                           {"autorite", "serveur"},
                           {"adresse_relais", nullptr},
                           {"empreinte_certificat_relais", nullptr}};
}

ServeurFactice::~ServeurFactice() {
    // A test ends with no event loop turn after it, so nothing may be left to a later deletion: the
    // realtime clients go now, then their sockets, which the WebSocket server only deletes later.
    for (QWebSocket* client : std::exchange(m_clients, {})) {
        disconnect(client, nullptr, this, nullptr);
        client->abort();
        delete client;
    }
    for (auto& [nom, socket] : m_socketsTempsReel)
        delete socket.data();
}

std::string ServeurFactice::url(Cote cote) const {
    return "https://127.0.0.1:" + std::to_string(ecoute(cote).port());
}

quint16 ServeurFactice::port(Cote cote) const {
    return ecoute(cote).port();
}

QList<QSslCertificate> ServeurFactice::racines() const {
    return {certificats().autorite};
}

Boitier ServeurFactice::boitier() const {
    return Boitier{url(Cote::Relais), empreinteCertificat(certificats().relais.certificat.toDer())};
}

void ServeurFactice::arreter(Cote cote) {
    ecoute(cote).arreter();
    // Realtime clients of a stopped listener lose their channel too.
    for (auto& [nom, socket] : m_socketsTempsReel)
        if (socket && nom == ecoute(cote).nom()) socket->abort();
}

void ServeurFactice::demarrer(Cote cote) {
    if (!ecoute(cote).demarrer()) throw std::runtime_error("serveur factice : port indisponible");
}

void ServeurFactice::scripter(std::string methode, std::string chemin, Script script, Cote cote) {
    m_scripts[CleScript{ecoute(cote).nom(), std::move(methode), std::move(chemin)}] = std::move(script);
}

void ServeurFactice::effacerScripts() {
    m_scripts.clear();
    m_suites.clear();
}

void ServeurFactice::enchainer(std::string methode, std::string chemin, std::vector<Script> scripts,
                               Cote cote) {
    auto& suite = m_suites[CleScript{ecoute(cote).nom(), std::move(methode), std::move(chemin)}];
    suite.insert(suite.end(), scripts.begin(), scripts.end());
}

std::vector<RequeteHttp> ServeurFactice::requetes(const std::string& methode, const std::string& chemin,
                                                  Cote cote) const {
    std::vector<RequeteHttp> trouvees;
    for (const RequeteHttp& r : m_requetes)
        if (r.ecoute == ecoute(cote).nom() && r.methode == methode && r.cheminSeul() == chemin)
            trouvees.push_back(r);
    return trouvees;
}

void ServeurFactice::ajouterCodeLiaison(std::string code, std::string type) {
    m_codesLiaison[std::move(code)] = std::move(type);
}

std::string ServeurFactice::ajouterAppareil(std::string id, std::string type, std::string clePubliqueSpki) {
    auto appareil = std::make_unique<Appareil>();
    appareil->objet = Json{{"id", std::move(id)}, {"type", std::move(type)}, {"nom", "Appareil d’essai"}};
    appareil->clePublique = std::move(clePubliqueSpki);
    std::string jeton = jetonAleatoire();
    m_appareils[jeton] = std::move(appareil);
    return jeton;
}

void ServeurFactice::ajouterMembre(Json membre, std::string pin, Json droits) {
    m_membres.push_back(Membre{std::move(membre), std::move(pin), std::move(droits)});
}

void ServeurFactice::scripterOperation(std::string type, Json resultat) {
    m_resultatsScriptes[std::move(type)] = std::move(resultat);
}

int ServeurFactice::clientsTempsReel() const {
    return static_cast<int>(m_clients.size());
}

void ServeurFactice::pousser(const Json& message) {
    const QString texte = QString::fromStdString(message.dump());
    for (QWebSocket* client : m_clients)
        client->sendTextMessage(texte);
}

ReponseHttp ServeurFactice::traiter(const RequeteHttp& requete) {
    m_requetes.push_back(requete);
    const CleScript cle{requete.ecoute, requete.methode, requete.cheminSeul()};
    std::optional<Script> suivant;
    if (auto suite = m_suites.find(cle); suite != m_suites.end() && !suite->second.empty()) {
        suivant = suite->second.front();
        suite->second.erase(suite->second.begin());
    }
    const auto it = m_scripts.find(cle);
    if (!suivant && (it == m_scripts.end() || it->second.fois == 0)) return repondre(requete);
    Script& script = suivant ? *suivant : it->second;
    if (script.fois > 0) --script.fois;
    ReponseHttp reponse;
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
    reponse.entetes = script.entetes;
    return reponse;
}

const ServeurFactice::Appareil* ServeurFactice::appareilDe(const RequeteHttp& requete) const {
    const QByteArray autorisation = requete.entete("Authorization");
    if (!autorisation.startsWith("Bearer ")) return nullptr;
    const auto it = m_appareils.find(autorisation.mid(7).toStdString());
    return it == m_appareils.end() ? nullptr : it->second.get();
}

// The venue's own answers, after the checks that every device call goes through.
ReponseHttp ServeurFactice::repondre(const RequeteHttp& requete) {
    const std::string chemin = requete.cheminSeul();
    const std::string& m = requete.methode;
    if (requete.entete("X-BX-Appli").isEmpty())
        return erreur(400, "appli_inconnue", "Application non reconnue.");
    if (m == "POST" && chemin == "/v1/appareils/lier") return lier(requete);

    const Appareil* appareil = appareilDe(requete);
    if (!appareil) return erreur(401, "appareil_inconnu", "Cet appareil n’est plus reconnu.");
    if (requete.aEntete("X-Jeton-Membre") &&
        !m_jetonsMembres.count(requete.entete("X-Jeton-Membre").toStdString()))
        return erreur(401, "session_expiree", "Session expirée.");

    if (m == "GET" && chemin == "/v1/appareils/configuration")
        return ReponseHttp::json(200,
                                 Json{{"appareil", appareil->objet}, {"configuration", m_configuration}});
    if (m == "GET" && chemin == "/v1/equipe/membres") {
        Json liste = Json::array();
        for (const Membre& membre : m_membres)
            liste.push_back(membre.objet);
        return ReponseHttp::json(200, liste);
    }
    if (m == "POST" && chemin == "/v1/equipe/connexion") return connecter(requete);
    if (m == "POST" && chemin == "/v1/equipe/deconnexion") {
        m_jetonsMembres.erase(requete.entete("X-Jeton-Membre").toStdString());
        ReponseHttp r;
        r.statut = 204;
        return r;
    }
    if (m == "POST" && chemin == "/v1/operations") return operations(requete, *appareil);
    return erreur(404, "introuvable", "Ressource introuvable.");
}

ReponseHttp ServeurFactice::lier(const RequeteHttp& requete) {
    const Json corps = requete.json();
    if (!corps.is_object()) return erreur(400, "requete_invalide", "Requête invalide.");
    const std::string code = texte(corps, "code");
    const std::string cle = texte(corps, "cle_publique");
    if (!estChiffres(code, 6)) return erreur(422, "code_invalide", "Le code a 6 chiffres.");
    const auto it = m_codesLiaison.find(code);
    if (it == m_codesLiaison.end()) return erreur(410, "code_expire", "Code expiré ou déjà utilisé.");
    if (!clePubliqueValide(cle)) return erreur(422, "cle_invalide", "Clé publique invalide.");
    const std::string type = it->second;
    m_codesLiaison.erase(it);
    const std::string jeton = ajouterAppareil("app-" + std::to_string(++m_compteur), type, cle);
    Appareil& appareil = *m_appareils.at(jeton);
    const std::string nom = texte(corps, "nom");
    appareil.objet["nom"] = nom.empty() ? "Appareil" : nom;
    return ReponseHttp::json(
        200,
        Json{{"jeton_appareil", jeton}, {"appareil", appareil.objet}, {"configuration", m_configuration}});
}

ReponseHttp ServeurFactice::connecter(const RequeteHttp& requete) {
    const Json corps = requete.json();
    const std::string id = corps.is_object() ? texte(corps, "membre") : std::string();
    const std::string pin = corps.is_object() ? texte(corps, "pin") : std::string();
    for (Membre& membre : m_membres) {
        if (texte(membre.objet, "id") != id) continue;
        if (membre.echecs >= 5)
            return erreur(423, "verrouille", "Trop de codes faux : réessayez dans 5 minutes.");
        if (pin != membre.pin) {
            ++membre.echecs;
            return erreur(401, "pin_faux", "Code incorrect.");
        }
        membre.echecs = 0;
        const std::string jeton = jetonAleatoire();
        m_jetonsMembres[jeton] = id;
        return ReponseHttp::json(
            200, Json{{"jeton_membre", jeton}, {"droits", membre.droits}, {"membre", membre.objet}});
    }
    return erreur(404, "membre_inconnu", "Membre inconnu.");
}

ReponseHttp ServeurFactice::operations(const RequeteHttp& requete, const Appareil& appareil) {
    const Json corps = requete.json();
    if (!corps.is_object() || !corps.contains("operations") || !corps["operations"].is_array())
        return erreur(400, "requete_invalide", "Requête invalide.");
    const Json preuvesDeTous = corps.value("preuves", Json::object());
    const auto pinDe = [this](const std::string& id) -> std::optional<std::string> {
        for (const Membre& membre : m_membres)
            if (texte(membre.objet, "id") == id) return membre.pin;
        return std::nullopt;
    };
    const auto refus = [](const std::string& id, const char* code, const char* message) {
        return Json{{"id", id}, {"resultat", "refusee"}, {"code", code}, {"message", message}};
    };

    Json resultats = Json::array();
    for (const Json& enveloppe : corps["operations"]) {
        const std::string id = enveloppe.is_object() ? texte(enveloppe, "id") : std::string();
        if (id.empty()) {
            resultats.push_back(refus(id, "enveloppe_invalide", "Opération illisible."));
            continue;
        }
        if (const auto deja = m_resultats.find(id); deja != m_resultats.end()) {
            resultats.push_back(deja->second);
            continue;
        }
        if (texte(enveloppe, "appareil") != texte(appareil.objet, "id")) {
            resultats.push_back(refus(id, "appareil_invalide", "Opération d’un autre appareil."));
            continue;
        }
        bool signee = false;
        try {
            signee = signatureValide(appareil.clePublique, canonique::octetsCanoniques(enveloppe),
                                     texte(enveloppe, "signature"));
        } catch (const std::exception&) {
        }
        if (!signee) {
            resultats.push_back(refus(id, "signature_invalide", "Signature invalide."));
            continue;
        }
        const Json preuves =
            preuvesDeTous.is_object() ? preuvesDeTous.value(id, Json::object()) : Json::object();
        const auto pinFaux = [&](const char* preuve, const char* qui) {
            if (!preuves.is_object() || !preuves.contains(preuve)) return false;
            const auto attendu = enveloppe.contains(qui) && enveloppe[qui].is_string()
                                     ? pinDe(enveloppe[qui].get<std::string>())
                                     : std::nullopt;
            return !attendu || texte(preuves, preuve) != *attendu;
        };
        if (pinFaux("pin_auteur", "auteur") || pinFaux("pin_validateur", "validateur")) {
            resultats.push_back(refus(id, "pin_faux", "Code incorrect."));
            continue;
        }
        if (m_validateurExige.count(texte(enveloppe, "type")) &&
            (texte(enveloppe, "validateur").empty() || !preuves.is_object() ||
             !preuves.contains("pin_validateur"))) {
            resultats.push_back(refus(id, "validateur_requis", "Il faut le code d’un gérant ou du patron."));
            continue;
        }
        Json resultat{{"id", id}, {"resultat", "acceptee"}};
        if (const auto s = m_resultatsScriptes.find(texte(enveloppe, "type")); s != m_resultatsScriptes.end())
            for (const auto& [cle, valeur] : s->second.items())
                resultat[cle] = valeur;
        resultat["id"] = id;
        const std::string issue = texte(resultat, "resultat");
        if (issue == "acceptee" || issue == "a_verifier" || issue == "transmise")
            m_appliquees.push_back(enveloppe);
        m_resultats[id] = resultat;
        resultats.push_back(resultat);
    }
    return ReponseHttp::json(200, resultats);
}

std::optional<ReponseHttp> ServeurFactice::monter(const RequeteHttp& requete, QSslSocket* socket) {
    m_requetes.push_back(requete);
    std::optional<ReponseHttp> refus;
    // A scripted status refuses the opening; a scripted hang keeps it waiting for ever.
    const auto script = m_scripts.find(CleScript{requete.ecoute, requete.methode, requete.cheminSeul()});
    if (script != m_scripts.end() && script->second.panne == Panne::Suspendre && script->second.fois != 0) {
        socket->setParent(this); // held open, freed with the server
        return std::nullopt;
    }
    if (script != m_scripts.end() && script->second.statut && script->second.fois != 0) {
        if (script->second.fois > 0) --script->second.fois;
        ReponseHttp reponse;
        reponse.statut = *script->second.statut;
        reponse.typeContenu = script->second.typeContenu;
        reponse.corps = script->second.corps;
        refus = reponse;
    } else if (requete.cheminSeul() != kTempsReel)
        refus = erreur(404, "introuvable", "Ressource introuvable.");
    else if (!appareilDe(requete))
        refus = erreur(401, "appareil_inconnu", "Cet appareil n’est plus reconnu.");
    else if (requete.aEntete("X-Jeton-Membre") &&
             !m_jetonsMembres.count(requete.entete("X-Jeton-Membre").toStdString()))
        refus = erreur(401, "session_expiree", "Session expirée.");
    if (refus) return refus;
    std::erase_if(m_socketsTempsReel, [](const auto& s) { return s.second.isNull(); });
    m_socketsTempsReel.emplace_back(requete.ecoute, socket);
    m_websockets->handleConnection(socket);
    return std::nullopt;
}

} // namespace essai
