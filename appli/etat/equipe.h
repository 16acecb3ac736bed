// The staff session: who works on this device now (members, signed-in member, rights, lock), the
// realtime flag and the version every cached read follows. `EquipeNotifier` also owns the device's
// background rhythm: the inactivity lock, the realtime channel and the periodic refresh tick.
#pragma once

#include "moteur/etat/fournisseurs.h"
#include "moteur/etat/notifier.h"
#include "noyau/json.h"
#include "noyau/modeles.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Api;
class BaseLocale;
struct Pret;

// The named changes of `EtatEquipe::copie`; an empty member keeps the field. `membre` is a function
// giving the new member, so that "no member" can be set.
struct ChangementsEquipe {
    std::optional<std::vector<Membre>> membres;
    std::function<std::optional<Membre>()> membre;
    std::optional<std::map<std::string, bool>> droits;
    std::optional<bool> verrouille;
    std::optional<bool> tempsReel;
    std::optional<int64_t> version;
};

struct EtatEquipe {
    std::vector<Membre> membres;        // the venue's members ("/equipe/membres")
    std::optional<Membre> membre;       // the member signed in on this device
    std::map<std::string, bool> droits; // that member's rights, as given at sign-in
    bool verrouille = false;            // the member must type the code again
    bool tempsReel = false;             // the realtime channel is open
    int64_t version = 0;                // raised by every refresh; cached reads follow it

    EtatEquipe copie(ChangementsEquipe changements) const;
};

// What the staff session announces as toasts (loyalty claims sent, refusals of replayed
// operations). Set by the application root to the toast queue; nothing is shown until then.
enum class NatureAnnonce { succes, info, attention, erreur };
using Annonceur = std::function<void(NatureAnnonce, const std::string&)>;
void poserAnnonceur(Annonceur annonceur);
void annoncer(NatureAnnonce nature, const std::string& texte);

class EquipeNotifier : public moteur::Notifier<EtatEquipe> {
public:
    EquipeNotifier();
    ~EquipeNotifier() override;

    EtatEquipe construire() override;

    // Reads "/equipe/membres", or the stored copy when the server cannot answer.
    QCoro::Task<> chargerMembres();
    // Signs a member in with the 4 digits; gives nothing on success or the French text to show.
    QCoro::Task<std::optional<std::string>> connecter(Membre membre, std::string pin);
    // Signs the member out (the request's failure is ignored).
    QCoro::Task<> deconnecter();
    // Locks the screen now, when a member is signed in.
    void verrouiller();
    // Records user activity (every pointer-down, the action runner, the time clock).
    void activite();
    // Raises `version` by one: every watched read fetches again.
    void rafraichir();
    // Forgets the signed-in member after a 401 (no request; timers untouched).
    void sessionExpiree();

    // Set by the action runner while its code dialog is shown: the screen never locks meanwhile.
    void poserDialogueOuvert(bool ouvert) { m_dialogueOuvert = ouvert; }
    bool dialogueOuvert() const { return m_dialogueOuvert; }

    // Seconds before the next reconnection after `echecs` consecutive failures of the channel.
    static int delaiReconnexion(int echecs);

private:
    struct Prive;
    const Pret* pret() const;
    bool peutEcouter() const;
    void ecouter();
    void relancerEcoute();
    void perdu(uint64_t canal);
    void tour();
    QCoro::Task<> renvoyerFile();
    void demarrerVerrouillage();
    void arreter();

    std::unique_ptr<Prive> d;
    bool m_dialogueOuvert = false;
};

namespace equipe {
extern const moteur::FournisseurNotifier<EquipeNotifier> equipeProvider;
// The number of queued operations, at once and after every change of the queue.
extern const moteur::FournisseurFlux<int64_t> tailleFileProvider;
} // namespace equipe
