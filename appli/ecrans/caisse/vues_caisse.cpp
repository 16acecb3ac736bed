/*
 * Builds the register's room view and its kitchen follow-up. The room state draws zone tabs and a
 * table grid from the room JSON. A tap on an occupied table passes that table's session to
 * choisir. A tap on a free table opens a session through "session.ouvrir" when the venue allows
 * it, reusing ids held in ouvertures. The follow-up state watches the ticket list read for the
 * chosen station, counts the ready and the late tickets, and draws one tappable card per ticket
 * that hands it to onTicket.
 */
#include "ecrans/caisse/vues_caisse.h"

#include "ecrans/commun/agir.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/serveur/options_agir.h"
#include "ecrans/serveur/plan_de_salle.h"
#include "etat/appli_notifier.h"
#include "etat/lectures.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/onglets.h"
#include "ui/rangees.h"
#include "ui/texte.h"
#include "ui/vide.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include <map>

using namespace moteur;

namespace {

// Copies the objects under cle into a vector the caller owns. construire keeps a pointer into that
// vector (choisie), which stays valid while the vector lives.
std::vector<Json> objetsDe(const Json& valeur, const char* cle) {
    std::vector<Json> v;
    for (const Json& o : lecture::objets(valeur, cle)) v.push_back(o);
    return v;
}

// An unknown or missing status gives an empty grey badge.
std::pair<std::string, CouleurBadge> statutTicket(const std::string& statut) {
    if (statut == "nouveau") return {"Reçu", CouleurBadge::jaune};
    if (statut == "en_preparation") return {"En préparation", CouleurBadge::bleu};
    if (statut == "pret") return {"Prêt à servir", CouleurBadge::vert};
    if (statut == "remis") return {"Servi", CouleurBadge::gris};
    return {"", CouleurBadge::gris};
}

std::string envoye(const Json& ticket) {
    // An empty elapsed text, such as for an unreadable creation time, also reads "Envoyé à
    // l’instant". Otherwise the elapsed text follows "Envoyé il y a ".
    const std::string depuis = format::depuis(lecture::texte(ticket, "cree_le"));
    if (depuis.empty() || depuis == "à l’instant") return "Envoyé à l’instant";
    return "Envoyé il y a " + depuis;
}

// One ticket of the follow-up: the whole card is one button.
PtrElement carteTicketVuesCaisse(const Json& ticket, bool retard, std::function<void()> onTap, Cle cle) {
    const std::string table = lecture::texte(ticket, "table");
    // A table ticket is titled "Table 4"; any other ticket is titled by its number.
    const std::string titre = table.empty() ? lecture::texte(ticket, "numero") : "Table " + table;
    const auto [libelle, couleur] = statutTicket(lecture::texte(ticket, "statut"));
    // The badges 6 px apart, "En retard" after the status.
    Enfants badges{cree<Badge>(lecture::texte(ticket, "poste") == "bar" ? "Bar" : "Cuisine", CouleurBadge::gris),
                   cree<BoiteTaillee>(6.0, std::nullopt), cree<Badge>(libelle, couleur)};
    if (retard) {
        badges.push_back(cree<BoiteTaillee>(6.0, std::nullopt));
        badges.push_back(cree<Badge>("En retard", CouleurBadge::rouge));
    }
    Enfants tete{texte(titre, {.style = jetons::texte(jetons::t18, {.titre = true})}),
                 rangee(std::move(badges), 0, AlignementTransversal::centre, AlignementPrincipal::debut,
                        TailleAxePrincipal::min)};
    std::string lignes;
    // The lines are joined with " · ", for example "2 × Poulet · 1 × Jus". A quantity that does
    // not read as an integer is shown as its raw text.
    for (const Json& l : lecture::objets(ticket, "lignes")) {
        if (!lignes.empty()) lignes += " · ";
        const auto q = lecture::entier(l, "quantite");
        lignes += (q ? std::to_string(*q) : lecture::texte(l, "quantite")) + " × " + lecture::texte(l, "nom_plat");
    }
    // A late card gets a red 2 px border. Any other card gets a transparent border of the same
    // width, so no card changes size when it turns late.
    auto carte = boite(
        {.remplissage = Marges::toutes(12),
         .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()),
                                       .bordure = Bordure::toutes(retard ? Couleur(Couleurs::rouge.rgba()) : Couleur(Couleurs::transparent.rgba()), 2),
                                       .rayons = Rayons::tous(16)},
         .enfant = colonne(Enfants{cree<RangeeRepliee>(8, std::move(tete)), espaceVertical(6),
                                   texte(lignes, {.style = jetons::texte(jetons::t14, {.graisse = 600})}), espaceVertical(6),
                                   texte(envoye(ticket), {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600})})},
                           0, AlignementTransversal::etirer)});
    // The accessible tap and the direct tap run the same onTap, and the title is the label.
    return cree<Semantique>(InfosSemantiques{.libelle = titre, .role = RoleSemantique::bouton, .surAppui = onTap},
                            tape(std::move(carte), onTap), std::move(cle));
}

class EtatSalleCaisse : public StateDe<SalleCaisse> {
public:
    // The chosen zone id. If it is unset, or it matches no zone, the first zone is shown.
    std::optional<std::string> zone;
    Occupation occupation{*this};
    // Per free table: the session and the action of its opening, kept until one is recorded, so a
    // second tap after a lost answer sends the same envelope.
    std::map<std::string, std::pair<std::string, std::string>> ouvertures;

    // The table is opened only when the venue configuration holds caisse_peut_commander_pour_table
    // as a true boolean. A missing, non-boolean or false value, or no loaded configuration, only
    // announces that the table is free.
    QCoro::Task<> ouvrirTable(Json table) {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        const std::string nom = lecture::texte(table, "nom_affiche");
        const Pret* pret = pretDe(PorteeEtat::de(contexte()).lire(appliProvider));
        const Json* permis = pret ? lecture::membre(pret->configuration.etablissement(), "caisse_peut_commander_pour_table")
                                  : nullptr;
        if (!permis || !permis->is_boolean() || !permis->get<bool>()) {
            annonces.info("Table " + nom + " libre.");
            co_return;
        }
        const std::string idTable = lecture::texte(table, "id");
        // try_emplace keeps the pair already stored for this table. New ids are drawn only on the
        // first attempt.
        const auto& [session, action] = ouvertures.try_emplace(idTable, uuid7(), Operations::nouvelleAction()).first->second;
        OptionsAgir options = optionsAgir("Table " + nom + " ouverte");
        options.action = action;
        // session is a copy because session refers into the map entry, and the erase below
        // destroys that entry.
        const std::string choisie = session;
        const auto r = co_await agir::agir(contexte(), PorteeEtat::de(contexte()), "session.ouvrir",
                                           donnees(choisie, idTable), options);
        // A recorded opening (queued offline too) chooses the new session at once.
        if (!g || !r || !r->enregistre()) co_return;
        // Once the opening is recorded, the entry goes. A later opening of the same table
        // therefore gets fresh ids.
        ouvertures.erase(idTable);
        if (element().choisir) element().choisir(choisie);
    }

    static Json donnees(const std::string& session, const std::string& table) {
        return Json{{"session", session}, {"table", table}};
    }

    void choisirTable(const Json& table) {
        const std::string session = lecture::texte(table, "session");
        // A table that has a session is occupied, so its bill is chosen at once without any
        // request.
        if (!session.empty()) {
            if (element().choisir) element().choisir(session);
            return;
        }
        occupation.lancer([this, table] { return ouvrirTable(table); });
    }

    // Until the room has loaded, it shows only a centred loading line.
    PtrElement construire(Contexte& ctx) override {
        const std::optional<Json>& salle = element().salle;
        if (!salle)
            return cree<Rembourrage>(Marges::symetriques(0, 32),
                                     texte("Chargement de la salle…",
                                           {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600}),
                                            .alignement = AlignementTexte::centre}));
        const std::vector<Json> zones = objetsDe(*salle, "zones");
        const Json* choisie = nullptr;
        // If several zones share the id, the last one wins.
        for (const Json& z : zones)
            if (zone && lecture::texte(z, "id") == *zone) choisie = &z;
        if (!choisie && !zones.empty()) choisie = &zones.front();

        Enfants e{texte(SalleCaisse::occupation(salle), {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 800})}),
                  espaceVertical(12)};
        // The tabs appear only with at least two zones. A single zone shows its grid directly.
        if (zones.size() >= 2) {
            std::vector<std::pair<std::string, std::string>> onglets;
            for (const Json& z : zones) onglets.emplace_back(lecture::texte(z, "id"), lecture::texte(z, "nom"));
            e.push_back(cree<Onglets<std::string>>(std::move(onglets), choisie ? lecture::texte(*choisie, "id") : std::string(),
                                                   [g = garde(), this](const std::string& id) {
                                                       // The guard stops a tap that lands after the state
                                                       // is gone from touching it.
                                                       if (g) modifier([&] { zone = id; });
                                                   },
                                                   false, Cle("zones-caisse")));
            e.push_back(espaceVertical(12));
        }
        // 4 columns from 1280 px wide, 3 below that. For example, 1024 px gives 3.
        const int colonnes = DonneesMedia::de(ctx).taille.largeur >= 1280 ? 4 : 3;
        // A room without zones gives an empty grid.
        e.push_back(cree<GrilleTables>(choisie ? objetsDe(*choisie, "tables") : std::vector<Json>{},
                                       [g = garde(), this](const Json& table) {
                                           if (g) choisirTable(table);
                                       },
                                       colonnes, element().choisie, 28.0, Cle("grille-caisse")));
        return colonne(std::move(e), 0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
    }
};

class EtatSuiviCuisine : public StateDe<SuiviCuisine> {
public:
    // Holds one of the tab ids "tout", "cuisine" or "bar".
    std::string filtre = "tout";

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            // "tout" reads every ticket. "bar" reads "/cuisine/tickets?poste=bar".
            const std::string chemin = filtre == "tout" ? "/cuisine/tickets" : "/cuisine/tickets?poste=" + filtre;
            std::optional<std::vector<Json>> lus;
            try {
                // The watch rebuilds this builder when the read changes. If LectureJson::liste
                // throws, lus stays empty and no tickets show.
                lus = LectureJson::liste(s.surveiller(lectureProvider(chemin)));
            } catch (const std::exception&) {
                // a list of another shape shows no ticket
            }
            const std::vector<Json> tickets = lus.value_or(std::vector<Json>{});
            size_t prets = 0, retards = 0;
            for (const Json& t : tickets) {
                // Each boolean adds 0 or 1. A ticket can count as both ready and late only if
                // retard allows it, and retard excludes "pret".
                prets += lecture::texte(t, "statut") == "pret";
                retards += SuiviCuisine::retard(t);
            }
            Enfants comptes{texte(std::to_string(tickets.size()) + " en cours",
                                  {.style = jetons::texte(jetons::t14, {.graisse = 800})})};
            if (prets > 0)
                comptes.push_back(cree<Badge>(std::to_string(prets) + " prêt" + (prets >= 2 ? "s" : "") + " à servir",
                                              CouleurBadge::vert));
            if (retards > 0) comptes.push_back(cree<Badge>(std::to_string(retards) + " en retard", CouleurBadge::rouge));

            Enfants cartes;
            for (size_t i = 0; i < tickets.size(); ++i) {
                // The ticket is copied so the tap closure owns its own value.
                const Json t = tickets[i];
                cartes.push_back(carteTicketVuesCaisse(t, SuiviCuisine::retard(t),
                                             [g = garde(), this, t] {
                                                 if (g && element().onTicket) element().onTicket(t);
                                             },
                                             Cle("ticket:" + lecture::texte(t, "id"))));
            }
            // The empty message appears only when a list was read and holds no ticket. It does not
            // appear when the read threw.
            if (lus && tickets.empty()) cartes.push_back(cree<::Vide>("Rien en préparation"));
            PtrElement liste = colonne(std::move(cartes), 8, AlignementTransversal::etirer, AlignementPrincipal::debut,
                                       TailleAxePrincipal::min);
            // When the view scrolls by itself, the list takes the remaining height and the outer
            // column grows to fill its parent.
            if (element().defileSeul) liste = cree<Etendu>(cree<DefilementSimple>(liste));
            return colonne(
                Enfants{cree<RangeeRepliee>(8, std::move(comptes)), espaceVertical(12),
                        cree<Onglets<std::string>>(std::vector<std::pair<std::string, std::string>>{
                                                       {"tout", "Tout"}, {"cuisine", "Cuisine"}, {"bar", "Bar"}},
                                                   filtre,
                                                   [g = garde(), this](const std::string& f) {
                                                       if (g) modifier([&] { filtre = f; });
                                                   },
                                                   false, Cle("postes-caisse")),
                        espaceVertical(12), liste},
                0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                element().defileSeul ? TailleAxePrincipal::max : TailleAxePrincipal::min);
        });
    }
};

} // namespace

// A table with a non-empty session counts as occupied. The plural starts at two: "1 table occupée
// sur 10", "2 tables occupées sur 10". With no room loaded it reads "0 table occupée sur 0".
std::string SalleCaisse::occupation(const std::optional<Json>& salle) {
    size_t occupees = 0, total = 0;
    if (salle)
        for (const Json& z : lecture::objets(*salle, "zones"))
            for (const Json& t : lecture::objets(z, "tables")) {
                ++total;
                occupees += !lecture::texte(t, "session").empty();
            }
    const std::string s = occupees >= 2 ? "s" : "";
    return std::to_string(occupees) + " table" + s + " occupée" + s + " sur " + std::to_string(total);
}

std::unique_ptr<State> SalleCaisse::creerEtat() const {
    return std::make_unique<EtatSalleCaisse>();
}

bool SuiviCuisine::retard(const Json& ticket) {
    const Json* drapeau = lecture::membre(ticket, "en_retard");
    // The flag must be the boolean true. A ticket with status "remis" whose flag is still true
    // counts as late.
    return drapeau && drapeau->is_boolean() && drapeau->get<bool>() && lecture::texte(ticket, "statut") != "pret";
}

std::unique_ptr<State> SuiviCuisine::creerEtat() const {
    return std::make_unique<EtatSuiviCuisine>();
}
