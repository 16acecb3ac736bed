// Answers of the server as the API client reads them: any status, content type and body, for a
// JSON call, a JSON call with a body, a photo upload and a download. The value decoded must survive
// the offline cache (written as text, read back), and a failure is an ErreurApi whose texts the
// screens show.
#include "commun/fuzz.h"
#include "commun/reseau_factice.h"

#include "noyau/api.h"
#include "noyau/erreur_api.h"
#include "noyau/impression/ticket_addition.h"
#include "noyau/messages_refus.h"

#include <array>

namespace {

constexpr std::array<int, 16> kStatuts = {200, 201, 204, 400, 401, 403, 404, 409,
                                          422, 429, 500, 503, 302, 100, 99,  600};
const std::array<QByteArray, 6> kTypes = {"application/json", "application/json; charset=utf-8",
                                          "Application/JSON",  "text/html",
                                          "",                  "text/plain; application/json"};

void lireErreur(const ErreurApi& e) {
    (void)e.texte();
    (void)e.what();
    (void)e.details.dump();
    (void)messages::messageRefus(e.code, e.message);
    (void)impression::messageDetailIllisible(e);
}

void lireValeur(const Json& valeur) {
    // The cache keeps the text of a read and decodes it again at the next start.
    const std::string texte = valeur.dump();
    const Json relu = Json::parse(texte, nullptr, false);
    if (relu.is_discarded()) fuzz::echec("le texte gardé d’une réponse ne se relit pas : " + texte);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    fuzz::demarrerQt();
    static auto* reseau = new fuzz::ReseauFactice;
    static auto* api = new Api("https://serveur.test", reseau, {});

    fuzz::Lecteur lecteur(donnees, taille);
    const int statut = kStatuts[lecteur.octet() % kStatuts.size()];
    const std::uint8_t choix = lecteur.octet();
    const QByteArray& type = kTypes[choix % kTypes.size()];
    const std::string_view corps = lecteur.reste();
    reseau->repondre(statut, type, QByteArray(corps.data(), static_cast<qsizetype>(corps.size())));

    try {
        switch ((choix >> 4) % 4) {
        case 0:
            lireValeur(fuzz::attendre(api->lire("/configuration")));
            break;
        case 1:
            lireValeur(fuzz::attendre(api->ecrire("/operations", Json{{"operations", Json::array()}})));
            break;
        case 2:
            lireValeur(fuzz::attendre(api->envoyerPhoto("/produits/p1/photo", "photo", "photo.jpg")));
            break;
        default:
            (void)fuzz::attendre(api->telecharger("/exports/ventes.csv"));
            break;
        }
    } catch (const ErreurApi& e) {
        lireErreur(e);
    }
    fuzz::finirEntree();
    return 0;
}
