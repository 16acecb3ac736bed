// The reading tabs of the stock page: the movements of a period, the inventory counts and the bar
// check of a working day.
#include "noyau/format.h"
#include "noyau/jours.h"
#include "noyau/lecture.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/jours.h"
#include "patron/lecture_patron.h"
#include "patron/stock/page_stock.h"
#include "theme/jetons.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/tableau.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/navigation/portee_etat.h"

#include <functional>
#include <memory>
#include <vector>

using namespace moteur;
namespace P = CouleursPatron;

namespace stock {
namespace {

using patron::espace;
using patron::pile;

// A row's first line: its product in bold, the rest of the line in the plain weight.
PtrElement premiereLigne(const std::string& produit, const std::string& suite) {
    // The outer span has empty text and only sets the base 14-point style. The product span
    // overrides only the weight (800), and the suffix span inherits the base style unchanged.
    return cree<Texte>(SpanTexte(QString(), jetons::texte(jetons::t14),
                                 {SpanTexte(QString::fromStdString(produit), jetons::texte(jetons::t14, {.graisse = 800})),
                                  SpanTexte(QString::fromStdString(suite))}));
}

// Zero shows `juste` in green: the bar check passes "0" and the inventories pass "Juste". Any
// other gap shows the text `signe` gives for it in the alert tone.
PtrElement badgeEcart(std::int64_t ecart, const std::string& juste) {
    if (ecart == 0) return cree<patron::BadgePatron>(juste, patron::TonBadge::vert);
    return cree<patron::BadgePatron>(signe(ecart), patron::TonBadge::alerte);
}

const patron::Options& types() {
    static const patron::Options o{{"", "Tous"},
                                   {"entree", "Livraisons"},
                                   {"vente", "Ventes"},
                                   {"perte", "Pertes"},
                                   {"consommation", "Utilisé en cuisine"},
                                   {"sortie_bar", "Sorties vers le bar"},
                                   {"ajustement", "Ajustements d’inventaire"}};
    return o;
}

// ---- Movements -------------------------------------------------------------------------------------

PtrElement ligneMouvement(const Json& m) {
    // The second line always starts with the time elapsed since "le". The member and the note are
    // appended with " · " only when they are non-empty.
    std::string second = format::ilYa(lecture::texte(m, "le"));
    if (const std::string membre = lecture::texte(m, "membre"); !membre.empty()) second += " · " + membre;
    if (const std::string note = lecture::texte(m, "note"); !note.empty()) second += " · " + note;
    // Drives the colour: negative quantities are dark red, while zero and positive are green.
    const std::int64_t q = lecture::entierOu(m, "quantite");
    PtrElement titre = premiereLigne(lecture::texte(m, "produit"), " · " + lecture::texte(m, "type_libelle"));
    return cree<Rembourrage>(
        Marges{0, 8, 0, 8},
        rangee({cree<Etendu>(pile({titre, patron::texteAttenue(second, jetons::t(13))})), espace(12, 0),
                texte(signe(q), {.style = jetons::texte(jetons::t16, {.couleur = q < 0 ? P::rougeFonce : P::texteVert,
                                                                      .graisse = 800})})}));
}

// `depuis`, `jusqu` and `type` are the only inputs to the read path. Each change made through
// `modifier` rebuilds the card, which reads again under the new key.
class EtatMouvements : public StateDe<Mouvements> {
public:
    std::string depuis, jusqu, type;

    // Sets a seven-day window ending today. If today is the 10th, `decaler(j, -6)` gives the 4th,
    // so the range runs from the 4th to the 10th inclusive.
    void initialiser() override {
        const jours::Jour j = jours::aujourdhui();
        depuis = jours::isoDuJour(jours::decaler(j, -6));
        jusqu = jours::isoDuJour(j);
    }

    PtrElement construire(Contexte& ctx) override {
        // The same width test picks a single row of filters or a wrapping row, and stretches the
        // action on narrow screens (`actionEtiree = !large`).
        const bool large = jetons::estLarge(DonneesMedia::de(ctx).taille.largeur);
        std::string chemin = element().base + "/stock/mouvements?depuis=" + depuis + "&jusqu=" + jusqu;
        if (!type.empty()) chemin += "&type=" + type;
        Enfants filtres{cree<patron::ChampDate>("Du", depuis, m_occupation.sur([this] { return choisir(true); }), false,
                                                Cle("du")),
                        cree<patron::ChampDate>("Au", jusqu, m_occupation.sur([this] { return choisir(false); }), false,
                                                Cle("au")),
                        cree<patron::SelectionPatron>(patron::ChampsSelectionPatron{
                                                          .libelle = "Type",
                                                          .options = types(),
                                                          .valeur = type,
                                                          .onChanged = [g = garde(), this](const std::string& v) {
                                                              // The guard stops a late selection from touching a
                                                              // state that has already been disposed.
                                                              if (g) modifier([&] { type = v; });
                                                          },
                                                          .compacte = true},
                                                      Cle("type"))};
        PtrElement action = large ? PtrElement(rangee(std::move(filtres), 8, AlignementTransversal::centre,
                                                      AlignementPrincipal::debut, TailleAxePrincipal::min))
                                  : PtrElement(cree<RangeeRepliee>(8, std::move(filtres)));
        // Taken from `ctx` now because the row builder runs later without a context. Capturing the
        // pointer requires the container to outlive the lambda.
        Conteneur* conteneur = &PorteeEtat::de(ctx);
        // The key is the full path, so each distinct filter combination has its own read.
        PtrElement corps = controle::selonLecture({chemin, 0}, [conteneur, chemin](const Json& v) -> PtrElement {
            // Each row built as it scrolls into view, from the read held for it.
            const std::shared_ptr<const Json> tenue = tenirLecture(*conteneur, {chemin, 0}, v);
            // The vector holds references into `*tenue`, so the row builder below also captures
            // `tenue` to keep that JSON alive as long as the references can be used.
            auto liste = std::make_shared<const std::vector<std::reference_wrapper<const Json>>>(
                lecture::objets(*tenue, "mouvements"));
            if (liste->empty()) return cree<patron::VidePatron>("Aucun mouvement sur la période");
            const int n = int(liste->size());
            // Rows are built per index on demand. The builder copies both shared pointers, so the
            // list outlives this call.
            return cree<patron::ListeSeparee>(n, [tenue, liste](int i) { return ligneMouvement((*liste)[size_t(i)]); });
        });
        return cree<patron::CartePatron>(
            patron::ChampsCartePatron{.titre = "Mouvements", .action = action, .contenu = corps, .actionEtiree = !large});
    }

private:
    // The guard is taken before the suspension, because the state may be gone when `choisirJour`
    // returns. No value means the picker was dismissed, and nothing changes.
    QCoro::Task<> choisir(bool premier) {
        const Garde g = garde();
        std::string valeur = premier ? depuis : jusqu;
        const std::optional<std::string> jour = co_await patron::choisirJour(contexte(), std::move(valeur));
        if (!g || !jour) co_return;
        // An empty choice resets the date to today, so both bounds always hold a date.
        const std::string choisi = jour->empty() ? jours::isoDuJour(jours::aujourdhui()) : *jour;
        // The conditional picks which member is assigned.
        modifier([&] { (premier ? depuis : jusqu) = choisi; });
    }

    // Built with this state as its owner. `sur` wraps the coroutines started from the date fields.
    Occupation m_occupation{*this};
};

// ---- Bar check ---------------------------------------------------------------------------------------

class EtatControleBar : public StateDe<ControleBar> {
public:
    // Empty until a day is chosen. The path then carries no `date_journee` parameter.
    std::string jour;

    PtrElement construire(Contexte&) override {
        std::string chemin = element().base + "/stock";
        if (!jour.empty()) chemin += "?date_journee=" + jour;
        // The cells are laid out row-major: four headers, then four cells per product, matching
        // `colonnes = 4`.
        PtrElement corps = controle::selonLecture({chemin, 0}, [](const Json& v) -> PtrElement {
            const auto liste = lecture::objets(v);
            if (liste.empty()) return cree<patron::VidePatron>("Aucune sortie vers le bar ce jour-là");
            Enfants cases{th("Produit"), th("Sorties"), th("Ventes"), th("Écart")};
            for (const Json& l : liste) {
                cases.push_back(cree<Rembourrage>(Marges{0, 8, 12, 8},
                                                  texte(lecture::texte(l, "produit"),
                                                        {.style = jetons::texte(jetons::t14, {.graisse = 800})})));
                cases.push_back(texte(std::to_string(lecture::entierOu(l, "sorties"))));
                cases.push_back(texte(std::to_string(lecture::entierOu(l, "ventes"))));
                // Right-aligned within its column. A zero gap shows "0" in green rather than the
                // word used by the inventories.
                cases.push_back(cree<Aligner>(Alignement::centreDroite(), badgeEcart(lecture::entierOu(l, "ecart"), "0"), 1.0));
            }
            // Columns 1 to 3 are the numeric ones (sorties, ventes, écart), so they align right.
            return cree<TableauDefilant>(ChampsTableau{.colonnes = 4, .aDroite = {1, 2, 3}, .cases = std::move(cases)},
                                         Cle("tableau-bar"));
        });
        return cree<patron::CartePatron>(patron::ChampsCartePatron{
            .titre = "Contrôle du bar",
            .action = cree<patron::ChampDate>("Journée", jour, m_occupation.sur([this] { return choisir(); }), false,
                                              Cle("journee")),
            .contenu = pile({patron::texteAttenue("Ce qui est sorti de la réserve vers le bar, comparé à ce qui a été vendu.", jetons::t(13)),
                             espace(0, 12), corps})});
    }

private:
    // Unlike the movements tab, an empty choice is stored as is. That clears `jour`, and the path
    // loses its date parameter again.
    QCoro::Task<> choisir() {
        const Garde g = garde();
        std::string valeur = jour;
        const std::optional<std::string> choisi = co_await patron::choisirJour(contexte(), std::move(valeur));
        if (g && choisi) modifier([&] { jour = *choisi; });
    }

    Occupation m_occupation{*this};
};

} // namespace

// ---- Inventories -------------------------------------------------------------------------------------

PtrElement Inventaires::construire(Contexte&) const {
    // The whole list is built at once in one card, unlike the movements tab, which builds rows
    // lazily.
    return controle::selonLecture({base + "/stock/inventaires", 0}, [](const Json& v) -> PtrElement {
        const auto liste = lecture::objets(v);
        if (liste.empty())
            return cree<patron::VidePatron>(
                "Aucun inventaire",
                "Le gérant compte un produit depuis l’appli de l’équipe : menu « Stock », bouton « Inventaire ».");
        Enfants lignes;
        for (const Json& i : liste) {
            // `ecart` is a count of units. `valeur_ecart` is passed to `format::montant`, and its
            // line is shown only when it is non-zero.
            const std::int64_t ecart = lecture::entierOu(i, "ecart");
            const std::int64_t valeur = lecture::entierOu(i, "valeur_ecart");
            // Not a one-element list then push_back: GCC 12 at -O3 reports that push_back out of bounds.
            Enfants droite;
            droite.push_back(badgeEcart(ecart, "Juste"));
            if (valeur != 0) droite.push_back(patron::texteAttenue(format::montant(valeur), jetons::t(13)));
            std::string second = format::ilYa(lecture::texte(i, "le"));
            // Appended unconditionally, unlike the movements row, so an absent member still adds
            // the separator.
            second += " · " + lecture::texte(i, "membre");
            lignes.push_back(cree<Rembourrage>(
                Marges{0, 8, 0, 8},
                rangee({cree<Etendu>(pile(
                            {premiereLigne(lecture::texte(i, "produit"),
                                           " : " + std::to_string(lecture::entierOu(i, "compte")) + " compté(s) pour " +
                                               std::to_string(lecture::entierOu(i, "theorique")) + " attendu(s)"),
                             patron::texteAttenue(second, jetons::t(13))})),
                        espace(12, 0),
                        colonne(std::move(droite), 2, AlignementTransversal::fin, AlignementPrincipal::debut,
                                TailleAxePrincipal::min)})));
        }
        return cree<patron::CartePatron>(
            patron::ChampsCartePatron{.titre = "Inventaires", .contenu = cree<patron::ListeSeparee>(std::move(lignes))});
    });
}

// Each call returns a fresh state that starts with no filters and sets its dates in `initialiser`.
std::unique_ptr<State> Mouvements::creerEtat() const {
    return std::make_unique<EtatMouvements>();
}

// The new state starts with `jour` empty, so the first read carries no `date_journee`.
std::unique_ptr<State> ControleBar::creerEtat() const {
    return std::make_unique<EtatControleBar>();
}

} // namespace stock
