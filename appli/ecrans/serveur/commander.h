// The order-taking dialog: the venue's menu by category or by name, a barcode look-up, the options,
// weight or price a dish needs, the cart with its quantities and a note for the kitchen. It sends
// nothing itself: it hands the chosen lines and the note to its opener's send callback and closes
// when that answers true.
#pragma once

#include "noyau/json.h"

#include "moteur/elements/element.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One line of the cart, and of an order as it is sent.
struct LigneChoisie {
    std::string id;   // made when the line is created
    std::string plat; // the dish id
    std::string nom;  // the dish name; "<name> (<price>)" for an entered price
    int64_t prix = 0; // unit price with the options' supplements; a weighed line's whole price
    int64_t quantite = 1;
    std::vector<std::string> options;     // chosen option ids, in the order chosen
    std::vector<std::string> nomsOptions; // their names, in menu order
    std::optional<int64_t> prixSaisi;
    std::optional<int64_t> poidsG;

    // The line as an order carries it: "id", "plat", "quantite", "options", "note" (empty), then
    // "prix" for an entered price and "poids_g" for a weight. The server prices the order.
    Json operation() const;
    bool operator==(const LigneChoisie&) const = default;
};

// Receives the cart's lines and the kitchen note; answers whether the order is taken.
using EnvoiCommande = std::function<QCoro::Task<bool>(std::vector<LigneChoisie>, std::string)>;

// Opens the dialog (large); completes when it closes.
QCoro::Task<> ouvrirCommander(moteur::Contexte& ctx, EnvoiCommande envoyer, std::string titre,
                              moteur::PtrElement enTete = nullptr,
                              std::string libelleEnvoi = "Envoyer en cuisine");

// The cart's rules, on the menu's JSON.
namespace panier {

// The selected category: `choisie`, else the first category's id ("" without categories).
std::string categorie(const Json& menu, const std::optional<std::string>& choisie);
// The dishes shown: with a search (trimmed, lowered), every dish whose lowered name holds it, in
// menu order; else the dishes of the category `categorie`.
std::vector<Json> platsAffiches(const Json& menu, const std::string& categorie, const std::string& recherche);
// Why a dish or one more of it stays out of the cart: a price, supplement or price per kilogram
// that is there but is no whole number of francs; or a line or cart total beyond the 64-bit range.
enum class Refus { prixIllisible, montantTropGrand };
// The unit price of a plain dish before its options: "prix_du_moment", else "prix", else 0;
// nothing when the member it comes from is there but is no whole number of francs.
std::optional<int64_t> prixDuPlat(const Json& plat);
// Whether the price a dish goes into the cart with can be read: its price and the supplements of
// the chosen `options`, or its price per kilogram when weighed (an entered price is typed: the
// dish's indication is never added).
bool prixLisible(const Json& plat, const std::vector<std::string>& options = {});
// The sum of the supplements of the chosen options (missing: 0); nothing when one of them is no
// whole number of francs or the sum leaves the 64-bit range.
std::optional<int64_t> supplement(const Json& plat, const std::vector<std::string>& ids);
// The names of the chosen options, in menu order.
std::vector<std::string> nomsOptions(const Json& plat, const std::vector<std::string>& ids);
// Puts a dish whose options, weight or price are known into the cart: a weighed or price-entered
// dish is always a line of its own; another joins the line of the same dish and options (in the
// same order) or starts one. A dish whose price cannot be read, or whose line or the cart's total
// would leave the 64-bit range, leaves the cart as it was and gives the reason; so does a dish that
// needs a weight or a price given none, with no reason.
std::optional<Refus> ajouter(std::vector<LigneChoisie>& lignes, const Json& plat, const std::vector<std::string>& options,
                             std::optional<int64_t> prixSaisi = std::nullopt, std::optional<int64_t> poidsG = std::nullopt);
// One more or one less of a line; a line below 1 leaves the cart. One more that would take the
// line's or the cart's total beyond the 64-bit range is refused and changes nothing.
std::optional<Refus> changer(std::vector<LigneChoisie>& lignes, const std::string& id, int delta);
// The sum of prix × quantite over the lines; nothing when a product or the sum leaves the 64-bit range.
std::optional<int64_t> total(const std::vector<LigneChoisie>& lignes);
// A submitted text worth asking the server for: 4 to 32 letters, digits or hyphens, one digit at least.
bool codeBarres(const std::string& texte);

} // namespace panier
