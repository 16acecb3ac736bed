/*
 * Draws the day fields and runs the two picker sheets. ChampJour and ChampDate show a value as
 * three parts ("jj/mm/aaaa" when it is not a day) beside a painted calendar glyph, wrapped as one
 * button whose tap is the caller's onTap. choisirJour and choisirDate open a sheet through
 * ouvrirFeuille, and their buttons close it with fermerFeuille. Calendrier2's state keeps the
 * first day of the month on show, builds the grid from it and moves it one month at a time.
 */
#include "patron/kit/jours.h"

#include "patron/kit/feuille.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/icone.h"
#include "ui/opacite.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/rendu/contexte_peinture.h"

#include <QPainter>
#include <QPainterPath>

using namespace moteur;
namespace P = CouleursPatron;

namespace patron {

namespace {

const char* const kMoisJours[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                             "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};

// The small calendar of the day fields, on an 11 × 12 canvas.
class Calendrier : public Peintre {
public:
    void peindre(ContextePeinture& ctx, Taille t) const override {
        QPainter& p = ctx.peintre();
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing uses an 11 × 12 unit space scaled to the given size, so ChampDate's 12.57 ×
        // 13.71 glyph is the same shape, only larger.
        p.scale(t.largeur / 11.0, t.hauteur / 12.0);
        QPainterPath forme;
        // Odd-even fill turns the inner rectangle, which lies inside the rounded square, into a
        // hole. The result is a frame with a 3-unit top band, 1.25-unit sides and bottom, and two
        // 1 × 1 tabs above it at y 0.
        forme.setFillRule(Qt::OddEvenFill);
        forme.addRoundedRect(QRectF(0, 1, 11, 11), 1.25, 1.25);
        forme.addRect(QRectF(1.25, 4, 8.5, 6.75));
        forme.addRect(QRectF(1.75, 0, 1, 1));
        forme.addRect(QRectF(8.25, 0, 1, 1));
        p.fillPath(forme, Qt::black);
        p.restore();
    }
    bool doitRepeindre(const Peintre&) const override { return false; }
};

PtrElement calendrier(Taille t) {
    return cree<Dessin>(std::make_shared<Calendrier>(), t);
}

// "jj/mm/aaaa" in one style.
// The day as assistive tools read it: DD/MM/YYYY, or the text itself when it is not a day.
std::string jourLu(const std::string& valeur) {
    const auto p = ChampJour::parties(valeur);
    // parties returns vide exactly when the value is not a day, so the comparison picks the
    // fallback of reading the raw text.
    return p == ChampJour::vide ? valeur : p[0] + "/" + p[1] + "/" + p[2];
}

// A button named by the field's label, whose value is the day.
PtrElement boutonJour(const std::string& libelle, const std::string& valeur, std::function<void()> onTap,
                      PtrElement enfant) {
    // The label, the day value and the press action go on the wrapper, so the tappable child is
    // read as a single button.
    return cree<Semantique>(InfosSemantiques{.libelle = libelle,
                                             .valeur = jourLu(valeur),
                                             .role = RoleSemantique::bouton,
                                             .surAppui = std::move(onTap)},
                            std::move(enfant));
}

PtrElement troisParties(const std::string& valeur, const StyleTexte& style) {
    const auto p = ChampJour::parties(valeur);
    // A value that is not a day shows "jj/mm/aaaa" in the same style as a real day. lignesMax 1
    // keeps it on one line.
    return texte(p[0] + "/" + p[1] + "/" + p[2], {.style = style, .lignesMax = 1});
}

} // namespace

const std::array<std::string, 3> ChampJour::vide{"jj", "mm", "aaaa"};

std::array<std::string, 3> ChampJour::parties(const std::string& valeur) {
    const auto jour = jours::lire(valeur);
    if (!jour) return vide;
    const std::string court = jourCourt(*jour);
    // Cuts the short form at fixed offsets (0–1, 3–4, and from 6 on), so "05/03/2025" gives {"05",
    // "03", "2025"}. This depends on jourCourt writing a two-digit day and month, each followed by
    // one separator.
    return {court.substr(0, 2), court.substr(3, 2), court.substr(6)};
}

PtrElement ChampJour::construire(Contexte&) const {
    const StyleTexte style = jetons::texte(jetons::t(14, 20), {.couleur = P::encre, .graisse = 800});
    // With a width, the parts take the free space and push the glyph to the right edge. Without
    // one, the row shrinks to its content, with a fixed 27 px gap before the glyph.
    PtrElement contenu =
        largeur ? rangee({cree<Etendu>(troisParties(valeur, style)), calendrier({11, 12})})
                : rangee({troisParties(valeur, style), cree<BoiteTaillee>(27.0, std::nullopt), calendrier({11, 12})}, 0,
                         AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min);
    return boutonJour(
        libelle, valeur, onTap,
        tape(boite({.remplissage = Marges::symetriques(12, 0),
                    .decoration = DecorationBoite{.couleur = P::blanc.rgba(),
                                                  .bordure = Bordure::toutes(P::ligne.rgba(), 2),
                                                  .rayons = Rayons::tous(12)},
                    .largeur = largeur,
                    .hauteur = 44,
                    .enfant = cree<Aligner>(Alignement::centreGauche(), contenu, 1.0)},
                   Cle("champ-jour")),
             onTap));
}

PtrElement ChampDate::construire(Contexte&) const {
    // The box is 48 px high with 14 px side padding, and 174 px wide, or infini to fill the width
    // when etire. The parts are Etendu, so the glyph stays at the right edge.
    PtrElement champ = tape(
        boite({.remplissage = Marges::symetriques(14, 0),
               .decoration = DecorationBoite{.couleur = P::blanc.rgba(),
                                             .bordure = Bordure::toutes(P::ligne.rgba(), 2),
                                             .rayons = Rayons::tous(12)},
               .largeur = etire ? infini : 174.0,
               .hauteur = 48,
               .enfant = rangee({cree<Etendu>(troisParties(valeur, jetons::texte(jetons::t(16), {.couleur = P::encre}))),
                                 calendrier({12.57, 13.71})})},
              Cle("champ-date")),
        onTap);
    // One button with the label drawn above it (not read apart).
    return boutonJour(libelle, valeur, onTap,
                      colonne({texte(libelle, {.style = jetons::texte(jetons::t(14, 20), {.couleur = P::encre,
                                                                                          .graisse = 800})}),
                               cree<BoiteTaillee>(std::nullopt, 6.0), champ},
                              0, etire ? AlignementTransversal::etirer : AlignementTransversal::debut,
                              AlignementPrincipal::debut, TailleAxePrincipal::min));
}

QCoro::Task<std::optional<std::string>> choisirJour(Contexte& ctx, std::string valeur) {
    // The clock is read once: the list keeps the days it started with.
    const jours::Jour aujourdhui = jours::aujourdhui();
    // The lambda copies today and the current value, so every rebuild of the sheet lists the same
    // 14 days: i = 0 is today and i = 13 is thirteen days back.
    ContenuFeuille contenu = [aujourdhui, valeur](Contexte&) -> PtrElement {
            Enfants boutons;
            for (int i = 0; i < 14; ++i) {
                const jours::Jour jour = jours::decaler(aujourdhui, -i);
                const std::string iso = isoDuJour(jour);
                // Today reads "Aujourd’hui", yesterday gets "Hier · " before its short date, and
                // older days show their short date only.
                const std::string libelle = i == 0   ? std::string("Aujourd’hui")
                                            : i == 1 ? "Hier · " + jourCourt(jour)
                                                     : jourCourt(jour);
                // An empty value marks today as chosen, matching what today's button gives back.
                const bool choisi = iso == valeur || (i == 0 && valeur.empty());
                // Today closes the sheet with the empty text rather than its ISO day, so the
                // caller receives the text that stands for today; every other day gives its ISO
                // form.
                const std::string rendu = i == 0 ? std::string() : iso;
                // The Constructeur gives each button its own context c below the sheet's route,
                // for fermerFeuille to start from. The key "jour:" plus the ISO day keeps each
                // button's identity across rebuilds.
                boutons.push_back(cree<Constructeur>([=](Contexte& c) {
                    return cree<Bouton>(ChampsBouton{.libelle = libelle,
                                                     .variante = choisi ? Variante::bleu : Variante::secondaire,
                                                     .tailleTexte = jetons::t(15, 20),
                                                     .pleineLargeur = true,
                                                     .onTap = [&c, rendu] { fermerFeuille(c, rendu); }},
                                        Cle("jour:" + iso));
                }));
            }
            return colonne(std::move(boutons), 8, AlignementTransversal::etirer, AlignementPrincipal::debut,
                           TailleAxePrincipal::min);
    };
    std::string titre = "Quelle journée ?";
    co_return co_await ouvrirFeuille<std::string>(ctx, std::move(contenu), std::move(titre));
}

QCoro::Task<std::optional<std::string>> choisirDate(Contexte& ctx, std::string valeur, std::optional<std::string> max,
                                                    std::string titre) {
    ContenuFeuille contenu = [valeur, max](Contexte&) -> PtrElement { return cree<Calendrier2>(valeur, max); };
    co_return co_await ouvrirFeuille<std::string>(ctx, std::move(contenu), std::move(titre));
}

QCoro::Task<std::optional<std::string>> choisirDate(Contexte& ctx, std::string valeur, std::optional<std::string> max) {
    return choisirDate(ctx, std::move(valeur), std::move(max), "Quel jour ?");
}

QCoro::Task<std::optional<std::string>> choisirDate(Contexte& ctx, std::string valeur) {
    return choisirDate(ctx, std::move(valeur), std::nullopt, "Quel jour ?");
}

namespace {

class EtatCalendrier : public StateDe<Calendrier2> {
public:
    void initialiser() override {
        const auto jour = jours::lire(element().valeur);
        // The grid opens on the month of valeur, or of today when valeur is not a day. m_mois
        // always holds a first day, which the month arithmetic below relies on.
        m_mois = jours::premierDuMois(jour ? *jour : jours::aujourdhui());
    }

    PtrElement construire(Contexte& ctx) override {
        const Calendrier2& e = element();
        const std::string aujourdhui = isoDuJour(jours::aujourdhui());
        // Adding the month's length to its first day gives the first of the next month: 1 March
        // plus 31 days is 1 April.
        const jours::Jour suivant = jours::decaler(m_mois, jours::longueurDuMois(m_mois));
        // ISO days compare as text in date order because year, month and day have fixed widths.
        // With max "2025-03-10" and March on show, "2025-04-01" is past max, so the forward arrow
        // is disabled. The backward arrow is never limited.
        const bool suivantPermis = !e.max || isoDuJour(suivant) <= *e.max;
        const unsigned numeroMois = static_cast<unsigned>(m_mois.month());
        const std::string nomMois = kMoisJours[numeroMois - 1];
        const std::string annee = std::to_string(static_cast<int>(m_mois.year()));

        PtrElement entete = rangee(
            {fleche("m15 18-6-6 6-6", "mois-avant", "Mois d’avant", true, [this] { changerMois(-1); }),
             cree<Etendu>(texte(nomMois + " " + annee,
                                {.style = jetons::texte(jetons::t(16), {.couleur = P::encre, .graisse = 800}),
                                 .alignement = AlignementTexte::centre})),
             fleche("m9 18 6-6-6-6", "mois-apres", "Mois d’après", suivantPermis,
                    [this] { changerMois(1); })});

        Enfants cellules;
        int numero = 0;
        // Two initials are "M", so each header cell is keyed by its column number, semaine:0 to
        // semaine:6, instead of by its text.
        for (const char* initiale : {"L", "M", "M", "J", "V", "S", "D"})
            cellules.push_back(boite({.alignement = Alignement::centre(),
                                      .hauteur = 28,
                                      .enfant = texte(initiale, {.style = jetons::texte(
                                                                     jetons::t(13, 18),
                                                                     {.couleur = P::attenue, .graisse = 800})})},
                                     Cle("semaine:" + std::to_string(numero++))));
        // Adds jourDeSemaine(m_mois) − 1 empty 44 px cells, so with a value of 3 the first day
        // lands under the third initial.
        for (int i = 1; i < jours::jourDeSemaine(m_mois); ++i)
            cellules.push_back(cree<BoiteTaillee>(std::nullopt, 44.0));
        const int longueur = jours::longueurDuMois(m_mois);
        // The day lambdas capture this pointer to the build context, and tapping a day closes the
        // sheet through it.
        Contexte* c = &ctx;
        for (int n = 1; n <= longueur; ++n) {
            const jours::Jour jour = jours::decaler(m_mois, n - 1);
            const std::string iso = isoDuJour(jour);
            const bool choisi = iso == e.valeur;
            const bool estAujourdhui = iso == aujourdhui;
            const bool permis = !e.max || iso <= *e.max;
            QColor fond = P::blanc, bord = P::ligne, chiffre = P::encre;
            // Chosen wins over today: the chosen day is filled blue with white digits, while
            // today, when not chosen, only gets an ink border.
            if (choisi) {
                fond = P::bleu;
                bord = P::bleu;
                chiffre = P::blanc;
            } else if (estAujourdhui) {
                bord = P::encre;
            }
            PtrElement cellule = boite(
                {.alignement = Alignement::centre(),
                 .decoration = DecorationBoite{.couleur = fond.rgba(),
                                               .bordure = Bordure::toutes(bord.rgba(), 2),
                                               .rayons = Rayons::tous(10)},
                 .hauteur = 44,
                 .enfant = texte(std::to_string(n), {.style = jetons::texte(jetons::t(15, 20),
                                                                            {.couleur = chiffre, .graisse = 800})})},
                Cle("jour:" + iso));
            // A button with its selected and enabled states: "5 mars 2025".
            InfosSemantiques s{.libelle = std::to_string(n) + " " +
                                          QString::fromStdString(nomMois).toLower().toStdString() + " " +
                                          annee,
                               .role = RoleSemantique::bouton,
                               .actif = permis,
                               .selectionne = choisi};
            // Only allowed days get the tap and the press action. A day after max is dimmed to
            // 35%, marked inactive and given no action.
            if (permis) {
                auto choisir = [c, iso] { fermerFeuille(*c, iso); };
                s.surAppui = choisir;
                cellule = tape(cellule, choisir);
            } else {
                cellule = cree<::Opacite>(0.35, cellule);
            }
            cellules.push_back(cree<Semantique>(std::move(s), cellule));
        }
        // Seven columns with 4 px spacing, so the initials, the leading blanks and the days all
        // fall into their weekday columns.
        return colonne({entete, cree<BoiteTaillee>(std::nullopt, 12.0), cree<Grille>(7, 4.0, std::move(cellules))}, 0,
                       AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
    }

private:
    PtrElement fleche(const char* chemin, const char* cle, const char* libelle, bool permis,
                      std::function<void()> action) {
        PtrElement rond = boite({.alignement = Alignement::centre(),
                                 .decoration = DecorationBoite{.couleur = P::blanc.rgba(), .forme = Forme::cercle},
                                 .largeur = 44,
                                 .hauteur = 44,
                                 .enfant = cree<Icone>(std::string("<path d=\"") + chemin + "\"/>", 20, std::nullopt,
                                                       P::encre)},
                                Cle(cle));
        if (permis) return Semantique::bouton(libelle, tape(rond, action), action);
        // A disabled arrow keeps its label but gets no action and a false flag, and is drawn at
        // 40% opacity.
        return Semantique::bouton(libelle, cree<::Opacite>(0.4, rond), {}, false);
    }

    void changerMois(int sens) {
        modifier([&] {
            // Back takes the day before the first, which is the last day of the previous month,
            // then that month's first day: 1 March → last day of February → 1 February. Forward
            // adds the month's length. Running inside modifier lets the state rebuild with the new
            // month.
            m_mois = sens < 0 ? jours::premierDuMois(jours::decaler(m_mois, -1))
                              : jours::decaler(m_mois, jours::longueurDuMois(m_mois));
        });
    }

    jours::Jour m_mois;
};

} // namespace

// Each Calendrier2 gets a fresh EtatCalendrier, whose month is set in initialiser from the
// element's valeur.
std::unique_ptr<State> Calendrier2::creerEtat() const {
    return std::make_unique<EtatCalendrier>();
}

} // namespace patron
