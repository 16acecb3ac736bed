/*
 * Shows the stock as a dialog of product cards and records deliveries, transfers, uses, losses and
 * inventory counts for each product. ouvrirStock opens the dialog, and listeStock reads the team
 * and the "/stock" list, then groups the cards by category. Each card's gesture buttons call
 * saisir through a shared Occupation. saisir opens a second dialog holding a SaisieStock form. The
 * form's state checks the typed quantity and sends either a "stock.mouvement" or a
 * "stock.inventaire" action through agir::agir, closing its dialog only once the result is
 * recorded.
 */
#include "ecrans/stock/stock.h"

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
#include "ui/vide.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"
#include "noyau/format.h"

#include <cstdlib>

using namespace moteur;

namespace {

// The list path lireListe reads: one JSON object per tracked product.
constexpr const char* cheminStockStock = "/stock";

// One kind of stock entry. Its key becomes the movement "type" (or selects the inventory form),
// the label titles the button and dialog, and the help text becomes the dialog description.
struct Geste {
    const char* cle;
    const char* libelle;
    const char* aide;
};
// The order gives the button order on each card, and the first button is drawn as the principal
// one.
constexpr Geste gestes[] = {
    {"entree", "Livraison", "Ce qui vient d’arriver (fournisseur, marché)."},
    {"sortie_bar", "Vers le bar", "Sorti de la réserve vers le bar : ne change pas le stock total."},
    {"consommation", "Utilisé", "Utilisé en cuisine, hors ventes enregistrées."},
    {"perte", "Perte", "Casse, périmé, renversé : dites ce qui s’est passé."},
    {"inventaire", "Inventaire", "Comptez ce qui reste vraiment. Un écart est signalé au patron."},
};

// Only ASCII letters change, so "Boissons" becomes "BOISSONS" while accented UTF-8 bytes are left
// as they are.
std::string majusculesStock(const std::string& t) {
    std::string m = t;
    for (char& c : m)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return m;
}

// The level with its unit: "-3 casiers", "1 casier".
std::string niveauEnUnites(int64_t niveau, const std::string& unite) {
    // The plural follows the absolute value, so -3 gives "-3 casiers" while 1 and 0 give "1
    // casier" and "0 casier".
    return std::to_string(niveau) + " " + unite + (std::llabs(niveau) >= 2 ? "s" : "");
}

// ---- The entry form ---------------------------------------------------------------------------

class SaisieStock : public ElementAvecEtat {
public:
    SaisieStock(Json produit, std::string geste) : produit(std::move(produit)), geste(std::move(geste)) {}
    std::unique_ptr<State> creerEtat() const override;
    Json produit;
    std::string geste;
};

class EtatSaisieStock : public StateDe<SaisieStock> {
public:
    // Rebuilds on every keystroke in either field so the Enregistrer button enables or disables as
    // the input changes; the guard skips rebuilds after the state is gone.
    void initialiser() override {
        for (auto* c : {&m_quantite, &m_note})
            m_ecoutes.push_back(c->ecouter([g = garde(), this] {
                if (g) modifier();
            }));
    }
    // Index 0 is the quantity listener and index 1 the note listener, matching the push order in
    // initialiser.
    void liberer() override {
        m_quantite.nePlusEcouter(m_ecoutes[0]);
        m_note.nePlusEcouter(m_ecoutes[1]);
    }

    PtrElement construire(Contexte&) override {
        const Json& produit = element().produit;
        const std::string& geste = element().geste;
        // An inventory asks for a counted number and shows the expected level, in place of the
        // note field.
        const bool inventaire = geste == "inventaire";
        const std::string unite = lecture::texte(produit, "unite");
        Enfants enfants;
        enfants.push_back(cree<Champ>(
            ChampsChamp{.libelle = (inventaire ? "Nombre compté (" : "Quantité (") + unite + "s)",
                        .controleur = &m_quantite,
                        .clavier = TypeClavier::nombre,
                        .longueurMax = 6,
                        .autofocus = true,
                        .chiffres = true,
                        .onValide = [g = garde(), this](const std::string&) {
                            // Pressing enter submits under the same condition that enables the
                            // button.
                            if (g && peutEnregistrer()) lancer(valider());
                        }},
            Cle("quantite")));
        if (inventaire) {
            enfants.push_back(modules::gris("Attendu : " + std::to_string(lecture::entier(produit, "niveau").value_or(0)) +
                                            ". Votre code est demandé."));
        } else {
            // A placeholder is given only for deliveries and losses; the other gestures get an
            // empty note field.
            std::optional<std::string> indication;
            if (geste == "entree") indication = "Fournisseur, n° de bon…";
            if (geste == "perte") indication = "Bouteille cassée";
            enfants.push_back(cree<Champ>(ChampsChamp{.libelle = geste == "perte" ? "Ce qui s’est passé" : "Note (facultatif)",
                                                      .controleur = &m_note,
                                                      .indication = indication,
                                                      .longueurMax = 200},
                                          Cle("note")));
        }
        // A null onTap leaves the button disabled while peutEnregistrer is false.
        enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = "Enregistrer",
                                                    .taille = TailleBouton::grand,
                                                    .pleineLargeur = true,
                                                    .onTap = peutEnregistrer() ? std::function<void()>([g = garde(), this] {
                                                        if (g) lancer(valider());
                                                    })
                                                                               : nullptr},
                                       Cle("enregistrer")));
        return colonne(std::move(enfants), 12, AlignementTransversal::etirer);
    }

private:
    ControleurTexte m_quantite, m_note;
    std::vector<int> m_ecoutes;
    bool m_envoi = false;
    // Both identifiers are fixed for the form's life, so a retry after a failed send reuses the
    // same movement or inventory id and action.
    const std::string m_id = uuid7();
    const std::string m_action = Operations::nouvelleAction();

    // Nothing can be sent while a send is pending or the quantity is empty, and a loss also needs
    // a non-blank note.
    bool peutEnregistrer() const {
        if (m_envoi || m_quantite.texte().empty()) return false;
        return element().geste != "perte" || !format::rogne(m_note.texte()).empty();
    }

    QCoro::Task<> valider() {
        const Annonces annonces = annoncesDe(contexte());
        // Guards against a second trigger, for example enter and a tap, arriving before the first
        // has set m_envoi.
        if (m_envoi) co_return;
        const std::string& geste = element().geste;
        const bool inventaire = geste == "inventaire";
        const std::string t = format::rogne(m_quantite.texte());
        // Only plain digits are accepted, nine at most so stoll cannot overflow: "12" gives 12,
        // while "-2" or "1,5" return silently.
        if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) co_return;
        const int64_t n = std::stoll(t);
        // Zero is allowed only for an inventory, where counting nothing left is a real result.
        if (n == 0 && !inventaire) co_return;
        const Json& produit = element().produit;
        const std::string id = lecture::texte(produit, "id");
        // The guard is taken before the await and checked after it, so the state is not touched
        // once the form has been removed.
        const Garde g = garde();
        Contexte& ctx = contexte();
        Conteneur& conteneur = PorteeEtat::de(ctx);
        // Setting m_envoi before sending disables the button for the whole round trip.
        modifier([&] { m_envoi = true; });
        OptionsAgir options;
        options.action = m_action;
        Json donnees;
        std::string type;
        if (inventaire) {
            type = "stock.inventaire";
            // An inventory sends the raw count, not a difference from the expected level.
            donnees = Json{{"inventaire", m_id}, {"produit", id}, {"compte", n}};
            options.titre = "Inventaire : " + lecture::texte(produit, "nom");
            options.succes = std::string("Inventaire enregistré");
        } else {
            type = "stock.mouvement";
            donnees = Json{{"mouvement", m_id}, {"produit", id}, {"type", geste}, {"quantite", n}};
            if (const std::string note = format::rogne(m_note.texte()); !note.empty()) donnees["note"] = note;
            options.succes = std::string("Enregistré");
        }
        // A thrown error is announced and leaves r empty, which falls through to re-enable the
        // form.
        std::optional<Resultat> r;
        try {
            auto tache = agir::agir(ctx, conteneur, std::move(type), std::move(donnees), std::move(options));
            r = co_await std::move(tache);
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        if (!g) co_return;
        // Only a recorded result closes the dialog with true; any other outcome clears m_envoi so
        // the user can correct and resend.
        if (r && r->enregistre()) {
            fermerDialogue(contexte(), true);
            co_return;
        }
        modifier([&] { m_envoi = false; });
    }
};

std::unique_ptr<State> SaisieStock::creerEtat() const {
    return std::make_unique<EtatSaisieStock>();
}

// The dialog's result is ignored: awaiting it just keeps the task alive while the form is open.
QCoro::Task<> saisir(Contexte& ctx, Json produit, std::string geste, std::string libelle, std::string aide) {
    const std::string titre = libelle + " : " + lecture::texte(produit, "nom");
    auto tache = ouvrirDialogue<bool>(
        ctx, [produit, geste](Contexte&) { return cree<SaisieStock>(produit, geste); }, titre,
        OptionsDialogue{.description = std::move(aide)});
    co_await std::move(tache);
}

// ---- The list ---------------------------------------------------------------------------------

PtrElement carteProduit(Contexte& ctx, const Json& produit, bool chef, Occupation& occupation) {
    const std::string id = lecture::texte(produit, "id");
    const Json* a = lecture::membre(produit, "alerte");
    // The alert counts only when "alerte" is a boolean true, so a missing or non-boolean value
    // shows no alert.
    const bool alerte = a && a->is_boolean() && a->get<bool>();
    const int64_t niveau = lecture::entier(produit, "niveau").value_or(0);
    const int64_t auBar = lecture::entier(produit, "au_bar").value_or(0);
    const Json* dernier = lecture::membre(produit, "dernier_inventaire");
    // A product counts as counted only when "dernier_inventaire" is an object; otherwise "Jamais
    // compté" is shown.
    const bool compte = dernier && dernier->is_object();
    // For example, au_bar 3 and a last count of 10 give "3 au bar · Dernier inventaire : 10".
    std::string ligne = auBar >= 1 ? std::to_string(auBar) + " au bar · " : std::string();
    ligne += compte ? "Dernier inventaire : " + std::to_string(lecture::entier(*dernier, "compte").value_or(0))
                    : std::string("Jamais compté");
    Enfants gauche{modules::gras(lecture::texte(produit, "nom")), modules::gris(ligne)};
    // A negative theoretical level means sales exceeded recorded deliveries, hence the prompt to
    // count.
    if (niveau < 0)
        gauche.push_back(modules::enRouge("Plus vendu que livré : une livraison n’a pas été saisie ? Faites un inventaire."));
    Enfants droite;
    if (alerte) droite.push_back(cree<Badge>("À commander", CouleurBadge::rouge));
    droite.push_back(texte(niveauEnUnites(niveau, lecture::texte(produit, "unite")),
                           {.style = jetons::texte(jetons::t20, {.titre = true})}));
    Enfants boutons;
    bool premier = true;
    for (const Geste& g : gestes) {
        // The inventory button is shown only to a chef.
        if (std::string(g.cle) == "inventaire" && !chef) continue;
        boutons.push_back(cree<Bouton>(
            ChampsBouton{.libelle = g.libelle,
                         .variante = premier ? Variante::principal : Variante::secondaire,
                         .hauteur = 44.0,
                         .onTap = occupation.sur([&ctx, produit, g] {
                             return saisir(ctx, produit, g.cle, g.libelle, g.aide);
                         })},
            Cle(std::string(g.cle) + ":" + id)));
        premier = false;
    }
    auto haut = rangee({cree<Etendu>(colonne(std::move(gauche), 2, AlignementTransversal::debut)),
                        colonne(std::move(droite), 4, AlignementTransversal::fin)},
                       12, AlignementTransversal::debut);
    // Alerted products get a red card colour and the others a transparent one.
    return modules::carte(colonne({std::move(haut), modules::rangeeBoutons(std::move(boutons))}, 10,
                                  AlignementTransversal::etirer),
                          alerte ? Couleur(Couleurs::rouge.rgba()) : Couleur(Couleurs::transparent.rgba()), Cle("produit:" + id));
}

PtrElement listeStock(Contexte& ctx, Surveillant& s, Occupation& occupation) {
    const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
    // Without a known member the viewer is treated as not a chef.
    const bool chef = equipe.membre && equipe.membre->chef();
    const modules::ListeLue lue = modules::lireListe(s, cheminStockStock);
    // While loading or after a failure the waiting text is shown instead, in red on failure.
    if (!lue.liste) return lue.echec ? modules::enRouge(lue.attente) : modules::gris(lue.attente);
    if (lue.liste->empty())
        return cree<::Vide>("Aucun produit suivi", "Le patron ajoute les produits à suivre dans son espace (Stock).");
    Enfants enfants;
    // Groups come in this fixed order; a product whose category is none of these three is not
    // shown, and empty groups are skipped.
    for (const auto& [cle, titre] : {std::pair{"boisson", "Boissons"}, {"cuisine", "Cuisine"}, {"autre", "Autre"}}) {
        Enfants cartes;
        for (const Json& p : *lue.liste)
            if (lecture::texte(p, "categorie") == cle) cartes.push_back(carteProduit(ctx, p, chef, occupation));
        if (cartes.empty()) continue;
        // The heading is inserted only once the group is known to have cards.
        cartes.insert(cartes.begin(), texte(majusculesStock(titre), {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue,
                                                                                                      .espacement = 1,
                                                                                                      .graisse = 800})}));
        enfants.push_back(colonne(std::move(cartes), 8, AlignementTransversal::etirer));
    }
    return colonne(std::move(enfants), 16, AlignementTransversal::etirer);
}

} // namespace

QCoro::Task<> ouvrirStock(Contexte& ctx) {
    auto tache = ouvrirDialogue<bool>(
        ctx,
        [](Contexte&) {
            // One Occupation is shared by every card's buttons, and Consommateur hands listeStock
            // the Surveillant it uses to watch the team and the list.
            return cree<AvecOccupation>([](Contexte&, Occupation& occupation) {
                return cree<Consommateur>(
                    [&occupation](Contexte& ctx, Surveillant& s) { return listeStock(ctx, s, occupation); });
            });
        },
        "Stock", OptionsDialogue{.description = "Niveau théorique : livraisons moins ventes et pertes.", .large = true});
    co_await std::move(tache);
}
