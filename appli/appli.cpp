/*
 * Builds the application root and its router. The router maps each location to a screen through
 * `page`, and redirects to `destination`, which it computes from the device, staff and owner
 * states. `routeurProvider` makes it rerun that rule when those states change. The root state
 * installs an error boundary that turns uncaught errors into toasts. It shows a loading screen
 * until the first frame is painted, then subscribes to start-up and staff changes to reopen or
 * close the owner space. It reports every tap down to the staff notifier as activity.
 */
#include "appli.h"

#include "ecrans/ecran_chargement.h"
#include "ecrans/ecran_connexion.h"
#include "ecrans/ecran_lier.h"
#include "ecrans/ecran_service.h"
#include "ecrans/ecrans_demarrage.h"
#include "patron/connexion_patron.h"
#include "patron/espace_patron.h"
#include "theme/jetons.h"
#include "annonces_affichees.h"
#include "etat/annonces.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/texte.h"
#include "moteur/execution/erreurs.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/navigation/vue_routeur.h"
#include "moteur/routeur/routeur.h"

#include <algorithm>

using namespace moteur;

namespace {

// These are the seven locations the router is built with. `page` shows the loading screen for "/"
// and for any location it does not match.
const std::vector<std::string> emplacements{"/",          "/erreur",  "/lier",  "/relais",
                                            "/connexion", "/service", "/patron"};

// Only the `PatronFerme` alternative counts as closed. Every other alternative sends `destination`
// to "/patron".
bool patronFerme(const EtatPatron& p) {
    return std::holds_alternative<PatronFerme>(p);
}

// Who is signed in, and whether the screen is locked: what the router follows of the staff session.
std::pair<std::optional<std::string>, bool> sessionVue(const EtatEquipe& e) {
    // The session is reduced to the member id and the lock flag. This is the pair the router
    // follows, so other changes to the staff state do not rerun the redirect.
    return {e.membre ? std::optional<std::string>(e.membre->id()) : std::nullopt, e.verrouille};
}

// This empty box with no set size stands in for a screen whose state is not ready.
PtrElement vide() {
    return cree<BoiteTaillee>(std::nullopt, std::nullopt);
}

// The staff sign-in at "/connexion", built from the ready state and the staff session.
PtrElement connexion() {
    return cree<Consommateur>([](Contexte& ctx, Surveillant& s) -> PtrElement {
        // Both providers are watched before the early return, so the screen rebuilds when either
        // one changes, even while the device is not ready.
        const Pret* pret = pretDe(s.surveiller(appliProvider));
        const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
        if (!pret) return vide();
        const std::vector<std::string> roles = rolesPermis(*pret);
        std::vector<Membre> offerts;
        // Only members whose role this device permits are offered. A device type with no permitted
        // roles offers nobody.
        for (const Membre& m : equipe.membres)
            if (std::find(roles.begin(), roles.end(), m.role()) != roles.end()) offerts.push_back(m);
        std::optional<Membre> verrouille;
        // The signed-in member is passed as the locked one only while the session is locked;
        // otherwise none is passed.
        if (equipe.verrouille) verrouille = equipe.membre;
        // The callbacks keep the container rather than the build context, because they run after
        // this build.
        Conteneur* c = &PorteeEtat::de(ctx);
        return cree<EcranConnexion>(
            pret->configuration.nomEtablissement(), pret->appareil.nom(), std::move(offerts), verrouille,
            [c](Membre m, std::string code) {
                return c->notifier(equipe::equipeProvider).connecter(std::move(m), std::move(code));
            },
            [c] { return c->notifier(equipe::equipeProvider).deconnecter(); },
            Cle(equipe.verrouille ? "verrouille" : "ouvert"));
    });
}

// The owner space at "/patron", by its state.
PtrElement patron() {
    return cree<Consommateur>([](Contexte& ctx, Surveillant& s) -> PtrElement {
        const EtatPatron& etat = s.surveiller(patronProvider);
        Conteneur* c = &PorteeEtat::de(ctx);
        // The checks run in this order: to connect, error, open. Any other state, including a
        // closed owner space, shows the loading screen.
        if (std::holds_alternative<PatronAConnecter>(etat))
            return cree<ConnexionPatron>([c] { c->lancer(c->notifier(patronProvider).fermer()); });
        if (const auto* erreur = std::get_if<PatronEnErreur>(&etat))
            return cree<EcranErreur>(erreur->message,
                                     [c] { c->lancer(c->notifier(patronProvider).recharger()); });
        if (std::holds_alternative<PatronOuvert>(etat)) return cree<EspacePatron>("");
        return cree<EcranChargement>();
    });
}

// Each location gets its own screen. The three screens that read the device state watch it inside
// a `Consumer`, so they rebuild as start-up moves on.
PtrElement page(Contexte&, const std::string& lieu) {
    if (lieu == "/erreur")
        return cree<Consommateur>([](Contexte& ctx, Surveillant& s) -> PtrElement {
            const auto* erreur = std::get_if<EnErreur>(&s.surveiller(appliProvider));
            Conteneur* c = &PorteeEtat::de(ctx);
            // If the state is no longer an error when this rebuilds, the message is empty. The
            // retry button restarts start-up.
            return cree<EcranErreur>(erreur ? erreur->message : "",
                                     [c] { c->lancer(c->notifier(appliProvider).demarrer()); });
        });
    if (lieu == "/lier")
        return cree<Consommateur>([](Contexte& ctx, Surveillant& s) -> PtrElement {
            Conteneur* c = &PorteeEtat::de(ctx);
            const auto* aLier = std::get_if<ALier>(&s.surveiller(appliProvider));
            return cree<EcranLier>(
                [c](std::string code, std::string nom, bool leger) {
                    // The screen passes (code, name, light), while the notifier takes (code,
                    // light, name), so the arguments are reordered here.
                    return c->notifier(appliProvider).lier(std::move(code), leger, std::move(nom));
                },
                [c] { return c->notifier(patronProvider).ouvrir(); }, aLier ? aLier->raison : "");
        });
    if (lieu == "/relais")
        return cree<Consommateur>([](Contexte& ctx, Surveillant& s) -> PtrElement {
            const Pret* pret = pretDe(s.surveiller(appliProvider));
            // Relay details exist only once the device is ready. Until then the screen is an empty
            // box.
            if (!pret) return vide();
            Conteneur* c = &PorteeEtat::de(ctx);
            return cree<EcranRelais>(pret->appareil.nom(), pret->configuration.nomEtablissement(),
                                     [c] { c->lancer(c->notifier(appliProvider).oublier()); });
        });
    if (lieu == "/connexion") return connexion();
    if (lieu == "/service") return cree<EcranService>();
    if (lieu == "/patron") return patron();
    return cree<EcranChargement>();
}

// What reaches a boundary (the engine's hook: taps, timers, frames; the container's handler:
// listeners, microtasks, tasks nobody awaits) is an error toast of the container, never a crash or
// silence. A hook that was there before (a test harness's) is told too.
CrochetErreur frontiereErreurs(Conteneur& conteneur, CrochetErreur precedent) {
    // The same boundary serves both the engine's hook and the container's handler. Each error
    // becomes a toast of the container's announcements and is also passed to the previous hook.
    return erreursEnAnnonces(annoncesDe(conteneur), std::move(precedent));
}

class EtatBrasto : public StateDe<Brasto> {
public:
    // These subscriptions are made in `brancher` and dropped on release.
    std::vector<Abonnement> abonnements;
    // This stays false until the first frame is painted, and `construire` shows only the loading
    // screen until then.
    bool branche = false;
    Conteneur* conteneur = nullptr;
    // This is the engine hook found at start. It is restored on release.
    CrochetErreur crochetPrecedent;

    // The first frame is the loading screen whatever start-up finds: the states are read, and
    // start-up begins, only once it is painted.
    void initialiser() override {
        conteneur = &PorteeEtat::de(contexte());
        // Setting an empty hook returns the one it replaces. The boundary wraps that previous
        // hook, so it keeps being told.
        crochetPrecedent = definirCrochetErreur({});
        definirCrochetErreur(frontiereErreurs(*conteneur, crochetPrecedent));
        conteneur->poserGestionnaireErreur(frontiereErreurs(*conteneur, crochetPrecedent));
        // After the first frame, `brancher` runs inside `modifier`, so the same rebuild switches
        // from the loading screen to the router.
        apresImage([this] { modifier([this] { brancher(); }); });
    }

    void brancher() {
        branche = true;
        Conteneur& c = PorteeEtat::de(contexte());
        Conteneur* pc = &c;
        // A device that is not paired reopens a saved owner session once start-up knows it.
        abonnements.push_back(c.ecouter(appliProvider, [pc](const EtatAppli* avant, const EtatAppli& apres) {
            // This fires only on the step from `Chargement` to `ALier`. The first notification,
            // with no previous state, never matches.
            if (avant && std::holds_alternative<Chargement>(*avant) && std::holds_alternative<ALier>(apres))
                pc->lancer(pc->notifier(patronProvider).reprendre());
        }));
        // On a shared staff device, the owner space closes when the staff session locks or ends.
        abonnements.push_back(c.ecouter(equipe::equipeProvider, [pc](const EtatEquipe* avant, const EtatEquipe& apres) {
            auto absent = [](const EtatEquipe& e) { return e.verrouille || !e.membre; };
            // Only the step from present to absent acts. A session that is present now, or was
            // already absent, returns. With no previous state, an absent session still acts.
            if (!absent(apres) || (avant && absent(*avant))) return;
            // The owner space closes only on a ready device where it is open. On an unpaired
            // device, the owner space stays open.
            if (!pretDe(pc->lire(appliProvider)) || patronFerme(pc->lire(patronProvider))) return;
            pc->lancer(pc->notifier(patronProvider).fermer());
        }));
    }
    void liberer() override {
        // Listeners go first, so none runs while the error hooks are being taken down.
        abonnements.clear();
        definirCrochetErreur(std::move(crochetPrecedent));
        conteneur->poserGestionnaireErreur({});
    }

    PtrElement construire(Contexte& ctx) override {
        // Until `brancher` runs, the router provider is not read, so the router is not yet created
        // by this build.
        if (!branche) return cree<EcranChargement>();
        Conteneur& c = PorteeEtat::de(ctx);
        Routeur& routeur = *c.lire(routeurProvider);
        Conteneur* pc = &c;
        // The router's page gets the default text style. The toast layer is its layer above every
        // route.
        auto toucher = std::make_shared<DetecteurGestes>(
            cree<StyleTexteDefaut>(jetons::texte(jetons::t16), cree<VueRouteur>(routeur, page, cree<AnnoncesAffichees>())));
        // The detector is translucent, so it reports a tap down without taking it from the screens
        // inside it.
        toucher->comportement = Comportement::translucide;
        toucher->surTapeBas = [pc](Decalage) { pc->notifier(equipe::equipeProvider).activite(); };
        return toucher;
    }
};

} // namespace

// The order decides ties: loading, then an open owner space, then error, unpaired, relay, post
// device, then an unlocked member. For example, a ready register with a locked member goes to
// "/connexion". The same register with an unlocked member goes to "/service".
std::string destination(const EtatAppli& appli, const EtatEquipe& equipe, const EtatPatron& patron) {
    if (std::holds_alternative<Chargement>(appli)) return "/";
    if (!patronFerme(patron)) return "/patron";
    if (std::holds_alternative<EnErreur>(appli)) return "/erreur";
    const Pret* pret = pretDe(appli);
    if (!pret) return "/lier";
    const TypeAppareil type = pret->appareil.type();
    if (type == TypeAppareil::relais) return "/relais";
    if (estPoste(type)) return "/service";
    if (equipe.membre && !equipe.verrouille) return "/service";
    return "/connexion";
}

std::vector<std::string> rolesPermis(const Pret& pret) {
    // A light device or a shop offers all four roles. Otherwise the device type decides, and any
    // other type offers none.
    if (pret.leger || pret.configuration.boutique()) return {"serveur", "caissier", "gerant", "patron"};
    const TypeAppareil type = pret.appareil.type();
    if (type == TypeAppareil::caisse) return {"caissier", "gerant", "patron"};
    if (type == TypeAppareil::telephone) return {"serveur", "gerant", "patron"};
    return {};
}

const Fournisseur<std::shared_ptr<Routeur>> routeurProvider([](Ref ref) {
    Conteneur* c = &ref.conteneur();
    // The rule returns no redirect when the location already is the target. For example, at
    // "/lier" just after pairing a register with nobody signed in, the target becomes
    // "/connexion".
    auto routeur = std::make_shared<Routeur>(emplacements, [c](const std::string& lieu) -> std::optional<std::string> {
        const std::string cible =
            destination(c->lire(appliProvider), c->lire(equipe::equipeProvider), c->lire(patronProvider));
        if (lieu == cible) return std::nullopt;
        return cible;
    });
    Relance& relance = routeur->relance();
    // The rule reruns on any device state change, but only on changes of the owner space's closed
    // flag and of the (member id, lock) pair.
    relance.suivre(*c, appliProvider);
    relance.suivre(*c, patronProvider, [](const EtatPatron& p) { return patronFerme(p); });
    relance.suivre(*c, equipe::equipeProvider, [](const EtatEquipe& e) { return sessionVue(e); });
    return routeur;
});

std::unique_ptr<State> Brasto::creerEtat() const {
    return std::make_unique<EtatBrasto>();
}
