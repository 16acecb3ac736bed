#include "etiquettes_parlees.h"

#include "commun/parcours.h"

#include "moteur/elements/noeud.h"
#include "moteur/elements/semantique.h"
#include "moteur/essai/testeur.h"
#include "moteur/saisie/editable.h"

#include <functional>

using namespace moteur;

namespace {

enum class Etat { aucun, choisi, coche, deplie }; // the state the control must tell (its value aside)

struct Attendu {
    std::string nom;
    RoleSemantique role;
    Etat etat = Etat::aucun;
    bool debut = false; // `nom` is the start of the name (it goes on with data)
};

struct Ligne {
    // What marks the screen: a text shown and a key present (either may be empty).
    std::string texte, cle;
    std::vector<Attendu> attendus;
    std::function<bool(const Testeur&)> aussi = {}; // a further mark, where a text or a key cannot tell
};

// A field of that name whose text is empty is on screen.
std::function<bool(const Testeur&)> champVide(std::string libelle) {
    return [libelle = std::move(libelle)](const Testeur& t) {
        for (const Noeud* n : t.tousParType<TexteEditable>())
            if (const auto* e = dynamic_cast<const TexteEditable*>(&n->element());
                e && e->libelle == libelle && e->controleur && e->controleur->texte().empty())
                return true;
        return false;
    };
}

constexpr auto bouton = RoleSemantique::bouton;
constexpr auto champ = RoleSemantique::champTexte;
constexpr auto groupe = RoleSemantique::aucun;

const std::vector<Ligne>& table() {
    static const std::vector<Ligne> lignes{
        // Waiter: the floor's tiles, the table detail's way back.
        {"La salle", "", {{"Table 1, ", bouton, Etat::aucun, true}}},
        {"Reste", "retour", {{"Retour à la salle", bouton}}},
        // The order dialog's cart: a weighed line is taken out whole.
        {"750 g · 4\u202F500 F", "", {{"Retirer : Porc au four", bouton}}},
        // Register: the payment dialog's modes and split, its means; the cash-out; the closing's rows.
        {"Montant libre", "", {{"Comment payer", groupe}, {"Moyen de paiement", groupe}}},
        {"Nombre de parts", "", {{"Une part de moins", bouton}, {"Une part de plus", bouton}}},
        {"Avance à l’équipe", "", {{"Type", groupe}}},
        {"Pour qui", "", {{"Pour qui", bouton}}},
        {"",
         "valider-comptage",
         {{"Un billet de 10000 de moins", bouton},
          {"Nombre de billets de 10000 F", champ},
          {"Un billet de 10000 de plus", bouton},
          {"Nombre de pièces de 25 F", champ}}},
        // Kitchen: the columns under their titles, the station chips with the current one.
        {"NOUVEAUX",
         "",
         {{"Nouveaux", groupe},
          {"En préparation", groupe},
          {"Prêts", groupe},
          {"Plats", bouton, Etat::choisi},
          {"Boissons", bouton, Etat::choisi},
          {"Tout", bouton, Etat::choisi}}},
        // Owner: the period fields of reports, the day field, purchase order boxes, the drawing
        // panel of a dish, the tax groups expander.
        {"Télécharger (CSV)", "", {{"Du", bouton}, {"Au", bouton}}},
        {"Journée", "", {{"Journée", bouton}}},
        {"Prix estimé (F)",
         "",
         {{"Quantité de ", champ, Etat::aucun, true}, {"Prix estimé de ", champ, Etat::aucun, true}}},
        {"Fermer les dessins", "", {{"Automatique, d’après le nom du plat", bouton, Etat::choisi}}},
        {"Groupes de taxation", "", {{"Groupes de taxation", bouton, Etat::deplie}}},
        // The dish form's choices: each one's bin says which it takes away, an unnamed one "ce choix".
        {"Accompagnement", "ajouter-choix", {{"Retirer Accompagnement", bouton}}},
        {"", "ajouter-choix", {{"Retirer ce choix", bouton}}, champVide("Nom du choix")},
        // Printers: the paper width grid, named though no heading is shown.
        {"Papier 80 mm", "", {{"Largeur du papier", groupe}}},
    };
    return lignes;
}

bool tient(const EntreeSemantique& e, const Attendu& a) {
    const std::string nom = e.nom();
    if (a.debut ? nom.rfind(a.nom, 0) != 0 : nom != a.nom) return false;
    if (e.infos().role != a.role) return false;
    switch (a.etat) {
    case Etat::aucun:
        return true;
    case Etat::choisi:
        return e.infos().selectionne.has_value();
    case Etat::coche:
        return e.infos().coche.has_value();
    case Etat::deplie:
        return e.infos().deplie.has_value();
    }
    return false;
}

const char* nomRoleEtiquettes(RoleSemantique r) {
    switch (r) {
    case RoleSemantique::bouton:
        return "bouton";
    case RoleSemantique::champTexte:
        return "champ";
    case RoleSemantique::aucun:
        return "groupe";
    default:
        return "élément";
    }
}

} // namespace

namespace essai {

std::vector<std::string> fautesEtiquettes(Testeur& t, std::set<int>* vues) {
    std::vector<std::string> fautes;
    const std::vector<EntreeSemantique*> entrees = t.semantique().toutes();
    for (size_t i = 0; i < table().size(); ++i) {
        const Ligne& l = table()[i];
        if (!l.texte.empty() && !t.parTexte(l.texte)) continue;
        if (!l.cle.empty() && !t.parCle(Cle(l.cle))) continue;
        if (l.aussi && !l.aussi(t)) continue;
        if (vues) vues->insert(int(i));
        for (const Attendu& a : l.attendus) {
            bool trouve = false;
            for (const EntreeSemantique* e : entrees)
                trouve = trouve || tient(*e, a);
            if (!trouve)
                fautes.push_back(std::string("« ") + (l.texte.empty() ? l.cle : l.texte) + " » : aucun " +
                                 nomRoleEtiquettes(a.role) + " « " + a.nom + (a.debut ? "…" : "") + " »" +
                                 (a.etat == Etat::aucun ? "" : " qui dise son état"));
        }
    }
    return fautes;
}

int nombreEtiquettes() {
    return int(table().size());
}

std::string marqueEtiquette(int i) {
    const Ligne& l = table().at(size_t(i));
    return l.texte.empty() ? l.cle : l.texte;
}

// Checked at every state the galleries of this program draw.
[[maybe_unused]] const bool etiquettesInscrites = ajouterControle("etiquettes", [](PointGalerie& p) {
    for (const std::string& f : fautesEtiquettes(p.t))
        ADD_FAILURE() << f;
});

} // namespace essai
