// The device's start-up state: is this device paired to a venue, and if so which device it is, the
// venue's configuration, light mode and the signed-operation service. `AppliNotifier` restores the
// pairing at start, pairs the device with a 6-digit code and forgets the pairing.
#pragma once

#include "moteur/base/flux.h"
#include "moteur/etat/fournisseurs.h"
#include "moteur/etat/notifier.h"
#include "noyau/json.h"
#include "noyau/modeles.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class Api;
class BaseLocale;
class CleAppareil;
class Coffre;
class Operations;
class SeqCoffre;
struct OuvertureBase;

// Start-up in progress (also the initial state).
struct Chargement {
    bool operator==(const Chargement&) const = default;
};
// The device holds no pairing: it must be paired. `raison` says why the pairing was forgotten when
// the device did it on its own at start-up (empty otherwise).
struct ALier {
    std::string raison;
    bool operator==(const ALier&) const = default;
};
// The start-up failed and no cached configuration exists.
struct EnErreur {
    std::string message;
    bool operator==(const EnErreur&) const = default;
};
// The device is paired and ready. Each `Pret` carries its own operation service.
struct Pret {
    Appareil appareil;
    Configuration configuration;
    bool leger = false;
    std::shared_ptr<Operations> operations;
    // Two ready states are the same start when they share their operation service.
    bool operator==(const Pret& autre) const { return operations == autre.operations; }
};

using EtatAppli = std::variant<Chargement, ALier, EnErreur, Pret>;

// The ready state, or null in any other state.
inline const Pret* pretDe(const EtatAppli& etat) {
    return std::get_if<Pret>(&etat);
}

class AppliNotifier : public moteur::Notifier<EtatAppli> {
public:
    // `Chargement`; `demarrer` runs right after the current step.
    EtatAppli construire() override;

    // Restores the pairing: reaches `ALier`, `EnErreur` or `Pret`. Also the error screen's retry.
    // Local data found lost or set aside at opening are told to the staff (`messageBasePerdue`,
    // `messageBaseEcartee`) at the first start that reaches `Pret`, however many starts fail or are
    // cut short before it: what to tell is kept in secure storage (`cleAvisBase`) as soon as the
    // opening is known, before anything waits on the network, and goes once it was shown.
    QCoro::Task<> demarrer();
    // Pairs this device. Gives the text to show, or nothing on success (the state is then `Pret`).
    // Notices of lost local data not shown yet are shown on success, as at a start.
    QCoro::Task<std::optional<std::string>> lier(std::string code, bool leger, std::string nom);
    // Forgets the pairing: tokens and key in secure storage, the local database, the client's
    // tokens and relay box; the state becomes `ALier`. Notices of lost local data not shown yet
    // stay for the next ready state: they are about the device, not its pairing.
    QCoro::Task<> oublier();

    // The key of secure storage under which notices of lost local data wait to be shown: a JSON
    // array of {"texte", "ouverture"} (the opening that found the loss), oldest first. Secure
    // storage, not the new file: it outlives that file being lost or set aside in its turn, and a
    // new pairing.
    static constexpr const char* cleAvisBase = "avis_base";
    struct AvisBase {
        std::string texte;
        std::string ouverture; // `OuvertureBase::id`; empty when not known
    };

    static constexpr const char* messageConnexionImpossible =
        "Connexion impossible. Vérifiez le réseau et réessayez.";
    // The pairing kept on the device (token or key) could not be read back.
    static constexpr const char* messageLiaisonIllisible =
        "La liaison enregistrée sur cet appareil est illisible. Liez-le de nouveau avec un code de "
        "l’espace patron.";

    // What the staff are told when the local data of a paired device were damaged, or were lost.
    // `ecartees`: the queued operations the set-aside file holds, none when that could not be read.
    static std::string messageBaseEcartee(std::optional<int64_t> ecartees);
    static constexpr const char* messageBasePerdue =
        "Les données enregistrées sur cet appareil ont disparu depuis son dernier démarrage (effacées "
        "ou réinstallées). Ce qui était gardé sur cet appareil avant n’est peut-être jamais parti : "
        "prévenez le gérant pour qu’il vérifie les ventes et les paiements.";
    // The secure store holds no pairing any more while the local data show there was one.
    static constexpr const char* messageLiaisonDisparue =
        "La liaison de cet appareil a disparu de son stockage sécurisé (effacé ou réinstallé) : liez-le de "
        "nouveau avec un code de l’espace patron.";
    // The local database can be neither opened nor set aside for a new one.
    static constexpr const char* messageStockageEnDefaut =
        "Le stockage de cet appareil est en défaut : ses données ne peuvent être ni ouvertes ni mises de côté "
        "(disque plein, protégé en écriture ou abîmé). Libérez de la place ou faites vérifier l’appareil, puis "
        "réessayez. Prévenez le gérant.";
    // The venue answered that it does not know this device (401 or 403).
    static constexpr const char* messageAppareilInconnu =
        "L’établissement ne reconnaît plus cet appareil : liez-le de nouveau avec un code de l’espace "
        "patron.";
    // What is added to the reason a pairing is forgotten for when operations were still queued: `n`
    // of them, copied beside the database or not (`copiee`).
    static std::string messageFileNonPartie(int64_t n, bool copiee);
    // What the staff are told when the database is found damaged while the device runs: nothing can
    // be kept on it any more until the next start sets the file aside.
    static constexpr const char* messageBaseAbimee =
        "Les données enregistrées sur cet appareil sont abîmées : plus rien ne peut y être gardé. "
        "Fermez puis rouvrez l’application : elles seront mises de côté, sans rien effacer, et "
        "l’appareil repartira avec des données neuves. Prévenez le gérant.";

private:
    // `oublier`, then `ALier` with that reason.
    QCoro::Task<> oublierCar(std::string raison);
    // Before a pairing is forgotten against the staff's will: the operations still queued, which can
    // never leave under it, are copied (envelopes whole) to a file beside the database, kept, before
    // the database is emptied. Gives what to tell the staff of them, empty when none was queued.
    QCoro::Task<std::string> garderLaFile();
    static std::string avecLaFile(const std::string& raison, const std::string& file);
    // Builds and publishes `Pret` from a configuration answer {"appareil", "configuration"}.
    // `avis`, when not empty, is shown to the staff as one warning that stays until it is tapped.
    void pret(const Json& reponse, const CleAppareil& cle, bool leger, const std::vector<std::string>& avis = {});
    // After the database opened on a paired device: what the opening found is added, once per
    // opening (its id), to the notices waiting in secure storage (`avis`, as read from it) and
    // written there.
    // `avaitUneBase`: secure storage holds the bound of this pairing's numbers, so a database
    // existed for it. Gives the notices to show. Throws when they cannot be kept.
    QCoro::Task<std::vector<std::string>> retenirOuverture(OuvertureBase ouverture, bool avaitUneBase,
                                                           std::vector<AvisBase> avis);
    // After the database opened on a paired device: the numbering goes on above the bound kept in
    // secure storage when the database is new, and that bound is reserved ahead.
    QCoro::Task<> reprendreNumeros(OuvertureBase ouverture, std::optional<std::string> plafond);
    // Sets the relay box of the client when the configuration names one, else clears it.
    void poserBoitier(const Configuration& configuration);
    // Keeps the relay box the configuration names (or none) with the pairing in secure storage, so
    // that a device whose local data are lost still reaches the venue through it. Writes only what
    // changed since `m_boitierGarde`; a failure costs nothing but that.
    QCoro::Task<> garderBoitier(Configuration configuration);

    std::shared_ptr<Coffre> m_coffre;
    std::shared_ptr<Api> m_api;
    std::shared_ptr<BaseLocale> m_base;
    std::shared_ptr<SeqCoffre> m_seqs; // the bound of this pairing's numbers, once known
    bool m_ouvertureRetenue = false;   // what the opening found is in the notices kept
    // The relay box as secure storage holds it (its text, empty for none); none when not known.
    std::optional<std::string> m_boitierGarde;
    moteur::Abonnement m_abimee;       // the database found damaged while open
};

extern const moteur::FournisseurNotifier<AppliNotifier> appliProvider;
