// One device of the shift test: the `pilote-appareil` process on its own folders, started again on
// the same folders after a SIGKILL, with the commands sent to it and the answers each awaits.
#pragma once

#include "noyau/json.h"

#include <QObject>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace service {

class AppareilPilote : public QObject {
public:
    struct Reglages {
        std::string nom;  // "caisse", "telephone-1"…
        std::string type; // its device type, for its pairing code
        std::string code; // pairing code, used at the first start only
        std::string membre, pin;
        QString dossier;
        // Added to the environment of each of its processes (a moved clock, say).
        std::vector<std::pair<QString, QString>> environnement;
    };
    using Rappel = std::function<void(const Json& reponse)>;

    AppareilPilote(Reglages reglages, QString programme, std::string url, QString autorite, QObject* parent = nullptr);
    ~AppareilPilote() override;

    void lancer();
    // SIGKILL now: every answer still awaited is given {"erreur": "tue"}.
    void tuer();
    // Ready since its last start: paired, and its member signed in.
    bool pret() const { return m_pret; }
    bool vivant() const { return m_processus.state() != QProcess::NotRunning; }
    // Sends one command ("n" is added); `rappel` gets its answer.
    void envoyer(Json commande, Rappel rappel);
    int enAttente() const { return static_cast<int>(m_attentes.size()); }
    // The member signed in at the next start.
    void poserMembre(std::string membre, std::string pin);
    // Resident memory of the process, in kB (0 when not running).
    int64_t rss() const;
    const Reglages& reglages() const { return m_reglages; }
    // Events the device tells on its own ({"evenement": "refus", …}).
    std::function<void(const Json&)> surEvenement;
    // The process ended without being killed by `tuer` (a crash).
    std::function<void()> surMort;
    // A line of its error output that reports a failure ("erreur : …", "erreur inconnue").
    std::function<void(const std::string& ligne)> surErreur;
    // How many times it was started: each start is a process of its own.
    int lancements() const { return m_lancements; }
    // Commands answered since the start of the test.
    int64_t reponses() const { return m_reponses; }

private:
    void lire();

    Reglages m_reglages;
    QString m_programme;
    std::string m_url;
    QString m_autorite;
    QProcess m_processus;
    QByteArray m_tampon, m_tamponErreurs;
    std::map<int64_t, Rappel> m_attentes;
    int64_t m_suivant = 0;
    int64_t m_reponses = 0;
    int m_lancements = 0;
    bool m_pret = false;
    bool m_tue = false;
};

} // namespace service
