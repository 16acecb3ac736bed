/*
 * The state of an ActionsTable builds the buttons at the bottom of a table's detail and runs each
 * action they start. Every button starts its coroutine through the one Occupation the state holds.
 * Every operation goes through agirIci, which hands the type, data and options to agir::agir with
 * the state container of this state's context. Each step copies what it needs from the element's
 * context and takes a guard before awaiting, then stops after the await when the guard no longer
 * holds. Freeing and merging also call the context's `retour` once the result is accepted; moving
 * and asking for the bill leave the detail open.
 */
#include "ecrans/serveur/actions_table.h"

#include "ecrans/caisse/encaisser.h"
#include "ecrans/commun/agir.h"
#include "ecrans/serveur/options_agir.h"
#include "ecrans/commun/motif.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/imprimantes/imprimer_addition.h"
#include "ecrans/serveur/commander.h"
#include "ecrans/serveur/plan_de_salle.h"
#include "ecrans/serveur/table_detail.h"
#include "etat/impression.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/operations.h"
#include "noyau/uuid.h"
#include "etat/annonces.h"
#include "ui/bouton.h"
#include "ui/dialogue.h"
#include "ui/onglets.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;

namespace {

// Freeing a table with something left to pay: always the member's code, and a manager's approval
// unless the member is one.
OptionsAgir avecReste(bool chef) {
    // Starts from the plain options with the success message and a second label, then always asks
    // the member's code. A validator is asked exactly when the member is not a manager, and
    // sansValidateur stays off in both cases.
    OptionsAgir o = optionsAgir("Table libérée", "Libérer avec un reste");
    o.toujoursCode = true;
    o.avecValidateur = !chef;
    o.sansValidateur = false;
    return o;
}

// Drops the operation's result, so that an operation can be returned where a QCoro::Task<> is
// expected; the operation still runs to its end before this task completes.
QCoro::Task<> sansResultat(QCoro::Task<std::optional<Resultat>> tache) {
    co_await std::move(tache);
}

// The order body: one operation per chosen line, in cart order, the kitchen note, the session and
// the fixed type sur_place; `commande` is the id fixed when the dialog opened, so every send from
// one opening carries the same one.
Json donneesCommande(const std::string& commande, const std::string& session, const std::vector<LigneChoisie>& lignes,
                     const std::string& note) {
    Json ops = Json::array();
    for (const LigneChoisie& l : lignes)
        ops.push_back(l.operation());
    return Json{{"commande", commande}, {"type", "sur_place"}, {"session", session}, {"note_cuisine", note},
                {"lignes", std::move(ops)}};
}

// The body for freeing with a reason; freeing with nothing left sends only the session (see
// libererTable).
Json donneesLiberer(const std::string& session, const std::string& motif) {
    return Json{{"session", session}, {"motif", motif}};
}

// Sends the order; answers whether the order dialog may close: every recorded order (applied,
// queued, handed to the relay box) is taken.
QCoro::Task<bool> envoyerCommande(Contexte* ici, Garde g, Json donnees, std::string action) {
    // When the state has gone, nothing is sent and false keeps the order dialog open.
    if (!g) co_return false;
    OptionsAgir options = optionsAgir("Envoyé en cuisine");
    options.action = std::move(action);
    // The action id fixed at the dialog's opening travels in the options, so every try from that
    // opening shares it.
    auto r = co_await agir::agir(*ici, PorteeEtat::de(*ici), "commande.envoyer", std::move(donnees), std::move(options));
    // A missing result, or one whose enregistre() is false, answers false: the dialog stays open
    // with its cart, so the member can send again.
    co_return r && r->enregistre();
}

// The "La table" menu: each button closes it with its choice.
ContenuDialogue menuTable(bool imprimer) {
    // The context is kept by pointer, so each button's tap closes the dialog that built it with
    // its value, for example "deplacer"; plus() dispatches on these same values.
    return [imprimer](Contexte& dans) -> PtrElement {
        Contexte* d = &dans;
        Enfants boutons;
        auto entree = [&](std::string libelle, Variante v, std::string valeur) {
            boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = std::move(libelle),
                                                        .variante = v,
                                                        .pleineLargeur = true,
                                                        .onTap = [d, valeur] { fermerDialogue(*d, valeur); }},
                                           Cle("menu:" + valeur)));
        };
        // The print entry is shown only when plus() found that the bill can be printed for the
        // till usage.
        if (imprimer) entree("Imprimer l’addition", Variante::secondaire, "imprimer");
        entree("Changer de table", Variante::secondaire, "deplacer");
        entree("Fusionner avec une autre table", Variante::secondaire, "fusionner");
        entree("Libérer la table", Variante::danger, "liberer");
        return colonne(std::move(boutons), 8, AlignementTransversal::etirer);
    };
}

// The field `occupation` is shared by every button, so each action starts through it; c() reads
// the context of the current element at each call.
class EtatActionsTable : public StateDe<ActionsTable> {
public:
    Occupation occupation{*this};

    const ContexteActions& c() const { return element().c; }
    // The state container seen from this state's context; operations and provider reads both go
    // through it.
    Conteneur& conteneur() { return PorteeEtat::de(contexte()); }

    QCoro::Task<std::optional<Resultat>> agirIci(std::string type, Json donnees, OptionsAgir options = {}) {
        return agir::agir(contexte(), conteneur(), std::move(type), std::move(donnees), std::move(options));
    }

    // The steps are plain functions that build their data and hand it to a coroutine: the
    // project's compiler does not accept braced JSON or lists of literals inside a coroutine body.

    // The order dialog; one order id and one action for each opening, so that a second tap after a
    // lost answer cannot record the order twice.
    QCoro::Task<> commander() {
        // The guard, the session and both ids are captured by value, so every send from this
        // opening uses the same ids, and a send after the state went away stops at once in
        // envoyerCommande.
        Contexte* ici = &contexte();
        EnvoiCommande envoyer = [ici, g = garde(), session = c().session, commande = uuid7(),
                                 action = Operations::nouvelleAction()](std::vector<LigneChoisie> lignes,
                                                                        std::string note) {
            return envoyerCommande(ici, g, donneesCommande(commande, session, lignes, note), action);
        };
        // Completes when the order dialog closes; the title carries the table's name.
        return ouvrirCommander(contexte(), std::move(envoyer), "Commander · table " + c().table);
    }

    QCoro::Task<> demanderAddition() {
        // Asks for the bill with its success message only; the detail stays open.
        return sansResultat(agirIci("session.demander_addition", Json{{"session", c().session}},
                                    optionsAgir("Addition demandée")));
    }

    // Runs an operation; closes the detail once the server applied it.
    QCoro::Task<> agirPuisFermer(std::string type, Json donnees, OptionsAgir options) {
        // The guard and the return callback are copied before the await: afterwards the state may
        // be gone, and c() may belong to a rebuilt element.
        const Garde g = garde();
        const std::function<void()> retour = c().retour;
        auto r = co_await agirIci(std::move(type), std::move(donnees), std::move(options));
        // Closes only when the state still stands, a result came and it was accepted; a result
        // that is only recorded leaves the detail open.
        if (g && r && r->acceptee() && retour) retour();
    }

    // With `libres`, the tables whose colour is libre, for a move; otherwise the tables holding a
    // session other than ours, for a merge. Example: A coloured libre without session, B holding
    // our session, C holding session s2 give [A] for a move (if B is not coloured libre) and [C]
    // for a merge.
    std::vector<Json> tables(bool libres) const {
        std::vector<Json> choix;
        for (const Json& t : tablesDe(c().salle)) {
            const std::string s = lecture::texte(t, "session");
            if (libres ? lecture::texte(t, "couleur") == "libre" : (!s.empty() && s != c().session)) choix.push_back(t);
        }
        return choix;
    }

    // Picks a table and runs `etape` with it while the detail is shown.
    QCoro::Task<> versTable(std::string titre, std::vector<Json> candidates, std::function<QCoro::Task<>(Json)> etape) {
        // The announcements and the guard are taken before the await, while the context is sure to
        // be valid.
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        std::vector<std::string> noms;
        for (const Json& t : candidates) noms.push_back(lecture::texte(t, "nom_affiche"));
        // The picker answers an index into `noms`, which lists the candidates in the same order.
        const auto choix = co_await choisirTable(contexte(), std::move(titre), std::move(noms));
        // A lost state, a dismissed picker or an index beyond the candidates ends the step without
        // acting.
        if (!g || !choix || *choix >= candidates.size()) co_return;
        // Any exception from the step becomes one generic error message and does not leave the
        // coroutine.
        try {
            co_await etape(candidates[*choix]);
        } catch (const std::exception&) {
            annonces.erreur("Action impossible.");
        }
    }

    QCoro::Task<> changerDeTable() {
        const std::string session = c().session;
        // The session is copied so the step sends the one shown when the picker opened; `this` is
        // used only after versTable checked its guard.
        return versTable("Vers quelle table libre ?", tables(true), [this, session](Json t) {
            // A move keeps the detail open, since the session goes on at its new table; only
            // merging and freeing close it.
            return sansResultat(agirIci("session.deplacer",
                                        Json{{"session", session}, {"table_destination", lecture::texte(t, "id")}},
                                        optionsAgir("Table déplacée vers " + lecture::texte(t, "nom_affiche"),
                                                    "Changer de table")));
        });
    }

    QCoro::Task<> fusionner() {
        const std::string session = c().session;
        return versTable("Fusionner dans quelle table ?", tables(false), [this, session](Json t) {
            // Merges into the chosen table's session, sent as `dans`, then closes this detail once
            // the server accepted it.
            return agirPuisFermer("session.fusionner", Json{{"session", session}, {"dans", lecture::texte(t, "session")}},
                                  optionsAgir("Fusionnée dans " + lecture::texte(t, "nom_affiche"), "Fusionner deux tables"));
        });
    }

    QCoro::Task<> libererTable() {
        const ContexteActions& a = c();
        // With less than one franc left (zero or negative), the table is freed at once with plain
        // options; otherwise a reason is asked first. Example: reste 1500 titles the reason dialog
        // with format::montant(1500) and offers the three suggested reasons.
        if (a.reste < 1)
            return agirPuisFermer("session.liberer", Json{{"session", a.session}}, optionsAgir("Table libérée"));
        return libererAvecMotif("Libérer avec " + format::montant(a.reste) + " non payés",
                                {"Client parti sans payer", "Payera demain", "Erreur de table"});
    }

    QCoro::Task<> libererAvecMotif(std::string titre, std::vector<std::string> suggestions) {
        // Everything read from the element is copied before the reason dialog is awaited.
        const Garde g = garde();
        const std::string session = c().session;
        const bool chef = c().chef;
        auto motif = co_await demanderMotif(contexte(), std::move(suggestions), std::move(titre));
        if (!g || !motif) co_return;
        // The reason goes in the body, and avecReste decides on the code and the approval.
        co_await agirPuisFermer("session.liberer", donneesLiberer(session, *motif), avecReste(chef));
    }

    // The detail reads again on its own after a payment: the dialog's answer is not needed here.
    QCoro::Task<> encaisser() {
        const ContexteActions& a = c();
        // Without a till id on the context, nothing opens.
        if (!a.caisse) co_return;
        // The target carries the session, a label with the table's name, the remainder, and then
        // each line of the detail as read.
        Cible cible{.session = a.session, .libelle = "table " + a.table, .resteAPayer = a.reste};
        for (const Json& ligne : lecture::objets(a.detail, "lignes"))
            cible.lignes.push_back(ligne);
        // The till id is copied before the await, since `a` refers to the element, which can
        // change while the dialog is open.
        const std::string caisse = *a.caisse;
        co_await ouvrirEncaisser(contexte(), caisse, std::move(cible));
    }

    QCoro::Task<> plus() {
        const Garde g = garde();
        // Read at each opening of the menu, so the print entry follows the printers of that
        // moment.
        const bool imprimer = conteneur().lire(peutImprimerProvider(impression::Usage::caisse));
        auto choix = co_await ouvrirDialogue<std::string>(contexte(), menuTable(imprimer), "La table");
        // A menu closed without a choice, or a lost state, does nothing.
        if (!g || !choix) co_return;
        // The values compared here are the ones menuTable's buttons close the dialog with.
        if (*choix == "imprimer")
            co_await imprimerAddition(conteneur(), c().detail, "Table " + c().table);
        else if (*choix == "deplacer")
            co_await changerDeTable();
        else if (*choix == "fusionner")
            co_await fusionner();
        else if (*choix == "liberer")
            co_await libererTable();
    }

    PtrElement construire(Contexte&) override {
        const ContexteActions& a = c();
        PtrElement gauche;
        // The left half: Encaisser when collecting is offered here and something remains; else a
        // notice with no tap action while the bill is asked; else the button that asks for it.
        if (TableDetail::encaissementPropose(a.caisse, a.role, a.modeEncaissement) && a.reste > 0)
            gauche = cree<Bouton>(ChampsBouton{.libelle = "Encaisser", .variante = Variante::bleu, .pleineLargeur = true,
                                               .onTap = occupation.sur([this] { return encaisser(); })},
                                  Cle("encaisser"));
        else if (a.statut == "addition_demandee")
            gauche = cree<Bouton>(ChampsBouton{.libelle = "Addition demandée", .variante = Variante::secondaire,
                                               .pleineLargeur = true},
                                  Cle("addition-demandee"));
        else
            gauche = cree<Bouton>(ChampsBouton{.libelle = "Demander l’addition",
                                               .variante = Variante::secondaire,
                                               .pleineLargeur = true,
                                               .onTap = occupation.sur([this] { return demanderAddition(); })},
                                  Cle("demander-addition"));
        // The right half opens the "La table" menu.
        auto droite = cree<Bouton>(ChampsBouton{.libelle = "Plus",
                                                .variante = Variante::secondaire,
                                                .pleineLargeur = true,
                                                .onTap = occupation.sur([this] { return plus(); })},
                                   Cle("plus"));
        // Commander spans the full width on top; below, the two halves share the row equally, and
        // HauteurIntrinseque sizes the row to its taller button, so both buttons stretch to one
        // height.
        return colonne(Enfants{cree<Bouton>(ChampsBouton{.libelle = "Commander",
                                                         .variante = Variante::principal,
                                                         .pleineLargeur = true,
                                                         .onTap = occupation.sur([this] { return commander(); })},
                                            Cle("commander")),
                               cree<HauteurIntrinseque>(rangee(Enfants{cree<Etendu>(std::move(gauche)), cree<Etendu>(std::move(droite))},
                                                               8, AlignementTransversal::etirer))},
                       8, AlignementTransversal::etirer);
    }
};

} // namespace

// Each element gets a new state, with an Occupation of its own.
std::unique_ptr<State> ActionsTable::creerEtat() const {
    return std::make_unique<EtatActionsTable>();
}
