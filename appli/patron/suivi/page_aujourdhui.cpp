/*
 * Builds the day dashboard from the dashboard read of the open establishment. It shows a greeting
 * hero with sales and amounts cashed, a striped band, a day picker, banners, key figures, the
 * payment split and best sellers, tabs and cash-outs, loyalty and controls. The state keeps only
 * the chosen day: picking a day or returning to today rebuilds with a different read path and key.
 * A failed read shows an error with a retry, and a pending one shows a loading view. For the owner
 * a second read, of validations, is counted to feed a banner. The aujourdhui helpers supply the
 * hour-based greeting, the proportional band and its legend, the bars scaled to the largest value,
 * and a render box that lets its child overflow 16 px past each side and rise above its slot.
 */
#include "patron/suivi/page_aujourdhui.h"

#include "noyau/libelles.h"
#include "etat/lectures.h"
#include "etat/patron.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"
#include "patron/kit/elements.h"
#include "patron/kit/jours.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/commun.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/occupation.h"
#include "ui/petits_elements.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/rendu/contexte_peinture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace moteur;
namespace P = CouleursPatron;

namespace aujourdhui {

// The instant is converted with format::heureBenin, its day start is taken with floor, and the
// whole hours since that start pick the word. 16:59 gives hour 16 and "Bonjour"; 17:00 and 04:30
// give "Bonsoir"; 05:00 gives "Bonjour" again.
std::string salutation(std::chrono::system_clock::time_point instant) {
    const auto benin = format::heureBenin(instant);
    const auto jour = std::chrono::floor<std::chrono::days>(benin);
    const auto heure = std::chrono::duration_cast<std::chrono::hours>(benin - jour).count();
    return heure >= 17 || heure < 5 ? "Bonsoir" : "Bonjour";
}

namespace {

// A filled square of side `cote` with rounded corners, used as the colour key beside each legend
// row.
PtrElement carre(QColor couleur, double cote, double rayon = 3) {
    return boite({.decoration = DecorationBoite{.couleur = couleur.rgba(), .rayons = Rayons::tous(rayon)},
                  .largeur = cote,
                  .hauteur = cote});
}

// A strip of segments in proportion to `poids`, one colour each.
class PeintreBandeParts : public Peintre {
public:
    PeintreBandeParts(std::vector<int64_t> poids) : m_poids(std::move(poids)) {}
    // The sum is kept in a 128-bit integer so that large 64-bit weights cannot overflow it.
    // Nothing is painted for a non-positive sum or width. Each segment ends at the running total's
    // fraction of the width instead of adding up per-segment widths, so no rounding gaps appear
    // and the last segment ends exactly at the right edge. For example, weights 5000, 3000 and
    // 2000 on 200 px give 0–100, 100–160 and 160–200. A clip radius of half the height rounds both
    // ends fully.
    void peindre(ContextePeinture& ctx, Taille t) const override {
        __int128 somme = 0;
        for (int64_t p : m_poids) somme += p;
        if (somme <= 0 || t.largeur <= 0) return;
        QPainter& p = ctx.peintre();
        p.save();
        QPainterPath forme;
        forme.addRoundedRect(QRectF(0, 0, t.largeur, t.hauteur), t.hauteur / 2, t.hauteur / 2);
        p.setClipPath(forme);
        double x = 0;
        __int128 cumul = 0;
        for (size_t i = 0; i < m_poids.size(); ++i) {
            cumul += m_poids[i];
            const double fin = t.largeur * static_cast<double>(cumul) / static_cast<double>(somme);
            p.fillRect(QRectF(x, 0, fin - x, t.hauteur), Repartition::couleur(i));
            x = fin;
        }
        p.restore();
    }
    // Treats the previous painter as this same type and repaints only when the weights differ.
    bool doitRepeindre(const Peintre& ancien) const override {
        return static_cast<const PeintreBandeParts&>(ancien).m_poids != m_poids;
    }

private:
    std::vector<int64_t> m_poids;
};

} // namespace

// Cycles through five colours by index, so entry 5 takes the first colour again. Both the band and
// the legend call this, which keeps each segment and its row the same colour.
QColor Repartition::couleur(size_t i) {
    static const QColor palette[] = {P::bleu, P::jaune, P::rouge, P::texteVert, P::grisSerie};
    return palette[i % 5];
}

// The band gets basis-point shares rather than raw amounts, so each entry, however small, keeps a
// share of at least one basis point. Rows follow the order of `entrees`, matching the band's
// segments one to one.
PtrElement Repartition::construire(Contexte&) const {
    std::vector<int64_t> montants;
    for (const auto& e : entrees) montants.push_back(e.second);
    Enfants lignes{cree<Dessin>(std::make_shared<PeintreBandeParts>(suivi::partsDeBase(montants)), Taille{},
                                cree<BoiteTaillee>(infini, 14.0), Cle("bande-parts"))};
    lignes.push_back(suivi::vide(12));
    for (size_t i = 0; i < entrees.size(); ++i) {
        lignes.push_back(rangee({carre(couleur(i), 12), cree<BoiteTaillee>(8.0, std::nullopt),
                                 cree<Etendu>(texte(entrees[i].first, {.style = jetons::texteEn(jetons::t(14, 20), P::encre)})),
                                 cree<BoiteTaillee>(8.0, std::nullopt),
                                 texte(format::montant(entrees[i].second),
                                       {.style = jetons::texteEn(jetons::t(14, 20), P::encre, 800)})}));
        if (i + 1 < entrees.size()) lignes.push_back(suivi::vide(6));
    }
    return suivi::pile(std::move(lignes));
}

// Scales to the largest value, with a floor of 1, so the division is never by zero and negative
// values draw empty bars. Values 12 and 3 fill 1.0 and 0.25 of the width. The number beside each
// label is the raw integer, not a formatted amount.
PtrElement Barres::construire(Contexte&) const {
    int64_t max = 1;
    for (const auto& e : entrees) max = std::max(max, e.second);
    Enfants lignes;
    for (size_t i = 0; i < entrees.size(); ++i) {
        const double part = std::clamp(static_cast<double>(std::max<int64_t>(entrees[i].second, 0)) /
                                           static_cast<double>(max),
                                       0.0, 1.0);
        lignes.push_back(rangee({cree<Etendu>(texte(entrees[i].first, {.style = jetons::texteEn(jetons::t(14, 20), P::encre, 600),
                                                                       .lignesMax = 1,
                                                                       .debordement = Debordement::ellipse})),
                                 cree<BoiteTaillee>(8.0, std::nullopt),
                                 texte(std::to_string(entrees[i].second),
                                       {.style = jetons::texteEn(jetons::t(14, 20), P::encre, 800)})}));
        lignes.push_back(suivi::vide(4));
        lignes.push_back(suivi::barre(part, P::bleu, Cle("barre:" + std::to_string(i))));
        if (i + 1 < entrees.size()) lignes.push_back(suivi::vide(10));
    }
    return suivi::pile(std::move(lignes));
}

// Lays the child out 32 px wider than this box and shifts it 16 px left and `m_remonte` px up, so
// it spills past both sides and rises into the space above. The box keeps its own width and
// reports the child's height minus the rise, never below 0. For example, on a 360 px width a child
// 200 px high with a rise of 16 is laid out 392 px wide, and the box is 184 px high. With no child
// the height is 0 before constraints are applied.
void RenduHorsMarges::executerMiseEnPage() {
    const Contraintes& c = contraintes();
    const double W = c.maxLargeur;
    if (!m_enfant) {
        definirTaille(c.contraindre({W, 0}));
        return;
    }
    m_enfant->mettreEnPage(Contraintes{W + 32, W + 32, 0, infini}, true);
    m_enfant->donneesParent().decalage = {-16, -m_remonte};
    definirTaille(c.contraindre({W, std::max(0.0, m_enfant->taille().hauteur - m_remonte)}));
}

// Computes the same size as the layout above without laying the child out; the two must change
// together.
Taille RenduHorsMarges::calculerTailleSeche(const Contraintes& c) {
    const double W = c.maxLargeur;
    if (!m_enfant) return c.contraindre({W, 0});
    const double h = m_enfant->tailleSeche(Contraintes{W + 32, W + 32, 0, infini}).hauteur;
    return c.contraindre({W, std::max(0.0, h - m_remonte)});
}

std::unique_ptr<RenduBoite> HorsMarges::creerRendu() const {
    return std::make_unique<RenduHorsMarges>(remonte);
}

// On rebuild, passes a changed rise to the existing render object instead of creating a new one.
void HorsMarges::mettreAJourRendu(RenduBoite& r) const {
    static_cast<RenduHorsMarges&>(r).definirRemonte(remonte);
}

} // namespace aujourdhui

namespace page_aujourdhui {
using namespace aujourdhui;
namespace {


// Cash on the day's card is still to be checked against the register's count.
std::string libelleMoyenDuJour(const std::string& cle) {
    return cle == "especes" ? "Espèces, à vérifier en caisse" : libelleMoyen(cle);
}

// One row of the money and control cards: the label across the free width, the value in bold.
PtrElement ligne(std::string libelle, std::string valeur, QColor couleur = P::encre, std::function<void()> onTap = {},
                 std::string cle = {}) {
    // Keys "valeur:…" and "ligne:…" are set only when `cle` is given. With a tap handler, only the
    // value becomes a button, announced with the row's label.
    PtrElement v = texte(std::move(valeur), {.style = jetons::texteEn(jetons::t(15, 22), couleur, 800)},
                         cle.empty() ? Cle() : Cle("valeur:" + cle));
    if (onTap) v = Semantique::bouton(libelle, tape(v, onTap), onTap);
    return boite({.remplissage = Marges::symetriques(12, 10),
                  .decoration = DecorationBoite{.couleur = P::toile.rgba(), .rayons = Rayons::tous(10)},
                  .enfant = rangee({cree<Etendu>(texte(std::move(libelle), {.style = jetons::texteEn(jetons::t(14, 20), P::attenue, 600)})),
                                    cree<BoiteTaillee>(8.0, std::nullopt), v})},
                 cle.empty() ? Cle() : Cle("ligne:" + cle));
}

// Changing the chosen day changes the dashboard read's path and key, so the page starts watching a
// different read.
class EtatAujourdhui : public StateDe<PageAujourdhui> {
public:
    std::string journee; // "" for today, else an ISO day
    Occupation occupation{*this};

    // The day changes only if the state still exists and a day was actually picked; an empty
    // result keeps the current choice.
    void choisirJour() {
        occupation.lancer([this]() -> moteur::TacheLiee {
            const Garde g = garde();
            const std::optional<std::string> choix = co_await patron::choisirJour(contexte(), journee);
            if (!g || !choix) co_return;
            modifier([&] { journee = *choix; });
        });
    }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            const bool estPatron = ouvert->role() == "patron";
            int64_t demandes = 0;
            // The validations read is watched only for the owner. Any failure to read it as a list
            // is swallowed and leaves the count at 0, so the page still shows, just without the
            // banner.
            if (estPatron) {
                const auto& validations = s.surveiller(lecturePatronProvider({cheminPatron(*ouvert, "/validations"), 30}));
                try {
                    if (auto liste = LectureJson::liste(validations)) demandes = static_cast<int64_t>(liste->size());
                } catch (const std::exception&) {
                }
            }
            // A past day adds date_journee to the query. The key's second value is 30 for today
            // and 0 for a past day, and the retry invalidates this same key.
            std::string chemin = cheminPatron(*ouvert, "/tableau-de-bord");
            if (!journee.empty()) chemin += "?date_journee=" + journee;
            const CleLecture cle{chemin, journee.empty() ? 30 : 0};
            const auto& lecture = s.surveiller(lecturePatronProvider(cle));
            Conteneur* conteneur = &PorteeEtat::de(ctx);
            auto reessayer = [conteneur, cle] { conteneur->invalider(lecturePatronProvider(cle)); };
            std::optional<Json> jour;
            // A read that cannot be taken as an object shows the generic error. A read with no
            // object yet shows its error message if it has one, and the loading view otherwise.
            try {
                jour = LectureJson::objet(lecture);
            } catch (const std::exception&) {
                return cree<patron::ErreurPatron>(textes::erreurInconnue, reessayer);
            }
            if (!jour) {
                if (auto message = LectureJson::messageErreur(lecture))
                    return cree<patron::ErreurPatron>(*message, reessayer);
                return cree<patron::ChargementPatron>();
            }
            return corps(ctx, *ouvert, *jour, demandes);
        });
    }

private:
    void ouvrir(const std::string& chemin) const {
        if (element().ouvrirRubrique) element().ouvrirRubrique(chemin);
    }

    // The hero counts as live only for today, and only while the day is not closed, either
    // manually or automatically. The first name is the text before the first space of nom_complet,
    // or the whole name if it has no space. A past day reads like "Bonjour. Journée du <long date>
    // :", and a live evening with a name reads like "Bonsoir <first name>. Ce soir, en direct :".
    PtrElement heros(Contexte& ctx, const PatronOuvert& ouvert, const Json& jour) {
        const bool large = patron::ecranLarge(ctx);
        const std::string statut = lecture::texte(jour, "statut_journee");
        const bool direct = journee.empty() && statut != "cloturee" && statut != "cloturee_auto";
        const std::string nom = lecture::texte(ouvert.compte, "nom_complet");
        const std::string prenom = nom.substr(0, nom.find(' '));
        std::string salut = salutation(format::horloge());
        if (!prenom.empty()) salut += " " + prenom;
        salut += ". ";
        salut += direct ? std::string("Ce soir, en direct :")
                        : "Journée du " + suivi::dateLongue(lecture::texte(jour, "date_journee")) + " :";
        PtrElement contenu = suivi::pile({
            texte(salut, {.style = jetons::texteEn(jetons::t(15, 22), P::blanc, 600)}, Cle("salutation")),
            suivi::vide(6),
            texte(format::montant(lecture::entierOu(jour, "ventes")),
                  {.style = jetons::texte(large ? jetons::t(48, 56) : jetons::t(36, 44),
                                          {.couleur = P::jaune, .titre = true})},
                  Cle("ventes")),
            suivi::vide(6),
            texte("Encaissé " + format::montant(lecture::entierOu(jour, "encaisse")) + " · reste à encaisser " +
                      format::montant(lecture::entierOu(jour, "reste_a_encaisser")),
                  {.style = jetons::texteEn(jetons::t(14, 20), P::blanc, 600)}, Cle("encaisse")),
        });
        PtrElement boiteHeros =
            boite({.remplissage = large ? Marges::toutes(24) : Marges{16, 20, 16, 20},
                   .decoration = DecorationBoite{.couleur = P::encre.rgba(), .rayons = Rayons::tous(large ? 20 : 0)},
                   .largeur = infini,
                   .enfant = contenu},
                  Cle("heros"));
        // On a wide screen the hero is a rounded card inside the margins. Otherwise it has square
        // corners and HorsMarges pushes it 16 px past each side and 16 px up.
        if (large) return boiteHeros;
        return cree<HorsMarges>(16.0, boiteHeros);
    }

    PtrElement corps(Contexte& ctx, const PatronOuvert& ouvert, const Json& jour, int64_t demandes) {
        const bool large = patron::ecranLarge(ctx);
        const bool estPatron = ouvert.role() == "patron";
        const bool boutique = ouvert.boutique();
        Enfants blocs{heros(ctx, ouvert, jour)};

        // The striped band.
        PtrElement bande = cree<BandeBx>(10.0);
        // Wide screens get a clipped, fully rounded band 12 px below the hero. Narrow ones get it
        // edge to edge right under the hero, with no rise.
        blocs.push_back(large ? suivi::vide(12) : suivi::vide(0));
        blocs.push_back(large ? PtrElement(cree<Decoupe>(bande, FormeDecoupe::arrondi, Rayons::tous(999)))
                              : PtrElement(cree<HorsMarges>(0.0, bande)));
        blocs.push_back(suivi::vide(16));

        // The day row.
        Enfants rangeeJour{texte("Journée", {.style = jetons::texteEn(jetons::t(15, 22), P::encre, 800)}),
                           cree<patron::ChampJour>(journee.empty() ? lecture::texte(jour, "date_journee") : journee,
                                                   "Journée", [this] { choisirJour(); }, std::nullopt,
                                                   Cle("champ-journee"))};
        // The link back to today appears only when a day has been chosen; clearing journee brings
        // back today's read.
        if (!journee.empty())
            rangeeJour.push_back(cree<patron::BoutonLien>(
                patron::ChampsBoutonLien{.libelle = "Revenir à aujourd’hui",
                                         .onTap = [this] { modifier([&] { journee.clear(); }); }},
                Cle("revenir-aujourdhui")));
        blocs.push_back(cree<RangeeRepliee>(12, std::move(rangeeJour), 0.5, true));
        blocs.push_back(suivi::vide(12));

        // Banners.
        const auto banniere = [&](std::string t, patron::TonAlerte ton, std::string rubrique) {
            // Each banner is keyed by the section it opens and followed by a 10 px gap; tapping it
            // opens that section.
            blocs.push_back(cree<patron::AlertePatron>(
                patron::ChampsAlertePatron{.texte = std::move(t), .ton = ton, .onTap = [this, rubrique] { ouvrir(rubrique); }},
                Cle("banniere:" + rubrique)));
            blocs.push_back(suivi::vide(10));
        };
        if (estPatron && demandes > 0) {
            // Agreement follows the count: 1 gives "1 demande de validation vous attend." and 3
            // gives "3 demandes de validation vous attendent.".
            const bool plusieurs = demandes >= 2;
            banniere(std::to_string(demandes) + " demande" + (plusieurs ? "s" : "") + " de validation vous attend" +
                         (plusieurs ? "ent" : "") + ".",
                     patron::TonAlerte::attente, "/validations");
        }
        std::vector<std::string> aCommander;
        // Only string entries of stock_alertes are kept; other entries, or a value that is not an
        // array, are ignored.
        if (const Json* alertes = lecture::membre(jour, "stock_alertes"); alertes && alertes->is_array())
            for (const Json& a : *alertes)
                if (a.is_string()) aCommander.push_back(a.get<std::string>());
        // Stock is the owner's alone: the banner shows only to whom it leads somewhere.
        if (estPatron && !aCommander.empty()) {
            std::string t = "À commander : ";
            // Names are joined with ", " and the text ends with a period.
            for (size_t i = 0; i < aCommander.size(); ++i) t += (i ? ", " : "") + aCommander[i];
            banniere(t + ".", patron::TonAlerte::alerte, "/stock");
        }
        const Json* fidelite = lecture::membre(jour, "fidelite");
        const bool fideliteObjet = fidelite && fidelite->is_object();
        // Loyalty counts as offered only when fidelite is an object whose propose member is a
        // boolean true. The offer banner needs that object present and not offered, so a day
        // without fidelite shows neither the banner nor the loyalty card.
        const bool propose = fideliteObjet && lecture::membre(*fidelite, "propose") &&
                             lecture::membre(*fidelite, "propose")->is_boolean() &&
                             lecture::membre(*fidelite, "propose")->get<bool>();
        if (estPatron && fideliteObjet && !propose)
            banniere("Faites revenir vos clients avec des points à chaque achat : découvrez Zimo Fidélité.",
                     patron::TonAlerte::info, "/fidelite");

        // Key figures.
        Enfants chiffres{cree<patron::Chiffre>(std::to_string(lecture::entierOu(jour, "commandes")), boutique ? "ventes" : "commandes"),
                         cree<patron::Chiffre>(format::montant(lecture::entierOu(jour, "ticket_moyen")),
                                               boutique ? "panier moyen" : "ticket moyen")};
        // Shops show two figures with shop wording in a two-column grid. Other places add tables
        // taken out of the total and use three columns.
        if (!boutique)
            chiffres.push_back(cree<patron::Chiffre>(
                std::to_string(lecture::entierOu(jour, "tables_prises")) + " / " + std::to_string(lecture::entierOu(jour, "tables_total")),
                "tables prises"));
        blocs.push_back(cree<Grille>(boutique ? 2 : 3, 10, std::move(chiffres), true, Cle("chiffres")));
        blocs.push_back(suivi::vide(16));

        // Where the money is, what sells best.
        std::vector<std::pair<std::string, int64_t>> moyens;
        // Only positive amounts per payment means are kept. The stable sort puts the largest first
        // and keeps the server's order among equal amounts; best sellers keep the server's order.
        for (const auto& [cle, valeur] : lecture::objet(jour, "par_moyen").items()) {
            const int64_t m = lecture::entier(valeur).value_or(0);
            if (m > 0) moyens.emplace_back(libelleMoyenDuJour(cle), m);
        }
        std::stable_sort(moyens.begin(), moyens.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        std::vector<std::pair<std::string, int64_t>> plats;
        for (const Json& p : lecture::objets(jour, "plats_les_plus_vendus"))
            plats.emplace_back(lecture::texte(p, "nom"), lecture::entierOu(p, "quantite"));
        PtrElement argent = cree<patron::CartePatron>(
            patron::ChampsCartePatron{.titre = "Où est l’argent",
                                      .contenu = moyens.empty() ? patron::texteAttenue("Aucun encaissement pour l’instant.", jetons::t(14, 20))
                                                                : PtrElement(cree<Repartition>(moyens))},
            Cle("carte:argent"));
        PtrElement ventes = cree<patron::CartePatron>(
            patron::ChampsCartePatron{.titre = "Ce qui part le plus",
                                      .contenu = plats.empty() ? patron::texteAttenue("Pas encore de vente.", jetons::t(14, 20))
                                                               : PtrElement(cree<Barres>(plats))},
            Cle("carte:plats"));
        // On wide screens the two cards sit side by side, and intrinsic height with stretch gives
        // both the taller card's height; otherwise they are stacked.
        if (large)
            blocs.push_back(cree<HauteurIntrinseque>(rangee({cree<Etendu>(argent), cree<BoiteTaillee>(16.0, std::nullopt),
                                                             cree<Etendu>(ventes)},
                                                            0, AlignementTransversal::etirer)));
        else
            blocs.insert(blocs.end(), {argent, suivi::vide(16), ventes});
        blocs.push_back(suivi::vide(16));

        // Tabs and cash-outs.
        const int64_t credit = lecture::entierOu(jour, "a_credit"), rembourse = lecture::entierOu(jour, "remboursements_ardoise"),
                      du = lecture::entierOu(jour, "ardoises_du"), depenses = lecture::entierOu(jour, "depenses"),
                      avances = lecture::entierOu(jour, "avances_personnel");
        // The card appears only when at least one of the five amounts is non-zero; a negative
        // amount also counts as non-zero.
        if (credit || rembourse || du || depenses || avances) {
            blocs.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{
                    .titre = "Ardoises et sorties de caisse",
                    .action = cree<patron::BoutonLien>(
                        patron::ChampsBoutonLien{.libelle = "Ardoises", .onTap = [this] { ouvrir("/ardoises"); }}),
                    .contenu = suivi::pile({ligne("Mis sur l’ardoise", format::montant(credit)),
                                            ligne("Remboursé", format::montant(rembourse)),
                                            ligne("Dû au restaurant", format::montant(du), P::rouge),
                                            ligne("Dépenses de caisse", format::montant(depenses)),
                                            ligne("Avances à l’équipe", format::montant(avances))},
                                           8)},
                Cle("carte:ardoises")));
            blocs.push_back(suivi::vide(16));
        }

        // Loyalty.
        if (propose) {
            const int64_t clients = lecture::entierOu(*fidelite, "clients");
            // A count below 1 gives the explanatory text. 1 gives "1 client a pris ses points…"
            // and 4 gives "4 clients ont pris leurs points…", each followed by the points total.
            const std::string t =
                clients < 1 ? std::string("Aucun client n’a pris ses points sur cette journée. La caisse propose le "
                                          "numéro du client à chaque encaissement.")
                            : std::to_string(clients) + " client" + (clients == 1 ? " a" : "s ont") + " pris " +
                                  (clients == 1 ? "ses" : "leurs") + " points sur cette journée (" +
                                  std::to_string(lecture::entierOu(*fidelite, "points")) + " points).";
            blocs.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{.titre = "Zimo Fidélité",
                                          .contenu = texte(t, {.style = jetons::texteEn(jetons::t(14, 20), P::encre)})},
                Cle("carte:fidelite")));
            blocs.push_back(suivi::vide(16));
        }

        // Controls.
        const std::string aVerifier = std::to_string(lecture::entierOu(jour, "a_verifier"));
        // Only for the owner is the count to check a tappable blue link to its page. For other
        // roles the same row, under the same key, is plain.
        blocs.push_back(cree<patron::CartePatron>(
            patron::ChampsCartePatron{
                .titre = "Contrôles",
                .contenu = suivi::pile(
                    {ligne("Remises et offerts", format::montant(lecture::entierOu(jour, "remises_et_offerts"))),
                     ligne("Annulés après cuisine", std::to_string(lecture::entierOu(jour, "annulations_apres_envoi"))),
                     estPatron ? ligne("À vérifier", aVerifier, P::bleu, [this] { ouvrir("/a-verifier"); },
                                       "a-verifier")
                               : ligne("À vérifier", aVerifier, P::encre, {}, "a-verifier")},
                    8)},
            Cle("carte:controles")));
        return suivi::pile(std::move(blocs));
    }
};

} // namespace
} // namespace page_aujourdhui

// Each page gets a fresh state, so the chosen day starts empty, which means today.
std::unique_ptr<State> PageAujourdhui::creerEtat() const {
    return std::make_unique<page_aujourdhui::EtatAujourdhui>();
}
