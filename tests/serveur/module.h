// What every area of the demo venue (`salle`, `cuisine`, `caisse`, `equipe`, `modules`, `patron`)
// gives the venue: its reads and the operations it applies, over the venue's one state document.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

namespace essai::lieu {

// A read: the path cut in segments ("/menus/chez-essai" gives {"menus", "chez-essai"}), its query
// decoded, and who asks.
struct Lecture {
    const Json& etat;
    std::vector<std::string> segments;
    std::map<std::string, std::string> requete;
    std::string membre;       // the signed-in member's id, empty when none
    std::string typeAppareil; // "caisse", "telephone", "cuisine", "bar" or "relais"
    std::string maintenant;   // ISO 8601, UTC

    std::string parametre(const std::string& cle) const;
};

// An operation to apply: its type, its data and its whole envelope ("auteur", "appareil"…).
struct Operation {
    Json& etat;
    const std::string& type;
    const Json& donnees;
    const Json& enveloppe;
    std::string maintenant;
};

struct Module {
    // The answer of a read of this area, nothing when the path is not one of its own.
    std::optional<Json> (*lire)(const Lecture&);
    // The result of an operation of this area ({"resultat", and "code" and "message" for a refusal,
    // "etat" when the area tells the changed thing); nothing when the type is not one of its own.
    std::optional<Json> (*appliquer)(Operation&);
};

// A request of the owner API under "/patron/<venue>/": the venue, the path after it in segments, its
// query decoded, the method and JSON body, and the owner's role in that venue ("patron" or
// "gerant"). Owner-only areas are refused to a manager before any module sees the request.
struct RequetePatron {
    Json& etat;
    std::string methode; // "GET", "POST", "PUT", "PATCH", "DELETE"
    std::string etablissement;
    std::vector<std::string> segments;
    std::map<std::string, std::string> requete;
    const Json& corps; // null without a JSON body
    std::string role;
    std::string maintenant; // ISO 8601, UTC

    std::string parametre(const std::string& cle) const;
};

// An answer of the owner API; `change`: the venue's state was changed (saved, pushed to devices).
struct ReponsePatron {
    int statut = 200;
    Json corps;
    bool change = false;
};

// One area of the owner API (tests/serveur/patron*.cpp): its answer, nothing for a path that is
// not its own. The areas are listed in `modulesPatron` (patron.cpp).
struct ModulePatron {
    std::optional<ReponsePatron> (*traiter)(RequetePatron&);
};

// The owner API over the venue's state: "/moi", "/patron/etablissements" and every path under
// "/patron/<venue>/" (`chemin` below "/v1", query included); nothing for another path.
std::optional<ReponsePatron> repondrePatron(Json& etat, const std::string& methode, const std::string& chemin,
                                            const Json& corps, const std::string& maintenant);
// An owner API error answer: {"code", "message"}.
ReponsePatron erreurPatron(int statut, const std::string& code, const std::string& message);
// A point for the owner to check, raised by an operation whose result is "a_verifier".
void leverPoint(Json& etat, const Json& enveloppe, const Json& resultat, const std::string& maintenant);
// An owner API answer that is a file (CSV, PDF): its media type and bytes.
ReponsePatron fichierPatron(const std::string& typeContenu, const std::string& octets);
// A one-page A4 PDF holding these lines of text, one under the other (patron_tables.cpp).
std::string pdfDeLignes(const std::vector<std::string>& lignes);

// A device's write other than an operation (POST "/fidelite/utilisations", an invoice's retry):
// the path below "/v1" in segments, the JSON body, who writes.
struct EcritureAppareil {
    Json& etat;
    std::vector<std::string> segments;
    const Json& corps;
    std::string membre;
    std::string maintenant;
};

extern const Module salle;
extern const Module cuisine;
extern const Module caisse;
extern const Module equipe;
extern const Module modules;
extern const Module patron;
extern const Module patronCarte;
extern const Module fidelite;
extern const Module factures;

// Shared by the areas.
Json acceptee();
Json accepteeAvec(Json etat);
Json refusee(const std::string& code, const std::string& message);
// The object of `liste` whose "id" is `id`, or nullptr.
Json* parId(Json& liste, const std::string& id);
const Json* parId(const Json& liste, const std::string& id);
// A text field of `objet`, empty when absent or not text.
std::string texte(const Json& objet, const char* cle);
// An integer field of `objet`, `defaut` when absent or not an integer.
long long entier(const Json& objet, const char* cle, long long defaut = 0);

// A table session's books (salle.cpp): the lines of its orders, their total (cancelled and sold-out
// lines left out, discounts taken off), what is left once its payments are counted, and its closing.
Json lignesDeSession(const Json& etat, const std::string& session);
long long totalSession(const Json& etat, const std::string& session);
// The kitchen and bar tickets of an order sent to be made, one per station (cuisine.cpp).
void envoyerEnCuisine(Json& etat, const Json& commande, const std::string& maintenant);
// A ticket whose lines are all served, cancelled or sold out is handed over (cuisine.cpp).
void rangerTickets(Json& etat);
long long resteSession(const Json& etat, const std::string& session);
void fermerSession(Json& etat, const std::string& session, const std::string& maintenant);
// Operations that a member who is not a manager may ask the owner to approve from afar, and the
// request made for one: the refusal "validation_patron_demandee" (patron_equipe.cpp).
bool aValiderParLePatron(const std::string& type);
// A whole-bill discount ("ligne.remise" without "ligne") that a promo code or a loyalty reward
// justifies: its "code_promo" names a code in force with the same type and value, or its
// "recompense_fidelite" names a use recorded for the same bill and not cancelled. The member's own
// code is enough for it; it never waits for the owner (salle.cpp).
bool remiseJustifiee(const Json& etat, const Json& donnees, const std::string& maintenant);
Json demanderAuPatron(Json& etat, const Json& enveloppe, const std::string& maintenant);
// The timed offers of the owner (patron_offres.cpp): the price of a dish at this moment (its own
// current price, or the best price an offer running now on it or its category gives), and the
// menu with those prices as "prix_du_moment".
long long prixDuMoment(const Json& etat, const Json& plat, const std::string& categorie, const std::string& maintenant);
Json carteDuMoment(const Json& etat, const std::string& maintenant);
// A member as others see it: without its code and rights (equipe.cpp).
Json membrePublic(const Json& membre);
// A loyalty claim for a paid sale (POST "/fidelite/achats", caisse.cpp): the answer, or a refusal
// ({"resultat": "refusee", "code", "message"}).
Json reclamerPoints(Json& etat, const Json& corps, const std::string& maintenant);
// A customer writes from the follow-up page of a takeaway order (modules.cpp).
void messageClient(Json& etat, const std::string& message, const std::string& maintenant);

// An owner's write below "/patron/<venue id>" (POST, PUT, PATCH, DELETE): the path after the venue id
// in segments, the body as sent.
struct EcritureCarte {
    Json& etat;
    std::string methode;
    std::vector<std::string> segments;
    std::string typeContenu;
    const std::string& corps;
    std::string origine; // "https://127.0.0.1:<port>": the addresses the venue gives start with it
    std::string maintenant;
};
struct ReponseCarte {
    int statut = 200;
    Json corps;
};
// The owner's menu, photos, menu import and stock (patron_carte.cpp); nothing for another path.
std::optional<ReponseCarte> ecrirePatronCarte(EcritureCarte& ecriture);
// A picture the owner sent: its media type and bytes.
std::optional<std::pair<std::string, std::string>> photoGardee(const Json& etat, const std::string& nom);
// The demo's stock: products, the first deliveries, two dishes linked to their product.
void semerStock(Json& etat, const std::string& maintenant);
// The stock as staff read it ("/stock"): each product with its level, what is at the bar, its alert
// and its last count (patron_carte.cpp).
Json stockLu(const Json& etat);
// The staff modules' seed: a planned shift, a reservation tonight, a purchase order (modules.cpp).
void semerModules(Json& etat, const std::string& maintenant);

// Loyalty (fidelite.cpp): a reward's use and its cancellation; the programme's rewards and two
// customers of the seed. Nothing for another path.
std::optional<std::pair<int, Json>> ecrireFidelite(EcritureAppareil& ecriture);
void semerFidelite(Json& etat);
// Normalized invoices (factures.cpp): an invoice's retry; invoices waiting to be sent go to the tax
// service once they have waited long enough (`tout`: at once), and `true` tells that one moved.
std::optional<std::pair<int, Json>> ecrireFactures(EcritureAppareil& ecriture);
bool envoyerFactures(Json& etat, const std::string& maintenant, bool tout = false);
void semerFactures(Json& etat, const std::string& maintenant);

} // namespace essai::lieu
