/*
 * Builds the three dialogs a dish can need before it joins an order: one to choose options, one to
 * type a weight and one to type a price. ChoixOptions keeps the chosen option ids, group by group.
 * The option dialog's state owns one, rebuilds its tiles from it after every tap and gives
 * "Ajouter" an action only once every group's minimum is met. The weight and price dialogs share
 * SaisieNombre, whose state listens to its text controller so each keystroke rebuilds the label
 * and the button. The three public functions at the end open these dialogs through ouvrirDialogue
 * and return the value they close with.
 */
#include "ecrans/serveur/saisies.h"

#include "ecrans/commun/motif.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/montants.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/opacite.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/saisie/controleur.h"

#include <algorithm>

using namespace moteur;

// Dividing by 5000 turns grams into kilograms and the price into units of 5 F, and adding 2500
// rounds half up. For example, 3000 per kg and 750 g give (2 250 000 + 2500) ÷ 5000 = 450, then ×
// 5 = 2250. The 128-bit product keeps large operands from overflowing before the range check.
std::optional<int64_t> prixAuPoids(int64_t prixKilo, int64_t grammes) {
    return montants::dansLaPlage((static_cast<__int128>(prixKilo) * grammes + 2500) / 5000 * 5);
}

int64_t choixMax(const Json& groupe) {
    return std::max<int64_t>(1, lecture::entier(groupe, "choix_max").value_or(1));
}

// Groups are found by a linear search, so group order is the order of first touch.
void ChoixOptions::toucher(const std::string& groupe, int64_t maximum, const std::string& option) {
    auto it = std::find_if(m_groupes.begin(), m_groupes.end(), [&](const auto& g) { return g.first == groupe; });
    // A group's entry is created on its first tap and stays, with an empty list, after its last
    // option is untapped; ids() then contributes nothing for it.
    if (it == m_groupes.end()) it = m_groupes.insert(m_groupes.end(), {groupe, {}});
    auto& liste = it->second;
    // A second tap on a chosen option removes it. This also lets a single-choice group be emptied.
    if (auto o = std::find(liste.begin(), liste.end(), option); o != liste.end()) {
        liste.erase(o);
        return;
    }
    maximum = std::max<int64_t>(1, maximum);
    if (maximum == 1) {
        liste = {option};
        return;
    }
    liste.push_back(option);
    // Only the newest `maximum` choices are kept. For example, with a maximum of 2 and [a, b]
    // chosen, tapping c gives [a, b, c], which is over by 1, so a is erased, leaving [b, c].
    if (static_cast<int64_t>(liste.size()) > maximum)
        liste.erase(liste.begin(), liste.end() - maximum);
}

// toucher never adds a group twice, so the first match is the only one.
bool ChoixOptions::choisie(const std::string& groupe, const std::string& option) const {
    for (const auto& [g, liste] : m_groupes)
        if (g == groupe) return std::find(liste.begin(), liste.end(), option) != liste.end();
    return false;
}

// A group never touched counts 0, so any untouched group with a positive "choix_min" makes this
// false. Groups held here but absent from `groupes` are ignored.
bool ChoixOptions::complet(const Json& groupes) const {
    for (const Json& groupe : lecture::objets(groupes)) {
        const int64_t minimum = lecture::entier(groupe, "choix_min").value_or(0);
        const std::string id = lecture::texte(groupe, "id");
        int64_t nombre = 0;
        for (const auto& [g, liste] : m_groupes)
            if (g == id) nombre = static_cast<int64_t>(liste.size());
        if (nombre < minimum) return false;
    }
    return true;
}

std::vector<std::string> ChoixOptions::ids() const {
    std::vector<std::string> ids;
    for (const auto& [g, liste] : m_groupes)
        ids.insert(ids.end(), liste.begin(), liste.end());
    return ids;
}

namespace {

const jetons::Taille t20{20, 28};

// The validating button of the three dialogs.
PtrElement boutonAjouter(std::string libelle, std::function<void()> action, TailleBouton taille, Cle cle) {
    // Callers pass an empty action while the input is not yet acceptable.
    return cree<Bouton>(ChampsBouton{.libelle = std::move(libelle),
                                     .variante = Variante::principal,
                                     .taille = taille,
                                     .pleineLargeur = true,
                                     .onTap = std::move(action)},
                        std::move(cle));
}

// ---- Options --------------------------------------------------------------------------------

class ChoixOptionsDialogue : public ElementAvecEtat {
public:
    explicit ChoixOptionsDialogue(Json groupes) : groupes(std::move(groupes)) {}
    std::unique_ptr<State> creerEtat() const override;
    Json groupes;
};

PtrElement tuileOption(const Json& option, bool choisie, std::function<void()> surTape) {
    std::string libelle = lecture::texte(option, "nom");
    const int64_t supplement = lecture::entier(option, "supplement").value_or(0);
    if (supplement >= 1) libelle += " +" + format::montant(supplement);
    // An option is available unless "disponible" is present, boolean and false; a missing or
    // non-boolean value counts as available.
    const bool disponible = lecture::membre(option, "disponible") == nullptr ||
                            !lecture::membre(option, "disponible")->is_boolean() ||
                            lecture::membre(option, "disponible")->get<bool>();
    auto tuile = boite({.remplissage = Marges::symetriques(16, 0),
                        .decoration =
                            DecorationBoite{.couleur = Couleur((choisie ? Couleurs::jaune : Couleurs::blanc).rgba()),
                                            .bordure = Bordure::toutes(
                                                Couleur((choisie ? Couleurs::encre : Couleurs::bordure).rgba()), 2),
                                            .rayons = Rayons::tous(12)},
                        .contraintes = Contraintes{.minHauteur = 48},
                        // As wide as its text, centred in the height.
                        .enfant = cree<Aligner>(Alignement::centre(),
                                                texte(libelle, {.style = jetons::texte(jetons::t16, {.graisse = 800})}),
                                                1.0)});
    // A button that says whether the option is chosen; an option out of stock is a disabled one.
    InfosSemantiques s{
        .libelle = libelle, .role = RoleSemantique::bouton, .actif = disponible, .selectionne = choisie};
    // An unavailable tile gets no tap handler, only half opacity.
    if (!disponible) return cree<Semantique>(std::move(s), cree<::Opacite>(0.5, std::move(tuile)));
    // Assistive activation runs the same callback as a tap.
    s.surAppui = surTape;
    return cree<Semantique>(std::move(s), tape(std::move(tuile), std::move(surTape)));
}

class EtatChoixOptions : public StateDe<ChoixOptionsDialogue> {
public:
    // Held in the state so the choices survive each rebuild of the dialog.
    ChoixOptions choix;

    PtrElement construire(Contexte&) override {
        const Json& groupes = element().groupes;
        Enfants enfants;
        for (const Json& groupe : lecture::objets(groupes)) {
            const std::string idGroupe = lecture::texte(groupe, "id");
            const int64_t maximum = choixMax(groupe);
            SpanTexte titre(QString::fromStdString(lecture::texte(groupe, "nom") + " "),
                            jetons::texte(jetons::t16, {.graisse = 800}));
            if (lecture::entier(groupe, "choix_min").value_or(0) > 0)
                titre.enfants.emplace_back(
                    QString("obligatoire"),
                    jetons::texte(jetons::t12, {.couleur = Couleurs::rougeFonce, .graisse = 800}));
            Enfants tuiles;
            for (const Json& option : lecture::objets(groupe, "options")) {
                const std::string id = lecture::texte(option, "id");
                tuiles.push_back(tuileOption(option, choix.choisie(idGroupe, id),
                                             [g = garde(), this, idGroupe, maximum, id] {
                                                 if (g) modifier([&] { choix.toucher(idGroupe, maximum, id); });
                                             }));
            }
            enfants.push_back(colonne(Enfants{cree<Texte>(std::move(titre)),
                                              cree<RangeeRepliee>(8, std::move(tuiles), 0.5)},
                                      4, AlignementTransversal::etirer));
        }
        // `ajouter` stays empty until complet() holds; when it holds, the dialog closes with the
        // ids in group order.
        std::function<void()> ajouter;
        if (choix.complet(groupes))
            ajouter = [g = garde(), this] {
                if (g) fermerDialogue(contexte(), choix.ids());
            };
        enfants.push_back(boutonAjouter("Ajouter", std::move(ajouter), TailleBouton::normal, Cle("ajouter-options")));
        return colonne(std::move(enfants), 16, AlignementTransversal::etirer);
    }
};

std::unique_ptr<State> ChoixOptionsDialogue::creerEtat() const {
    return std::make_unique<EtatChoixOptions>();
}

// ---- Weight and price -----------------------------------------------------------------------

// One number typed in a field, quick values under it and the validating button.
class SaisieNombre : public ElementAvecEtat {
public:
    enum class Sorte { poids, prix };
    SaisieNombre(Sorte sorte, int64_t prix) : sorte(sorte), prix(prix) {}
    std::unique_ptr<State> creerEtat() const override;
    Sorte sorte;
    // The price per kilogram for a weight, or the indicated price for a price.
    int64_t prix;
};

class EtatSaisieNombre : public StateDe<SaisieNombre> {
public:
    ControleurTexte controleur;
    // The listener handle, set in initialiser and released in liberer.
    int ecoute = -1;

    void initialiser() override {
        // Rebuilding on each text change keeps the button label and its action in step with what
        // is typed.
        ecoute = controleur.ecouter([g = garde(), this] {
            if (g) modifier();
        });
    }
    void liberer() override { controleur.nePlusEcouter(ecoute); }

    // Anything other than 1 to 9 digits reads as 0. Nine digits always fit in 64 bits, so stoll
    // cannot overflow: "0250" gives 250, while "12a" and "" give 0.
    int64_t valeur() const {
        const std::string t = controleur.texte();
        if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return 0;
        return std::stoll(t);
    }
    void valider() {
        const int64_t v = valeur();
        // A zero never closes the dialog, and neither does a state that is no longer mounted.
        if (v > 0 && monte()) fermerDialogue(contexte(), v);
    }

    PtrElement construire(Contexte&) override {
        const SaisieNombre& e = element();
        const bool poids = e.sorte == SaisieNombre::Sorte::poids;
        const int64_t v = valeur();
        // Submitting from the keyboard goes through the same check as the button.
        auto valide = [g = garde(), this](const std::string&) {
            if (g) valider();
        };
        auto champ = cree<Champ>(ChampsChamp{.libelle = poids ? "Poids (g)" : "Prix de celui-ci (F)",
                                             .controleur = &controleur,
                                             .style = jetons::texte(t20, {.graisse = 800}),
                                             .longueurMax = poids ? 6 : 7,
                                             .autofocus = true,
                                             .chiffres = true,
                                             .hauteur = 52,
                                             .onValide = valide},
                                 Cle(poids ? "poids" : "prix"));
        std::vector<std::pair<int64_t, std::string>> rapides;
        if (poids) {
            for (int64_t g : {250, 500, 1000, 2000, 5000})
                rapides.emplace_back(g, format::poids(g));
        } else {
            // Suggests the indicated price plus 0, 1000 and 2000, keeping only sums that exist and
            // are positive. With a price of 0, only 1000 and 2000 remain; with 1500, the
            // suggestions are 1500, 2500 and 3500.
            for (int64_t plus : {0, 1000, 2000})
                if (const auto p = montants::somme(e.prix, plus); p && *p > 0) rapides.emplace_back(*p, format::montant(p));
        }
        Enfants puces;
        for (const auto& [nombre, libelle] : rapides)
            puces.push_back(cree<Suggestion>(libelle, [g = garde(), this, nombre = nombre] {
                // Setting the text fires the controller's listener, which rebuilds the dialog with
                // the new value.
                if (g) controleur.definirTexte(std::to_string(nombre));
            }));
        std::string libelle;
        // For a weight, the label adds the typed weight and its price from prixAuPoids. For
        // example, 750 g at 3000 per kg shows a price of 2250.
        if (poids)
            libelle = v < 1 ? "Ajouter"
                            : "Ajouter " + format::poids(v) + " · " + format::montant(prixAuPoids(e.prix, v));
        else
            libelle = "Ajouter à " + format::montant(v);
        std::function<void()> action;
        if (v >= 1)
            action = [g = garde(), this] {
                if (g) valider();
            };
        return colonne(Enfants{std::move(champ), cree<RangeeRepliee>(8, std::move(puces), 0.5),
                               boutonAjouter(std::move(libelle), std::move(action), TailleBouton::grand,
                                             Cle("ajouter-nombre"))},
                       12, AlignementTransversal::etirer);
    }
};

std::unique_ptr<State> SaisieNombre::creerEtat() const {
    return std::make_unique<EtatSaisieNombre>();
}

} // namespace

QCoro::Task<std::optional<std::vector<std::string>>> choisirOptions(Contexte& ctx, std::string titre,
                                                                    std::string description, Json groupes) {
    // The builder copies the groups into each new dialog element it creates.
    return ouvrirDialogue<std::vector<std::string>>(
        ctx, [groupes = std::move(groupes)](Contexte&) { return cree<ChoixOptionsDialogue>(groupes); },
        std::move(titre), {.description = std::move(description)});
}

QCoro::Task<std::optional<int64_t>> saisirPoids(Contexte& ctx, std::string titre, std::string description,
                                                int64_t prixKilo) {
    // The price per kilogram travels as SaisieNombre::prix, which the weight label uses.
    return ouvrirDialogue<int64_t>(
        ctx, [prixKilo](Contexte&) { return cree<SaisieNombre>(SaisieNombre::Sorte::poids, prixKilo); },
        std::move(titre), {.description = std::move(description)});
}

QCoro::Task<std::optional<int64_t>> saisirPrix(Contexte& ctx, std::string titre, std::string description,
                                               int64_t prix) {
    return ouvrirDialogue<int64_t>(
        ctx, [prix](Contexte&) { return cree<SaisieNombre>(SaisieNombre::Sorte::prix, prix); }, std::move(titre),
        {.description = std::move(description)});
}
