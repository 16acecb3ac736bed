/*
 * Provides the pickers that the owner's forms obtain through providers: one dish photo, several
 * menu pages, and a menu spreadsheet, each backed by the platform's file selector. Each provider
 * returns a function that captures the platform services and starts a coroutine. The coroutine
 * throws when no selector is registered, so the error reaches whoever awaits it rather than the
 * provider.
 */
#include "patron/carte/choix_photos.h"

#include "etat/plateforme.h"

#include "moteur/etat/conteneur.h"

#include <stdexcept>

using moteur::FichierChoisi;
using Services = std::shared_ptr<const moteur::ServicesPlateforme>;

namespace {

// The selector of the platform; a host that registered none has no picker at all.
std::shared_ptr<moteur::SelecteurFichiers> selecteur(const Services& services) {
    // Thrown inside the coroutines that call this, so the awaiting caller receives it; the photo
    // field announces it as an open failure.
    if (!services->selecteur) throw std::runtime_error("Le sélecteur de fichiers n’est pas disponible sur ce poste.");
    return services->selecteur;
}

// Coroutines take what they use by value: the picker's function may go before they end.
QCoro::Task<std::optional<FichierChoisi>> photo(Services services) {
    const auto s = selecteur(services);
    // The coroutine holds its own copy of the services pointer, so the selector stays reachable
    // until the pick ends.
    co_return co_await s->choisirImage(QString("Photo"), kOptionsPhotoPlat);
}

QCoro::Task<std::vector<FichierChoisi>> pages(Services services) {
    const auto s = selecteur(services);
    co_return co_await s->choisirImages(QString("Photos du menu"), kOptionsPageMenu);
}

// A single filter covering .xlsx and .csv files, with their MIME types listed alongside the
// extensions.
std::vector<moteur::FiltreFichiers> filtresCarte() {
    return {{QStringLiteral("Excel ou CSV"),
             {QStringLiteral("xlsx"), QStringLiteral("csv")},
             {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
              QStringLiteral("text/csv"), QStringLiteral("text/comma-separated-values")}}};
}

QCoro::Task<std::optional<FichierChoisi>> fichier(Services services) {
    const auto s = selecteur(services);
    co_return co_await s->choisirFichier(QString::fromUtf8("Fichier de la carte"), filtresCarte());
}

} // namespace

// Answering false means the photo field goes to the gallery without asking for a source.
const moteur::Fournisseur<bool> appareilPhotoProvider([](moteur::Ref) { return false; });

const moteur::Fournisseur<ChoixPhoto> choixPhotoProvider([](moteur::Ref ref) -> ChoixPhoto {
    // The requested source is ignored: both photo and pages always go through the file selector.
    return [services = ref.lire(plateformeProvider)](SourcePhoto) { return photo(services); };
});

const moteur::Fournisseur<ChoixPages> choixPageMenuProvider([](moteur::Ref ref) -> ChoixPages {
    return [services = ref.lire(plateformeProvider)](SourcePhoto) { return pages(services); };
});

const moteur::Fournisseur<ChoixFichier> choixFichierCarteProvider([](moteur::Ref ref) -> ChoixFichier {
    return [services = ref.lire(plateformeProvider)] { return fichier(services); };
});
