/*
 * Shows the owner's dishes with their margin, and opens a sheet where a dish's recipe is entered
 * from the stock products. EtatMarges reads `<base>/marges` and builds one tappable row per dish;
 * a tap opens a sheet holding a FicheRecette for that dish id. EtatFicheRecette reads the stock
 * products and the dish recipe, fills one text controller per product, and on save PUTs the
 * quantities of 1 and more to the recipe path. A successful save closes the sheet with true, and
 * only that makes EtatMarges re-read its list; a sheet closed any other way leaves the list as it
 * was.
 */
#include "patron/achats/page_achats.h"

#include "etat/annonces.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "patron/achats/pieces_achats.h"
#include "patron/ecriture_patron.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "patron/offres/page_offres.h"
#include "theme/jetons.h"
#include "ui/occupation.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"

#include <memory>

using namespace moteur;

namespace achats {

// Thresholds are inclusive: 50 and above give vert, 49 down to 30 give attente, 29 and any
// negative rate give alerte.
TonMarge tonMarge(std::int64_t taux) {
    return taux >= 50 ? TonMarge::vert : taux >= 30 ? TonMarge::attente : TonMarge::alerte;
}

namespace {

// Margin list tab; its state container is taken in construire and used by recette to re-read the
// list once the sheet closes.
class EtatMarges : public StateDe<MargesPlats> {
public:
    PtrElement construire(Contexte& ctx) override {
        // Taken on every build, so it is set before any row can be tapped; recette still checks it
        // against null.
        m_conteneur = &PorteeEtat::de(ctx);
        return controle::selonLecture(cle(), [this](const Json& v) { return corps(v); });
    }

private:
    // The same key serves the read in construire and the re-read in recette; a different key in
    // either place would leave this list unrefreshed after a save.
    CleLecture cle() const { return {element().base + "/marges", 0}; }

    PtrElement corps(const Json& valeur) {
        // A non-array answer throws instead of drawing an empty list; an array from which
        // lecture::objets yields nothing shows the empty-card message.
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        Enfants lignes;
        for (const Json& e : lecture::objets(valeur)) lignes.push_back(ligne(e));
        if (lignes.empty()) return cree<patron::VidePatron>("La carte est vide");
        // Rows keep the order of the server's array: nothing here sorts them, so the title relies
        // on that order.
        return cree<patron::CartePatron>(patron::ChampsCartePatron{.titre = "Du moins rentable au plus rentable",
                                                                   .contenu = cree<patron::ListeSeparee>(std::move(lignes))});
    }

    PtrElement ligne(const Json& e) {
        const std::string id = lecture::texte(e, "id");
        // Example: categorie "Plats", prix 1200, cout 450 gives "Plats · vendu " with the
        // formatted 1200, then " · coûte " with the formatted 450; a missing prix shows as 0 and a
        // missing cout drops its part.
        std::string detail = lecture::texte(e, "categorie") + " · vendu " + format::montant(lecture::entier(e, "prix").value_or(0));
        if (const auto c = lecture::entier(e, "cout")) detail += " · coûte " + format::montant(*c);
        PtrElement badge;
        // With taux 42 and marge 500 the badge shows the formatted 500 then " · 42 %" in the
        // attente tone; without taux the dish has no computed rate and gets the grey "Pas de
        // recette".
        if (const auto taux = lecture::entier(e, "taux")) {
            const TonMarge t = tonMarge(*taux);
            badge = cree<patron::BadgePatron>(format::montant(lecture::entier(e, "marge").value_or(0)) + " · " +
                                                  std::to_string(*taux) + " %",
                                              t == TonMarge::vert      ? patron::TonBadge::vert
                                              : t == TonMarge::attente ? patron::TonBadge::attente
                                                                       : patron::TonBadge::alerte,
                                              Cle("taux:" + id));
        } else {
            badge = cree<patron::BadgePatron>("Pas de recette", patron::TonBadge::gris, Cle("taux:" + id));
        }
        // The tap handler captures this copy, so it holds its own row rather than a reference into
        // the read value.
        Json entree = e;
        // The keys built from the dish id keep each row and its badge tied to that dish when the
        // list is rebuilt.
        return cree<Rembourrage>(
            Marges{0, 0, 0, 0},
            Semantique::bouton(
                {}, tape(cree<Rembourrage>(
                             Marges{0, 8, 0, 8},
                             rangee({cree<Etendu>(pile({patron::texteGras(lecture::texte(e, "nom")), gris(detail, 13)})),
                                     espace(8, 0), badge},
                                    0, AlignementTransversal::centre)),
                         m_occupation.sur([this, entree]() -> QCoro::Task<> { return recette(entree); }))),
            Cle("marge:" + id));
    }

    // The row arrives by value because this runs after the tap has returned; the guard is checked
    // after the await since the tab may be gone by the time the sheet closes.
    QCoro::Task<> recette(Json entree) {
        const Garde g = garde();
        const std::string base = element().base, id = lecture::texte(entree, "id");
        // The sheet content captures copies of base and the dish id, so it does not depend on this
        // state.
        patron::ContenuFeuille contenu = [base, id](Contexte&) -> PtrElement { return cree<FicheRecette>(base, id); };
        std::string titre = "Recette";
        std::optional<std::string> description =
            lecture::texte(entree, "nom") + " · vendu " + format::montant(lecture::entier(entree, "prix").value_or(0));
        const std::optional<bool> r =
            co_await patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre), std::move(description));
        // Re-reads only if this state still exists, the sheet answered true (FicheRecette does so
        // after a save) and the container was taken; a dismissed sheet gives nullopt, counted as
        // false.
        if (g && r.value_or(false) && m_conteneur) relirePatron(*m_conteneur, cle());
    }

    Occupation m_occupation{*this};
    // Set in construire; null only before the first build.
    Conteneur* m_conteneur = nullptr;
};

// Recipe sheet of one dish: one quantity box per stock product, filled once from the saved recipe.
class EtatFicheRecette : public StateDe<FicheRecette> {
public:
    PtrElement construire(Contexte&) override {
        // Both reads are watched through s, so this builder runs again when either value changes.
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const FicheRecette& f = element();
            const CleLecture cleProduits{f.base + "/stock/produits", 0};
            // The dish id goes through chemins::segment before entering the path; enregistrer
            // builds the same path the same way.
            const CleLecture cleRecette{f.base + "/plats/" + chemins::segment(f.plat) + "/recette", 0};
            // If either read failed, its error element replaces the form.
            if (PtrElement echec = controle::echecDesLectures(ctx, s, {cleProduits, cleRecette})) return echec;
            const Json* produits = s.surveiller(lecturePatronProvider(cleProduits)).donnee();
            const Json* recette = s.surveiller(lecturePatronProvider(cleRecette)).donnee();
            // Until both values exist, and while the recipe is not an object, only a loading line
            // is shown.
            if (!recette || !recette->is_object() || !produits) return gris("Chargement…");
            // Filling happens only once, so a later rebuild, such as after the recipe is re-read,
            // does not overwrite what the owner typed.
            if (!m_rempli) {
                m_rempli = true;
                for (const Json& i : lecture::objets(*recette, "ingredients")) {
                    const std::string produit = lecture::texte(i, "produit");
                    // Ingredients without a product are skipped, and for a product listed twice
                    // the first quantity wins.
                    if (produit.empty() || m_quantites.contient(produit)) continue;
                    const auto q = lecture::entier(i, "quantite");
                    // A missing quantity leaves the box empty rather than writing 0; the
                    // controller is still created, so the product keeps its place in ordre.
                    m_quantites[produit].definirTexte(q ? std::to_string(*q) : std::string());
                }
            }
            return formulaire(*recette, *produits);
        });
    }

private:
    // The summary line appears only when the recipe carries a cost; the margin part is added when
    // marge exists, with the rate defaulting to 0.
    PtrElement formulaire(const Json& recette, const Json& produits) {
        Enfants lignes;
        if (const auto c = lecture::entier(recette, "cout")) {
            std::string t = "Coûte " + format::montant(*c);
            if (const auto m = lecture::entier(recette, "marge"))
                t += " · marge " + format::montant(*m) + " (" + std::to_string(lecture::entier(recette, "taux").value_or(0)) + " %)";
            lignes.push_back(patron::texteGras(t));
            lignes.push_back(espace(0, 12));
        }
        lignes.push_back(titreChamp("Ce que le plat consomme"));
        Enfants rangs;
        for (const Json& p : lecture::objets(produits)) {
            // Products that lecture::faux reports as not active get no row; for the others,
            // m_quantites[id] creates an empty controller when the recipe did not mention the
            // product.
            if (lecture::faux(p, "actif")) continue;
            const std::string id = lecture::texte(p, "id");
            rangs.push_back(rangee({cree<Etendu>(texte(nomProduit(p))), espace(12, 0),
                                    boite(m_quantites[id], "0", 96, Cle("quantite:" + id),
                                          "Quantité de " + lecture::texte(p, "nom"))},
                                   0, AlignementTransversal::centre));
        }
        if (rangs.empty()) {
            lignes.push_back(gris("Aucun produit de stock. Ajoutez-les dans « Stock », avec leur prix d’achat."));
        } else {
            lignes.push_back(pile(std::move(rangs), 8));
            lignes.push_back(espace(0, 8));
            lignes.push_back(gris("Vide ou 0 : le plat n’en consomme pas.", 13));
        }
        lignes.push_back(espace(0, 16));
        lignes.push_back(principal("Enregistrer la recette",
                                   m_occupation.active() ? nullptr
                                                         : m_occupation.sur([this]() -> QCoro::Task<> { return enregistrer(); }),
                                   Cle("enregistrer-recette")));
        return pile(std::move(lignes));
    }

    // Example: boxes "200", "0" and "" give one ingredient with quantite 200; text nombre cannot
    // read is dropped too. Every controller in m_quantites is considered, in creation order:
    // recipe ingredients first, then products in list order, including recipe products that have
    // no row in the form.
    QCoro::Task<> enregistrer() {
        const Garde g = garde();
        Json ingredients = Json::array();
        for (const std::string& produit : m_quantites.ordre())
            if (const auto q = nombre(m_quantites[produit].texte()); q && *q >= 1)
                ingredients.push_back({{"produit", produit}, {"quantite", *q}});
        const FicheRecette& f = element();
        const std::string chemin = f.base + "/plats/" + chemins::segment(f.plat) + "/recette";
        // relire names the recipe key that the sheet's builder reads.
        EcriturePatron ecriture{.methode = "PUT",
                                                       .chemin = chemin,
                                                       .corps = Json{{"ingredients", std::move(ingredients)}},
                                                       .succes = std::string("Recette enregistrée."),
                                                       .relire = {CleLecture{chemin, 0}}};
        const std::optional<Json> r =co_await ecrirePatron(PorteeEtat::de(contexte()), std::move(ecriture));
        // Closes with true only when the write returned a value and this state still exists; that
        // true is what makes the margin list re-read.
        if (g && r) patron::fermerFeuille<bool>(contexte(), true);
    }

    Controleurs m_quantites;
    bool m_rempli = false;
    Occupation m_occupation{*this};
};

} // namespace

std::unique_ptr<State> MargesPlats::creerEtat() const {
    return std::make_unique<EtatMarges>();
}
std::unique_ptr<State> FicheRecette::creerEtat() const {
    return std::make_unique<EtatFicheRecette>();
}

} // namespace achats
