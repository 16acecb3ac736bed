/*
 * Builds three cash-desk tickets. ticketFacture prints a list of styled lines as the server sends
 * them. ticketCloture prints the closing report: counted cash, the difference and its sign, a
 * warning when the difference must be explained, mobile money totals per means, and room to sign.
 * ticketEssai prints a test page with accented letters and a sample label-amount line for checking
 * one printer's settings.
 */
#include "noyau/impression/tickets_caisse.h"

#include "noyau/format.h"
#include "noyau/impression/champs_json.h"
#include "noyau/impression/ticket_cuisine.h"
#include "noyau/libelles.h"

#include <stdexcept>

namespace impression {

// Each line's "style" picks the element. An unknown style with a non-empty "droite" becomes a
// label-amount pair, otherwise plain text, and "gras" makes either bold. A non-object line throws
// midway, and the partly built ticket is discarded.
Ticket ticketFacture(const Json& lignes) {
    if (!lignes.is_array()) throw std::invalid_argument("Réponse du serveur mal formée : « lignes ».");
    Ticket t;
    for (const auto& ligne : lignes) {
        if (!ligne.is_object()) throw std::invalid_argument("Réponse du serveur mal formée : « lignes ».");
        const std::string style = champs::texte(ligne, "style");
        const std::string texte = champs::texte(ligne, "texte");
        if (style == "titre") {
            t.elements.push_back(
                LigneTexte{.texte = texte, .gras = true, .centre = true, .taille = Taille::grande});
        } else if (style == "filet") {
            t.elements.push_back(Trait{});
        } else if (style == "espace") {
            t.elements.push_back(Vide{1});
        } else if (style == "qr") {
            // The QR code encodes the line's "texte".
            t.elements.push_back(CodeQr{texte});
        } else if (const std::string droite = champs::texte(ligne, "droite"); !droite.empty()) {
            t.elements.push_back(LigneDouble{.gauche = texte, .droite = droite, .gras = style == "gras"});
        } else {
            t.elements.push_back(LigneTexte{.texte = texte, .gras = style == "gras"});
        }
    }
    return t;
}

Ticket ticketCloture(const Json& etablissement, const std::string& caissier, const Json& resultat) {
    Ticket t;
    auto& e = t.elements;
    e.push_back(LigneTexte{.texte = champs::texte(etablissement, "nom"),
                           .gras = true,
                           .centre = true,
                           .taille = Taille::grande});
    e.push_back(LigneTexte{.texte = "CLÔTURE DE CAISSE", .gras = true, .centre = true});
    e.push_back(LigneTexte{.texte = dateHeure(format::horloge()), .centre = true});
    e.push_back(Trait{});
    e.push_back(LigneDouble{.gauche = "Caisse de", .droite = caissier, .gras = true});
    // Counted cash is shown only when the result has it.
    if (const auto comptees = champs::entier(resultat, "especes_comptees")) {
        e.push_back(LigneDouble{.gauche = "Espèces comptées", .droite = format::montant(*comptees)});
    }
    e.push_back(Trait{});
    // A missing difference counts as 0 and prints "CAISSE JUSTE". A positive one gets a leading
    // "+", so 500 prints "+" then format::montant(500).
    const std::int64_t ecart = champs::entier(resultat, "ecart").value_or(0);
    if (ecart == 0) {
        e.push_back(
            LigneDouble{.gauche = "CAISSE JUSTE", .droite = "", .gras = true, .taille = Taille::haute});
    } else {
        std::string droite = ecart > 0 ? "+" : "";
        droite += format::montant(ecart);
        e.push_back(LigneDouble{
            .gauche = "ÉCART", .droite = std::move(droite), .gras = true, .taille = Taille::haute});
        e.push_back(
            LigneTexte{.texte = ecart > 0 ? "Plus d’espèces que prévu." : "Moins d’espèces que prévu."});
    }
    if (champs::texte(resultat, "statut") == "ecart_a_expliquer") {
        e.push_back(LigneTexte{.texte = "Écart à expliquer avant de terminer.", .gras = true});
    }
    static const Json aucun = Json::object();
    // find is called only on an object. Anything but an object under "mobile_money" falls back to
    // the empty static, which prints no section.
    const auto trouve = resultat.is_object() ? resultat.find("mobile_money") : resultat.end();
    const Json& mobile = trouve != resultat.end() && trouve->is_object() ? *trouve : aucun;
    if (!mobile.empty()) {
        e.push_back(Trait{});
        e.push_back(LigneTexte{.texte = "Mobile Money à comparer avec le relevé du numéro marchand :"});
        // One pair per means, in the object's item order, labelled by libelleMoyen.
        for (const auto& entree : mobile.items()) {
            e.push_back(LigneDouble{.gauche = libelleMoyen(entree.key()),
                                    .droite = format::montant(champs::entier(mobile, entree.key()))});
        }
    }
    e.push_back(Trait{});
    // Two blank lines above and below leave room for the handwritten signature.
    e.push_back(Vide{2});
    e.push_back(LigneTexte{.texte = "Signature :"});
    e.push_back(Vide{2});
    return t;
}

// Any width below 48 is reported as 58 mm paper. The accented letters and the sample pair let the
// user judge the character setting.
Ticket ticketEssai(int colonnes, const std::string& nom, const std::string& titre) {
    Ticket t;
    auto& e = t.elements;
    e.push_back(LigneTexte{.texte = titre, .gras = true, .centre = true, .taille = Taille::grande});
    e.push_back(LigneTexte{.texte = "Essai d’impression", .gras = true, .centre = true});
    e.push_back(LigneTexte{.texte = dateHeure(format::horloge()), .centre = true});
    e.push_back(Trait{});
    e.push_back(LigneDouble{.gauche = "Imprimante", .droite = nom});
    e.push_back(LigneDouble{.gauche = "Papier", .droite = colonnes < 48 ? "58 mm" : "80 mm"});
    e.push_back(Trait{});
    e.push_back(LigneTexte{.texte = "Lettres : é è ê à ç ù ô î É À"});
    e.push_back(LigneDouble{.gauche = "2 x Poisson braisé", .droite = "10 000 F"});
    e.push_back(LigneTexte{.texte = "Si les lettres accentuées sortent mal, cochez « Sans accents » dans les "
                                    "réglages de cette imprimante."});
    e.push_back(Trait{});
    return t;
}

} // namespace impression
