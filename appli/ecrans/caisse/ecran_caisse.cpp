/*
 * Builds and drives the cashier's working screen. `construire` watches the app's readiness, the
 * team and the read of "/equipe/ma-caisse", then shows exactly one view: loading, an error, the
 * opening form, a closing in progress, or the open register. `encaisser` opens the payment dialog
 * for one bill and clears the chosen bill once something was collected. `montrer` selects a bill
 * by session or order key when it is among the open bills. The static `EcranCaisse` helpers build
 * the label, the notice and the bill key that these views use.
 */
#include "ecrans/caisse/ecran_caisse.h"

#include "ecrans/caisse/etat_ecran_caisse.h"
#include "etat/lectures.h"
#include "noyau/lecture.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;

namespace ecran_caisse {

QCoro::Task<> EtatEcranCaisse::encaisser(Cible cible, std::string caisse) {
    // The guard is taken before the dialog is awaited, because this state may be disposed while
    // the dialog is open.
    const Garde g = garde();
    const bool encaisse = co_await ouvrirEncaisser(contexte(), std::move(caisse), std::move(cible));
    if (!g || !encaisse) co_return;
    modifier([&] { choisie.reset(); });
    // Only on the dedicated station (`integre` false), the team notifier is locked 1.5 s after a
    // payment.
    if (!element().integre)
        apres(Duree(1500), [this] { conteneur().notifier(equipe::equipeProvider).verrouiller(); });
}

void EtatEcranCaisse::montrer(const std::optional<std::string>& idSession, const std::optional<std::string>& idCommande,
                              const std::vector<Json>& additions) {
    // A session id wins over an order id, matching the way `cle` builds a bill's key.
    const std::optional<std::string> voulue = idSession ? idSession : idCommande;
    if (!voulue) return;
    // If no open bill has that key, only a session id is kept, in `session`. An order id alone is
    // dropped.
    for (const Json& a : additions)
        if (EcranCaisse::cle(a) == *voulue) {
            modifier([&] { choisie = *voulue; });
            return;
        }
    if (idSession) modifier([&] { session = *idSession; });
}

PtrElement EtatEcranCaisse::construire(Contexte&) {
    return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
        const Pret* pret = pretDe(s.surveiller(appliProvider));
        if (!pret) return cree<BoiteTaillee>(std::nullopt, std::nullopt);
        const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
        const auto& lu = s.surveiller(lectureProvider("/equipe/ma-caisse"));
        std::optional<Json> caisse;
        bool forme = true;
        // A malformed body sets `forme` to false instead of letting the exception leave the build.
        try {
            caisse = LectureJson::objet(lu);
        } catch (const std::exception&) {
            forme = false;
        }
        // The loading view shows only while nothing has been read yet. A reload that already has
        // data keeps the current view.
        if (!lu.donnee() && lu.enChargement())
            return boite({.couleur = Couleurs::fond.rgba(),
                          .enfant = cree<Centrer>(texte("Chargement de la caisse…",
                                                        {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600})}))});
        if (!lu.donnee() || !forme) return erreurCaisse(LectureJson::messageErreur(lu));
        // A well-formed read with no register object means no register is open for this member.
        if (!caisse) return formulaireOuverture(ctx, equipe);
        // Any status other than "ouverte" is treated as a closing already begun.
        if (lecture::texte(*caisse, "statut") != "ouverte") return clotureEnCours(ctx, *caisse);
        return caisseOuverte(ctx, s, *pret, *caisse);
    });
}

} // namespace ecran_caisse

std::string EcranCaisse::libelleAdditions(size_t ouvertes) {
    // For example, 0 gives "À encaisser" and 3 gives "À encaisser (3)".
    return ouvertes == 0 ? "À encaisser" : "À encaisser (" + std::to_string(ouvertes) + ")";
}

std::optional<std::string> EcranCaisse::avisRemises(int64_t remises) {
    // Zero or a negative count gives no notice. 1 gives "1 remise de caisse…" and 2 gives "2
    // remises de caisse…".
    if (remises <= 0) return std::nullopt;
    return std::to_string(remises) + " remise" + (remises >= 2 ? "s" : "") +
           " de caisse d’un serveur à compter et accepter.";
}

std::string EcranCaisse::cle(const Json& addition) {
    const std::string session = lecture::texte(addition, "session");
    // A bill with an empty session falls back to its order id.
    return session.empty() ? lecture::texte(addition, "commande") : session;
}

std::unique_ptr<State> EcranCaisse::creerEtat() const {
    return std::make_unique<ecran_caisse::EtatEcranCaisse>();
}
