// The owner's menu and stock: categories and dishes (the same menu the staff read), dish photos
// (kept in the state, served back at "/photos/<name>"), the menu import (reading a typed list, a
// CSV file or a photo; the draft; the import), and the stock products, movements, counts and bar
// check. Staff record stock movements and counts with the operations "stock.mouvement" and
// "stock.inventaire"; sales of a dish linked to a product count as its movements.
#include "noyau/json.h"
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

namespace essai::lieu {
namespace {

using SegmentsPatronCarte = std::vector<std::string>;

// Success replies default to status 200; creations pass 201.
ReponseCarte ok(Json corps, int statut = 200) {
    return {statut, std::move(corps)};
}

ReponseCarte refus(int statut, const std::string& code, const std::string& message) {
    return {statut, Json{{"code", code}, {"message", message}}};
}

// Trims spaces, tabs and line ends at both ends before lowering the case. Text made only of these
// becomes empty, which is how callers treat blank names as missing.
std::string minuscules(std::string s) {
    const auto debut = s.find_first_not_of(" \t\r\n");
    const auto fin = s.find_last_not_of(" \t\r\n");
    s = debut == std::string::npos ? std::string() : s.substr(debut, fin - debut + 1);
    // Lower case of the text as typed (ASCII letters; accents are compared as they are).
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads the counter kept under etat["compteurs"][prefixe], adds one and stores it back. A stored 4
// for "plat" gives "plat-5" and stores 5. The counter only grows here, so ids are not reused after
// a deletion.
std::string prochainId(Json& etat, const char* prefixe) {
    Json& compteurs = etat["compteurs"];
    const long long n = entier(compteurs, prefixe) + 1;
    compteurs[prefixe] = n;
    return std::string(prefixe) + "-" + std::to_string(n);
}

// The Benin calendar day (UTC + 1 h) of an ISO 8601 instant, "" when it is not one.
std::string jourBenin(const std::string& iso) {
    const QDateTime t = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
    if (!t.isValid()) return {};
    // The instant is moved to UTC and then one hour is added before the date is taken, so an
    // instant at 23:30 UTC falls on the next calendar day.
    return t.toUTC().addSecs(3600).date().toString(Qt::ISODate).toStdString();
}

// ---- The menu -------------------------------------------------------------------------------

Json& categories(Json& etat) {
    // Creates the path if it is missing and replaces a non-array with an empty array. Callers edit
    // the returned reference in place.
    Json& liste = etat["carte"]["categories"];
    if (!liste.is_array()) liste = Json::array();
    return liste;
}

// Both pointers point into the state, and both are null when the dish is not found. Erasing from
// the arrays they point into leaves them dangling.
struct PlatTrouvePatronCarte {
    Json* categorie = nullptr;
    Json* plat = nullptr;
};

// Returns the first category whose dishes hold the id.
PlatTrouvePatronCarte trouverPlat(Json& etat, const std::string& id) {
    for (Json& categorie : categories(etat))
        if (Json* plat = parId(categorie["plats"], id)) return {&categorie, plat};
    return {};
}

// Works on a copy, so the state is untouched. Each dish gets its category id under "categorie" so
// that a flat reader knows where it belongs.
Json categoriesLues(const Json& etat) {
    Json liste = etat["carte"].value("categories", Json::array());
    for (Json& categorie : liste)
        for (Json& plat : categorie["plats"])
            plat["categorie"] = categorie["id"];
    return liste;
}

// The dish keys the owner may write, with what each must hold.
bool appliquerPlat(Json& plat, const Json& corps, std::string& message) {
    // Writes into `plat` key by key, so a failure can leave it half changed. This is why POST
    // fills a fresh dish and PATCH works on a copy.
    static const char* const textes[] = {"nom", "description", "photo_url", "groupe_taxation", "code_barres"};
    static const char* const booleens[] = {"visible", "prix_a_saisir", "vendu_au_poids", "epuise"};
    for (const char* cle : textes)
        if (corps.contains(cle)) {
            // The comma expression stores the message and returns false in one statement.
            if (!corps[cle].is_string()) return message = "Donnée illisible.", false;
            plat[cle] = corps[cle];
        }
    for (const char* cle : booleens)
        if (corps.contains(cle)) {
            if (!corps[cle].is_boolean()) return message = "Donnée illisible.", false;
            plat[cle] = corps[cle];
        }
    if (corps.contains("prix")) {
        // Only non-negative integers pass; a float such as 1500.0 is refused.
        if (!corps["prix"].is_number_integer() || corps["prix"].get<long long>() < 0)
            return message = "Le prix doit être un nombre entier de francs.", false;
        plat["prix"] = corps["prix"];
    }
    // A value that is not a string clears the key to null, which lets the owner remove an icon or
    // a stock link.
    for (const char* cle : {"icone", "produit_stock"})
        if (corps.contains(cle)) plat[cle] = corps[cle].is_string() ? corps[cle] : Json();
    // Values below 1 are raised to 1.
    if (corps.contains("quantite_stock")) plat["quantite_stock"] = std::max(1LL, entier(corps, "quantite_stock", 1));
    if (corps.contains("badges") && corps["badges"].is_array()) plat["badges"] = corps["badges"];
    if (corps.contains("groupes_options") && corps["groupes_options"].is_array()) {
        Json groupes = corps["groupes_options"];
        for (Json& groupe : groupes) {
            if (!groupe.is_object()) continue;
            // An id that is missing is derived from the hash of the group's serialized content,
            // modulo 1,000,000. Identical content therefore gets the same id within one run of the
            // program.
            if (texte(groupe, "id").empty()) groupe["id"] = "g-" + std::to_string(std::hash<std::string>{}(groupe.dump()) % 1000000);
            for (Json& option : groupe["options"])
                if (option.is_object() && texte(option, "id").empty())
                    option["id"] = "o-" + std::to_string(std::hash<std::string>{}(option.dump()) % 1000000);
        }
        plat["groupes_options"] = std::move(groupes);
    }
    // The name is checked after the changes are applied. A PATCH without "nom" keeps the current
    // name, while a POST must supply one because the new dish starts with "".
    if (texte(plat, "nom").empty()) return message = "Donnez un nom.", false;
    return true;
}

std::optional<ReponseCarte> ecrireCarte(EcritureCarte& e, const Json& corps) {
    const SegmentsPatronCarte& s = e.segments;
    Json& etat = e.etat;
    if (s == SegmentsPatronCarte{"categories"} && e.methode == "POST") {
        const std::string nom = texte(corps, "nom");
        // A blank name is refused. Any "poste" other than "bar" becomes "cuisine".
        if (minuscules(nom).empty()) return refus(400, "nom_requis", "Donnez un nom à la catégorie.");
        Json categorie{{"id", prochainId(etat, "categorie")},
                       {"nom", nom},
                       {"poste", texte(corps, "poste") == "bar" ? "bar" : "cuisine"},
                       {"plats", Json::array()}};
        Json& liste = categories(etat);
        // The position defaults to the end and is clamped to [0, size]. With 3 categories, an
        // "ordre" of 7 gives 3 (append) and -2 gives 0.
        const long long ordre = std::clamp<long long>(entier(corps, "ordre", static_cast<long long>(liste.size())), 0,
                                                      static_cast<long long>(liste.size()));
        liste.insert(liste.begin() + ordre, categorie);
        return ok(categorie, 201);
    }
    if (s.size() == 2 && s[0] == "categories" && e.methode == "DELETE") {
        Json& liste = categories(etat);
        for (auto it = liste.begin(); it != liste.end(); ++it) {
            if (texte(*it, "id") != s[1]) continue;
            // Only an empty category can be deleted.
            if (!(*it)["plats"].empty())
                return refus(409, "categorie_non_vide", "Retirez d’abord les plats de cette catégorie.");
            liste.erase(it);
            return ok(Json{{"ok", true}});
        }
        return refus(404, "introuvable", "Cette catégorie n’existe plus.");
    }
    if (s == SegmentsPatronCarte{"plats"} && e.methode == "POST") {
        Json* categorie = parId(categories(etat), texte(corps, "categorie"));
        if (!categorie) return refus(400, "categorie_inconnue", "Choisissez une catégorie.");
        Json plat{{"id", prochainId(etat, "plat")}, {"nom", ""}, {"prix", 0}, {"epuise", false}, {"visible", true}};
        std::string message;
        // The price must be present here because appliquerPlat checks "prix" only when it is
        // given.
        if (!corps.contains("prix")) return refus(400, "prix_requis", "Le prix doit être un nombre entier de francs.");
        if (!appliquerPlat(plat, corps, message)) return refus(400, "plat_invalide", message);
        (*categorie)["plats"].push_back(plat);
        return ok(plat, 201);
    }
    if (s.size() == 2 && s[0] == "plats" && (e.methode == "PATCH" || e.methode == "DELETE")) {
        PlatTrouvePatronCarte trouve = trouverPlat(etat, s[1]);
        if (!trouve.plat) return refus(404, "introuvable", "Ce plat n’est plus sur la carte.");
        Json& plats = (*trouve.categorie)["plats"];
        if (e.methode == "DELETE") {
            // Erases the first dish equal to the one found, which is that dish itself.
            plats.erase(std::find(plats.begin(), plats.end(), *trouve.plat));
            return ok(Json{{"ok", true}});
        }
        // Changes go to a copy, so a failed check leaves the stored dish as it was.
        Json plat = *trouve.plat;
        std::string message;
        if (!appliquerPlat(plat, corps, message)) return refus(400, "plat_invalide", message);
        const std::string cible = texte(corps, "categorie");
        // The target category is checked before the dish is erased, so an unknown target leaves
        // the dish where it is. A moved dish goes to the end of its new category.
        if (!cible.empty() && cible != texte(*trouve.categorie, "id")) {
            Json* autre = parId(categories(etat), cible);
            if (!autre) return refus(400, "categorie_inconnue", "Choisissez une catégorie.");
            plats.erase(std::find(plats.begin(), plats.end(), *trouve.plat));
            (*autre)["plats"].push_back(plat);
        } else {
            *trouve.plat = plat;
        }
        return ok(plat);
    }
    return std::nullopt;
}

// ---- Files sent as multipart form data ------------------------------------------------------

struct Partie {
    std::string nom, fichier, octets;
};

// The parts of a multipart body; empty when the body is not one.
std::vector<Partie> parties(const std::string& typeContenu, const std::string& corps) {
    // The boundary is everything after "boundary=". A quoted boundary has its quotes removed.
    const auto position = typeContenu.find("boundary=");
    if (typeContenu.rfind("multipart/form-data", 0) != 0 || position == std::string::npos) return {};
    std::string limite = typeContenu.substr(position + 9);
    if (!limite.empty() && limite.front() == '"') limite = limite.substr(1, limite.find('"', 1) - 1);
    // In the body each part starts with "--" followed by the boundary.
    limite = "--" + limite;
    std::vector<Partie> resultat;
    size_t debut = corps.find(limite);
    while (debut != std::string::npos) {
        debut += limite.size();
        // "--" right after a boundary marks the closing one.
        if (corps.compare(debut, 2, "--") == 0) break;
        const size_t entetes = corps.find("\r\n\r\n", debut);
        const size_t suivant = corps.find("\r\n" + limite, debut);
        // A part's headers end at the first blank line, and its content ends at the CRLF before
        // the next boundary. A part that does not fit this shape stops the scan, and the parts
        // found so far are kept.
        if (entetes == std::string::npos || suivant == std::string::npos || entetes > suivant) break;
        const std::string tete = corps.substr(debut, entetes - debut);
        // Takes the quoted value of `cle="..."` from the part's headers, or "" when it is absent.
        const auto valeur = [&tete](const std::string& cle) {
            const auto p = tete.find(cle + "=\"");
            if (p == std::string::npos) return std::string();
            const auto f = tete.find('"', p + cle.size() + 2);
            return tete.substr(p + cle.size() + 2, f - p - cle.size() - 2);
        };
        resultat.push_back({valeur("name"), valeur("filename"), corps.substr(entetes + 4, suivant - entetes - 4)});
        // The next search starts at the following boundary, just past the CRLF that ends this
        // part's content.
        debut = suivant + 2;
    }
    return resultat;
}

// The media type of picture bytes, "" for anything else.
std::string typeImage(const std::string& octets) {
    if (octets.rfind("\xFF\xD8\xFF", 0) == 0) return "image/jpeg";
    if (octets.rfind("\x89PNG\r\n\x1A\n", 0) == 0) return "image/png";
    return {};
}

std::optional<ReponseCarte> envoyerPhoto(EcritureCarte& e) {
    // Only the first part named "photo" is used; other parts are ignored. The type is checked
    // before the size, and the limit is 8 MiB. The bytes are kept in base64 under etat["photos"],
    // for example as "photo-3.png".
    for (const Partie& partie : parties(e.typeContenu, e.corps)) {
        if (partie.nom != "photo") continue;
        const std::string type = typeImage(partie.octets);
        if (type.empty()) return refus(400, "photo_illisible", "Envoyez une photo JPEG ou PNG.");
        if (partie.octets.size() > 8 * 1024 * 1024) return refus(413, "photo_trop_grande", "Cette photo est trop lourde.");
        const std::string nom = prochainId(e.etat, "photo") + (type == "image/png" ? ".png" : ".jpg");
        e.etat["photos"][nom] = {{"type", type},
                                 {"octets", QByteArray::fromStdString(partie.octets).toBase64().toStdString()}};
        return ok(Json{{"url", e.origine + "/photos/" + nom}}, 201);
    }
    return refus(400, "photo_absente", "La photo n’a pas pu être envoyée.");
}

// ---- Menu import ------------------------------------------------------------------------------

bool dejaSurLaCarte(const Json& etat, const std::string& nom) {
    // Names are compared trimmed and lower-cased (ASCII only) across every category, so "Riz "
    // matches "riz".
    const std::string cle = minuscules(nom);
    for (const Json& categorie : etat["carte"].value("categories", Json::array()))
        for (const Json& plat : categorie.value("plats", Json::array()))
            if (minuscules(texte(plat, "nom")) == cle) return true;
    return false;
}

bool chiffres(const std::string& s) {
    // An empty string is not a number.
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// "Poulet braisé 3 500" gives ("Poulet braisé", 3500); a line without a price at its end is a title.
std::optional<std::pair<std::string, long long>> lignePrix(const std::string& ligne) {
    std::vector<std::string> mots;
    std::istringstream flux(ligne);
    for (std::string mot; flux >> mot;)
        mots.push_back(mot);
    // A trailing "F" or "FCFA" in any case is dropped before the price is looked for.
    if (!mots.empty() && (minuscules(mots.back()) == "f" || minuscules(mots.back()) == "fcfa")) mots.pop_back();
    // At least one name word and a price are needed.
    if (mots.size() < 2) return std::nullopt;
    std::string dernier = mots.back();
    dernier.erase(std::remove(dernier.begin(), dernier.end(), '.'), dernier.end());
    // Dots are removed first, so "3.500" reads as 3500. More than 9 digits is refused, which keeps
    // std::stoll in range.
    if (!chiffres(dernier) || dernier.size() > 9) return std::nullopt;
    std::string nombre = dernier;
    size_t n = mots.size() - 1;
    // Thousands written apart: "1 500", "12 000".
    while (n > 1 && nombre.size() % 3 == 0 && mots[n].size() == 3 && chiffres(mots[n - 1]) && mots[n - 1].size() <= 3 &&
           nombre.size() < 9) {
        nombre = mots[n - 1] + nombre;
        --n;
    }
    std::string nom;
    for (size_t i = 0; i < n; ++i)
        nom += (i ? " " : "") + mots[i];
    return std::pair{nom, std::stoll(nombre)};
}

// A dish is flagged for checking when its price is 0 or above 1,000,000, and marked when its name
// is already on the menu.
Json platLu(const Json& etat, const std::string& nom, long long prix, const std::string& description = {}) {
    return Json{{"nom", nom},
                {"prix", prix},
                {"description", description},
                {"a_verifier", prix <= 0 || prix > 1'000'000},
                {"deja_la", dejaSurLaCarte(etat, nom)}};
}

Json lireTexte(const Json& etat, const std::string& texteSaisi) {
    Json lues = Json::array();
    std::istringstream flux(texteSaisi);
    // Blank lines are skipped. A price line joins the last category read, and a line without a
    // price starts a new one.
    for (std::string ligne; std::getline(flux, ligne);) {
        if (minuscules(ligne).empty()) continue;
        if (const auto plat = lignePrix(ligne)) {
            // A dish that comes before any title gets an unnamed kitchen category.
            if (lues.empty()) lues.push_back({{"nom", ""}, {"poste", "cuisine"}, {"plats", Json::array()}});
            lues.back()["plats"].push_back(platLu(etat, plat->first, plat->second));
        } else {
            std::string titre = ligne;
            // Trailing spaces and colons are trimmed. A line made only of colons gives an empty
            // title, because npos + 1 wraps to 0.
            titre.erase(titre.find_last_not_of(" \t\r:") + 1);
            titre.erase(0, titre.find_first_not_of(" \t"));
            const std::string cle = minuscules(titre);
            // A title containing "boisson", "bière" or "cocktail" after lowering goes to the bar.
            const bool bar = cle.find("boisson") != std::string::npos || cle.find("bière") != std::string::npos ||
                             cle.find("cocktail") != std::string::npos;
            lues.push_back({{"nom", titre}, {"poste", bar ? "bar" : "cuisine"}, {"plats", Json::array()}});
        }
    }
    return Json{{"source", "texte"}, {"categories", lues}};
}

std::vector<std::string> cellules(const std::string& ligne, char separateur) {
    // Quotes switch quoted mode on and off and are dropped; separators inside quotes stay in the
    // text. With ',', `"Riz, sauce",1500` gives ["Riz, sauce", "1500"]. An empty line gives one
    // empty cell.
    std::vector<std::string> resultat(1);
    bool guillemets = false;
    for (char c : ligne) {
        if (c == '"') guillemets = !guillemets;
        else if (c == separateur && !guillemets) resultat.emplace_back();
        else if (c != '\r') resultat.back() += c;
    }
    return resultat;
}

std::optional<Json> lireCsv(const Json& etat, const std::string& octets) {
    std::istringstream flux(octets);
    std::string entete;
    if (!std::getline(flux, entete)) return std::nullopt;
    if (entete.rfind("\xEF\xBB\xBF", 0) == 0) entete = entete.substr(3);
    // ';' is used only when the header has more ';' than ','; a tie picks ','.
    const char separateur = std::count(entete.begin(), entete.end(), ';') > std::count(entete.begin(), entete.end(), ',') ? ';' : ',';
    int colNom = -1, colPrix = -1, colCategorie = -1, colDescription = -1;
    const std::vector<std::string> titres = cellules(entete, separateur);
    // When two titles match the same column, the later one wins. Any title starting with "prix",
    // such as "prix (fcfa)", counts as the price.
    for (int i = 0; i < static_cast<int>(titres.size()); ++i) {
        const std::string t = minuscules(titres[i]);
        if (t == "nom" || t == "plat" || t == "article" || t == "produit") colNom = i;
        else if (t.rfind("prix", 0) == 0) colPrix = i;
        else if (t == "catégorie" || t == "categorie") colCategorie = i;
        else if (t == "description") colDescription = i;
    }
    // Without a name column and a price column the file is refused.
    if (colNom < 0 || colPrix < 0) return std::nullopt;
    Json lues = Json::array();
    for (std::string ligne; std::getline(flux, ligne);) {
        const std::vector<std::string> c = cellules(ligne, separateur);
        const auto cellule = [&c](int i) { return i >= 0 && i < static_cast<int>(c.size()) ? c[i] : std::string(); };
        if (minuscules(cellule(colNom)).empty()) continue;
        std::string prix = cellule(colPrix);
        // Only digits are kept, so "3 500 F" reads as 3500.
        prix.erase(std::remove_if(prix.begin(), prix.end(), [](char x) { return !std::isdigit(static_cast<unsigned char>(x)); }),
                   prix.end());
        const std::string categorie = cellule(colCategorie);
        // Consecutive rows with the same category share a group, but a category that comes back
        // after another starts a new group. Without a category column, every row goes into one
        // group named "".
        if (lues.empty() || texte(lues.back(), "nom") != categorie)
            lues.push_back({{"nom", categorie}, {"poste", "cuisine"}, {"plats", Json::array()}});
        // An empty price or one with more than 9 digits becomes 0, which platLu flags for
        // checking.
        const long long valeur = prix.empty() || prix.size() > 9 ? 0 : std::stoll(prix);
        lues.back()["plats"].push_back(platLu(etat, cellule(colNom), valeur, cellule(colDescription)));
    }
    return Json{{"source", "fichier"}, {"categories", lues}};
}

// The demo cannot read a photo: it answers what a hard-to-read page of a maquis menu gives.
Json lirePhoto(const Json& etat) {
    Json plats = Json::array({platLu(etat, "Poulet bicyclette", 4500), platLu(etat, "Aloko poisson", 0),
                              platLu(etat, "Riz sauce arachide", 2000)});
    // The first dish is flagged even though its price is in range; the second is flagged by platLu
    // because its price is 0.
    plats[0]["a_verifier"] = true;
    return Json{{"source", "photo"},
                {"qualite", "faible"},
                {"categories", Json::array({{{"nom", "Plats du jour"}, {"poste", "cuisine"}, {"plats", plats}}})}};
}

std::optional<ReponseCarte> lireCarte(EcritureCarte& e, const Json& corps) {
    // A JSON object body is read as a typed list. Any other body is read as multipart, where the
    // first part named "photo" or "fichier" decides the source.
    if (corps.is_object()) {
        if (!corps.contains("texte") || !corps["texte"].is_string())
            return refus(400, "texte_requis", "Écrivez votre liste.");
        return ok(lireTexte(e.etat, corps["texte"].get<std::string>()));
    }
    for (const Partie& partie : parties(e.typeContenu, e.corps)) {
        if (partie.nom == "photo") {
            if (typeImage(partie.octets).empty()) return refus(400, "photo_illisible", "Envoyez une photo JPEG ou PNG.");
            return ok(lirePhoto(e.etat));
        }
        if (partie.nom == "fichier") {
            // Content starting with "PK" is a ZIP container, as spreadsheet workbooks are.
            if (partie.octets.rfind("PK", 0) == 0)
                return refus(400, "fichier_excel", "La démo ne lit que les fichiers CSV : enregistrez votre tableau en CSV.");
            if (auto lu = lireCsv(e.etat, partie.octets)) return ok(*lu);
            return refus(400, "fichier_illisible", "Il faut une colonne « Nom » et une colonne « Prix ».");
        }
    }
    return refus(400, "source_absente", "Rien à lire.");
}

std::optional<ReponseCarte> importer(EcritureCarte& e, const Json& corps) {
    long long ajoutes = 0, dejaLa = 0;
    Json& liste = categories(e.etat);
    // Each category read is matched to an existing one by trimmed, lower-cased name. The loop does
    // not stop at a match, so when several match, the last one wins.
    for (const Json& lue : corps.value("categories", Json::array())) {
        const std::string cle = minuscules(texte(lue, "nom"));
        // This refusal returns after the earlier categories of the same import have already been
        // written into the state.
        if (cle.empty()) return refus(400, "nom_requis", "Donnez un nom à chaque catégorie.");
        Json* cible = nullptr;
        for (Json& categorie : liste)
            if (minuscules(texte(categorie, "nom")) == cle) cible = &categorie;
        for (const Json& plat : lue.value("plats", Json::array())) {
            const std::string nom = texte(plat, "nom");
            if (minuscules(nom).empty()) continue;
            // The check also sees dishes added earlier in this import, so a name repeated within
            // the import is added once and then counted as already there.
            if (dejaSurLaCarte(e.etat, nom)) {
                ++dejaLa;
                continue;
            }
            // A category is created only when its first new dish arrives, so a category whose
            // dishes are all already on the menu adds nothing.
            if (!cible) {
                liste.push_back({{"id", prochainId(e.etat, "categorie")},
                                 {"nom", texte(lue, "nom")},
                                 {"poste", texte(lue, "poste") == "bar" ? "bar" : "cuisine"},
                                 {"plats", Json::array()}});
                cible = &liste.back();
            }
            (*cible)["plats"].push_back({{"id", prochainId(e.etat, "plat")},
                                         {"nom", nom},
                                         {"prix", std::max(0LL, entier(plat, "prix"))},
                                         {"description", texte(plat, "description")},
                                         {"epuise", false},
                                         {"visible", true}});
            ++ajoutes;
        }
    }
    // The saved draft is dropped once the import is done.
    e.etat.erase("brouillon_carte");
    return ok(Json{{"ajoutes", ajoutes}, {"deja_la", dejaLa}});
}

// ---- Stock ------------------------------------------------------------------------------------

Json& produits(Json& etat) {
    // Same repair as for categories: a missing or non-array stock becomes an empty array.
    Json& liste = etat["stock"];
    if (!liste.is_array()) liste = Json::array();
    return liste;
}

// Every movement: those recorded, and the sales of dishes linked to a product (oldest first).
Json mouvementsPatronCarte(const Json& etat) {
    Json liste = etat.value("mouvements_stock", Json::array());
    // Each dish linked to a product is mapped to that product and to the units one sale takes,
    // raised to at least 1.
    std::map<std::string, std::pair<std::string, long long>> liens; // dish -> (product, units)
    for (const Json& categorie : etat["carte"].value("categories", Json::array()))
        for (const Json& plat : categorie.value("plats", Json::array()))
            if (!texte(plat, "produit_stock").empty())
                liens[texte(plat, "id")] = {texte(plat, "produit_stock"), std::max(1LL, entier(plat, "quantite_stock", 1))};
    for (const Json& commande : etat.value("commandes", Json::array()))
        for (const Json& ligne : commande.value("lignes", Json::array())) {
            const auto lien = liens.find(texte(ligne, "plat"));
            // Cancelled lines do not count.
            if (lien == liens.end() || texte(ligne, "statut") == "annulee") continue;
            // A sale takes the line quantity times the units: 2 dishes at quantite_stock 6 give
            // -12. These movements are rebuilt from the current menu links on every call, so
            // relinking a dish also moves its past sales to the new product.
            liste.push_back({{"produit", lien->second.first},
                             {"type", "vente"},
                             {"quantite", -entier(ligne, "quantite", 1) * lien->second.second},
                             {"le", texte(commande, "cree_le")},
                             {"note", texte(ligne, "nom_plat")}});
        }
    return liste;
}

const char* libelleType(const std::string& type) {
    if (type == "entree") return "Livraison";
    if (type == "vente") return "Vente";
    if (type == "perte") return "Perte";
    if (type == "consommation") return "Utilisé en cuisine";
    if (type == "sortie_bar") return "Sortie vers le bar";
    if (type == "ajustement") return "Ajustement d’inventaire";
    // Any type not listed here gets the generic label.
    return "Mouvement";
}

std::string nomMembre(const Json& etat, const std::string& id) {
    const Json* membre = parId(etat["equipe"]["membres"], id);
    // An unknown member gives "", which callers treat as "no name".
    return membre ? texte(*membre, "nom_affiche") : std::string();
}

Json produitsLus(const Json& etat) {
    const Json tous = mouvementsPatronCarte(etat);
    Json liste = Json::array();
    for (const Json& produit : etat.value("stock", Json::array())) {
        const std::string id = texte(produit, "id");
        long long niveau = 0, auBar = 0;
        // The level is the sum of all movements. Bar releases are negative, so negating them gives
        // the total sent to the bar: a release of -12 adds 12. Sales do not reduce this total.
        for (const Json& m : tous) {
            if (texte(m, "produit") != id) continue;
            niveau += entier(m, "quantite");
            if (texte(m, "type") == "sortie_bar") auBar -= entier(m, "quantite");
        }
        Json lu = produit;
        Json dernier;
        // Inventories are in the order they were recorded, so the last match is the latest. The
        // gap is the count minus the expected level.
        for (const Json& inventaire : etat.value("inventaires_stock", Json::array()))
            if (texte(inventaire, "produit") == id)
                dernier = {{"le", inventaire["le"]},
                           {"compte", entier(inventaire, "compte")},
                           {"ecart", entier(inventaire, "compte") - entier(inventaire, "theorique")}};
        Json plats = Json::array();
        for (const Json& categorie : etat["carte"].value("categories", Json::array()))
            for (const Json& plat : categorie.value("plats", Json::array()))
                if (texte(plat, "produit_stock") == id)
                    plats.push_back({{"nom", plat["nom"]}, {"quantite_stock", std::max(1LL, entier(plat, "quantite_stock", 1))}});
        const long long seuil = entier(produit, "seuil_alerte");
        lu["niveau"] = niveau;
        // An alert needs a positive threshold and a level at or under it.
        lu["alerte"] = seuil > 0 && niveau <= seuil;
        lu["au_bar"] = std::max(0LL, auBar);
        // A negative level counts as 0 in the stock value.
        lu["valeur"] = std::max(0LL, niveau) * entier(produit, "prix_achat");
        lu["plats"] = plats;
        lu["dernier_inventaire"] = dernier;
        liste.push_back(lu);
    }
    return liste;
}

long long niveau(const Json& etat, const std::string& produit) {
    long long n = 0;
    for (const Json& m : mouvementsPatronCarte(etat))
        if (texte(m, "produit") == produit) n += entier(m, "quantite");
    return n;
}

// Falls back to the raw id when the product no longer exists.
std::string nomProduit(const Json& etat, const std::string& id) {
    const Json* produit = parId(etat["stock"], id);
    return produit ? texte(*produit, "nom") : id;
}

Json mouvementsLus(const Lecture& l) {
    const std::string depuis = l.parametre("depuis"), jusqu = l.parametre("jusqu"), type = l.parametre("type");
    Json tous = mouvementsPatronCarte(l.etat);
    // The newest movements come first, compared as timestamp strings. The sort is stable, so
    // movements with equal times keep their order.
    std::stable_sort(tous.begin(), tous.end(),
                     [](const Json& a, const Json& b) { return texte(a, "le") > texte(b, "le"); });
    Json liste = Json::array();
    for (const Json& m : tous) {
        const std::string jour = jourBenin(texte(m, "le"));
        // Both bounds are inclusive Benin days compared as "YYYY-MM-DD" strings. A movement whose
        // time does not parse has day "", so it is excluded whenever "depuis" is set.
        if ((!depuis.empty() && jour < depuis) || (!jusqu.empty() && jour > jusqu)) continue;
        if (!type.empty() && texte(m, "type") != type) continue;
        Json lu{{"produit", nomProduit(l.etat, texte(m, "produit"))},
                {"type", texte(m, "type")},
                {"type_libelle", libelleType(texte(m, "type"))},
                {"le", m["le"]},
                {"quantite", entier(m, "quantite")}};
        if (const std::string membre = nomMembre(l.etat, texte(m, "membre")); !membre.empty()) lu["membre"] = membre;
        if (!texte(m, "note").empty()) lu["note"] = m["note"];
        liste.push_back(lu);
    }
    return Json{{"mouvements", liste}};
}

Json inventairesLus(const Json& etat) {
    Json liste = Json::array();
    const Json& inventaires = etat.value("inventaires_stock", Json::array());
    // Reading the array backwards lists the newest inventory first.
    for (auto it = inventaires.rbegin(); it != inventaires.rend(); ++it) {
        const Json* produit = parId(etat["stock"], texte(*it, "produit"));
        const long long ecart = entier(*it, "compte") - entier(*it, "theorique");
        liste.push_back({{"produit", nomProduit(etat, texte(*it, "produit"))},
                         {"compte", entier(*it, "compte")},
                         {"theorique", entier(*it, "theorique")},
                         {"le", (*it)["le"]},
                         {"membre", nomMembre(etat, texte(*it, "membre"))},
                         {"ecart", ecart},
                         {"valeur_ecart", produit ? ecart * entier(*produit, "prix_achat") : 0}});
    }
    return liste;
}

// What left the reserve for the bar on a Benin day, against what the bar sold of it that day.
Json controleBar(const Lecture& l) {
    // Without "date_journee", today's Benin day is used.
    const std::string jour = l.parametre("date_journee").empty() ? jourBenin(l.maintenant) : l.parametre("date_journee");
    std::map<std::string, std::pair<long long, long long>> parProduit; // sorties, ventes
    std::vector<std::string> ordre;
    for (const Json& m : mouvementsPatronCarte(l.etat)) {
        if (jourBenin(texte(m, "le")) != jour) continue;
        const std::string produit = texte(m, "produit");
        const std::string type = texte(m, "type");
        if (type != "sortie_bar" && type != "vente") continue;
        if (!parProduit.count(produit)) ordre.push_back(produit);
        (type == "sortie_bar" ? parProduit[produit].first : parProduit[produit].second) += -entier(m, "quantite");
    }
    Json liste = Json::array();
    for (const std::string& produit : ordre) {
        const auto [sorties, ventes] = parProduit[produit];
        // Products that were sold without a bar release that day are left out. The gap is sales
        // minus releases: 12 released and 10 sold give -2.
        if (sorties == 0) continue;
        liste.push_back({{"produit", nomProduit(l.etat, produit)},
                         {"sorties", sorties},
                         {"ventes", ventes},
                         {"ecart", ventes - sorties}});
    }
    return liste;
}

// Every call rewrites all the product's fields, so a PATCH must also send the name. Any category
// other than "cuisine" or "autre" becomes "boisson". A purchase price that is not an integer
// becomes null, and "actif" changes only when a boolean is given.
bool lireProduit(Json& produit, const Json& corps, std::string& message) {
    if (minuscules(texte(corps, "nom")).empty()) return message = "Donnez un nom au produit.", false;
    produit["nom"] = texte(corps, "nom");
    produit["unite"] = texte(corps, "unite").empty() ? "unité" : texte(corps, "unite");
    const std::string categorie = texte(corps, "categorie");
    produit["categorie"] = categorie == "cuisine" || categorie == "autre" ? categorie : "boisson";
    produit["seuil_alerte"] = std::max(0LL, entier(corps, "seuil_alerte"));
    produit["prix_achat"] = corps.contains("prix_achat") && corps["prix_achat"].is_number_integer() ? corps["prix_achat"] : Json();
    if (corps.contains("actif") && corps["actif"].is_boolean()) produit["actif"] = corps["actif"];
    return true;
}

std::optional<ReponseCarte> ecrireStock(EcritureCarte& e, const Json& corps) {
    const SegmentsPatronCarte& s = e.segments;
    std::string message;
    if (s == SegmentsPatronCarte{"stock", "produits"} && e.methode == "POST") {
        Json produit{{"id", prochainId(e.etat, "produit")}, {"actif", true}};
        if (!lireProduit(produit, corps, message)) return refus(400, "produit_invalide", message);
        produits(e.etat).push_back(produit);
        return ok(produit, 201);
    }
    if (s.size() == 3 && s[0] == "stock" && s[1] == "produits" && e.methode == "PATCH") {
        Json* produit = parId(produits(e.etat), s[2]);
        if (!produit) return refus(404, "introuvable", "Ce produit n’existe plus.");
        // Changes go to a copy, so a refused change leaves the product as it was.
        Json modifie = *produit;
        if (!lireProduit(modifie, corps, message)) return refus(400, "produit_invalide", message);
        *produit = modifie;
        return ok(modifie);
    }
    return std::nullopt;
}

// ---- The area ---------------------------------------------------------------------------------

std::optional<Json> lirePatronCarte(const Lecture& l) {
    const SegmentsPatronCarte& s = l.segments;
    // Only a "patron" device is served, and only on the seeded venue's paths; other venue ids get
    // no reply here.
    if (l.typeAppareil != "patron" || s.size() < 3 || s[0] != "patron" ||
        s[1] != texte(l.etat["configuration"]["etablissement"], "id"))
        return std::nullopt;
    const SegmentsPatronCarte reste(s.begin() + 2, s.end());
    if (reste == SegmentsPatronCarte{"categories"}) return categoriesLues(l.etat);
    // Gives null when no draft is saved.
    if (reste == SegmentsPatronCarte{"carte", "brouillon"}) return l.etat.contains("brouillon_carte") ? l.etat["brouillon_carte"] : Json();
    if (reste == SegmentsPatronCarte{"stock", "produits"}) return produitsLus(l.etat);
    if (reste == SegmentsPatronCarte{"stock", "mouvements"}) return mouvementsLus(l);
    if (reste == SegmentsPatronCarte{"stock", "inventaires"}) return inventairesLus(l.etat);
    // "/stock" on its own gives the bar check.
    if (reste == SegmentsPatronCarte{"stock"}) return controleBar(l);
    return std::nullopt;
}

std::optional<Json> appliquerPatronCarte(Operation& op) {
    if (op.type != "stock.mouvement" && op.type != "stock.inventaire") return std::nullopt;
    const std::string produit = texte(op.donnees, "produit");
    // Both operations need a product that is still in the stock list.
    if (!parId(op.etat["stock"], produit)) return refusee("produit_inconnu", "Ce produit n’est plus suivi.");
    const std::string membre = texte(op.enveloppe, "auteur");
    if (op.type == "stock.inventaire") {
        // The expected level is computed before anything is recorded. An adjustment equal to the
        // gap then brings the level to the count: an expected 30 and a count of 27 add an
        // adjustment of -3.
        const long long theorique = niveau(op.etat, produit);
        const long long compte = entier(op.donnees, "compte");
        if (compte < 0) return refusee("compte_invalide", "Le compte ne peut pas être négatif.");
        op.etat["inventaires_stock"].push_back(
            {{"produit", produit}, {"compte", compte}, {"theorique", theorique}, {"le", op.maintenant}, {"membre", membre}});
        if (compte != theorique)
            op.etat["mouvements_stock"].push_back({{"produit", produit},
                                                   {"type", "ajustement"},
                                                   {"quantite", compte - theorique},
                                                   {"le", op.maintenant},
                                                   {"membre", membre}});
        return acceptee();
    }
    const std::string type = texte(op.donnees, "type");
    const long long quantite = entier(op.donnees, "quantite");
    // The quantity is always sent as positive. Its sign comes from the type: a delivery adds stock
    // and every other type removes it.
    if (quantite <= 0) return refusee("quantite_invalide", "La quantité doit être d’au moins 1.");
    if (type != "entree" && type != "perte" && type != "consommation" && type != "sortie_bar")
        return refusee("type_inconnu", "Type de mouvement inconnu.");
    Json mouvement{{"produit", produit},
                   {"type", type},
                   {"quantite", type == "entree" ? quantite : -quantite},
                   {"le", op.maintenant},
                   {"membre", membre}};
    if (!texte(op.donnees, "note").empty()) mouvement["note"] = op.donnees["note"];
    op.etat["mouvements_stock"].push_back(mouvement);
    return acceptee();
}

} // namespace

std::optional<ReponseCarte> ecrirePatronCarte(EcritureCarte& e) {
    // Only an "application/json" body is decoded; any other body leaves `corps` null, so the menu
    // reading falls back to multipart parts.
    const Json corps = e.typeContenu.rfind("application/json", 0) == 0 ? decoderJson(e.corps) : Json();
    if (corps.is_discarded()) return refus(400, "corps_illisible", "Données illisibles.");
    // Handlers that need an object get an empty object when the JSON was not one.
    const Json objet = corps.is_object() ? corps : Json::object();
    const SegmentsPatronCarte& s = e.segments;
    // Handlers are tried in a fixed order: photos, reading, draft, import, menu, then stock. A
    // draft request with any other method falls through to the menu and stock handlers, which do
    // not answer it.
    if (s == SegmentsPatronCarte{"photos"} && e.methode == "POST") return envoyerPhoto(e);
    if (s == SegmentsPatronCarte{"carte", "lecture"} && e.methode == "POST") return lireCarte(e, corps);
    if (s == SegmentsPatronCarte{"carte", "brouillon"}) {
        if (e.methode == "PUT") {
            if (!corps.is_object()) return refus(400, "corps_illisible", "Données illisibles.");
            e.etat["brouillon_carte"] = corps;
            return ok(Json{{"ok", true}});
        }
        if (e.methode == "DELETE") {
            e.etat.erase("brouillon_carte");
            return ok(Json{{"ok", true}});
        }
    }
    if (s == SegmentsPatronCarte{"carte", "import"} && e.methode == "POST") return importer(e, objet);
    if (auto r = ecrireCarte(e, objet)) return r;
    return ecrireStock(e, objet);
}

std::optional<std::pair<std::string, std::string>> photoGardee(const Json& etat, const std::string& nom) {
    // Gives the media type and the decoded bytes, or nothing when no photo has that name.
    if (!etat.contains("photos") || !etat["photos"].contains(nom)) return std::nullopt;
    const Json& photo = etat["photos"][nom];
    return std::pair{texte(photo, "type"),
                     QByteArray::fromBase64(QByteArray::fromStdString(texte(photo, "octets"))).toStdString()};
}

Json stockLu(const Json& etat) {
    // The same product list that the stock endpoint returns.
    return produitsLus(etat);
}

void semerStock(Json& etat, const std::string& maintenant) {
    const auto produit = [](const char* id, const char* nom, const char* unite, const char* categorie, int seuil,
                            Json prix) {
        return Json{{"id", id},         {"nom", nom},          {"unite", unite}, {"categorie", categorie},
                    {"seuil_alerte", seuil}, {"prix_achat", prix}, {"actif", true}};
    };
    // Replaces the whole stock, every recorded movement and every inventory. Before any sales, the
    // beer is at 48 - 12 = 36 with 12 at the bar. The chicken, at 4 with a threshold of 5, starts
    // in alert, and the gas, with a threshold of 0, never alerts.
    etat["stock"] = Json::array({produit("s-biere", "Béninoise 65 cl", "bouteille", "boisson", 24, 450),
                                 produit("s-sodabi", "Sodabi", "litre", "boisson", 2, 1500),
                                 produit("s-poulet", "Poulet", "pièce", "cuisine", 5, 2000),
                                 produit("s-gaz", "Gaz 12 kg", "bouteille", "autre", 0, nullptr)});
    const auto entree = [&maintenant](const char* produit, long long quantite, const char* type = "entree") {
        return Json{{"produit", produit}, {"type", type}, {"quantite", quantite}, {"le", maintenant}, {"membre", "m-chantal"}};
    };
    etat["mouvements_stock"] = Json::array({entree("s-biere", 48), entree("s-sodabi", 3), entree("s-poulet", 4),
                                            entree("s-gaz", 1), entree("s-biere", -12, "sortie_bar")});
    etat["inventaires_stock"] = Json::array();
    // Dishes are linked only when they exist on the menu.
    if (Json* biere = trouverPlat(etat, "p-biere").plat) (*biere)["produit_stock"] = "s-biere";
    if (Json* poulet = trouverPlat(etat, "p-poulet").plat) (*poulet)["produit_stock"] = "s-poulet";
}

// This module serves the owner's reads for this area and applies the staff's stock operations.
const Module patronCarte{lirePatronCarte, appliquerPatronCarte};

} // namespace essai::lieu
