/*
 * Shows the owner's reports over a chosen range of days. The state holds the two bounds. Period
 * chips and the two date fields change them, and each change rebuilds the page with a new query
 * string. That one query drives three server reads: the summary drawn by `corps`, the cash-out
 * list inside it, and the CSV download behind the header button. The range opens on the last seven
 * days including today, the same range as the first chip, so that chip starts selected.
 */
#include "patron/suivi/page_rapports.h"

#include "etat/patron.h"
#include "noyau/format.h"
#include "noyau/jours.h"
#include "noyau/lecture.h"
#include "noyau/montants.h"
#include "patron/fichiers.h"
#include "patron/kit/elements.h"
#include "patron/kit/jours.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/commun.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/icone.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/tableau.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/texte/paragraphe.h"

using namespace moteur;
namespace P = CouleursPatron;

namespace rapports {

// Builds the period chips from today's day text; unreadable text gives no chips. Ranges include
// both ends: the last 7 days start 6 days back, and 30 days start 29 days back. Last month runs
// from the first day of the month that holds the day before this month's first, up to that day, so
// its length follows the calendar.
std::vector<Raccourci> raccourcisRapports(const std::string& aujourdhui) {
    const auto t = jours::lire(aujourdhui);
    if (!t) return {};
    const jours::Jour premier = jours::premierDuMois(*t);
    const jours::Jour veille = jours::decaler(premier, -1);
    return {{"7 derniers jours", jours::isoDuJour(jours::decaler(*t, -6)), aujourdhui},
            {"Ce mois", jours::isoDuJour(premier), aujourdhui},
            {"Mois dernier", jours::isoDuJour(jours::premierDuMois(veille)), jours::isoDuJour(veille)},
            {"30 jours", jours::isoDuJour(jours::decaler(*t, -29)), aujourdhui}};
}

// Short day name followed by the day of month. The table index is `jourDeSemaine − 1`, so the
// table expects 1 for Monday through 7 for Sunday. Unreadable text gives an empty string.
std::string dateCourte(const std::string& jour) {
    const auto j = jours::lire(jour);
    if (!j) return {};
    static const char* const noms[] = {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."};
    return std::string(noms[jours::jourDeSemaine(*j) - 1]) + " " + std::to_string(unsigned(j->day()));
}

// Picks the day field's width from the drawn width of the characters after the eighth, which are
// the day digits of a YYYY-MM-DD text. A text of 8 characters or fewer measures an empty string.
double largeurChamp(const std::string& jour) {
    const std::string chiffres = jour.size() > 8 ? jour.substr(8) : std::string();
    Paragraphe p(SpanTexte(QString::fromStdString(chiffres),
                           jetons::texte(jetons::t(14, 20), {.couleur = P::encre, .graisse = 800})));
    p.mettreEnPage(infini);
    return p.largeurIntrinsequeMax() > 16.9 ? 139 : 138;
}

} // namespace rapports

namespace page_rapports {
using namespace rapports;
namespace {



// Two cards side by side and equally tall from 768 px, else one under the other.
PtrElement paire(bool large, PtrElement a, PtrElement b) {
    if (large) return cree<Grille>(2, 16, Enfants{std::move(a), std::move(b)}, true);
    return suivi::pile({std::move(a), suivi::vide(16), std::move(b)});
}

// One row of the money cards. `enEvidence` draws the amount in dark red.
struct LigneMontant {
    std::string libelle;
    int64_t montant;
    bool enEvidence = false;
};

// Label on the left and amount right-aligned, each taking an equal share of the width. Rows are 8
// px apart, with no space after the last.
PtrElement lignes(const std::vector<LigneMontant>& l) {
    Enfants rangees;
    for (size_t i = 0; i < l.size(); ++i) {
        rangees.push_back(rangee({cree<Etendu>(texte(l[i].libelle, {.style = jetons::texteEn(jetons::t(14, 20), P::attenue, 600)})),
                                  cree<Etendu>(texte(format::montant(l[i].montant),
                                                     {.style = jetons::texteEn(jetons::t(14, 20),
                                                                     l[i].enEvidence ? P::rougeFonce : P::encre, 800),
                                                      .alignement = AlignementTexte::droite}))}));
        if (i + 1 < l.size()) rangees.push_back(suivi::vide(8));
    }
    return suivi::pile(std::move(rangees));
}

// One cash-out or repayment of the period.
PtrElement sortie(const Json& m) {
    // Known types get a fixed label. Other types use `type_libelle`, falling back to the raw type
    // when that is absent.
    const std::string type = lecture::texte(m, "type");
    std::string libelle = type == "depense"                 ? std::string("Dépense")
                          : type == "avance_personnel"      ? std::string("Avance à l’équipe")
                          : type == "remboursement_ardoise" ? std::string("Remboursement d’ardoise")
                                                            : lecture::texte(m, "type_libelle", type);
    if (libelle.empty() && type != "depense" && type != "avance_personnel" && type != "remboursement_ardoise")
        libelle = type;
    // Repayments get the green tone, team advances blue, and everything else the waiting tone.
    const patron::TonBadge ton = type == "remboursement_ardoise" ? patron::TonBadge::vert
                                 : type == "avance_personnel"    ? patron::TonBadge::bleu
                                                                 : patron::TonBadge::attente;
    std::vector<std::string> details;
    if (const std::string motif = lecture::texte(m, "motif"); !motif.empty()) details.push_back(motif);
    if (const std::string pour = lecture::texte(m, "beneficiaire"); !pour.empty()) details.push_back("pour " + pour);
    // The member part is always added, even when the name is empty.
    details.push_back("par " + lecture::texte(m, "membre"));
    if (const std::string accord = lecture::texte(m, "validateur"); !accord.empty())
        details.push_back("accord de " + accord);
    std::string detail;
    for (size_t i = 0; i < details.size(); ++i) detail += (i ? " · " : "") + details[i];
    const int64_t montant = lecture::entierOu(m, "montant");
    // Amounts below 1 count as going out. The magnitude is formatted and prefixed with a minus
    // sign (U+2212) in ink; for example −5000 shows as that sign followed by the formatted 5000.
    // Positive amounts get a plus sign and green.
    const bool sort = montant < 1;
    const std::string chiffres = format::montant(montant < 0 ? -montant : montant);
    const std::string somme = (sort ? "\u2212" : "+") + chiffres;
    // The badge and the long date wrap together above the details. The signed amount sits on the
    // right, centred on the whole block.
    return rangee({cree<Etendu>(suivi::pile(
                       {cree<RangeeRepliee>(8, Enfants{cree<patron::BadgePatron>(libelle, ton),
                                                      patron::texteAttenue(suivi::dateLongue(lecture::texte(m, "journee")), jetons::t(14, 20))}),
                        suivi::vide(4), texte(detail, {.style = jetons::texteEn(jetons::t(14, 20), P::encre)})})),
                   cree<BoiteTaillee>(12.0, std::nullopt),
                   texte(somme, {.style = jetons::texteEn(jetons::t(15, 22), sort ? P::encre : P::texteVert, 800)})},
                  0, AlignementTransversal::centre);
}

class EtatRapports : public StateDe<PageRapports> {
public:
    std::string depuis = jours::isoDuJour(jours::decaler(jours::aujourdhui(), -6));
    std::string jusqu = jours::isoDuJour(jours::aujourdhui());
    Occupation occupation{*this};

    // The report read, the cash-out read and the CSV address all use this query, so all three
    // cover the same range.
    std::string requete() const { return "depuis=" + depuis + "&jusqu=" + jusqu; }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            // The container is taken during the build for later use by the tap's download task.
            Conteneur* conteneur = &PorteeEtat::de(ctx);
            const std::string q = requete();
            const std::string csv = cheminPatron(*ouvert, "/rapports.csv?" + q);
            const std::string nom = "rapport-" + depuis + "-" + jusqu + ".csv";
            PtrElement telecharger;
            // The bounds are compared as text, which follows date order for day texts of the same
            // length. An inverted range gets no download button, while the report read still goes
            // out.
            if (depuis <= jusqu) {
                auto tap = [this, conteneur, csv, nom] {
                    occupation.lancer([conteneur, csv, nom]() -> moteur::TacheLiee {
                        co_await telechargerPatron(*conteneur, csv, nom, "text/csv");
                    });
                };
                telecharger = Semantique::bouton(
                    "Télécharger (CSV)",
                    cree<patron::BoutonLien>(patron::ChampsBoutonLien{.libelle = "Télécharger (CSV)",
                                                                      .icone = traces::telecharger,
                                                                      .onTap = tap},
                                             Cle("telecharger")),
                    tap);
            }
            Enfants blocs{cree<patron::EntetePatron>(patron::ChampsEntetePatron{
                .titre = "Rapports",
                .sousTitre = "Sur une semaine, un mois ou la période de votre choix. Le fichier se lit dans Excel, "
                             "pour votre comptable.",
                .action = telecharger})};
            blocs.push_back(periode());
            blocs.push_back(suivi::vide(16));
            blocs.push_back(controle::selonLecture(
                {cheminPatron(*ouvert, "/rapports?" + q), 0},
                [this, large = patron::ecranLarge(ctx), ouvert = *ouvert, q](const Json& r) {
                    return corps(large, ouvert, r, q);
                }));
            return suivi::pile(std::move(blocs));
        });
    }

private:
    // A labelled day field that opens the date picker with `max` as the latest day allowed. The
    // picked day reaches `action` only if the state still exists and the picker was not dismissed.
    PtrElement champ(const std::string& libelle, const std::string& accessible, const std::string& jour,
                     const std::string& max, std::function<void(std::string)> action) {
        auto ouvrir = [this, jour, max, action] {
            occupation.lancer([this, jour, max, action]() -> moteur::TacheLiee {
                const Garde g = garde();
                const auto choix = co_await patron::choisirDate(contexte(), jour, max);
                if (!g || !choix) co_return;
                action(*choix);
            });
        };
        return rangee({texte(libelle, {.style = jetons::texteEn(jetons::t(14, 20), P::encre, 800)}),
                       cree<BoiteTaillee>(8.0, std::nullopt),
                       Semantique::bouton(accessible,
                                          cree<patron::ChampJour>(jour, accessible, ouvrir, largeurChamp(jour),
                                                                  Cle("champ:" + accessible)),
                                          ouvrir)},
                      0, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min);
    }

    PtrElement puce(const Raccourci& r) {
        // A chip counts as chosen only when both bounds match its range exactly, so a range set by
        // hand that equals a chip's range also lights that chip.
        const bool choisi = r.depuis == depuis && r.jusqu == jusqu;
        auto tap = [this, r] {
            modifier([&] {
                depuis = r.depuis;
                jusqu = r.jusqu;
            });
        };
        PtrElement corps = boite({.remplissage = Marges::symetriques(14, 8),
                                  .decoration = DecorationBoite{.couleur = (choisi ? P::encre : P::blanc).rgba(),
                                                                .bordure = Bordure::toutes((choisi ? P::encre : P::ligne).rgba(), 2),
                                                                .rayons = Rayons::tous(999)},
                                  .enfant = texte(r.libelle, {.style = jetons::texteEn(jetons::t(14, 20),
                                                                             choisi ? P::blanc : P::encre, 800)})});
        // The chosen flag is passed to accessibility as selected, and the same action answers both
        // a tap and an accessibility press.
        InfosSemantiques infos{.libelle = r.libelle, .role = RoleSemantique::bouton, .selectionne = choisi,
                               .surAppui = tap};
        return cree<Semantique>(infos, tape(corps, tap), Cle("raccourci:" + r.libelle));
    }

    PtrElement periode() {
        Enfants enfants;
        for (const Raccourci& r : raccourcisRapports(jours::isoDuJour(jours::aujourdhui()))) enfants.push_back(puce(r));
        enfants.push_back(champ("Du", "Du", depuis, jusqu, [this](std::string j) { modifier([&] { depuis = j; }); }));
        enfants.push_back(champ("au", "Au", jusqu, jours::isoDuJour(jours::aujourdhui()), [this](std::string j) { modifier([&] { jusqu = j; }); }));
        return cree<RangeeRepliee>(8, std::move(enfants));
    }

    // Builds the report body. With no day of service, only the empty notice and the cash-outs card
    // remain. Otherwise the summary banner, money and control cards, bar charts and day table come
    // first.
    PtrElement corps(bool large, const PatronOuvert& ouvert, const Json& r, const std::string& q) {
        const Json& totaux = lecture::objet(r, "totaux");
        Enfants blocs;
        const int64_t ouverts = lecture::entierOu(totaux, "jours_ouverts");
        if (ouverts == 0) {
            blocs.push_back(cree<patron::VidePatron>("Aucune journée de service sur cette période"));
        } else {
            // The dark summary banner: the period with its day count (singular for 1), total sales
            // in large yellow, then collected money, order count and average ticket. The sales
            // text is larger on wide screens.
            blocs.push_back(boite(
                {.remplissage = Marges::toutes(20),
                 .decoration = DecorationBoite{.couleur = P::encre.rgba(), .rayons = Rayons::tous(20)},
                 .largeur = infini,
                 .enfant = suivi::pile(
                     {texte("Du " + suivi::dateLongue(lecture::texte(r, "depuis")) + " au " +
                                suivi::dateLongue(lecture::texte(r, "jusqu")) + " · " + std::to_string(ouverts) +
                                " jour" + (ouverts >= 2 ? "s" : "") + " de service",
                            {.style = jetons::texteEn(jetons::t(15, 22), P::blanc, 600)}, Cle("periode")),
                      suivi::vide(6),
                      texte(format::montant(lecture::entierOu(totaux, "ventes")),
                            {.style = jetons::texte(large ? jetons::t(44, 52) : jetons::t(34, 42),
                                                    {.couleur = P::jaune, .titre = true})},
                            Cle("ventes")),
                      suivi::vide(6),
                      texte("Encaissé " + format::montant(lecture::entierOu(totaux, "encaisse")) + " · " +
                                std::to_string(lecture::entierOu(totaux, "commandes")) + " additions · ticket moyen " +
                                format::montant(lecture::entierOu(totaux, "ticket_moyen")),
                            {.style = jetons::texteEn(jetons::t(14, 20), P::blanc, 600)})})}));
            blocs.push_back(suivi::vide(16));

            std::vector<LigneMontant> argent{{"Espèces", lecture::entierOu(totaux, "especes")},
                                             {"Mobile Money", lecture::entierOu(totaux, "mobile_money")},
                                             {"Mis sur l’ardoise", lecture::entierOu(totaux, "a_credit")},
                                             {"Remboursements d’ardoise", lecture::entierOu(totaux, "remboursements_ardoise")},
                                             {"Pourboires", lecture::entierOu(totaux, "pourboires")}};
            // Unpaid appears only when it is not zero, in dark red. Overpaid likewise appears only
            // when it is not zero, in normal ink.
            if (lecture::entierOu(totaux, "impayes") != 0) argent.push_back({"Impayés", lecture::entierOu(totaux, "impayes"), true});
            std::vector<LigneMontant> sorties{{"Dépenses de caisse", lecture::entierOu(totaux, "depenses")},
                                              {"Avances à l’équipe", lecture::entierOu(totaux, "avances_personnel")},
                                              {"Remises et offerts", lecture::entierOu(totaux, "remises_et_offerts")},
                                              {"Annulé après envoi", lecture::entierOu(totaux, "montant_annulations")}};
            if (lecture::entierOu(totaux, "trop_percu") != 0) sorties.push_back({"Trop-perçu", lecture::entierOu(totaux, "trop_percu")});
            blocs.push_back(paire(large,
                                  cree<patron::CartePatron>(patron::ChampsCartePatron{.titre = "L’argent", .contenu = lignes(argent)}),
                                  cree<patron::CartePatron>(
                                      patron::ChampsCartePatron{.titre = "Sorties et contrôles", .contenu = lignes(sorties)})));
            blocs.push_back(suivi::vide(16));

            // One bar per day, in the server's order. A missing daily sale draws a bar of 0 but
            // keeps the formatter's text for the absent value.
            std::vector<suivi::LigneBarre> parJour;
            const auto joursListe = lecture::objets(r, "jours");
            for (const Json& j : joursListe) {
                const auto v = lecture::entier(j, "ventes");
                parJour.push_back({dateCourte(lecture::texte(j, "date")), v.value_or(0), format::montant(v)});
            }
            // At most 10 dishes, the first ten the server lists. With no dish, the card shows a
            // short notice instead of bars.
            std::vector<suivi::LigneBarre> plats;
            for (const Json& p : lecture::objets(r, "plats")) {
                if (plats.size() == 10) break;
                const int64_t qte = lecture::entierOu(p, "quantite");
                plats.push_back({lecture::texte(p, "nom"), qte, std::to_string(qte)});
            }
            blocs.push_back(paire(
                large,
                cree<patron::CartePatron>(patron::ChampsCartePatron{
                    .titre = "Ventes par jour", .contenu = cree<BarresVentes>(parJour, P::bleu, Cle("barres:jours"))}),
                cree<patron::CartePatron>(patron::ChampsCartePatron{
                    .titre = "Ce qui part le plus",
                    .contenu = plats.empty() ? patron::texteAttenue("Pas encore de vente.", jetons::t(14, 20))
                                             : PtrElement(cree<BarresVentes>(plats, P::bleu, Cle("barres:plats")))})));
            blocs.push_back(suivi::vide(16));

            const auto gras = [](std::string t) { return texte(std::move(t), {.style = jetons::texteEn(jetons::t(14, 20), P::encre, 800)}); };
            const auto simple = [](std::string t) { return texte(std::move(t), {.style = jetons::texteEn(jetons::t(14, 20), P::encre)}); };
            // The table is filled row by row: seven header cells, then seven cells per day,
            // matching `colonnes = 7`.
            Enfants cases;
            for (const char* entete : {"Jour", "Ventes", "Espèces", "Mobile Money", "Ardoise", "Sorties", "Additions"})
                cases.push_back(texte(entete, {.style = jetons::texteEn(jetons::t(13, 18), P::attenue, 800)}));
            for (const Json& j : joursListe) {
                // Credit and outgoings show a dash for zero rather than a formatted nought.
                const int64_t credit = lecture::entierOu(j, "a_credit");
                const std::optional<int64_t> sortiesJour =
                    montants::somme(lecture::entierOu(j, "depenses"), lecture::entierOu(j, "avances_personnel"));
                cases.push_back(gras(suivi::dateLongue(lecture::texte(j, "date"))));
                cases.push_back(gras(format::montant(lecture::entierOu(j, "ventes"))));
                cases.push_back(simple(format::montant(lecture::entierOu(j, "especes"))));
                cases.push_back(simple(format::montant(lecture::entierOu(j, "mobile_money"))));
                cases.push_back(simple(credit == 0 ? std::string("—") : format::montant(credit)));
                cases.push_back(simple(sortiesJour == 0 ? std::string("—") : format::montant(sortiesJour))); // "—" too beyond 64 bits
                cases.push_back(simple(std::to_string(lecture::entierOu(j, "commandes"))));
            }
            // Columns 1 to 6 are right-aligned. The table keeps a minimum width of 640 px inside
            // its scrolling container.
            blocs.push_back(cree<patron::CartePatron>(patron::ChampsCartePatron{
                .titre = "Jour par jour",
                .contenu = cree<patron::Deborde>(
                    4.0, cree<TableauDefilant>(ChampsTableau{.colonnes = 7,
                                                             .aDroite = {1, 2, 3, 4, 5, 6},
                                                             .espace = 12,
                                                             .largeurMin = 640,
                                                             .cases = std::move(cases)},
                                               Cle("jour-par-jour")))}));
            blocs.push_back(suivi::vide(16));
        }
        // The cash-outs card has its own read with the same query, so it appears even when the
        // period has no day of service.
        blocs.push_back(cree<patron::CartePatron>(patron::ChampsCartePatron{
            .titre = "Sorties de caisse",
            .contenu = controle::selonLecture({cheminPatron(ouvert, "/depenses?" + q), 0}, [](const Json& d) -> PtrElement {
                Enfants lignesSorties;
                for (const Json& m : lecture::objets(d, "mouvements")) lignesSorties.push_back(sortie(m));
                if (lignesSorties.empty()) return patron::texteAttenue("Aucune sortie ni remboursement sur la période.", jetons::t(14, 20));
                Enfants separees;
                // A 1 px line with 10 px above and below separates the items, with none before the
                // first.
                for (size_t i = 0; i < lignesSorties.size(); ++i) {
                    if (i) separees.push_back(boite({.couleur = P::ligne.rgba(), .hauteur = 1, .marge = Marges::symetriques(0, 10)}));
                    separees.push_back(lignesSorties[i]);
                }
                return suivi::pile(std::move(separees));
            })},
            Cle("carte:sorties")));
        return suivi::pile(std::move(blocs));
    }
};

} // namespace
} // namespace page_rapports

std::unique_ptr<State> PageRapports::creerEtat() const {
    return std::make_unique<page_rapports::EtatRapports>();
}
