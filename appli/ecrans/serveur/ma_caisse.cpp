/*
 * Builds the waiter's cash screen: a header, a banner and a scrolling card whose content depends
 * on the element's cash reading and on the venue's collection mode. On each rebuild the state
 * watches the app and team providers, and `carte` picks one of three cards. The opening card's
 * button runs `ouvrir` through `Occupation`, which sends a "caisse.ouvrir" action via `agir`. The
 * float controller and the cash and action identifiers live in the state, so they outlast rebuilds
 * until an opening is recorded.
 */
#include "ecrans/serveur/ma_caisse.h"

#include "ecrans/commun/agir.h"
#include "ecrans/serveur/options_agir.h"
#include "ecrans/commun/bandeau.h"
#include "ecrans/commun/entete.h"
#include "ecrans/commun/occupation.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/libelles.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/petits_elements.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

using namespace moteur;

namespace {

// One summary row: the label at the start in regular weight, the value at the end in weight 800.
PtrElement ligne(std::string libelle, std::string valeur) {
    return cree<DeuxBouts>(texte(std::move(libelle), {.style = jetons::texte(jetons::t16)}),
                           texte(std::move(valeur), {.style = jetons::texte(jetons::t16, {.graisse = 800})}));
}

class EtatMaCaisse : public StateDe<MaCaisse> {
public:
    ControleurTexte fond;
    // Wraps the opening tap (see `occupation.sur` below), so the opening runs as a task tied to
    // this state rather than directly in the tap.
    Occupation occupation{*this};

    // The opening form names its cash and its action once: a second tap after a lost answer sends
    // the same envelope, so a second cash never opens. A recorded opening starts a new form.
    std::string caisseAOuvrir = uuid7();
    std::string actionOuvrir = Operations::nouvelleAction();

    // An empty float field opens the cash with a float of 0.
    TacheLiee ouvrir(std::optional<std::string> membre) {
        const std::string texte = fond.texte();
        int64_t montant = 0;
        // Only 1 to 9 plain digits are read, so `stoll` stays far below the 64-bit range. Any
        // other text, such as "12 000", "-5" or ten digits, also gives a float of 0. For example,
        // "15000" gives 15000.
        if (!texte.empty() && texte.size() <= 9 && std::all_of(texte.begin(), texte.end(), ::isdigit))
            montant = std::stoll(texte);
        // Without a known team member, "membre" is sent as JSON null. "type" is always "serveur"
        // from this form.
        Json donnees{{"caisse", caisseAOuvrir}, {"type", "serveur"}, {"membre", membre ? Json(*membre) : Json()}, {"fond", montant}};
        // The success message goes first and the title second. The shared identifier is then laid
        // over the options, so the envelope carries the action fixed for this form.
        OptionsAgir options = optionsAgir("Caisse ouverte", "Ouvrir ma caisse");
        options.action = actionOuvrir;
        const std::optional<Resultat> r =
            co_await agir::agir(contexte(), PorteeEtat::de(contexte()), "caisse.ouvrir", std::move(donnees), options);
        // Only a recorded result renews the identifiers. An empty result or an unrecorded one
        // leaves them as they are for the next tap.
        if (r && r->enregistre()) {
            caisseAOuvrir = uuid7();
            actionOuvrir = Operations::nouvelleAction();
        }
    }

    // Chooses among three cards: the open cash's figures when the element holds a cash reading;
    // otherwise the register-only notice when `centrale`; otherwise the opening form.
    PtrElement carte(bool centrale, const EtatEquipe& equipe) {
        const std::optional<Json>& caisse = element().caisse;
        Enfants e;
        if (caisse) {
            e.push_back(texte("Caisse ouverte", {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600})}));
            Enfants rangees{ligne("Fond déclaré", format::montant(lecture::entier(*caisse, "fond_declare").value_or(0))),
                            ligne("Encaissements",
                                  std::to_string(lecture::entier(*caisse, "nombre_encaissements").value_or(0)))};
            // One row per entry of the "mobile_money" object, labelled by `libelleMoyen`. A
            // missing or non-integer amount shows as 0.
            for (const auto& [moyen, montant] : lecture::objet(*caisse, "mobile_money").items())
                rangees.push_back(ligne(libelleMoyen(moyen), format::montant(lecture::entier(montant).value_or(0))));
            // Credit and expenses rows appear only when positive, so a cash with none of either
            // shows just the float, the count and any mobile money.
            if (const int64_t credit = lecture::entier(*caisse, "a_credit").value_or(0); credit > 0)
                rangees.push_back(ligne("Mis sur l’ardoise", format::montant(credit)));
            if (const int64_t depenses = lecture::entier(*caisse, "depenses").value_or(0); depenses > 0)
                rangees.push_back(ligne("Sorties de caisse", format::montant(depenses)));
            e.push_back(colonne(std::move(rangees), 8, AlignementTransversal::etirer));
            std::string fin = "Les espèces se comptent à la fin du service, sans voir l’attendu.";
            // The extra sentence appears only on a "serveur" cash when the viewer is not a chef,
            // and also when no member is known.
            if (lecture::texte(*caisse, "type") == "serveur" && !(equipe.membre && equipe.membre->chef()))
                fin += " Votre caisse est comptée par le gérant ou le patron, avec vous.";
            e.push_back(cree<Rembourrage>(Marges{0, 4, 0, 0},
                                          texte(fin, {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600})})));
            return cree<Carte>(colonne(std::move(e), 8, AlignementTransversal::etirer));
        }
        if (centrale) {
            return cree<Carte>(colonne(
                Enfants{texte("Caisse centrale", {.style = jetons::texte(jetons::t16, {.graisse = 800})}),
                        texte("Dans ce restaurant, c’est la caisse qui encaisse. Si un client vous donne de l’argent, "
                              "remettez-le à la caisse : la remise est signée par votre code.",
                              {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})}),
                        boite({.remplissage = Marges::toutes(12),
                               .decoration = DecorationBoite{.couleur = Couleur(Couleurs::fondAttente.rgba()), .rayons = Rayons::tous(12)},
                               .enfant = texte("La remise de caisse depuis ce téléphone arrive bientôt : en attendant, la "
                                               "caissière note la remise sur sa tablette.",
                                               {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::texteAttente,
                                                                                     .graisse = 800})})})},
                8, AlignementTransversal::etirer));
        }
        std::optional<std::string> membre;
        // Captured by value in the tap lambda below, so the opening sends the member known when
        // the card was built.
        if (equipe.membre) membre = equipe.membre->id();
        return cree<Carte>(colonne(
            Enfants{texte("Ouvrir ma caisse", {.style = jetons::texte(jetons::t16, {.graisse = 800})}),
                    texte("Comptez la monnaie que vous avez sur vous avant le service.",
                          {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})}),
                    cree<Champ>(ChampsChamp{.libelle = "Fond de caisse (F)", .controleur = &fond, .indication = "0", .chiffres = true},
                                Cle("fond")),
                    cree<Bouton>(ChampsBouton{.libelle = "Ouvrir ma caisse",
                                              .variante = Variante::principal,
                                              .pleineLargeur = true,
                                              .onTap = occupation.sur([this, membre] { return ouvrir(membre); })},
                                 Cle("ouvrir-caisse"))},
            12, AlignementTransversal::etirer));
    }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            // Without a ready app state, `centrale` stays false and the header reads "Le serveur
            // encaisse".
            const Pret* pret = pretDe(s.surveiller(appliProvider));
            const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
            bool centrale = false;
            if (pret)
                centrale = lecture::texte(pret->configuration.json().value("etablissement", Json::object()),
                                          "mode_encaissement") == "caisse_centrale";
            return colonne(Enfants{cree<Entete>("Ma caisse", centrale ? "Caisse centrale" : "Le serveur encaisse"),
                                   cree<Bandeau>(),
                                   cree<Etendu>(cree<DefilementSimple>(
                                       cree<Rembourrage>(Marges::symetriques(16, 12), carte(centrale, equipe))))},
                           0, AlignementTransversal::etirer);
        });
    }
};

} // namespace

// Each new state draws a fresh cash id and action id, and starts with an empty float field.
std::unique_ptr<State> MaCaisse::creerEtat() const {
    return std::make_unique<EtatMaCaisse>();
}
