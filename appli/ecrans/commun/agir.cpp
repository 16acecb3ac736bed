/*
 * Runs one staff operation from start to end. It finds the calling screen, reads the ready
 * device's operations service and the signed-in member, then works out from the operation's level
 * and the options which codes to ask. It opens the code dialog, executes the operation, and after
 * a "validateur_requis" refusal makes one more pass that asks for a manager's approval. HorsLigne
 * and ErreurApi failures are announced and end the call with nothing. Otherwise the outcome is
 * announced, the drawer is opened when cash moved and the team is refreshed. The screen guard and
 * the team notifier guard are checked before each dialog and each team call, because the coroutine
 * can outlive both.
 */
#include "ecrans/commun/agir.h"

#include "ecrans/commun/demande_code.h"
#include "etat/annonces.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/impression.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/erreur_api.h"
#include "noyau/messages_refus.h"
#include "noyau/niveaux.h"
#include "noyau/textes.h"
#include "ui/dialogue.h"

#include "moteur/elements/composants.h"
#include "moteur/etat/conteneur.h"
#include "moteur/execution/lancer.h"

using namespace moteur;

namespace {

// Used as the dialog title whenever OptionsAgir::titre is empty.
constexpr const char* titreParDefaut = "Confirmez avec votre code";

// The calling screen: the nearest stateful node at or above its context, alive while mounted.
struct Ecran {
    // Null when no stateful node was found above the context.
    Noeud* noeud = nullptr;
    // Tested before each code dialog: once it is false, the call ends with nothing and no dialog
    // is opened.
    Garde garde;
};

// Walks parent links starting from the context itself, so a context that is itself stateful is its
// own screen. With no stateful ancestor it gives a default Ecran.
Ecran ecranDe(Contexte& ctx) {
    // The guard is taken here, synchronously, before the coroutine's first suspension.
    for (Noeud* n = &ctx; n; n = n->parent())
        if (auto* avecEtat = dynamic_cast<NoeudAvecEtat*>(n)) return {n, avecEtat->etat().garde()};
    return {};
}

// Clears the staff session's dialog flag however the wait for the dialog ends.
struct DrapeauDialogue {
    EquipeNotifier& equipe;
    GardeNotifier garde;
    // The constructor raises the flag. The destructor lowers it only while the notifier's guard
    // holds, so a session torn down during the dialog is not touched. As a scoped object it also
    // lowers the flag when the awaited dialog throws. Copies are deleted so the flag is lowered
    // once.
    DrapeauDialogue(EquipeNotifier& e) : equipe(e), garde(e.garde()) { equipe.poserDialogueOuvert(true); }
    ~DrapeauDialogue() {
        if (garde) equipe.poserDialogueOuvert(false);
    }
    DrapeauDialogue(const DrapeauDialogue&) = delete;
    DrapeauDialogue& operator=(const DrapeauDialogue&) = delete;
};

QCoro::Task<std::optional<ReponseCode>> ouvrirDemandeCode(Contexte& ctx, std::optional<Membre> auteur,
                                                          std::optional<std::vector<Membre>> validateurs,
                                                          const OptionsAgir& options) {
    // The dialog's answer is the ReponseCode handed to fermerDialogue. An empty result is taken by
    // executerAgir as a dialog left without complete codes.
    return ouvrirDialogue<ReponseCode>(
        ctx,
        [auteur = std::move(auteur), validateurs = std::move(validateurs)](Contexte& dans) -> PtrElement {
            // `dans` holds the content: it is mounted as long as the content answers.
            Contexte* dialogue = &dans;
            // The pointer to the content's own context is captured, not the lambda parameter, so
            // the pad's later answer closes this very dialog.
            return cree<DemandeCode>(auteur, validateurs,
                                     [dialogue](ReponseCode r) { fermerDialogue(*dialogue, std::move(r)); });
        },
        options.titre.value_or(titreParDefaut), {.description = options.description});
}

// `horlogeFausse`: the device's clock keeps the queue from leaving, whatever the network does.
void annoncerResultat(const Annonces& annonces, const Resultat& r, const OptionsAgir& options,
                      bool horlogeFausse) {
    switch (r.resultat) {
    case IssueOperation::acceptee:
        if (options.succes) annonces.succes(*options.succes);
        return;
    // Warns even without options.succes, falling back to "Enregistré" as the first sentence.
    case IssueOperation::a_verifier:
        annonces.attention(options.succes.value_or("Enregistré") +
                           ". Le patron verra ce point « à vérifier ».");
        return;
    case IssueOperation::en_file:
        if (horlogeFausse)
            annonces.info(std::string("Gardé sur cet appareil. ") + textes::horlogeFausse);
        else
            annonces.info("Gardé sur cet appareil : envoyé au retour du réseau.");
        return;
    case IssueOperation::transmise:
        annonces.info("Transmis au boîtier du restaurant.");
        return;
    // Only "validation_patron_demandee" is announced as information. Every other refusal is an
    // error built from its code and the server's message. The switch has no default, so an
    // unlisted outcome announces nothing.
    case IssueOperation::refusee:
        if (r.code == "validation_patron_demandee")
            annonces.info(messages::messageRefus(r.code));
        else
            annonces.erreur(messages::messageRefus(r.code, r.message));
        return;
    }
}

// Everything is taken by value: coroutine parameters are moved into the frame, so they stay valid
// across each co_await.
QCoro::Task<std::optional<Resultat>> executerAgir(Ecran ecran, Conteneur* ref, std::string type, Json donnees,
                                                  OptionsAgir options) {
    const Annonces annonces = annoncesDe(*ref);
    const Pret* pret = pretDe(ref->lire(appliProvider));
    // A device that is not ready gives nothing, with no dialog and no announcement.
    if (!pret) co_return std::nullopt;
    // Held for the whole call: a device forgotten meanwhile does not pull the service from under us.
    const std::shared_ptr<Operations> operations = pret->operations;
    // Read now: the container may be gone by the time the result is announced.
    const std::shared_ptr<Api> api = ref->lire(apiProvider);
    // The author stays empty when no member is signed in (see below).
    Identite identite{pret->configuration.idEtablissement(), pret->appareil.id(), std::nullopt};

    EquipeNotifier& equipe = ref->notifier(equipe::equipeProvider);
    const GardeNotifier gardeEquipe = equipe.garde();
    const std::shared_ptr<const Impression> impression = ref->lire(impressionProvider);
    const std::optional<Membre> membre = equipe.etat().membre;
    const bool chef = membre && membre->chef();

    // Worked cases for a signed-in member. Level "pin" asks only the author's code. Level
    // "pin+validateur" from a non-chef also asks an approval, but from a chef only the code. A
    // level containing "pin" elsewhere asks the code only with avecValidateur. With no member,
    // neither is asked and the operation runs without codes.
    const std::string_view niveau = operations::niveau(type);
    const bool demanderCode =
        membre && (options.toujoursCode || niveau.starts_with("pin") ||
                   (niveau.find("pin") != std::string_view::npos && options.avecValidateur));
    bool demanderValidateur = membre && (options.avecValidateur ||
                                         (niveau == "pin+validateur" && !chef && !options.sansValidateur));
    if (membre) identite.auteur = membre->id();

    // The codes live only here, for at most two passes, and go nowhere but to `executer`.
    std::optional<std::string> pin, validateur, pinValidateur;
    std::optional<Resultat> resultat;
    // At most two passes; the second only follows a validateur_requis refusal on the first.
    for (int passe = 0; passe < 2; ++passe) {
        // Whether this pass already asked an approval; a refusal after an approval ends the loop
        // instead of asking again.
        const bool validateurDemande = demanderValidateur;
        // On the second pass the pin from the first is kept, so only the approval is asked: the
        // author is left empty and only validators are set.
        if ((demanderCode && !pin) || demanderValidateur) {
            if (!ecran.garde || !gardeEquipe) co_return std::nullopt;
            std::optional<Membre> auteur;
            if (demanderCode && !pin) auteur = membre;
            std::optional<std::vector<Membre>> validateurs;
            if (demanderValidateur) {
                validateurs.emplace();
                // Every chef of the team except the acting member; the list may be empty, and the
                // dialog then offers only the remote request.
                for (const Membre& m : equipe.etat().membres)
                    if (m.chef() && !(membre && m.id() == membre->id())) validateurs->push_back(m);
            }
            std::optional<ReponseCode> reponse;
            {
                // The block scope lowers the flag as soon as the dialog ends, before the operation
                // is executed.
                DrapeauDialogue drapeau(equipe);
                reponse = co_await ouvrirDemandeCode(*ecran.noeud, std::move(auteur), std::move(validateurs),
                                                     options);
            }
            if (!reponse) co_return std::nullopt;
            // A reply without a pin (an approval-only pass) keeps the earlier one. The approver
            // fields are replaced each time, so a remote request clears them.
            if (reponse->pin) pin = reponse->pin;
            validateur = reponse->validateur;
            pinValidateur = reponse->pinValidateur;
        }

        const OptionsExecution codes{
            .pin = pin, .pinValidateur = pinValidateur, .validateur = validateur, .action = options.action};
        std::exception_ptr echec;
        try {
            // The exception is captured rather than handled here so that activity is recorded
            // after both success and failure, before the failure is sorted.
            resultat = co_await operations->executer(identite, type, donnees, codes);
        } catch (...) {
            echec = std::current_exception();
        }
        if (gardeEquipe) equipe.activite();
        if (echec) {
            try {
                // Rethrown only to sort by type. Any type other than HorsLigne or ErreurApi leaves
                // the coroutine and reaches the caller.
                std::rethrow_exception(echec);
            } catch (const HorsLigne& e) {
                // An action that waits for its answer, or an earlier one just recorded, is no failure.
                if (e.echec()) {
                    annonces.erreur(e.texte());
                } else {
                    annonces.attention(e.texte());
                    if (gardeEquipe) equipe.rafraichir();
                }
                co_return std::nullopt;
            } catch (const ErreurApi& e) {
                // A 401 also ends the staff session, while the team notifier is still alive.
                if (e.statut == 401 && gardeEquipe) equipe.sessionExpiree();
                annonces.erreur(messages::messageRefus(e.code, e.message));
                co_return std::nullopt;
            }
        }

        // A second pass only for a signed-in member: nobody is ever asked a code on kitchen screens.
        if (passe == 0 && membre && !validateurDemande && resultat->resultat == IssueOperation::refusee &&
            resultat->code == "validateur_requis") {
            demanderValidateur = true;
            continue;
        }
        break;
    }

    // Uses the Api read at the start, since the container may no longer be readable here.
    annoncerResultat(annonces, *resultat, options, api->horlogeFausse());
    // The drawer opens only for a recorded result of an operation that touches cash. lancer starts
    // the print task without awaiting it.
    if (resultat->enregistre() && toucheLesEspeces(type, donnees)) lancer(impression->ouvrirTiroir());
    if (gardeEquipe) equipe.rafraichir();
    co_return resultat;
}

} // namespace

namespace agir {

QCoro::Task<std::optional<Resultat>> agir(Contexte& ctx, Conteneur& ref, std::string type, Json donnees,
                                          OptionsAgir options) {
    // The screen and its guard are resolved now, before any suspension.
    return executerAgir(ecranDe(ctx), &ref, std::move(type), std::move(donnees), std::move(options));
}

} // namespace agir
