/*
 * Builds the two delivery dialogs: a list of delivery cards read from the "/equipe/livraisons"
 * reading, and a form that records a new delivery for one order. Each card's status buttons go
 * through the dialog's shared Occupation and call changerStatut, which sends "livraison.statut"
 * through agir and then re-reads the list. The form's state keeps its text controllers, the chosen
 * courier and a sending flag. enregistrer sends "livraison.preparer" with a delivery id and an
 * action made once per opened form, then re-reads the list and closes the dialog on success.
 * ouvrirLivraisons and ouvrirPreparerLivraison open these dialogs and complete when they close.
 */
#include "ecrans/modules/livraisons.h"

#include "ecrans/commun/agir.h"
#include "ecrans/commun/motif.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/modules/affichage.h"
#include "etat/equipe.h"
#include "etat/lectures.h"
#include "noyau/lecture.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "theme/jetons_tons.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"
#include "noyau/format.h"

using namespace moteur;

namespace {

// The reading path the list watches and that both writers re-read, so an open "Livraisons" dialog
// shows the change.
constexpr const char* cheminLivraisons = "/equipe/livraisons";

// Maps the four known status codes to a label and a colour. Any other code, including an empty
// one, gives an empty grey badge instead of failing.
PtrElement badgeStatut(const std::string& statut) {
    if (statut == "a_livrer") return cree<Badge>("À livrer", CouleurBadge::jaune);
    if (statut == "en_route") return cree<Badge>("En route", CouleurBadge::bleu);
    if (statut == "livree") return cree<Badge>("Livrée", CouleurBadge::vert);
    if (statut == "echec") return cree<Badge>("Pas livrée", CouleurBadge::rouge);
    return cree<Badge>("", CouleurBadge::gris);
}

// ---- The list ---------------------------------------------------------------------------------

// Whatever the outcome, the list is read again.
QCoro::Task<> changerStatut(Contexte& ctx, std::string id, std::string vers, std::string succes) {
    // id, vers and succes are taken by value, so the coroutine frame owns them after the button's
    // lambda has returned. ctx is a reference and must outlive the task.
    const Annonces annonces = annoncesDe(ctx);
    Conteneur& conteneur = PorteeEtat::de(ctx);
    OptionsAgir options;
    options.succes = std::move(succes);
    // An exception from agir becomes an error toast and is swallowed, so the re-read below runs
    // after success and failure alike.
    try {
        auto tache = agir::agir(ctx, conteneur, std::string("livraison.statut"), Json{{"livraison", id}, {"statut", vers}},
                                std::move(options));
        co_await std::move(tache);
    } catch (...) {
        annonces.erreur(texteErreur(std::current_exception()));
    }
    relireLecture(conteneur, cheminLivraisons);
}

// Builds one delivery card: a title with a status badge, the address, the phone and courier line,
// the optional note, and the buttons for the next statuses.
PtrElement carteLivraison(const Json& l, Occupation& occupation, Contexte& ctx) {
    const std::string id = lecture::texte(l, "id");
    const std::string statut = lecture::texte(l, "statut");
    const Json& commande = lecture::objet(l, "commande");
    // The title is "Commande " + numero, for example "Commande 42". With a first name it becomes
    // "Commande 42 · " followed by that name.
    const std::string reference = "Commande " + lecture::texte(commande, "numero");
    const std::string prenom = lecture::texte(commande, "prenom_client");
    Enfants lignes;
    lignes.push_back(rangee({cree<Etendu>(modules::gras(prenom.empty() ? reference : reference + " · " + prenom)),
                             badgeStatut(statut)},
                            8));
    const std::string quartier = lecture::texte(l, "quartier");
    // The quarter is appended after ", " only when it is non-empty.
    lignes.push_back(texte(lecture::texte(l, "adresse") + (quartier.empty() ? "" : ", " + quartier),
                           {.style = jetons::texte(jetons::t14, {.graisse = 600})}));
    const std::string livreur = lecture::texte(lecture::objet(l, "livreur"), "nom_affiche");
    // The courier's name is read in every case, but only a "livreur" member that is a JSON object
    // shows "Livreur : …". An absent or null member shows "Pas encore de livreur".
    const bool avecLivreur = lecture::membre(l, "livreur") && lecture::membre(l, "livreur")->is_object();
    lignes.push_back(modules::gris(modules::joindre(
        {lecture::texte(l, "telephone_client"), avecLivreur ? "Livreur : " + livreur : "Pas encore de livreur"})));
    if (const std::string note = lecture::texte(l, "note"); !note.empty()) lignes.push_back(modules::gris(note));

    // One status button: its label, its variant, the target status it sends and the success text
    // passed to agir.
    struct Geste {
        const char* libelle;
        Variante variante;
        const char* vers;
        std::string succes;
    };
    std::vector<Geste> gestes;
    // The allowed moves are a_livrer→en_route, echec→en_route, and en_route→livree or echec. A
    // "livree" card or an unknown status gets no buttons, so the button row is skipped.
    if (statut == "a_livrer") gestes.push_back({"Partie en livraison", Variante::bleu, "en_route", reference + " est en route."});
    if (statut == "echec") gestes.push_back({"Repart en livraison", Variante::bleu, "en_route", reference + " est en route."});
    if (statut == "en_route") {
        gestes.push_back({"Livrée", Variante::bleu, "livree", reference + " est livrée."});
        gestes.push_back({"Pas livrée", Variante::danger, "echec", "Noté : " + reference + " n’a pas été livrée."});
    }
    if (!gestes.empty()) {
        Enfants boutons;
        for (const Geste& g : gestes)
            boutons.push_back(cree<Bouton>(
                ChampsBouton{.libelle = g.libelle,
                             .variante = g.variante,
                             .hauteur = 44.0,
                             .onTap = occupation.sur([&ctx, id, vers = std::string(g.vers), succes = g.succes] {
                                 return changerStatut(ctx, id, vers, succes);
                             })},
                Cle(std::string(g.vers) + ":" + id)));
        lignes.push_back(modules::rangeeBoutons(std::move(boutons)));
    }
    return modules::carte(colonne(std::move(lignes), 6, AlignementTransversal::etirer), Couleurs::transparent.rgba(),
                          Cle("livraison:" + id));
}

// Three cases. While the list is not read yet, it shows lue.attente in grey. An empty list gets
// guidance text. Otherwise it shows one card per delivery, in list order.
PtrElement listeLivraisons(Contexte& ctx, Surveillant& s, Occupation& occupation) {
    const modules::ListeLue lue = modules::lireListe(s, cheminLivraisons);
    if (!lue.liste) return modules::gris(lue.attente);
    if (lue.liste->empty())
        return modules::gris("Aucune livraison en cours. Pour en lancer une : ouvrez une commande à emporter à la "
                             "caisse, puis « Livrer cette commande ».");
    Enfants cartes;
    for (const Json& l : *lue.liste)
        cartes.push_back(carteLivraison(l, occupation, ctx));
    return colonne(std::move(cartes), 8, AlignementTransversal::etirer);
}

// ---- The form ---------------------------------------------------------------------------------

class Preparer : public ElementAvecEtat {
public:
    // The form element carries only the order id. Everything the user enters lives in
    // EtatPreparer.
    explicit Preparer(std::string commande) : commande(std::move(commande)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string commande;
};

// Watches the team provider, so the courier buttons follow the current member list on every
// rebuild.
class EtatPreparer : public StateDe<Preparer> {
public:
    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
            return contenu(equipe.membres);
        });
    }

private:
    // The controllers are owned by the state, so typed text survives rebuilds. Each field receives
    // a pointer to one of them.
    ControleurTexte m_adresse, m_quartier, m_telephone, m_note;
    // An empty value means "Plus tard" (no courier). Otherwise it holds the chosen member's id.
    std::optional<std::string> m_livreur;
    // Set while a save is in flight. It removes the submit button's action and makes enregistrer
    // return at once.
    bool m_envoi = false;
    // The delivery this form notes, named once per opening.
    const std::string m_livraison = uuid7();
    // Like m_livraison, this is fixed for one opened form. A retry after a failure therefore sends
    // the same delivery id and the same action.
    const std::string m_action = Operations::nouvelleAction();

    PtrElement contenu(const std::vector<Membre>& membres) {
        Enfants enfants;
        enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Adresse",
                                                  .controleur = &m_adresse,
                                                  .indication = "Rue, repère, maison",
                                                  .autofocus = true},
                                      Cle("adresse")));
        enfants.push_back(cree<Champ>(
            ChampsChamp{.libelle = "Quartier (facultatif)", .controleur = &m_quartier, .indication = "Cadjehoun"},
            Cle("quartier")));
        enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Téléphone du client (facultatif)",
                                                  .controleur = &m_telephone,
                                                  .indication = "+229 01 97 00 00 00",
                                                  .clavier = TypeClavier::telephone},
                                      Cle("telephone")));
        Enfants boutons;
        // "Plus tard" is blue only while no courier is chosen, and a tap clears the choice.
        // modifier runs only while the guard g holds.
        boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = "Plus tard",
                                                    .variante = m_livreur ? Variante::secondaire : Variante::bleu,
                                                    .hauteur = 44.0,
                                                    .onTap =
                                                        [g = garde(), this] {
                                                            if (g) modifier([&] { m_livreur.reset(); });
                                                        }},
                                       Cle("livreur:")));
        // One button per member. The chosen one is blue, and its key is "livreur:" + id, while
        // "Plus tard" uses "livreur:" with nothing after it.
        for (const Membre& m : membres) {
            const std::string id = m.id();
            boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = m.nom(),
                                                        .variante = m_livreur == id ? Variante::bleu : Variante::secondaire,
                                                        .hauteur = 44.0,
                                                        .onTap =
                                                            [g = garde(), this, id] {
                                                                if (g) modifier([&] { m_livreur = id; });
                                                            }},
                                           Cle("livreur:" + id)));
        }
        enfants.push_back(colonne({texte("Livreur", {.style = jetons::texte(jetons::t14, {.graisse = 800})}),
                                   modules::rangeeBoutons(std::move(boutons))},
                                  6, AlignementTransversal::etirer));
        enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Note (facultatif)",
                                                  .controleur = &m_note,
                                                  .indication = "Sonner deux fois, monnaie sur 10 000 F…"},
                                      Cle("note")));
        // While m_envoi is set the button has no action. lancer starts enregistrer without
        // awaiting it.
        enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = "Noter la livraison",
                                                    .taille = TailleBouton::grand,
                                                    .pleineLargeur = true,
                                                    .onTap = m_envoi ? nullptr : std::function<void()>([g = garde(), this] {
                                                        if (g) lancer(enregistrer());
                                                    })},
                                       Cle("noter")));
        return colonne(std::move(enfants), 12, AlignementTransversal::etirer);
    }

    QCoro::Task<> enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        // A second check catches a tap that arrives before the rebuild removes the action.
        if (m_envoi) co_return;
        const std::string adresse = format::rogne(m_adresse.texte());
        // The address is trimmed first, so spaces alone count as empty. In that case nothing is
        // sent and m_envoi stays false.
        if (adresse.empty()) {
            annonces.erreur("Donnez l’adresse de livraison.");
            co_return;
        }
        const Garde g = garde();
        Contexte& ctx = contexte();
        Conteneur& conteneur = PorteeEtat::de(ctx);
        // The flag is set before sending, so the rebuilt button loses its action during the
        // request.
        modifier([&] { m_envoi = true; });
        // The optional fields are sent trimmed, possibly empty. With no courier, "livreur" is sent
        // as JSON null.
        Json donnees{{"livraison", m_livraison},
                     {"commande", element().commande},
                     {"adresse", adresse},
                     {"quartier", format::rogne(m_quartier.texte())},
                     {"telephone_client", format::rogne(m_telephone.texte())},
                     {"note", format::rogne(m_note.texte())},
                     {"livreur", m_livreur ? Json(*m_livreur) : Json()}};
        OptionsAgir options;
        options.succes = std::string("Livraison notée. Suivez-la dans « Livraisons ».");
        options.action = m_action;
        std::optional<Resultat> r;
        try {
            auto tache = agir::agir(ctx, conteneur, std::string("livraison.preparer"), std::move(donnees),
                                    std::move(options));
            r = co_await std::move(tache);
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        // If the state went away during the await, it stops without touching any member.
        if (!g) co_return;
        // Only a recorded result re-reads the list and closes the dialog with true. A failure, an
        // exception or an unrecorded result clears m_envoi, so the user can retry with the same
        // m_livraison.
        if (r && r->enregistre()) {
            relireLecture(conteneur, cheminLivraisons);
            fermerDialogue(contexte(), true);
            co_return;
        }
        modifier([&] { m_envoi = false; });
    }
};

std::unique_ptr<State> Preparer::creerEtat() const {
    return std::make_unique<EtatPreparer>();
}

} // namespace

// AvecOccupation supplies one Occupation shared by every card. The Consommateur rebuilds the list
// whenever the watched reading changes.
QCoro::Task<> ouvrirLivraisons(Contexte& ctx) {
    auto tache = ouvrirDialogue<bool>(
        ctx,
        [](Contexte&) {
            return cree<AvecOccupation>([](Contexte&, Occupation& occupation) {
                return cree<Consommateur>([&occupation](Contexte& ctx, Surveillant& s) {
                    return listeLivraisons(ctx, s, occupation);
                });
            });
        },
        "Livraisons",
        OptionsDialogue{.description = "Les commandes à livrer et celles qui sont en route.", .large = true});
    co_await std::move(tache);
}

// The order id is copied into the builder lambda, and reference becomes the dialog's description.
QCoro::Task<> ouvrirPreparerLivraison(Contexte& ctx, std::string commande, std::string reference) {
    auto tache = ouvrirDialogue<bool>(
        ctx, [commande](Contexte&) { return cree<Preparer>(commande); }, "Livrer la commande",
        OptionsDialogue{.description = std::move(reference)});
    co_await std::move(tache);
}
