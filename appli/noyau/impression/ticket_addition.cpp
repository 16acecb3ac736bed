/*
 * Builds the customer's bill from JSON. It starts with a venue header, then the label and current
 * date, and the waiter. Each billable line becomes a label-amount pair with its options and
 * discount. The totals block depends on what is already paid and what remains, and a closing
 * message ends the ticket. ticketDuDetail unpacks a detail response, replacing a missing or null
 * part with an empty object or array before calling ticketAddition. The other functions give the
 * detail path, the error text and the phone format used in the header.
 */
#include "noyau/impression/ticket_addition.h"

#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/impression/champs_json.h"
#include "noyau/impression/ticket_cuisine.h"

#include <algorithm>

namespace impression {

namespace {

// Statuses kept off the bill. This is wider than the kitchen's list: drafts and lines awaiting
// validation are left out too.
bool horsAddition(const std::string& statut) {
    return statut == "annulee" || statut == "epuisee" || statut == "refusee" || statut == "brouillon" ||
           statut == "a_valider";
}

// Only an absent value becomes 0 here.
std::int64_t ou0(const Json& objet, std::string_view cle) {
    return champs::entier(objet, cle).value_or(0);
}

} // namespace

// "0102030405" becomes "01 02 03 04 05". Anything other than ten digits, including "", comes back
// unchanged apart from a removed "+229".
std::string telephone(std::string numero) {
    if (numero.starts_with("+229")) numero.erase(0, 4);
    if (numero.size() != 10 ||
        !std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return numero;
    }
    std::string paires;
    for (std::size_t i = 0; i < 10; i += 2) {
        if (i > 0) paires += ' ';
        paires.append(numero, i, 2);
    }
    return paires;
}

Ticket ticketAddition(const Json& addition, const Json& etablissement, const Json& lignes,
                      const std::optional<std::string>& serveur, const std::string& libelle) {
    // Every line is checked before any element is built, so the later loop only reads objects.
    if (!lignes.is_array()) throw std::invalid_argument("Réponse du serveur mal formée : « lignes ».");
    for (const auto& ligne : lignes) {
        if (!ligne.is_object()) throw std::invalid_argument("Réponse du serveur mal formée : « lignes ».");
    }
    Ticket t;
    auto& e = t.elements;
    e.push_back(LigneTexte{.texte = champs::texte(etablissement, "nom"),
                           .gras = true,
                           .centre = true,
                           .taille = Taille::grande});
    if (const std::string quartier = champs::texte(etablissement, "quartier"); !quartier.empty()) {
        e.push_back(LigneTexte{.texte = quartier, .centre = true});
    }
    // An empty phone number gives "", so no phone line is printed.
    if (const std::string tel = telephone(champs::texte(etablissement, "whatsapp_patron")); !tel.empty()) {
        e.push_back(LigneTexte{.texte = "Tél. " + tel, .centre = true});
    }
    e.push_back(Trait{});
    // The date is the current clock, not a time taken from the bill.
    e.push_back(LigneDouble{.gauche = libelle, .droite = dateHeure(format::horloge()), .gras = true});
    if (serveur && !serveur->empty()) e.push_back(LigneTexte{.texte = "Servi par " + *serveur});
    e.push_back(Trait{});

    for (const auto& ligne : lignes) {
        if (horsAddition(champs::texte(ligne, "statut"))) continue;
        e.push_back(
            LigneDouble{.gauche = champs::texte(ligne, "quantite") + " x " + champs::texte(ligne, "nom_plat"),
                        .droite = format::montant(champs::entier(ligne, "montant"))});
        const auto options = ligne.find("options");
        if (options != ligne.end() && options->is_array() && !options->empty()) {
            e.push_back(LigneTexte{.texte = champs::joindre(*options), .retrait = 4});
        }
        // A discount prints as a negative amount under its dish; zero or an absent discount prints
        // nothing.
        if (const std::int64_t remise = ou0(ligne, "remise"); remise > 0) {
            e.push_back(LigneDouble{.gauche = "    Remise", .droite = format::montant(-remise)});
        }
    }
    e.push_back(Trait{});

    const std::int64_t remises = ou0(addition, "remises");
    const std::int64_t totalPaye = ou0(addition, "total_paye");
    const std::int64_t reste = ou0(addition, "reste_a_payer");
    const std::int64_t pourboires = ou0(addition, "pourboires");
    // Unlike the other totals, brut stays optional and goes to format::montant as it is.
    const std::optional<std::int64_t> brut = champs::entier(addition, "brut");
    const std::int64_t totalDu = ou0(addition, "total_du");
    // The subtotal and the discounts show only when a discount exists, since TOTAL is otherwise
    // the same sum.
    if (remises > 0) {
        e.push_back(LigneDouble{.gauche = "Sous-total", .droite = format::montant(brut)});
        e.push_back(LigneDouble{.gauche = "Remises", .droite = format::montant(-remises)});
    }
    e.push_back(LigneDouble{
        .gauche = "TOTAL", .droite = format::montant(totalDu), .gras = true, .taille = Taille::haute});
    // The payment block appears only after a payment. A remainder below 1 prints "PAYÉ" with an
    // empty value, so it wraps as a label alone.
    if (totalPaye > 0) {
        e.push_back(LigneDouble{.gauche = "Déjà payé", .droite = format::montant(totalPaye)});
        if (reste < 1) {
            e.push_back(LigneDouble{.gauche = "PAYÉ", .droite = "", .gras = true, .taille = Taille::haute});
        } else {
            e.push_back(LigneDouble{.gauche = "RESTE À PAYER",
                                    .droite = format::montant(reste),
                                    .gras = true,
                                    .taille = Taille::haute});
        }
    }
    if (pourboires > 0)
        e.push_back(LigneDouble{.gauche = "Pourboire", .droite = format::montant(pourboires)});
    e.push_back(Trait{});
    // The "not an invoice" notice is printed only while money is still owed.
    if (reste > 0)
        e.push_back(LigneTexte{.texte = "Addition à régler. Ceci n’est pas une facture.", .centre = true});
    e.push_back(LigneTexte{.texte = "Merci et à bientôt !", .centre = true});
    return t;
}

// The defaults are static so the references passed on stay valid. The waiter is read only when
// "serveur" is an object.
Ticket ticketDuDetail(const Json& detail, const Json& etablissement, const std::string& libelle) {
    static const Json vide = Json::object();
    static const Json aucune = Json::array();
    const auto addition = detail.find("addition");
    const auto lignes = detail.find("lignes");
    std::optional<std::string> serveur;
    if (const auto s = detail.find("serveur"); s != detail.end() && s->is_object()) {
        serveur = champs::texte(*s, "nom_affiche");
    }
    return ticketAddition(addition != detail.end() && !addition->is_null() ? *addition : vide, etablissement,
                          lignes != detail.end() && !lignes->is_null() ? *lignes : aucune, serveur, libelle);
}

std::string cheminDetail(const std::string& commande) {
    return "/commandes/" + chemins::segment(commande) + "/detail";
}

// Status 0 is taken as no network; any other status shows the server's own message.
std::string messageDetailIllisible(const ErreurApi& erreur) {
    return erreur.statut == 0 ? "Sans réseau, cette addition ne peut pas être imprimée." : erreur.message;
}

} // namespace impression
