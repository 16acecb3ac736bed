/*
 * Checks the ticket templates (kitchen and bar orders, the bill, the invoice, the till closing and
 * the test print) against ESC/POS byte streams written out by hand with the helpers from
 * octets_attendus.h. Each template reads a Json answer, builds a Ticket of elements, and enOctets
 * turns it into bytes for a given column count and accent mode. Some tests compare the whole
 * stream. Others only look for a run of lines with contient, or inspect the first elements. The
 * Modeles fixture fixes the application clock, so any date a ticket takes from "now" is known in
 * advance.
 */
#include "noyau/format.h"
#include "commun/horloge_essai.h"
#include "noyau/impression/ticket_addition.h"
#include "noyau/impression/ticket_cuisine.h"
#include "noyau/impression/tickets_caisse.h"

#include "octets_attendus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <cstring>

using namespace impression;
using namespace essai_impression;

namespace {

// Every template dates its ticket with the application clock: held at 1 March 2026, 19:05 in Benin.
class Modeles : public ::testing::Test {
protected:
private:
    // Lives as long as each test. A ticket whose creation time is missing or unreadable is dated
    // from this instant, which prints as 01/03/2026 19:05, one hour ahead of UTC.
    const essai::HorlogeA m_horloge{format::lireInstant("2026-03-01T18:05:00Z")};
};

// True when partie appears as one contiguous run inside tout. An empty partie matches at the
// start, so it is always found.
bool contient(const Octets& tout, const Octets& partie) {
    return std::search(tout.begin(), tout.end(), partie.begin(), partie.end()) != tout.end();
}

// A full-width rule at 48 columns, as a Trait element prints it.
const std::string trait48(48, '-');

// On failure, both streams are also printed through lisible, so control bytes show as <n> rather
// than as raw bytes.
void comparer(const Octets& obtenu, const Octets& attendu) {
    EXPECT_EQ(obtenu, attendu) << "\n obtenu : " << lisible(obtenu) << "\n attendu : " << lisible(attendu);
}

} // namespace

// Statuses annulee, epuisee and refusee drop their line. Nouveau and en_preparation are printed.
// Empty options and an empty note add nothing, as the Bière Flag line shows.
TEST_F(Modeles, TicketDeBarEntier) {
    const Json ticket = Json::parse(R"({
        "id": "t1", "poste": "bar", "table": "12", "cree_le": "2026-03-01T18:05:00Z",
        "note_cuisine": "Client pressé",
        "lignes": [
            {"statut": "nouveau", "quantite": 2, "nom_plat": "Poisson braisé", "options": ["Sans piment", "Attiéké"],
             "note": "Bien cuit"},
            {"statut": "annulee", "quantite": 1, "nom_plat": "Coca"},
            {"statut": "epuisee", "quantite": 1, "nom_plat": "Tilapia"},
            {"statut": "refusee", "quantite": 1, "nom_plat": "Flag"},
            {"statut": "en_preparation", "quantite": 1, "nom_plat": "Bière Flag", "options": [], "note": ""}
        ]})");
    // Centring works in the line's effective width. "BAR" at 48 columns gets (48-3)/2 = 22 spaces.
    // A large line has half the width, so "Table 12" gets (24-8)/2 = 8. The 16-character date gets
    // (48-16)/2 = 16. Options are joined with ", " under a 4-space indent, and the note takes a
    // bold ">> " prefix.
    const Octets attendu = entete() + ligne(espaces(22) + "BAR", true) +
                           ligne(espaces(8) + "Table 12", true, 17) +
                           ligne(espaces(16) + "01/03/2026 19:05") + ligne(trait48) +
                           ligne("2 x Poisson brais\x82", true, 1) + ligne("    Sans piment, Atti\x82k\x82") +
                           ligne("    >> Bien cuit", true) + ligne("1 x Bi\x8Are Flag", true, 1) +
                           ligne(trait48) + ligne("Note : Client press\x82", true) + ligne(trait48) + fin();
    // The poste "bar" replaces the CUISINE heading with BAR.
    comparer(ticketCuisine(ticket).enOctets(48, false), attendu);
}

// Destination rules, case by case: a non-empty table wins. A numero such as A07 reads as take-away
// and a purely numeric one as counter. No field at all gives plain Comptoir. An empty table falls
// through to the numero.
TEST_F(Modeles, TicketDeCuisineDestinationEtHeure) {
    const std::pair<const char*, const char*> destinations[] = {
        {R"({"table": "12"})", "Table 12"},
        {R"({"numero": "A07"})", "À emporter A07"},
        {R"({"numero": "15"})", "Comptoir 15"},
        {R"({})", "Comptoir"},
        {R"({"table": "", "numero": "A1"})", "À emporter A1"},
    };
    // Only the first three elements are checked: heading, destination and date.
    for (const auto& [texte, attendu] : destinations) {
        const Ticket t = ticketCuisine(Json::parse(texte));
        EXPECT_EQ(t.elements[0], Element(LigneTexte{.texte = "CUISINE", .gras = true, .centre = true}))
            << texte;
        EXPECT_EQ(
            t.elements[1],
            Element(LigneTexte{.texte = attendu, .gras = true, .centre = true, .taille = Taille::grande}))
            << texte;
        // Without a readable creation time, the ticket is dated now.
        EXPECT_EQ(t.elements[2], Element(LigneTexte{.texte = "01/03/2026 19:05", .centre = true})) << texte;
    }
    // A cree_le that cannot be read falls back to the fixed clock, just like a missing one.
    EXPECT_EQ(ticketCuisine(Json::parse(R"({"cree_le": "hier"})")).elements[2],
              Element(LigneTexte{.texte = "01/03/2026 19:05", .centre = true}));
    // All lines cancelled: header, two rules around the note.
    const Ticket annule = ticketCuisine(Json::parse(
        R"({"note_cuisine": "Vite", "lignes": [{"statut": "annulee", "quantite": 1, "nom_plat": "Riz"}]})"));
    // The 7 elements are the three header lines and one rule, then rule, note and rule, as in the
    // bar ticket with every dish line removed.
    EXPECT_EQ(annule.elements.size(), 7u);
    // At 32 columns a large destination wraps at 16.
    const Octets etroit = ticketCuisine(Json::parse(R"({"table": "Terrasse du fond"})")).enOctets(32, false);
    // "Table Terrasse" is 14 units, so it gets (16-14)/2 = 1 space. "du fond" is 7 units, so it
    // gets (16-7)/2 = 4.
    EXPECT_TRUE(
        contient(etroit, ligne(" Table Terrasse", true, 17) + ligne(espaces(4) + "du fond", true, 17)));
    // A line that is not an object makes the whole ticket fail with invalid_argument rather than
    // be skipped.
    EXPECT_THROW(ticketCuisine(Json::parse(R"({"lignes": [1]})")), std::invalid_argument);
}

// The date is always shown at UTC+1, day first. The last case shows the shift carrying over into a
// new year.
TEST_F(Modeles, DateHeure) {
    EXPECT_EQ(dateHeure(format::lireInstant("2026-03-01T18:05:00Z")), "01/03/2026 19:05");
    EXPECT_EQ(dateHeure(format::lireInstant("2027-01-05T06:03:00Z")), "05/01/2027 07:03");
    EXPECT_EQ(dateHeure(format::lireInstant("2026-12-31T23:30:00Z")), "01/01/2027 00:30");
}

// Only the two lines with statut servie are printed. The line's remise appears as a negative
// "Remise" line right under its dish. The whatsapp_patron number is shown as "Tél." with the +229
// removed and the digits grouped in pairs.
TEST_F(Modeles, AdditionEntiere) {
    const Json etablissement =
        Json::parse(R"({"nom": "Chez Awa", "quartier": "Cadjehoun", "whatsapp_patron": "+2290197123456"})");
    const Json detail = Json::parse(R"({
        "serveur": {"nom_affiche": "Koffi"},
        "lignes": [
            {"statut": "servie", "quantite": 2, "nom_plat": "Poisson braisé", "montant": 10000,
             "options": ["Sans piment"], "remise": 1000},
            {"statut": "annulee", "quantite": 1, "nom_plat": "Coca", "montant": 500},
            {"statut": "epuisee", "quantite": 1, "nom_plat": "Coca", "montant": 500},
            {"statut": "refusee", "quantite": 1, "nom_plat": "Coca", "montant": 500},
            {"statut": "brouillon", "quantite": 1, "nom_plat": "Coca", "montant": 500},
            {"statut": "a_valider", "quantite": 1, "nom_plat": "Coca", "montant": 500},
            {"statut": "servie", "quantite": 1, "nom_plat": "Bière", "montant": 1500}
        ],
        "addition": {"brut": 11500, "remises": 1000, "total_du": 10500, "total_paye": 5000,
                     "reste_a_payer": 5500, "pourboires": 500}})");
    // Each amount line fills exactly 48 columns. For example, "Sous-total" (10) + 30 spaces + "11
    // 500 F" (8) = 48. Amounts group thousands with a space and end in " F". Remises and discounts
    // carry a leading minus.
    const Octets attendu =
        entete() + ligne(espaces(8) + "Chez Awa", true, 17) + ligne(espaces(19) + "Cadjehoun") +
        ligne(espaces(14) + "T\x82l. 01 97 12 34 56") + ligne(trait48) +
        ligne("Table 4" + espaces(25) + "01/03/2026 19:05", true) + ligne("Servi par Koffi") +
        ligne(trait48) + ligne("2 x Poisson brais\x82" + espaces(22) + "10 000 F") +
        ligne("    Sans piment") + ligne("Remise" + espaces(34) + "-1 000 F") +
        ligne("1 x Bi\x8Are" + espaces(32) + "1 500 F") + ligne(trait48) +
        ligne("Sous-total" + espaces(30) + "11 500 F") + ligne("Remises" + espaces(33) + "-1 000 F") +
        ligne("TOTAL" + espaces(35) + "10 500 F", true, 1) +
        ligne("D\x82j\x85 pay\x82" + espaces(32) + "5 000 F") +
        ligne("RESTE \xB7 PAYER" + espaces(28) + "5 500 F", true, 1) +
        ligne("Pourboire" + espaces(34) + "500 F") + ligne(trait48) +
        ligne(" Addition \x85 r\x82gler. Ceci n'est pas une facture.") +
        ligne(espaces(14) + "Merci et \x85 bient\x93t !") + fin();
    // The third argument is printed at the start of the bold line that carries the date.
    comparer(ticketDuDetail(detail, etablissement, "Table 4").enOctets(48, false), attendu);
}

// The lines argument is an empty array, so only the totals part of the bill varies here.
TEST_F(Modeles, AdditionSelonCeQuiEstPaye) {
    const Json etablissement = Json::parse(R"({"nom": "Chez Awa"})");
    // Every bill here is named A12 and printed at 48 columns with accents.
    const auto imprime = [&](const char* addition) {
        return ticketAddition(Json::parse(addition), etablissement, Json::array(), std::nullopt, "A12")
            .enOctets(48, false);
    };
    const Octets aRegler = ligne(" Addition \x85 r\x82gler. Ceci n'est pas une facture.");
    const Octets dejaPaye = ligne("D\x82j\x85 pay\x82" + espaces(32) + "9 000 F");

    // When fully paid, "Déjà payé" is followed by a bold, tall PAYÉ line, and the "à régler"
    // footer disappears.
    const Octets paye = imprime(R"({"total_du": 9000, "total_paye": 9000, "reste_a_payer": 0})");
    EXPECT_TRUE(contient(paye, dejaPaye + ligne("PAY\x90", true, 1)));
    EXPECT_FALSE(contient(paye, aRegler));

    // With no total_paye, there is no "Déjà payé" line at all. TOTAL is followed directly by the
    // rule and the footer. TOTAL + 36 spaces + "9 000 F" = 48.
    const Octets rien = imprime(R"({"total_du": 9000, "reste_a_payer": 9000})");
    EXPECT_TRUE(contient(rien, ligne("TOTAL" + espaces(36) + "9 000 F", true, 1) + ligne(trait48) + aRegler));
    EXPECT_FALSE(contient(rien, octets({'D', 130, 'j'})));

    // A partial payment keeps both the amount paid and the bold remainder, and still prints the "à
    // régler" footer.
    const Octets partiel = imprime(R"({"total_du": 12000, "total_paye": 9000, "reste_a_payer": 3000})");
    EXPECT_TRUE(contient(partiel, dejaPaye + ligne("RESTE \xB7 PAYER" + espaces(28) + "3 000 F", true, 1)));
    EXPECT_TRUE(contient(partiel, aRegler));

    // A discount without its gross total prints the dash.
    EXPECT_TRUE(contient(imprime(R"({"remises": 500})"), ligne("Sous-total" + espaces(37) + "-")));
    // A malformed answer reaches the caller.
    EXPECT_THROW(imprime(R"({"total_du": "9000"})"), std::invalid_argument);
    // A non-integer amount is rejected like a string one.
    EXPECT_THROW(imprime(R"({"total_du": 9000.5})"), std::invalid_argument);
    // A lines argument holding a non-object fails as well, even with an empty addition object.
    EXPECT_THROW(ticketAddition(Json::object(), etablissement, Json::parse("[1]"), std::nullopt, ""),
                 std::invalid_argument);
}

// Needs no fixture, since nothing here is dated. Phone numbers: a +229 prefix is stripped once,
// and 10 digits are grouped in pairs. An 8-digit remainder or any non-digit leaves the text
// ungrouped. An empty string stays empty.
TEST(Addition, TelephoneCheminEtMessage) {
    const std::pair<const char*, const char*> numeros[] = {
        {"+2290197123456", "01 97 12 34 56"}, {"0197123456", "01 97 12 34 56"},
        {"+22997123456", "97123456"},         {"", ""},
        {"01971234a6", "01971234a6"},         {"+229+229", "+229"},
    };
    for (const auto& [numero, attendu] : numeros)
        EXPECT_EQ(telephone(numero), attendu) << numero;
    // The order id is placed between /commandes/ and /detail.
    EXPECT_EQ(cheminDetail("0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b"),
              "/commandes/0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b/detail");
    // Slash, question mark, equals and hash are percent-encoded, so an id cannot leave its path
    // segment.
    EXPECT_EQ(cheminDetail("../caisse?x=1#y"), "/commandes/..%2Fcaisse%3Fx%3D1%23y/detail");
    // Empty, "." and ".." are refused outright, since they would name no segment or a parent one
    // once placed in the path.
    for (const char* id : {"", ".", ".."})
        EXPECT_THROW(cheminDetail(id), std::invalid_argument) << id;
    // A network failure gets its own message. Any other API error passes its own message through
    // unchanged.
    EXPECT_EQ(messageDetailIllisible(ErreurApi::reseau()),
              "Sans réseau, cette addition ne peut pas être imprimée.");
    EXPECT_EQ(messageDetailIllisible(ErreurApi(404, "introuvable", "Commande introuvable.")),
              "Commande introuvable.");
}

// Each entry's style selects the element. "titre" gives a large, bold, centred line. "filet" gives
// a rule. No style gives plain text. "gras" is bold, and a two-column line when droite is present.
// "espace" gives one empty line. "qr" gives a QR block. The unknown "autre" still prints a plain
// line of its absent text, which is the empty line after the QR.
TEST_F(Modeles, FactureEntiere) {
    const Json lignes = Json::parse(R"([
        {"style": "titre", "texte": "CHEZ AWA"}, {"style": "filet"}, {"texte": "Facture FV-2026-0012"},
        {"style": "gras", "texte": "Total TTC", "droite": "10 500 F"}, {"style": "gras", "texte": "Merci"},
        {"style": "espace"}, {"style": "qr", "texte": "F;123;ABC"}, {"style": "autre"},
        {"texte": "MECeF", "droite": "ABCD-1234"}])");
    // The same QR sequence that qr() in ticket_test.cpp builds for the 9-byte payload F;123;ABC,
    // written out in full.
    const Octets qr =
        octets({27,  97,  1,   29,  40,  107, 4,   0,  49, 65,  50, 0,   29, 40, 107, 3,  0,  49,  67,
                6,   29,  40,  107, 3,   0,   49,  69, 49, 29,  40, 107, 12, 0,  49,  80, 48, 'F', ';',
                '1', '2', '3', ';', 'A', 'B', 'C', 29, 40, 107, 3,  0,   49, 81, 48,  27, 97, 0});
    const Octets attendu = entete() + ligne(espaces(8) + "CHEZ AWA", true, 17) + ligne(trait48) +
                           ligne("Facture FV-2026-0012") +
                           ligne("Total TTC" + espaces(31) + "10 500 F", true) + ligne("Merci", true) +
                           ligne("") + qr + ligne("") + ligne("MECeF" + espaces(34) + "ABCD-1234") + fin();
    comparer(ticketFacture(lignes).enOctets(48, false), attendu);
}

// Known mobile money keys get labels such as "MTN MoMo". The key "wave" is printed as it stands.
// The cashier's name is set to the right of "Caisse de": 9 + 36 + 3 = 48 columns.
TEST_F(Modeles, ClotureEntiere) {
    const Json etablissement = Json::parse(R"({"nom": "Chez Awa"})");
    const Json resultat =
        Json::parse(R"({"ecart": -1500, "especes_comptees": 48500, "statut": "ecart_a_expliquer",
                                          "mobile_money": {"mtn_momo": 12000, "wave": 3000}})");
    // A negative ecart prints in bold with its sign, followed by "Moins d'espèces que prévu.". The
    // status ecart_a_expliquer adds the bold warning line. The ticket ends with blank lines around
    // "Signature :".
    const Octets attendu =
        entete() + ligne(espaces(8) + "Chez Awa", true, 17) +
        ligne(espaces(15) + "CL\xE2TURE DE CAISSE", true) + ligne(espaces(16) + "01/03/2026 19:05") +
        ligne(trait48) + ligne("Caisse de" + espaces(36) + "Awa", true) +
        ligne("Esp\x8A"
              "ces compt\x82"
              "es" +
              espaces(24) + "48 500 F") +
        ligne(trait48) +
        ligne("\x90"
              "CART" +
                  espaces(35) + "-1 500 F",
              true, 1) +
        ligne("Moins d'esp\x8A"
              "ces que pr\x82vu.") +
        ligne("\x90"
              "cart \x85 expliquer avant de terminer.",
              true) +
        ligne(trait48) + ligne("Mobile Money \x85 comparer avec le relev\x82 du num\x82ro") +
        ligne("marchand :") + ligne("MTN MoMo" + espaces(32) + "12 000 F") +
        ligne("wave" + espaces(37) + "3 000 F") + ligne(trait48) + ligne("") + ligne("") +
        ligne("Signature :") + ligne("") + ligne("") + fin();
    // The second argument is the name printed after "Caisse de".
    comparer(ticketCloture(etablissement, "Awa", resultat).enOctets(48, false), attendu);
}

// Prints without accents, so ÉCART and espèces come out as plain ASCII here.
TEST_F(Modeles, ClotureSelonLEcart) {
    const auto imprime = [](const char* resultat) {
        return ticketCloture(Json::object(), "", Json::parse(resultat)).enOctets(48, true);
    };
    // A positive gap takes an explicit plus sign and the "Plus d'especes" line.
    const Octets plus = imprime(R"({"ecart": 500, "statut": "terminee"})");
    EXPECT_TRUE(contient(plus, ligne("ECART" + espaces(37) + "+500 F", true, 1) +
                                   ligne("Plus d'especes que prevu.")));
    // With no ecart at all, the ticket reads as a balanced till. It shows neither explanation line
    // and no Mobile Money section.
    const Octets juste = imprime(R"({})");
    EXPECT_TRUE(contient(juste, ligne("CAISSE JUSTE", true, 1) + ligne(trait48)));
    EXPECT_FALSE(contient(juste, ligne("Plus d'especes que prevu.")));
    EXPECT_FALSE(contient(juste, ligne("Moins d'especes que prevu.")));
    EXPECT_FALSE(contient(juste, Octets{'M', 'o', 'b', 'i', 'l', 'e'}));
    // Each label must open a plain, normal-size line, whatever its amount.
    const Octets libelles =
        imprime(R"({"mobile_money": {"especes": 1, "moov_money": 2, "celtiis_cash": 3, "ardoise": 4}})");
    for (const char* libelle : {"Especes", "Moov Money", "Celtiis Cash", "Ardoise"}) {
        EXPECT_TRUE(contient(libelles, octets({27, 97, 0, 27, 69, 0, 29, 33, 0}) +
                                           Octets(libelle, libelle + std::strlen(libelle))))
            << libelle;
    }
}

// At 32 columns the test print reports 58 mm paper, and at 48 columns 80 mm. A large line has 16
// columns, so "Chez Awa" gets (16-8)/2 = 4 spaces.
TEST_F(Modeles, EssaiEntier) {
    const std::string trait32(32, '-');
    const Octets debut = entete() + ligne(espaces(4) + "Chez Awa", true, 17) +
                         ligne(espaces(7) + "Essai d'impression", true) +
                         ligne(espaces(8) + "01/03/2026 19:05") + ligne(trait32) +
                         ligne("Imprimante" + espaces(16) + "Caisse") +
                         ligne("Papier" + espaces(21) + "58 mm") + ligne(trait32);
    // Long help text wraps at 32 columns on word boundaries.
    const Octets suite = ligne("2 x Poisson brais\x82" + espaces(6) + "10 000 F") +
                         ligne("Si les lettres accentu\x82"
                               "es") +
                         ligne("sortent mal, cochez \xAE Sans") +
                         ligne("accents \xAF dans les r\x82glages de") + ligne("cette imprimante.") +
                         ligne(trait32) + fin();
    // Only the accented letters line differs between the two accent modes.
    const Ticket essai = ticketEssai(32, "Caisse", "Chez Awa");
    comparer(essai.enOctets(32, false),
             debut + ligne("Lettres : \x82 \x8A \x88 \x85 \x87 \x97 \x93 \x8C \x90 \xB7") + suite);
    // Without accents, each letter falls back to its bare ASCII form.
    EXPECT_TRUE(contient(essai.enOctets(32, true), ligne("Lettres : e e e a c u o i E A")));
    EXPECT_TRUE(
        contient(ticketEssai(48, "Caisse", "").enOctets(48, false), ligne("Papier" + espaces(37) + "80 mm")));
}
