#include "etat/appli_notifier.h"

#include "etat/annonces.h"
#include "etat/services.h"
#include "moteur/etat/conteneur.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/cle_appareil.h"
#include "noyau/coffre.h"
#include "noyau/erreur_api.h"
#include "noyau/etapes.h"
#include "noyau/operations.h"
#include "noyau/seq_coffre.h"
#include "noyau/textes.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kJeton = "jeton_appareil";
constexpr const char* kCle = "cle_privee";
// The venue's relay box, kept with the pairing: {"adresse", "empreinte"}.
constexpr const char* kBoitier = "boitier_relais";

// Notices of lost local data as secure storage keeps them: {"texte", "ouverture"} each, or a text
// alone; what cannot be read is dropped.
std::vector<AppliNotifier::AvisBase> lireAvis(const std::optional<std::string>& texte) {
    std::vector<AppliNotifier::AvisBase> avis;
    if (!texte) return avis;
    const Json valeur = decoderJson(*texte);
    if (!valeur.is_array()) return avis;
    for (const Json& a : valeur) {
        if (a.is_string() && !a.get<std::string>().empty()) {
            avis.push_back({a.get<std::string>(), {}});
            continue;
        }
        if (!a.is_object()) continue;
        const auto t = a.find("texte");
        const auto o = a.find("ouverture");
        if (t == a.end() || !t->is_string() || t->get<std::string>().empty()) continue;
        avis.push_back({t->get<std::string>(), o != a.end() && o->is_string() ? o->get<std::string>() : ""});
    }
    return avis;
}

std::vector<std::string> textesDe(const std::vector<AppliNotifier::AvisBase>& avis) {
    std::vector<std::string> textes;
    for (const AppliNotifier::AvisBase& a : avis)
        textes.push_back(a.texte);
    return textes;
}

std::string texteAvis(const std::vector<AppliNotifier::AvisBase>& avis) {
    Json valeur = Json::array();
    for (const AppliNotifier::AvisBase& a : avis)
        valeur.push_back(Json{{"texte", a.texte}, {"ouverture", a.ouverture}});
    return valeur.dump();
}

// The notices just shown no longer wait. When that cannot be written, the next ready state shows
// them again: twice rather than never.
QCoro::Task<> oublierAvis(std::shared_ptr<Coffre> coffre) {
    try {
        co_await coffre->effacer(AppliNotifier::cleAvisBase);
    } catch (const std::exception&) {
    }
}

// The relay box a configuration names, as secure storage keeps it; empty when it names none.
std::string texteBoitier(const Configuration& configuration) {
    const auto adresse = configuration.adresseRelais();
    const auto empreinte = configuration.empreinteRelais();
    if (configuration.autorite() != "relais" || !adresse || !empreinte) return {};
    return Json{{"adresse", *adresse}, {"empreinte", *empreinte}}.dump();
}

// The relay box kept in secure storage, none when absent or unreadable.
std::optional<Boitier> lireBoitier(const std::optional<std::string>& texte) {
    if (!texte) return std::nullopt;
    const Json valeur = decoderJson(*texte);
    if (!valeur.is_object()) return std::nullopt;
    const auto adresse = valeur.find("adresse");
    const auto empreinte = valeur.find("empreinte");
    if (adresse == valeur.end() || empreinte == valeur.end() || !adresse->is_string() || !empreinte->is_string())
        return std::nullopt;
    return Boitier{adresse->get<std::string>(), empreinte->get<std::string>()};
}

// A configuration answer that start-up can use: the device and the venue as their views read them.
bool reponseLisible(const Json& reponse) {
    if (!reponse.is_object()) return false;
    const auto appareil = reponse.find("appareil");
    const auto configuration = reponse.find("configuration");
    if (appareil == reponse.end() || configuration == reponse.end() || !appareil->is_object() ||
        !configuration->is_object())
        return false;
    try {
        Appareil a(*appareil);
        Configuration c(*configuration);
        (void)a.id();
        (void)a.type();
        (void)c.idEtablissement();
        (void)c.autorite();
        (void)c.adresseRelais();
        (void)c.empreinteRelais();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The cached configuration, or none when it is absent or cannot be read.
std::optional<Json> decoderCache(const std::optional<std::string>& texte) {
    if (!texte) return std::nullopt;
    Json valeur = decoderJson(*texte);
    if (valeur.is_discarded() || !reponseLisible(valeur)) return std::nullopt;
    return valeur;
}

// Writes the queued operations, envelopes whole, to a new file beside the database, readable by the
// user alone and on the disk before this returns. False when it could not be written.
bool copierFile(const std::string& cheminBase, const std::vector<FileOperation>& file) {
    Json lignes = Json::array();
    for (const FileOperation& f : file) {
        Json enveloppe = decoderJson(f.enveloppe);
        if (enveloppe.is_discarded()) enveloppe = f.enveloppe;
        lignes.push_back(Json{{"id_operation", f.idOperation},
                              {"type", f.type},
                              {"enveloppe", std::move(enveloppe)},
                              {"ajoutee_le", f.ajouteeLe.time_since_epoch().count()}});
    }
    const std::string base = cheminBase + ".file-non-partie-" +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    for (int n = 1; n < 100; ++n) {
        QFile fichier(QString::fromStdString(base + (n == 1 ? "" : "-" + std::to_string(n)) + ".json"));
        if (!fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (fichier.exists()) continue;
            return false;
        }
        fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const std::string texte = lignes.dump(2);
        const bool ecrit = fichier.write(texte.data(), static_cast<qint64>(texte.size())) ==
                               static_cast<qint64>(texte.size()) &&
                           fichier.flush() && ::fsync(fichier.handle()) == 0;
        fichier.close();
        if (!ecrit) fichier.remove();
        return ecrit;
    }
    return false;
}

std::string rogner(const std::string& texte) {
    const auto debut = texte.find_first_not_of(" \t\r\n\f\v");
    if (debut == std::string::npos) return {};
    const auto fin = texte.find_last_not_of(" \t\r\n\f\v");
    return texte.substr(debut, fin - debut + 1);
}

} // namespace

const moteur::FournisseurNotifier<AppliNotifier> appliProvider;

EtatAppli AppliNotifier::construire() {
    m_coffre = ref().lire(coffreProvider);
    m_api = ref().lire(apiProvider);
    m_base = ref().lire(baseProvider);
    const moteur::Ref r = ref();
    m_abimee = m_base->abimee([r] { annoncesDe(r).attentionTenue(messageBaseAbimee); });
    r.planifier([this, r] { r.lancer(demarrer()); });
    return Chargement{};
}

QCoro::Task<> AppliNotifier::demarrer() {
    const auto garde = this->garde();
    auto coffre = m_coffre;
    auto api = m_api;
    auto base = m_base;
    poserEtat(Chargement{});
    try {
        std::optional<std::string> jeton, hex, plafond, boitier, avisGardes;
        bool illisible = false;
        try {
            jeton = co_await coffre->lire(kJeton);
            hex = co_await coffre->lire(kCle);
            plafond = co_await coffre->lire(SeqCoffre::cle);
            boitier = co_await coffre->lire(kBoitier);
            avisGardes = co_await coffre->lire(cleAvisBase);
        } catch (const CoffreIllisible&) {
            // The store was damaged: the key is lost, as if it could not be read.
            illisible = true;
        }
        if (!garde) co_return;
        if (illisible) {
            // (Named first: GCC 12 may free a temporary of a co_await expression too soon.)
            const std::string file = co_await garderLaFile();
            if (!garde) co_return;
            std::string raison = avecLaFile(messageLiaisonIllisible, file);
            co_await oublierCar(std::move(raison));
            co_return;
        }
        if (!jeton || !hex) {
            // No pairing in the store. When the local data show there was one (the store wiped, a
            // reinstall that kept the data), what they still hold can never leave under it.
            const std::string file = co_await garderLaFile();
            if (!garde) co_return;
            const std::optional<std::string> configuration = co_await base->reglage("configuration");
            if (!garde) co_return;
            if (file.empty() && !configuration) {
                poserEtat(ALier{});
                co_return;
            }
            std::string raison = avecLaFile(messageLiaisonDisparue, file);
            co_await oublierCar(std::move(raison));
            co_return;
        }
        m_boitierGarde = boitier.value_or(std::string());
        std::optional<CleAppareil> cle;
        try {
            cle = CleAppareil::depuisHex(*hex);
        } catch (const std::invalid_argument&) {
        }
        if (!cle) {
            // A key that cannot be read cannot sign anything: the device must be paired again.
            // (Named first: GCC 12 may free a temporary of a co_await expression too soon.)
            const std::string file = co_await garderLaFile();
            if (!garde) co_return;
            std::string raison = avecLaFile(messageLiaisonIllisible, file);
            co_await oublierCar(std::move(raison));
            co_return;
        }
        api->poserJetonAppareil(*jeton);
        const OuvertureBase ouverture = co_await base->ouverture();
        if (!garde) co_return;
        etapes::marquer("demarrage.ouverture");
        // Kept before anything that waits on the network: a start that goes no further (no network,
        // a kill) leaves it to the next one. The new file keeps saying what its opening found until
        // the numbers are taken up, so that a start cut before does both at the next one.
        const std::vector<std::string> avis =
            co_await retenirOuverture(ouverture, plafond.has_value(), lireAvis(avisGardes));
        if (!garde) co_return;
        etapes::marquer("demarrage.avis");
        co_await reprendreNumeros(ouverture, plafond);
        if (!garde) co_return;
        etapes::marquer("demarrage.numeros");
        const std::optional<std::string> mode = co_await base->reglage("mode");
        if (!garde) co_return;
        const bool leger = mode == std::optional<std::string>("leger");
        const std::optional<std::string> texteCache = co_await base->reglage("configuration");
        const std::optional<Json> cache = decoderCache(texteCache);
        if (!garde) co_return;
        // The box the cached configuration names, else the one kept with the pairing (the local
        // data were set aside or lost): the venue may be reachable through it alone.
        if (cache)
            poserBoitier(Configuration((*cache)["configuration"]));
        else
            api->poserBoitier(lireBoitier(boitier));

        std::optional<ErreurApi> erreur;
        std::optional<Json> reponse;
        try {
            reponse = co_await api->lire("/appareils/configuration");
        } catch (const ErreurApi& e) {
            erreur = e;
        }
        if (!garde) co_return;
        if (reponse && reponseLisible(*reponse)) {
            co_await base->poserReglage("configuration", reponse->dump());
            if (!garde) co_return;
            co_await garderBoitier(Configuration((*reponse)["configuration"]));
            if (!garde) co_return;
            pret(*reponse, *cle, leger, avis);
            if (!avis.empty()) co_await oublierAvis(coffre);
            co_return;
        }
        if (erreur && (erreur->statut == 401 || erreur->statut == 403)) {
            // The venue no longer knows this device: what it still holds can never leave under it.
            const std::string file = co_await garderLaFile();
            if (!garde) co_return;
            std::string raison = file.empty() ? std::string() : avecLaFile(messageAppareilInconnu, file);
            co_await oublierCar(std::move(raison));
            co_return;
        }
        if (!cache) {
            poserEtat(EnErreur{messageConnexionImpossible});
            co_return;
        }
        co_await garderBoitier(Configuration((*cache)["configuration"]));
        if (!garde) co_return;
        pret(*cache, *cle, leger, avis);
        if (!avis.empty()) co_await oublierAvis(coffre);
    } catch (const StockageEnDefaut&) {
        if (garde) poserEtat(EnErreur{messageStockageEnDefaut});
    } catch (const std::exception&) {
        // Secure storage or the database failed: the error screen offers a retry.
        if (garde) poserEtat(EnErreur{textes::erreurInconnue});
    }
}

QCoro::Task<std::optional<std::string>> AppliNotifier::lier(std::string code, bool leger, std::string nom) {
    if (!codeLiaisonValable(code)) co_return std::string(kCodeLiaisonInvalide);
    const auto garde = this->garde();
    auto coffre = m_coffre;
    auto api = m_api;
    auto base = m_base;
    try {
        const CleAppareil cle = CleAppareil::creer();
        api->poserJetonAppareil(std::nullopt);
        api->poserJetonMembre(std::nullopt);
        api->poserBoitier(std::nullopt);
        std::string nomEnvoye = rogner(nom);
        if (nomEnvoye.empty()) nomEnvoye = "Appareil de l’équipe";
        Json corps = Json::object();
        corps["code"] = code;
        corps["cle_publique"] = cle.publiqueSpki();
        corps["nom"] = nomEnvoye;
        corps["plateforme"] = "windows";
        corps["version_appli"] = "1.0.0";

        std::optional<ErreurApi> erreur;
        Json reponse;
        try {
            reponse = co_await api->ecrire("/appareils/lier", corps);
        } catch (const ErreurApi& e) {
            erreur = e;
        }
        if (erreur) {
            if (erreur->statut == 410)
                co_return std::string(
                    "Code expiré ou déjà utilisé. Demandez-en un nouveau dans l’espace patron.");
            if (erreur->statut == 429) co_return std::string("Trop d’essais : réessayez dans 10 minutes.");
            co_return erreur->message;
        }
        // Nothing is written unless the answer holds everything a paired device needs.
        const auto jeton = reponse.is_object() ? reponse.find("jeton_appareil") : reponse.end();
        if (!reponseLisible(reponse) || jeton == reponse.end() || !jeton->is_string() ||
            jeton->get<std::string>().empty())
            co_return std::string(textes::erreurInconnue);
        const std::string jetonAppareil = jeton->get<std::string>();

        co_await base->toutEffacer();
        // A new key: its numbers start again at 1, and a database exists for it from now on.
        auto seqs = std::make_shared<SeqCoffre>(coffre, 0);
        co_await seqs->reserver(0);
        if (garde) m_seqs = seqs;
        co_await coffre->ecrire(kCle, cle.enHex());
        co_await coffre->ecrire(kJeton, jetonAppareil);
        if (garde) m_boitierGarde.reset(); // whatever a pairing before this one left
        if (garde) co_await garderBoitier(Configuration(reponse["configuration"]));
        api->poserJetonAppareil(jetonAppareil);
        co_await base->poserReglage("mode", leger ? "leger" : "normal");
        Json cache = Json::object();
        cache["appareil"] = reponse["appareil"];
        cache["configuration"] = reponse["configuration"];
        co_await base->poserReglage("configuration", cache.dump());
        // What a start before this pairing could not show yet (the pairing forgotten meanwhile).
        std::optional<std::string> avisGardes;
        try {
            avisGardes = co_await coffre->lire(cleAvisBase);
        } catch (const std::exception&) {
        }
        if (!garde) co_return std::nullopt;
        const std::vector<std::string> avis = textesDe(lireAvis(avisGardes));
        pret(reponse, cle, leger, avis);
        if (!avis.empty()) co_await oublierAvis(coffre);
        co_return std::nullopt;
    } catch (const std::exception&) {
        co_return std::string(textes::erreurInconnue);
    }
}

QCoro::Task<> AppliNotifier::oublier() {
    return oublierCar("");
}

QCoro::Task<> AppliNotifier::oublierCar(std::string raison) {
    const auto garde = this->garde();
    auto coffre = m_coffre;
    auto api = m_api;
    auto base = m_base;
    api->poserJetonAppareil(std::nullopt);
    api->poserJetonMembre(std::nullopt);
    api->poserBoitier(std::nullopt);
    // Each step is tried even when one before it failed: the pairing is forgotten as far as it can be.
    try {
        co_await coffre->effacer(kJeton);
    } catch (const std::exception&) {
    }
    try {
        co_await coffre->effacer(kCle);
    } catch (const std::exception&) {
    }
    try {
        co_await coffre->effacer(SeqCoffre::cle);
    } catch (const std::exception&) {
    }
    try {
        co_await coffre->effacer(kBoitier);
    } catch (const std::exception&) {
    }
    if (garde) m_boitierGarde = std::string();
    try {
        co_await base->toutEffacer();
    } catch (const std::exception&) {
    }
    if (garde) poserEtat(ALier{std::move(raison)});
}

std::string AppliNotifier::messageFileNonPartie(int64_t n, bool copiee) {
    const bool une = n == 1;
    std::string message = une ? "1 opération gardée sur cet appareil n’a pas pu partir"
                              : std::to_string(n) + " opérations gardées sur cet appareil n’ont pas pu partir";
    if (copiee)
        message += une ? " : elle est copiée" : " : elles sont copiées";
    else
        message += une ? " et n’a pas pu être copiée" : " et n’ont pas pu être copiées";
    return message + (copiee ? " à part sur l’appareil, sans rien effacer ; " : " : ") +
           "prévenez le gérant pour qu’il vérifie les ventes et les paiements.";
}

std::string AppliNotifier::avecLaFile(const std::string& raison, const std::string& file) {
    return file.empty() ? raison : raison + " " + file;
}

QCoro::Task<std::string> AppliNotifier::garderLaFile() {
    auto base = m_base;
    std::vector<FileOperation> file;
    try {
        file = co_await base->premieres(std::numeric_limits<int>::max());
    } catch (const std::exception&) {
        co_return std::string();
    }
    if (file.empty()) co_return std::string();
    co_return messageFileNonPartie(static_cast<int64_t>(file.size()), copierFile(base->chemin(), file));
}

std::string AppliNotifier::messageBaseEcartee(std::optional<int64_t> ecartees) {
    std::string message = "Les données enregistrées sur cet appareil étaient abîmées : elles ont été mises de "
                          "côté, sans rien effacer, et l’appareil repart avec des données neuves. ";
    const std::string gerant = "prévenez le gérant pour qu’il vérifie les ventes et les paiements.";
    if (!ecartees)
        message += "Des opérations gardées sur cet appareil (leur nombre ne peut pas être lu) ne sont peut-être "
                   "jamais parties : " + gerant;
    else if (*ecartees == 0)
        message += "Aucune opération n’y attendait d’être envoyée.";
    else if (*ecartees == 1)
        message += "1 opération gardée sur cet appareil n’est peut-être jamais partie : " + gerant;
    else
        message += std::to_string(*ecartees) + " opérations gardées sur cet appareil ne sont peut-être jamais "
                   "parties : " + gerant;
    return message;
}

QCoro::Task<std::vector<std::string>>
AppliNotifier::retenirOuverture(OuvertureBase ouverture, bool avaitUneBase, std::vector<AvisBase> avis) {
    // A start tried again on the same opening finds its notice kept already; so does a start after
    // one that kept it and died before the opening was settled.
    if (m_ouvertureRetenue) co_return textesDe(avis);
    if (!ouverture.id.empty() &&
        std::any_of(avis.begin(), avis.end(), [&](const AvisBase& a) { return a.ouverture == ouverture.id; }))
        co_return textesDe(avis);
    const auto garde = this->garde();
    auto coffre = m_coffre;
    std::string texte;
    if (ouverture.ecartee)
        texte = messageBaseEcartee(ouverture.enAttenteEcartee);
    else if (ouverture.neuve && avaitUneBase)
        texte = messageBasePerdue;
    // A second loss before the first was shown adds its own text: each says what its file held.
    // The same words twice say nothing more, unless they count operations (two files held them).
    const bool compte = ouverture.ecartee && ouverture.enAttenteEcartee.value_or(0) > 0;
    const bool dit =
        std::any_of(avis.begin(), avis.end(), [&](const AvisBase& a) { return a.texte == texte; });
    if (!texte.empty() && (compte || !dit)) {
        avis.push_back({std::move(texte), ouverture.id});
        co_await coffre->ecrire(cleAvisBase, texteAvis(avis));
    }
    if (garde) m_ouvertureRetenue = true;
    co_return textesDe(avis);
}

QCoro::Task<> AppliNotifier::reprendreNumeros(OuvertureBase ouverture, std::optional<std::string> texte) {
    const auto garde = this->garde();
    auto base = m_base;
    const std::optional<int64_t> plafond = SeqCoffre::lire(texte);
    int64_t seq = ouverture.seq;
    // A new file under a pairing that had one: the numbers it gave are known only by their bound.
    // Once per file: the file stops saying it is new in the same write, so that a start cut after
    // it does not raise the numbers again to the bound reserved ahead below.
    if (ouverture.neuve) seq = co_await base->reglerOuverture(plafond && !m_seqs ? *plafond : 0);
    auto seqs = std::make_shared<SeqCoffre>(m_coffre, plafond.value_or(0));
    co_await seqs->reserver(seq);
    if (garde) m_seqs = std::move(seqs);
}

void AppliNotifier::pret(const Json& reponse, const CleAppareil& cle, bool leger,
                         const std::vector<std::string>& avis) {
    Appareil appareil(reponse["appareil"]);
    Configuration configuration(reponse["configuration"]);
    poserBoitier(configuration);
    const bool estLeger = leger && appareil.type() == TypeAppareil::telephone;
    auto api = m_api;
    auto base = m_base;
    // The service keeps the client and the database it works on alive.
    std::shared_ptr<Operations> operations(new Operations(*api, *base, cle),
                                           [api, base](Operations* o) { delete o; });
    if (m_seqs) operations->suivreNumeros([seqs = m_seqs](int64_t seq) { SeqCoffre::noter(seqs, seq); });
    poserEtat(Pret{std::move(appareil), std::move(configuration), estLeger, std::move(operations)});
    if (avis.empty()) return;
    std::string texte;
    for (const std::string& a : avis) texte += (texte.empty() ? "" : " ") + a;
    annoncesDe(ref()).attentionTenue(std::move(texte));
}

QCoro::Task<> AppliNotifier::garderBoitier(Configuration configuration) {
    const auto garde = this->garde();
    auto coffre = m_coffre;
    const std::string texte = texteBoitier(configuration);
    if (m_boitierGarde == texte) co_return;
    try {
        if (texte.empty())
            co_await coffre->effacer(kBoitier);
        else
            co_await coffre->ecrire(kBoitier, texte);
        if (garde) m_boitierGarde = texte;
    } catch (const std::exception&) {
        // Kept for the next start, which writes it again.
    }
}

void AppliNotifier::poserBoitier(const Configuration& configuration) {
    const auto adresse = configuration.adresseRelais();
    const auto empreinte = configuration.empreinteRelais();
    if (configuration.autorite() == "relais" && adresse && empreinte)
        m_api->poserBoitier(Boitier{*adresse, *empreinte});
    else
        m_api->poserBoitier(std::nullopt);
}
