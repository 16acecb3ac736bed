// A small HTTP/1.1 server over TLS for the fake venue: it reads requests, hands them to its owner
// and writes the answers on time or late, whole, cut, or never.
#pragma once

#include "noyau/json.h"
#include "serveur/certificats.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QSslServer;
class QSslSocket;

namespace essai {

// One request as it was received.
struct RequeteHttp {
    std::string ecoute; // "serveur" or "relais"
    std::string methode;
    std::string chemin;                           // as sent, query included
    QList<QPair<QByteArray, QByteArray>> entetes; // in the order received
    QByteArray corps;

    // The value of a header (any letter case), empty when absent.
    QByteArray entete(const QByteArray& nom) const;
    bool aEntete(const QByteArray& nom) const;
    // The path without its query.
    std::string cheminSeul() const;
    // The body as JSON, null when it is not.
    Json json() const;
};

// How an answer misbehaves.
enum class Panne {
    Aucune,
    Suspendre,          // never answer, keep the connection open
    CouperAvantTete,    // close the connection without answering
    CouperDansCorps,    // send the head and half the body, then close
    SuspendreDansCorps, // send the head and half the body, then nothing more
};

struct ReponseHttp {
    int statut = 200;
    QByteArray typeContenu = "application/json; charset=utf-8";
    QByteArray corps;
    std::chrono::milliseconds delaiTete{0};  // before the head
    std::chrono::milliseconds delaiCorps{0}; // between the head and the body
    Panne panne = Panne::Aucune;
    QList<QPair<QByteArray, QByteArray>> entetes; // extra headers, in this order

    static ReponseHttp json(int statut, const Json& valeur);
};

class EcouteHttps : public QObject {
    Q_OBJECT
public:
    using Traitement = std::function<ReponseHttp(const RequeteHttp&)>;
    // A WebSocket opening: either takes the socket (its request still unread) and gives nothing,
    // or gives the answer that refuses it.
    using Montee = std::function<std::optional<ReponseHttp>(const RequeteHttp&, QSslSocket*)>;

    EcouteHttps(std::string nom, CertificatServeur certificat, Traitement traitement, Montee montee,
                QObject* parent = nullptr);
    ~EcouteHttps() override;

    // Takes `port` of 127.0.0.1 (0: a free one) for the listener's whole life, and listens on it.
    bool demarrer(quint16 port = 0);
    // Cut: stops listening and drops every open connection, as a peer that is down. The port stays
    // taken though nothing listens, so a connection is refused at once and no other program can be
    // given the port before retablir().
    void couper();
    // Listens again on the same port after a cut.
    bool retablir();
    bool actif() const;
    // The certificate shown from now on; a listening listener drops its open connections for it
    // (not the WebSocket connections it handed over), unless `garderOuvertes`: it then shows it to
    // new connections alone.
    void changerCertificat(CertificatServeur certificat, bool garderOuvertes = false);
    const CertificatServeur& certificat() const { return m_certificat; }
    quint16 port() const { return m_port; }
    const std::string& nom() const { return m_nom; }

private:
    class Connexion;
    void accueillir();
    bool ecouter();

    std::string m_nom;
    CertificatServeur m_certificat;
    Traitement m_traitement;
    Montee m_montee;
    QSslServer* m_serveur = nullptr;
    // Bound to the port from demarrer() to the end and never listening: it holds the port across a cut
    // (-1 before demarrer()).
    int m_reserve = -1;
    quint16 m_port = 0;
};

} // namespace essai
