// The owner's normalized invoices and e-MECeF settings on the venue's state: the invoices the
// register asks for ("factures", factures.cpp) with their states, a retry that sends a waiting or
// refused invoice again to the venue's tax service, a credit note that cancels a confirmed invoice
// (sent the same way as the register's), each PDF; the switch is the venue's "facture_normalisee";
// the settings with what is missing, the tokens kept on the server (only their end is ever given
// back) and the connection test (a token that begins with "ko" is refused).
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QString>

namespace essai::lieu {
namespace {

using SegmentsPatronFactures = std::vector<std::string>;

// Makes sure the state holds an array under this key, replacing any non-array value, and returns a
// reference into the state itself, so whatever is changed through it is kept.
Json& listePatronFactures(Json& etat, const char* cle) {
    if (!etat.contains(cle) || !etat[cle].is_array()) etat[cle] = Json::array();
    return etat[cle];
}

// Any status outside the four known ones is returned as it stands, so a view always gets some
// label text.
std::string libelleStatutPatronFactures(const std::string& statut) {
    if (statut == "a_envoyer") return "En attente d’envoi";
    if (statut == "en_cours") return "Envoi en cours";
    if (statut == "confirmee") return "Confirmée";
    if (statut == "echec") return "Échec";
    return statut;
}

// ---- Invoices --------------------------------------------------------------------------------

Json vueFacture(const Json& f) {
    // Works on a copy, so the stored invoice is not changed. A label already stored is kept, and
    // one is only derived from the status when it is missing.
    Json v = f;
    if (texte(v, "statut_libelle").empty()) v["statut_libelle"] = libelleStatutPatronFactures(texte(f, "statut"));
    return v;
}

// The invoice as a printable page: the venue, the invoice, its customer, its total and, once the DGI
// confirmed it, its certification.
std::string pdfFacture(const Json& etat, const Json& f) {
    // A missing configuration or establishment gives an empty object, so the header lines come out
    // blank.
    const Json e = etat.value("configuration", Json::object()).value("etablissement", Json::object());
    std::vector<std::string> lignes{texte(e, "nom"), texte(e, "quartier"), ""};
    // Type "FA" marks a credit note. Every other type is printed as a normalized invoice.
    lignes.push_back((texte(f, "type") == "FA" ? "FACTURE D’AVOIR " : "FACTURE NORMALISÉE ") + texte(f, "numero"));
    // Only credit notes carry an "origine" object, which the "avoir" route below sets, so only
    // they print the cancelled invoice's number.
    if (const Json* origine = f.contains("origine") && f["origine"].is_object() ? &f["origine"] : nullptr)
        lignes.push_back("Annule la facture " + texte(*origine, "numero"));
    if (texte(f, "mode") == "test") lignes.push_back("SPÉCIMEN — MODE TEST, SANS VALEUR FISCALE");
    // The first ten characters of the ISO creation instant are its date part.
    lignes.push_back(texte(f, "reference") + " · " + texte(f, "cree_le").substr(0, 10));
    const Json client = f.value("client", Json::object());
    if (!texte(client, "nom").empty()) lignes.push_back("Client : " + texte(client, "nom"));
    if (!texte(client, "ifu").empty()) lignes.push_back("IFU : " + texte(client, "ifu"));
    lignes.push_back("");
    lignes.push_back("TOTAL : " + std::to_string(entier(f, "total")) + " F");
    // Only a confirmed invoice has the certification fields. Every other status prints its label
    // instead.
    if (texte(f, "statut") == "confirmee") {
        lignes.push_back("Code MECeF/DGI : " + texte(f, "code_mecef"));
        lignes.push_back("NIM : " + texte(f, "nim"));
        lignes.push_back("Compteurs : " + texte(f, "compteurs"));
    } else {
        lignes.push_back("État : " + libelleStatutPatronFactures(texte(f, "statut")));
    }
    return pdfDeLignes(lignes);
}

// Answers only paths that start with "factures-normalisees". It returns nullopt for any other path
// or shape, so the next handler gets its turn.
std::optional<ReponsePatron> factures(RequetePatron& r) {
    const SegmentsPatronFactures& s = r.segments;
    if (s.empty() || s[0] != "factures-normalisees") return std::nullopt;
    Json& toutes = listePatronFactures(r.etat, "factures");
    if (s.size() == 1 && r.methode == "GET") {
        const std::string statut = r.parametre("statut");
        Json v = Json::array();
        // Reading the list backwards puts the newest invoice first, because invoices are appended.
        // An empty "statut" parameter keeps them all.
        for (auto it = toutes.rbegin(); it != toutes.rend(); ++it)
            if (statut.empty() || texte(*it, "statut") == statut) v.push_back(vueFacture(*it));
        return ReponsePatron{200, v};
    }
    // Beyond the list itself, only the shape factures-normalisees/<id>/<action> is handled here.
    if (s.size() != 3) return std::nullopt;
    Json* f = parId(toutes, s[1]);
    if (!f) return erreurPatron(404, "introuvable", "Facture introuvable.");
    if (s[2] == "pdf" && r.methode == "GET") return fichierPatron("application/pdf", pdfFacture(r.etat, *f));
    if (s[2] == "reessayer" && r.methode == "POST") {
        // Any status other than confirmed is set back to waiting. The label is rewritten too,
        // because vueFacture keeps a stored label and would otherwise show the old state.
        if (texte(*f, "statut") == "confirmee") return erreurPatron(422, "deja_confirmee", "Cette facture est déjà confirmée.");
        (*f)["statut"] = "a_envoyer";
        (*f)["statut_libelle"] = libelleStatutPatronFactures("a_envoyer");
        // The waiting invoices are sent right away, and the response reports the status as it
        // stands after that send.
        envoyerFactures(r.etat, r.maintenant, true);
        return ReponsePatron{200, Json{{"statut", (*f)["statut"]}}, true};
    }
    if (s[2] == "avoir" && r.methode == "POST") {
        // Any other role gets a 403 before the invoice itself is checked.
        if (r.role != "patron") return erreurPatron(403, "droits_insuffisants", "Seul le patron émet un avoir.");
        // Only a confirmed sale invoice ("FV") can be cancelled. The "avoir" key that is set on it
        // below makes a second credit note for the same invoice fail here.
        if (texte(*f, "type") != "FV" || texte(*f, "statut") != "confirmee" || f->contains("avoir"))
            return erreurPatron(422, "avoir_impossible", "Seule une facture confirmée et non annulée peut recevoir un avoir.");
        // Trimming through QString makes a reason made only of spaces count as empty.
        const std::string motif = QString::fromStdString(texte(r.corps, "motif")).trimmed().toStdString();
        if (motif.empty()) return erreurPatron(422, "motif_requis", "Donnez le motif de l’avoir.");
        Json& compteurs = r.etat["compteurs"];
        // Credit notes have their own counter in the state's "compteurs", separate from invoice
        // numbers.
        const long long n = entier(compteurs, "avoir") + 1;
        compteurs["avoir"] = n;
        std::string chiffres = std::to_string(n);
        // The number is zero-padded to at least five digits: n = 7 gives "FA-00007", while n =
        // 123456 stays "FA-123456".
        const std::string numero = "FA-" + std::string(chiffres.size() < 5 ? 5 - chiffres.size() : 0, '0') + chiffres;
        Json avoir{{"id", "fa-patron-" + std::to_string(n)}, {"type", "FA"}, {"numero", numero}, {"statut", "a_envoyer"},
                   {"statut_libelle", libelleStatutPatronFactures("a_envoyer")}};
        // Copying the mode means a credit note for a test invoice also prints as a specimen.
        if (f->contains("mode")) avoir["mode"] = (*f)["mode"];
        avoir["origine"] = {{"id", (*f)["id"]}, {"numero", (*f)["numero"]}};
        avoir["motif"] = motif;
        avoir["reference"] = texte(*f, "reference");
        avoir["client"] = f->value("client", Json::object());
        // The credit note carries the same customer and the same total as the invoice it cancels.
        avoir["total"] = entier(*f, "total");
        avoir["cree_le"] = r.maintenant;
        avoir["essai_le"] = r.maintenant;
        avoir["operateur"] = "Espace patron";
        (*f)["avoir"] = {{"id", avoir["id"]}, {"numero", numero}, {"statut", "a_envoyer"}};
        toutes.push_back(avoir);
        // Marked as a change to the state, like every route here that writes to it.
        return ReponsePatron{201, Json{{"id", avoir["id"]}, {"numero", numero}}, true};
    }
    return std::nullopt;
}

// ---- e-MECeF settings ------------------------------------------------------------------------

Json& reglages(Json& etat) {
    // Creates the settings in test mode with empty fields when they are absent or not an object.
    // The reference points into the state, so later writes are kept.
    Json& e = etat["emecef"];
    if (!e.is_object())
        e = Json{{"mode", "test"}, {"ifu", ""}, {"regime_fiscal", ""}, {"rccm", ""}, {"adresse", ""},
                 {"telephone", ""}};
    return e;
}

// Returns the labels of what is missing, in a fixed order. The IFU must be exactly 13 characters,
// and either token is enough.
Json manques(const Json& e) {
    Json m = Json::array();
    if (texte(e, "ifu").size() != 13) m.push_back("l’IFU");
    if (texte(e, "regime_fiscal").empty()) m.push_back("le régime fiscal");
    if (texte(e, "jeton_test").empty() && texte(e, "jeton_production").empty()) m.push_back("le jeton e-MECeF");
    return m;
}

// A token of four characters or fewer comes back whole. A longer one, such as "abcdef12", gives
// "ef12".
std::string fin(const std::string& jeton) {
    return jeton.size() <= 4 ? jeton : jeton.substr(jeton.size() - 4);
}

// The settings as the owner sees them: never a token, only its last four characters.
Json vueReglages(const Json& e, bool actif) {
    // Production is always reported as not allowed here, and the approval block is fixed.
    Json v{{"actif", actif}, {"mode", texte(e, "mode")},       {"ifu", texte(e, "ifu")},
           {"regime_fiscal", texte(e, "regime_fiscal")}, {"rccm", texte(e, "rccm")}, {"adresse", texte(e, "adresse")},
           {"telephone", texte(e, "telephone")},         {"manques", manques(e)},    {"production_autorisee", false},
           {"approbation", {{"logiciel", "Brasto"}, {"version", "1.0"}, {"editeur", "Brasto Bénin"}, {"reference", ""}}}};
    Json jetons = Json::object();
    // The "jetons" key appears only when at least one token is stored.
    if (!texte(e, "jeton_test").empty()) jetons["test"] = fin(texte(e, "jeton_test"));
    if (!texte(e, "jeton_production").empty()) jetons["production"] = fin(texte(e, "jeton_production"));
    if (!jetons.empty()) v["jetons"] = jetons;
    // The connection-test fields appear only once they have been written.
    for (const char* cle : {"dernier_test_le", "dernier_test_resultat", "nim", "jeton_valide_jusqu"})
        if (!texte(e, cle).empty()) v[cle] = texte(e, cle);
    const std::string regime = texte(e, "regime_fiscal");
    // Only the "tps" and "reel" regimes get tax groups. Any other regime, or none, gets no
    // "groupes" key.
    if (regime == "tps") v["groupes"] = Json::array({{{"libelle", "E : régime TPS"}}, {{"libelle", "A : exonéré"}}});
    if (regime == "reel")
        v["groupes"] = Json::array({{{"libelle", "B : taxable, TVA 18 %"}}, {{"libelle", "A : exonéré"}},
                                    {{"libelle", "D : exportation"}}});
    return v;
}

// Whether the register offers normalized invoices: the venue's own setting, which it reads.
bool actif(Json& etat) {
    // operator[] creates the configuration and establishment objects when they are missing, which
    // is why the state is taken non-const. A missing flag reads as false.
    return etat["configuration"]["etablissement"].value("facture_normalisee", false);
}

void poserActif(Json& etat, bool v) {
    etat["configuration"]["etablissement"]["facture_normalisee"] = v;
}

// Reading the settings is open to every role, but every write below needs the "patron" role.
std::optional<ReponsePatron> emecef(RequetePatron& r) {
    const SegmentsPatronFactures& s = r.segments;
    if (s.empty() || s[0] != "facture-normalisee") return std::nullopt;
    Json& e = reglages(r.etat);
    if (s.size() == 1 && r.methode == "GET") return ReponsePatron{200, vueReglages(e, actif(r.etat))};
    if (r.role != "patron") return erreurPatron(403, "droits_insuffisants", "Cette page est réservée au patron.");
    const Json& c = r.corps;
    if (s.size() == 1 && r.methode == "PATCH") {
        if (c.contains("ifu")) {
            const std::string ifu = texte(c, "ifu");
            // The IFU is checked first, so an invalid one refuses the request before any field has
            // been written.
            if (ifu.size() != 13 || ifu.find_first_not_of("0123456789") != std::string::npos)
                return erreurPatron(422, "ifu_invalide", "L’IFU doit avoir 13 chiffres.");
            e["ifu"] = ifu;
        }
        if (c.contains("regime_fiscal")) e["regime_fiscal"] = texte(c, "regime_fiscal");
        for (const char* cle : {"rccm", "adresse", "telephone"})
            if (c.contains(cle)) e[cle] = texte(c, cle);
        // Only "test" is stored. "production" is refused, and any other value is ignored.
        if (texte(c, "mode") == "test") e["mode"] = "test";
        if (texte(c, "mode") == "production") return erreurPatron(422, "production_fermee", "Le mode production n’est pas encore ouvert.");
        // Empty tokens are skipped, so a blank field in the form never erases a stored token.
        for (const char* cle : {"jeton_test", "jeton_production"})
            if (!texte(c, cle).empty()) e[cle] = texte(c, cle);
        Json v;
        if (c.contains("actif") && c["actif"].is_boolean()) {
            // Switching on while something is missing stores "off" and answers 200 with a warning.
            // Switching off always goes through.
            if (c["actif"].get<bool>() && !manques(e).empty()) {
                poserActif(r.etat, false);
                v = vueReglages(e, actif(r.etat));
                v["avertissement"] = "Réglage enregistré, mais la facture normalisée reste inactive : il manque encore des informations.";
                return ReponsePatron{200, v, true};
            }
            poserActif(r.etat, c["actif"].get<bool>());
        }
        return ReponsePatron{200, vueReglages(e, actif(r.etat)), true};
    }
    if (s.size() == 2 && s[1] == "tester" && r.methode == "POST") {
        // Only the test token is tried. A stored production token alone gives "jeton_absent".
        const std::string jeton = texte(e, "jeton_test");
        if (jeton.empty()) return erreurPatron(422, "jeton_absent", "Aucun jeton enregistré.");
        e["dernier_test_le"] = r.maintenant;
        // rfind with position 0 checks for the "ko" prefix. The time of the test is recorded
        // whatever the outcome.
        if (jeton.rfind("ko", 0) == 0) {
            e["dernier_test_resultat"] = "jeton refusé";
            return ReponsePatron{200,
                                 Json{{"reussi", false},
                                      {"message", "La DGI refuse ce jeton : vérifiez-le sur la plateforme e-MECeF."},
                                      {"reglages", vueReglages(e, actif(r.etat))}},
                                 true};
        }
        e["dernier_test_resultat"] = "connexion réussie";
        // A successful test stores the NIM and the token's validity, which vueReglages then shows.
        e["nim"] = "EM01000123";
        e["jeton_valide_jusqu"] = "2027-06-30T23:59:59Z";
        return ReponsePatron{200, Json{{"reussi", true}, {"message", "Connexion à la DGI réussie."}, {"reglages", vueReglages(e, actif(r.etat))}},
                             true};
    }
    return std::nullopt;
}

// Invoices are tried first, and the e-MECeF settings answer the paths they leave.
std::optional<ReponsePatron> traiterPatronFactures(RequetePatron& r) {
    // The settings exist before any reference into the state is taken (a new key may move others).
    reglages(r.etat);
    listePatronFactures(r.etat, "factures");
    if (auto reponse = factures(r)) return reponse;
    return emecef(r);
}

} // namespace

extern const ModulePatron patronFactures;
const ModulePatron patronFactures{traiterPatronFactures};

} // namespace essai::lieu
