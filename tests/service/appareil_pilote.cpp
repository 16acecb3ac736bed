/*
 * Drives one child process that speaks JSON, one object per line, on its standard input and
 * output. `envoyer` tags each command with a fresh "n" and keeps its callback in `m_attentes`.
 * `lire` routes each output line either to `surEvenement` (it has "evenement") or to the callback
 * whose "n" it carries. Error output is echoed with the device's name, and lines starting with
 * "erreur" go to `surErreur`. When the process ends, every pending callback gets {"erreur":
 * "tue"}, and `surMort` is called unless `tuer` caused the end. `lancer` must run before commands
 * are accepted.
 */
#include "service/appareil_pilote.h"

#include <QDir>
#include <QFile>

#include <iostream>

namespace service {

AppareilPilote::AppareilPilote(Reglages reglages, QString programme, std::string url, QString autorite,
                               QObject* parent)
    : QObject(parent), m_reglages(std::move(reglages)), m_programme(std::move(programme)), m_url(std::move(url)),
      m_autorite(std::move(autorite)) {
    connect(&m_processus, &QProcess::readyReadStandardOutput, this, &AppareilPilote::lire);
    // Output can arrive in pieces, so the error text is buffered and only complete lines are
    // handled; the rest waits for the next read.
    connect(&m_processus, &QProcess::readyReadStandardError, this, [this] {
        m_tamponErreurs += m_processus.readAllStandardError();
        for (qsizetype fin; (fin = m_tamponErreurs.indexOf('\n')) >= 0;) {
            const QByteArray ligne = m_tamponErreurs.left(fin).trimmed();
            m_tamponErreurs.remove(0, fin + 1);
            if (ligne.isEmpty()) continue;
            std::cerr << "[" << m_reglages.nom << "] " << ligne.toStdString() << "\n";
            if (ligne.startsWith("erreur") && surErreur) surErreur(ligne.toStdString());
        }
    });
    connect(&m_processus, &QProcess::finished, this, [this] {
        // `m_tue` is cleared here so that a crash after a later `lancer` is reported again.
        m_pret = false;
        if (!m_tue && surMort) surMort();
        m_tue = false;
        // The callbacks run on a detached copy: `m_attentes` is already empty when they run, and
        // commands they send to a restarted process are kept.
        std::map<int64_t, Rappel> attentes;
        attentes.swap(m_attentes);
        for (auto& [n, rappel] : attentes)
            rappel(Json{{"n", n}, {"erreur", "tue"}});
    });
}

AppareilPilote::~AppareilPilote() {
    // Disconnecting first keeps the handlers from running while the object is destroyed, so no
    // callback or `surMort` fires from here.
    m_processus.disconnect(this);
    if (m_processus.state() != QProcess::NotRunning) {
        m_processus.closeWriteChannel(); // it leaves on its own once its standard input closes
        if (!m_processus.waitForFinished(10000)) {
            m_processus.kill();
            m_processus.waitForFinished(5000);
        }
    }
}

void AppareilPilote::lancer() {
    // Clearing the buffers keeps a partial line left by the previous process from being glued to
    // the new one's first line.
    QDir().mkpath(m_reglages.dossier);
    m_pret = false;
    m_tampon.clear();
    m_tamponErreurs.clear();
    QStringList arguments{"--dossier", m_reglages.dossier, "--url", QString::fromStdString(m_url), "--autorite",
                          m_autorite, "--code", QString::fromStdString(m_reglages.code), "--nom",
                          QString::fromStdString(m_reglages.nom)};
    // Member and PIN are passed only when a member is set; the PIN goes with it even if empty.
    if (!m_reglages.membre.empty())
        arguments << "--membre" << QString::fromStdString(m_reglages.membre) << "--pin"
                  << QString::fromStdString(m_reglages.pin);
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    const QString execution = QDir(m_reglages.dossier).filePath("execution");
    QDir().mkpath(execution);
    // Each device gets its own owner-only runtime folder under its own directory.
    QFile::setPermissions(execution, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environnement.insert("XDG_RUNTIME_DIR", execution);
    // Inserted after the system environment and the runtime folder, so these settings override
    // both.
    for (const auto& [nom, valeur] : m_reglages.environnement)
        environnement.insert(nom, valeur);
    m_processus.setProcessEnvironment(environnement);
    m_processus.start(m_programme, arguments);
    // Counted before the wait, so a start that fails still counts as a launch.
    ++m_lancements;
    if (!m_processus.waitForStarted(10000))
        throw std::runtime_error("pilote-appareil ne démarre pas : " + m_programme.toStdString());
}

void AppareilPilote::tuer() {
    if (m_processus.state() == QProcess::NotRunning) return;
    // Set before the kill so the finished handler skips `surMort`; Qt's blocking wait emits
    // `finished`, so pending callbacks are answered before this returns.
    m_tue = true;
    m_processus.kill(); // SIGKILL
    m_processus.waitForFinished(10000);
}

void AppareilPilote::envoyer(Json commande, Rappel rappel) {
    // A process still starting is treated as gone: the callback is answered at once, with no "n".
    if (m_processus.state() != QProcess::Running) {
        rappel(Json{{"erreur", "tue"}});
        return;
    }
    // Numbers start at 1 and keep rising across restarts; any "n" the caller put in the command is
    // overwritten.
    const int64_t n = ++m_suivant;
    commande["n"] = n;
    m_attentes[n] = std::move(rappel);
    m_processus.write(QByteArray::fromStdString(commande.dump() + "\n"));
}

void AppareilPilote::poserMembre(std::string membre, std::string pin) {
    m_reglages.membre = std::move(membre);
    m_reglages.pin = std::move(pin);
}

int64_t AppareilPilote::rss() const {
    if (m_processus.state() == QProcess::NotRunning) return 0;
    // Reads Linux's /proc status. Example: "VmRSS:    12345 kB" gives "12345 kB" once the prefix
    // is cut and the text trimmed, and its first word is 12345.
    QFile statut(QString("/proc/%1/status").arg(m_processus.processId()));
    if (!statut.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& ligne : statut.readAll().split('\n'))
        if (ligne.startsWith("VmRSS:")) return ligne.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void AppareilPilote::lire() {
    m_tampon += m_processus.readAllStandardOutput();
    for (qsizetype fin; (fin = m_tampon.indexOf('\n')) >= 0;) {
        // Parsing without exceptions turns a malformed line into a non-object, which is skipped.
        const Json objet = Json::parse(m_tampon.left(fin).toStdString(), nullptr, false);
        m_tampon.remove(0, fin + 1);
        if (!objet.is_object()) continue;
        if (objet.contains("evenement")) {
            if (objet["evenement"] == "pret") m_pret = true;
            if (surEvenement) surEvenement(objet);
            continue;
        }
        // An answer without "n" looks up 0, which `envoyer` never hands out, so it is dropped like
        // an unknown or repeated one.
        const auto it = m_attentes.find(objet.value("n", int64_t{0}));
        if (it == m_attentes.end()) continue;
        // Taken out of the map before the call, so the callback may send new commands freely.
        Rappel rappel = std::move(it->second);
        m_attentes.erase(it);
        ++m_reponses;
        rappel(objet);
    }
}

} // namespace service
