/*
 * Serves owner API reads as async values keyed by (path, seconds), with helpers over them. lire
 * makes one read: it arms the re-read timer, then fetches the path through the owner Api taken
 * from apiPatronProvider. relirePatron and the retry actions invalidate a key to read it again,
 * and tenirLecture keeps a value alive. The controle helpers turn watched reads into a page, an
 * error box or a loading row.
 */
#include "patron/lecture_patron.h"

#include "etat/patron.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/textes.h"
#include "patron/kit/elements.h"

#include "moteur/etat/conteneur.h"
#include "moteur/etat/surveillant.h"
#include "moteur/execution/minuterie.h"
#include "moteur/navigation/portee_etat.h"

#include <chrono>

using namespace moteur;

namespace {

QCoro::Task<Json> lire(Ref ref, CleLecture cle) {
    if (cle.second > 0) {
        // Each read starts the timer of the next one; the timer ends with this read (invalidation,
        // rebuild or the last watcher gone).
        auto minuterie = std::make_shared<Minuterie>(std::chrono::seconds(cle.second), [ref] { ref.invaliderSoi(); });
        ref.surDisposition([minuterie] { minuterie->annuler(); });
    }
    std::shared_ptr<Api> api = ref.lire(apiPatronProvider);
    co_return co_await api->lire(cle.first);
}

} // namespace

const FamilleAsync<CleLecture, Json> lecturePatronProvider(
    [](Ref ref, CleLecture cle) { return lire(std::move(ref), std::move(cle)); }, Disposition::automatique);

void relirePatron(Conteneur& conteneur, const CleLecture& cle) {
    if (conteneur.existe(lecturePatronProvider(cle))) conteneur.invalider(lecturePatronProvider(cle));
}

std::shared_ptr<const Json> tenirLecture(Conteneur& conteneur, const CleLecture& cle, const Json& valeur) {
    const ValeurAsync<Json>& lecture = conteneur.lire(lecturePatronProvider(cle));
    // Compares by address, not by JSON content. Only the exact object the read holds now is
    // shared; a value from an older result, or any other Json, is copied.
    if (lecture.donnee() != &valeur) return std::make_shared<const Json>(valeur);
    return lecture.donneePartagee();
}

std::string cheminPatron(const PatronOuvert& ouvert, const std::string& sousChemin) {
    return "/patron/" + chemins::segment(ouvert.choisi) + sousChemin;
}

namespace controle {

PtrElement selonLecture(CleLecture cle, ConstructionPage construire, Cle cleElement) {
    return cree<Consommateur>(
        [cle = std::move(cle), construire = std::move(construire)](Contexte& ctx, Surveillant& s) -> PtrElement {
            const ValeurAsync<Json>& lecture = s.surveiller(lecturePatronProvider(cle));
            // The container is kept as a pointer so the retry action, which outlives this build,
            // can invalidate the key later.
            Conteneur* conteneur = &PorteeEtat::de(ctx);
            auto reessayer = [conteneur, cle] { conteneur->invalider(lecturePatronProvider(cle)); };
            const Json* valeur = lecture.donnee();
            if (valeur && !valeur->is_null()) {
                try {
                    // Only std::exception is caught. Its retry invalidates the same key, so the
                    // read runs again even though the fault lies in the builder.
                    return construire(*valeur);
                } catch (const std::exception&) {
                    return cree<patron::ErreurPatron>(textes::erreurInconnue, reessayer);
                }
            }
            if (lecture.erreur()) return cree<patron::ErreurPatron>(messageDErreur(lecture.erreur()), reessayer);
            return cree<patron::ChargementPatron>();
        },
        std::move(cleElement));
}

PtrElement echecDesLectures(Contexte& ctx, Surveillant& s, const std::vector<CleLecture>& cles) {
    std::vector<CleLecture> echouees;
    std::exception_ptr premiere;
    for (const CleLecture& cle : cles) {
        const ValeurAsync<Json>& lecture = s.surveiller(lecturePatronProvider(cle));
        if (lecture.donnee() || !lecture.erreur()) continue;
        // The message comes from the first failure in the order of cles, while the retry re-reads
        // every failed key. With three keys where the second and third failed, the text comes from
        // the second and both are read again.
        if (!premiere) premiere = lecture.erreur();
        echouees.push_back(cle);
    }
    if (echouees.empty()) return nullptr;
    Conteneur* conteneur = &PorteeEtat::de(ctx);
    return cree<patron::ErreurPatron>(messageDErreur(premiere), [conteneur, echouees] {
        for (const CleLecture& cle : echouees) conteneur->invalider(lecturePatronProvider(cle));
    });
}

} // namespace controle
