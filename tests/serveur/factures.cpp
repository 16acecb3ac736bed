// The day's paid bills and their normalized invoices: an invoice asked at the register waits to be
// sent ("a_envoyer"), then the tax service confirms it (code, NIM, counters) or refuses it
// ("echec"); a confirmed invoice can be printed and cancelled by a credit note, sent the same way.
// The venue plays the tax service: an invoice is sent once it has waited `emecef.delai_envoi_s`
// seconds, or at once when the register asks to retry; a customer IFU starting with "0" is unknown
// to it, and while the venue's token is one it refuses (beginning with "ko") every sending fails and
// the invoice keeps waiting.
#include "serveur/module.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <algorithm>

namespace essai::lieu {
namespace {

// Shared refusal text for a request that clashes with the book as it now stands: an invoice id
// already used (demander, avoir), or a retry on an invoice that is no longer waiting
// (ecrireFactures).
const char* const kEtatInvalideFactures = "Ce n’est plus possible dans l’état actuel. Rafraîchissez l’écran.";

// Maps the stored status to the text shown at the register; a status outside the four known ones
// is shown as it is.
std::string libelleStatut(const std::string& statut) {
    if (statut == "a_envoyer") return "En attente d’envoi";
    if (statut == "en_cours") return "Envoi en cours";
    if (statut == "confirmee") return "Confirmée";
    if (statut == "echec") return "Échec";
    return statut;
}

// Every status change in this file goes through here, so statut and statut_libelle always move
// together.
void poserStatut(Json& facture, const std::string& statut) {
    facture["statut"] = statut;
    facture["statut_libelle"] = libelleStatut(statut);
}

// Returns the invoice book, first replacing a missing or non-array factures entry with an empty
// array, so callers can search and push without checks. A Json pointer taken into this array can
// be left dangling by a later push_back on it.
Json& livre(Json& etat) {
    if (!etat.contains("factures") || !etat["factures"].is_array()) etat["factures"] = Json::array();
    return etat["factures"];
}

// Bumps and returns a named counter under compteurs, first replacing a compteurs value that is
// absent or not an object with an empty object. The new value is stored before it is returned: a
// stored 4 returns 5 and leaves 5 stored. The facture, avoir and mecef counters are separate, so
// FV numbers, FA numbers and tax-service counters each run on their own.
long long compteur(Json& etat, const char* cle) {
    Json& c = etat["compteurs"];
    if (!c.is_object()) c = Json::object();
    const long long n = entier(c, cle) + 1;
    c[cle] = n;
    return n;
}

// Zero-pads the number to at least five digits after the prefix: ("FV", 42) gives "FV-00042",
// while 123456 is kept whole as "FV-123456".
std::string numero(const char* prefixe, long long n) {
    std::string chiffres = std::to_string(n);
    return std::string(prefixe) + "-" + std::string(chiffres.size() < 5 ? 5 - chiffres.size() : 0, '0') + chiffres;
}

// The credit note's state shown on the invoice it cancels.
void suivreAvoir(Json& etat, const Json& avoir) {
    // A document without an origin object is not a credit note, so there is nothing to track.
    if (!avoir.contains("origine") || !avoir["origine"].is_object()) return;
    // The origin is looked up again by id rather than passed in as a pointer, so this works after
    // the credit note has been pushed into the same array. Each call overwrites the origin's avoir
    // summary, so the latest status wins. The summary's presence also bars a second credit note in
    // avoir, and its status decides in demander whether the bill may be invoiced again.
    if (Json* origine = parId(livre(etat), texte(avoir["origine"], "id")))
        (*origine)["avoir"] = {{"id", avoir["id"]}, {"numero", avoir["numero"]}, {"statut", avoir["statut"]}};
}

// What a paid bill is: "Table " and its table's name, or its order's number (as the register calls
// its open bills), its lines and its payments.
struct Reglee {
    // Only one of session and commande is filled: session for a table bill, commande for an order
    // without a table. depuis is the latest payment's timestamp, used for sorting and for picking
    // today's bills.
    std::string session, commande, type, reference, depuis;
    // The amount to invoice; demander refuses a bill whose total is zero or less.
    long long total = 0;
};

// Walks every zone's tables. An id found in none is returned as it is, so the reference still
// names the table id.
std::string nomTable(const Json& etat, const std::string& table) {
    for (const Json& zone : etat["salle"]["zones"])
        if (const Json* t = parId(zone["tables"], table)) return texte(*t, "nom_affiche");
    return table;
}

// Cancelled, sold-out and refused lines are not billed. Each other line counts its amount less its
// discount, so a line of 3000 with 500 off plus a cancelled line of 800 give 2500.
long long totalCommande(const Json& commande) {
    long long total = 0;
    for (const Json& ligne : commande["lignes"]) {
        const std::string statut = texte(ligne, "statut");
        if (statut != "annulee" && statut != "epuisee" && statut != "refusee")
            total += entier(ligne, "montant") - entier(ligne, "remise");
    }
    return total;
}

// The bills paid in full, the latest payment last: closed table sessions with a payment, and
// counter or takeaway orders marked paid.
std::vector<Reglee> reglees(const Json& etat) {
    std::vector<Reglee> liste;
    // The latest payment time for the given key and id, found by comparing the timestamps as
    // strings, which orders ISO timestamps of one format by time. The result is empty when no
    // payment matches.
    auto dernierPaiement = [&](const std::string& cle, const std::string& id) {
        std::string dernier;
        for (const Json& p : etat["paiements"])
            if (texte(p, cle.c_str()) == id) dernier = std::max(dernier, texte(p, "enregistre_le"));
        return dernier;
    };
    for (const Json& s : etat["sessions"]) {
        if (texte(s, "etat") != "fermee") continue;
        const std::string id = texte(s, "id");
        const std::string depuis = dernierPaiement("session", id);
        // A closed session that never received a payment is not a paid bill.
        if (depuis.empty()) continue;
        liste.push_back({id, "", "table", "Table " + nomTable(etat, texte(s, "table")), depuis, totalSession(etat, id)});
    }
    for (const Json& c : etat["commandes"]) {
        // Orders attached to a session are billed through that session, so only sessionless orders
        // flagged reglee count here. Such an order without a recorded payment gets an empty
        // depuis.
        if (!texte(c, "session").empty() || !c.value("reglee", false)) continue;
        const std::string id = texte(c, "id");
        liste.push_back({"", id, texte(c, "type"), texte(c, "numero"), dernierPaiement("commande", id), totalCommande(c)});
    }
    // The stable sort by payment time puts an empty depuis first, and bills with the same time
    // keep sessions ahead of orders.
    std::stable_sort(liste.begin(), liste.end(), [](const Reglee& a, const Reglee& b) { return a.depuis < b.depuis; });
    return liste;
}

// When a session is given, it alone decides and commande is ignored; with both empty, nothing
// matches and the result is null. The pointer points into liste, so it is valid only while that
// vector lives.
const Reglee* regleeDe(const std::vector<Reglee>& liste, const std::string& session, const std::string& commande) {
    for (const Reglee& r : liste)
        if ((!session.empty() && r.session == session) || (session.empty() && !commande.empty() && r.commande == commande))
            return &r;
    return nullptr;
}

// The latest sales invoice of a bill.
const Json* factureDe(const Json& etat, const Reglee& r) {
    const Json* derniere = nullptr;
    // A const Json must not be read with operator[] on a missing key, hence the early return.
    if (!etat.contains("factures")) return nullptr;
    // Keeps the last matching sales invoice, so after a failed or cancelled invoice, the newer one
    // that demander appends is the one returned. Credit notes never match.
    for (const Json& f : etat["factures"])
        if (texte(f, "type") == "FV" && ((!r.session.empty() && texte(f, "session") == r.session) ||
                                         (r.session.empty() && texte(f, "commande") == r.commande)))
            derniere = &f;
    return derniere;
}

// GET /caisse/additions-reglees: today's paid bills, latest first, with their invoice in short and
// their loyalty claim.
Json additionsReglees(const Lecture& l) {
    // The day is the first ten characters of the ISO timestamp. A bill is listed when its latest
    // payment carries the same date string.
    const std::string jour = l.maintenant.substr(0, 10);
    Json additions = Json::array();
    const std::vector<Reglee> liste = reglees(l.etat);
    // Walking the time-sorted list in reverse puts the latest payment first.
    for (auto it = liste.rbegin(); it != liste.rend(); ++it) {
        if (it->depuis.substr(0, 10) != jour) continue;
        Json a = Json::object();
        if (!it->session.empty()) a["session"] = it->session;
        if (!it->commande.empty()) a["commande"] = it->commande;
        a["type"] = it->type;
        a["reference"] = it->reference;
        a["depuis"] = it->depuis;
        a["total"] = it->total;
        if (const Json* f = factureDe(l.etat, *it)) {
            Json court{{"id", (*f)["id"]}, {"numero", (*f)["numero"]}, {"statut", (*f)["statut"]},
                       {"statut_libelle", (*f)["statut_libelle"]}};
            if (f->contains("mode")) court["mode"] = (*f)["mode"];
            a["facture"] = std::move(court);
        }
        // When several purchases match, the last one found wins. Points are the total divided by
        // 1000 as a double, so a total of 18500 shows 18.5 points.
        for (const Json& achat : l.etat.value("fidelite_achats", Json::array()))
            if ((!it->session.empty() && texte(achat, "session") == it->session) ||
                (it->session.empty() && texte(achat, "commande") == it->commande))
                a["fidelite"] = {{"statut", "envoye"},
                                 {"points", static_cast<double>(it->total) / 1000.0},
                                 {"telephone", achat["telephone"]}};
        additions.push_back(std::move(a));
    }
    return Json{{"additions", std::move(additions)}};
}

// GET /factures-normalisees/<id>/ticket: the lines of a confirmed invoice, as the printer lays them.
std::optional<Json> ticket(const Json& etat, const Json& f) {
    // Only a confirmed invoice has a code to print; for any other status the route answers
    // nothing.
    if (texte(f, "statut") != "confirmee") return std::nullopt;
    const Json& e = etat["configuration"]["etablissement"];
    Json lignes = Json::array();
    // Appends one printer line and leaves out the right-hand text when it is empty.
    auto ligne = [&](const char* style, const std::string& t, const std::string& droite = {}) {
        Json l{{"style", style}, {"texte", t}};
        if (!droite.empty()) l["droite"] = droite;
        lignes.push_back(std::move(l));
    };
    ligne("titre", texte(e, "nom"));
    ligne("texte", texte(e, "quartier"));
    ligne("filet", "");
    // Credit notes get their own heading; every other type is printed as a normalized invoice.
    ligne("gras", (texte(f, "type") == "FA" ? "FACTURE D’AVOIR " : "FACTURE NORMALISÉE ") + texte(f, "numero"));
    if (f.value("mode", "") == "test") ligne("gras", "SPÉCIMEN — MODE TEST");
    // Prints the reference on the left and the creation date part on the right.
    ligne("texte", texte(f, "reference"), texte(f, "cree_le").substr(0, 10));
    const Json client = f.value("client", Json::object());
    if (!texte(client, "nom").empty()) ligne("texte", "Client : " + texte(client, "nom"));
    if (!texte(client, "ifu").empty()) ligne("texte", "IFU : " + texte(client, "ifu"));
    ligne("filet", "");
    ligne("gras", "TOTAL", std::to_string(entier(f, "total")) + " F");
    ligne("espace", "");
    ligne("texte", "Code MECeF/DGI", texte(f, "code_mecef"));
    ligne("texte", "NIM", texte(f, "nim"));
    ligne("texte", "Compteurs", texte(f, "compteurs"));
    // The QR content joins "F", the NIM and the code with semicolons.
    ligne("qr", "F;" + texte(f, "nim") + ";" + texte(f, "code_mecef"));
    return Json{{"lignes", std::move(lignes)}};
}

// Routes /caisse/additions-reglees and /factures-normalisees/<id> with an optional /ticket. An
// unknown id, an unknown third segment or any other path gives nullopt.
std::optional<Json> lireFactures(const Lecture& l) {
    const auto& s = l.segments;
    if (s == std::vector<std::string>{"caisse", "additions-reglees"}) return additionsReglees(l);
    if (s.size() >= 2 && s.size() <= 3 && s[0] == "factures-normalisees") {
        const Json* f = l.etat.contains("factures") ? parId(l.etat["factures"], s[1]) : nullptr;
        if (!f) return std::nullopt;
        if (s.size() == 2) return *f;
        if (s[2] == "ticket") return ticket(l.etat, *f);
    }
    return std::nullopt;
}

// The display name of the member who sent the operation, or empty when the author is not on the
// team.
std::string nomAuteur(const Json& etat, const Json& enveloppe) {
    const Json* m = parId(etat["equipe"]["membres"], texte(enveloppe, "auteur"));
    return m ? texte(*m, "nom_affiche") : std::string();
}

// The checks run in this order, so the first failing rule decides the refusal code: missing ids,
// feature off, id already in the book, malformed IFU, bill not fully paid, empty bill, bill
// already invoiced.
Json demander(Operation& op) {
    const Json& d = op.donnees;
    const std::string id = texte(d, "facture");
    const std::string session = texte(d, "session");
    // A session wins over an order: commande is read only when no session is given.
    const std::string commande = session.empty() ? texte(d, "commande") : std::string();
    if (id.empty() || (session.empty() && commande.empty())) return refusee("donnees_invalides", "Données invalides.");
    if (!op.etat["configuration"]["etablissement"].value("facture_normalisee", false))
        return refusee("emecef_inactif",
                       "La facture normalisée n’est pas activée ou son réglage est incomplet (espace patron).");
    // An invoice id can be used only once; sending the same id again is refused rather than
    // creating a duplicate.
    if (parId(livre(op.etat), id)) return refusee("etat_invalide", kEtatInvalideFactures);
    const Json client = d.value("client", Json::object());
    const std::string ifu = texte(client, "ifu");
    // An IFU is optional, but when given it must be exactly 13 digits: "3201900012345" passes,
    // while a shorter one or one with a space is refused.
    if (!ifu.empty() && (ifu.size() != 13 || ifu.find_first_not_of("0123456789") != std::string::npos))
        return refusee("ifu_client_invalide", "L’IFU du client compte 13 chiffres.");
    const std::vector<Reglee> liste = reglees(op.etat);
    const Reglee* r = regleeDe(liste, session, commande);
    if (!r) return refusee("addition_non_reglee", "Encaissez toute l’addition avant la facture normalisée.");
    if (r->total <= 0) return refusee("addition_vide", "Rien à facturer sur cette addition.");
    // A bill may be invoiced again only when its latest invoice failed or has a confirmed credit
    // note.
    if (const Json* f = factureDe(op.etat, *r)) {
        const bool annulee = f->contains("avoir") && texte((*f)["avoir"], "statut") == "confirmee";
        if (texte(*f, "statut") != "echec" && !annulee)
            return refusee("facture_deja_emise", "Cette addition a déjà sa facture normalisée.");
    }
    // The number is taken here, after every check has passed, so a refused request consumes no
    // facture counter.
    Json f{{"id", id}, {"type", "FV"}, {"numero", numero("FV", compteur(op.etat, "facture"))}};
    poserStatut(f, "a_envoyer");
    // Copies the tax-service mode when it is set, so the ticket can print the specimen line in
    // test mode.
    if (const std::string mode = op.etat.value("emecef", Json::object()).value("mode", ""); !mode.empty()) f["mode"] = mode;
    f["reference"] = r->reference;
    if (!session.empty()) f["session"] = session;
    else f["commande"] = commande;
    f["client"] = client.is_object() ? client : Json::object();
    f["total"] = r->total;
    f["cree_le"] = op.maintenant;
    // essai_le starts at the creation time, so the automatic sending waits the configured delay
    // from now.
    f["essai_le"] = op.maintenant;
    f["operateur"] = nomAuteur(op.etat, op.enveloppe);
    livre(op.etat).push_back(f);
    return accepteeAvec({{"facture", f}});
}

// Only a gerant or patron may cancel an invoice, and the reason must hold at least one character
// other than a space, tab or newline.
Json avoir(Operation& op) {
    const Json& d = op.donnees;
    const std::string id = texte(d, "facture");
    const std::string motif = texte(d, "motif");
    const Json* membre = parId(op.etat["equipe"]["membres"], texte(op.enveloppe, "auteur"));
    const std::string role = membre ? texte(*membre, "role") : std::string();
    if (role != "gerant" && role != "patron") return refusee("droits_insuffisants", "Votre rôle ne permet pas cette action.");
    if (id.empty() || motif.find_first_not_of(" \t\n") == std::string::npos)
        return refusee("donnees_invalides", "Données invalides.");
    if (parId(livre(op.etat), id)) return refusee("etat_invalide", kEtatInvalideFactures);
    // origine is used only before the push below; after the push, suivreAvoir finds it again by
    // id.
    Json* origine = parId(livre(op.etat), texte(d, "origine"));
    if (!origine || texte(*origine, "type") != "FV" || texte(*origine, "statut") != "confirmee")
        return refusee("reference_invalide", "Code MECeF/DGI de la facture d’origine invalide.");
    // Any credit note already recorded on the origin blocks a new one, whatever that note's
    // status.
    if (origine->contains("avoir")) return refusee("facture_deja_annulee", "Cette facture a déjà un avoir.");
    Json a{{"id", id}, {"type", "FA"}, {"numero", numero("FA", compteur(op.etat, "avoir"))}};
    poserStatut(a, "a_envoyer");
    if (origine->contains("mode")) a["mode"] = (*origine)["mode"];
    a["origine"] = {{"id", (*origine)["id"]}, {"numero", (*origine)["numero"]}};
    a["motif"] = motif;
    a["reference"] = (*origine)["reference"];
    a["client"] = origine->value("client", Json::object());
    // A credit note cancels the whole invoice, so its total is the origin's total.
    a["total"] = entier(*origine, "total");
    a["cree_le"] = op.maintenant;
    a["essai_le"] = op.maintenant;
    a["operateur"] = nomAuteur(op.etat, op.enveloppe);
    livre(op.etat).push_back(a);
    // Marks the origin with the credit note's id, number and waiting status.
    suivreAvoir(op.etat, a);
    return accepteeAvec({{"facture", a}});
}

// Handles the two register operations on invoices and returns nullopt for any other type.
std::optional<Json> appliquerFactures(Operation& op) {
    if (op.type == "facture.demander") return demander(op);
    if (op.type == "facture.avoir") return avoir(op);
    return std::nullopt;
}

// The tax service's answer for one invoice.
void envoyerFacture(Json& etat, Json& f, const std::string& maintenant) {
    const std::string ifu = texte(f.value("client", Json::object()), "ifu");
    const Json reglage = etat.value("emecef", Json::object());
    // jeton_production is read only in production mode; any other or missing mode reads
    // jeton_test.
    const std::string jeton = texte(reglage, texte(reglage, "mode") == "production" ? "jeton_production" : "jeton_test");
    // Every attempt restarts the wait, whether it is refused or not. So after a refused token, the
    // next automatic attempt comes only after another full delay.
    f["essai_le"] = maintenant;
    // The token check comes first: while the token is refused, even an invoice with an unknown IFU
    // keeps waiting instead of failing.
    if (jeton.rfind("ko", 0) == 0) {
        // The DGI refuses the venue's token (the demo's refused tokens begin with "ko"): nothing is
        // sent, the invoice keeps waiting with the error until a retry after the token is fixed.
        poserStatut(f, "a_envoyer");
        f["erreur"] = "La DGI refuse le jeton e-MECeF : vérifiez le réglage dans l’espace patron.";
    } else if (!ifu.empty() && ifu[0] == '0') {
        poserStatut(f, "echec");
        f["erreur"] = "IFU du client inconnu de la DGI.";
    } else {
        // Each confirmation takes the next mecef counter. With n = 3 the code reads
        // TEST-1003-7C2A-91QF-1003-B8D4 and the counters read "3/3 FV".
        const long long n = compteur(etat, "mecef");
        const std::string suite = std::to_string(1000 + n);
        poserStatut(f, "confirmee");
        // Clears the error left by an earlier attempt with a refused token.
        f.erase("erreur");
        f["code_mecef"] = "TEST-" + suite + "-7C2A-91QF-" + suite + "-B8D4";
        f["nim"] = "ED04001173";
        f["compteurs"] = std::to_string(n) + "/" + std::to_string(n) + " " + texte(f, "type");
        f["confirmee_le"] = maintenant;
    }
    // A credit note's outcome is copied onto the invoice it cancels.
    if (texte(f, "type") == "FA") suivreAvoir(etat, f);
}

// Seconds since the epoch of an ISO timestamp, or 0 when it does not parse. An unparsable essai_le
// therefore looks very old and is sent at the next pass.
long long secondes(const std::string& iso) {
    const QDateTime t = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
    return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

} // namespace

// Sends each waiting invoice whose delay has run out, or all waiting invoices when tout is set,
// and reports whether any invoice was touched. A negative delay stops automatic sending, leaving
// only tout or a retry. With a delay of 5 and essai_le at 12:00:00, a pass at 12:00:03 skips the
// invoice (3 < 5) and a pass at 12:00:05 sends it.
bool envoyerFactures(Json& etat, const std::string& maintenant, bool tout) {
    if (!etat.contains("factures") || !etat["factures"].is_array()) return false;
    const long long delai = entier(etat.value("emecef", Json::object()), "delai_envoi_s", 5);
    bool change = false;
    for (Json& f : etat["factures"]) {
        const std::string statut = texte(f, "statut");
        // Confirmed and failed invoices are left alone; en_cours is treated as still waiting.
        if (statut != "a_envoyer" && statut != "en_cours") continue;
        if (!tout && (delai < 0 || secondes(maintenant) - secondes(texte(f, "essai_le")) < delai)) continue;
        // This counts as a change even when the token is refused, because essai_le and erreur were
        // rewritten.
        envoyerFacture(etat, f, maintenant);
        change = true;
    }
    return change;
}

// POST /factures-normalisees/<id>/reessayer sends one waiting invoice at once, whatever the delay;
// any other path gives nullopt.
std::optional<std::pair<int, Json>> ecrireFactures(EcritureAppareil& e) {
    const auto& s = e.segments;
    if (s.size() != 3 || s[0] != "factures-normalisees" || s[2] != "reessayer") return std::nullopt;
    Json* f = parId(livre(e.etat), s[1]);
    if (!f) return std::pair{404, Json{{"code", "introuvable"}, {"message", "Ressource introuvable."}}};
    const std::string statut = texte(*f, "statut");
    // A confirmed or failed invoice cannot be retried, so the answer is 409.
    if (statut != "a_envoyer" && statut != "en_cours")
        return std::pair{409, Json{{"code", "etat_invalide"}, {"message", kEtatInvalideFactures}}};
    envoyerFacture(e.etat, *f, e.maintenant);
    // Answers with the status after the attempt, which stays a_envoyer while the token is refused.
    return std::pair{200, Json{{"statut", (*f)["statut"]}}};
}

// Replaces the emecef settings with test mode and a 5-second delay; these settings carry no token.
// The three invoices are sent as of the previous day, so that time goes into essai_le, and into
// confirmee_le when the invoice is confirmed.
void semerFactures(Json& etat, const std::string& maintenant) {
    etat["emecef"] = {{"mode", "test"}, {"delai_envoi_s", 5}};
    // Yesterday's invoices: one confirmed, then cancelled by a confirmed credit note; one refused.
    const std::string hier = QDateTime::fromString(QString::fromStdString(maintenant), Qt::ISODate)
                                 .addDays(-1)
                                 .toUTC()
                                 .toString(Qt::ISODate)
                                 .toStdString();
    Json fv{{"id", "fn-graine-1"}, {"type", "FV"}, {"numero", numero("FV", compteur(etat, "facture"))}};
    poserStatut(fv, "a_envoyer");
    fv["mode"] = "test";
    fv["reference"] = "Table 4";
    fv["session"] = "s-hier-4";
    fv["client"] = {{"nom", "Société Lagune SARL"}, {"ifu", "3201900012345"}};
    fv["total"] = 18500;
    fv["cree_le"] = hier;
    fv["operateur"] = "Awa";
    // The sales invoice is sent before it enters the book; sending an FV needs no lookup in the
    // book.
    envoyerFacture(etat, fv, hier);
    Json fa{{"id", "fn-graine-2"}, {"type", "FA"}, {"numero", numero("FA", compteur(etat, "avoir"))}};
    poserStatut(fa, "a_envoyer");
    fa["mode"] = "test";
    fa["origine"] = {{"id", fv["id"]}, {"numero", fv["numero"]}};
    fa["motif"] = "Erreur sur l’acheteur";
    fa["reference"] = fv["reference"];
    fa["client"] = fv["client"];
    fa["total"] = 18500;
    fa["cree_le"] = hier;
    fa["operateur"] = "Chantal";
    // The invoice must be in the book before its credit note is sent, so that the suivreAvoir call
    // inside envoyerFacture finds it.
    livre(etat).push_back(fv);
    envoyerFacture(etat, fa, hier);
    livre(etat).push_back(fa);
    // Records the credit note on the origin again now that the note itself is in the book; fa is
    // unchanged since it was sent, so the summary holds the same values.
    suivreAvoir(etat, fa);
    Json echec{{"id", "fn-graine-3"}, {"type", "FV"}, {"numero", numero("FV", compteur(etat, "facture"))}};
    poserStatut(echec, "a_envoyer");
    echec["mode"] = "test";
    echec["reference"] = "C-12";
    echec["commande"] = "c-hier-12";
    // An IFU starting with 0 is refused at sending, so this invoice ends as echec.
    echec["client"] = {{"nom", "Ets Dossou"}, {"ifu", "0200000000001"}};
    echec["total"] = 4200;
    echec["cree_le"] = hier;
    echec["operateur"] = "Awa";
    envoyerFacture(etat, echec, hier);
    livre(etat).push_back(echec);
}

// Pairs the read routes with the operation handler. Retries and timed sending go through
// ecrireFactures and envoyerFactures instead.
const Module factures{lireFactures, appliquerFactures};

} // namespace essai::lieu
