// The fake venue server of the tests and of the demo: the server API over HTTPS on 127.0.0.1
// (certificate of a test authority made at run time), a relay box on a second port with its own
// self-signed certificate, the realtime WebSocket, and answers that a test can script per path.
// Behind the checks of the wire stands the demo venue (etablissement.h): reads come from its state,
// operations are applied to it in the order received, and each change is pushed on the realtime
// channel. A test starts from the seeded venue with no member; scripts answer on top of it.
//
//     essai::ServeurFactice serveur;                       // both listeners up, free ports
//     Api api(serveur.url(), nullptr, serveur.racines());  // trusts the test authority
//     api.poserJetonAppareil(serveur.ajouterAppareil("app-1", "caisse", cle.publiqueSpki()));
//     api.poserBoitier(serveur.boitier());                 // optional: the relay box
//     serveur.scripter("GET", "/v1/salle", Script::erreur(500, "panne", "Panne."));
//     serveur.scripter("GET", "/v1/salle", Script::avecPanne(Panne::Suspendre), Cote::Relais);
//     serveur.arreter(Cote::Serveur);                      // down; demarrer() brings it back
//     serveur.requetes("POST", "/v1/operations");          // what was received
//     serveur.lieu().etat()["sessions"];                    // the venue's state
#pragma once

#include "noyau/api.h"
#include "noyau/json.h"
#include "serveur/ecoute_https.h"
#include "serveur/etablissement.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslSocket>
#include <QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace essai {

enum class Cote { Serveur, Relais };

// The answer scripted for one method and path. Without `statut` the venue answers as usual, and
// the delays and the failure still apply.
struct Script {
    std::optional<int> statut;
    QByteArray typeContenu = "application/json; charset=utf-8";
    QByteArray corps;
    std::chrono::milliseconds delaiTete{0};
    std::chrono::milliseconds delaiCorps{0};
    Panne panne = Panne::Aucune;
    int fois = -1;                                // how many requests it serves; -1: every one
    QList<QPair<QByteArray, QByteArray>> entetes; // extra headers of the answer

    Script& avecEntete(QByteArray nom, QByteArray valeur);
    static Script json(int statut, const Json& valeur);
    static Script erreur(int statut, std::string code, std::string message);
    static Script brut(int statut, QByteArray typeContenu, QByteArray corps);
    static Script avecPanne(Panne panne);
    Script& retarderTete(std::chrono::milliseconds delai);
    Script& retarderCorps(std::chrono::milliseconds delai);
    Script& seulement(int nombre);
};

class ServeurFactice : public QObject {
    Q_OBJECT
public:
    // Listens at once on 127.0.0.1: the server on `port`, the relay box on `portRelais`
    // (0: any free port). Throws std::runtime_error when a port cannot be taken.
    explicit ServeurFactice(quint16 port = 0, quint16 portRelais = 0, QObject* parent = nullptr);
    ~ServeurFactice() override;

    // "https://127.0.0.1:<port>": the base URL to give Api.
    std::string url(Cote cote = Cote::Serveur) const;
    quint16 port(Cote cote = Cote::Serveur) const;
    // The test certificate authorities (the one of a month ago too, when made): Api's `racines`.
    QList<QSslCertificate> racines() const;
    // The relay box as the venue configuration gives it (https address and fingerprint).
    Boitier boitier() const;
    // One listener is cut (every open connection dropped, a new one refused at once, as a peer that is
    // down) and listens again on the same port, which it keeps taken meanwhile.
    void arreter(Cote cote);
    void demarrer(Cote cote);
    // One listener shows another certificate from now on (its open connections are dropped, unless
    // `garderOuvertes`: only new ones meet it): one of `certificats()` that a device with a wrong
    // clock refuses, say. `boitier()` follows.
    void presenterCertificat(Cote cote, CertificatServeur certificat, bool garderOuvertes = false);

    // Scripts are matched on the method and the path without its query; the latest one wins.
    void scripter(std::string methode, std::string chemin, Script script, Cote cote = Cote::Serveur);
    void effacerScripts();
    // Each of the next requests takes the next script of the list; the usual scripts apply after.
    void enchainer(std::string methode, std::string chemin, std::vector<Script> scripts,
                   Cote cote = Cote::Serveur);

    // Every request received, in order, WebSocket openings included.
    const std::vector<RequeteHttp>& requetes() const { return m_requetes; }
    std::vector<RequeteHttp> requetes(const std::string& methode, const std::string& chemin,
                                      Cote cote = Cote::Serveur) const;
    void oublierRequetes() { m_requetes.clear(); }

    // The venue. The configuration holds "etablissement", "autorite", "adresse_relais" and
    // "empreinte_certificat_relais"; a test may change it.
    Json& configuration();
    // The venue's configuration names this server's relay box ("autorite": "relais", its address and
    // its certificate's fingerprint): its devices then go to the box first.
    void nommerBoitier();
    Etablissement& lieu() { return *m_lieu; }
    // The venue's clock (the members' lockout and the times of what is recorded).
    void poserHorloge(Etablissement::Horloge horloge);
    // The demo's team: members of every role with their codes.
    void semerEquipe();
    // A 6-digit code that pairs one device of that type.
    void ajouterCodeLiaison(std::string code, std::string type = "caisse");
    // The codes not used yet: code -> device type.
    const std::map<std::string, std::string>& codesLiaison() const { return m_codesLiaison; }

    // Everything that makes the venue what it is now (state, devices, codes, member sessions,
    // operation results), and the same put back: a restart gives the same answers.
    Json instantane() const;
    void restaurer(const Json& instantane);
    // Keeps the venue in `fichier`: read now when it exists, written again after each change
    // (a whole new file renamed over the old one). False when it cannot be read or written.
    bool conserverDans(const QString& fichier);
    // A device already paired (no pairing request): gives its token. `clePubliqueSpki` is the
    // base64 SPKI that its operations are checked against.
    std::string ajouterAppareil(std::string id, std::string type, std::string clePubliqueSpki);
    // `membre` holds "id", "nom_affiche" and "role"; `droits` is given at sign-in.
    void ajouterMembre(Json membre, std::string pin, Json droits = Json::object());
    // The result of every later operation of that type (merged over {"id", "resultat": "acceptee"}).
    void scripterOperation(std::string type, Json resultat);
    // Operations of that type are refused "validateur_requis" unless a manager's code comes with them.
    void exigerValidateur(std::string type) { m_validateurExige.insert(std::move(type)); }
    // An operation that needs a manager's approval, sent by a member who is not one without an
    // approver, becomes a request to the owner ("validation_patron_demandee"), decided in the owner
    // space. Off unless asked (the demo asks).
    void validerADistance(bool oui) { m_validationADistance = oui; }
    // The operations applied once each, in order (a replay applies nothing).
    const std::vector<Json>& operationsAppliquees() const { return m_appliquees; }
    // Envelopes received again after their result was given, and answered with that result.
    int renvoisDedupliques() const { return m_renvois; }
    // An owner session, as after a sign-in: gives its token (the owner `Api`'s bearer).
    std::string ouvrirSessionPatron();
    // Forgets every member token: the next call with one gets 401.
    void expirerMembres() { m_jetonsMembres.clear(); }

    // Realtime channel: open clients, and a message pushed to all of them.
    int clientsTempsReel() const;
    void pousser(const Json& message);
    // A customer writes on a takeaway order's conversation; the staff are told at once.
    void messageClient(const std::string& texte);

signals:
    // The venue changed (an operation applied, a device paired, a member signed in or out…).
    void change();

private:
    struct Appareil;
    ReponseHttp traiter(const RequeteHttp& requete);
    ReponseHttp repondre(const RequeteHttp& requete);
    std::optional<ReponseHttp> monter(const RequeteHttp& requete, QSslSocket* socket);
    ReponseHttp lier(const RequeteHttp& requete);
    ReponseHttp connecter(const RequeteHttp& requete);
    // A member's code, at sign-in or in an operation's proofs: five wrong codes in a row lock the
    // member out for 5 minutes, then the count starts again. An unknown member's code is wrong.
    enum class VerdictCode { Bon, Faux, Verrouille };
    VerdictCode verifierCode(const std::string& membre, const std::string& pin);
    ReponseHttp operations(const RequeteHttp& requete, const Appareil& appareil);
    const Appareil* appareilDe(const RequeteHttp& requete) const;
    ReponseHttp connecterPatron(const RequeteHttp& requete);
    // The owner's devices: the paired and removed ones, a pairing code, a removal (nothing for another
    // path).
    std::optional<ReponseHttp> appareilsPatron(const RequeteHttp& requete);
    std::optional<std::string> patronDe(const RequeteHttp& requete) const;
    void changer();
    // Writes the venue to m_fichier; false when it cannot.
    bool ecrireFichier() const;
    EcouteHttps& ecoute(Cote cote) const { return cote == Cote::Serveur ? *m_serveur : *m_relais; }

    struct CleScript {
        std::string ecoute, methode, chemin;
        auto operator<=>(const CleScript&) const = default;
    };
    // Wrong codes in a row, and the end of the lockout they caused.
    struct Echecs {
        int nombre = 0;
        std::chrono::system_clock::time_point jusqua;
    };

    EcouteHttps* m_serveur = nullptr;
    EcouteHttps* m_relais = nullptr;
    QWebSocketServer* m_websockets = nullptr;
    QList<QWebSocket*> m_clients;
    std::vector<std::pair<std::string, QPointer<QSslSocket>>> m_socketsTempsReel;
    std::map<CleScript, Script> m_scripts;
    std::map<CleScript, std::vector<Script>> m_suites;
    std::vector<RequeteHttp> m_requetes;
    std::unique_ptr<Etablissement> m_lieu;
    std::map<std::string, std::string> m_codesLiaison;            // code -> device type
    std::map<std::string, std::unique_ptr<Appareil>> m_appareils; // token -> device
    std::map<std::string, Echecs> m_echecs;                       // member id -> wrong codes
    std::map<std::string, std::string> m_jetonsMembres; // token -> member id
    std::set<std::string> m_jetonsPatron;               // owner session tokens
    QString m_fichier;                                  // where the venue is kept, if anywhere
    std::map<std::string, Json> m_resultatsScriptes;    // operation type -> result
    std::set<std::string> m_validateurExige;            // operation types
    bool m_validationADistance = false;
    std::map<std::string, Json> m_resultats;            // operation id -> result given
    std::vector<Json> m_appliquees;
    int m_renvois = 0;
    int m_compteur = 0;
};

} // namespace essai
