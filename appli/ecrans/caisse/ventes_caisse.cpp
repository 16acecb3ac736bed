/*
 * Builds the register's counter sale, its takeaway order and the refusal of a takeaway order.
 * venteComptoir and aEmporter each open the order dialog with a sender closure, and that closure
 * fixes one order id and one action id for as long as the dialog stays open. The closure hands
 * each send to envoyerComptoir or envoyerEmporter, which post "commande.envoyer" through agir and
 * return false when nothing was recorded. A counter sale that the venue took then schedules the
 * payment of its cart total. The takeaway header edits the clientEmporter fields, which a recorded
 * send clears.
 */
#include "ecrans/caisse/ecran_caisse.h"

#include "ecrans/caisse/encaisser.h"
#include "ecrans/caisse/etat_ecran_caisse.h"
#include "ecrans/commun/agir.h"
#include "ecrans/commun/motif.h"
#include "ecrans/serveur/commander.h"
#include "ecrans/serveur/options_agir.h"
#include "etat/annonces.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "ui/champs.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/media.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"

#include <QRegularExpression>
#include <QString>

using namespace moteur;

namespace ecran_caisse {

namespace {

// Each chosen line becomes one operation, kept in the order the lines were chosen. An empty cart
// gives an empty array.
Json operations(const std::vector<LigneChoisie>& lignes) {
    Json ops = Json::array();
    for (const LigneChoisie& l : lignes) ops.push_back(l.operation());
    return ops;
}

// payer_avant_envoi goes with the success toast in envoyerComptoir, which asks to collect the
// payment before the order leaves for the kitchen.
Json donneesComptoir(const std::string& commande, const std::string& note, bool payerAvant,
                     const std::vector<LigneChoisie>& lignes) {
    return Json{{"commande", commande},
                {"type", "comptoir"},
                {"note_cuisine", note},
                {"payer_avant_envoi", payerAvant},
                {"lignes", operations(lignes)}};
}

Json donneesEmporter(const std::string& commande, const std::string& note, const std::vector<LigneChoisie>& lignes,
                     const std::string& prenom, const std::string& whatsapp) {
    Json d{{"commande", commande}, {"type", "emporter"}, {"note_cuisine", note}, {"lignes", operations(lignes)}};
    // A blank first name is left out of the payload. A non-blank one is sent trimmed.
    const std::string p = QString::fromStdString(prenom).trimmed().toStdString();
    if (!p.empty()) d["prenom_client"] = p;
    const QString w = QString::fromStdString(whatsapp);
    // A blank number is left out. Otherwise every whitespace is removed, so "01 97 00 00 00" is
    // sent as "0197000000".
    if (!w.trimmed().isEmpty()) d["whatsapp_client"] = QString(w).remove(QRegularExpression("\\s")).toStdString();
    return d;
}

std::vector<std::string> motifsRefus() {
    return {"Client injoignable", "Plat épuisé", "Fermeture"};
}

Json donneesRefus(const std::string& commande, const std::string& motif) {
    return Json{{"commande", commande}, {"motif", motif}};
}

// The number the venue gave a new order ("etat" → "commande" → "numero"), empty when absent.
std::string numeroDe(const Resultat& r) {
    if (!r.etat) return {};
    const Json* commande = lecture::membre(*r.etat, "commande");
    if (!commande || !commande->is_object()) return {};
    return lecture::texte(*commande, "numero");
}

// Whether the venue took the order as it is (its own toast and what follows are only for those).
bool prise(const Resultat& r) {
    // Both acceptee and a_verifier count as taken. Any other outcome gets no success toast, and a
    // counter sale then gets no payment either.
    return r.resultat == IssueOperation::acceptee || r.resultat == IssueOperation::a_verifier;
}

// A step that nobody awaits: a failure is an error toast, never an escape.
QCoro::Task<> sansEchec(Annonces annonces, QCoro::Task<> tache) {
    // Only exceptions derived from std::exception become the toast. The Annonces is held by value,
    // so the task does not depend on its caller's frame.
    try {
        co_await std::move(tache);
    } catch (const std::exception&) {
        annonces.erreur(textes::erreurInconnue);
    }
}

} // namespace

QCoro::Task<> EtatEcranCaisse::venteComptoir(std::string caisse, bool boutique, bool payerAvant) {
    const std::string titre = boutique ? "Nouvelle vente" : "Vente au comptoir";
    // A pay-first sale wins over the shop wording. For example, boutique with payerAvant gives
    // "Enregistrer puis encaisser".
    const std::string envoi = payerAvant ? "Enregistrer puis encaisser"
                              : boutique ? "Enregistrer la vente"
                                         : "Envoyer en cuisine";
    // The order id and the action id are drawn once, when the dialog opens. Every send from this
    // dialog, such as a retry after a lost answer, therefore carries the same ones. garde() lets
    // the send notice that the screen has gone.
    EnvoiCommande envoyer = [this, g = garde(), caisse, payerAvant, commande = uuid7(),
                             action = Operations::nouvelleAction()](std::vector<LigneChoisie> lignes,
                                                                    std::string note) -> QCoro::Task<bool> {
        return envoyerComptoir(g, caisse, commande, action, payerAvant, std::move(lignes), std::move(note));
    };
    co_await ouvrirCommander(contexte(), std::move(envoyer), titre, nullptr, envoi);
}

QCoro::Task<bool> EtatEcranCaisse::envoyerComptoir(Garde g, std::string caisse, std::string commande, std::string action,
                                                   bool payerAvant, std::vector<LigneChoisie> lignes, std::string note) {
    // A screen that has gone sends nothing and reports false.
    if (!g) co_return false;
    const Annonces annonces = annoncesDe(contexte());
    OptionsAgir options;
    options.action = action;
    const auto r = co_await agir::agir(contexte(), conteneur(), "commande.envoyer",
                                       donneesComptoir(commande, note, payerAvant, lignes), std::move(options));
    // No result, or a result that was not recorded, reports false. A recorded order whose screen
    // has gone, or that the venue did not take, reports true without a toast or a payment.
    if (!r || !r->enregistre()) co_return false;
    if (!g || !prise(*r)) co_return true;
    const std::string numero = numeroDe(*r);
    annonces.succes(payerAvant ? "Vente " + numero + " : encaissez, elle partira ensuite en cuisine."
                               : "Vente " + numero + " envoyée en cuisine.");
    Cible cible;
    cible.commande = commande;
    // With no number from the venue, the payment is labelled "comptoir".
    cible.libelle = numero.empty() ? "comptoir" : numero;
    cible.resteAPayer = panier::total(lignes).value_or(0); // the order dialog sends no cart without a total
    // The payment opens once the order dialog has gone.
    apres(Duree(0), [this, cible, caisse] { lancer(sansEchec(annoncesDe(contexte()), encaisser(cible, caisse))); });
    co_return true;
}

QCoro::Task<> EtatEcranCaisse::aEmporter() {
    EnvoiCommande envoyer = [this, g = garde(), commande = uuid7(),
                             action = Operations::nouvelleAction()](std::vector<LigneChoisie> lignes,
                                                                    std::string note) -> QCoro::Task<bool> {
        return envoyerEmporter(g, commande, action, std::move(lignes), std::move(note));
    };
    co_await ouvrirCommander(contexte(), std::move(envoyer), "Commande à emporter", enTeteEmporter(),
                             "Enregistrer la commande");
}

// Takes the same steps as envoyerComptoir, but it reads the client's first name and number from
// clientEmporter at the moment of sending.
QCoro::Task<bool> EtatEcranCaisse::envoyerEmporter(Garde g, std::string commande, std::string action,
                                                   std::vector<LigneChoisie> lignes, std::string note) {
    if (!g) co_return false;
    const Annonces annonces = annoncesDe(contexte());
    OptionsAgir options;
    options.action = action;
    const auto r = co_await agir::agir(contexte(), conteneur(), "commande.envoyer",
                                       donneesEmporter(commande, note, lignes, clientEmporter->prenom.texte(),
                                                       clientEmporter->whatsapp.texte()),
                                       std::move(options));
    if (!r || !r->enregistre()) co_return false;
    if (!g) co_return true;
    // An order that was recorded but not taken gets no toast, yet it still clears the client
    // fields below.
    if (prise(*r)) annonces.succes("Commande " + numeroDe(*r) + " enregistrée");
    // The fields are cleared only after a recorded send while the screen still exists. A failed
    // send keeps what was typed, ready for a retry.
    clientEmporter->prenom.vider();
    clientEmporter->whatsapp.vider();
    co_return true;
}

PtrElement EtatEcranCaisse::enTeteEmporter() {
    // Consommateur rebuilds with the screen size. The fields are bound to the controllers of the
    // captured clientEmporter.
    return cree<Consommateur>([client = clientEmporter](Contexte& ctx, Surveillant&) -> PtrElement {
        const bool large = DonneesMedia::de(ctx).taille.largeur >= 640;
        Enfants champs{cree<Champ>(ChampsChamp{.libelle = "Prénom du client", .controleur = &client->prenom, .longueurMax = 60},
                                   Cle("prenom-client")),
                       cree<Champ>(ChampsChamp{.libelle = "WhatsApp (facultatif)",
                                               .controleur = &client->whatsapp,
                                               .indication = "01 97 00 00 00",
                                               .aide = "Pour prévenir le client quand c’est prêt.",
                                               .clavier = TypeClavier::telephone},
                                   Cle("whatsapp-client"))};
        // From 640 px wide the two fields sit side by side; at 600 px they stack in one column.
        // The 12 px bottom margin separates them from the dialog's body.
        return cree<Rembourrage>(Marges{0, 0, 0, 12}, cree<Grille>(large ? 2 : 1, 12, std::move(champs)));
    });
}

QCoro::Task<> EtatEcranCaisse::refuser(std::string commande) {
    // The guard is taken before the reason dialog is awaited. If the reason dialog is cancelled,
    // so no reason comes back, or if the screen has gone, nothing is sent.
    const Garde g = garde();
    const auto motif = co_await demanderMotif(contexte(), motifsRefus(), "Refuser la commande à emporter");
    if (!g || !motif) co_return;
    co_await agir::agir(contexte(), conteneur(), "emporter.refuser", donneesRefus(commande, *motif),
                        optionsAgir("Commande refusée"));
}

} // namespace ecran_caisse
