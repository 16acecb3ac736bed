/*
 * Implements printer search and printing over a CanalPlateforme and turns ErreurPlateforme and
 * CanalSansReponse into an ErreurImpression with a sentence for the staff. A search awaits the
 * channel directly. A print starts the call as a task that is not awaited (courir), which records
 * its end in a shared Course. The print then waits for Course::finie for at most m_limite, so a
 * stalled channel gives a time-out sentence while the call goes on.
 */
#include "noyau/impression/branchement_android.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QString>

#include <map>

namespace impression {

namespace {

// Keyed by the platform's error code. A code not listed here falls back to a sentence built from
// the printer's name and the platform's own message.
const std::map<std::string, std::string, std::less<>> messagesPlateforme{
    {"bluetooth_absent", "Cet appareil n’a pas de Bluetooth."},
    {"bluetooth_eteint", "Le Bluetooth est éteint. Allumez-le, puis réessayez."},
    {"autorisation",
     "Autorisez Brasto à utiliser les appareils à proximité (la question vient de s’afficher), "
     "puis réessayez."},
    {"autorisation_usb", "Autorisez l’imprimante USB (la question vient de s’afficher), puis réessayez."},
    {"introuvable", "L’imprimante n’est plus branchée ou plus associée à cet appareil."},
    {"pas_une_imprimante", "Cet appareil USB n’est pas une imprimante."},
    {"muette", "L’imprimante ne répond pas. Est-elle allumée, avec du papier ?"},
};

// The outcome of a channel call that the caller may stop waiting for.
class Course : public QObject {
    Q_OBJECT
public:
    // Set before finie is emitted, so a waiter that comes after the end sees it without the
    // signal.
    bool terminee = false;
    std::exception_ptr erreur;
signals:
    void finie();
};

// Runs the call to its end, even after the caller has given up; the shared objects keep the
// channel and the outcome alive until then.
QCoro::Task<> courir(std::shared_ptr<CanalPlateforme> canal, std::shared_ptr<Course> course,
                     std::string methode, Json arguments) {
    // Every failure is caught and stored, because nobody awaits this task. envoyer rethrows it
    // from course->erreur.
    try {
        co_await canal->appeler(std::move(methode), std::move(arguments));
    } catch (...) {
        course->erreur = std::current_exception();
    }
    course->terminee = true;
    emit course->finie();
}

// Null gives an empty text, a string its contents, and any other value its JSON text (the number 5
// gives "5").
std::string enTexte(const Json& valeur) {
    if (valeur.is_null()) return {};
    if (valeur.is_string()) return valeur.get<std::string>();
    return valeur.dump();
}

} // namespace

const char* const BranchementAndroid::messageSansCanal =
    "Ce branchement n’existe que sur un téléphone ou une tablette Android.";

BranchementAndroid::BranchementAndroid(std::unique_ptr<CanalPlateforme> canal,
                                       std::chrono::milliseconds limite)
    : m_canal(std::move(canal)), m_limite(limite) {}

std::string BranchementAndroid::message(const ErreurPlateforme& erreur, const std::string& nom) {
    if (const auto it = messagesPlateforme.find(erreur.code); it != messagesPlateforme.end())
        return it->second;
    // trimmed drops the trailing space left when the platform gave no message.
    const std::string texte = "« " + nom + " » ne répond pas. " + erreur.message.value_or("");
    return QString::fromStdString(texte).trimmed().toStdString();
}

QCoro::Task<std::vector<AppareilImprimante>> BranchementAndroid::chercher(Liaison liaison) {
    Json arguments = Json::object();
    arguments["liaison"] = nomLiaison(liaison);
    Json reponse;
    try {
        reponse = co_await m_canal->appeler(std::string("appareils"), std::move(arguments));
    } catch (const ErreurPlateforme& e) {
        throw ErreurImpression(message(e, "L’imprimante"));
    } catch (const CanalSansReponse&) {
        throw ErreurImpression(messageSansCanal);
    }
    std::vector<AppareilImprimante> trouvees;
    // An answer that is not an array, null included, means no printers rather than a failure.
    // Entries that are not objects are skipped.
    if (!reponse.is_array()) co_return trouvees;
    for (const auto& appareil : reponse) {
        if (!appareil.is_object()) continue;
        trouvees.push_back(
            {enTexte(appareil.value("nom", Json())), enTexte(appareil.value("adresse", Json()))});
    }
    co_return trouvees;
}

QCoro::Task<> BranchementAndroid::envoyer(Imprimante imprimante, Octets octets) {
    auto course = std::make_shared<Course>();
    Json arguments = Json::object();
    arguments["liaison"] = nomLiaison(imprimante.liaison);
    arguments["adresse"] = imprimante.adresse;
    arguments["octets"] = Json::binary(std::move(octets));
    // Not awaited: the task is checked at once because it may already have ended before returning
    // here. The shared pointers keep the channel and the Course alive if this coroutine stops
    // waiting.
    courir(m_canal, course, std::string("imprimer"), std::move(arguments));
    if (!course->terminee) {
        // With a time limit, qCoro gives an empty result when the time runs out. terminee is
        // tested again in case the call ended at that very moment.
        const auto fin = co_await qCoro(course.get(), &Course::finie, m_limite);
        if (!fin && !course->terminee) {
            throw ErreurImpression("« " + imprimante.nom +
                                   " » ne répond pas. Est-elle allumée et à portée ?");
        }
    }
    if (!course->erreur) co_return;
    // Only the two channel failures are translated; any other stored exception reaches the caller
    // unchanged.
    try {
        std::rethrow_exception(course->erreur);
    } catch (const ErreurPlateforme& e) {
        throw ErreurImpression(message(e, imprimante.nom));
    } catch (const CanalSansReponse&) {
        throw ErreurImpression(messageSansCanal);
    }
}

} // namespace impression

#include "branchement_android.moc"
