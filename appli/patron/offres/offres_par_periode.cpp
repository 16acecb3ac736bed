/*
 * Lists a venue's timed offers and edits them through sheets. EtatOffres builds one card per offer
 * from the read at base + "/offres". Each card's button sends a PUT that resends the offer's
 * fields with "actif" flipped. "Nouvelle offre" opens a sheet holding FicheOffre, which watches
 * the menu's categories, checks its inputs and writes the new offer. It closes its sheet with
 * true, and only then does the list re-read. FicheOffre can open a further sheet, ChoixPlats,
 * which edits a copy of the chosen dish ids and closes with that copy.
 */
#include "patron/offres/page_offres.h"

#include "etat/annonces.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "patron/ecriture_patron.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "patron/offres/pieces_offres.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/media.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <algorithm>
using namespace moteur;

namespace offres {

namespace {

// The ids of a list of texts (anything else left out).
Json textes(const Json& objet, std::string_view cle) {
    // Builds a fresh array, so a missing member or a non-array gives an empty list and non-string
    // entries are dropped: ["a", 3, "b"] gives ["a", "b"].
    Json liste = Json::array();
    if (const Json* v = lecture::membre(objet, cle); v && v->is_array())
        for (const Json& e : *v)
            if (e.is_string()) liste.push_back(e);
    return liste;
}

// "2 catégories · 1 plat · du 5 mars · au 9 mars", the parts that apply.
std::string portee(const Json& offre) {
    // Parts are pushed in a fixed order (categories, dishes, start, end), and " · " goes only
    // between them. For example, 2 category ids, no dishes, "du" = "2025-03-05" and no "au" give
    // "2 catégories · du 5 mars". With nothing set, the result is "".
    std::vector<std::string> parties;
    const Json categories = textes(offre, "categories");
    const Json plats = textes(offre, "plats");
    if (!categories.empty()) parties.push_back(format::pluriel(categories.size(), "catégorie"));
    if (!plats.empty()) parties.push_back(format::pluriel(plats.size(), "plat"));
    // jourEtMois returns "" for a missing or malformed date, which is what leaves that part out.
    if (const std::string du = jourEtMois(lecture::texte(offre, "du")); !du.empty()) parties.push_back("du " + du);
    if (const std::string au = jourEtMois(lecture::texte(offre, "au")); !au.empty()) parties.push_back("au " + au);
    std::string t;
    for (const std::string& p : parties)
        t += (t.empty() ? "" : " · ") + p;
    return t;
}

// The list tab of timed offers. It keeps the state container from its last build so that tap
// handlers, which run later, can write and re-read through it.
class EtatOffres : public StateDe<Offres> {
public:
    PtrElement construire(Contexte& ctx) override {
        // Stays null until the first build; nouvelle checks it before re-reading.
        m_conteneur = &PorteeEtat::de(ctx);
        // The body is rebuilt by corps from whatever value is read at cle().
        return controle::selonLecture(cle(), [this](const Json& v) { return corps(v); });
    }

private:
    // The same key serves the list's read, the toggle's re-read and the re-read after a new offer,
    // so each of these refreshes this list.
    CleLecture cle() const { return {element().base + "/offres", 0}; }

    PtrElement corps(const Json& valeur) {
        // A non-array answer throws instead of drawing cards.
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        Enfants cartes;
        for (const Json& offre : lecture::objets(valeur)) cartes.push_back(carte(offre));
        Enfants lignes;
        // With no offers, an example of an offer takes the place of the cards. The "Nouvelle
        // offre" button is appended after a 16-px gap in both cases.
        if (cartes.empty())
            lignes.push_back(cree<patron::VidePatron>(
                "Aucune offre", "Exemple : −20 % sur les boissons du lundi au jeudi, de 17 h à 19 h. Le prix change "
                                "tout seul à la commande et sur le menu."));
        else
            lignes.push_back(pile(std::move(cartes), 12));
        lignes.push_back(espace(0, 16));
        lignes.push_back(principal("Nouvelle offre", m_occupation.sur([this]() -> QCoro::Task<> { return nouvelle(); }),
                                   Cle("nouvelle-offre")));
        return pile(std::move(lignes));
    }

    PtrElement carte(const Json& offre) {
        const std::string id = lecture::texte(offre, "id");
        const bool actif = lecture::vrai(offre, "actif");
        // A stopped offer is always grey "Arrêtée", whatever "active_maintenant" says. An active
        // one is green while the server marks it active now, otherwise blue "Programmée".
        PtrElement badge = !actif ? cree<patron::BadgePatron>("Arrêtée", patron::TonBadge::gris)
                           : lecture::vrai(offre, "active_maintenant") ? cree<patron::BadgePatron>("En cours", patron::TonBadge::vert)
                                                              : cree<patron::BadgePatron>("Programmée", patron::TonBadge::bleu);
        // Example: type "pourcentage", valeur 20, jours [0,1,2,3], debut "17:00", fin "19:00" give
        // "−20 % · lun., mar., mer., jeu. · 17:00 – 19:00". A missing valeur reads as 0. A missing
        // "jours" passes a JSON null, which joursOffre turns into "".
        const std::string ligne = reduction(lecture::texte(offre, "type"), lecture::entier(offre, "valeur").value_or(0)) +
                                  " · " + joursOffre(lecture::membre(offre, "jours") ? offre["jours"] : Json()) + " · " +
                                  lecture::texte(offre, "debut") + " – " + lecture::texte(offre, "fin");
        // The handler runs after this build returns, so it captures its own copy of the offer
        // instead of the reference.
        Json copie = offre;
        auto basculerOffre = [this, copie, actif, id] {
            Json corps = Json::object();
            // Only these fields are resent; any that is absent from the offer goes as JSON null,
            // and other members such as "id" or "active_maintenant" are not sent.
            for (const char* cle : {"nom", "type", "valeur", "jours", "debut", "fin", "du", "au", "plats", "categories"})
                corps[cle] = copie.contains(cle) ? copie[cle] : Json();
            corps["actif"] = !actif;
            // relire names the list's key, so a successful PUT re-reads the list and the badge and
            // button text follow the new state.
            EcriturePatron e{.methode = "PUT",
                             .chemin = element().base + "/offres/" + chemins::segment(id),
                             .corps = std::move(corps),
                             .succes = std::string(actif ? "Offre arrêtée." : "Offre remise."),
                             .relire = {cle()}};
            // All cards share m_basculer.
            ecrirePatron(m_basculer, *m_conteneur, std::move(e));
        };
        return cree<patron::CartePatron>(
            patron::ChampsCartePatron{
                .contenu = pile({enTete(patron::texteGras(lecture::texte(offre, "nom"), jetons::t(16)), badge), texte(ligne), gris(portee(offre)),
                                 espace(0, 12),
                                 secondaire(actif ? "Arrêter l’offre" : "Remettre l’offre",
                                            id.empty() ? nullptr : std::function<void()>(basculerOffre), Cle("basculer:" + id))})},
            Cle("offre:" + id));
    }

    // Takes the guard before the await so that nothing is re-read if this state is gone when the
    // sheet closes. Only a true result (the form saved) triggers the re-read; a dismissed sheet or
    // false does not.
    QCoro::Task<> nouvelle() {
        const Garde g = garde();
        const std::string base = element().base;
        // The sheet builds its content later, so the lambda captures base by value.
        patron::ContenuFeuille contenu = [base](Contexte&) -> PtrElement { return cree<FicheOffre>(base); };
        std::string titre = "Nouvelle offre";
        std::optional<std::string> description = "Le meilleur prix pour le client s’applique tout seul, à la commande.";
        const std::optional<bool> r =
            co_await patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre), std::move(description));
        if (g && r.value_or(false) && m_conteneur) relirePatron(*m_conteneur, cle());
    }

    // Used by the "Nouvelle offre" button.
    Occupation m_occupation{*this};
    // The stop/resume buttons send one request per tap; a second tap on a card while its request
    // runs does nothing.
    Occupation m_basculer{*this};
    Conteneur* m_conteneur = nullptr;
};

// The new-offer form. Typed fields and choices live in this state across rebuilds. "jours" holds
// the Choix keys "0" to "6", "du" and "au" hold the picked days or "", and "type" starts as a
// percentage.
class EtatFicheOffre : public StateDe<FicheOffre> {
public:
    ControleurTexte nom, valeur, debut, fin;
    std::string type = "pourcentage";
    std::vector<std::string> jours, categories, plats;
    std::string du, au;

    PtrElement construire(Contexte& ctx) override {
        const bool large = jetons::estLarge(DonneesMedia::de(ctx).taille.largeur);
        // Watching the categories read inside a Consommateur rebuilds the form when the menu
        // arrives or fails.
        return cree<Consommateur>([this, large](Contexte& ici, Surveillant& s) -> PtrElement {
            const CleLecture cleCarte{element().base + "/categories", 0};
            // Null unless the read failed; formulaire shows it in place of the loading text.
            m_echecCarte = controle::echecDesLectures(ici, s, {cleCarte});
            const Json* carte = s.surveiller(lecturePatronProvider(cleCarte)).donnee();
            // Anything but an array counts as no categories yet, which keeps the category and dish
            // pickers hidden.
            m_categories = carte && carte->is_array() ? *carte : Json::array();
            return formulaire(large);
        });
    }

private:
    // Wraps a setter so that a tap after this state is gone does nothing, and any change goes
    // through modifier so the form rebuilds with it.
    template <class F> auto modif(F f) {
        return [g = garde(), this, f](const std::string& v) {
            if (g) modifier([&] { f(v); });
        };
    }

    PtrElement formulaire(bool) {
        // The value field's label and hint follow the type: a percentage ("20") or the price
        // during the offer ("500").
        const bool pourcentage = type == "pourcentage";
        Enfants lignes{
            cree<Champ>(ChampsChamp{.libelle = "Nom", .controleur = &nom, .indication = "Happy hour", .longueurMax = 80,
                                    .autofocus = true},
                        Cle("nom")),
            pile({titreChamp("Réduction"),
                  cree<Choix>(Options{{"pourcentage", "En %"}, {"prix", "Prix fixe"}}, type, std::vector<std::string>{},
                              modif([this](const std::string& v) { type = v; }), "type:")}),
            cree<Champ>(ChampsChamp{.libelle = pourcentage ? "Pourcentage" : "Prix pendant l’offre (F)",
                                    .controleur = &valeur,
                                    .indication = pourcentage ? "20" : "500",
                                    .chiffres = true},
                        Cle("valeur")),
            pile({titreChamp("Jours"),
                  cree<Choix>(Options{{"0", "lun."}, {"1", "mar."}, {"2", "mer."}, {"3", "jeu."}, {"4", "ven."}, {"5", "sam."},
                                      {"6", "dim."}},
                              std::nullopt, jours, modif([this](const std::string& v) { basculer(jours, v); }), "jour:")}),
            cree<Grille>(2, 12,
                         Enfants{cree<Champ>(ChampsChamp{.libelle = "De",
                                                         .controleur = &debut,
                                                         .indication = "17:00",
                                                         .clavier = TypeClavier::dateHeure,
                                                         .longueurMax = 10},
                                             Cle("debut")),
                                 cree<Champ>(ChampsChamp{.libelle = "À",
                                                         .controleur = &fin,
                                                         .indication = "19:00",
                                                         .clavier = TypeClavier::dateHeure,
                                                         .longueurMax = 10},
                                             Cle("fin"))})};
        Options options;
        for (const Json& c : lecture::objets(m_categories))
            options.emplace_back(lecture::texte(c, "id"), lecture::texte(c, "nom"));
        Enfants categoriesEtPlats{titreChamp("Sur quelles catégories ?")};
        // Until categories exist, this slot shows the read's error box or a loading text, and the
        // dish button is not offered.
        if (options.empty()) {
            lignes.push_back(pile({titreChamp("Sur quelles catégories ?"),
                                   m_echecCarte ? m_echecCarte : gris("Chargement de la carte…")}));
        } else {
            lignes.push_back(pile({titreChamp("Sur quelles catégories ?"),
                                   cree<Choix>(std::move(options), std::nullopt, categories,
                                               modif([this](const std::string& v) { basculer(categories, v); }), "categorie:")}));
            // The label counts the chosen dishes, e.g. 1 gives "1 plat choisi · changer". The
            // button is blue once any dish is chosen.
            const std::size_t n = plats.size();
            const std::string libelle = n == 0 ? std::string("Choisir des plats")
                                               : format::pluriel(n, "plat") + (n >= 2 ? " choisis" : " choisi") + " · changer";
            lignes.push_back(pile(
                {titreChamp("Ou seulement certains plats"),
                 cree<Aligner>(Alignement::centreGauche(),
                               cree<Bouton>(ChampsBouton{.libelle = libelle,
                                                         .variante = n == 0 ? Variante::secondaire : Variante::bleu,
                                                         .hauteur = 44,
                                                         .tailleTexte = jetons::tBouton,
                                                         .onTap = m_occupation.sur([this]() -> QCoro::Task<> { return choisirPlats(); })},
                                            Cle("choisir-plats")))}));
        }
        // Each date callback is guarded like modif and stores the picked day, or "" when "Enlever
        // les dates" is tapped.
        lignes.push_back(cree<Validite>(
            du, au, [g = garde(), this](std::string v) { if (g) modifier([&] { du = std::move(v); }); },
            [g = garde(), this](std::string v) { if (g) modifier([&] { au = std::move(v); }); }, Cle("validite")));
        lignes.push_back(espace(0, 4));
        // While a save runs, principal gets no action and shows the button disabled, so a second
        // save cannot start.
        lignes.push_back(principal("Enregistrer l’offre",
                                   m_occupation.active() ? nullptr
                                                         : m_occupation.sur([this]() -> QCoro::Task<> { return enregistrer(); }),
                                   Cle("enregistrer-offre")));
        return pile(std::move(lignes), 12);
    }

    // The sheet gets snapshots of the categories and current dishes. A dismissed sheet (no value)
    // keeps the selection, while an empty list from "Aucun plat précis" clears it.
    QCoro::Task<> choisirPlats() {
        const Garde g = garde();
        Json categoriesLues = m_categories;
        std::vector<std::string> actuels = plats;
        patron::ContenuFeuille contenu = [categoriesLues, actuels](Contexte&) -> PtrElement {
            return cree<ChoixPlats>(categoriesLues, actuels);
        };
        std::string titre = "Quels plats ?";
        std::optional<std::string> description = "L’offre s’applique à ces plats, en plus des catégories choisies.";
        const std::optional<std::vector<std::string>> choisis = co_await patron::ouvrirFeuille<std::vector<std::string>>(
            contexte(), std::move(contenu), std::move(titre), std::move(description));
        if (g && choisis) modifier([&] { plats = *choisis; });
    }

    QCoro::Task<> enregistrer() {
        // The announcements are fetched before any await; they are used only for the refusals,
        // which happen before the write.
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        const bool pourcentage = type == "pourcentage";
        const std::string nomOffre = format::rogne(nom.texte());
        // Non-digit or empty input reads as 0 and is refused below. A percentage must be 1 to 100;
        // a fixed price only has to be positive.
        const std::int64_t v = nombre(valeur.texte()).value_or(0);
        const auto de = heureIso(debut.texte());
        const auto a = heureIso(fin.texte());
        std::optional<std::string> refus;
        // Checks run in order and only the first failing rule is shown. Example: a name, 20 %, no
        // days and valid hours give "Choisissez au moins un jour.".
        if (nomOffre.empty())
            refus = "Donnez un nom à l’offre.";
        else if (v <= 0 || (pourcentage && v > 100))
            refus = pourcentage ? "Réduction entre 1 et 100 %." : "Donnez le prix pendant l’offre.";
        else if (jours.empty())
            refus = "Choisissez au moins un jour.";
        else if (!de || !a)
            refus = "Donnez les heures, par exemple 17:00 et 19:00.";
        else if (categories.empty() && plats.empty())
            refus = "Choisissez au moins une catégorie ou un plat de la carte.";
        else if (!du.empty() && !au.empty() && au < du)
            refus = "La date de fin est avant la date de début.";
        if (refus) {
            annonces.erreur(*refus);
            co_return;
        }
        // The day keys become sorted numbers: tapping Friday then Monday stores ["4", "0"] and
        // sends [0, 4].
        std::vector<int> numeros;
        for (const std::string& j : jours)
            numeros.push_back(std::stoi(j));
        std::sort(numeros.begin(), numeros.end());
        // An unset date is sent as JSON null through jourOuNul.
        Json corps{{"nom", nomOffre}, {"type", type},       {"valeur", v},           {"jours", numeros},
                   {"debut", *de},    {"fin", *a},          {"categories", categories}, {"plats", plats},
                   {"du", jourOuNul(du)}, {"au", jourOuNul(au)}};
        // This write names nothing to re-read; the list is refreshed by nouvelle when this sheet
        // closes with true.
        EcriturePatron ecriture{.chemin = element().base + "/offres", .corps = std::move(corps), .succes = std::string("Offre enregistrée.")};
        const std::optional<Json> r =co_await ecrirePatron(PorteeEtat::de(contexte()), std::move(ecriture));
        // The sheet closes only when the write returned a value; on failure the form stays open
        // with its inputs.
        if (g && r) patron::fermerFeuille<bool>(contexte(), true);
    }

    Json m_categories = Json::array();
    PtrElement m_echecCarte; // the menu's read failed: its error box
    Occupation m_occupation{*this};
};

// The dish picker. It edits `copie` and leaves the element's ids untouched until "Garder" closes
// the sheet with the copy.
class EtatChoixPlats : public StateDe<ChoixPlats> {
public:
    std::vector<std::string> copie;
    // Copied once at creation, so later rebuilds keep the taps made in the sheet.
    void initialiser() override { copie = element().choisis; }

    PtrElement construire(Contexte&) override {
        Enfants lignes;
        // One group per category, titled with its name; a category without dishes gets no group.
        for (const Json& c : lecture::objets(element().categories)) {
            Options plats;
            for (const Json& p : lecture::objets(c, "plats"))
                plats.emplace_back(lecture::texte(p, "id"), lecture::texte(p, "nom"));
            if (plats.empty()) continue;
            lignes.push_back(pile({titreChamp(lecture::texte(c, "nom")),
                                   cree<Choix>(std::move(plats), std::nullopt, copie,
                                               [g = garde(), this](const std::string& id) {
                                                   if (g) modifier([&] { basculer(copie, id); });
                                               },
                                               "plat:")}));
        }
        const std::size_t n = copie.size();
        // With nothing chosen, the button reads "Aucun plat précis" and closes with an empty list.
        lignes.push_back(principal(n == 0 ? std::string("Aucun plat précis") : "Garder " + format::pluriel(n, "plat"),
                                   [this] { patron::fermerFeuille<std::vector<std::string>>(contexte(), copie); },
                                   Cle("garder-plats")));
        return pile(std::move(lignes), 12);
    }
};

} // namespace

std::unique_ptr<State> Offres::creerEtat() const {
    return std::make_unique<EtatOffres>();
}
std::unique_ptr<State> FicheOffre::creerEtat() const {
    return std::make_unique<EtatFicheOffre>();
}
std::unique_ptr<State> ChoixPlats::creerEtat() const {
    return std::make_unique<EtatChoixPlats>();
}

} // namespace offres
