// The owner's floor set-up on the venue's one floor (the zones and tables the waiters see): zones
// created and renamed, tables created, edited, removed and given a new QR code, a zone's floor plan
// saved, and the QR sheets as a small PDF.
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QUrl>

#include <cstdio>

namespace essai::lieu {
namespace {

using SegmentsPatronTables = std::vector<std::string>;

// Returns etat.salle.zones by reference. Anything there that is not an array is first replaced by
// an empty array, so callers can push_back and iterate without checking. Because it indexes a
// non-const Json, it also creates "salle" and "zones" when they are missing.
Json& zones(Json& etat) {
    Json& z = etat["salle"]["zones"];
    if (!z.is_array()) z = Json::array();
    return z;
}

// Takes the stored counter, adds one and writes it back before building the id, so ids are never
// reused even after a zone or table is removed. For example, with compteurs.zone at 3 and prefix
// "z-", it stores 4 and returns "z-4".
std::string prochainIdPatronTables(Json& etat, const char* compteur, const char* prefixe) {
    Json& c = etat["compteurs"];
    const long long n = entier(c, compteur) + 1;
    c[compteur] = n;
    return std::string(prefixe) + std::to_string(n);
}

// The table of that id and the zone that holds it.
Json* tablePatronTables(Json& etat, const std::string& id, Json** zone = nullptr) {
    // Looks through every zone and stops at the first table with a matching id. The zone
    // out-parameter is written only when a table is found.
    for (Json& z : zones(etat))
        if (Json* t = parId(z["tables"], id)) {
            if (zone) *zone = &z;
            return t;
        }
    return nullptr;
}

// A table counts as occupied while any session on it has no fermee_le and an etat other than
// "fermee". Both conditions must hold.
bool occupee(const Json& etat, const std::string& id) {
    for (const Json& s : etat["sessions"])
        if (texte(s, "table") == id && texte(s, "fermee_le").empty() && texte(s, "etat") != "fermee") return true;
    return false;
}

// The address the table's QR code holds: it follows the table, and changes only when replaced.
std::string lienQr(const Json& etat, const Json& t) {
    // The address is built from the venue's nom_court, a fixed host and path, the percent-encoded
    // table id, "-" and qr_version. qr_version defaults to 1 when absent, so a table never
    // replaced ends in "-1". Replacing its code makes it end in "-2", and a printed sheet then
    // holds an address that is no longer current.
    const std::string nomCourt = texte(etat["configuration"]["etablissement"], "nom_court");
    return "https://" + nomCourt + ".menu.brasto.bj/t/" +
           QUrl::toPercentEncoding(QString::fromStdString(texte(t, "id"))).toStdString() + "-" +
           std::to_string(entier(t, "qr_version", 1));
}

// Builds the owner's view of each zone: id, nom and a copy of each table. Each copy gets its zone
// id and a computed lien_qr, loses the internal qr_version, and has valider_premiere_commande set
// to false when absent. A zone without "tables" yields an empty list.
Json vueZones(const Json& etat) {
    Json liste = Json::array();
    for (const Json& z : etat["salle"]["zones"]) {
        Json v{{"id", z["id"]}, {"nom", texte(z, "nom")}, {"tables", Json::array()}};
        for (const Json& t : z.value("tables", Json::array())) {
            Json tv = t;
            tv["zone"] = z["id"];
            tv.erase("qr_version");
            if (!tv.contains("valider_premiere_commande")) tv["valider_premiere_commande"] = false;
            tv["lien_qr"] = lienQr(etat, t);
            v["tables"].push_back(std::move(tv));
        }
        liste.push_back(std::move(v));
    }
    return liste;
}

// The name must contain a character other than a space, and places must be between 1 and 60
// inclusive. A missing places value reads as -1 and is refused. The name is checked first, so a
// body failing both rules gets nom_requis.
std::optional<ReponsePatron> verifierTable(const Json& corps) {
    const long long places = entier(corps, "places", -1);
    if (texte(corps, "nom_affiche").find_first_not_of(' ') == std::string::npos)
        return erreurPatron(422, "nom_requis", "Donnez un numéro ou un nom à la table.");
    if (places < 1 || places > 60) return erreurPatron(422, "places_invalides", "Entre 1 et 60 places.");
    return std::nullopt;
}

// The shared 404 answer for unknown zones and tables.
const ReponsePatron kIntrouvablePatronTables = erreurPatron(404, "introuvable", "Introuvable : la page n’est peut-être plus à jour.");

// A one-page PDF that names the sheet asked for.
std::string pdf(const std::string& support, const std::string& style) {
    return pdfDeLignes({"QR " + support + " " + style});
}

// Routes each request by method and path segments. It returns nullopt for anything it does not
// handle. Only the two GET routes build their answer without touching etat.
std::optional<ReponsePatron> traiterPatronTables(RequetePatron& r) {
    const SegmentsPatronTables& s = r.segments;
    Json& etat = r.etat;
    if (r.methode == "GET" && s == SegmentsPatronTables{"zones"}) return ReponsePatron{200, vueZones(etat), false};
    if (r.methode == "GET" && s == SegmentsPatronTables{"qr.pdf"})
        return fichierPatron("application/pdf", pdf(r.parametre("support"), r.parametre("style")));

    // The name is validated before the counter is taken, so a refused request does not use up a
    // zone number. A new zone starts with a fixed colour and no tables.
    if (r.methode == "POST" && s == SegmentsPatronTables{"zones"}) {
        const std::string nom = texte(r.corps, "nom");
        if (nom.find_first_not_of(' ') == std::string::npos)
            return erreurPatron(422, "nom_requis", "Donnez un nom à la zone.");
        const std::string id = prochainIdPatronTables(etat, "zone", "z-");
        zones(etat).push_back({{"id", id}, {"nom", nom}, {"couleur", "#1F4FD1"}, {"tables", Json::array()}});
        return ReponsePatron{201, Json{{"id", id}, {"nom", nom}}, true};
    }
    // An unknown zone is answered with 404 before the name is validated.
    if (r.methode == "PATCH" && s.size() == 2 && s[0] == "zones") {
        Json* z = parId(zones(etat), s[1]);
        if (!z) return kIntrouvablePatronTables;
        const std::string nom = texte(r.corps, "nom");
        if (nom.find_first_not_of(' ') == std::string::npos)
            return erreurPatron(422, "nom_requis", "Donnez un nom à la zone.");
        (*z)["nom"] = nom;
        return ReponsePatron{200, Json{{"id", s[1]}, {"nom", nom}}, true};
    }
    // The body is {"tables": [{"id", "plan_x", "plan_y", "forme"}, ...]}. Entries that are not
    // objects, or whose id is not a table of this zone, are skipped without error. The answer is
    // ok even when nothing matched.
    if (r.methode == "PUT" && s.size() == 3 && s[0] == "zones" && s[2] == "plan") {
        Json* z = parId(zones(etat), s[1]);
        if (!z) return kIntrouvablePatronTables;
        // A body that is not an object, or has no "tables" key, gives null here and is refused
        // with 422.
        const Json liste = r.corps.is_object() ? r.corps.value("tables", Json()) : Json();
        if (!liste.is_array()) return erreurPatron(422, "donnees_invalides", "Données invalides.");
        for (const Json& p : liste) {
            Json* t = p.is_object() ? parId((*z)["tables"], texte(p, "id")) : nullptr;
            if (!t) continue;
            // A coordinate is kept only when it is sent as an integer. Omitting it, or sending any
            // other type, erases it, which takes the table off the plan.
            for (const char* cle : {"plan_x", "plan_y"}) {
                if (p.contains(cle) && p[cle].is_number_integer())
                    (*t)[cle] = p[cle];
                else
                    t->erase(cle);
            }
            const std::string forme = texte(p, "forme");
            // Any other shape, or none, leaves the table's current forme unchanged.
            if (forme == "carree" || forme == "ronde" || forme == "longue") (*t)["forme"] = forme;
        }
        return ReponsePatron{200, Json{{"ok", true}}, true};
    }
    // The body is validated before the zone is looked up. A new table gets a "t-n<n>" id, the
    // square shape and no plan position. It has no qr_version, so its code starts at version 1.
    if (r.methode == "POST" && s == SegmentsPatronTables{"tables"}) {
        if (auto refus = verifierTable(r.corps)) return refus;
        Json* z = parId(zones(etat), texte(r.corps, "zone"));
        if (!z) return erreurPatron(422, "zone_inconnue", "Choisissez une zone.");
        const std::string id = prochainIdPatronTables(etat, "table", "t-n");
        Json t{{"id", id},
               {"nom_affiche", texte(r.corps, "nom_affiche")},
               {"places", entier(r.corps, "places")},
               {"forme", "carree"},
               {"valider_premiere_commande", r.corps.value("valider_premiere_commande", false)}};
        (*z)["tables"].push_back(t);
        return ReponsePatron{201, t, true};
    }
    // The table is looked up before the method is checked, so an unknown id answers 404 for any
    // method under tables/<id>.
    if (s.size() >= 2 && s[0] == "tables") {
        Json* zone = nullptr;
        Json* t = tablePatronTables(etat, s[1], &zone);
        if (!t) return kIntrouvablePatronTables;
        // The version goes up by one each time, from 1 when absent to 2, which changes lien_qr.
        if (r.methode == "POST" && s.size() == 3 && s[2] == "remplacer-qr") {
            (*t)["qr_version"] = entier(*t, "qr_version", 1) + 1;
            return ReponsePatron{200, Json{{"lien_qr", lienQr(etat, *t)}}, true};
        }
        // Longer paths other than remplacer-qr are left to other modules.
        if (s.size() != 2) return std::nullopt;
        // Edits require the same fields as creation, including the zone, even when the table stays
        // where it is.
        if (r.methode == "PATCH") {
            if (auto refus = verifierTable(r.corps)) return refus;
            Json* destination = parId(zones(etat), texte(r.corps, "zone"));
            if (!destination) return erreurPatron(422, "zone_inconnue", "Choisissez une zone.");
            (*t)["nom_affiche"] = texte(r.corps, "nom_affiche");
            (*t)["places"] = entier(r.corps, "places");
            (*t)["valider_premiere_commande"] = r.corps.value("valider_premiere_commande", false);
            // The table is copied before it is erased, because t points into the source array. The
            // copy loses plan_x and plan_y, since those positions belong to the old zone's plan.
            if (destination != zone) {
                Json copie = *t;
                copie.erase("plan_x");
                copie.erase("plan_y");
                Json& source = (*zone)["tables"];
                for (auto it = source.begin(); it != source.end(); ++it)
                    if (texte(*it, "id") == s[1]) {
                        source.erase(it);
                        break;
                    }
                (*destination)["tables"].push_back(std::move(copie));
            }
            return ReponsePatron{200, Json{{"id", s[1]}}, true};
        }
        // A table with an open session is refused with 409. Otherwise it is erased by id and the
        // answer is 204 with no body.
        if (r.methode == "DELETE") {
            if (occupee(etat, s[1]))
                return erreurPatron(409, "table_occupee", "Cette table est occupée : libérez-la avant de la retirer.");
            Json& source = (*zone)["tables"];
            for (auto it = source.begin(); it != source.end(); ++it)
                if (texte(*it, "id") == s[1]) {
                    source.erase(it);
                    break;
                }
            return ReponsePatron{204, Json(), true};
        }
    }
    return std::nullopt;
}

} // namespace

// The extern declaration gives the const object external linkage, which a namespace-scope const
// would otherwise not have.
extern const ModulePatron patronTables;
const ModulePatron patronTables{traiterPatronTables};

// Builds a one-page A4 PDF (595 by 842 points) with 12-point Helvetica. It starts at (50, 790),
// and each line is drawn with Tj and then moved down 18 points by T*.
std::string pdfDeLignes(const std::vector<std::string>& lignes) {
    // Helvetica in WinAnsi: Latin-1 bytes; the typographic apostrophe and minus become plain ones.
    std::string texte = "BT /F1 12 Tf 50 790 Td 18 TL";
    for (const std::string& ligne : lignes) {
        QString q = QString::fromStdString(ligne);
        // Characters outside Latin-1 that are common in the texts are mapped to ASCII, and the
        // narrow no-break space becomes a plain space. toLatin1 replaces any other non-Latin-1
        // character with '?'.
        q.replace(QChar(0x2019), QChar('\'')).replace(QChar(0x2212), QChar('-')).replace(QChar(0x2014), QChar('-'));
        q.replace(QChar(0x202F), QChar(' '));
        std::string octets;
        for (const char c : q.toLatin1().toStdString()) {
            // Parentheses and backslashes are escaped because they delimit and escape PDF string
            // literals.
            if (c == '(' || c == ')' || c == '\\') octets += '\\';
            octets += c;
        }
        texte += " (" + octets + ") Tj T*";
    }
    texte += " ET";
    std::string corps = "%PDF-1.4\n";
    std::vector<size_t> positions;
    // Objects are numbered 1 to 5 in vector order. References such as "2 0 R" and "5 0 R" depend
    // on that order.
    const std::vector<std::string> objets{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(texte.size()) + " >>\nstream\n" + texte + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
    for (size_t i = 0; i < objets.size(); ++i) {
        // Each byte offset is taken before the object header is written, because the xref table
        // must point to the "N 0 obj" line.
        positions.push_back(corps.size());
        corps += std::to_string(i + 1) + " 0 obj\n" + objets[i] + "\nendobj\n";
    }
    const size_t xref = corps.size();
    // The entry count is the number of objects plus one, for the free entry of object 0.
    corps += "xref\n0 " + std::to_string(objets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t p : positions) {
        char ligne[32];
        // Each xref entry is exactly 20 bytes: a 10-digit offset, a space, generation 00000, a
        // space, "n", a space and a newline.
        std::snprintf(ligne, sizeof ligne, "%010zu 00000 n \n", p);
        corps += ligne;
    }
    // startxref gives the byte offset where the "xref" keyword begins.
    corps += "trailer\n<< /Size " + std::to_string(objets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
             std::to_string(xref) + "\n%%EOF\n";
    return corps;
}

} // namespace essai::lieu
