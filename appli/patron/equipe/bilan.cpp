// The "Bilan du mois" tab of the staff page: one card per member for a month (days, hours,
// lateness, forgotten departures, sales, cash, tips, advances, what is left to pay) and the same
// month as a CSV file for the payroll.
#include "noyau/horaires.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/libelles.h"
#include "patron/equipe/page_personnel.h"
#include "patron/equipe/personnel_commun.h"
#include "patron/fichiers.h"
#include "patron/kit/elements.h"
#include "patron/lecture_patron.h"
#include "ui/bouton.h"
#include "ui/icone.h"
#include "ui/occupation.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;
namespace P = CouleursPatron;
using patron::espace;
using patron::pile;
using namespace personnel;

namespace {


// One label/value row of a card: the label takes all the spare width so the bold value sits at the
// right edge; the value is ink by default and dark red for warnings.
PtrElement ligneBilan(const std::string& libelle, const std::string& valeur, QColor couleur = P::encre) {
    return rangee({cree<Etendu>(texte(libelle, {.style = style(jetons::t(14, 20), P::attenue)})),
                   texte(valeur, {.style = style(jetons::t(14, 20), couleur, 800)})},
                  8, AlignementTransversal::centre);
}

// Builds one member's card from a row of the bilan answer: a name header, the job line, the
// counters, then either the salary and what is left to pay or a prompt to enter the salary.
// Numeric keys that cannot be read count as 0 through the helper below, so a sparse row still
// renders.
PtrElement carte(const Json& r) {
    const Json& membre = lecture::objet(r, "membre");
    const auto nombre = [&](const char* cle) { return lecture::entier(r, cle).value_or(0); };
    Enfants tete{cree<Etendu>(texte(lecture::texte(membre, "nom_affiche"), {.style = style(jetons::t(16, 24), P::encre, 800)}))};
    const Json* actif = lecture::membre(membre, "actif");
    // The badge appears only when "actif" is an explicit false; a missing or non-boolean value
    // leaves the member shown as current.
    if (actif && actif->is_boolean() && !actif->get<bool>())
        tete.push_back(cree<patron::BadgePatron>("Parti de l’équipe", patron::TonBadge::gris));
    Enfants blocs{rangee(std::move(tete), 8, AlignementTransversal::centre)};
    std::string poste = lecture::texte(membre, "poste");
    // An empty job title falls back to the label of the role; with neither, the job line is left
    // out.
    if (poste.empty() && !lecture::texte(membre, "role").empty()) poste = libelleRole(lecture::texte(membre, "role"));
    if (!poste.empty()) blocs.push_back(texte(poste, {.style = style(jetons::t(13, 18), P::attenue)}));
    blocs.push_back(espace(0, 4));

    Enfants lignes{ligneBilan("Jours travaillés", std::to_string(nombre("jours"))), ligneBilan("Heures", dureeTravail(nombre("minutes")))};
    // A non-zero count is followed by the total late time formatted by dureeTravail, all in dark
    // red; zero reads "aucun".
    if (const int64_t retards = nombre("retards"); retards == 0)
        lignes.push_back(ligneBilan("Retards", "aucun"));
    else
        lignes.push_back(ligneBilan("Retards", std::to_string(retards) + " (" + dureeTravail(nombre("minutes_retard")) + ")",
                               P::rougeFonce));
    // Forgotten departures, and just below them sales, cash and tips, appear only when positive,
    // whereas advances always show, even at 0.
    if (const int64_t d = nombre("departs_oublies"); d > 0) lignes.push_back(ligneBilan("Départs oubliés", std::to_string(d), P::rougeFonce));
    for (const auto& [cle, libelle] : {std::pair{"ventes", "Ventes prises"}, std::pair{"encaisse", "Encaissé"},
                                       std::pair{"pourboires", "Pourboires"}})
        if (const int64_t v = nombre(cle); v > 0) lignes.push_back(ligneBilan(libelle, format::montant(v)));
    lignes.push_back(ligneBilan("Avances reçues", format::montant(nombre("avances"))));
    blocs.push_back(pile(std::move(lignes), 4));

    // When salaire_mensuel cannot be read, only the prompt is shown. Otherwise reste_a_payer is
    // displayed as the answer gives it; the card does not compute it.
    const auto salaire = lecture::entier(r, "salaire_mensuel");
    if (!salaire) {
        blocs.push_back(espace(0, 8));
        blocs.push_back(texte("Salaire non renseigné : ajoutez-le dans « Équipe » pour voir le reste à payer.",
                              {.style = style(jetons::t(13, 18), P::attenue)}));
    } else {
        blocs.push_back(espace(0, 4));
        blocs.push_back(ligneBilan("Salaire du mois", format::montant(*salaire)));
        blocs.push_back(espace(0, 8));
        blocs.push_back(cree<BoiteDecoree>(
            DecorationBoite{.couleur = P::toile.rgba(), .rayons = Rayons::tous(12)},
            cree<Rembourrage>(
                Marges::toutes(12),
                rangee({cree<Etendu>(texte("Reste à payer", {.style = style(jetons::t(15, 22), P::encre, 800)})),
                        texte(format::montant(lecture::entier(r, "reste_a_payer")),
                              {.style = jetons::texte(jetons::t(24, 32), {.couleur = P::encre, .titre = true})})},
                       8, AlignementTransversal::centre))));
    }
    return cree<patron::CartePatron>(patron::ChampsCartePatron{.contenu = pile(std::move(blocs))});
}

class Bilan : public ElementAvecEtat {
public:
    explicit Bilan(std::string etablissement, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
};

class EtatBilan : public StateDe<Bilan> {
public:
    // The month on screen (its first day): the current Benin month when the tab opens. The month
    // shown stays the one read and downloaded, whatever the clock does meanwhile.
    jours::Jour mois = jours::premierDuMois(jours::aujourdhui());
    // Tracks the CSV download: while it runs, the download button gets no tap handler.
    Occupation occupation{*this};

    // Moves a month's first day one month back or forward: back goes to the day before and snaps
    // to that month's first day; forward shifts by the month's length, e.g. 1 January plus 31 days
    // lands on 1 February.
    static jours::Jour moisVoisin(jours::Jour premier, int sens) {
        return sens < 0 ? jours::premierDuMois(jours::decaler(premier, -1))
                        : jours::decaler(premier, jours::longueurDuMois(premier));
    }

    // Runs under the occupation so a second download cannot start while one is running; chemin and
    // nom are captured by value because the task outlives this call.
    void telecharger(std::string chemin, std::string nom) {
        occupation.lancer([this, chemin, nom]() -> moteur::TacheLiee {
            auto tache = telechargerPatron(PorteeEtat::de(contexte()), chemin, nom, "text/csv");
            co_await std::move(tache);
        });
    }

    // Each build derives the read and the CSV path from the same month, so the cards and the
    // downloaded file always cover one month.
    PtrElement construire(Contexte&) override {
        const std::string cle = cleMois(mois);
        const std::string base = "/patron/" + chemins::segment(element().etablissement) + "/personnel/";
        const CleLecture lecture{chemins::avecRequete(base + "bilan", {{"mois", cle}}), 0};
        const std::string csv = chemins::avecRequete(base + "bilan.csv", {{"mois", cle}});
        std::function<void()> apres;
        // The forward action is set only for months before the current one, so paging never goes
        // past the current month; otherwise periode gets an empty action.
        if (mois < jours::premierDuMois(jours::aujourdhui())) apres = [this] { modifier([&] { mois = moisVoisin(mois, 1); }); };
        // The read widget is keyed by the month, so changing month replaces it rather than reusing
        // the previous month's state.
        return pile({periode(titreMois(mois), [this] { modifier([&] { mois = moisVoisin(mois, -1); }); }, apres),
                     espace(0, 12),
                     controle::selonLecture(
                         lecture,
                         [this, csv, cle](const Json& reponse) -> PtrElement {
                             // An answer without members, or with an empty list, shows the empty
                             // state and no download button.
                             const auto lignes = liste(reponse, "membres");
                             if (lignes.empty()) return cree<patron::VidePatron>("Rien ce mois-ci");
                             Enfants cartes;
                             for (const Json& l : lignes) cartes.push_back(carte(l));
                             std::function<void()> tap;
                             // The handler stays empty while a download runs, which is how the
                             // button goes inert; the file name carries the month key.
                             if (!occupation.active())
                                 tap = [this, csv, cle] { telecharger(csv, "personnel-" + cle + ".csv"); };
                             return pile(
                                 {pile(std::move(cartes), 12), espace(0, 16),
                                  cree<Aligner>(Alignement::centreGauche(),
                                                cree<Bouton>(ChampsBouton{.libelle = "Télécharger le bilan (CSV)",
                                                                          .variante = Variante::secondaire,
                                                                          .icone = cree<Icone>(traces::telecharger, 16.0),
                                                                          .onTap = tap},
                                                             Cle("telecharger-bilan")),
                                                1.0),
                                  espace(0, 6),
                                  texte("Le fichier se lit dans Excel, pour préparer la paie.",
                                        {.style = style(jetons::t(13, 18), P::attenue)})});
                         },
                         Cle("mois:" + cle))});
    }
};

std::unique_ptr<State> Bilan::creerEtat() const {
    return std::make_unique<EtatBilan>();
}

} // namespace

namespace personnel {

// The fixed key keeps the tab's state, and so the chosen month, across rebuilds of the staff page.
PtrElement ongletBilan(std::string etablissement) {
    return cree<Bilan>(std::move(etablissement), Cle("bilan"));
}

} // namespace personnel
