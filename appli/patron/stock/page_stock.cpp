/*
 * Builds the owner's stock page: a tab bar whose first tab lists the venue's products and whose
 * other three tabs hand the base path to their own elements. The products tab shows what the read
 * of base + "/stock/produits" holds: three summary figures, alerts for products to reorder, and a
 * table whose rows are built only as they come into view. Column widths come from measuring the
 * row texts, not from built cells, and are kept per read. Editing opens a sheet holding a
 * FicheProduit, which writes the product, asks for that same read to be reread, and closes with
 * true; the tab then rereads it as well.
 */
#include "patron/stock/page_stock.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/montants.h"
#include "patron/ecriture_patron.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "patron/page_onglets.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/mesure_textes.h"
#include "ui/occupation.h"
#include "ui/opacite.h"
#include "ui/rangees.h"
#include "ui/tableau.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/texte.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/navigation/route.h"
#include "moteur/saisie/controleur.h"

#include <QString>

using namespace moteur;
namespace P = CouleursPatron;

namespace stock {
namespace {


using patron::espace;
using patron::pile;

// Accepts only a trimmed run of 1 to 18 decimal digits, so std::stoll cannot overflow, since 18
// nines stay below the 64-bit limit. " 12 " gives 12, while "", "-3", "1 2" or a 19-digit run give
// nullopt.
std::optional<std::int64_t> nombre(const std::string& texte) {
    const std::string t = format::rogne(texte);
    if (t.empty() || t.size() > 18 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(t);
}

// Key and label pairs, built once and kept for the program's life; their order is the order
// offered by the category selection.
const patron::Options& categories() {
    static const patron::Options o{
        {"boisson", "Boisson"}, {"cuisine", "Cuisine (ingrédient)"}, {"autre", "Autre (emballages, gaz…)"}};
    return o;
}

// Linear search over the three categories; an unknown or empty key gives an empty label, which
// leaves a product's detail line with no category.
std::string libelleCategorie(const std::string& cle) {
    for (const auto& [k, v] : categories())
        if (k == cle) return v;
    return {};
}

// The styles of the products table's texts, shared by the cells and their measure.
StyleTexte styleTh() {
    return jetons::texte(jetons::t(13), {.couleur = P::attenue, .graisse = 800});
}
StyleTexte styleGras() {
    return jetons::texte(jetons::t14, {.graisse = 800});
}
StyleTexte styleAttenue() {
    return jetons::texteEn(jetons::t(13), P::attenue);
}
// Shared by the cells and by mesuresProduits, so the measured widths match the texts that are
// actually drawn.
const char* const aucunPlat = "Aucun plat lié";
const char* const libelleModifier = "Modifier";

} // namespace

std::string signe(std::int64_t n) {
    return n >= 1 ? "+" + std::to_string(n) : std::to_string(n);
}

PtrElement th(const std::string& t, double droite) {
    return cree<Rembourrage>(Marges{0, 8, droite, 8}, texte(t, {.style = styleTh()}));
}

// ---- Product sheet -------------------------------------------------------------------------------

namespace {

// The sheet's state: the four controllers hold the typed texts, while the category and the
// tracking switch live in plain fields that are changed through modifier so the sheet is rebuilt.
class EtatFicheProduit : public StateDe<FicheProduit> {
public:
    ControleurTexte nom, unite, seuil, prix;
    std::string categorie = "boisson";
    bool actif = true;

    // Fills the fields once from the product JSON; the threshold falls back to what entierOu
    // gives, and the purchase price is filled only when the product has one.
    void initialiser() override {
        const Json& p = element().produit;
        nom.definirTexte(lecture::texte(p, "nom"));
        // A product without a unit (a new one too) starts on "bouteille".
        const std::string u = lecture::texte(p, "unite");
        unite.definirTexte(u.empty() ? std::string("bouteille") : u);
        const std::string c = lecture::texte(p, "categorie");
        if (!c.empty()) categorie = c;
        seuil.definirTexte(std::to_string(lecture::entierOu(p, "seuil_alerte")));
        if (const auto prixAchat = lecture::entier(p, "prix_achat")) prix.definirTexte(std::to_string(*prixAchat));
        const Json* a = lecture::membre(p, "actif");
        // Only an "actif" member that is exactly JSON false turns tracking off; a missing member
        // or any other value leaves it on.
        actif = !(a && *a == Json(false));
    }

    PtrElement construire(Contexte& ctx) override {
        const bool large = jetons::estLarge(DonneesMedia::de(ctx).taille.largeur);
        // Rebuilds on every keystroke in the name so the save button follows whether a name has
        // been typed; the guard skips the rebuild once the state is gone.
        auto reconstruire = [g = garde(), this](const std::string&) {
            if (g) modifier();
        };
        Enfants autres{
            cree<Champ>(ChampsChamp{.libelle = "Unité", .controleur = &unite, .indication = "bouteille, kg, sachet…",
                                    .longueurMax = 20},
                        Cle("unite")),
            cree<patron::SelectionPatron>(patron::ChampsSelectionPatron{
                                              .libelle = "Catégorie",
                                              .options = categories(),
                                              .valeur = categorie,
                                              .onChanged = [g = garde(), this](const std::string& v) {
                                                  if (g) modifier([&] { categorie = v; });
                                              }},
                                          Cle("categorie")),
            cree<Champ>(ChampsChamp{.libelle = "Prévenir à partir de", .controleur = &seuil, .aide = "0 : jamais",
                                    .chiffres = true},
                        Cle("seuil")),
            cree<Champ>(ChampsChamp{.libelle = "Prix d’achat d’une unité (F)",
                                    .controleur = &prix,
                                    .aide = "Facultatif, pour la valeur du stock.",
                                    .chiffres = true},
                        Cle("prix-achat"))};
        Enfants lignes{cree<Champ>(ChampsChamp{.libelle = "Nom",
                                               .controleur = &nom,
                                               .indication = "Flag 65 cl",
                                               .longueurMax = 80,
                                               .onChange = reconstruire},
                                   Cle("nom"))};
        // On a wide screen the four other fields sit in a two-column grid with a gap of 12;
        // otherwise they are stacked under the name.
        if (large)
            lignes.push_back(cree<Grille>(2, 12, std::move(autres)));
        else
            for (auto& e : autres)
                lignes.push_back(std::move(e));
        // The tracking switch exists only for an existing product, and only then is "actif" sent
        // when saving.
        if (!element().produit.is_null())
            lignes.push_back(cree<patron::Interrupteur>(
                patron::ChampsInterrupteur{.libelle = "Suivi",
                                           .aide = "Désactivez pour retirer le produit.",
                                           .valeur = actif,
                                           .onChanged = [g = garde(), this](bool v) {
                                               if (g) modifier([&] { actif = v; });
                                           }},
                Cle("suivi")));
        // Saving needs a non-blank trimmed name and no save already running; otherwise the button
        // gets no tap handler.
        const bool peut = !format::rogne(nom.texte()).empty() && !m_occupation.active();
        lignes.push_back(cree<Aligner>(
            Alignement::centreDroite(),
            rangee({cree<Bouton>(ChampsBouton{.libelle = "Annuler",
                                              .variante = Variante::secondaire,
                                              .hauteur = 44,
                                              .tailleTexte = jetons::tBouton,
                                              .onTap = [this] {
                                                  // Closes the sheet's route without a result, so the
                                                  // caller's awaited value carries no true and nothing
                                                  // is reread.
                                                  if (auto* r = Route::de(contexte())) r->fermer();
                                              }},
                                 Cle("annuler")),
                    espace(8, 0),
                    cree<Bouton>(ChampsBouton{.libelle = "Enregistrer",
                                              .hauteur = 44,
                                              .tailleTexte = jetons::tBouton,
                                              .onTap = peut ? m_occupation.sur([this] { return enregistrer(); }) : nullptr},
                                 Cle("enregistrer"))},
                   0, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min)));
        return pile(std::move(lignes), 12);
    }

private:
    // Builds the request body from the fields; for an existing product it switches to PATCH on the
    // product's own path and adds "actif". relire names the products read, so the list is read
    // again after the write. The sheet closes with true only if this state still exists and the
    // write gave a response.
    QCoro::Task<> enregistrer() {
        const Garde g = garde();
        Json corps = Json::object();
        corps["nom"] = format::rogne(nom.texte());
        // A blank unit is saved as "unité", even though a new sheet starts its field on
        // "bouteille".
        corps["unite"] = format::rogne(unite.texte()).empty() ? std::string("unité") : format::rogne(unite.texte());
        corps["categorie"] = categorie;
        // A threshold that is empty or not a plain digit run is saved as 0, which the threshold
        // field's help text shows as "jamais".
        corps["seuil_alerte"] = nombre(seuil.texte()).value_or(0);
        const auto prixAchat = nombre(prix.texte());
        // An empty or non-numeric price is sent as JSON null rather than left out of the body.
        corps["prix_achat"] = prixAchat ? Json(*prixAchat) : Json();
        EcriturePatron e{.corps = std::move(corps), .succes = std::string("Produit enregistré.")};
        const FicheProduit& f = element();
        e.chemin = f.base + "/stock/produits";
        if (!f.produit.is_null()) {
            e.methode = "PATCH";
            // The id goes through chemins::segment before it is appended as one path segment.
            e.chemin += "/" + chemins::segment(lecture::texte(f.produit, "id"));
            (*e.corps)["actif"] = actif;
        }
        e.relire = {{f.base + "/stock/produits", 0}};
        Conteneur& conteneur = PorteeEtat::de(contexte());
        const std::optional<Json> reponse = co_await ecrirePatron(conteneur, std::move(e));
        if (g && reponse) patron::fermerFeuille<bool>(contexte(), true);
    }

    // Tied to this state; sur wraps the save task, so active() stays true while the task runs and
    // the button stays without a handler.
    Occupation m_occupation{*this};
};

// ---- Products tab ----------------------------------------------------------------------------------

// What a product's row shows, found once for both its cells and their measure.
struct TextesProduit {
    double opacite = 1.0; // a retired product is greyed
    // Each text is the one shown in its cell; plats and inventaire stay empty on a narrow screen.
    std::string nom, detail, niveau, unite, seuil, plats, inventaire;
    bool alerte = false;
};

// Gathers everything a row shows. For example, with "au_bar" 3 and the category "boisson" the
// detail reads "Boisson · 3 au bar", and a threshold of 0 shows "–". A narrow screen returns
// before the dishes and the last count are computed.
TextesProduit textesProduit(const Json& produit, bool large) {
    TextesProduit t;
    // Half opacity only when "actif" is present and exactly false, the same rule the sheet uses.
    t.opacite = lecture::membre(produit, "actif") && produit["actif"] == Json(false) ? 0.5 : 1.0;
    t.nom = lecture::texte(produit, "nom");
    t.detail = libelleCategorie(lecture::texte(produit, "categorie"));
    const std::int64_t auBar = lecture::entierOu(produit, "au_bar");
    if (auBar >= 1) t.detail += " · " + std::to_string(auBar) + " au bar";
    t.niveau = std::to_string(lecture::entierOu(produit, "niveau"));
    t.alerte = lecture::vrai(produit, "alerte");
    t.unite = lecture::texte(produit, "unite");
    const std::int64_t seuil = lecture::entierOu(produit, "seuil_alerte");
    t.seuil = seuil >= 1 ? std::to_string(seuil) : "–";
    if (!large) return t;
    for (const Json& plat : lecture::objets(produit, "plats")) {
        if (!t.plats.empty()) t.plats += ", ";
        t.plats += lecture::texte(plat, "nom");
        // A missing dish quantity counts as 1, and "(×q)" is added only from 2 on, which gives for
        // example "Frites, Menu (×2)".
        const std::int64_t q = lecture::entierOu(plat, "quantite_stock", 1);
        if (q >= 2) t.plats += " (×" + std::to_string(q) + ")";
    }
    const Json& dernier = lecture::objet(produit, "dernier_inventaire");
    t.inventaire = "Jamais";
    // "Jamais" stays unless the last count is a non-empty object; otherwise the text is its age
    // followed by the signed gap, such as "· écart +3" or "· écart -2".
    if (lecture::membre(produit, "dernier_inventaire") && dernier.is_object() && !dernier.empty())
        t.inventaire = format::ilYa(lecture::texte(dernier, "le")) + " · écart " + signe(lecture::entierOu(dernier, "ecart"));
    return t;
}


// Each pair is a header label and the extra pixels to its right. A narrow screen gets four
// columns, a wide one six; the last column has an empty label and holds the edit link.
std::vector<std::pair<std::string, double>> entetesProduits(bool large) {
    std::vector<std::pair<std::string, double>> e{{"Produit", 0}, {"En stock", 0}, {"Seuil", 16}};
    if (large) e.insert(e.end(), {{"Vendu par", 12}, {"Dernier inventaire", 0}});
    e.emplace_back("", 0);
    return e;
}

// The cells must come in the same order as entetesProduits, and mesuresProduits measures them by
// those same indices, so a change to any of these functions must be made in all three.
Enfants cellulesProduit(const Json& produit, bool large, const std::function<void(const Json&)>& editer) {
    const TextesProduit t = textesProduit(produit, large);
    // Every cell, the edit link included, gets the row's opacity, so a retired product is greyed
    // across the whole row.
    auto cellule = [o = t.opacite](PtrElement e) { return cree<::Opacite>(o, std::move(e)); };
    Enfants cases;
    Enfants nom{texte(t.nom, {.style = styleGras()})};
    if (!t.detail.empty()) nom.push_back(texte(t.detail, {.style = styleAttenue()}));
    // The 12 px right padding is the +12 that mesuresProduits adds to column 0.
    cases.push_back(cellule(cree<Rembourrage>(Marges{0, 8, 12, 8}, pile(std::move(nom)))));
    // A product on alert shows its level as an alert badge instead of bold text.
    PtrElement valeur = t.alerte ? PtrElement(cree<patron::BadgePatron>(t.niveau, patron::TonBadge::alerte))
                                 : texte(t.niveau, {.style = styleGras()});
    cases.push_back(cellule(rangee({valeur, espace(4, 0), texte(t.unite, {.style = styleAttenue()})}, 0,
                                   AlignementTransversal::centre, AlignementPrincipal::fin, TailleAxePrincipal::min)));
    // 12 px on the left and 16 px on the right, which is the +28 measured for column 2.
    cases.push_back(cellule(cree<Rembourrage>(Marges{12, 0, 16, 0}, texte(t.seuil))));
    if (large) {
        cases.push_back(cellule(cree<Rembourrage>(
            Marges{0, 0, 12, 0}, t.plats.empty() ? texte(aucunPlat, {.style = styleAttenue()}) : texte(t.plats))));
        cases.push_back(cellule(texte(t.inventaire)));
    }
    // The key carries the product id, so each row's link keeps its identity when rows move.
    cases.push_back(cellule(cree<patron::BoutonLien>(
        patron::ChampsBoutonLien{.libelle = libelleModifier, .onTap = [editer, produit] { editer(produit); }},
        Cle("modifier:" + lecture::texte(produit, "id")))));
    return cases;
}

// Each column's widths over the header and every product's cells, as the cells built by
// `cellulesProduit` would answer them, without building them: their texts measured, plus the fixed
// widths around them (paddings, the gap before the unit, the badge's and the link's sides).
kit::RenduTableau::Mesures mesuresProduits(const std::vector<const Json*>& produits, bool large, const StyleTexte& base) {
    MesureTextes mesure(base);
    const auto entetes = entetesProduits(large);
    const size_t n = entetes.size();
    // Two vectors with one entry per column, one for the minimum widths and one for the maximum
    // widths, both starting at 0.
    kit::RenduTableau::Mesures m{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    auto garder = [&m](size_t c, double min, double max) {
        m.min[c] = std::max(m.min[c], min);
        m.max[c] = std::max(m.max[c], max);
    };
    for (size_t c = 0; c < n; ++c) {
        const MesureTextes::Largeurs l = mesure(entetes[c].first, styleTh());
        garder(c, l.min + entetes[c].second, l.max + entetes[c].second);
    }
    // The link has the same width on every row, so it is measured once, and only for the last
    // column.
    const MesureTextes::Largeurs lien = patron::BoutonLien::largeurs(mesure, libelleModifier);
    garder(n - 1, lien.min, lien.max);
    for (const Json* p : produits) {
        const TextesProduit t = textesProduit(*p, large);
        MesureTextes::Largeurs nom = mesure(t.nom, styleGras());
        // The name and the detail are stacked, so the column needs the wider of the two.
        if (!t.detail.empty()) {
            const MesureTextes::Largeurs d = mesure(t.detail, styleAttenue());
            nom = {std::max(nom.min, d.min), std::max(nom.max, d.max)};
        }
        garder(0, nom.min + 12, nom.max + 12);
        const MesureTextes::Largeurs valeur =
            t.alerte ? patron::BadgePatron::largeurs(mesure, t.niveau) : mesure(t.niveau, styleGras());
        const MesureTextes::Largeurs unite = mesure(t.unite, styleAttenue());
        // The level or badge, the 4 px gap and the unit sit on one line, so their widths add up.
        garder(1, valeur.min + 4 + unite.min, valeur.max + 4 + unite.max);
        const MesureTextes::Largeurs seuil = mesure(t.seuil);
        garder(2, seuil.min + 28, seuil.max + 28);
        if (large) {
            const MesureTextes::Largeurs plats = t.plats.empty() ? mesure(aucunPlat, styleAttenue()) : mesure(t.plats);
            garder(3, plats.min + 12, plats.max + 12);
            const MesureTextes::Largeurs inventaire = mesure(t.inventaire);
            // The last-count cell has no padding, so its text width is the whole width.
            garder(4, inventaire.min, inventaire.max);
        }
    }
    return m;
}

// The products tab: it builds from the products read and keeps the container it read from, which
// editer uses to ask for a reread.
class EtatProduits : public StateDe<Produits> {
public:
    // When true, retired products are listed and counted in the stock value.
    bool retires = false;

    PtrElement construire(Contexte& ctx) override {
        const bool large = jetons::estLarge(DonneesMedia::de(ctx).taille.largeur);
        // Refreshed on every build because editer's task and the reread use it after the build has
        // ended.
        m_conteneur = &PorteeEtat::de(ctx);
        return controle::selonLecture(cle(), [this, large](const Json& v) { return corps(v, large); });
    }

private:
    CleLecture cle() const { return {element().base + "/stock/produits", 0}; }

    PtrElement corps(const Json& valeur, bool large) {
        // A read that is not an array throws instead of building a body.
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        // The read held by the rows built later, as they scroll into view.
        const std::shared_ptr<const Json> tenue = tenirLecture(*m_conteneur, cle(), valeur);
        auto listes = std::make_shared<std::vector<const Json*>>();
        std::vector<const Json*> aCommander;
        // Counts every active product, including when retired ones are hidden; the "À commander"
        // list takes only active products with an alert.
        int suivis = 0;
        std::optional<std::int64_t> somme = 0; // nothing once it leaves the 64-bit range
        for (const Json& p : lecture::objets(*tenue)) {
            const bool actif = lecture::vrai(p, "actif");
            if (actif) ++suivis;
            // A hidden retired product neither gets a row nor adds to the stock value.
            if (!retires && !actif) continue;
            listes->push_back(&p);
            somme = montants::somme(somme, lecture::entierOu(p, "valeur"));
            if (actif && lecture::vrai(p, "alerte")) aCommander.push_back(&p);
        }
        const auto n = static_cast<std::int64_t>(aCommander.size());
        Enfants lignes{cree<Grille>(
            large ? 3 : 2, 12,
            Enfants{cree<patron::Chiffre>(std::to_string(suivis), "Produits suivis"),
                    cree<patron::Chiffre>(std::to_string(n), "À commander",
                                          n != 0 ? std::optional<QColor>(P::rouge) : std::nullopt),
                    cree<patron::Chiffre>(!somme ? "—" : *somme < 1 ? "–" : format::montant(somme), "Valeur du stock (prix d’achat)")},
            true)};
        if (!somme)
            lignes.push_back(cree<patron::AlertePatron>(
                patron::ChampsAlertePatron{.texte = "Valeur du stock trop grande pour être comptée : vérifiez les prix d’achat.",
                                           .ton = patron::TonAlerte::alerte},
                Cle("valeur-illisible")));
        if (!aCommander.empty()) {
            std::string t = "À commander : ";
            // Gives for example "À commander : Flag 65 cl (2), Gaz (0)." with each product's
            // current level in parentheses.
            for (size_t i = 0; i < aCommander.size(); ++i)
                t += (i ? ", " : "") + lecture::texte(*aCommander[i], "nom") + " (" +
                     std::to_string(lecture::entierOu(*aCommander[i], "niveau")) + ")";
            lignes.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{.texte = t + ".", .ton = patron::TonAlerte::alerte},
                                                        Cle("a-commander")));
        }
        // An empty list, which includes the case where every product is retired and hidden, shows
        // the empty-state message instead of the table.
        PtrElement contenu =
            listes->empty() ? PtrElement(cree<patron::VidePatron>(
                                  "Aucun produit suivi",
                                  "Ajoutez vos boissons, puis liez chaque plat de la carte à son produit pour que les ventes le décomptent."))
                            : tableau(tenue, std::move(listes), large);
        lignes.push_back(cree<patron::CartePatron>(patron::ChampsCartePatron{
            .titre = "Produits",
            .action = cree<Bouton>(ChampsBouton{.libelle = "Ajouter un produit",
                                                .hauteur = 44,
                                                .tailleTexte = jetons::tBouton,
                                                .onTap = m_occupation.active() ? nullptr
                                                                               : std::function<void()>([this] { editer(Json()); })},
                                   Cle("ajouter-produit")),
            .contenu = pile({contenu, espace(0, 12),
                             cree<patron::Interrupteur>(patron::ChampsInterrupteur{
                                                            .libelle = "Afficher les produits retirés",
                                                            .valeur = retires,
                                                            .onChanged = [g = garde(), this](bool v) {
                                                                if (g) modifier([&] { retires = v; });
                                                            }},
                                                        Cle("retires"))})}));
        lignes.push_back(patron::texteAttenue("Pour qu’une vente décompte le stock, ouvrez le plat dans la carte et choisissez son produit "
                              "(par exemple « Flag 65 cl », 1 par portion).", jetons::t(13)));
        return pile(std::move(lignes), 16);
    }

    // The table of `produits` (pointers into `tenue`): only the rows in view are built.
    PtrElement tableau(std::shared_ptr<const Json> tenue, std::shared_ptr<const std::vector<const Json*>> produits,
                       bool large) {
        Enfants entete;
        for (const auto& [t, droite] : entetesProduits(large))
            entete.push_back(th(t, droite));
        const int colonnes = int(entete.size());
        return cree<TableauParesseux>(
            ChampsTableauParesseux{
                .colonnes = colonnes,
                .aDroite = {1, 2, colonnes - 1},
                .entete = std::move(entete),
                .lignes = int(produits->size()),
                .ligne = [this, produits, large](int i) {
                    return cellulesProduit(*(*produits)[size_t(i)], large, [this](const Json& p) { editer(p); });
                },
                .cleLigne = [produits](int i) { return Cle("produit:" + lecture::texte(*(*produits)[size_t(i)], "id")); },
                .mesures = [this, tenue, produits, large, r = retires](Contexte& ctx) {
                    return mesures(tenue, *produits, large, r, StyleTexteDefaut::de(ctx));
                }},
            Cle("tableau-produits"));
    }

    // The columns' widths over every listed product, measured once per read (and width class,
    // filter and text style): a scroll, a rebuild or the page opened again over the same read
    // costs no measure. Kept for the last table measured, for as long as its read lives.
    static kit::RenduTableau::Mesures mesures(const std::shared_ptr<const Json>& tenue, const std::vector<const Json*>& produits,
                                              bool large, bool avecRetires, const StyleTexte& base) {
        // One cache shared by every products tab; a new read, a change of width class, a change of
        // filter or a change of text style replaces it.
        static MesuresRetenues retenues;
        const std::shared_ptr<const Json> lecture = retenues.lecture.lock();
        if (!lecture || lecture != tenue || retenues.large != large || retenues.retires != avecRetires || retenues.base != base)
            retenues = MesuresRetenues{tenue, large, avecRetires, base, mesuresProduits(produits, large, base)};
        return retenues.mesures;
    }

    // A product, or null for a new one.
    void editer(Json produit) {
        m_occupation.lancer([this, produit = std::move(produit)]() -> moteur::TacheLiee {
            const Garde g = garde();
            const std::string base = element().base;
            // A new product's sheet is titled "Nouveau produit"; an existing one takes the
            // product's name.
            std::string titre = produit.is_null() ? std::string("Nouveau produit") : lecture::texte(produit, "nom");
            std::optional<std::string> description = "Un produit retiré reste dans l’historique.";
            patron::ContenuFeuille contenu = [base, produit](Contexte&) -> PtrElement {
                return cree<FicheProduit>(base, produit);
            };
            const std::optional<bool> r =
                co_await patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre), std::move(description));
            if (g && r.value_or(false) && m_conteneur) relirePatron(*m_conteneur, cle());
        });
    }

    struct MesuresRetenues {
        std::weak_ptr<const Json> lecture; // alive: no other read can be at its address
        bool large = false, retires = false;
        StyleTexte base;
        kit::RenduTableau::Mesures mesures;
    };

    Occupation m_occupation{*this};
    Conteneur* m_conteneur = nullptr;
};

// ---- The page ------------------------------------------------------------------------------------

class EtatPageStock : public StateDe<PageStock> {
public:
    // Tabs 1 to 3 map to movements, inventories and the bar check; index 0 and any other value
    // fall back to the products tab.
    PtrElement construire(Contexte&) override {
        return cree<patron::PageOnglets>(patron::ChampsPageOnglets{
            .titre = "Stock",
            .sousTitre = "Livraisons, ventes, pertes et inventaires. Les saisies se font dans l’appli de "
                         "l’équipe (menu « Stock »).",
            .onglets = {"Produits", "Mouvements", "Inventaires", "Contrôle du bar"},
            .cleOnglets = "onglets-stock",
            .pilules = true,
            .corps = [](int onglet, const std::string& base) -> PtrElement {
                switch (onglet) {
                case 1:
                    return cree<Mouvements>(base, Cle("onglet-mouvements"));
                case 2:
                    return cree<Inventaires>(base, Cle("onglet-inventaires"));
                case 3:
                    return cree<ControleBar>(base, Cle("onglet-bar"));
                default:
                    return cree<Produits>(base, Cle("onglet-produits"));
                }
            }});
    }
};

} // namespace

std::unique_ptr<State> FicheProduit::creerEtat() const {
    return std::make_unique<EtatFicheProduit>();
}

std::unique_ptr<State> Produits::creerEtat() const {
    return std::make_unique<EtatProduits>();
}

} // namespace stock

std::unique_ptr<State> PageStock::creerEtat() const {
    return std::make_unique<stock::EtatPageStock>();
}
