/*
 * Builds the order dialog: a menu column (search field, category pills, a lazy grid of dish tiles)
 * beside or above a cart panel with its total and a send button. The menu is read through a
 * provider from the venue's short name, parsed once into MenuLu, and each dish's tile is kept by
 * its index until the next read. A tap on a tile goes through choisir and ajouter, which may ask
 * options, a weight or a price before panier::ajouter changes the cart; every change that can
 * raise the cart is checked by panier::total. Sending hands the lines and the note to the caller's
 * EnvoiCommande and closes the dialog with true only when it answers true.
 */
#include "ecrans/serveur/commander.h"

#include "ecrans/commun/motif.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/serveur/saisies.h"
#include "etat/annonces.h"
#include "etat/appli_notifier.h"
#include "etat/lectures.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/montants.h"
#include "noyau/textes.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/icone.h"
#include "ui/opacite.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/defilement/grille_paresseuse.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <memory>
#include <string_view>

using namespace moteur;

// One cart line as an order operation: the price and the weight are sent only when positive, so a
// fixed-price line carries neither, and the line's note is always empty.
Json LigneChoisie::operation() const {
    Json o{{"id", id}, {"plat", plat}, {"quantite", quantite}, {"options", options}, {"note", ""}};
    if (prixSaisi && *prixSaisi > 0) o["prix"] = *prixSaisi;
    if (poidsG && *poidsG > 0) o["poids_g"] = *poidsG;
    return o;
}

namespace commander {
namespace {

// Qt lowers by Unicode rules, so accented capitals fold too ("É" to "é"), which a byte-wise
// tolower would not do.
std::string minuscules(const std::string& texte) {
    return QString::fromStdString(texte).toLower().toStdString();
}

// Example: {"a", "b", "c"} with ", " gives "a, b, c"; an empty list gives "", and leading empty
// parts add no separator ({"", "b"} gives "b").
std::string joindre(const std::vector<std::string>& parties, const std::string& separateur) {
    std::string t;
    for (const auto& p : parties)
        t += (t.empty() ? "" : separateur) + p;
    return t;
}

// The menu read once into typed values: its dishes in menu order (a dish listed in two categories is
// there twice) and each category's dishes. Searching lowers each name once, not at every keystroke.
struct MenuLu {
    struct Plat {
        std::string id;
        std::string nomMinuscules;
        Json brut;
    };
    struct Categorie {
        std::string id;
        std::string nom;
        std::vector<size_t> plats;
    };
    std::vector<Plat> plats;
    std::vector<Categorie> categories;

    // A dish's index is its position in `plats`: it is pushed into its category before the dish is
    // appended, so plats.size() is the next index. Example: categories X [a, b] and Y [b] give
    // plats a, b, b with X {0, 1} and Y {2}.
    explicit MenuLu(const Json& menu) {
        for (const Json& c : lecture::objets(menu, "categories")) {
            Categorie categorie{.id = lecture::texte(c, "id"), .nom = lecture::texte(c, "nom"), .plats = {}};
            for (const Json& plat : lecture::objets(c, "plats")) {
                categorie.plats.push_back(plats.size());
                plats.push_back({.id = lecture::texte(plat, "id"),
                                 .nomMinuscules = minuscules(lecture::texte(plat, "nom")),
                                 .brut = plat});
            }
            categories.push_back(std::move(categorie));
        }
    }
    // The selected category: `choisie`, else the first category's id ("" without categories).
    std::string categorie(const std::optional<std::string>& choisie) const {
        // An unknown chosen id is kept as is; affiches then lists nothing for it.
        if (choisie) return *choisie;
        return categories.empty() ? std::string() : categories.front().id;
    }
    // The indexes of the dishes shown, as `panier::platsAffiches` tells.
    std::vector<size_t> affiches(const std::string& categorie, const std::string& recherche) const {
        // Without search text, only the selected category's dishes, in its order, and the loop
        // stops after it; with text, every category is searched and a dish listed twice appears
        // twice. Example: " Sal " is trimmed and lowered to "sal" and matches "Salade" in any
        // category.
        const std::string cherche = minuscules(format::rogne(recherche));
        std::vector<size_t> indices;
        for (const Categorie& c : categories) {
            if (cherche.empty() && c.id != categorie) continue;
            for (size_t i : c.plats)
                if (cherche.empty() || plats[i].nomMinuscules.find(cherche) != std::string::npos)
                    indices.push_back(i);
            if (cherche.empty()) break;
        }
        return indices;
    }
};

} // namespace
} // namespace commander

namespace panier {

// The same choice as MenuLu::categorie, read from the raw JSON.
std::string categorie(const Json& menu, const std::optional<std::string>& choisie) {
    if (choisie) return *choisie;
    const auto categories = lecture::objets(menu, "categories");
    return categories.empty() ? std::string() : lecture::texte(categories.front().get(), "id");
}

// Parses the whole menu at each call; the dialog itself keeps one MenuLu per read instead.
std::vector<Json> platsAffiches(const Json& menu, const std::string& categorie, const std::string& recherche) {
    const commander::MenuLu lu(menu);
    std::vector<Json> plats;
    for (size_t i : lu.affiches(categorie, recherche))
        plats.push_back(lu.plats[i].brut);
    return plats;
}

namespace {

// The member `cle` as whole francs: `absent` when it is absent or null, nothing when it is there
// but is no whole number in the 64-bit range (3500.75, "3500", 1e30).
std::optional<int64_t> francsDe(const Json& objet, std::string_view cle, int64_t absent) {
    const Json* valeur = lecture::membre(objet, cle);
    if (!valeur || valeur->is_null()) return absent;
    return lecture::entier(*valeur);
}

// Every chosen option of `plat`, in menu order.
template <typename F>
void pourChaqueOption(const Json& plat, const std::vector<std::string>& ids, F&& f) {
    // The order of `ids` plays no part: options come out group by group as in the menu, and an id
    // that matches no option is skipped.
    for (const Json& groupe : lecture::objets(plat, "groupes_options"))
        for (const Json& option : lecture::objets(groupe, "options"))
            if (std::find(ids.begin(), ids.end(), lecture::texte(option, "id")) != ids.end()) f(option);
}

} // namespace

// A non-null prix_du_moment wins over prix, and an unreadable one gives nothing rather than
// falling back to prix; a dish with neither costs 0.
std::optional<int64_t> prixDuPlat(const Json& plat) {
    if (const Json* moment = lecture::membre(plat, "prix_du_moment"); moment && !moment->is_null())
        return lecture::entier(*moment);
    return francsDe(plat, "prix", 0);
}

// A dish sold by weight needs only a readable per-kilo price, and its options are not checked.
bool prixLisible(const Json& plat, const std::vector<std::string>& options) {
    bool lisible = true;
    if (lecture::vrai(plat, "vendu_au_poids")) return francsDe(plat, "prix", 0).has_value();
    // A supplement of 0 or an absent one still reads; only one that is no whole number makes the
    // price unreadable.
    pourChaqueOption(plat, options, [&](const Json& option) { lisible = lisible && francsDe(option, "supplement", 0); });
    // Otherwise the dish must either ask its price or have one that reads.
    return lisible && (lecture::vrai(plat, "prix_a_saisir") || prixDuPlat(plat));
}

std::optional<int64_t> supplement(const Json& plat, const std::vector<std::string>& ids) {
    // Starts at 0 and adds each chosen option's supplement, an absent one counting 0; ajouter
    // treats an empty result as an amount too large.
    std::optional<int64_t> somme = 0;
    pourChaqueOption(plat, ids, [&](const Json& option) { somme = montants::somme(somme, francsDe(option, "supplement", 0)); });
    return somme;
}

std::vector<std::string> nomsOptions(const Json& plat, const std::vector<std::string>& ids) {
    std::vector<std::string> noms;
    pourChaqueOption(plat, ids, [&](const Json& option) { noms.push_back(lecture::texte(option, "nom")); });
    return noms;
}

std::optional<Refus> ajouter(std::vector<LigneChoisie>& lignes, const Json& plat, const std::vector<std::string>& options,
                             std::optional<int64_t> prixSaisi, std::optional<int64_t> poidsG) {
    // Works on the copy `apres` and assigns it to `lignes` only on success, so a refusal leaves
    // the cart as it was. A weighed dish without a weight, or a price-to-enter dish without a
    // price, returns nothing and changes nothing.
    if (!prixLisible(plat, options)) return Refus::prixIllisible;
    const std::optional<int64_t> supplements = supplement(plat, options);
    LigneChoisie ligne{.id = uuid7(),
                       .plat = lecture::texte(plat, "id"),
                       .nom = lecture::texte(plat, "nom"),
                       .options = options,
                       .nomsOptions = nomsOptions(plat, options)};
    std::vector<LigneChoisie> apres = lignes;
    std::optional<int64_t> prix;
    // The per-kilo price falls back to 0 when unreadable, a case prixLisible has already refused;
    // supplements are not added to a weighed line.
    if (lecture::vrai(plat, "vendu_au_poids")) {
        if (!poidsG) return std::nullopt;
        prix = prixAuPoids(francsDe(plat, "prix", 0).value_or(0), *poidsG);
        ligne.poidsG = poidsG;
    } else {
        if (!supplements) return Refus::montantTropGrand;
        if (lecture::vrai(plat, "prix_a_saisir")) {
            if (!prixSaisi) return std::nullopt;
            // The entered price is shown in the line's name, and the line keeps prixSaisi, so it
            // never merges with another.
            ligne.nom += " (" + format::montant(*prixSaisi) + ")";
            prix = montants::somme(*prixSaisi, supplements);
            ligne.prixSaisi = prixSaisi;
        } else {
            // A fixed-price line with the same dish and the same option ids in the same order
            // gains one instead of adding a line; lines with an entered price or a weight are
            // never merged into.
            const auto meme = std::find_if(apres.begin(), apres.end(), [&](const LigneChoisie& l) {
                return !l.prixSaisi && !l.poidsG && l.plat == ligne.plat && l.options == options;
            });
            if (meme != apres.end()) {
                ++meme->quantite;
                // The whole cart is totalled again, so one more that overflows the total is
                // refused.
                if (!total(apres)) return Refus::montantTropGrand;
                lignes = std::move(apres);
                return std::nullopt;
            }
            prix = montants::somme(prixDuPlat(plat), supplements);
        }
    }
    // An empty price comes from an overflowing sum or an unreadable weighed price.
    if (!prix) return Refus::montantTropGrand;
    ligne.prix = *prix;
    apres.push_back(std::move(ligne));
    if (!total(apres)) return Refus::montantTropGrand;
    lignes = std::move(apres);
    return std::nullopt;
}

// An unknown id changes nothing and refuses nothing.
std::optional<Refus> changer(std::vector<LigneChoisie>& lignes, const std::string& id, int delta) {
    auto it = std::find_if(lignes.begin(), lignes.end(), [&](const LigneChoisie& l) { return l.id == id; });
    if (it == lignes.end()) return std::nullopt;
    const int64_t avant = it->quantite;
    it->quantite += delta;
    // Only a raise is checked against the total and undone when refused; a quantity that falls
    // below 1 removes the line, for example 1 with delta -1.
    if (delta > 0 && !total(lignes)) {
        it->quantite = avant;
        return Refus::montantTropGrand;
    }
    if (it->quantite < 1) lignes.erase(it);
    return std::nullopt;
}

// Each line's price times its quantity, summed through montants; an empty cart gives 0, and
// callers read an empty result as an amount too large.
std::optional<int64_t> total(const std::vector<LigneChoisie>& lignes) {
    std::optional<int64_t> somme = 0;
    for (const LigneChoisie& l : lignes)
        somme = montants::somme(somme, montants::produit(l.prix, l.quantite));
    return somme;
}

// Both patterns are compiled once. A barcode is 4 to 32 letters, digits or hyphens with at least
// one digit: "ABCD" fails, "AB12" passes, "12 34" fails for its space.
bool codeBarres(const std::string& texte) {
    static const QRegularExpression forme("^[0-9A-Za-z-]{4,32}$");
    static const QRegularExpression chiffre("[0-9]");
    const QString t = QString::fromStdString(texte);
    return forme.match(t).hasMatch() && chiffre.match(t).hasMatch();
}

} // namespace panier

namespace commander {
namespace {

// SVG path traces for the search field's icon and the cart's minus and plus buttons.
constexpr const char* traceLoupe = R"(<circle cx="11" cy="11" r="7"/><path d="M21 21l-4.5-4.5"/>)";
constexpr const char* traceMoins = R"(<path d="M5 12h14"/>)";
constexpr const char* tracePlus = R"(<path d="M12 5v14M5 12h14"/>)";

// `envoyer` is called by the send button, `enTete` is shown above the body when given, and
// `libelleEnvoi` labels the send button.
class Commander : public ElementAvecEtat {
public:
    Commander(EnvoiCommande envoyer, PtrElement enTete, std::string libelleEnvoi)
        : envoyer(std::move(envoyer)), enTete(std::move(enTete)), libelleEnvoi(std::move(libelleEnvoi)) {}
    std::unique_ptr<State> creerEtat() const override;
    EnvoiCommande envoyer;
    PtrElement enTete;
    std::string libelleEnvoi;
};

// The venue's menu path and kind of business, from the ready device.
struct Carte {
    std::optional<std::string> chemin;
    bool boutique = false;
};

// Without a ready device, there is no menu path and the venue is not a shop.
Carte carteDe(const EtatAppli& etat) {
    Carte c;
    const Pret* pret = pretDe(etat);
    if (!pret) return c;
    // `boutique` is set before the short name is read, so it holds even when that read throws.
    try {
        c.boutique = pret->configuration.boutique();
        const std::string nomCourt = lecture::texte(pret->configuration.etablissement(), "nom_court");
        // The short name passes through chemins::segment before it joins the path.
        if (!nomCourt.empty()) c.chemin = "/menus/" + chemins::segment(nomCourt);
    } catch (const std::exception&) {
        // a venue without a usable short name has no menu to read
    }
    return c;
}

// A 40-pixel round icon button on the background colour.
PtrElement rond(const char* trace, std::string libelle, std::function<void()> surTape, Cle cle) {
    auto disque = boite({.alignement = Alignement::centre(),
                         .decoration = DecorationBoite{.couleur = Couleur(Couleurs::fond.rgba()), .forme = Forme::cercle},
                         .largeur = 40,
                         .hauteur = 40,
                         .enfant = cree<Icone>(trace, 16)});
    auto d = std::make_shared<DetecteurGestes>(std::move(disque), std::move(cle));
    d->comportement = Comportement::opaque;
    // The same callback goes to the gesture detector and to the semantic button, so a touch and an
    // accessibility press do the same thing.
    d->surTape = surTape;
    return Semantique::bouton(std::move(libelle), d, std::move(surTape));
}

class EtatCommander : public StateDe<Commander> {
public:
    // No chosen category means the menu's first one; `lignes` is the cart in the order its lines
    // were added.
    std::optional<std::string> categorieChoisie;
    ControleurTexte recherche;
    ControleurTexte note;
    std::vector<LigneChoisie> lignes;
    Occupation envoi{*this}; // one order sent at a time
    // The search listener's id, -1 until initialiser registers it.
    int ecoute = -1;
    // Shared by dish taps and barcode scans.
    Occupation plat{*this};
    // The menu as last read (kept alive with it, so that a new value is told by its address), in typed
    // values, for the dishes shown and the barcode look-up; none before it is read.
    moteur::ValeurAsync<Json> lectureMenu;
    std::shared_ptr<const MenuLu> menu;
    // Each dish's tile as built for this menu, by its index in it: typing shows the same elements
    // again (a tile left in its place is not even updated) and builds none.
    std::vector<PtrElement> tuiles;

    // Each change of the search text rebuilds the dialog while the state stands; the id lets
    // liberer stop listening.
    void initialiser() override {
        ecoute = recherche.ecouter([g = garde(), this] {
            if (g) modifier();
        });
    }
    void liberer() override { recherche.nePlusEcouter(ecoute); }

    // Says why a dish or one more of it stayed out of the cart.
    void refuser(panier::Refus refus) {
        // The message says article in a shop and plat elsewhere.
        const std::string quoi = carteDe(PorteeEtat::de(contexte()).lire(appliProvider)).boutique ? "cet article" : "ce plat";
        annoncesDe(contexte()).erreur(std::string(refus == panier::Refus::prixIllisible ? "Prix illisible : "
                                                                                       : "Montant trop grand : ") +
                                      quoi + " ne peut pas être ajouté.");
    }

    // Changes the cart by `changement`, or says why it stays as it was.
    void changerPanier(const std::function<std::optional<panier::Refus>()>& changement) {
        // The change runs inside modifier, so the cart redraws at once; the refusal is announced
        // after it.
        std::optional<panier::Refus> refus;
        modifier([&] { refus = changement(); });
        if (refus) refuser(*refus);
    }

    // A sold-out dish is ignored, and an unreadable price is refused before any options dialog
    // opens.
    QCoro::Task<> choisir(Json p) {
        if (lecture::vrai(p, "epuise")) co_return;
        if (!panier::prixLisible(p)) {
            refuser(panier::Refus::prixIllisible);
            co_return;
        }
        const Garde g = garde();
        std::vector<std::string> ids;
        // A dish with option groups waits for the options; a dismissed dialog or a lost state adds
        // nothing.
        if (!lecture::objets(p, "groupes_options").empty()) {
            auto choix = co_await choisirOptions(contexte(), lecture::texte(p, "nom"), "Choisissez les options.",
                                                 *lecture::membre(p, "groupes_options"));
            if (!g || !choix) co_return;
            ids = std::move(*choix);
        }
        co_await ajouter(std::move(p), std::move(ids));
    }

    // A weighed dish asks its weight and a price-to-enter dish its price, each dialog hinting the
    // menu price; a dismissed dialog or a lost state adds nothing.
    QCoro::Task<> ajouter(Json p, std::vector<std::string> ids) {
        const Garde g = garde();
        const std::string nom = lecture::texte(p, "nom");
        std::optional<int64_t> poids, prix;
        if (lecture::vrai(p, "vendu_au_poids")) {
            // An unreadable per-kilo price is shown and passed as 0.
            const int64_t prixKilo = lecture::entier(p, "prix").value_or(0);
            poids = co_await saisirPoids(contexte(), nom,
                                         format::montant(prixKilo) + " le kilo. Indiquez le poids pesé, en grammes.",
                                         prixKilo);
            if (!g || !poids) co_return;
        } else if (lecture::vrai(p, "prix_a_saisir")) {
            // The indicated price may be empty: the hint then shows format::montant of nothing,
            // and the field starts at 0.
            const auto indique = lecture::entier(p, "prix");
            prix = co_await saisirPrix(contexte(), nom,
                                       "Prix selon la taille. Indication : " + format::montant(indique) + ".",
                                       indique.value_or(0));
            if (!g || !prix) co_return;
        }
        // `p` and `ids` are captured by reference; the change runs at once, inside changerPanier.
        changerPanier([&] { return panier::ajouter(lignes, p, ids, prix, poids); });
    }

    // `rienAffiche` was decided when Enter was pressed; the code is read from the search text as
    // it is when the task starts.
    QCoro::Task<> scanner(bool rienAffiche) {
        const Annonces annonces = annoncesDe(contexte());
        const std::string code = format::rogne(recherche.texte());
        // Text that is not shaped like a barcode is left to the search alone.
        if (!panier::codeBarres(code)) co_return;
        const Garde g = garde();
        auto api = PorteeEtat::de(contexte()).lire(apiProvider);
        Json reponse;
        try {
            // The code passes through chemins::segment before it joins the path.
            reponse = co_await api->lire("/equipe/articles/code-barres/" + chemins::segment(code));
        } catch (const ErreurApi& e) {
            if (!g) co_return;
            // A 404 means no article, announced only when the search lists no dish, since the text
            // may then match dishes by name; any other API error asks to search by name.
            if (e.statut == 404) {
                if (rienAffiche) annonces.erreur("Aucun article avec ce code-barres.");
            } else {
                annonces.erreur("Sans réseau : cherchez l’article par son nom.");
            }
            co_return;
        }
        if (!g) co_return;
        const std::string id = lecture::texte(reponse, "id");
        if (!reponse.is_object() || id.empty()) {
            // An answer that is no dish is no article.
            if (rienAffiche) annonces.erreur("Aucun article avec ce code-barres.");
            co_return;
        }
        // The menu's own entry for that id replaces the answer when found, the last match winning,
        // so the cart uses the menu's data.
        Json p = reponse;
        if (menu)
            for (const MenuLu::Plat& candidat : menu->plats)
                if (candidat.id == id) p = candidat.brut;
        // The search is emptied before the dish is chosen, so the next scan starts from an empty
        // field.
        recherche.vider();
        co_await choisir(std::move(p));
    }

    // Sends the cart and the note, then closes the dialog with true when the callback answers
    // true.
    TacheLiee envoyer() {
        const Annonces annonces = annoncesDe(contexte());
        // Nothing is sent for an empty cart or a total that does not read.
        if (lignes.empty() || !panier::total(lignes)) co_return;
        const Garde g = garde();
        // The callback is copied before the await.
        const EnvoiCommande envoyer = element().envoyer;
        bool fait = false;
        try {
            // A missing callback counts as not done; an exception is announced only while the
            // state stands, and the dialog stays open.
            fait = envoyer ? co_await envoyer(lignes, note.texte()) : false;
        } catch (const std::exception&) {
            if (g) annonces.erreur(textes::erreurInconnue);
        }
        if (!g) co_return;
        if (fait) fermerDialogue(contexte(), true);
    }

    // The price line checks, in this order: sold out, by weight, price to enter, price of the
    // moment, menu price.
    PtrElement tuilePlat(const Json& p) {
        std::string prix;
        if (lecture::vrai(p, "epuise"))
            prix = "Épuisé";
        else if (lecture::vrai(p, "vendu_au_poids"))
            prix = format::montant(lecture::entier(p, "prix")) + " le kilo";
        else if (lecture::vrai(p, "prix_a_saisir"))
            prix = "Prix à saisir";
        else if (const Json* moment = lecture::membre(p, "prix_du_moment"); moment && !moment->is_null())
            prix = format::montant(lecture::entier(*moment)); // "—" when it cannot be read
        else
            prix = format::montant(lecture::entier(p, "prix"));
        auto tuile = boite(
            {.remplissage = Marges::toutes(12),
             .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()),
                                           .bordure = Bordure::toutes(Couleur(Couleurs::bordure.rgba()), 2),
                                           .rayons = Rayons::tous(16)},
             .contraintes = Contraintes{.minHauteur = 72},
             .enfant = colonne(Enfants{texte(lecture::texte(p, "nom"),
                                             {.style = jetons::texte(jetons::t14, {.graisse = 800})}),
                                       texte(prix, {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600})})},
                               // The name at the top, the price line at the bottom of the tile.
                               6, AlignementTransversal::debut, AlignementPrincipal::espaceEntre, TailleAxePrincipal::max)});
        // The key is the dish's id, so a dish listed in two categories gets the same key in both
        // places.
        const std::string cle = "plat:" + lecture::texte(p, "id");
        // A button named by the dish and its price; a sold-out dish is a disabled one.
        InfosSemantiques s{.role = RoleSemantique::bouton, .actif = !lecture::vrai(p, "epuise")};
        // A sold-out tile is dimmed and has no gesture detector, so it takes no tap.
        if (lecture::vrai(p, "epuise"))
            return cree<Semantique>(std::move(s), cree<::Opacite>(0.5, std::move(tuile), Cle(cle)));
        auto d = std::make_shared<DetecteurGestes>(std::move(tuile), Cle(cle));
        d->comportement = Comportement::opaque;
        // Taps start through the `plat` Occupation, and the semantic press reuses the same
        // callback.
        d->surTape = plat.sur([this, p] { return choisir(p); });
        s.surAppui = d->surTape;
        return cree<Semantique>(std::move(s), d);
    }

    // Reads the menu into typed values when its read has a new value (or none any more).
    void lireMenu(const moteur::ValeurAsync<Json>* nouvelle) {
        // A value that is not an object counts as none. When its address is the one kept, nothing
        // changes, so the tiles survive rebuilds; a new value builds a new MenuLu and resets the
        // tile cache to one empty slot per dish.
        const Json* valeur = nouvelle ? nouvelle->donnee() : nullptr;
        if (valeur && (valeur->is_null() || !valeur->is_object())) valeur = nullptr; // not read
        if (valeur == lectureMenu.donnee()) return;
        lectureMenu = valeur ? *nouvelle : moteur::ValeurAsync<Json>();
        menu = valeur ? std::make_shared<const MenuLu>(*valeur) : nullptr;
        tuiles.assign(menu ? menu->plats.size() : 0, nullptr);
    }

    const MenuLu& menuLu() const {
        // The empty menu stands in before the read, with no categories and no dishes.
        static const MenuLu sansMenu{Json::object()};
        return menu ? *menu : sansMenu;
    }

    // Decided on the text passed in, not on the one the last build showed.
    bool aucunPlatPour(const std::string& texte) const {
        const MenuLu& lu = menuLu();
        return lu.affiches(lu.categorie(categorieChoisie), texte).empty();
    }

    PtrElement colonneMenu(const Carte& carte, double largeurEcran, bool& rienAffiche) {
        const MenuLu& lu = menuLu();
        const std::string choisie = lu.categorie(categorieChoisie);
        const std::vector<size_t> plats = lu.affiches(choisie, recherche.texte());
        rienAffiche = plats.empty();
        Enfants enfants;
        enfants.push_back(cree<BoiteSaisie>(
            ChampsBoiteSaisie{.controleur = &recherche,
                              .indication = carte.boutique ? "Chercher ou scanner un article" : "Chercher un plat",
                              .icone = traceLoupe,
                              .autofocus = carte.boutique,
                              .garderFocus = carte.boutique,
                              .onValide = [this](const std::string&) {
                                  // Whether the search lists no dish is decided on the text as it is
                                  // now: a scanner types its code and Enter faster than a frame.
                                  const bool rien = aucunPlatPour(recherche.texte());
                                  plat.lancer([this, rien] { return scanner(rien); });
                              }},
            Cle("recherche")));
        // The category pills show only while the search is empty, since a search spans every
        // category.
        if (recherche.texte().empty()) {
            Enfants puces;
            for (const MenuLu::Categorie& c : lu.categories) {
                const std::string& id = c.id;
                const bool choisi = id == choisie;
                auto pilule = boite(
                    {.alignement = Alignement::centre(),
                     .remplissage = Marges::symetriques(16, 0),
                     .decoration = DecorationBoite{.couleur = Couleur(
                                                       (choisi ? Couleurs::encre : Couleurs::blanc).rgba()),
                                                   .rayons = Rayons::tous(999)},
                     .hauteur = 40,
                     .enfant = texte(c.nom,
                                     {.style = jetons::texte(
                                          jetons::t14, {.couleur = choisi ? Couleurs::blanc : Couleurs::encre,
                                                        .graisse = 800})})});
                auto d = std::make_shared<DetecteurGestes>(std::move(pilule), Cle("categorie:" + id));
                d->comportement = Comportement::opaque;
                // A tap stores the category and rebuilds, while the state stands.
                d->surTape = [g = garde(), this, id] {
                    if (g) modifier([&] { categorieChoisie = id; });
                };
                puces.push_back(cree<Semantique>(InfosSemantiques{.libelle = c.nom,
                                                                  .role = RoleSemantique::onglet,
                                                                  .selectionne = choisi,
                                                                  .surAppui = d->surTape},
                                                 d));
            }
            enfants.push_back(cree<DefilementSimple>(rangee(std::move(puces), 8), Axe::horizontal));
        }
        // Shown until a menu read gives an object.
        if (!menu)
            enfants.push_back(texte("Chargement de la carte…", {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})}));
        // Only the tiles of the rows that show are asked for (each made once per menu read).
        auto affiches = std::make_shared<const std::vector<size_t>>(plats);
        // Three columns from 640 wide, else two. The builder keeps the MenuLu it was made with:
        // once a newer read has replaced `menu`, it builds a fresh tile and leaves the cache,
        // whose indexes belong to the new menu.
        auto grille = std::make_shared<GrilleParesseuse>(
            int(affiches->size()), largeurEcran >= 640 ? 3 : 2, 8,
            [this, lu = menu, affiches](Contexte&, int k) -> PtrElement {
                // `k` is a position among the dishes shown; it maps to the dish's index in the
                // menu.
                const size_t i = (*affiches)[size_t(k)];
                if (lu != menu) return tuilePlat(lu->plats[i].brut);
                if (!tuiles[i]) tuiles[i] = tuilePlat(lu->plats[i].brut);
                return tuiles[i];
            });
        grille->etirer = true; // the tiles of a row as tall as its tallest, their prices on one line
        enfants.push_back(std::move(grille));
        return colonne(std::move(enfants), 12, AlignementTransversal::etirer);
    }

    // Shows the line's name, its option names, and, in a shop or for a weighed line, its amount:
    // the weight, then price times quantity.
    PtrElement ligneDuPanier(const LigneChoisie& l, bool boutique) {
        Enfants gauche{texte(l.nom, {.style = jetons::texte(jetons::t14, {.graisse = 800})})};
        if (!l.nomsOptions.empty())
            gauche.push_back(texte(joindre(l.nomsOptions, ", "), {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue})}));
        if (boutique || l.poidsG) {
            std::string montant = l.poidsG ? format::poids(*l.poidsG) + " · " : std::string();
            montant += format::montant(montants::produit(l.prix, l.quantite));
            gauche.push_back(texte(montant, {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600})}));
        }
        const std::string id = l.id;
        // The minus button lowers the quantity by one, and panier::changer removes the line below
        // 1.
        Enfants droite{rond(
            traceMoins, (l.poidsG ? "Retirer : " : "Un de moins : ") + l.nom,
            [g = garde(), this, id] {
                if (g) changerPanier([&] { return panier::changer(lignes, id, -1); });
            },
            Cle("moins:" + id))};
        // A weighed line shows no count and no plus button.
        if (!l.poidsG) {
            droite.push_back(cree<BoiteTaillee>(
                24.0, std::nullopt,
                texte(std::to_string(l.quantite),
                      {.style = jetons::texte(jetons::t16, {.graisse = 800}), .alignement = AlignementTexte::centre})));
            droite.push_back(rond(
                tracePlus, "Un de plus : " + l.nom,
                [g = garde(), this, id] {
                    if (g) changerPanier([&] { return panier::changer(lignes, id, +1); });
                },
                Cle("plus:" + id)));
        }
        return rangee(Enfants{cree<Etendu>(colonne(std::move(gauche), 0, AlignementTransversal::debut)),
                              rangee(std::move(droite), 4)},
                      8);
    }

    // The cart panel: its heading, the lines or a hint, the kitchen note outside shops, the total
    // and the send button.
    PtrElement panneau(const Carte& carte) {
        Enfants enfants;
        enfants.push_back(texte(carte.boutique ? "Vente" : "Commande",
                                {.style = jetons::texte(jetons::t16, {.graisse = 800})}));
        if (lignes.empty())
            enfants.push_back(texte(std::string("Touchez un ") + (carte.boutique ? "article" : "plat") + " pour l’ajouter.",
                                    {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})}));
        else {
            Enfants rangees;
            for (const LigneChoisie& l : lignes)
                rangees.push_back(ligneDuPanier(l, carte.boutique));
            enfants.push_back(colonne(std::move(rangees), 8, AlignementTransversal::etirer));
        }
        // The kitchen note exists only outside shops and holds at most 200 characters.
        if (!carte.boutique)
            enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Un mot pour la cuisine",
                                                      .controleur = &note,
                                                      .longueurMax = 200,
                                                      .hauteur = 44},
                                          Cle("note")));
        // A total that does not read is still shown through format::montant.
        const std::optional<int64_t> somme = panier::total(lignes);
        enfants.push_back(cree<DeuxBouts>(
            texte("Total", {.style = jetons::texte(jetons::t16, {.graisse = 800})}),
            texte(format::montant(somme), {.style = jetons::texte(jetons::t16, {.graisse = 800})})));
        std::function<void()> action;
        // The send button gets no tap action for an empty cart, a total that does not read, or
        // while a send runs.
        if (!lignes.empty() && somme && !envoi.active()) action = envoi.sur([this] { return envoyer(); });
        enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = element().libelleEnvoi,
                                                    .variante = Variante::principal,
                                                    .pleineLargeur = true,
                                                    .onTap = std::move(action)},
                                       Cle("envoyer")));
        return boite({.remplissage = Marges::toutes(12),
                      .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()), .rayons = Rayons::tous(16)},
                      .enfant = colonne(std::move(enfants), 12, AlignementTransversal::etirer)});
    }

    // The Consommateur watches the app state and the menu read, so a new device state or a new
    // menu value rebuilds the body.
    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            // The menu path depends on the venue's short name; without a path, the menu counts as
            // not read.
            const Carte carte = carteDe(s.surveiller(appliProvider));
            // A menu of another shape than an object shows as not read.
            lireMenu(carte.chemin ? &s.surveiller(lectureProvider(*carte.chemin)) : nullptr);
            const double largeur = DonneesMedia::de(ctx).taille.largeur;
            bool rienAffiche = true;
            PtrElement menuCol = colonneMenu(carte, largeur, rienAffiche);
            PtrElement cart = panneau(carte);
            PtrElement corps;
            // From 768 wide the cart is a 280-wide column to the right of the menu; narrower, it
            // goes under the menu.
            if (largeur >= 768)
                corps = rangee(Enfants{cree<Etendu>(std::move(menuCol)), cree<BoiteTaillee>(280.0, std::nullopt, std::move(cart))},
                               16, AlignementTransversal::debut);
            else
                corps = colonne(Enfants{std::move(menuCol), std::move(cart)}, 16, AlignementTransversal::etirer);
            // The header, when given, stands above the body.
            if (!element().enTete) return corps;
            return colonne(Enfants{element().enTete, std::move(corps)}, 0, AlignementTransversal::etirer);
        });
    }
};

std::unique_ptr<State> Commander::creerEtat() const {
    return std::make_unique<EtatCommander>();
}

} // namespace
} // namespace commander

// Opens a large dialog that answers bool; the builder copies the callback, the header and the
// label into each Commander it builds, and the task completes when the dialog closes, whatever its
// answer.
QCoro::Task<> ouvrirCommander(Contexte& ctx, EnvoiCommande envoyer, std::string titre, PtrElement enTete,
                              std::string libelleEnvoi) {
    auto ouverture = ouvrirDialogue<bool>(
        ctx,
        [envoyer = std::move(envoyer), enTete = std::move(enTete), libelleEnvoi = std::move(libelleEnvoi)](Contexte&) {
            return cree<commander::Commander>(envoyer, enTete, libelleEnvoi);
        },
        std::move(titre), {.large = true});
    co_await std::move(ouverture);
}
