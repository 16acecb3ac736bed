// A queued operation read back from the device's database and sent: any stored envelope text,
// then any answer of the server. The flush either ends or reports a failure the caller expects
// (ErreurApi, std::runtime_error), and a queued entry whose answer was not a readable list of
// results is still there after it.
#include "commun/fuzz.h"
#include "commun/reseau_factice.h"

#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/cle_appareil.h"
#include "noyau/erreur_api.h"
#include "noyau/operations.h"

#include <QDir>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr std::array<int, 6> kStatuts = {200, 200, 200, 409, 422, 500};

std::string cheminBase() {
    const QString dossier = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return (dossier + QStringLiteral("/brasto-fuzz-file-%1.sqlite").arg(getpid())).toStdString();
}

std::string& chemin() {
    static std::string c = cheminBase();
    return c;
}

void effacerBase() {
    for (const char* suffixe : {"", "-journal", "-wal", "-shm"})
        std::remove((chemin() + suffixe).c_str());
}

// Whether the answer is what the flush takes as the server's word on the entry.
bool resultatsLisibles(const Json& reponse) {
    if (!reponse.is_array() || reponse.empty()) return false;
    try {
        for (const auto& element : reponse)
            (void)Resultat::depuis(element);
    } catch (const std::invalid_argument&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    fuzz::demarrerQt();
    static auto* reseau = new fuzz::ReseauFactice;
    static auto* api = new Api("https://serveur.test", reseau, {});
    static BaseLocale* base = [] {
        effacerBase();
        std::atexit(effacerBase);
        return new BaseLocale(chemin());
    }();
    static auto* operations =
        new Operations(*api, *base, CleAppareil::depuisHex(std::string(63, '0') + "1"));

    fuzz::Lecteur lecteur(donnees, taille);
    const int statut = kStatuts[lecteur.octet() % kStatuts.size()];
    const std::string enveloppe(lecteur.partie());
    const std::string_view reponse = lecteur.reste();
    reseau->repondre(statut, "application/json",
                     QByteArray(reponse.data(), static_cast<qsizetype>(reponse.size())));

    fuzz::attendre(base->toutEffacer());
    const std::string id = "0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b";
    fuzz::attendre(base->mettreEnFile(id, "commande.creer", enveloppe));
    try {
        (void)fuzz::attendre(operations->viderFile());
    } catch (const ErreurApi&) {
    } catch (const std::runtime_error&) {
    }

    const Json valeurEnveloppe = Json::parse(enveloppe, nullptr, false);
    const bool envoyee = valeurEnveloppe.is_object() && reseau->requetes() > 0;
    const Json valeurReponse = Json::parse(reponse, nullptr, false);
    const bool repondue = statut < 400 && !valeurReponse.is_discarded() && resultatsLisibles(valeurReponse);
    if (envoyee && !repondue) {
        const auto tete = fuzz::attendre(base->premiere());
        if (!tete || tete->idOperation != id) fuzz::echec("une opération sans réponse lisible a quitté la file");
        if (tete->enveloppe != enveloppe) fuzz::echec("l’enveloppe gardée a changé");
    }
    fuzz::finirEntree();
    return 0;
}
