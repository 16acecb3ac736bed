// The state of the cashier's screen, shared by the files that build its parts: opening and closing
// the register, the sales it records, the open register's page. Private to this folder.
#pragma once

#include "ecrans/caisse/ecran_caisse.h"
#include "ecrans/caisse/encaisser.h"
#include "ecrans/serveur/commander.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "noyau/operations.h"
#include "noyau/uuid.h"
#include "ui/occupation.h"

#include "moteur/elements/composants.h"
#include "moteur/etat/surveillant.h"
#include "moteur/execution/garde.h"
#include "moteur/execution/tache_liee.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ecran_caisse {

enum class Filtre { tout, table, emporter, comptoir };

class EtatEcranCaisse : public moteur::StateDe<EcranCaisse> {
public:
    VueCaisse vue = VueCaisse::additions;
    Filtre filtre = Filtre::tout;
    std::optional<std::string> choisie;
    std::optional<std::string> regleeChoisie;
    std::optional<std::string> session;
    moteur::ControleurTexte fond;
    // The takeaway dialog's two fields, kept from one opening to the next until an order is recorded.
    // The dialog shares them: it may outlive the screen (the screen leaving, the whole tree going).
    struct ClientEmporter {
        moteur::ControleurTexte prenom, whatsapp;
    };
    std::shared_ptr<ClientEmporter> clientEmporter = std::make_shared<ClientEmporter>();
    Occupation occupation{*this};
    moteur::Conteneur& conteneur() { return moteur::PorteeEtat::de(contexte()); }

    // Collecting a bill: once something was collected the selection goes, and on the register's
    // own device the session locks a moment later so the next action asks for a code again.
    QCoro::Task<> encaisser(Cible cible, std::string caisse);
    QCoro::Task<> cloturer(std::string caisse, std::optional<std::string> statut);

    // The opening form names its cash and its action once: a second tap after a lost answer sends
    // the same envelope, so a second cash never opens. A recorded opening starts a new form.
    std::string caisseAOuvrir = uuid7();
    std::string actionOuvrir = Operations::nouvelleAction();
    moteur::TacheLiee ouvrirCaisse();

    // The counter sale: the order dialog, then the payment of what was just recorded.
    QCoro::Task<> venteComptoir(std::string caisse, bool boutique, bool payerAvant);
    QCoro::Task<bool> envoyerComptoir(moteur::Garde g, std::string caisse, std::string commande,
                                      std::string action, bool payerAvant, std::vector<LigneChoisie> lignes,
                                      std::string note);
    QCoro::Task<> aEmporter();
    QCoro::Task<bool> envoyerEmporter(moteur::Garde g, std::string commande, std::string action,
                                      std::vector<LigneChoisie> lignes, std::string note);
    moteur::PtrElement enTeteEmporter();
    QCoro::Task<> refuser(std::string commande);
    QCoro::Task<> relais();

    // What the room and kitchen views show: the bill of that session or order, else the table.
    void montrer(const std::optional<std::string>& idSession, const std::optional<std::string>& idCommande,
                 const std::vector<Json>& additions);

    // The waiting pages: the bar without actions, the banner, and one centred card.
    moteur::PtrElement attente(moteur::Contexte& ctx, std::string titre, std::optional<Json> caisse,
                               moteur::Enfants contenu);
    moteur::PtrElement formulaireOuverture(moteur::Contexte& ctx, const EtatEquipe& equipe);
    moteur::PtrElement clotureEnCours(moteur::Contexte& ctx, const Json& caisse);
    moteur::PtrElement erreurCaisse(const std::optional<std::string>& message);
    moteur::PtrElement caisseOuverte(moteur::Contexte& ctx, moteur::Surveillant& s, const Pret& pret,
                                     const Json& caisse);
    moteur::PtrElement construire(moteur::Contexte&) override;
};

} // namespace ecran_caisse
