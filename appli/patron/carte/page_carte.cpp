/*
 * Builds the owner's menu page and the sheet that creates a category. The page watches the open
 * venue and its categories read, then shows a header with actions, a search field and one card per
 * category with its dish rows. Writes such as the sold-out switch and category removal go through
 * `ecrirePatron` under the page's busy flag and fetch the list again after a success. Sheets
 * (import, new category, dish editor) open under the same flag and trigger a reload when they
 * close with true. `filtrerCarte` selects what the search shows, and `motsCarte` picks the wording
 * for restaurant or shop mode.
 */
#include "patron/carte/page_carte.h"

#include "etat/patron.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "patron/carte/fiche_plat.h"
#include "patron/carte/remplir_carte.h"
#include "patron/ecriture_patron.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QString>

#include <memory>

using namespace moteur;
namespace P = CouleursPatron;

namespace {

std::string minuscules(const std::string& s) {
    // Lowercases through QString, which handles accented letters that a byte-wise lowering would
    // leave as they are.
    return QString::fromStdString(s).toLower().toStdString();
}

using patron::espace;
using patron::pile;


} // namespace

namespace carte {

const MotsCarte& motsCarte(bool boutique) {
    // Both tables are built once on first use and returned by reference, so callers may keep the
    // reference.
    static const MotsCarte restaurant{
        "La carte",
        "Les changements apparaissent tout de suite sur les téléphones des clients.",
        "Remplir d’un coup",
        "Ajouter un plat",
        "Chercher un plat",
        "Votre carte est vide",
        "Commencez par créer une catégorie : Grillades, Boissons… Ou remplissez tout d’un coup : une photo de "
        "votre menu, un fichier ou une liste écrite.",
        "Aucun plat dans cette catégorie.",
        "Nouveau plat",
        "Modifier le plat"};
    static const MotsCarte magasin{
        "Les articles",
        "Les changements apparaissent tout de suite à la caisse.",
        "Ajouter d’un coup",
        "Ajouter un article",
        "Chercher un article",
        "Aucun article pour l’instant",
        "Commencez par créer un rayon : Épicerie, Boissons… Ou ajoutez tout d’un coup : une photo de votre liste "
        "de prix, un fichier ou une liste écrite.",
        "Aucun article dans cette catégorie.",
        "Nouvel article",
        "Modifier l’article"};
    return boutique ? magasin : restaurant;
}


std::vector<CategorieMontree> filtrerCarte(const Json& liste, const std::string& recherche) {
    // The query is trimmed, and both it and each name are lowercased. " Piz " matches "Pizza
    // Reine" but not "Calzone".
    const std::string requete = minuscules(format::rogne(recherche));
    std::vector<CategorieMontree> montrees;
    for (const Json& categorie : lecture::objets(liste)) {
        CategorieMontree c{&categorie, {}};
        // The stored pointers refer to objects inside `liste`, so the result stays valid only
        // while `liste` does. This is why `corps` holds the read in `tenue`.
        for (const Json& plat : lecture::objets(categorie, "plats"))
            if (requete.empty() || minuscules(lecture::texte(plat, "nom")).find(requete) != std::string::npos)
                c.plats.push_back(&plat);
        // With an empty query every category is kept, even an empty one. With a query, a category
        // without a matching dish is dropped.
        if (!requete.empty() && c.plats.empty()) continue;
        montrees.push_back(std::move(c));
    }
    return montrees;
}

// ---- The category sheet ------------------------------------------------------------------------

namespace {

class EtatFicheCategorie : public StateDe<FicheCategorie> {
public:
    ControleurTexte nom;
    // The category is sent with "cuisine" unless the owner picks the bar.
    std::string poste = "cuisine";
    Occupation envoi{*this};

    PtrElement construire(Contexte&) override {
        return pile({cree<Champ>(ChampsChamp{.libelle = "Nom", .controleur = &nom, .longueurMax = 60}, Cle("categorie-nom")),
                     espace(0, 12),
                     cree<patron::SelectionPatron>(patron::ChampsSelectionPatron{
                         .libelle = "Préparée par",
                         .options = {{"cuisine", "La cuisine"}, {"bar", "Le bar"}},
                         .valeur = poste,
                         .onChanged = [g = garde(), this](const std::string& v) {
                             // The guard skips the change once the state is gone.
                             if (g) modifier([&] { poste = v; });
                         }}),
                     espace(0, 16),
                     cree<Bouton>(ChampsBouton{.libelle = "Créer",
                                               .hauteur = 48,
                                               .tailleTexte = jetons::tBouton,
                                               .pleineLargeur = true,
                                               .onTap = envoi.active() ? std::function<void()>() : envoi.sur([this] { return creer(); })},
                                  Cle("creer"))});
    }

private:
    moteur::TacheLiee creer() {
        const Annonces annonces = annoncesDe(contexte());
        const std::string texte = format::rogne(nom.texte());
        // A name made only of spaces counts as empty, and nothing is sent.
        if (texte.empty()) {
            annonces.erreur("Donnez un nom à la catégorie.");
            co_return;
        }
        co_await envoyer(texte);
    }

    moteur::TacheLiee envoyer(std::string texte) {
        const Garde g = garde();
        Conteneur& conteneur = PorteeEtat::de(contexte());
        EcriturePatron e{.methode = "POST",
                         .chemin = element().base + "/categories",
                         .corps = Json{{"nom", texte}, {"poste", poste}, {"ordre", element().ordre}},
                         .succes = std::string("Catégorie créée.")};
        const std::optional<Json> reponse = co_await ecrirePatron(conteneur, std::move(e));
        // Checked after the await, because the sheet may have closed meanwhile.
        if (!g) co_return;
        if (reponse) {
            // Closing with true makes the page fetch its list again. On failure the sheet stays
            // open with its fields.
            patron::fermerFeuille<bool>(contexte(), true);
            co_return;
        }
    }
};

} // namespace

std::unique_ptr<State> FicheCategorie::creerEtat() const {
    return std::make_unique<EtatFicheCategorie>();
}

} // namespace carte

// ---- The page ------------------------------------------------------------------------------------

namespace {

using carte::motsCarte;

// One dish: its name, badges and subtitle (a button that opens it), its price, the sold-out switch.
PtrElement lignePlat(const Json& plat, std::function<void()> ouvrir, std::function<void()> basculer) {
    const std::string nom = lecture::texte(plat, "nom");
    const bool epuise = lecture::vrai(plat, "epuise");
    Enfants titre{texte(nom, {.style = jetons::texte(jetons::t(16), {.graisse = 800})})};
    if (epuise) titre.push_back(cree<patron::BadgePatron>("Épuisé", patron::TonBadge::alerte));
    if (lecture::faux(plat, "visible")) titre.push_back(cree<patron::BadgePatron>("Caché", patron::TonBadge::gris));
    if (lecture::vrai(plat, "prix_a_saisir"))
        titre.push_back(cree<patron::BadgePatron>("Prix à saisir", patron::TonBadge::bleu));
    if (lecture::vrai(plat, "vendu_au_poids"))
        titre.push_back(cree<patron::BadgePatron>("Au kilo", patron::TonBadge::bleu));

    // The option groups' names (blank ones say nothing), else the description, else "Modifier".
    std::string sousTitre;
    // Names made only of spaces, tabs or newlines are skipped. Groups "Cuisson", " " and "Sauce"
    // give "Cuisson · Sauce".
    for (const Json& groupe : lecture::objets(plat, "groupes_options"))
        if (const std::string nom = lecture::texte(groupe, "nom");
            nom.find_first_not_of(" \t\n") != std::string::npos)
            sousTitre += (sousTitre.empty() ? "" : " · ") + nom;
    if (sousTitre.empty()) sousTitre = lecture::texte(plat, "description");
    if (sousTitre.empty()) sousTitre = "Modifier";

    const std::string id = lecture::texte(plat, "id");
    PtrElement gauche = tape(pile({cree<RangeeRepliee>(6, std::move(titre)), espace(0, 2),
                                          texte(sousTitre, {.style = jetons::texte(jetons::t(13), {.couleur = P::attenue})})}),
                             std::move(ouvrir));
    // Screen readers get the dish name as the button's label, and the id makes the key unique.
    gauche = cree<Semantique>(InfosSemantiques{.libelle = nom, .role = RoleSemantique::bouton}, gauche, Cle("ouvrir:" + id));
    PtrElement prix = texte(format::montant(lecture::entier(plat, "prix")),
                            {.style = jetons::texte(jetons::t(17), {.titre = true})});
    PtrElement bouton = cree<Semantique>(
        InfosSemantiques{.libelle = epuise ? "Remettre " + nom + " en vente" : "Marquer " + nom + " épuisé",
                         .role = RoleSemantique::bouton},
        cree<Bouton>(ChampsBouton{.libelle = epuise ? "Remettre" : "Épuisé",
                                  .variante = epuise ? Variante::bleu : Variante::secondaire,
                                  .hauteur = 44,
                                  .tailleTexte = jetons::tBouton,
                                  .onTap = std::move(basculer)},
                     Cle("epuise:" + id)));
    // Keeps each row at least 44 high.
    return cree<BoiteContrainte>(
        Contraintes{0, infini, 44, infini},
        rangee({cree<Etendu>(gauche), espace(12, 0), prix, espace(12, 0), bouton}), Cle("plat:" + id));
}

class EtatPageCarte : public StateDe<PageCarte> {
public:
    ControleurTexte recherche;
    // Stays -1 until `initialiser` registers the listener; `liberer` removes it with this handle.
    int ecoute = -1;

    void initialiser() override {
        // Every keystroke in the search rebuilds the page, so the filter applies at once.
        ecoute = recherche.ecouter([g = garde(), this] {
            if (g) modifier();
        });
    }
    void liberer() override { recherche.nePlusEcouter(ecoute); }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            // Nothing is drawn until a venue is open.
            if (!ouvert) return espace(0, 0);
            // Cached here for the handlers, which run outside the build.
            m_base = cheminPatron(*ouvert, "");
            m_boutique = ouvert->boutique();
            m_conteneur = &PorteeEtat::de(ctx);
            const CleLecture cle = cleLecture();
            const Json* valeur = s.surveiller(lecturePatronProvider(cle)).donnee();
            // A missing or non-array read is treated as an empty list.
            m_liste = valeur && valeur->is_array() ? tenirLecture(*m_conteneur, cle, *valeur)
                                                   : std::make_shared<const Json>(Json::array());
            const auto& mots = motsCarte(m_boutique);

            const bool aUneCategorie = !lecture::objets(*m_liste).empty();
            PtrElement actions = cree<RangeeRepliee>(
                8, Enfants{bouton(mots.importer, Variante::secondaire, [this] { importer(); }, "importer"),
                           bouton("Nouvelle catégorie", Variante::secondaire, [this] { nouvelleCategorie(); },
                                  "nouvelle-categorie"),
                           bouton(mots.ajouter, Variante::principal,
                                  aUneCategorie ? std::function<void()>([this] { ajouterPlat(); }) : nullptr,
                                  "ajouter")});
            Enfants lignes{cree<patron::EntetePatron>(patron::ChampsEntetePatron{
                               .titre = mots.titre, .sousTitre = mots.sousTitre, .action = actions}),
                           cree<Champ>(ChampsChamp{.libelle = mots.chercher, .controleur = &recherche}, Cle("recherche")),
                           espace(0, 16),
                           controle::selonLecture(cle, [this](const Json& v) { return corps(v); })};
            return pile(std::move(lignes));
        });
    }

private:
    CleLecture cleLecture() const { return {m_base + "/categories", 0}; }

    PtrElement bouton(const std::string& libelle, Variante v, std::function<void()> action, const std::string& cle) {
        // While a write or a sheet is under way, every action button is disabled.
        if (action && m_occupation.active()) action = nullptr;
        return cree<Bouton>(ChampsBouton{.libelle = libelle,
                                         .variante = v,
                                         .hauteur = 44,
                                         .tailleTexte = jetons::tBouton,
                                         .onTap = std::move(action)},
                            Cle(cle));
    }

    PtrElement corps(const Json& valeur) {
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        const auto& mots = motsCarte(m_boutique);
        if (lecture::objets(valeur).empty()) return cree<patron::VidePatron>(mots.videTitre, mots.videTexte);
        // The read held by the dish rows built later, as they scroll into view.
        const std::shared_ptr<const Json> tenue = tenirLecture(*m_conteneur, cleLecture(), valeur);
        Enfants cartes;
        for (carte::CategorieMontree& c : carte::filtrerCarte(*tenue, recherche.texte())) {
            const Json& categorie = *c.categorie;
            const std::string id = lecture::texte(categorie, "id");
            const bool bar = lecture::texte(categorie, "poste") == "bar";
            Enfants action{bar ? cree<patron::BadgePatron>("Bar", patron::TonBadge::attente)
                               : cree<patron::BadgePatron>("Cuisine", patron::TonBadge::bleu)};
            // "Retirer" is offered only when the category has no dish at all, not merely none
            // matching the search.
            if (lecture::objets(categorie, "plats").empty())
                action.push_back(cree<patron::BoutonLien>(
                    patron::ChampsBoutonLien{.libelle = "Retirer", .onTap = [this, id] { retirerCategorie(id); }},
                    Cle("retirer:" + id)));
            const int nombre = int(c.plats.size());
            // Rows are built later by the list. The lambda holds `tenue` so the dish pointers stay
            // valid, and so do the tap handlers that capture it.
            auto ligne = [this, tenue, plats = std::move(c.plats), id](int i) {
                const Json* plat = plats[size_t(i)];
                return lignePlat(
                    *plat, [this, tenue, plat, id] { editer(*plat, id); }, [this, tenue, plat] { basculer(*plat); });
            };
            // "Empty category" can appear only without a search, since a query drops categories
            // with no match.
            PtrElement contenu = nombre == 0
                                     ? PtrElement(texte(mots.categorieVide, {.style = jetons::texte(jetons::t(14), {.couleur = P::attenue})}))
                                     : PtrElement(cree<patron::ListeSeparee>(nombre, std::move(ligne)));
            // Spacing goes only between cards, not before the first.
            if (!cartes.empty()) cartes.push_back(espace(0, 16));
            cartes.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{.titre = lecture::texte(categorie, "nom"),
                                          .action = rangee(std::move(action), 8, AlignementTransversal::centre,
                                                           AlignementPrincipal::debut, TailleAxePrincipal::min),
                                          .contenu = contenu},
                Cle("categorie:" + id)));
        }
        return pile(std::move(cartes));
    }

    void recharger() {
        if (m_conteneur) relirePatron(*m_conteneur, cleLecture());
    }

    // Sends one write of the page; the read is fetched again after a success.
    void ecrire(EcriturePatron e) {
        if (!m_conteneur) return;
        // Makes a successful write fetch the categories again.
        e.relire = {cleLecture()};
        ecrirePatron(m_occupation, *m_conteneur, std::move(e));
    }

    void basculer(const Json& plat) {
        const bool epuise = lecture::vrai(plat, "epuise");
        const std::string nom = lecture::texte(plat, "nom");
        ecrire({.methode = "PATCH",
                .chemin = m_base + "/plats/" + chemins::segment(lecture::texte(plat, "id")),
                .corps = Json{{"epuise", !epuise}},
                .succes = epuise ? nom + " est de nouveau disponible." : nom + " est marqué épuisé."});
    }

    void retirerCategorie(const std::string& id) {
        ecrire({.methode = "DELETE",
                .chemin = m_base + "/categories/" + chemins::segment(id),
                .succes = std::string("Catégorie retirée.")});
    }

    // Opens a sheet under the page's busy flag; reads the list again when it closes with true.
    void ouvrir(std::function<QCoro::Task<bool>()> feuille) {
        // The busy flag covers the whole time the sheet is open.
        m_occupation.lancer([this, feuille = std::move(feuille)]() -> moteur::TacheLiee {
            const Garde g = garde();
            const bool relire = co_await feuille();
            // Reloads only when the page still exists and the sheet closed with true.
            if (g && relire) recharger();
        });
    }

    void importer() {
        ouvrir([this]() -> QCoro::Task<bool> {
            Contexte& ctx = contexte();
            // The venue values are copied before the await.
            const bool boutique = m_boutique;
            const std::string base = m_base;
            co_return co_await remplirCarte(ctx, boutique, base);
        });
    }

    void nouvelleCategorie() {
        // With three categories the new one gets order 3, which places it after them.
        const int ordre = static_cast<int>(lecture::objets(*m_liste).size());
        ouvrir([this, ordre]() -> QCoro::Task<bool> {
            Contexte& ctx = contexte();
            const std::string base = m_base;
            patron::ContenuFeuille contenu = [base, ordre](Contexte&) -> PtrElement {
                return cree<carte::FicheCategorie>(base, ordre);
            };
            std::string titre = "Nouvelle catégorie";
            const std::optional<bool> r = co_await patron::ouvrirFeuille<bool>(ctx, std::move(contenu), std::move(titre));
            co_return r.value_or(false);
        });
    }

    void ajouterPlat() {
        const auto categories = lecture::objets(*m_liste);
        // Guards against an empty list, even though the button is disabled in that case.
        if (categories.empty()) return;
        editer(Json(), lecture::texte(categories.front().get(), "id"));
    }

    // A dish, or null for a new one.
    void editer(Json plat, std::string categorie) {
        ouvrir([this, plat = std::move(plat), categorie = std::move(categorie)]() -> QCoro::Task<bool> {
            Contexte& ctx = contexte();
            carte::ParametresFichePlat p{.base = m_base,
                                          .boutique = m_boutique,
                                          .categories = *m_liste,
                                          .plat = plat,
                                          .categorie = categorie};
            // A null dish means a new one and gets the creation title.
            std::string titre = plat.is_null() ? motsCarte(m_boutique).nouveauPlat : motsCarte(m_boutique).modifierPlat;
            patron::ContenuFeuille contenu = [p](Contexte&) -> PtrElement { return cree<carte::FichePlat>(p); };
            std::optional<std::string> description;
            const std::optional<bool> r =
                co_await patron::ouvrirFeuille<bool>(ctx, std::move(contenu), std::move(titre), std::move(description), true);
            // A sheet dismissed without a value counts as false, so nothing is reloaded.
            co_return r.value_or(false);
        });
    }

    Occupation m_occupation{*this};
    Conteneur* m_conteneur = nullptr;
    std::string m_base;
    bool m_boutique = false;
    // Starts as an empty array, so handlers that run before the first read see no category.
    std::shared_ptr<const Json> m_liste = std::make_shared<const Json>(Json::array());
};

} // namespace

std::unique_ptr<State> PageCarte::creerEtat() const {
    return std::make_unique<EtatPageCarte>();
}
