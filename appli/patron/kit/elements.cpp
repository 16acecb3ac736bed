/*
 * Builds the owner kit's page elements declared alongside, each `construire` composing boxes,
 * rows, columns and texts with `jetons` sizes and `CouleursPatron` colours. The tone enums become
 * colour sets through local switch helpers, and `cadre` gives every rounded box its fill, corners
 * and optional 2-px border. The static `largeurs` functions measure with the very text style and
 * padding that `construire` uses, so a caller gets a badge's or link's widths without building it.
 * `ListeSeparee` hands its rows to a lazy list, adding a separator band above each row after the
 * first. `RenduDeborde` is the render box behind `Deborde`, laying its child out wider than
 * itself.
 */
#include "patron/kit/elements.h"

#include "theme/jetons.h"
#include "ui/assets.h"
#include "ui/boite.h"
#include "ui/bordure_tirets.h"
#include "ui/bouton.h"
#include "ui/icone.h"
#include "ui/opacite.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/defilement/liste_paresseuse.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/images.h"
#include "moteur/elements/media.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"

using namespace moteur;
namespace P = CouleursPatron;

namespace patron {

PtrElement espace(double largeur, double hauteur) {
    return cree<BoiteTaillee>(largeur, hauteur);
}

PtrElement texteGras(std::string t, jetons::Taille taille, std::optional<QColor> couleur) {
    return texte(std::move(t), {.style = jetons::texte(taille, {.couleur = couleur, .graisse = 800})});
}

PtrElement texteAttenue(std::string t, jetons::Taille taille) {
    return texte(std::move(t), {.style = jetons::texteEn(taille, P::attenue)});
}

PtrElement pile(Enfants enfants, double ecart) {
    return colonne(std::move(enfants), ecart, AlignementTransversal::etirer, AlignementPrincipal::debut,
                   TailleAxePrincipal::min);
}

namespace {

// Corner radius shared by the cards and the dashed empty state, so both have the same corners.
constexpr double kRayonCarte = 16;

// The arc of the loading row.
const std::string kArc = R"(<path d="M21 12a9 9 0 1 1-6.219-8.56"/>)";

struct Couleurs2 {
    QColor fond, texte;
};

// Background and text colour for each tone. The return after the switch is reached only for a
// value outside the five enumerators, and gives grey's colours.
Couleurs2 couleursBadge(TonBadge ton) {
    switch (ton) {
    case TonBadge::gris: return {P::ligne, P::attenue};
    case TonBadge::vert: return {P::fondVert, P::texteVert};
    case TonBadge::alerte: return {P::fondAlerte, P::rougeFonce};
    case TonBadge::attente: return {P::fondAttente, P::texteAttente};
    case TonBadge::bleu: return {P::fondBleu, P::bleu};
    }
    return {P::ligne, P::attenue};
}

struct CouleursAlerte {
    QColor fond, bordure, texte;
};

// Background, border and text colour for each tone. As with badges, a value outside the
// enumerators falls back to the waiting tone's colours.
CouleursAlerte couleursAlerte(TonAlerte ton) {
    switch (ton) {
    case TonAlerte::attente: return {P::fondAttente, P::encre, P::encre};
    case TonAlerte::alerte: return {P::fondAlerte, P::rouge, P::rougeFonce};
    case TonAlerte::info: return {P::fondBleu, P::bleu, P::encre};
    }
    return {P::fondAttente, P::encre, P::encre};
}

// Fills with `fond` and rounds every corner by `rayon`. A 2-px border is added only when `bordure`
// is given. Colours are passed as ARGB through `rgba()`.
DecorationBoite cadre(QColor fond, std::optional<QColor> bordure, double rayon) {
    DecorationBoite d{.couleur = fond.rgba(), .rayons = Rayons::tous(rayon)};
    if (bordure) d.bordure = Bordure::toutes(bordure->rgba(), 2);
    return d;
}

} // namespace

bool ecranLarge(Contexte& ctx) {
    return jetons::estLarge(DonneesMedia::de(ctx).taille.largeur);
}

// Indexes the names by the enumerator's value, so the array must keep the enum's declaration
// order: `TonBadge::attente` is 3, giving "TonBadge.attente".
std::string nomTon(TonBadge ton) {
    static const char* const noms[] = {"gris", "vert", "alerte", "attente", "bleu"};
    return std::string("TonBadge.") + noms[static_cast<int>(ton)];
}

std::string nomTon(TonAlerte ton) {
    static const char* const noms[] = {"attente", "alerte", "info"};
    return std::string("TonAlerte.") + noms[static_cast<int>(ton)];
}

// The title's size token switches between the wide pair (30, 37.5) and the narrow pair (26, 32.5).
// Title and subtitle are stacked 2 px apart, and the block is aligned top-left.
PtrElement EntetePatron::construire(Contexte& ctx) const {
    const bool large = ecranLarge(ctx);
    Enfants bloc{texte(titre, {.style = jetons::texte(large ? jetons::t(30, 37.5) : jetons::t(26, 32.5),
                                                      {.couleur = P::encre, .titre = true})})};
    if (sousTitre) bloc.push_back(texte(*sousTitre, {.style = jetons::texteEn(jetons::t(15), P::attenue)}));
    PtrElement titres = colonne(std::move(bloc), 2, AlignementTransversal::debut, AlignementPrincipal::debut,
                                TailleAxePrincipal::min);
    PtrElement contenu = titres;
    // With an action, a wrapping row 12 px apart keeps the action beside the titles while it fits
    // and moves it under them otherwise.
    if (action) contenu = cree<RangeeRepliee>(12, Enfants{titres, action}, 1.0, true);
    return cree<Rembourrage>(Marges{0, 0, 0, 16}, cree<Aligner>(Alignement::hautGauche(), contenu, 1.0));
}

// A missing `contenu` becomes an empty box, so the column always has a body.
PtrElement CartePatron::construire(Contexte&) const {
    PtrElement corps = contenu ? contenu : espace(0, 0);
    Enfants lignes;
    // The title row and its 12-px gap appear only when there is a title or an action. An action
    // without a title gets an empty box in the title's place.
    if (titre || action) {
        PtrElement libelle =
            titre ? texte(*titre, {.style = jetons::texteEn(jetons::t(16), P::encre, 800)}) : espace(0, 0);
        Enfants rangeeTitre;
        // Stretched: the title keeps its natural width and the action fills the rest after 12 px.
        // Otherwise the expanded title pushes the action to the right end.
        if (actionEtiree && action) {
            if (titre) rangeeTitre.insert(rangeeTitre.end(), {libelle, espace(12, 0)});
            rangeeTitre.push_back(cree<Etendu>(action));
        } else {
            rangeeTitre.push_back(cree<Etendu>(libelle));
            if (action) rangeeTitre.insert(rangeeTitre.end(), {espace(12, 0), action});
        }
        lignes.push_back(rangee(std::move(rangeeTitre)));
        lignes.push_back(espace(0, 12));
    }
    lignes.push_back(corps);
    return boite({.remplissage = Marges::toutes(16),
                  .decoration = cadre(P::blanc, std::nullopt, kRayonCarte),
                  .largeur = infini,
                  .enfant = colonne(std::move(lignes), 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                                    TailleAxePrincipal::min)});
}

namespace {
// The text style of a badge and of a link button, in their colour.
StyleTexte styleTexteBadge(QColor couleur) {
    // The badge's text style. `BadgePatron::largeurs` measures with it, so `construire` and that
    // measure agree only while both use this function.
    return jetons::texteEn(jetons::t(12, 18), couleur, 800);
}
StyleTexte styleTexteLien(QColor couleur) {
    return jetons::texteEn(jetons::t(15, 20), couleur, 800);
}
} // namespace

// A radius of 999 rounds the ends fully at any height. The 8 px of padding on each side is the 16
// that `largeurs` adds.
PtrElement BadgePatron::construire(Contexte&) const {
    const Couleurs2 c = couleursBadge(ton);
    return boite({.remplissage = Marges::symetriques(8, 2),
                  .decoration = cadre(c.fond, std::nullopt, 999),
                  .enfant = ::texte(texte, {.style = styleTexteBadge(c.texte), .lignesMax = 1})});
}

MesureTextes::Largeurs BadgePatron::largeurs(MesureTextes& mesure, const std::string& texte) {
    // The colour leaves the widths alone: one measure serves every tone.
    const MesureTextes::Largeurs l = mesure(texte, styleTexteBadge(P::encre));
    // A text measuring 40 to 60 px gives a badge of 56 to 76 px.
    return {l.min + 16, l.max + 16};
}

PtrElement AlertePatron::construire(Contexte&) const {
    const CouleursAlerte c = couleursAlerte(ton);
    // The text is underlined only when the alert is tappable and has no icon.
    PtrElement libelle = ::texte(texte, {.style = jetons::texteEn(jetons::t(14, 20), c.texte, 600),
                                       .souligne = onTap && !icone});
    PtrElement contenu = libelle;
    // The icon falls back to the tone's text colour. The expanded label wraps in the width left
    // beside the icon and its 10-px gap.
    if (icone)
        contenu = rangee({cree<Icone>(*icone, 20, std::nullopt, couleurIcone.value_or(c.texte)), espace(10, 0),
                          cree<Etendu>(libelle)});
    PtrElement corps = boite({.remplissage = Marges::symetriques(14, 12),
                              .decoration = cadre(c.fond, c.bordure, 12),
                              .largeur = infini,
                              .enfant = contenu});
    // A tappable alert is one button, read as its text.
    return onTap ? Semantique::bouton({}, tape(corps, onTap), onTap) : corps;
}

PtrElement Chiffre::construire(Contexte&) const {
    return boite({.remplissage = Marges::symetriques(14, 12),
                  .decoration = cadre(P::blanc, std::nullopt, 14),
                  .enfant = colonne({texte(valeur, {.style = jetons::texte(jetons::t(22, 27.5),
                                                                           {.couleur = couleur.value_or(P::encre),
                                                                            .titre = true})}),
                                     espace(0, 2), texte(libelle, {.style = jetons::texteEn(jetons::t(12, 16), P::attenue, 800)})},
                                    0, AlignementTransversal::debut, AlignementPrincipal::debut,
                                    TailleAxePrincipal::min)});
}

// The colour defaults to blue and is shared by the icon and the label.
PtrElement BoutonLien::construire(Contexte&) const {
    const QColor c = couleur.value_or(P::bleu);
    Enfants morceaux;
    if (icone) morceaux.insert(morceaux.end(), {cree<Icone>(*icone, 16, std::nullopt, c), espace(6, 0)});
    morceaux.push_back(texte(libelle, {.style = styleTexteLien(c)}));
    // The minimum height of 44 makes the tap target at least that tall. The 4 px of padding on
    // each side is the 8 that `largeurs` adds.
    PtrElement corps = cree<BoiteContrainte>(
        Contraintes{0, infini, 44, infini},
        cree<Rembourrage>(Marges::symetriques(4, 0),
                          rangee(std::move(morceaux), 0, AlignementTransversal::centre, AlignementPrincipal::debut,
                                 TailleAxePrincipal::min)));
    // A button named by its label; without an action, a disabled one.
    if (!onTap) return Semantique::bouton(libelle, cree<::Opacite>(0.5, corps), {}, false);
    return Semantique::bouton(libelle, tape(corps, onTap), onTap);
}

// Measured in the link style, in blue, like a link without an icon. An icon's 16 px and its 6-px
// gap are not counted.
MesureTextes::Largeurs BoutonLien::largeurs(MesureTextes& mesure, const std::string& libelle) {
    const MesureTextes::Largeurs l = mesure(libelle, styleTexteLien(P::bleu));
    return {l.min + 8, l.max + 8};
}

PtrElement LienJaune::construire(Contexte&) const {
    // As wide as its label: the box shrinks around the centred text, 44 high.
    PtrElement corps = boite({.remplissage = Marges::symetriques(16, 0),
                              .decoration = cadre(P::jaune, P::encre, 12),
                              .hauteur = 44,
                              .enfant = cree<Aligner>(Alignement::centre(),
                                                      texte(libelle, {.style = jetons::texteEn(jetons::t(16, 20), P::encre, 800)}),
                                                      1.0)});
    // The tap and the button semantics wrap the aligned box, and the button is named by its label.
    return Semantique::bouton(libelle,
                              tape(cree<Aligner>(Alignement::centreGauche(), corps, 1.0, 1.0), onTap), onTap);
}

PtrElement ListeSeparee::construire(Contexte&) const {
    // Without a row builder, the list serves `enfants`, captured as a copy, and counts their rows.
    // `nombre` counts only when `ligne` is set.
    ConstructeurLigne rangee = ligne;
    int n = nombre;
    if (!rangee) {
        n = int(enfants.size());
        rangee = [lignes = enfants](int i) { return lignes[size_t(i)]; };
    }
    // Each row comes with the band above it (none above the first), under a key made from the row's:
    // a keyed row keeps its node and state wherever the list moves it.
    return cree<ListeParesseuse>(n, [rangee](Contexte&, int i) -> PtrElement {
        PtrElement r = rangee(i);
        // A null row is returned as is, with no band.
        if (!r) return r;
        // An unkeyed row gives an unkeyed column, matched by position. The prefix keeps the
        // column's key apart from the key the row itself still carries inside it.
        const Cle cle = r->cle().vide() ? Cle() : Cle("ligne-separee:" + r->cle().texte());
        auto avecBande = std::make_shared<Flex>(
            Axe::vertical, Enfants{boite({.couleur = P::toile.rgba(), .hauteur = i == 0 ? 0.0 : 2.0}), std::move(r)},
            cle);
        // Stretching makes band and row fill the width. The minimal main size keeps the column as
        // tall as the band plus the row.
        avecBande->transversal = AlignementTransversal::etirer;
        avecBande->tailleAxe = TailleAxePrincipal::min;
        return avecBande;
    });
}

PtrElement VidePatron::construire(Contexte&) const {
    Enfants lignes{::texte(titre, {.style = jetons::texteEn(jetons::t(16), P::encre, 800)})};
    if (texte) {
        lignes.push_back(espace(0, 4));
        lignes.push_back(::texte(*texte, {.style = jetons::texteEn(jetons::t(14, 20), P::attenue)}));
    }
    // An infinite width makes the dashed white box fill its parent, with 20 px of padding inside.
    return cree<BoiteTaillee>(
        infini, std::nullopt,
        cree<BordureTirets>(P::ligne.rgba(), kRayonCarte, P::blanc.rgba(), Marges::toutes(20),
                            colonne(std::move(lignes), 0, AlignementTransversal::debut, AlignementPrincipal::debut,
                                    TailleAxePrincipal::min)));
}

PtrElement ErreurPatron::construire(Contexte&) const {
    // The expanded message takes the row's width, so the retry button stays at the right end.
    Enfants rangeeErreur{cree<Etendu>(texte(message, {.style = jetons::texteEn(jetons::t(16), P::rougeFonce, 800)}))};
    if (reessayer) {
        rangeeErreur.push_back(espace(12, 0));
        // The key keeps the button's node across rebuilds of the error box.
        rangeeErreur.push_back(cree<Bouton>(ChampsBouton{.libelle = "Réessayer",
                                                         .variante = Variante::secondaire,
                                                         .hauteur = 44,
                                                         .onTap = reessayer},
                                            Cle("reessayer")));
    }
    return boite({.remplissage = Marges::symetriques(16, 14),
                  .decoration = cadre(P::fondAlerte, P::rouge, 14),
                  .largeur = infini,
                  .enfant = rangee(std::move(rangeeErreur))});
}

PtrElement ChargementPatron::construire(Contexte&) const {
    return cree<Rembourrage>(
        Marges::symetriques(0, 12),
        rangee({cree<Icone>(kArc, 20, std::nullopt, P::attenue), espace(10, 0),
                texte("Chargement…", {.style = jetons::texteEn(jetons::t(16), P::attenue)})},
               0, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min));
}

PtrElement MarquePatron::construire(Contexte&) const {
    // A 30%-white outline and an 85%-white name, both meant for the dark background.
    QColor contour = P::blanc;
    contour.setAlphaF(0.3);
    QColor texteNom = P::blanc;
    texteNom.setAlphaF(0.85);
    StyleTexte produit = jetons::texte(jetons::t(20, 24), {.couleur = P::jaune, .titre = true});
    // A red shadow 2 px right and down with no blur draws a hard offset behind the yellow
    // "Brasto".
    produit.ombres = std::vector<OmbreTexte>{OmbreTexte{P::rouge, QPointF(2, 2), 0}};
    // The SVG is clipped to the same 6-px radius as its 2-px outline, so the corners match.
    PtrElement icone = boite({.contour = Contour{contour.rgba(), 2, 0},
                              .decoration = DecorationBoite{.rayons = Rayons::tous(6)},
                              .largeur = 32,
                              .hauteur = 32,
                              .enfant = cree<Decoupe>(cree<Svg>(QByteArray(assets::iconePetit), 32.0, 32.0),
                                                      FormeDecoupe::arrondi, Rayons::tous(6))});
    Enfants textes{texte("Brasto", {.style = produit, .lignesMax = 1})};
    // The name takes one line and ends in an ellipsis when it is too long.
    if (nom)
        textes.push_back(texte(*nom, {.style = jetons::texteEn(jetons::t(12, 16), texteNom, 800),
                                      .lignesMax = 1,
                                      .debordement = Debordement::ellipse}));
    return rangee({icone, espace(10, 0),
                   cree<Etendu>(colonne(std::move(textes), 0, AlignementTransversal::debut, AlignementPrincipal::debut,
                                        TailleAxePrincipal::min),
                                1, false)},
                  0, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min);
}

// The child is laid out exactly `W + 2·cote` wide, with unbounded height, and moved left by
// `cote`, so it overflows equally on both sides. For example, W = 300 and cote = 16 give a 332-px
// child at x = −16 in a 300-px box.
void RenduDeborde::executerMiseEnPage() {
    const Contraintes& c = contraintes();
    const double W = c.maxLargeur;
    // With no child, the box is the parent's maximum width, clamped to the constraints, and zero
    // high.
    if (!m_enfant) {
        definirTaille(c.contraindre({W, 0}));
        return;
    }
    m_enfant->mettreEnPage(Contraintes{W + 2 * m_cote, W + 2 * m_cote, 0, infini}, true);
    m_enfant->donneesParent().decalage = {-m_cote, 0};
    // As high as the child even past the parent's height: the table is never cut.
    definirTaille({W, m_enfant->taille().hauteur});
}

// Repeats the layout's child constraints without placing anything, so the measured size and the
// laid-out size agree.
Taille RenduDeborde::calculerTailleSeche(const Contraintes& c) {
    if (!m_enfant) return c.contraindre({c.maxLargeur, 0});
    const double W = c.maxLargeur;
    return {W, m_enfant->tailleSeche(Contraintes{W + 2 * m_cote, W + 2 * m_cote, 0, infini}).hauteur};
}

// The render box is created with the element's current `cote`.
std::unique_ptr<RenduBoite> Deborde::creerRendu() const {
    return std::make_unique<RenduDeborde>(cote);
}

// Updates the existing render box. `definirCote` asks for a new layout only when the value
// actually changes.
void Deborde::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduDeborde&>(r).definirCote(cote);
}

} // namespace patron
