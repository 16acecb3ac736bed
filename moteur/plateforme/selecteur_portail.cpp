/*
 * Asks the desktop portal's FileChooser, over the session bus, for one or several files and turns
 * its answer into local paths. The engine's filters become portal filters of globs and MIME types,
 * marshalled through D-Bus types that are registered once. A listener is subscribed on the request
 * path derived from the bus name and a random token before OpenFile is called. The call's reply
 * only acknowledges the request: the chosen URIs arrive later in the Response signal, whose code
 * is 0 for a choice and 1 for a cancellation.
 */
#include "moteur/plateforme/selecteur_portail.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroSignal>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <stdexcept>

namespace {

// One pattern of a portal filter: type 0 is a glob, 1 a MIME type.
struct MotifPortail {
    // 0 for a glob such as "*.png", 1 for a MIME type such as "image/png".
    uint type = 0;
    QString motif;
};
// One filter: a label and its patterns, the D-Bus type (sa(us)).
struct FiltrePortail {
    QString libelle;
    QList<MotifPortail> motifs;
};

} // namespace

Q_DECLARE_METATYPE(MotifPortail)
Q_DECLARE_METATYPE(FiltrePortail)

namespace {

// Marshals a pattern as the structure (us); the field order must match that signature.
QDBusArgument& operator<<(QDBusArgument& a, const MotifPortail& m) {
    a.beginStructure();
    a << m.type << m.motif;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MotifPortail& m) {
    a.beginStructure();
    a >> m.type >> m.motif;
    a.endStructure();
    return a;
}
// Label first, then the pattern list, which is marshalled by the pattern operators above.
QDBusArgument& operator<<(QDBusArgument& a, const FiltrePortail& f) {
    a.beginStructure();
    a << f.libelle << f.motifs;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, FiltrePortail& f) {
    a.beginStructure();
    a >> f.libelle >> f.motifs;
    a.endStructure();
    return a;
}

// The function-local static runs the registration once per process. It must happen before any
// filter is put into a message.
void enregistrerTypes() {
    static const bool fait = [] {
        qDBusRegisterMetaType<MotifPortail>();
        qDBusRegisterMetaType<QList<MotifPortail>>();
        qDBusRegisterMetaType<FiltrePortail>();
        qDBusRegisterMetaType<QList<FiltrePortail>>();
        return true;
    }();
    (void)fait;
}

// Receives the portal's answer to one request.
class Reponse : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void recue(uint code, QVariantMap resultats);
public Q_SLOTS:
    // Relays the portal's Response as a Qt signal that qCoro can await; its signature must match
    // the SLOT string given to bus.connect.
    void repondre(uint code, const QVariantMap& resultats) { Q_EMIT recue(code, resultats); }
};

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString chemin = QStringLiteral("/org/freedesktop/portal/desktop");

} // namespace

namespace moteur {

QCoro::Task<std::optional<QString>> SelecteurPortail::choisirChemin(QString titre,
                                                                    std::vector<FiltreFichiers> filtres) {
    // Single selection: an empty list, meaning cancelled, becomes nothing; otherwise the first
    // path is kept.
    const std::vector<QString> chemins = co_await choisir(std::move(titre), std::move(filtres), false);
    if (chemins.empty()) co_return std::nullopt;
    co_return chemins.front();
}

QCoro::Task<std::vector<QString>> SelecteurPortail::choisirChemins(QString titre, std::vector<FiltreFichiers> filtres) {
    co_return co_await choisir(std::move(titre), std::move(filtres), true);
}

QCoro::Task<std::vector<QString>> SelecteurPortail::choisir(QString titre, std::vector<FiltreFichiers> filtres,
                                                            bool plusieurs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no session bus, the failure uses the same text as a missing portal.
    if (!bus.isConnected()) throw std::runtime_error(messageIndisponible);
    enregistrerTypes();

    QList<FiltrePortail> liste;
    for (const FiltreFichiers& f : filtres) {
        FiltrePortail p{f.libelle, {}};
        for (const QString& e : f.extensions) {
            // Each extension is given in both cases: "csv" gives "*.csv" and "*.CSV".
            p.motifs.append({0, QStringLiteral("*.") + e.toLower()});
            p.motifs.append({0, QStringLiteral("*.") + e.toUpper()});
        }
        for (const QString& m : f.typesMime)
            p.motifs.append({1, m});
        liste.append(p);
    }

    // The answer arrives as a signal on a request object whose path follows from our bus name and
    // the token: listen on it before asking, so that no answer is missed.
    const QString jeton = QStringLiteral("brasto") + QUuid::createUuid().toString(QUuid::Id128);
    // The unique name, such as ":1.42", loses its colon and has its dots replaced, giving "1_42"
    // for the sender part of the request path.
    QString expediteur = bus.baseService().mid(1);
    expediteur.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requete = chemin + QStringLiteral("/request/") + expediteur + QLatin1Char('/') + jeton;
    // Lives in the coroutine frame, so it stays valid across both awaits until the disconnects
    // below.
    Reponse reponse;
    bus.connect(service, requete, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"), &reponse, SLOT(repondre(uint, QVariantMap)));

    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), jeton);
    options.insert(QStringLiteral("modal"), true);
    options.insert(QStringLiteral("multiple"), plusieurs);
    if (!liste.isEmpty()) {
        options.insert(QStringLiteral("filters"), QVariant::fromValue(liste));
        // Preselects the first filter in the dialog.
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(liste.first()));
    }
    QDBusMessage appel = QDBusMessage::createMethodCall(
        service, chemin, QStringLiteral("org.freedesktop.portal.FileChooser"), QStringLiteral("OpenFile"));
    // An empty parent window identifier, then the title, then the options.
    appel << QString() << titre << options;
    // The ten-second limit covers only this call's reply, not the time the user spends in the
    // dialog.
    const QDBusMessage retour = co_await bus.asyncCall(appel, 10000);
    // An error reply, such as no portal service, drops the subscription before failing.
    if (retour.type() != QDBusMessage::ReplyMessage) {
        bus.disconnect(service, requete, QStringLiteral("org.freedesktop.portal.Request"),
                       QStringLiteral("Response"), &reponse, SLOT(repondre(uint, QVariantMap)));
        throw std::runtime_error(messageIndisponible);
    }

    // Waits, with no time limit, for the user's answer on the request path.
    const auto [code, resultats] = co_await qCoro(&reponse, &Reponse::recue);
    bus.disconnect(service, requete, QStringLiteral("org.freedesktop.portal.Request"),
                   QStringLiteral("Response"), &reponse, SLOT(repondre(uint, QVariantMap)));
    if (code == 1) co_return {}; // cancelled by the user
    // Any code other than 0 or 1 is a failure.
    if (code != 0) throw std::runtime_error("Le sélecteur de fichiers s’est fermé sur une erreur.");
    std::vector<QString> chemins;
    for (const QString& uri : resultats.value(QStringLiteral("uris")).toStringList()) {
        const QUrl url(uri);
        // One non-local URI refuses the whole selection; no partial list is answered.
        if (!url.isLocalFile()) throw std::runtime_error("Le fichier choisi n’est pas sur cet appareil.");
        chemins.push_back(url.toLocalFile());
    }
    co_return chemins;
}

} // namespace moteur

#include "selecteur_portail.moc"
