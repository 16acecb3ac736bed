// Shared by the printing tests: ticket printers listening on 127.0.0.1 that keep what they receive,
// a device with its own database file (and the fake venue server behind its API), and a record of
// every toast raised.
#pragma once

#include "appli/etat/etat_essai.h"
#include "commun/attendre.h"
#include "commun/port_ferme.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/impression/imprimante.h"
#include "serveur/serveur_factice.h"
#include "etat/annonces.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

namespace essai_impression {

// A network ticket printer: every connection is one job, kept once the sender closes it.
class ImprimanteEcoute {
public:
    ImprimanteEcoute() {
        demarrer();
        m_port = m_serveur->serverPort();
    }
    ~ImprimanteEcoute() { m_serveur.reset(); }
    quint16 port() const { return m_port; }
    // Off: connections are refused at once. On again on the same port.
    void arreter() { m_serveur.reset(); }
    void demarrer() {
        m_serveur = std::make_unique<QTcpServer>();
        if (!m_serveur->listen(QHostAddress::LocalHost, m_port))
            throw std::runtime_error("port d’imprimante indisponible");
        QObject::connect(m_serveur.get(), &QTcpServer::newConnection, m_serveur.get(), [this] {
            while (QTcpSocket* s = m_serveur->nextPendingConnection()) {
                auto recu = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, recu] { recu->append(s->readAll()); });
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, s, recu] {
                    recu->append(s->readAll());
                    travaux.push_back(*recu);
                    s->deleteLater();
                });
            }
        });
    }
    // The printer of this listener as the device stores it.
    impression::Imprimante imprimante(std::string nom, std::vector<impression::Usage> usages,
                                      bool tiroir = false, bool automatique = true) const {
        impression::Imprimante i;
        i.nom = std::move(nom);
        i.adresse = "127.0.0.1";
        i.port = m_port;
        i.usages = std::move(usages);
        i.tiroir = tiroir;
        i.automatique = automatique;
        return i;
    }
    // Runs the event loop until `n` jobs are in. The sender is done once its bytes are out and its
    // end closed; this end reads them and sees the close at later turns of the event loop.
    bool attendreTravaux(size_t n) {
        return essai::attendreQue([&] { return travaux.size() >= n; });
    }
    std::vector<QByteArray> travaux;

private:
    std::unique_ptr<QTcpServer> m_serveur;
    quint16 m_port = 0;
};

// A port where nothing listens: a printer there is refused at once.
inline quint16 portFerme() { return essai::portFerme(); }

// Every toast raised in the containers it follows while it lives, oldest first.
class Toasts {
public:
    Toasts() = default;
    explicit Toasts(moteur::Conteneur& conteneur) { suivre(conteneur); }
    // Records the toasts of `conteneur` too (a later run of the application).
    void suivre(moteur::Conteneur& conteneur) {
        const Annonces annonces = annoncesDe(conteneur);
        auto vus = std::make_shared<std::vector<uint64_t>>();
        for (const auto& a : annonces.liste())
            vus->push_back(a->numero);
        m_abonnements.push_back(annonces.ecouter([this, annonces, vus] {
            for (const auto& a : annonces.liste())
                if (std::find(vus->begin(), vus->end(), a->numero) == vus->end()) {
                    vus->push_back(a->numero);
                    recus.push_back(*a);
                }
        }));
    }
    std::vector<std::string> textes(TypeAnnonce type) const {
        std::vector<std::string> t;
        for (const auto& a : recus)
            if (a.type == type) t.push_back(a.texte);
        return t;
    }
    std::vector<Annonce> recus;

private:
    std::vector<moteur::Abonnement> m_abonnements;
};

// The device's services for a container made afterwards: its own database file, and an API on the
// fake venue server with a paired kitchen device.
class AppareilEssai {
public:
    explicit AppareilEssai(std::string type = "cuisine") {
        cheminBase = dossier.filePath("brasto.sqlite").toStdString();
        const std::string jeton = serveur.ajouterAppareil("app-1", type, "");
        FabriquesServices f;
        // Secure storage of its own: the device is never paired here, and start-up leaves it so.
        f.coffre = [] { return std::make_shared<essai::CoffreMemoire>(); };
        f.base = [chemin = cheminBase] { return std::make_shared<BaseLocale>(chemin); };
        f.api = [this, jeton] {
            auto api = std::make_shared<Api>(serveur.url(), nullptr, serveur.racines());
            api->poserJetonAppareil(jeton);
            return api;
        };
        poserFabriquesServices(std::move(f));
    }
    ~AppareilEssai() { poserFabriquesServices({}); }

    // A setting written straight into the database file, as an earlier run left it.
    void poserReglage(const std::string& cle, const std::string& valeur) {
        BaseLocale base(cheminBase);
        essai::attendre(base.poserReglage(cle, valeur));
    }
    std::optional<std::string> reglage(const std::string& cle) {
        BaseLocale base(cheminBase);
        return essai::attendre(base.reglage(cle));
    }

    QTemporaryDir dossier;
    std::string cheminBase;
    essai::ServeurFactice serveur;
};

} // namespace essai_impression
