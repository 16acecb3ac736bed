/*
 * Holds the state of the dish form. It reads the dish JSON once into text controllers and plain
 * fields, builds the form from them, and rebuilds through `modifier` on every change. On save it
 * validates, turns the fields back into one JSON body and writes it with the venue's write helper.
 * On removal it asks for a confirmation and sends a DELETE. Either path closes the sheet with true
 * on success. Groups and options live behind `unique_ptr`, so their addresses can key their
 * fields. The container used for writes is captured during the build, so it must exist before save
 * or removal can run.
 */
#include "patron/carte/fiche_plat.h"

#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "patron/carte/champ_photo.h"
#include "patron/ecriture_patron.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/icone.h"
#include "ui/occupation.h"
#include "ui/opacite.h"
#include "ui/petits_elements.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QString>

#include <algorithm>

using namespace moteur;
namespace P = CouleursPatron;

namespace carte {

// Trimming goes through QString. An optional leading "-" is skipped, and at most 18 digits are
// accepted, so `std::stoll` cannot overflow or throw. For example, "  -42 " trims to "-42", the
// digits start at 1 and all are digits, giving -42. An empty string, a bare "-", "1.5" and "1 000"
// all give nothing.
std::optional<std::int64_t> entierSaisi(const std::string& texte) {
    const std::string t = QString::fromStdString(texte).trimmed().toStdString();
    const size_t debut = !t.empty() && t[0] == '-' ? 1 : 0;
    if (t.size() <= debut || t.size() - debut > 18 || t.find_first_not_of("0123456789", debut) != std::string::npos)
        return std::nullopt;
    return std::stoll(t);
}

// What counts as a whole number is left to `lecture::entier`. A missing key and a non-integer
// value both give `defaut`.
std::string texteEntier(const Json& objet, const char* cle, const std::string& defaut) {
    const Json* v = lecture::membre(objet, cle);
    const std::optional<std::int64_t> n = v ? lecture::entier(*v) : std::nullopt;
    return n ? std::to_string(*n) : defaut;
}

namespace {

// The SVG path of a plus sign, shared by "Ajouter une option" and "Ajouter un choix".
const char* const kIconePlus = R"(<path d="M12 5v14M5 12h14"/>)";

using patron::espace;
using patron::pile;

std::unique_ptr<ControleurTexte> champ(std::string texte) {
    return std::make_unique<ControleurTexte>(std::move(texte));
}

// Turns an object's address into decimal text to build element keys. Groups and options are held
// by `unique_ptr`, so the address stays fixed when the vector reallocates or an earlier entry is
// erased. Each field therefore keeps its controller binding across rebuilds.
std::string cleDe(const void* p) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(p));
}

// One option of a group, as edited. `id` is present only for options read from the server and is
// sent back as it is. A new option has none.
struct Option {
    std::optional<std::string> id;
    bool disponible = true;
    // An empty name means the option is left out of the saved body (see `versJson`).
    std::unique_ptr<ControleurTexte> nom = champ({});
    std::unique_ptr<ControleurTexte> supplement = champ("0");
};

// One option group with its own min and max fields. A new group starts at min "0", max "1" and has
// no options.
struct Groupe {
    std::optional<std::string> id;
    std::unique_ptr<ControleurTexte> nom = champ({});
    std::unique_ptr<ControleurTexte> min = champ("0");
    std::unique_ptr<ControleurTexte> max = champ("1");
    std::vector<std::unique_ptr<Option>> options;

    // Builds the group's body. The min falls back to 0 when unreadable and is not clamped. The max
    // falls back to 1 and is clamped to 1–99: "150" gives 99, "0" or "" gives 1. The id is written
    // only when one was read.
    Json versJson() const {
        Json j = Json::object();
        if (id) j["id"] = *id;
        j["nom"] = format::rogne(nom->texte());
        j["choix_min"] = entierSaisi(min->texte()).value_or(0);
        j["choix_max"] = std::clamp<std::int64_t>(entierSaisi(max->texte()).value_or(1), 1, 99);
        Json liste = Json::array();
        for (const auto& o : options) {
            // Options whose trimmed name is empty are dropped, such as a row added and left blank.
            if (format::rogne(o->nom->texte()).empty()) continue;
            Json oj = Json::object();
            if (o->id) oj["id"] = *o->id;
            oj["nom"] = format::rogne(o->nom->texte());
            // The supplement is clamped to 0–100 000 000: "-5" gives 0, and unreadable text gives
            // 0.
            oj["supplement"] = std::clamp<std::int64_t>(entierSaisi(o->supplement->texte()).value_or(0), 0, 100'000'000);
            oj["disponible"] = o->disponible;
            liste.push_back(std::move(oj));
        }
        j["options"] = std::move(liste);
        return j;
    }
};

// Only a string id is kept. A numeric or missing id leaves the entry unidentified, as if new.
std::optional<std::string> idDe(const Json& objet) {
    const Json* v = lecture::membre(objet, "id");
    if (v && v->is_string()) return v->get<std::string>();
    return std::nullopt;
}

// The badge key stored on the dish, paired with the label shown on its chip. This order is the
// order of the chips.
const std::pair<const char*, const char*> kBadges[] = {
    {"recommande", "Le chef recommande"}, {"nouveau", "Nouveau"}, {"epice", "Épicé"}, {"vegetarien", "Végétarien"}};

// State of `FichePlat`. It owns every controller and the editable copies of the dish's fields. The
// element's `p.plat` is read again only for its id and name, when saving or removing.
class EtatFichePlat : public StateDe<FichePlat> {
public:
    std::unique_ptr<ControleurTexte> nom, prix, description, codeBarres, quantite;
    std::string photo;
    std::optional<std::string> icone;
    std::vector<std::string> badges;
    // `prixASaisir` and `auPoids` interact: weight selling disables the price-to-enter switch and
    // forces it to false on save.
    bool visible = true, prixASaisir = false, auPoids = false;
    std::string categorie, produit, taxation;
    std::vector<std::unique_ptr<Groupe>> groupes;
    // True while `ChampPhoto` is uploading. It blocks both buttons and saving.
    bool photoEnvoi = false;

    // Runs before the first build. A null `p.plat` is read as an empty object, so a new dish gets
    // empty texts, quantity "1", visible true and the category passed in `p.categorie`.
    void initialiser() override {
        const ParametresFichePlat& p = element().p;
        const Json plat = p.plat.is_null() ? Json::object() : p.plat;
        nom = champ(lecture::texte(plat, "nom"));
        // For a new dish the price field starts empty rather than from a default.
        prix = champ(p.plat.is_null() ? std::string() : texteEntier(plat, "prix", ""));
        description = champ(lecture::texte(plat, "description"));
        codeBarres = champ(lecture::texte(plat, "code_barres"));
        quantite = champ(texteEntier(plat, "quantite_stock", "1"));
        photo = lecture::texte(plat, "photo_url");
        if (const Json* i = lecture::membre(plat, "icone"); i && i->is_string()) icone = i->get<std::string>();
        // Only string badges are kept, each at most once: ["epice", "epice", 3] gives ["epice"].
        if (const Json* liste = lecture::membre(plat, "badges"); liste && liste->is_array())
            for (const Json& b : *liste)
                if (b.is_string() && std::find(badges.begin(), badges.end(), b.get<std::string>()) == badges.end())
                    badges.push_back(b.get<std::string>());
        const Json* v = lecture::membre(plat, "visible");
        // Visible unless the value is exactly false. A missing or non-boolean value means visible.
        visible = !(v && *v == Json(false));
        prixASaisir = vrai(plat, "prix_a_saisir");
        auPoids = vrai(plat, "vendu_au_poids");
        const Json* c = lecture::membre(plat, "categorie");
        // The dish's own category wins when it is a string. Otherwise the category chosen when the
        // sheet opened is used.
        categorie = c && c->is_string() ? c->get<std::string>() : p.categorie;
        produit = lecture::texte(plat, "produit_stock");
        taxation = lecture::texte(plat, "groupe_taxation");
        // Groups and options are copied into editable objects. Missing min, max and supplement
        // values fall back to "0", "1" and "0".
        for (const Json& g : lecture::objets(plat, "groupes_options")) {
            auto groupe = std::make_unique<Groupe>();
            groupe->id = idDe(g);
            groupe->nom->definirTexte(lecture::texte(g, "nom"));
            groupe->min->definirTexte(texteEntier(g, "choix_min", "0"));
            groupe->max->definirTexte(texteEntier(g, "choix_max", "1"));
            for (const Json& o : lecture::objets(g, "options")) {
                auto option = std::make_unique<Option>();
                option->id = idDe(o);
                const Json* d = lecture::membre(o, "disponible");
                // Like `visible`, an option is unavailable only when "disponible" is exactly
                // false.
                option->disponible = !(d && *d == Json(false));
                option->nom->definirTexte(lecture::texte(o, "nom"));
                option->supplement->definirTexte(texteEntier(o, "supplement", "0"));
                groupe->options.push_back(std::move(option));
            }
            groupes.push_back(std::move(groupe));
        }
    }

    PtrElement construire(Contexte&) override {
        // The `Consommateur` watches the stock product list, so the form rebuilds when it arrives
        // or changes. Each build also records the state's container, which save and removal need.
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            m_conteneur = &PorteeEtat::de(ctx);
            const Json* stock = s.surveiller(lecturePatronProvider(cleStock())).donnee();
            // The product choice always offers "" as "Aucun" first. Only products whose "actif" is
            // true follow, so the form works before the stock list loads.
            patron::Options produits{{"", "Aucun"}};
            if (stock)
                for (const Json& p : lecture::objets(*stock))
                    if (vrai(p, "actif")) produits.emplace_back(lecture::texte(p, "id"), lecture::texte(p, "nom"));
            return formulaire(jetons::estLarge(DonneesMedia::de(ctx).taille.largeur), produits);
        });
    }

private:
    // Only JSON true counts. The string "true" and the number 1 do not.
    static bool vrai(const Json& objet, std::string_view cle) {
        const Json* v = lecture::membre(objet, cle);
        return v && *v == Json(true);
    }

    CleLecture cleStock() const { return {element().p.base + "/stock/produits", 0}; }
    bool boutique() const { return element().p.boutique; }
    // Busy while a save or removal runs through `m_occupation`, or while a photo uploads. The
    // buttons then get no tap handler.
    bool occupe() const { return m_occupation.active() || photoEnvoi; }

    PtrElement legende(const std::string& t) const {
        return cree<Rembourrage>(Marges{0, 0, 0, 4}, texte(t, {.style = jetons::texte(jetons::t14, {.graisse = 800})}));
    }

    // Two, three or one column(s) by width.
    PtrElement bloc(bool large, int colonnes, Enfants enfants) const {
        // On a narrow screen the children are stacked with a 12 px gap, whatever `colonnes` asks.
        if (!large) return pile(std::move(enfants), 12);
        return cree<Grille>(colonnes, 12, std::move(enfants));
    }

    // A callback that rebuilds without changing any field, guarded so it does nothing once the
    // state is gone. The name fields of groups and options use it so the trash labels, read at
    // build time, follow what is typed.
    std::function<void()> reconstruire() {
        return [g = garde(), this] {
            if (g) modifier();
        };
    }

    PtrElement formulaire(bool large, const patron::Options& produits) {
        const ParametresFichePlat& p = element().p;
        patron::Options categories;
        for (const Json& c : lecture::objets(p.categories))
            categories.emplace_back(lecture::texte(c, "id"), lecture::texte(c, "nom"));
        const Json& plat = p.plat;
        // An empty "dessin" falls back to "plat" as the automatic drawing offered beside the
        // photo.
        const std::string dessin = lecture::texte(plat, "dessin").empty() ? "plat" : lecture::texte(plat, "dessin");

        // The photo field reports back through three guarded callbacks: the new URL, the chosen
        // drawing (nothing means automatic), and whether an upload is running.
        PtrElement photoChamp = cree<ChampPhoto>(
            ChampsChampPhoto{
                .titre = "Photo",
                .aide = "Prenez le plat en photo, ou choisissez-la dans votre téléphone. Sans photo, ce dessin la remplace.",
                .url = photo,
                .surUrl = [g = garde(), this](const std::string& url) {
                    if (g) modifier([&] { photo = url; });
                },
                .chemin = p.base + "/photos",
                .choixDessin = ChoixDessin{.automatique = dessin,
                                           .choisi = icone,
                                           .choisir = [g = garde(), this](std::optional<std::string> cle) {
                                               if (g) modifier([&] { icone = std::move(cle); });
                                           }},
                .surEnvoi = [g = garde(), this](bool envoi) {
                    if (g) modifier([&] { photoEnvoi = envoi; });
                }},
            Cle("champ-photo"));

        Enfants sections;
        sections.push_back(bloc(
            large, 2,
            {cree<Champ>(ChampsChamp{.libelle = boutique() ? "Nom de l’article" : "Nom du plat",
                                     .controleur = nom.get(),
                                     .longueurMax = 80},
                         Cle("nom")),
             cree<Champ>(ChampsChamp{.libelle = "Prix (F)", .controleur = prix.get(), .chiffres = true}, Cle("prix")),
             cree<patron::SelectionPatron>(patron::ChampsSelectionPatron{
                                               .libelle = "Catégorie",
                                               .options = categories,
                                               .valeur = categorie,
                                               .onChanged = [g = garde(), this](const std::string& v) {
                                                   if (g) modifier([&] { categorie = v; });
                                               }},
                                           Cle("categorie")),
             photoChamp}));
        sections.push_back(cree<patron::ZoneTextePatron>(patron::ChampsZoneTextePatron{
            .libelle = "Description", .controleur = description.get(), .longueurMax = 300, .hauteurMin = 80}));
        sections.push_back(pile({legende("Badges"), cree<RangeeRepliee>(8, puces())}));
        sections.push_back(cree<patron::Interrupteur>(
            patron::ChampsInterrupteur{.libelle = boutique() ? "En vente" : "Visible sur la carte",
                                       .valeur = visible,
                                       .onChanged = [g = garde(), this](bool v) {
                                           if (g) modifier([&] { visible = v; });
                                       }},
            Cle("visible")));
        // Disabled while the dish is sold by weight. Its stored value is kept but saved as false
        // (see `corps`).
        sections.push_back(cree<patron::Interrupteur>(
            patron::ChampsInterrupteur{
                .libelle = "Prix à saisir à chaque vente",
                .aide = "Poisson ou poulet au poids, selon la taille : le serveur ou la caisse tape le prix. Le prix "
                        "ci-dessus s’affiche « à partir de » ; le client ne peut pas le commander seul depuis son "
                        "téléphone.",
                .valeur = prixASaisir,
                .onChanged = [g = garde(), this](bool v) {
                    if (g) modifier([&] { prixASaisir = v; });
                },
                .desactive = auPoids},
            Cle("prix-a-saisir")));
        sections.push_back(pile(
            {legende("Vente en boutique"),
             bloc(large, 2,
                  {cree<Champ>(ChampsChamp{.libelle = "Code-barres (facultatif)",
                                           .controleur = codeBarres.get(),
                                           .aide = "Celui de l’emballage (scannez-le ici avec la douchette), ou un code "
                                                   "à vous. La caisse retrouve l’article en le scannant.",
                                           .longueurMax = 32},
                               Cle("code-barres")),
                   cree<patron::Interrupteur>(
                       patron::ChampsInterrupteur{
                           .libelle = "Vendu au poids",
                           .aide = "Riz, haricot, viande… Le prix ci-dessus est le prix au kilo : la caisse indique le "
                                   "poids pesé, le prix se calcule.",
                           .valeur = auPoids,
                           .onChanged = [g = garde(), this](bool v) {
                               if (g) modifier([&] { auPoids = v; });
                           }},
                       Cle("au-poids"))})}));
        sections.push_back(options());
        sections.push_back(pile(
            {legende("Stock et facture normalisée"),
             bloc(large, 3,
                  {cree<patron::SelectionPatron>(patron::ChampsSelectionPatron{
                                                     .libelle = "Produit décompté à la vente",
                                                     .options = produits,
                                                     .valeur = produit,
                                                     .onChanged = [g = garde(), this](const std::string& v) {
                                                         if (g) modifier([&] { produit = v; });
                                                     }},
                                                 Cle("produit")),
                   cree<::Opacite>(produit.empty() ? 0.5 : 1.0,
                                 cree<Champ>(ChampsChamp{.libelle = "Unités par portion",
                                                         .controleur = quantite.get(),
                                                         .chiffres = true},
                                             Cle("quantite"))),
                   cree<patron::SelectionPatron>(patron::ChampsSelectionPatron{
                                                     .libelle = "Groupe de taxation",
                                                     .options = {{"", "Celui du régime (par défaut)"},
                                                                 {"A", "A – Exonéré"},
                                                                 {"B", "B – TVA 18 %"},
                                                                 {"E", "E – TPS"},
                                                                 {"F", "F – Taxes spécifiques"}},
                                                     .valeur = taxation,
                                                     .onChanged = [g = garde(), this](const std::string& v) {
                                                         if (g) modifier([&] { taxation = v; });
                                                     }},
                                                 Cle("taxation"))})}));
        Enfants boutons;
        // Removal is offered only for an existing dish. A new one shows "Enregistrer" alone.
        if (!p.plat.is_null())
            boutons.push_back(cree<Bouton>(
                ChampsBouton{.libelle = boutique() ? "Retirer de la vente" : "Retirer de la carte",
                             .variante = Variante::danger,
                             .hauteur = 48,
                             .tailleTexte = jetons::tBouton,
                             .onTap = occupe() ? std::function<void()>() : m_occupation.sur([this] { return retirer(); })},
                Cle("retirer")));
        boutons.push_back(cree<Bouton>(
            ChampsBouton{.libelle = "Enregistrer",
                         .hauteur = 48,
                         .tailleTexte = jetons::tBouton,
                         .onTap = occupe() ? std::function<void()>() : m_occupation.sur([this] { return enregistrer(); })},
            Cle("enregistrer")));
        sections.push_back(cree<RangeeRepliee>(12, std::move(boutons)));
        return pile(std::move(sections), 16);
    }

    // One chip per entry of `kBadges`. It is checked when its key is in `badges`, and a tap on the
    // chip or its checkbox toggles that key.
    Enfants puces() {
        Enfants v;
        for (const auto& [cle, libelle] : kBadges) {
            const std::string k = cle;
            const bool coche = std::find(badges.begin(), badges.end(), k) != badges.end();
            // `k` is captured by value, because the loop's `k` dies before any tap. The guard
            // drops taps after the state is gone.
            auto basculer = [g = garde(), this, k] {
                if (!g) return;
                modifier([&] {
                    const auto it = std::find(badges.begin(), badges.end(), k);
                    if (it == badges.end())
                        badges.push_back(k);
                    else
                        badges.erase(it);
                });
            };
            // As wide as its label: the row keeps its own width, 44 high.
            PtrElement corps = boite(
                {.remplissage = Marges::symetriques(12, 0),
                 .decoration = DecorationBoite{.couleur = (coche ? P::fondBleu : P::blanc).rgba(),
                                               .bordure = Bordure::toutes((coche ? P::bleu : P::ligne).rgba(), 2),
                                               .rayons = Rayons::tous(999)},
                 .contraintes = Contraintes{0, infini, 44, 44},
                 .enfant = rangee({cree<CaseACocher>(coche, [basculer](bool) { basculer(); }), espace(8, 0),
                                   texte(libelle, {.style = jetons::texte(jetons::t14, {.graisse = 600})})},
                                  0, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min)});
            // Exposes the chip as a checkbox with its label and state. The tap target is the whole
            // chip, not just the box.
            v.push_back(cree<Semantique>(
                InfosSemantiques{.libelle = libelle, .role = RoleSemantique::caseACocher, .coche = coche},
                tape(corps, basculer), Cle("badge:" + k)));
        }
        return v;
    }

    // A 44 × 44 tap target with a red trash icon, announced as a button with `libelle`.
    PtrElement corbeille(const std::string& libelle, std::function<void()> action, const std::string& cle) {
        return cree<Semantique>(InfosSemantiques{.libelle = libelle, .role = RoleSemantique::bouton},
                                tape(cree<BoiteTaillee>(44.0, 44.0, cree<Centrer>(cree<Icone>(traces::corbeille, 20,
                                                                                              std::nullopt, P::rougeFonce))),
                                     std::move(action)),
                                Cle(cle));
    }

    // One bordered box per group: its name with a trash button, the min and max fields, one row
    // per option, and a link adding an empty option. An "Ajouter un choix" button at the end adds
    // an empty group.
    PtrElement options() {
        Enfants boites;
        for (const auto& groupe : groupes) {
            Groupe* g = groupe.get();
            const std::string id = cleDe(g);
            // Read at build time for the trash label. An empty name reads "Retirer ce choix".
            const std::string nomGroupe = g->nom->texte();
            Enfants contenu{rangee(
                {cree<Etendu>(cree<Champ>(ChampsChamp{.libelle = "Nom du choix",
                                                      .controleur = g->nom.get(),
                                                      .onChange = [r = reconstruire()](const std::string&) { r(); }},
                                          Cle("groupe-nom:" + id))),
                 espace(8, 0),
                 corbeille("Retirer " + (nomGroupe.empty() ? std::string("ce choix") : nomGroupe),
                           [garde = garde(), this, g] {
                               if (!garde) return;
                               modifier([&] {
                                   // Erasing destroys the group with its controllers. The rebuild
                                   // that `modifier` triggers drops the fields that pointed at
                                   // them.
                                   std::erase_if(groupes, [g](const auto& x) { return x.get() == g; });
                               });
                           },
                           "groupe-retirer:" + id)},
                0, AlignementTransversal::fin)};
            contenu.push_back(espace(0, 12));
            contenu.push_back(rangee(
                {cree<Etendu>(cree<Champ>(ChampsChamp{.libelle = "Choix minimum", .controleur = g->min.get(), .chiffres = true},
                                          Cle("groupe-min:" + id))),
                 espace(12, 0),
                 cree<Etendu>(cree<Champ>(ChampsChamp{.libelle = "Choix maximum", .controleur = g->max.get(), .chiffres = true},
                                          Cle("groupe-max:" + id)))},
                0, AlignementTransversal::fin));
            for (const auto& option : g->options) {
                Option* o = option.get();
                const std::string oid = cleDe(o);
                contenu.push_back(espace(0, 12));
                contenu.push_back(rangee(
                    {cree<Etendu>(cree<Champ>(ChampsChamp{.libelle = "Option",
                                                          .controleur = o->nom.get(),
                                                          .onChange = [r = reconstruire()](const std::string&) { r(); }},
                                              Cle("option-nom:" + oid))),
                     espace(8, 0),
                     cree<BoiteTaillee>(112.0, std::nullopt,
                                        cree<Champ>(ChampsChamp{.libelle = "Supplément (F)",
                                                                .controleur = o->supplement.get(),
                                                                .chiffres = true},
                                                    Cle("option-supplement:" + oid))),
                     espace(4, 0),
                     corbeille("Retirer l’option " + o->nom->texte(),
                               [garde = garde(), this, g, o] {
                                   if (!garde) return;
                                   modifier([&] {
                                       // Removes only that option from its own group. `g` is still
                                       // valid here because the whole tree is rebuilt after any
                                       // group removal.
                                       std::erase_if(g->options, [o](const auto& x) { return x.get() == o; });
                                   });
                               },
                               "option-retirer:" + oid)},
                    0, AlignementTransversal::fin));
            }
            contenu.push_back(espace(0, 8));
            contenu.push_back(cree<Aligner>(
                Alignement::centreGauche(),
                cree<patron::BoutonLien>(patron::ChampsBoutonLien{.libelle = "Ajouter une option",
                                                                  .icone = kIconePlus,
                                                                  .onTap = [garde = garde(), this, g] {
                                                                      if (garde)
                                                                          modifier([&] {
                                                                              g->options.push_back(std::make_unique<Option>());
                                                                          });
                                                                  }},
                                         Cle("ajouter-option:" + id))));
            // Spacing goes only between boxes, not before the first.
            if (!boites.empty()) boites.push_back(espace(0, 12));
            boites.push_back(boite({.remplissage = Marges::toutes(12),
                                    .decoration = DecorationBoite{.couleur = P::blanc.rgba(),
                                                                  .bordure = Bordure::toutes(P::ligne.rgba(), 2),
                                                                  .rayons = Rayons::tous(12)},
                                    .enfant = pile(std::move(contenu))},
                                   Cle("groupe:" + id)));
        }
        Enfants section{legende("Options (piment, accompagnement…)")};
        // With no groups, the section holds just its heading and the add button.
        if (!boites.empty()) {
            section.push_back(pile(std::move(boites)));
            section.push_back(espace(0, 12));
        }
        section.push_back(cree<Aligner>(
            Alignement::centreGauche(),
            cree<Bouton>(ChampsBouton{.libelle = "Ajouter un choix",
                                      .variante = Variante::secondaire,
                                      .icone = cree<Icone>(kIconePlus, 18),
                                      .hauteur = 44,
                                      .tailleTexte = jetons::tBouton,
                                      .onTap = [garde = garde(), this] {
                                          if (garde) modifier([&] { groupes.push_back(std::make_unique<Groupe>()); });
                                      }},
                         Cle("ajouter-choix"))));
        return pile(std::move(section));
    }

    // The body that saves the dish; nothing when a check fails (its toast is shown).
    std::optional<Json> corps() const {
        // Checks run in order: name, then price. Only the first failing check shows a toast.
        const Annonces annonces = annoncesDe(contexte());
        const std::optional<std::int64_t> valeur = entierSaisi(prix->texte());
        if (format::rogne(nom->texte()).empty()) {
            annonces.erreur("Donnez un nom.");
            return std::nullopt;
        }
        // The price must be a non-negative whole number of francs: "" and "12.5" are refused, and
        // "0" is accepted.
        if (!valeur || *valeur < 0) {
            annonces.erreur("Le prix doit être un nombre entier de francs.");
            return std::nullopt;
        }
        Json liste = Json::array();
        // Groups with a blank trimmed name are dropped with their options, so a group added and
        // left unnamed is discarded on save.
        for (const auto& g : groupes)
            if (!format::rogne(g->nom->texte()).empty()) liste.push_back(g->versJson());
        Json b = Json::object();
        b["categorie"] = categorie;
        b["nom"] = format::rogne(nom->texte());
        b["description"] = format::rogne(description->texte());
        b["prix"] = *valeur;
        b["photo_url"] = format::rogne(photo);
        // With no drawing chosen, null is sent.
        b["icone"] = icone ? Json(*icone) : Json();
        b["badges"] = badges;
        b["visible"] = visible;
        b["groupes_options"] = std::move(liste);
        // No stock product is sent as null rather than "".
        b["produit_stock"] = produit.empty() ? Json() : Json(produit);
        // Clamped to 1–1 000 000: "" or "0" gives 1.
        b["quantite_stock"] = std::clamp<std::int64_t>(entierSaisi(quantite->texte()).value_or(1), 1, 1'000'000);
        b["groupe_taxation"] = taxation;
        // Weight selling overrides price entry: both on are saved as false.
        b["prix_a_saisir"] = prixASaisir && !auPoids;
        b["code_barres"] = format::rogne(codeBarres->texte());
        b["vendu_au_poids"] = auPoids;
        return b;
    }

    QCoro::Task<> enregistrer() {
        // A photo on its way would change the address just after this save.
        if (photoEnvoi || !m_conteneur) co_return;
        std::optional<Json> b = corps();
        if (!b) co_return;
        // The guard is taken before the await, so after the write it tells whether this state
        // still exists.
        const Garde g = garde();
        const ParametresFichePlat& p = element().p;
        const std::string mot = boutique() ? "Article" : "Plat";
        EcriturePatron e{.corps = std::move(b)};
        // An existing dish is patched at its own path, its id made into one path segment. A new
        // one goes to the collection with the request's default method.
        if (!p.plat.is_null()) {
            e.methode = "PATCH";
            e.chemin = p.base + "/plats/" + chemins::segment(lecture::texte(p.plat, "id"));
            e.succes = mot + " modifié.";
        } else {
            e.chemin = p.base + "/plats";
            e.succes = boutique() ? "Article ajouté." : "Plat ajouté à la carte.";
        }
        const std::optional<Json> reponse = co_await ecrirePatron(*m_conteneur, std::move(e));
        // The sheet closes with true only if the state survived the write and the write returned a
        // response. Otherwise the form stays open.
        if (g && reponse) patron::fermerFeuille<bool>(contexte(), true);
    }

    // Bound to the form: a change of size rebuilds the sheet's content and replaces this state's
    // element, so nothing of the element is kept across the confirmation.
    TacheLiee retirer() {
        const Garde g = garde();
        // Only an existing dish can be removed, and only once a build has recorded the container.
        if (element().p.plat.is_null() || !m_conteneur) co_return;
        const Json plat = element().p.plat;
        const std::string base = element().p.base;
        const bool magasin = boutique();
        std::string titre = magasin ? "Retirer cet article ?" : "Retirer ce plat ?";
        std::string description = "« " + lecture::texte(plat, "nom") + " » disparaît " +
                                  (magasin ? "de la vente" : "de la carte") + ". Il reste dans l’historique des ventes.";
        std::string action = "Retirer";
        const bool oui = co_await patron::confirmerPatron(contexte(), std::move(titre), std::move(description),
                                                         std::move(action));
        // Stops if the state was destroyed during the dialog or the owner declined.
        if (!g || !oui) co_return;
        EcriturePatron e{.methode = "DELETE",
                         .chemin = base + "/plats/" + chemins::segment(lecture::texte(plat, "id")),
                         .succes = magasin ? "Article retiré de la vente." : "Plat retiré de la carte."};
        // The container is taken only after the guard check above. The guard is checked again
        // after the write.
        Conteneur& conteneur = *m_conteneur;
        const std::optional<Json> reponse = co_await ecrirePatron(conteneur, std::move(e));
        if (g && reponse) patron::fermerFeuille<bool>(contexte(), true);
    }

    // Tracks the running save or removal for this state. `occupe` reads it to disable the buttons.
    Occupation m_occupation{*this};
    // Set by each build and used only for writes. It stays null until the first build.
    Conteneur* m_conteneur = nullptr;
};

} // namespace

// Each `FichePlat` gets a fresh state, which reads its dish in `initialiser`.
std::unique_ptr<State> FichePlat::creerEtat() const {
    return std::make_unique<EtatFichePlat>();
}

} // namespace carte
