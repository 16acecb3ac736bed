/*
 * Reads JSON paths from the API with an offline fallback. lire fetches a path, stores its text in
 * the local database and returns it; on a failure with status 0 it falls back to the last stored
 * text. The LectureJson helpers turn a read's state into a typed optional, and EnLigne mirrors the
 * client's online flag through its change signal.
 */
#include "etat/lectures.h"

#include "etat/equipe.h"
#include "etat/services.h"
#include "moteur/etat/conteneur.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/erreur_api.h"
#include "noyau/modeles.h"
#include "noyau/textes.h"

namespace {

QCoro::Task<Json> lire(moteur::Ref ref, std::string chemin) {
    auto api = ref.lire(apiProvider);
    auto base = ref.lire(baseProvider);
    // Every later change of the session's version fetches this path again.
    ref.ecouter(equipe::equipeProvider, [ref](const EtatEquipe* ancien, const EtatEquipe& nouveau) {
        if (ancien && ancien->version != nouveau.version) ref.invaliderSoi();
    });

    // The error is copied out of the handler because the later steps co_await, which a catch block
    // cannot contain.
    std::optional<ErreurApi> erreur;
    try {
        Json valeur = co_await api->lire(chemin);
        co_await base->garderLecture(chemin, valeur.dump());
        co_return valeur;
    } catch (const ErreurApi& e) {
        erreur = e;
    }
    // A 401 marks the session expired, only while the provider is still alive, and rethrows
    // without trying the stored copy.
    if (erreur->statut == 401) {
        if (ref.vivant()) ref.notifier(equipe::equipeProvider).sessionExpiree();
        throw *erreur;
    }
    // Any other non-zero status rethrows too; only status 0 goes on to the stored copy.
    if (erreur->statut != 0) throw *erreur;
    const std::optional<Lecture> stockee = co_await base->lecture(chemin);
    if (stockee) {
        Json valeur = decoderJson(stockee->contenu);
        // A stored text that decodes to a discarded value is not used, and the original error is
        // thrown instead.
        if (!valeur.is_discarded()) co_return valeur;
    }
    throw *erreur;
}

} // namespace

const moteur::FamilleAsync<std::string, Json> lectureProvider(
    [](moteur::Ref ref, std::string chemin) { return lire(std::move(ref), std::move(chemin)); },
    moteur::Disposition::automatique);

void relireLecture(moteur::Conteneur& conteneur, const std::string& chemin) {
    conteneur.invalider(lectureProvider(chemin));
}

void relireLecture(const moteur::Ref& ref, const std::string& chemin) {
    ref.conteneur().invalider(lectureProvider(chemin));
}

namespace LectureJson {

std::optional<std::vector<Json>> liste(const moteur::ValeurAsync<Json>& lecture) {
    const Json* valeur = lecture.donnee();
    // No data yet and a JSON null both give nullopt. A non-array, or any single non-object
    // element, throws ErreurType for the whole list.
    if (!valeur || valeur->is_null()) return std::nullopt;
    if (!valeur->is_array()) throw ErreurType("La lecture n’est pas une liste.");
    std::vector<Json> objets;
    objets.reserve(valeur->size());
    for (const Json& element : *valeur) {
        if (!element.is_object()) throw ErreurType("Un élément de la lecture n’est pas un objet.");
        objets.push_back(element);
    }
    return objets;
}

std::optional<Json> objet(const moteur::ValeurAsync<Json>& lecture) {
    const Json* valeur = lecture.donnee();
    if (!valeur || valeur->is_null()) return std::nullopt;
    if (!valeur->is_object()) throw ErreurType("La lecture n’est pas un objet.");
    return *valeur;
}

std::optional<Json> objetOuRien(const moteur::ValeurAsync<Json>& lecture) {
    const Json* valeur = lecture.donnee();
    // Unlike objet, a value of the wrong type gives nullopt instead of throwing.
    if (!valeur || !valeur->is_object()) return std::nullopt;
    return *valeur;
}

std::optional<std::string> messageErreur(const moteur::ValeurAsync<Json>& lecture) {
    const std::exception_ptr erreur = lecture.erreur();
    if (!erreur) return std::nullopt;
    return messageDErreur(erreur);
}

} // namespace LectureJson

const moteur::FournisseurNotifier<EnLigne> enLigneProvider;

bool EnLigne::construire() {
    auto api = ref().lire(apiProvider);
    // Dropping the old connection first keeps one subscription per notifier across rebuilds.
    QObject::disconnect(m_connexion);
    m_connexion = QObject::connect(api.get(), &Api::enLigneChange, api.get(),
                                   [this](bool valeur) { poserEtat(valeur); });
    return api->enLigne();
}

EnLigne::~EnLigne() {
    QObject::disconnect(m_connexion);
}
