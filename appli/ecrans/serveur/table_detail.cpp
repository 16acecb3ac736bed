/*
 * Shows one table session: it watches the session's detail reading, the app state and the team,
 * then builds a header, the order lines as cards, the payments, the bill and a bottom bar. Tapping
 * selectable cards fills a selection of line ids held in the state. While any selected line is
 * still in the reading, the bottom bar offers the line actions that actionsLignes derives.
 * Otherwise it shows ActionsTable for an open session, or a closed notice. Each operation goes
 * through agir::agir, often after a reason or table dialog. The buttons launch these through
 * occupation.sur, and line operations clear the selection when they end.
 */
#include "ecrans/serveur/table_detail.h"

#include "ecrans/commun/agir.h"
#include "ecrans/serveur/options_agir.h"
#include "ecrans/commun/motif.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/serveur/actions_table.h"
#include "ecrans/serveur/plan_de_salle.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/lectures.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/libelles.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/icone.h"
#include "ui/onglets.h"
#include "ui/opacite.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"

#include <algorithm>

using namespace moteur;

namespace {

// The back arrow's drawing, an SVG path given to Icone.
constexpr const char* traceRetour = R"(<path d="M19 12H5M12 19l-7-7 7-7"/>)";

struct EtatLigne {
    std::string badge;
    CouleurBadge couleur;
    // Strikes the dish name through, for cancelled and sold-out lines.
    bool barre = false;
};

// An unknown status shows as itself, on a grey badge.
EtatLigne etatLigne(const std::string& statut) {
    if (statut == "brouillon") return {"Panier", CouleurBadge::gris};
    if (statut == "a_valider") return {"À valider", CouleurBadge::jaune};
    if (statut == "envoyee") return {"En cuisine", CouleurBadge::jaune};
    if (statut == "en_preparation") return {"En préparation", CouleurBadge::jaune};
    if (statut == "prete") return {"Prête", CouleurBadge::vert};
    if (statut == "servie") return {"Servie", CouleurBadge::gris};
    if (statut == "annulee") return {"Annulée", CouleurBadge::rouge, true};
    if (statut == "epuisee") return {"Épuisée", CouleurBadge::rouge, true};
    if (statut == "refusee") return {"Refusée", CouleurBadge::rouge};
    return {statut, CouleurBadge::gris};
}

// The statuses a line can be marked served from.
bool enCours(const std::string& statut) {
    return lecture::parmi(statut, {"envoyee", "en_preparation", "prete"});
}

PtrElement carteBlanche(PtrElement enfant, std::optional<Couleur> bord = std::nullopt) {
    DecorationBoite d{.couleur = Couleur(Couleurs::blanc.rgba()), .rayons = Rayons::tous(16)};
    // Without `bord`, the card has no border.
    if (bord) d.bordure = Bordure::toutes(*bord, 2);
    return boite({.remplissage = Marges::toutes(12), .decoration = d, .enfant = std::move(enfant)});
}

PtrElement bouton(std::string libelle, Variante v, std::function<void()> action, std::string cle) {
    return cree<Bouton>(ChampsBouton{.libelle = std::move(libelle), .variante = v, .onTap = std::move(action)},
                        Cle(std::move(cle)));
}

} // namespace

// Drafts, cancelled, sold-out and refused lines, and any unknown status, cannot be chosen.
bool TableDetail::selectionnable(const std::string& statut) {
    return lecture::parmi(statut, {"a_valider", "envoyee", "en_preparation", "prete", "servie"});
}

// For example, a single unpaid "prete" line gives servir, offrir, annuler, deplacer and
// deselectionner. Two unpaid lines, one "envoyee" and one "servie", give servir, deplacer and
// deselectionner. A single paid "servie" line gives only deselectionner.
std::vector<std::string> TableDetail::actionsLignes(const std::vector<Json>& choisies) {
    std::vector<std::string> actions;
    // With nothing chosen, there is not even the deselect action.
    if (choisies.empty()) return actions;
    if (std::any_of(choisies.begin(), choisies.end(), [](const Json& l) { return enCours(lecture::texte(l, "statut")); }))
        actions.push_back("servir");
    if (choisies.size() == 1) {
        const Json& l = choisies.front();
        const std::string statut = lecture::texte(l, "statut");
        // Confirmation is offered only while the kitchen's flag is on a line still at "envoyee".
        if (lecture::vrai(l, "signalee_epuisee") && statut == "envoyee") actions.push_back("confirmer_epuisee");
        if (statut != "annulee" && !lecture::vrai(l, "payee")) {
            actions.push_back("offrir");
            actions.push_back("annuler");
        }
    }
    // One paid line among the chosen removes the move action for all of them.
    if (std::none_of(choisies.begin(), choisies.end(), [](const Json& l) { return lecture::vrai(l, "payee"); }))
        actions.push_back("deplacer");
    actions.push_back("deselectionner");
    return actions;
}

// No register means no payment. Otherwise, payment is refused only for a "serveur" while the
// payment mode is not "serveur_encaisse"; an absent role (no team member) is allowed.
bool TableDetail::encaissementPropose(const std::optional<std::string>& caisse, const std::optional<std::string>& role,
                                      const std::string& modeEncaissement) {
    if (!caisse) return false;
    return !role || *role != "serveur" || modeEncaissement == "serveur_encaisse";
}

namespace {

class EtatTableDetail : public StateDe<TableDetail> {
public:
    // Chosen line ids, in tap order; lignesChoisies reorders them to match the reading.
    std::vector<std::string> selection;
    Occupation occupation{*this};
    // What the last build read, for the steps started from it.
    Json detail;

    // The state container from the navigation scope, which agir::agir needs.
    Conteneur& conteneur() { return PorteeEtat::de(contexte()); }

    // Clearing through modifier rebuilds the screen, so the bottom bar returns to the table
    // actions.
    void fini() {
        modifier([&] { selection.clear(); });
    }

    QCoro::Task<std::optional<Resultat>> agirIci(std::string type, Json donnees, OptionsAgir options = {}) {
        return agir::agir(contexte(), conteneur(), std::move(type), std::move(donnees), std::move(options));
    }

    // The steps below are plain functions that build their data and hand it to a coroutine: the
    // project's compiler does not accept braced JSON or lists of literals inside a coroutine body.
    using EtapeMotif = std::function<QCoro::Task<std::optional<Resultat>>(const std::string&)>;
    using EtapeTable = std::function<QCoro::Task<std::optional<Resultat>>(const Json&)>;

    // Runs an operation, then clears the selection whatever its outcome.
    QCoro::Task<> agirPuisFinir(std::string type, Json donnees, OptionsAgir options, bool finir = true) {
        // Taken before the await: the screen may be gone when the operation ends, and then the
        // selection is left alone.
        const Garde g = garde();
        co_await agirIci(std::move(type), std::move(donnees), std::move(options));
        if (g && finir) fini();
    }

    // Asks a reason, then runs `etape` with it while the screen is shown; a dismissed dialog does
    // nothing.
    QCoro::Task<> avecMotif(std::string titre, std::vector<std::string> suggestions, EtapeMotif etape,
                            bool finir = true) {
        const Garde g = garde();
        // A dismissed reason dialog runs no step and keeps the selection.
        auto motif = co_await demanderMotif(contexte(), std::move(suggestions), std::move(titre));
        if (!g || !motif) co_return;
        co_await etape(*motif);
        if (g && finir) fini();
    }

    // Picks a table, then runs `etape` with it while the screen is shown.
    QCoro::Task<> versTable(std::string titre, std::vector<Json> tables, EtapeTable etape) {
        // Taken before the await, so a failure can still be announced after the screen has gone.
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        std::vector<std::string> noms;
        for (const Json& t : tables) noms.push_back(lecture::texte(t, "nom_affiche"));
        const auto choix = co_await choisirTable(contexte(), std::move(titre), std::move(noms));
        // An index past the list, as well as a dismissal, ends the step with nothing done.
        if (!g || !choix || *choix >= tables.size()) co_return;
        // This is the only step here that catches a failure. It announces the failure and still
        // clears the selection.
        try {
            co_await etape(tables[*choix]);
        } catch (const std::exception&) {
            annonces.erreur("Action impossible.");
        }
        if (g) fini();
    }

    // Follows the reading's order. Chosen ids whose lines have left the reading are dropped, which
    // is why the bottom bar also checks this list.
    std::vector<Json> lignesChoisies() const {
        std::vector<Json> choisies;
        for (const Json& l : lecture::objets(detail, "lignes"))
            if (std::find(selection.begin(), selection.end(), lecture::texte(l, "id")) != selection.end())
                choisies.push_back(l);
        return choisies;
    }

    // ---- Line actions ----

    QCoro::Task<> servir() {
        // A selection that mixes served and in-progress lines sends only the in-progress ones.
        Json ids = Json::array();
        for (const Json& l : lignesChoisies())
            if (enCours(lecture::texte(l, "statut"))) ids.push_back(lecture::texte(l, "id"));
        return agirPuisFinir("ligne.servir", Json{{"lignes", ids}}, optionsAgir("Servi"));
    }

    QCoro::Task<> confirmerEpuise(const Json& ligne) {
        return agirPuisFinir("ligne.confirmer_epuisee", Json{{"lignes", Json::array({lecture::texte(ligne, "id")})}},
                             optionsAgir("Plat retiré de l’addition", "Plat épuisé", "Vous avez prévenu le client."));
    }

    // For example, 2 of a dish reads "2 × " followed by its name; a missing quantity shows 0.
    static std::string quoi(const Json& ligne) {
        return std::to_string(lecture::entier(ligne, "quantite").value_or(0)) + " × " +
               lecture::texte(ligne, "nom_plat");
    }

    QCoro::Task<> offrir(const Json& ligne) {
        const std::string id = lecture::texte(ligne, "id");
        return avecMotif("Offrir : " + quoi(ligne), {"Client fidèle", "Attente trop longue", "Plat raté", "Geste commercial"},
                         [this, id, remise = uuid7()](const std::string& motif) {
                             return agirIci("ligne.remise",
                                            Json{{"remise", remise}, {"ligne", id}, {"type", "offert"}, {"valeur", 100},
                                                 {"motif", motif}},
                                            optionsAgir("Plat offert", "Offrir un plat"));
                         });
    }

    QCoro::Task<> annuler(const Json& ligne) {
        const std::string id = lecture::texte(ligne, "id");
        return avecMotif("Annuler : " + quoi(ligne),
                         {"Erreur de saisie", "Client a changé d’avis", "Client parti", "Trop d’attente"},
                         [this, id](const std::string& motif) {
                             return agirIci("ligne.annuler", Json{{"ligne", id}, {"motif", motif}},
                                            optionsAgir("Plat annulé", "Annuler un plat"));
                         });
    }

    QCoro::Task<> deplacer() {
        Json ids = Json::array();
        for (const Json& l : lignesChoisies())
            ids.push_back(lecture::texte(l, "id"));
        // The line ids are read now, before the table dialog, so later taps do not change what
        // moves.
        return versTable("Déplacer vers quelle table ?", autresTables(), [this, ids](const Json& table) {
            return agirIci("lignes.deplacer",
                           Json{{"lignes", ids}, {"session_destination", lecture::texte(table, "session")}},
                           optionsAgir("Déplacé vers " + lecture::texte(table, "nom_affiche"), "Déplacer des plats"));
        });
    }

    // The tables of the room with a session other than this one.
    std::vector<Json> autresTables() const {
        std::vector<Json> tables;
        // Free tables (no session) and this session's own table are left out.
        for (const Json& t : tablesDe(element().salle)) {
            const std::string s = lecture::texte(t, "session");
            if (!s.empty() && s != element().session) tables.push_back(t);
        }
        return tables;
    }

    // ---- Banners and payments ----

    QCoro::Task<> valider(const std::string& commande) {
        // A banner action leaves the line selection as it is.
        return agirPuisFinir("commande.valider", Json{{"commande", commande}},
                             optionsAgir("Commande envoyée en cuisine", "Valider la commande"), false);
    }

    QCoro::Task<> refuser(const std::string& commande) {
        return avecMotif("Refuser la commande", {"Commande depuis une photo du QR", "Table vide"},
                         [this, commande](const std::string& motif) {
                             return agirIci("commande.refuser", Json{{"commande", commande}, {"motif", motif}});
                         },
                         false);
    }

    QCoro::Task<> corriger(const std::string& paiement) {
        return avecMotif("Corriger un encaissement", {"Mauvais moyen de paiement", "Encaissé deux fois", "Mauvais montant"},
                         [this, paiement, inverse = uuid7()](const std::string& motif) {
                             return agirIci("paiement.inverser",
                                            Json{{"paiement", inverse}, {"paiement_inverse", paiement}, {"motif", motif}},
                                            optionsAgir("Encaissement corrigé", "Paiement inverse"));
                         },
                         false);
    }

    // ---- Build ----

    PtrElement entete(Contexte& ctx, const std::string& table, const std::string& sousTitre, int64_t reste) {
        // The top inset pushes the header's content below the system bar.
        const double haut = DonneesMedia::de(ctx).remplissage.haut;
        QColor blanc85 = Couleurs::blanc, blanc80 = Couleurs::blanc;
        blanc85.setAlphaF(0.85);
        blanc80.setAlphaF(0.8);
        auto retour = std::make_shared<DetecteurGestes>(
            boite({.alignement = Alignement::centre(),
                   .decoration = DecorationBoite{.couleur = Couleur(Couleurs::voileClair.rgba()), .forme = Forme::cercle},
                   .largeur = 44,
                   .hauteur = 44,
                   .enfant = cree<Icone>(traceRetour, 20, std::nullopt, Couleurs::blanc)}),
            Cle("retour"));
        retour->comportement = Comportement::opaque;
        // The callback is copied from the element at build time; an empty one does nothing.
        retour->surTape = [f = element().retour] {
            if (f) f();
        };
        auto titres = colonne(
            Enfants{
                Semantique::entete(
                    "Table " + table,
                    texte("Table " + table,
                          {.style = jetons::texte(jetons::t24, {.couleur = Couleurs::jaune, .titre = true}),
                           .lignesMax = 1,
                           .debordement = Debordement::ellipse})),
                texte(sousTitre, {.style = jetons::texte({13, 18}, {.couleur = blanc85, .graisse = 600})})},
            0, AlignementTransversal::debut);
        auto droite = colonne(Enfants{texte("Reste", {.style = jetons::texte(jetons::t12, {.couleur = blanc80, .graisse = 600})}),
                                      texte(format::montant(reste),
                                            {.style = jetons::texte(jetons::t20, {.couleur = Couleurs::blanc, .titre = true})})},
                              0, AlignementTransversal::fin);
        return boite(
            {.remplissage = Marges{16, haut + 12, 16, 12},
             .couleur = Couleurs::encre.rgba(),
             .enfant = rangee(Enfants{Semantique::bouton("Retour à la salle", retour, retour->surTape),
                                      cree<Etendu>(std::move(titres)), std::move(droite)},
                              12)});
    }

    PtrElement carteLigne(const Json& l) {
        const std::string id = lecture::texte(l, "id");
        const std::string statut = lecture::texte(l, "statut");
        const EtatLigne e = etatLigne(statut);
        const bool choisie = std::find(selection.begin(), selection.end(), id) != selection.end();
        std::vector<std::string> details;
        // Only an array of options is read, and only its string entries count. The note comes
        // last: options ["sans sel"] and note "bien cuit" read "sans sel · bien cuit".
        for (const Json& o : lecture::membre(l, "options") && lecture::membre(l, "options")->is_array()
                                 ? *lecture::membre(l, "options")
                                 : Json::array())
            if (o.is_string()) details.push_back(o.get<std::string>());
        if (const std::string note = lecture::texte(l, "note"); !note.empty()) details.push_back(note);
        std::string sous;
        for (const auto& d : details)
            sous += (sous.empty() ? "" : " · ") + d;

        Enfants badges{cree<Badge>(e.badge, e.couleur)};
        if (lecture::vrai(l, "payee")) badges.push_back(cree<Badge>("Payé", CouleurBadge::vert));
        if (const int64_t remise = lecture::entier(l, "remise").value_or(0); remise > 0)
            badges.push_back(cree<Badge>("Remise " + format::montant(remise), CouleurBadge::bleu));
        if (lecture::vrai(l, "signalee_epuisee") && statut == "envoyee")
            badges.push_back(cree<Badge>("Épuisé selon la cuisine", CouleurBadge::rouge));

        moteur::StyleTexte styleNom = jetons::texte(jetons::t16, {.graisse = 800});
        if (e.barre) styleNom.decoration = Decoration::barree;
        Enfants milieu{texte(lecture::texte(l, "nom_plat"), {.style = styleNom})};
        if (!sous.empty())
            milieu.push_back(texte(sous, {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue}),
                                          .lignesMax = 1,
                                          .debordement = Debordement::ellipse}));
        milieu.push_back(espaceVertical(4));
        milieu.push_back(cree<RangeeRepliee>(4, std::move(badges)));

        auto quantite = boite({.alignement = Alignement::centre(),
                               .decoration = DecorationBoite{.couleur = Couleur(Couleurs::fond.rgba()), .forme = Forme::cercle},
                               .largeur = 36,
                               .hauteur = 36,
                               .enfant = texte(std::to_string(lecture::entier(l, "quantite").value_or(0)),
                                               {.style = jetons::texte(jetons::t16, {.graisse = 800})})});
        // The border is always 2 px, transparent when the line is not chosen, so the card keeps
        // its size when chosen.
        auto carte = carteBlanche(
            rangee(Enfants{std::move(quantite), cree<Etendu>(colonne(std::move(milieu), 0, AlignementTransversal::debut)),
                           texte(format::montant(lecture::entier(l, "montant")),
                                 {.style = jetons::texte(jetons::t16, {.graisse = 800})})},
                   12),
            choisie ? Couleur(Couleurs::primaire.rgba()) : Couleur(Couleurs::transparent.rgba()));
        // An unselectable line gets no tap handler; it is drawn at 0.6 opacity and reported as
        // inactive.
        if (!TableDetail::selectionnable(statut))
            return cree<Semantique>(
                InfosSemantiques{.role = RoleSemantique::bouton, .actif = false, .selectionne = false},
                cree<::Opacite>(0.6, std::move(carte), Cle("ligne:" + id)));
        // The "ligne:" key ties the widget to its line across rebuilds.
        auto d = std::make_shared<DetecteurGestes>(std::move(carte), Cle("ligne:" + id));
        d->comportement = Comportement::opaque;
        // A tap adds the id if absent and removes it if present.
        d->surTape = [g = garde(), this, id] {
            if (!g) return;
            modifier([&] {
                auto it = std::find(selection.begin(), selection.end(), id);
                if (it == selection.end())
                    selection.push_back(id);
                else
                    selection.erase(it);
            });
        };
        // A button named by what the card reads, saying whether the line is chosen.
        return cree<Semantique>(
            InfosSemantiques{.role = RoleSemantique::bouton, .selectionne = choisie, .surAppui = d->surTape},
            d);
    }

    PtrElement cartePaiement(const Json& p, const std::string& role) {
        std::string ligne = libelleMoyen(lecture::texte(p, "moyen")) + " · " + lecture::texte(p, "encaisse_par") + " · " +
                            format::heure(lecture::texte(p, "cree_le"));
        // A payment that reverses another carries a non-null "inverse_de".
        const bool correction = lecture::membre(p, "inverse_de") && !lecture::membre(p, "inverse_de")->is_null();
        if (correction) ligne += " · correction";
        const int64_t montant = lecture::entier(p, "montant").value_or(0);
        Enfants enfants{cree<Etendu>(texte(ligne, {.style = jetons::texte(jetons::t14, {.graisse = 800})})),
                        texte(format::montant(montant), {.style = jetons::texte(jetons::t14, {.graisse = 800})})};
        // Corrections and zero or negative amounts cannot be corrected. An empty role (no team
        // member) is not "serveur", so it gets the button.
        if (!correction && montant > 0 && role != "serveur") {
            const std::string id = lecture::texte(p, "id");
            enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = "Corriger",
                                                        .variante = Variante::discret,
                                                        .hauteur = 40,
                                                        .tailleTexte = jetons::t12,
                                                        .onTap = occupation.sur([this, id] { return corriger(id); })},
                                           Cle("corriger:" + id)));
        }
        return cree<Rembourrage>(Marges{0, 8, 0, 0}, carteBlanche(rangee(std::move(enfants), 8)));
    }

    PtrElement carteAddition(int64_t reste) {
        const Json& a = lecture::objet(detail, "addition");
        auto rangeeMontant = [](std::string libelle, std::string montant, QColor couleur = Couleurs::encre) {
            return cree<DeuxBouts>(texte(std::move(libelle), {.style = jetons::texte(jetons::t14)}),
                                   texte(std::move(montant), {.style = jetons::texte(jetons::t14, {.couleur = couleur, .graisse = 800})}));
        };
        // Missing amounts show as 0. Discounts and overpayment appear only when positive.
        Enfants r{rangeeMontant("Total", format::montant(lecture::entier(a, "brut").value_or(0)))};
        if (const int64_t remises = lecture::entier(a, "remises").value_or(0); remises > 0)
            r.push_back(rangeeMontant("Remises et offerts", "−" + format::montant(remises), Couleurs::primaire));
        r.push_back(rangeeMontant("Déjà payé", format::montant(lecture::entier(a, "total_paye").value_or(0))));
        if (const int64_t trop = lecture::entier(a, "trop_percu").value_or(0); trop > 0)
            r.push_back(rangeeMontant("Trop-perçu", format::montant(trop), Couleurs::rougeFonce));
        r.push_back(cree<Rembourrage>(
            Marges{0, 4, 0, 0},
            rangee(Enfants{cree<Etendu>(texte("Reste à payer", {.style = jetons::texte(jetons::t16, {.graisse = 800})})),
                           texte(format::montant(reste), {.style = jetons::texte(jetons::t16, {.titre = true})})},
                   8)));
        return carteBlanche(colonne(std::move(r), 6, AlignementTransversal::etirer));
    }

    PtrElement actionsDeLignes() {
        const std::vector<Json> choisies = lignesChoisies();
        Enfants boutons;
        // Each action code doubles as its button's key. The single-line actions use
        // choisies.front(), which exists because actionsLignes emits them only for exactly one
        // line.
        for (const std::string& a : TableDetail::actionsLignes(choisies)) {
            if (a == "servir")
                boutons.push_back(bouton("Servi", Variante::bleu, occupation.sur([this] { return servir(); }), a));
            else if (a == "confirmer_epuisee")
                boutons.push_back(bouton("Confirmer épuisé", Variante::danger,
                                         occupation.sur([this, l = choisies.front()] { return confirmerEpuise(l); }), a));
            else if (a == "offrir")
                boutons.push_back(bouton("Offrir", Variante::secondaire,
                                         occupation.sur([this, l = choisies.front()] { return offrir(l); }), a));
            else if (a == "annuler")
                boutons.push_back(bouton("Annuler", Variante::danger,
                                         occupation.sur([this, l = choisies.front()] { return annuler(l); }), a));
            else if (a == "deplacer")
                boutons.push_back(bouton("Déplacer", Variante::secondaire, occupation.sur([this] { return deplacer(); }), a));
            else
                boutons.push_back(bouton("Désélectionner", Variante::discret, [g = garde(), this] {
                    if (g) fini();
                }, a));
        }
        return cree<RangeeRepliee>(8, std::move(boutons));
    }

    PtrElement construire(Contexte&) override {
        // The consumer rebuilds this body whenever a watched provider changes.
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const TableDetail& e = element();
            std::optional<Json> lu;
            try {
                // An id that cannot be a path segment, or a detail that is not an object, leaves
                // `lu` empty and shows the loading screen.
                lu = LectureJson::objet(s.surveiller(lectureProvider("/sessions/" + chemins::segment(e.session) + "/detail")));
            } catch (const std::exception&) {
                // an id that cannot be a path segment, or a detail of another shape: nothing to show
            }
            const Pret* pret = pretDe(s.surveiller(appliProvider));
            const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
            // Before the app is ready, the establishment is empty, so the payment mode reads as
            // "".
            const Json etablissement = pret ? pret->configuration.json().value("etablissement", Json::object()) : Json::object();
            if (!lu) {
                // Nothing stored yet (offline, say): the way back to the floor stays on screen.
                return boite(
                    {.alignement = Alignement::centre(),
                     .couleur = Couleurs::fond.rgba(),
                     .enfant = colonne(
                         Enfants{texte("Chargement de la table…",
                                       {.style = jetons::texte(jetons::t16, {.couleur = Couleurs::attenue, .graisse = 800})}),
                                 cree<Bouton>(ChampsBouton{.libelle = "Retour à la salle",
                                                           .variante = Variante::secondaire,
                                                           .onTap = [f = e.retour] {
                                                               if (f) f();
                                                           }},
                                              Cle("retour"))},
                         16, AlignementTransversal::centre, AlignementPrincipal::centre, TailleAxePrincipal::min)});
            }
            // Kept for the steps launched from this build, which act on what was shown.
            detail = *lu;
            const std::string table = lecture::texte(detail, "table");
            const std::string statut = lecture::texte(detail, "statut");
            // Only these statuses get the table actions; any other status shows the closed notice.
            const bool ouverte = lecture::parmi(statut, {"ouverte", "active", "addition_demandee", "soldee"});
            const int64_t reste = lecture::entier(lecture::objet(detail, "addition"), "reste_a_payer").value_or(0);
            // Empty when no team member is known.
            const std::string role = equipe.membre ? equipe.membre->role() : std::string();

            std::string sousTitre;
            if (const std::string serveur = lecture::texte(lecture::objet(detail, "serveur"), "nom_affiche"); !serveur.empty())
                sousTitre = serveur + " · ";
            // For example, with no server name and the status "active", the subtitle reads "En
            // cours".
            sousTitre += statut == "addition_demandee" ? "Addition demandée" : statut == "soldee" ? "Soldée" : "En cours";

            Enfants contenu;
            // One banner for each "a_valider" alert of the room reading that names this table.
            if (e.salle)
                for (const Json& alerte : lecture::objets(*e.salle, "alertes")) {
                    if (lecture::texte(alerte, "table") != table || lecture::texte(alerte, "type") != "a_valider") continue;
                    const std::string commande = lecture::texte(alerte, "commande");
                    contenu.push_back(cree<Rembourrage>(
                        Marges{0, 0, 0, 12},
                        boite({.remplissage = Marges::toutes(12),
                               .decoration = DecorationBoite{.couleur = Couleur(Couleurs::jaune.rgba()),
                                                             .bordure = Bordure::toutes(Couleur(Couleurs::encre.rgba()), 2),
                                                             .rayons = Rayons::tous(16)},
                               .enfant = colonne(
                                   Enfants{texte("1re commande du client à valider",
                                                 {.style = jetons::texte(jetons::t14, {.graisse = 800})}),
                                           rangee(Enfants{bouton("Refuser", Variante::secondaire,
                                                                 occupation.sur([this, commande] { return refuser(commande); }),
                                                                 "refuser:" + commande),
                                                          bouton("Valider", Variante::bleu,
                                                                 occupation.sur([this, commande] { return valider(commande); }),
                                                                 "valider:" + commande)},
                                                  8)},
                                   8, AlignementTransversal::debut)})));
                }
            const auto lignes = lecture::objets(detail, "lignes");
            if (lignes.empty()) {
                contenu.push_back(cree<Rembourrage>(
                    Marges::symetriques(0, 24),
                    texte("Rien de commandé pour l’instant.",
                          {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600}),
                           .alignement = AlignementTexte::centre})));
            } else {
                Enfants cartes;
                for (const Json& l : lignes)
                    cartes.push_back(carteLigne(l));
                contenu.push_back(colonne(std::move(cartes), 8, AlignementTransversal::etirer));
            }
            const auto paiements = lecture::objets(detail, "paiements");
            if (!paiements.empty()) {
                contenu.push_back(espaceVertical(16));
                contenu.push_back(texte("Paiements", {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 800})}));
                for (const Json& p : paiements)
                    contenu.push_back(cartePaiement(p, role));
            }
            contenu.push_back(espaceVertical(16));
            contenu.push_back(carteAddition(reste));

            PtrElement bas;
            // A selection whose lines have all left the reading falls back to the table actions.
            if (!selection.empty() && !lignesChoisies().empty()) {
                bas = actionsDeLignes();
            } else if (ouverte) {
                ContexteActions c{.session = e.session,
                                  .table = table,
                                  .statut = statut,
                                  .reste = reste,
                                  .detail = detail,
                                  .salle = e.salle,
                                  .caisse = e.caisse,
                                  .role = equipe.membre ? std::optional<std::string>(role) : std::nullopt,
                                  .chef = equipe.membre && equipe.membre->chef(),
                                  .modeEncaissement = lecture::texte(etablissement, "mode_encaissement"),
                                  .retour = e.retour};
                bas = cree<ActionsTable>(std::move(c), Cle("actions:" + e.session));
            } else {
                // The closing time is taken from the first payment's "cree_le"; with no payments
                // the notice reads just "Table fermée".
                const std::string depuis =
                    paiements.empty() ? std::string() : format::depuis(lecture::texte(paiements.front().get(), "cree_le"));
                bas = texte(depuis.empty() ? "Table fermée" : "Table fermée (" + depuis + ")",
                            {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 800}),
                             .alignement = AlignementTexte::centre});
            }
            // The bottom inset keeps the bar's content above the system area.
            const double insetBas = DonneesMedia::de(ctx).remplissage.bas;
            auto zoneBas = boite({.remplissage = Marges{16, 12, 16, insetBas + 12},
                                  .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()),
                                                                .bordure = Bordure{.haut = {Couleur(Couleurs::bordure.rgba()), 2}}},
                                  .enfant = std::move(bas)});
            return boite({.couleur = Couleurs::fond.rgba(),
                          .enfant = colonne(Enfants{entete(ctx, table, sousTitre, reste),
                                                    cree<Etendu>(cree<DefilementSimple>(cree<Rembourrage>(
                                                        Marges::symetriques(16, 12),
                                                        colonne(std::move(contenu), 0, AlignementTransversal::etirer)))),
                                                    std::move(zoneBas)},
                                            0, AlignementTransversal::etirer)});
        });
    }
};

} // namespace

std::unique_ptr<State> TableDetail::creerEtat() const {
    return std::make_unique<EtatTableDetail>();
}
