/*
 * Implements the tab picker used when paying on credit, with free helpers that judge a choice,
 * name its customer, test the limit and build the search path. The state switches between two
 * modes on its `nouveau` flag: a search mode and a new-customer form. The search mode has a
 * debounced text field and a list of tabs read through `lectureProvider`. The form's name and
 * phone fields report on every edit. Each choice is passed up only through the element's
 * `onChange`. The element's own `choix` is read only to mark which card shows as selected.
 */
#include "ecrans/caisse/choix_ardoise.h"

#include "ecrans/caisse/elements_caisse.h"

#include "ecrans/commun/motif.h"
#include "etat/lectures.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/opacite.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

using namespace moteur;

// A chosen tab is enough on its own. A typed name must survive trimming, so "   " is rejected, and
// the phone number is never looked at.
bool ChoixClient::valide() const {
    return ardoise.has_value() || (nom && !format::rogne(*nom).empty());
}

// The tab's "nom" wins. A tab whose "nom" reads as empty falls back to the typed name, then to "".
std::string ChoixClient::nomClient() const {
    if (ardoise) {
        const std::string n = lecture::texte(*ardoise, "nom");
        if (!n.empty()) return n;
    }
    return nom.value_or("");
}

// Missing fields read as 0. With solde 4000, plafond 5000 and montant 1500 the sum is 5500 > 5000,
// so the limit is passed. Reaching exactly the limit is not passing it, so a tab with neither
// field and montant 0 gives 0 > 0, false.
bool depassePlafond(const Json& ardoise, int64_t montant) {
    const int64_t solde = lecture::entier(ardoise, "solde").value_or(0);
    const int64_t plafond = lecture::entier(ardoise, "plafond").value_or(0);
    return solde + montant > plafond;
}

// A search of only spaces trims to empty and gives the unfiltered list path.
std::string cheminArdoises(const std::string& recherche) {
    const std::string q = format::rogne(recherche);
    if (q.empty()) return "/ardoises";
    return chemins::avecRequete("/ardoises", {{"q", q}});
}

namespace {

// One tab of the picker.
PtrElement client(const Json& ardoise, bool choisie, int64_t montant, std::function<void()> onTap) {
    // A tab is inactive only when "actif" is present, boolean and false. An absent or non-boolean
    // "actif" leaves it active.
    const bool actif = !(lecture::membre(ardoise, "actif") && lecture::membre(ardoise, "actif")->is_boolean() &&
                         !lecture::membre(ardoise, "actif")->get<bool>());
    const std::string nom = lecture::texte(ardoise, "nom");
    auto noms = colonne(
        {::texte(nom, {.style = jetons::texte(jetons::t16, {.graisse = 800}),
                       .lignesMax = 1,
                       .debordement = Debordement::ellipse}),
         ::texte("doit " + format::montant(lecture::entier(ardoise, "solde")) + " · plafond " +
                     format::montant(lecture::entier(ardoise, "plafond")),
                 {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600})})},
        0, AlignementTransversal::debut);
    // The name column takes the remaining width. The red badge is added only when this sale's
    // amount would pass the tab's limit.
    Enfants rang{cree<Etendu>(std::move(noms))};
    if (depassePlafond(ardoise, montant)) rang.push_back(cree<Badge>("Accord du patron", CouleurBadge::rouge));
    // The border is dark when chosen and neutral otherwise. The yellow fill below is also only for
    // the chosen card.
    DecorationBoite deco{.bordure = Bordure::toutes(choisie ? Couleur(Couleurs::encre.rgba())
                                                            : Couleur(Couleurs::bordure.rgba()),
                                                    2),
                         .rayons = Rayons::tous(12)};
    if (choisie) deco.couleur = Couleur(Couleurs::jaune.rgba());
    PtrElement carte = boite({.remplissage = Marges::symetriques(12, 6),
                              .decoration = deco,
                              .contraintes = Contraintes{.minHauteur = 52},
                              .enfant = rangee(std::move(rang), 8)});
    // One button, selected when chosen, disabled for a closed tab.
    InfosSemantiques s{.role = RoleSemantique::bouton, .actif = actif, .selectionne = choisie};
    // An inactive tab gets no tap handler and half opacity, but still announces itself as a
    // disabled button. The key built from "id" keeps each card's identity across rebuilds.
    if (!actif)
        return cree<Semantique>(
            std::move(s),
            cree<::Opacite>(0.5, std::move(carte), Cle("ardoise-" + lecture::texte(ardoise, "id"))));
    // The accessibility action is copied before `onTap` is moved into the tap wrapper.
    s.surAppui = onTap;
    return cree<Semantique>(std::move(s), toucher(std::move(carte), std::move(onTap),
                                                  Cle("ardoise-" + lecture::texte(ardoise, "id"))));
}

// State of the picker. It owns the three text controllers that outlive rebuilds, plus the search
// text `q` that feeds the read.
class EtatChoixArdoise : public StateDe<ChoixArdoise> {
public:
    ControleurTexte recherche, nom, telephone;
    std::string q;
    int generation = 0; // the pending search delay; an older one does nothing
    // False shows the search, true shows the new-customer form.
    bool nouveau = false;
    // Listener handles, kept so `liberer` can detach each one.
    int ecoute = -1, ecouteNom = -1, ecouteTelephone = -1;

    void initialiser() override {
        // Every keystroke bumps `generation` and schedules a check 250 ms later. Only a check
        // whose number still matches updates `q`. Typing "a" then "b" within 250 ms therefore
        // triggers one read, for "ab".
        ecoute = recherche.ecouter([g = garde(), this] {
            if (!g) return;
            const int n = ++generation;
            apres(Duree(250), [this, n] {
                if (n != generation) return;
                modifier([this] { q = format::rogne(recherche.texte()); });
            });
        });
        // Reports only in form mode. Filling the name from the search text while still in search
        // mode therefore sends nothing.
        const auto maj = [g = garde(), this] {
            if (!g || !nouveau) return;
            if (element().onChange)
                element().onChange(ChoixClient{.nom = nom.texte(), .telephone = telephone.texte()});
        };
        ecouteNom = nom.ecouter(maj);
        ecouteTelephone = telephone.ecouter(maj);
    }
    void liberer() override {
        // Bumping the counter makes any delayed search still pending return without touching the
        // state.
        ++generation;
        recherche.nePlusEcouter(ecoute);
        nom.nePlusEcouter(ecouteNom);
        telephone.nePlusEcouter(ecouteTelephone);
    }

    PtrElement construire(Contexte&) override {
        PtrElement contenu = nouveau ? formulaire() : chercher();
        return boite({.remplissage = Marges::toutes(12),
                      .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()),
                                                    .rayons = Rayons::tous(16)},
                      .enfant = std::move(contenu)});
    }

private:
    PtrElement chercher() {
        // The consumer watches the read for the current `q`. When `q` changes, a new path is
        // watched and the list rebuilds.
        auto liste = cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            std::vector<Json> ardoises;
            // A read that throws or yields no list is treated as an empty result and shows the
            // "none found" text.
            try {
                ardoises = LectureJson::liste(s.surveiller(lectureProvider(cheminArdoises(q)))).value_or(
                    std::vector<Json>{});
            } catch (const std::exception&) {
                ardoises.clear();
            }
            if (ardoises.empty())
                return ::texte("Aucun client trouvé.",
                               {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600})});
            const ChoixArdoise& e = element();
            // The selected id comes from the parent's current choice. The empty-id check below
            // keeps a tab without "id" from matching when nothing is chosen.
            const std::string choisie = e.choix.ardoise ? lecture::texte(*e.choix.ardoise, "id") : std::string();
            Enfants lignes;
            for (const Json& a : ardoises) {
                const std::string id = lecture::texte(a, "id");
                // Each handler holds its own copy of the tab's Json and reports a choice carrying
                // only that tab.
                lignes.push_back(client(a, !id.empty() && id == choisie, e.montant, [g = garde(), this, a] {
                    if (g && element().onChange) element().onChange(ChoixClient{.ardoise = a});
                }));
            }
            // The list is capped at 192 high and scrolls beyond that.
            return cree<BoiteLimitee>(
                std::numeric_limits<double>::infinity(), 192.0,
                cree<DefilementSimple>(colonne(std::move(lignes), 6, AlignementTransversal::etirer)));
        });
        return colonne({cree<Champ>(ChampsChamp{.libelle = "Client",
                                                .controleur = &recherche,
                                                .indication = "Nom ou numéro"},
                                    Cle("recherche-ardoise")),
                        std::move(liste),
                        lienTexte("+ Nouveau client",
                                  [g = garde(), this] {
                                      if (!g) return;
                                      // The search text is copied first so it becomes the new
                                      // customer's name. The phone is cleared so an earlier entry
                                      // does not carry over.
                                      const std::string texte = recherche.texte();
                                      // The fields are filled before the form reports itself: one report.
                                      nom.definirTexte(texte);
                                      telephone.vider();
                                      // The mode switch comes after the fields are filled, so
                                      // their listeners stay silent. The single report is the one
                                      // sent just below.
                                      modifier([&] { nouveau = true; });
                                      if (element().onChange)
                                          element().onChange(ChoixClient{.nom = texte, .telephone = ""});
                                  },
                                  Cle("nouveau-client"))},
                       12, AlignementTransversal::etirer);
    }

    PtrElement formulaire() {
        return colonne(
            {::texte("Nouveau client à crédit", {.style = jetons::texte(jetons::t16, {.graisse = 800})}),
             cree<Champ>(ChampsChamp{.libelle = "Nom connu au restaurant",
                                     .controleur = &nom,
                                     .indication = "Tonton Béni",
                                     .longueurMax = 80},
                         Cle("nom-client")),
             cree<Champ>(ChampsChamp{.libelle = "WhatsApp (pour le rappel)",
                                     .controleur = &telephone,
                                     .indication = "+229 01 97 00 00 00",
                                     .clavier = TypeClavier::telephone},
                         Cle("telephone-client")),
             lienTexte("← Choisir un client existant",
                       [g = garde(), this] {
                           if (!g) return;
                           // Going back to search reports an empty choice, so the parent no longer
                           // holds a half-typed new customer.
                           modifier([&] { nouveau = false; });
                           if (element().onChange) element().onChange(ChoixClient{});
                       },
                       Cle("client-existant"))},
            12, AlignementTransversal::etirer);
    }
};

} // namespace

// Each mounted picker gets its own state with fresh controllers.
std::unique_ptr<State> ChoixArdoise::creerEtat() const {
    return std::make_unique<EtatChoixArdoise>();
}
