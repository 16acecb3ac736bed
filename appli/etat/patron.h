// The owner space's session: signed out, loading, asking for the sign-in, failed, or open on one of
// the account's venues. It has its own `Api` (owner token as bearer, no relay box, no member token).
// On a paired staff device the owner token is never stored and is signed out when the space closes.
#pragma once

#include "moteur/etat/fournisseurs.h"
#include "moteur/etat/notifier.h"
#include "noyau/json.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class Api;
class Coffre;
class BaseLocale;
class QNetworkAccessManager;

// The owner space is closed (the initial state).
struct PatronFerme {
    bool operator==(const PatronFerme&) const = default;
};
// Signing in or loading.
struct PatronChargement {
    bool operator==(const PatronChargement&) const = default;
};
// No usable owner token: the sign-in screen is shown.
struct PatronAConnecter {
    bool operator==(const PatronAConnecter&) const = default;
};
// Loading failed; the message is shown with a retry.
struct PatronEnErreur {
    std::string message;
    bool operator==(const PatronEnErreur&) const = default;
};
// The owner space is open.
struct PatronOuvert {
    Json compte;                      // the answer of "/moi"
    std::vector<Json> etablissements; // "/patron/etablissements", never empty
    std::string choisi;               // the id of the venue the pages work on
    bool operator==(const PatronOuvert&) const = default;

    // The chosen venue, else the first one.
    const Json& etab() const;
    // The user's role in it ("patron" when absent).
    std::string role() const;
    // Shop mode.
    bool boutique() const;
    // The account's "nom_complet" when it is not empty, else its "telephone", else "".
    std::string nomCompte() const;
};

using EtatPatron =
    std::variant<PatronFerme, PatronChargement, PatronAConnecter, PatronEnErreur, PatronOuvert>;

class PatronNotifier : public moteur::Notifier<EtatPatron> {
public:
    EtatPatron construire() override;

    // Signs in with the phone number and password as typed; gives the text to show, or nothing.
    QCoro::Task<std::optional<std::string>> connecter(std::string telephone, std::string motDePasse);
    // Opens the owner space (a shared staff device always asks for the sign-in).
    QCoro::Task<> ouvrir();
    // Reopens a saved owner session at start-up of a device that is not paired.
    QCoro::Task<> reprendre();
    // Leaves the owner space (a shared staff device signs the token out at the server).
    QCoro::Task<> fermer();
    // Signs out on every kind of device.
    QCoro::Task<> deconnecter();
    // Switches the venue the pages work on (only while open).
    QCoro::Task<> choisirEtablissement(std::string id);
    // Loads the account and the venues again (the error screen's retry, after a change of venue data).
    QCoro::Task<> recharger();

private:
    QCoro::Task<> charger();
    QCoro::Task<> oublier();
    bool partage() const;
};

extern const moteur::FournisseurNotifier<PatronNotifier> patronProvider;
// The owner space's HTTP client, and its `Api` on that client.
extern const moteur::Fournisseur<std::shared_ptr<QNetworkAccessManager>> clientPatronProvider;
extern const moteur::Fournisseur<std::shared_ptr<Api>> apiPatronProvider;
// True exactly while the device's start-up state is `Pret` (a paired staff device).
extern const moteur::Fournisseur<bool> appareilPartageProvider;
// The staff member menu offers the owner space (always true).
extern const moteur::Fournisseur<bool> espacePatronProposeProvider;
// The owner shell's extra sections (always true).
extern const moteur::Fournisseur<bool> rubriquesAppliProvider;
