// Tickets from the server's JSON (kitchen, bill, bill of a detail, normalized invoice, closing) and
// the text functions under them, encoded for 58 and 80 mm paper, with and without accents. A ticket
// is made or refused with std::invalid_argument, never anything else.
#include "commun/fuzz.h"

#include "noyau/impression/texte_ticket.h"
#include "noyau/impression/ticket.h"
#include "noyau/impression/ticket_addition.h"
#include "noyau/impression/ticket_cuisine.h"
#include "noyau/impression/tickets_caisse.h"

#include <stdexcept>

namespace {

// Gives a shared null value when `valeur` is not an object or lacks `cle`, so a builder gets null
// instead of a lookup throwing; the static keeps the returned reference valid after the call.
const Json& membre(const Json& valeur, const char* cle) {
    static const Json vide;
    if (!valeur.is_object()) return vide;
    const auto it = valeur.find(cle);
    return it == valeur.end() ? vide : *it;
}

// `modele` is the choice byte modulo 5, so case 4 builds the closing ticket; the bill and closing
// builders take parts of the value picked with `membre`, the others the whole value.
impression::Ticket fabriquer(int modele, const Json& v) {
    using namespace impression;
    switch (modele) {
    case 0:
        return ticketCuisine(v);
    case 1:
        return ticketAddition(membre(v, "addition"), membre(v, "etablissement"), membre(v, "lignes"),
                              std::string("Awa"), "Table 4");
    case 2:
        return ticketDuDetail(v, membre(v, "etablissement"), "Table 4");
    case 3:
        return ticketFacture(v);
    default:
        return ticketCloture(membre(v, "etablissement"), "Awa", membre(v, "caisse"));
    }
}

void texte(std::string_view t, int largeur) {
    using namespace impression;
    // Only valid UTF-8 must come back unchanged from UTF-16; other bytes are run through
    // unchecked. `encoder` gets the width's parity as its flag, so both flag values are reached.
    const std::u16string u = versUtf16(t);
    const std::string retour = versUtf8(u);
    if (fuzz::utf8Valide(t) && retour != t) fuzz::echec("un texte UTF-8 valide ne revient pas tel quel");
    for (const auto& ligne : couper(t, largeur))
        (void)encoder(ligne, largeur % 2 == 0);
    (void)propre(t);
    (void)telephone(std::string(t));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
    fuzz::Lecteur lecteur(donnees, taille);
    const std::uint8_t choix = lecteur.octet();
    const std::string_view reste = lecteur.reste();
    // A byte of 0xF0 or more picks the text path with widths 0 to 15 from its low four bits: 0xF7
    // tests width 7.
    if (choix >= 0xF0) {
        texte(reste, choix & 0x0F);
        return 0;
    }
    const auto valeur = fuzz::lireJson(reste);
    if (!valeur) return 0;
    try {
        const impression::Ticket ticket = fabriquer(choix % 5, *valeur);
        (void)ticket.enOctets(48, false);
        (void)ticket.enOctets(32, true);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
