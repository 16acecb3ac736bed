// The owner's offers and purchasing on the venue's one state: timed offers, promo codes (the same
// list the register checks a typed code against), the dish of the day (a mark on the menu's dish),
// suppliers and purchase orders (the orders the staff goods reception receives), recipes, the
// margins they give and an estimated profit over a period.
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>

namespace essai::lieu {
namespace {

using SegmentsPatronOffres = std::vector<std::string>;

// Replaces a missing or non-array value with an empty array in the state and returns a reference
// into it.
Json& listePatronOffres(Json& etat, const char* cle) {
    Json& l = etat[cle];
    if (!l.is_array()) l = Json::array();
    return l;
}

// Increments the named counter in "compteurs" before use and returns the prefix followed by the
// new value.
std::string prochainIdPatronOffres(Json& etat, const char* compteur, const char* prefixe) {
    Json& c = etat["compteurs"];
    const long long n = entier(c, compteur) + 1;
    c[compteur] = n;
    return std::string(prefixe) + std::to_string(n);
}

// The Benin calendar day (UTC + 1 h) of an ISO 8601 instant.
std::string jourBeninPatronOffres(const std::string& iso) {
    // An instant that cannot be parsed gives an empty day, which falls outside every period in
    // benefice.
    const QDateTime t = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
    if (!t.isValid()) return {};
    // An instant at 23:30 UTC is already 00:30 of the next day in Benin.
    return t.toUTC().addSecs(3600).date().toString(Qt::ISODate).toStdString();
}

// A list of the state, an empty one when absent (never a temporary: pointers into it are kept).
const Json& lue(const Json& etat, const char* cle) {
    static const Json vide = Json::array();
    return etat.contains(cle) && etat[cle].is_array() ? etat[cle] : vide;
}

// The shared 404 answer for an unknown offer, code, order or dish.
const ReponsePatron kIntrouvablePatronOffres = erreurPatron(404, "introuvable", "Introuvable : la page n’est peut-être plus à jour.");

// The flag is passed as true on each route here that writes to the state.
ReponsePatron okPatronOffres(Json corps, bool change = false, int statut = 200) {
    return ReponsePatron{statut, std::move(corps), change};
}

// ---- Timed offers --------------------------------------------------------------------------------

bool activeMaintenant(const Json& offre, const std::string& maintenant) {
    // An offer with no "actif" key counts as switched on.
    if (!offre.value("actif", true)) return false;
    const QDateTime t = QDateTime::fromString(QString::fromStdString(maintenant), Qt::ISODate).toUTC().addSecs(3600);
    const std::string jour = t.date().toString(Qt::ISODate).toStdString();
    // The Benin weekday of now, counted from 0 for Monday, is what "jours" lists.
    const long long semaine = t.date().dayOfWeek() - 1; // 0 = Monday
    bool leJour = false;
    // Non-integer entries in "jours" never match.
    for (const Json& j : offre.value("jours", Json::array()))
        leJour = leJour || (j.is_number_integer() && j.get<long long>() == semaine);
    if (!leJour) return false;
    // "du" and "au" are ISO days compared as strings, and both bounds are inclusive.
    if (!texte(offre, "du").empty() && jour < texte(offre, "du")) return false;
    if (!texte(offre, "au").empty() && jour > texte(offre, "au")) return false;
    const std::string heure = t.time().toString("HH:mm").toStdString();
    const std::string debut = texte(offre, "debut"), fin = texte(offre, "fin");
    // The same start and end hour: the whole day.
    if (debut == fin) return true;
    // When the end is earlier than the start, the window runs past midnight: with debut "22:00"
    // and fin "02:00", both 23:30 and 01:00 are inside, but 12:00 is not.
    return debut < fin ? debut <= heure && heure < fin : heure >= debut || heure < fin;
}

// The name must hold something other than spaces. The value must be positive, and a percentage may
// be at most 100.
std::optional<ReponsePatron> verifierOffre(const Json& c) {
    if (texte(c, "nom").find_first_not_of(' ') == std::string::npos)
        return erreurPatron(422, "nom_requis", "Donnez un nom à l’offre.");
    const long long v = entier(c, "valeur");
    if (v <= 0 || (texte(c, "type") == "pourcentage" && v > 100))
        return erreurPatron(422, "valeur_invalide", "Réduction entre 1 et 100 %.");
    return std::nullopt;
}

// Copies a fixed set of keys and writes null for absent ones, so a PUT clears fields that the new
// body leaves out.
Json copieOffre(const Json& c) {
    Json o = Json::object();
    for (const char* cle : {"nom", "type", "valeur", "jours", "debut", "fin", "categories", "plats", "du", "au"})
        o[cle] = c.contains(cle) ? c[cle] : Json();
    return o;
}

// ---- Promo codes --------------------------------------------------------------------------------

// The codes, each with its id (a seeded code gets one from its text).
Json& codes(Json& etat) {
    // The defaults are written into the state itself on each call, so every reader sees an id, an
    // "actif" flag and a usage count.
    Json& l = listePatronOffres(etat, "codes_promo");
    for (Json& c : l) {
        if (texte(c, "id").empty()) c["id"] = "cp-" + texte(c, "code");
        if (!c.contains("actif")) c["actif"] = true;
        if (!c.contains("utilise")) c["utilise"] = 0;
    }
    return l;
}

// ---- Menu, stock, suppliers ------------------------------------------------------------------------

Json* platPatronOffres(Json& etat, const std::string& id, std::string* categorie = nullptr) {
    // Searches every category and returns the first dish with this id, giving its category's name
    // when asked for.
    for (Json& c : listePatronOffres(etat["carte"], "categories"))
        if (Json* p = parId(c["plats"], id)) {
            if (categorie) *categorie = texte(c, "nom");
            return p;
        }
    return nullptr;
}

// A product missing from the stock is costed at 0.
long long prixAchat(const Json& etat, const std::string& produit) {
    const Json* p = parId(lue(etat, "stock"), produit);
    return p ? entier(*p, "prix_achat") : 0;
}

// The cost of one portion from its recipe (nothing without a recipe).
std::optional<long long> cout(const Json& etat, const std::string& platId) {
    const Json recettes = etat.value("recettes", Json::object());
    if (!recettes.contains(platId) || recettes[platId].value("ingredients", Json::array()).empty()) return std::nullopt;
    long long total = 0;
    for (const Json& i : recettes[platId]["ingredients"])
        total += (i.contains("quantite") && i["quantite"].is_number() ? std::llround(i["quantite"].get<double>()) : 0) *
                 prixAchat(etat, texte(i, "produit"));
    return total;
}

// The rate is an integer percentage of the price: a price of 1000 with a cost of 350 gives a
// margin of 650 and a rate of 65. A dish without a recipe gets an empty object.
Json marge(const Json& etat, const std::string& platId, long long prix) {
    Json m = Json::object();
    if (const auto c = cout(etat, platId)) {
        m["cout"] = *c;
        m["marge"] = prix - *c;
        m["taux"] = prix > 0 ? (prix - *c) * 100 / prix : 0;
    }
    return m;
}

// An order as the owner reads it: the supplier's name and number, its lines named from the stock,
// the estimated total and the message for the supplier.
Json bonLu(const Json& etat, const Json& bon) {
    // Works on a copy, so the stored order keeps its supplier snapshot and its lines as they are.
    Json b = bon;
    const std::string fid = texte(bon["fournisseur"], "id");
    // When the supplier still exists, its current name and phone replace the snapshot taken when
    // the order was created.
    if (const Json* f = parId(lue(etat, "fournisseurs"), fid))
        b["fournisseur"] = {{"id", fid}, {"nom", texte(*f, "nom")}, {"telephone", texte(*f, "telephone")}};
    long long total = 0;
    std::string message = "Bonjour " + texte(b["fournisseur"], "nom") + ", voici notre commande " + texte(bon, "numero") + " :";
    for (Json& l : b["lignes"]) {
        const Json* p = parId(lue(etat, "stock"), texte(l, "produit"));
        if (p) {
            if (texte(l, "nom").empty()) l["nom"] = texte(*p, "nom");
            if (texte(l, "unite").empty()) l["unite"] = texte(*p, "unite");
        }
        if (!l.contains("quantite_recue")) l["quantite_recue"] = 0;
        // The estimated total is the sum of the lines' "prix_estime".
        total += entier(l, "prix_estime");
        message += "\n- " + std::to_string(entier(l, "quantite")) + " " + texte(l, "unite") + " " + texte(l, "nom");
    }
    if (const std::string note = texte(bon, "note"); !note.empty()) message += "\n" + note;
    b["total_estime"] = total;
    // The message ends with the venue's name from its configuration.
    b["texte"] = message + "\nMerci, " + texte(etat["configuration"]["etablissement"], "nom") + ".";
    return b;
}

// ---- Profit --------------------------------------------------------------------------------------

Json benefice(const Json& etat, const std::string& depuis, const std::string& jusqu) {
    // Both bounds are inclusive ISO days compared as strings, and an instant that cannot be parsed
    // is never inside the period.
    const auto dansPeriode = [&](const std::string& iso) {
        const std::string j = jourBeninPatronOffres(iso);
        return !j.empty() && j >= depuis && j <= jusqu;
    };
    long long ventes = 0, coutVentes = 0, sansRecette = 0;
    std::map<std::string, Json> plats;
    std::vector<std::string> ordre;
    for (const Json& c : etat.value("commandes", Json::array())) {
        if (!dansPeriode(texte(c, "cree_le"))) continue;
        for (const Json& l : c.value("lignes", Json::array())) {
            const std::string statut = texte(l, "statut");
            // Cancelled, sold-out and still-to-confirm lines are not counted as sales.
            if (statut == "annulee" || statut == "epuisee" || statut == "a_valider") continue;
            // Sales are counted net of each line's discount. A line without a quantity counts as
            // one portion.
            const long long montant = entier(l, "montant") - entier(l, "remise");
            const long long q = entier(l, "quantite", 1);
            ventes += montant;
            const std::string id = texte(l, "plat");
            const auto unite = cout(etat, id);
            // Dishes with a recipe add their cost. The sales of dishes without one are totalled
            // apart, since their cost is unknown.
            if (unite)
                coutVentes += *unite * q;
            else
                sansRecette += montant;
            // Dishes are listed in the order their first line was seen.
            if (!plats.count(id)) {
                ordre.push_back(id);
                plats[id] = {{"nom", texte(l, "nom_plat")}, {"quantite", 0}, {"ventes", 0}};
            }
            Json& p = plats[id];
            p["quantite"] = entier(p, "quantite") + q;
            p["ventes"] = entier(p, "ventes") + montant;
            // Only dishes with a recipe get a "marge" key.
            if (unite) p["marge"] = entier(p, "marge") + montant - *unite * q;
        }
    }
    long long depenses = 0;
    for (const Json& m : etat.value("mouvements", Json::array()))
        if (texte(m, "type") == "depense" && dansPeriode(texte(m, "enregistre_le"))) depenses += entier(m, "montant");
    long long achats = 0;
    // Stock entries are valued at the product's current purchase price.
    for (const Json& m : etat.value("mouvements_stock", Json::array()))
        if (texte(m, "type") == "entree" && dansPeriode(texte(m, "le")))
            achats += entier(m, "quantite") * prixAchat(etat, texte(m, "produit"));
    Json listePatronOffres = Json::array();
    for (const std::string& id : ordre)
        listePatronOffres.push_back(plats[id]);
    // Highest sales first. The sort is stable, so ties keep the order of first sale.
    std::stable_sort(listePatronOffres.begin(), listePatronOffres.end(),
                     [](const Json& a, const Json& b) { return entier(a, "ventes") > entier(b, "ventes"); });
    // Delivered purchases are reported, but only the cash expenses are taken off the gross margin.
    const long long margeBrute = ventes - coutVentes;
    return {{"ventes", ventes},
            {"cout_des_ventes", coutVentes},
            {"marge_brute", margeBrute},
            {"depenses_caisse", depenses},
            {"benefice_estime", margeBrute - depenses},
            {"achats_livres", achats},
            {"ventes_sans_recette", sansRecette},
            {"plats", listePatronOffres}};
}

// ---- The area ---------------------------------------------------------------------------------------

std::optional<ReponsePatron> traiterPatronOffres(RequetePatron& r) {
    const SegmentsPatronOffres& s = r.segments;
    Json& etat = r.etat;
    const std::string& m = r.methode;

    // Timed offers.
    if (s == SegmentsPatronOffres{"offres"} && m == "GET") {
        Json l = Json::array();
        for (const Json& o : listePatronOffres(etat, "offres")) {
            Json v = o;
            // The "active now" flag is computed for each read and never stored.
            v["active_maintenant"] = activeMaintenant(o, r.maintenant);
            l.push_back(std::move(v));
        }
        return okPatronOffres(l);
    }
    if (s == SegmentsPatronOffres{"offres"} && m == "POST") {
        if (auto refus = verifierOffre(r.corps)) return refus;
        Json o = copieOffre(r.corps);
        // A new offer gets the next "of-" id and starts switched on.
        o["id"] = prochainIdPatronOffres(etat, "offre", "of-");
        o["actif"] = true;
        listePatronOffres(etat, "offres").push_back(o);
        return okPatronOffres(o, true, 201);
    }
    if (s.size() == 2 && s[0] == "offres" && m == "PUT") {
        Json* o = parId(listePatronOffres(etat, "offres"), s[1]);
        if (!o) return kIntrouvablePatronOffres;
        if (auto refus = verifierOffre(r.corps)) return refus;
        // The stored offer is replaced as a whole, keeping its id. "actif" comes from the body and
        // defaults to on.
        Json nouvelle = copieOffre(r.corps);
        nouvelle["id"] = s[1];
        nouvelle["actif"] = r.corps.value("actif", true);
        *o = nouvelle;
        return okPatronOffres(nouvelle, true);
    }

    // Promo codes.
    if (s == SegmentsPatronOffres{"codes-promo"} && m == "GET") return okPatronOffres(codes(etat));
    if (s == SegmentsPatronOffres{"codes-promo"} && m == "POST") {
        const std::string code = texte(r.corps, "code");
        // Only capital letters and digits are accepted, so "happy10" is refused while "HAPPY10"
        // passes.
        static const QRegularExpression motif(QStringLiteral("^[A-Z0-9]{3,20}$"));
        if (!motif.match(QString::fromStdString(code)).hasMatch())
            return erreurPatron(422, "code_invalide", "Le code : 3 à 20 lettres ou chiffres, sans espace ni accent.");
        // The duplicate check compares the exact text of the code.
        for (const Json& c : codes(etat))
            if (texte(c, "code") == code) return erreurPatron(409, "code_existant", "Ce code existe déjà.");
        Json c{{"id", prochainIdPatronOffres(etat, "code_promo", "cp-")},
               {"code", code},
               {"type", texte(r.corps, "type") == "montant" ? "montant" : "pourcentage"},
               {"valeur", entier(r.corps, "valeur")},
               {"du", r.corps.value("du", Json())},
               {"au", r.corps.value("au", Json())},
               {"utilisations_max", r.corps.value("utilisations_max", Json())},
               {"utilise", 0},
               {"note", texte(r.corps, "note")},
               {"actif", true}};
        codes(etat).push_back(c);
        return okPatronOffres(c, true, 201);
    }
    if (s.size() == 2 && s[0] == "codes-promo" && m == "PATCH") {
        Json* c = parId(codes(etat), s[1]);
        if (!c) return kIntrouvablePatronOffres;
        (*c)["actif"] = r.corps.value("actif", true);
        return okPatronOffres(*c, true);
    }

    // The dish of the day: one dish marked for today's Benin day.
    if (s == SegmentsPatronOffres{"plat-du-jour"} && m == "POST") {
        const std::string id = texte(r.corps, "plat");
        Json* p = platPatronOffres(etat, id);
        if (!p) return kIntrouvablePatronOffres;
        // Only an explicit null "date" removes the mark, and only from this dish.
        const bool enlever = r.corps.contains("date") && r.corps["date"].is_null();
        if (enlever) {
            p->erase("du_jour_le");
        } else {
            // Every other mark is cleared first, so setting a dish of the day leaves only that one
            // marked.
            for (Json& c : listePatronOffres(etat["carte"], "categories"))
                for (Json& autre : c["plats"])
                    autre.erase("du_jour_le");
            (*p)["du_jour_le"] = jourBeninPatronOffres(r.maintenant);
        }
        return okPatronOffres(*p, true);
    }

    // Suppliers.
    if (s == SegmentsPatronOffres{"fournisseurs"} && m == "GET") return okPatronOffres(listePatronOffres(etat, "fournisseurs"));
    if (s == SegmentsPatronOffres{"fournisseurs"} && m == "POST") {
        // A name made only of spaces is refused.
        if (texte(r.corps, "nom").find_first_not_of(' ') == std::string::npos)
            return erreurPatron(422, "nom_requis", "Donnez le nom du fournisseur.");
        Json f{{"id", prochainIdPatronOffres(etat, "fournisseur", "f-")},
               {"nom", texte(r.corps, "nom")},
               {"telephone", texte(r.corps, "telephone")},
               {"note", texte(r.corps, "note")},
               {"actif", true}};
        listePatronOffres(etat, "fournisseurs").push_back(f);
        return okPatronOffres(f, true, 201);
    }

    // Purchase orders.
    if (s == SegmentsPatronOffres{"bons-commande"} && m == "GET") {
        Json l = Json::array();
        for (const Json& b : listePatronOffres(etat, "bons_commande"))
            l.push_back(bonLu(etat, b));
        std::reverse(l.begin(), l.end()); // the newest first
        return okPatronOffres(l);
    }
    if (s == SegmentsPatronOffres{"bons-commande"} && m == "POST") {
        const Json* f = parId(listePatronOffres(etat, "fournisseurs"), texte(r.corps, "fournisseur"));
        if (!f) return erreurPatron(422, "fournisseur_inconnu", "Choisissez le fournisseur.");
        Json lignes = Json::array();
        for (const Json& l : r.corps.value("lignes", Json::array())) {
            const Json* p = parId(lue(etat, "stock"), texte(l, "produit"));
            // Lines for unknown products or with a quantity below 1 are dropped without an error.
            if (!p || entier(l, "quantite") < 1) continue;
            lignes.push_back({{"produit", texte(l, "produit")},
                              {"nom", texte(*p, "nom")},
                              {"unite", texte(*p, "unite")},
                              {"quantite", entier(l, "quantite")},
                              {"quantite_recue", 0},
                              {"prix_estime", l.value("prix_estime", Json())}});
        }
        if (lignes.empty()) return erreurPatron(422, "lignes_vides", "Donnez la quantité d’au moins un produit.");
        // The number is the counter plus 13, read before the counter is increased: with the
        // counter at 0 the order becomes "BC-13", and the next one "BC-14".
        const std::string n = std::to_string(entier(etat["compteurs"], "bon_commande") + 13);
        prochainIdPatronOffres(etat, "bon_commande", "");
        Json b{{"id", "bc-" + n},
               {"numero", "BC-" + n},
               {"statut", "brouillon"},
               {"fournisseur", {{"id", texte(*f, "id")}, {"nom", texte(*f, "nom")}}},
               {"note", texte(r.corps, "note")},
               {"lignes", lignes},
               {"cree_le", r.maintenant}};
        listePatronOffres(etat, "bons_commande").push_back(b);
        return okPatronOffres(bonLu(etat, b), true, 201);
    }
    if (s.size() == 2 && s[0] == "bons-commande" && m == "PATCH") {
        Json* b = parId(listePatronOffres(etat, "bons_commande"), s[1]);
        if (!b) return kIntrouvablePatronOffres;
        const std::string de = texte(*b, "statut"), vers = texte(r.corps, "statut");
        // Only draft → sent, draft → cancelled and sent → cancelled are allowed. Repeating the
        // current status is refused as well.
        const bool permis = (vers == "envoye" && de == "brouillon") ||
                            (vers == "annule" && (de == "brouillon" || de == "envoye"));
        if (!permis) return erreurPatron(409, "statut_invalide", "Ce bon a déjà changé : rafraîchissez la page.");
        (*b)["statut"] = vers;
        return okPatronOffres(bonLu(etat, *b), true);
    }

    // Recipes and margins.
    if (s == SegmentsPatronOffres{"marges"} && m == "GET") {
        Json l = Json::array();
        for (const Json& c : listePatronOffres(etat["carte"], "categories"))
            for (const Json& p : c.value("plats", Json::array())) {
                Json e{{"id", texte(p, "id")}, {"nom", texte(p, "nom")}, {"categorie", texte(c, "nom")},
                       {"prix", entier(p, "prix")}};
                e.update(marge(etat, texte(p, "id"), entier(p, "prix")));
                l.push_back(std::move(e));
            }
        // Least profitable first; dishes without a recipe after those that have one.
        std::stable_sort(l.begin(), l.end(), [](const Json& a, const Json& b) {
            // 1000 is above any real rate, so dishes without a recipe sort after every dish that
            // has one.
            const long long ta = a.contains("taux") ? entier(a, "taux") : 1000;
            const long long tb = b.contains("taux") ? entier(b, "taux") : 1000;
            return ta < tb;
        });
        return okPatronOffres(l);
    }
    if (s.size() == 3 && s[0] == "plats" && s[2] == "recette" && (m == "GET" || m == "PUT")) {
        const Json* p = platPatronOffres(etat, s[1]);
        if (!p) return kIntrouvablePatronOffres;
        const long long prix = entier(*p, "prix");
        if (m == "PUT") {
            Json ingredients = Json::array();
            // Only ingredients with a whole quantity of at least 1 and a product known in the
            // stock are kept. The recipe is then replaced as a whole.
            for (const Json& i : r.corps.value("ingredients", Json::array()))
                if (entier(i, "quantite") >= 1 && parId(lue(etat, "stock"), texte(i, "produit")))
                    ingredients.push_back({{"produit", texte(i, "produit")}, {"quantite", entier(i, "quantite")}});
            etat["recettes"][s[1]] = {{"ingredients", ingredients}};
        }
        // A dish with no recipe yet reads as an empty ingredient list. The flag marks a change
        // only for PUT.
        Json recette = etat.value("recettes", Json::object()).value(s[1], Json{{"ingredients", Json::array()}});
        recette.update(marge(etat, s[1], prix));
        return okPatronOffres(recette, m == "PUT");
    }
    // The period comes from the "depuis" and "jusqu" parameters.
    if (s == SegmentsPatronOffres{"benefice"} && m == "GET") return okPatronOffres(benefice(etat, r.parametre("depuis"), r.parametre("jusqu")));
    return std::nullopt;
}

} // namespace

extern const ModulePatron patronOffres;
const ModulePatron patronOffres{traiterPatronOffres};

long long prixDuMoment(const Json& etat, const Json& platPatronOffres, const std::string& categorie, const std::string& maintenant) {
    // The starting price is the dish's "prix_du_moment" when present, otherwise its price.
    long long prix = entier(platPatronOffres, "prix_du_moment", entier(platPatronOffres, "prix"));
    const auto contient = [](const Json& listePatronOffres, const std::string& id) {
        return listePatronOffres.is_array() && std::find(listePatronOffres.begin(), listePatronOffres.end(), Json(id)) != listePatronOffres.end();
    };
    for (const Json& o : lue(etat, "offres")) {
        if (!activeMaintenant(o, maintenant)) continue;
        // An active offer applies when it lists the dish's id or the category passed in.
        if (!contient(o.value("plats", Json()), texte(platPatronOffres, "id")) && !contient(o.value("categories", Json()), categorie))
            continue;
        const long long v = entier(o, "valeur");
        // A "prix" offer sets the price directly. Any other type takes a percentage off the base
        // price: 2000 with 25 gives 1500.
        const long long offert = texte(o, "type") == "prix" ? v : entier(platPatronOffres, "prix") * (100 - v) / 100;
        // The lowest price wins, and a negative result is ignored.
        if (offert >= 0 && offert < prix) prix = offert;
    }
    return prix;
}

Json carteDuMoment(const Json& etat, const std::string& maintenant) {
    // Works on a copy of the menu, so the prices of the moment never reach the stored state.
    Json carte = etat.value("carte", Json::object());
    if (!carte.contains("categories") || !carte["categories"].is_array()) return carte;
    for (Json& categorie : carte["categories"]) {
        if (!categorie.contains("plats") || !categorie["plats"].is_array()) continue;
        for (Json& platPatronOffres : categorie["plats"]) {
            // Dishes whose price is typed at the register or sold by weight keep their own price.
            if (platPatronOffres.value("prix_a_saisir", false) || platPatronOffres.value("vendu_au_poids", false)) continue;
            const long long prix = prixDuMoment(etat, platPatronOffres, texte(categorie, "id"), maintenant);
            // The key is added only when an offer lowers the price, so the dishes that have it are
            // the discounted ones.
            if (prix != entier(platPatronOffres, "prix")) platPatronOffres["prix_du_moment"] = prix;
        }
    }
    return carte;
}

} // namespace essai::lieu
