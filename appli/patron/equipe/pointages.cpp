// The "Pointages" tab of the staff page: one day's members, their presence and records, and the
// correction form, which adds a record with a reason (nothing is ever erased).
#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/horaires.h"
#include "noyau/lecture.h"
#include "noyau/libelles.h"
#include "patron/ecriture_patron.h"
#include "patron/equipe/page_personnel.h"
#include "patron/equipe/personnel_commun.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/kit/jours.h"
#include "patron/lecture_patron.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/defilement/liste_paresseuse.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/etat/conteneur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QString>

#include <array>

using namespace moteur;
namespace P = CouleursPatron;
using patron::espace;
using patron::pile;
using namespace personnel;

namespace {

// The four record types offered by the form, each pairing the server value with its label. Their
// order is the order of the type buttons.
const std::array<std::pair<const char*, const char*>, 4> kTypesPointages{
    {{"arrivee", "Arrivée"}, {"pause", "Pause"}, {"retour", "Retour"}, {"depart", "Départ"}}};

// A type missing from the table is shown as its raw server value.
std::string libelleType(const std::string& type) {
    for (const auto& [t, l] : kTypesPointages)
        if (type == t) return l;
    return type;
}

// ---- The correction form ----------------------------------------------------------------------

class FicheCorrection : public ElementAvecEtat {
public:
    // jour is the ISO day carried by the answer. ligne is that member's line in the answer, used
    // for the member id and for choosing the day the record falls on.
    FicheCorrection(std::string etablissement, std::string jour, Json ligne, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), jour(std::move(jour)),
          ligne(std::move(ligne)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    std::string jour;
    Json ligne;
};

class EtatFicheCorrection : public StateDe<FicheCorrection> {
public:
    // Departure is selected when the form opens; tapping a type button replaces it.
    std::string type = "depart";
    ControleurTexte heure, motif;
    // its request runs as a plain task: its outcome is told even once the sheet is gone
    Occupation occupation{*this};

    void initialiser() override {
        // Only the time is listened to, because only the "Sera enregistré" preview depends on it.
        // Typing the reason needs no rebuild.
        heure.ecouter([this] { modifier([] {}); });
    }

    // The checks run in order: first a readable time, then a reason that is not empty after
    // trimming. Each failure shows its own error and sends nothing.
    QCoro::Task<> enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        const auto h = heureNormale(heure.texte());
        // A reason made only of spaces trims to empty and is refused.
        const std::string raison = format::rogne(motif.texte());
        if (!h) {
            annonces.erreur("Donnez l’heure réelle, par exemple 23:30.");
            co_return;
        }
        if (raison.empty()) {
            annonces.erreur("Dites pourquoi vous corrigez : le motif reste au journal.");
            co_return;
        }
        const FicheCorrection& e = element();
        // The time sent can fall on the next day. On day D with a first arrival at 18:00, a
        // departure typed as 01:30 is sent on day D+1 at 01:30, +01:00.
        const Json corps{{"membre", lecture::texte(lecture::objet(e.ligne, "membre"), "id")},
                         {"type", type},
                         {"heure", heureDeCorrection(e.jour, type, *h, e.ligne)},
                         {"motif", raison}};
        EcriturePatron ecriture{.chemin =
                                    "/patron/" + chemins::segment(e.etablissement) + "/pointages/corriger",
                                .corps = corps,
                                .succes = std::string("Pointage ajouté. La correction est au journal.")};
        // The outcome is not checked here. Unlike the decision sheet, the fields are kept as they
        // are after a failed write.
        co_await ecrireEtFermer(*this, std::move(ecriture));
    }

    PtrElement construire(Contexte&) override {
        Enfants boutons;
        for (const auto& [t, l] : kTypesPointages) {
            // The key is copied to a std::string, so the lambda holds its own copy and the
            // comparison with type is by content.
            const std::string cle = t;
            boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = l,
                                                        .variante = type == cle ? Variante::bleu : Variante::secondaire,
                                                        .hauteur = 44,
                                                        .onTap = [this, cle] { modifier([&] { type = cle; }); }},
                                           Cle("type:" + cle)));
        }
        // The day the record will carry, once a time is typed.
        std::string quand;
        // The preview appears only when the time is readable and the computed day parses back as a
        // date.
        if (const auto h = heureNormale(heure.texte())) {
            const std::string jour = jourDeCorrection(element().jour, type, *h, element().ligne);
            if (const auto j = jours::lire(jour)) quand = "Sera enregistré le " + jours::jourCourt(*j) + " à " + *h + ".";
        }
        std::function<void()> tap;
        // While a save runs, the button has no action.
        if (!occupation.active()) tap = occupation.sur([this] { return enregistrer(); });
        Enfants blocs{texte("Pointage à ajouter", {.style = style(jetons::t(15, 22), P::encre, 800)}), espace(0, 8),
                      cree<RangeeRepliee>(8, std::move(boutons)), espace(0, 12),
                      cree<Champ>(ChampsChamp{.libelle = "Heure réelle",
                                              .controleur = &heure,
                                              .indication = "23:30",
                                              .clavier = TypeClavier::dateHeure},
                                  Cle("heure-correction"))};
        if (!quand.empty()) {
            blocs.push_back(espace(0, 4));
            blocs.push_back(texte(quand, {.style = style(jetons::t(13, 18), P::attenue, 600)}, Cle("jour-correction")));
        }
        blocs.push_back(espace(0, 12));
        blocs.push_back(cree<Champ>(ChampsChamp{.libelle = "Motif",
                                                .controleur = &motif,
                                                .indication = "Départ oublié, erreur de pointage…",
                                                .aide = "Rien ne s’efface : la correction s’ajoute et reste visible."},
                                    Cle("motif-correction")));
        blocs.push_back(espace(0, 16));
        blocs.push_back(cree<Bouton>(ChampsBouton{.libelle = "Enregistrer la correction", .pleineLargeur = true, .onTap = tap},
                                     Cle("enregistrer-correction")));
        return pile(std::move(blocs));
    }
};

std::unique_ptr<State> FicheCorrection::creerEtat() const {
    return std::make_unique<EtatFicheCorrection>();
}

// ---- A member's day ----------------------------------------------------------------------------

PtrElement cartePointages(const Json& ligne, std::function<void()> corriger) {
    // A flag counts only when the member is present and is a JSON true; a string "true" or a
    // number reads as false.
    const Json& membre = lecture::objet(ligne, "membre");
    const std::string id = lecture::texte(membre, "id");
    const auto oui = [&](const char* cle) {
        const Json* v = lecture::membre(ligne, cle);
        return v && v->is_boolean() && v->get<bool>();
    };
    Enfants tete{cree<Etendu>(texte(lecture::texte(membre, "nom_affiche"), {.style = style(jetons::t(16, 24), P::encre, 800)}))};
    // The delay badge shows "retard_min", and 0 when that value is absent.
    if (oui("en_retard"))
        tete.push_back(cree<patron::BadgePatron>(
            "Retard " + std::to_string(lecture::entier(ligne, "retard_min").value_or(0)) + " min", patron::TonBadge::alerte));
    if (oui("depart_manquant")) tete.push_back(cree<patron::BadgePatron>("Départ oublié", patron::TonBadge::alerte));
    const std::string etat = lecture::texte(ligne, "etat");
    // Any state other than the three known ones, including a missing one, shows as Absent.
    tete.push_back(etat == "present"    ? cree<patron::BadgePatron>("Présent", patron::TonBadge::vert)
                   : etat == "en_pause" ? cree<patron::BadgePatron>("En pause", patron::TonBadge::attente)
                   : etat == "parti"    ? cree<patron::BadgePatron>("Parti", patron::TonBadge::gris)
                                        : cree<patron::BadgePatron>("Absent", patron::TonBadge::gris));

    std::vector<std::string> parties;
    // The post takes precedence over the role; at most one of the two is shown.
    if (const std::string poste = lecture::texte(membre, "poste"); !poste.empty())
        parties.push_back(poste);
    else if (const std::string role = lecture::texte(membre, "role"); !role.empty())
        parties.push_back(libelleRole(role));
    // A "prevu" object shows its start and end; anything else reads "pas au planning".
    const Json* prevu = lecture::membre(ligne, "prevu");
    if (prevu && prevu->is_object())
        parties.push_back("prévu " + lecture::texte(*prevu, "debut") + " – " + lecture::texte(*prevu, "fin"));
    else
        parties.push_back("pas au planning");
    // The worked duration appears only for a positive number of minutes.
    if (const auto minutes = lecture::entier(ligne, "minutes"); minutes && *minutes > 0)
        parties.push_back(dureeTravail(*minutes));
    std::string second;
    // The parts are joined with " · ", for example "Serveur · prévu 08:00 – 16:00 · <duration>".
    for (const std::string& p : parties) second += (second.empty() ? "" : " · ") + p;

    Enfants blocs{rangee(std::move(tete), 8, AlignementTransversal::centre),
                  texte(second, {.style = style(jetons::t(13, 18), P::attenue)})};
    const auto pointages = liste(ligne, "pointages");
    if (!pointages.empty()) blocs.push_back(espace(0, 8));
    for (const Json& p : pointages) {
        const std::string type = lecture::texte(p, "type");
        const std::string motif = lecture::texte(p, "motif");
        const Json* annule = lecture::membre(p, "annule");
        std::string l;
        // A record is shown as a cancellation when its type is "annulation" or it has a non-null
        // "annule". Its reason, when present, is shown in quotes.
        if (type == "annulation" || (annule && !annule->is_null())) {
            l = "Annulation · " + format::heure(lecture::texte(p, "heure"));
            if (!motif.empty()) l += " · « " + motif + " »";
        } else {
            l = libelleType(type) + " · " + format::heure(lecture::texte(p, "heure"));
            const Json* corrige = lecture::membre(p, "corrige");
            // Only a JSON true in "corrige" marks a record as corrected. Its reason then follows a
            // colon.
            if (corrige && corrige->is_boolean() && corrige->get<bool>()) {
                l += " · corrigé";
                if (!motif.empty()) l += " : « " + motif + " »";
            }
        }
        blocs.push_back(texte(l, {.style = style(jetons::t(14, 20), P::encre)}));
    }
    blocs.push_back(espace(0, 12));
    // The Corriger button is aligned left. While the tab is busy its action is empty.
    blocs.push_back(cree<Aligner>(Alignement::centreGauche(),
                                  cree<Bouton>(ChampsBouton{.libelle = "Corriger",
                                                            .variante = Variante::secondaire,
                                                            .onTap = std::move(corriger)},
                                               Cle("corriger:" + id)),
                                  1.0));
    // Each card is keyed by the member id, so cards keep their identity across re-reads.
    return cree<patron::CartePatron>(patron::ChampsCartePatron{.contenu = pile(std::move(blocs))}, Cle("pointages:" + id));
}

// ---- The tab ---------------------------------------------------------------------------------

class Pointages : public ElementAvecEtat {
public:
    explicit Pointages(std::string etablissement, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
};

class EtatPointages : public StateDe<Pointages> {
public:
    // Once set, jour never returns to empty, because choisir always stores an ISO day. From then
    // on only the dated key is used.
    std::string jour; // "" for today
    Occupation occupation{*this};

    // For today the key is "/patron/<etab>/pointages" with 60. A chosen day puts date=<jour> in
    // the query, with 0.
    CleLecture cle() const {
        std::string chemin = "/patron/" + chemins::segment(element().etablissement) + "/pointages";
        if (jour.empty()) return {chemin, 60};
        return {chemins::avecRequete(chemin, {{"date", jour}}), 0};
    }

    // The guard is checked after the picker closes. A cancelled pick or a state that no longer
    // exists changes nothing.
    void choisir() {
        occupation.lancer([this]() -> moteur::TacheLiee {
            const Garde g = garde();
            auto tache = patron::choisirJour(contexte(), jour);
            const auto choisi = co_await std::move(tache);
            if (!g || !choisi) co_return;
            // A day picked, even today's date, is read once.
            const std::string iso = choisi->empty() ? jours::isoDuJour(jours::aujourdhui()) : *choisi;
            modifier([&] { jour = iso; });
        });
    }

    // The date comes from the answer, not from jour, so the form acts on the day the server
    // actually returned.
    void corriger(std::string date, Json ligne) {
        occupation.lancer([this, date, ligne]() -> moteur::TacheLiee {
            const std::string etab = element().etablissement;
            // The key is taken before the sheet opens, so the re-read refreshes the list that the
            // correction was started from.
            const CleLecture lecture = cle();
            Conteneur* conteneur = &PorteeEtat::de(contexte());
            const Garde conteneurVivant = conteneur->garde();
            patron::ContenuFeuille contenu = [etab, date, ligne](Contexte&) -> PtrElement {
                return cree<FicheCorrection>(etab, date, ligne);
            };
            std::string titre = "Corriger un pointage";
            std::optional<std::string> description =
                lecture::texte(lecture::objet(ligne, "membre"), "nom_affiche") + " · " + format::date(date + "T12:00:00+01:00");
            auto tache = patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre), std::move(description));
            const auto fait = co_await std::move(tache);
            if (fait && *fait && conteneurVivant) relirePatron(*conteneur, lecture);
        });
    }

    PtrElement corps(const Json& reponse) {
        const std::string date = lecture::texte(reponse, "date");
        const auto lignes = liste(reponse, "membres");
        // When the answer lists no members, a notice explains that nobody pointed and nobody was
        // planned.
        if (lignes.empty())
            return cree<patron::VidePatron>("Personne ce jour-là", "Ni pointage, ni créneau prévu. L’équipe pointe depuis le "
                                                                   "menu de l’appli, avec son code.");
        Enfants cartes;
        for (const Json& l : lignes) {
            std::function<void()> tap;
            // Each action captures its own copies of the date and the line. While the tab is busy,
            // the actions stay empty.
            if (!occupation.active()) tap = [this, date, l] { corriger(date, l); };
            cartes.push_back(cartePointages(l, tap));
        }
        // The cards go in a lazy list, 12 apart.
        return listeParesseuse(std::move(cartes), 12);
    }

    PtrElement construire(Contexte&) override {
        // With no chosen day, the field shows today's ISO date.
        const std::string affiche = jour.empty() ? jours::isoDuJour(jours::aujourdhui()) : jour;
        std::function<void()> tap;
        if (!occupation.active()) tap = [this] { choisir(); };
        return pile({rangee({texte("Journée", {.style = style(jetons::t(15, 22), P::encre, 800)}), espace(8, 0),
                             cree<patron::ChampJour>(affiche, "Journée", tap, std::nullopt, Cle("journee"))},
                            0, AlignementTransversal::centre),
                     espace(0, 12),
                     controle::selonLecture(cle(), [this](const Json& reponse) { return corps(reponse); },
                                            Cle("jour:" + jour))});
    }
};

std::unique_ptr<State> Pointages::creerEtat() const {
    return std::make_unique<EtatPointages>();
}

} // namespace

namespace personnel {

// The tab carries the fixed key "pointages".
PtrElement ongletPointages(std::string etablissement) {
    return cree<Pointages>(std::move(etablissement), Cle("pointages"));
}

} // namespace personnel
