// The printing service, the cash drawer and the printer list, against printers listening on
// 127.0.0.1 and a real database file.
#include "banc_impression.h"
#include "etat/appli_notifier.h"
#include "etat/impression.h"
#include "etat/imprimantes.h"
#include "moteur/etat/conteneur.h"
#include "noyau/impression/ticket.h"

#include <gtest/gtest.h>

using namespace essai_impression;
using impression::Imprimante;
using impression::Usage;

namespace {

// A one-line ticket whose text "Bonjour" lets a test find the job among a printer's received bytes
// with a substring check.
impression::Ticket ticketSimple() {
    return impression::Ticket{{impression::LigneTexte{.texte = "Bonjour"}}};
}

// Saves the printers one at a time through the printer-list notifier. It waits for each save to
// finish before starting the next, so the stored order follows the vector's order.
void enregistrer(moteur::Conteneur& c, std::vector<Imprimante> imprimantes) {
    for (auto& i : imprimantes)
        essai::attendre(c.notifier(imprimantesProvider).enregistrer(i));
}

Imprimante fermee(std::string nom, std::vector<Usage> usages, bool tiroir = false) {
    Imprimante i;
    i.nom = std::move(nom);
    i.adresse = "127.0.0.1";
    i.port = portFerme();
    i.usages = std::move(usages);
    i.tiroir = tiroir;
    return i;
}

} // namespace

// Only the two printers with the caisse usage are tried; the kitchen printer gets nothing.
// "Comptoir" fails and yields an error toast, while "Caisse" (bar and caisse) takes the job.
// imprimer still returns true because one printer printed.
TEST(ServiceImpression, ImprimeSurChaqueImprimanteDeCaisseEtDitCeQuiARate) {
    AppareilEssai appareil;
    moteur::Conteneur c;
    ImprimanteEcoute caisse, cuisine;
    enregistrer(c, {fermee("Comptoir", {Usage::caisse}),
                    caisse.imprimante("Caisse", {Usage::bar, Usage::caisse}),
                    cuisine.imprimante("Cuisine", {Usage::cuisine})});
    Toasts toasts(c);
    const bool imprime =
        essai::attendre(c.lire(impressionProvider)->imprimer(ticketSimple(), "Addition envoyée."));
    EXPECT_TRUE(imprime);
    // Waits until the listener has recorded the job before its count and content are checked.
    ASSERT_TRUE(caisse.attendreTravaux(1));
    ASSERT_EQ(caisse.travaux.size(), 1u);
    EXPECT_TRUE(caisse.travaux[0].contains("Bonjour"));
    EXPECT_TRUE(cuisine.travaux.empty());
    // The error toast for the failed printer comes before the success text passed by the caller.
    ASSERT_EQ(toasts.recus.size(), 2u);
    EXPECT_EQ(toasts.recus[0].type, TypeAnnonce::erreur);
    EXPECT_EQ(toasts.recus[0].texte, "« Comptoir » ne répond pas. Est-elle allumée et sur le même réseau ?");
    EXPECT_EQ(toasts.recus[1].type, TypeAnnonce::succes);
    EXPECT_EQ(toasts.recus[1].texte, "Addition envoyée.");
}

// With only a kitchen printer, imprimer returns false. ouvrirTiroir sends nothing even though that
// printer has its drawer flag set. The single info toast after both calls shows that the drawer
// call adds no toast of its own.
TEST(ServiceImpression, SansImprimanteDeCaisseRienNestEnvoye) {
    AppareilEssai appareil;
    moteur::Conteneur c;
    ImprimanteEcoute cuisine;
    enregistrer(c, {cuisine.imprimante("Cuisine", {Usage::cuisine}, true)});
    Toasts toasts(c);
    EXPECT_FALSE(essai::attendre(c.lire(impressionProvider)->imprimer(ticketSimple(), "ok")));
    essai::attendre(c.lire(impressionProvider)->ouvrirTiroir());
    EXPECT_TRUE(cuisine.travaux.empty()); // a drawer on a kitchen printer is never kicked
    ASSERT_EQ(toasts.recus.size(), 1u);
    EXPECT_EQ(toasts.recus[0].type, TypeAnnonce::info);
    EXPECT_EQ(toasts.recus[0].texte,
              "Aucune imprimante réglée pour cela sur cet appareil : menu, puis « Imprimantes ».");
}

// surImprimante returns the failure message as a value instead of showing a toast. The printer
// with the windows liaison, addressed by a spooler name, gives some non-empty message here.
TEST(ServiceImpression, SurUneImprimanteDonneLeMessageSansToast) {
    AppareilEssai appareil;
    moteur::Conteneur c;
    Imprimante windows;
    windows.nom = "Bureau";
    windows.liaison = impression::Liaison::windows;
    windows.adresse = "EPSON";
    Toasts toasts(c);
    auto service = c.lire(impressionProvider);
    EXPECT_EQ(essai::attendre(service->surImprimante(fermee("Bar", {Usage::bar}), ticketSimple())),
              "« Bar » ne répond pas. Est-elle allumée et sur le même réseau ?");
    // Where there is no Windows spooler, that connection is a printing failure with its own words.
    const auto message = essai::attendre(service->surImprimante(windows, ticketSimple()));
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->empty());
    EXPECT_TRUE(toasts.recus.empty());
}

// Only caisse printers with a drawer get the kick. The one without a drawer and the kitchen one
// with a drawer get nothing. The unreachable "Comptoir" produces one error toast naming it, and
// ouvrirTiroir still completes for the caller.
TEST(TiroirCaisse, SOuvreSurLesImprimantesDeCaisseAvecTiroirEtNeFaillitJamais) {
    AppareilEssai appareil;
    moteur::Conteneur c;
    ImprimanteEcoute avecTiroir, sansTiroir, cuisineAvecTiroir;
    enregistrer(c, {fermee("Comptoir", {Usage::caisse}, true),
                    avecTiroir.imprimante("Caisse", {Usage::caisse}, true),
                    sansTiroir.imprimante("Reçus", {Usage::caisse}, false),
                    cuisineAvecTiroir.imprimante("Cuisine", {Usage::cuisine}, true)});
    Toasts toasts(c);
    essai::attendre(c.lire(impressionProvider)->ouvrirTiroir());
    ASSERT_TRUE(avecTiroir.attendreTravaux(1));
    ASSERT_EQ(avecTiroir.travaux.size(), 1u);
    // The kick alone: no header, no trailer.
    EXPECT_EQ(avecTiroir.travaux[0], QByteArray("\x1b\x70\x00\x19\xfa", 5));
    EXPECT_TRUE(sansTiroir.travaux.empty());
    EXPECT_TRUE(cuisineAvecTiroir.travaux.empty());
    ASSERT_EQ(toasts.recus.size(), 1u);
    EXPECT_EQ(toasts.recus[0].type, TypeAnnonce::erreur);
    EXPECT_EQ(toasts.recus[0].texte, "Le tiroir-caisse ne s’est pas ouvert : « Comptoir » ne répond pas.");
}

// The stored printer list is not valid JSON. ouvrirTiroir reports this with one generic error
// toast and does not throw, imprimer throws, and the stored text is left exactly as it was.
TEST(TiroirCaisse, UneListeIllisibleEstDiteUneFoisSansFaireEchouerLAppelant) {
    AppareilEssai appareil;
    appareil.poserReglage("imprimantes", "{pas une liste");
    moteur::Conteneur c;
    Toasts toasts(c);
    EXPECT_NO_THROW(essai::attendre(c.lire(impressionProvider)->ouvrirTiroir()));
    ASSERT_EQ(toasts.recus.size(), 1u);
    EXPECT_EQ(toasts.recus[0].type, TypeAnnonce::erreur);
    EXPECT_EQ(toasts.recus[0].texte, "Une erreur est survenue.");
    // Printing, unlike the drawer, lets the caller know.
    EXPECT_ANY_THROW(essai::attendre(c.lire(impressionProvider)->imprimer(ticketSimple(), "ok")));
    EXPECT_EQ(appareil.reglage("imprimantes"), "{pas une liste");
}

// toucheLesEspeces is decided from the operation type and its data. caisse.ouvrir counts even with
// empty data, and caisse.depense counts even with mobile_money. paiement.enregistrer and
// ardoise.rembourser count only when moyen is the string "especes", so a missing field, a number
// or null gives false. commande.envoyer gives false even with especes.
TEST(TiroirCaisse, SuitLesOperationsQuiTouchentLesEspeces) {
    struct Cas {
        const char* type;
        Json donnees;
        bool attendu;
    };
    const Cas cas[] = {
        {"caisse.ouvrir", Json::object(), true},
        {"caisse.depense", Json{{"moyen", "mobile_money"}}, true},
        {"paiement.enregistrer", Json{{"moyen", "especes"}}, true},
        {"paiement.enregistrer", Json{{"moyen", "mobile_money"}}, false},
        {"paiement.enregistrer", Json::object(), false},
        {"ardoise.rembourser", Json{{"moyen", "especes"}}, true},
        {"ardoise.rembourser", Json{{"moyen", 1}}, false},
        {"commande.envoyer", Json{{"moyen", "especes"}}, false},
        {"paiement.enregistrer", Json(nullptr), false},
    };
    for (const auto& k : cas)
        EXPECT_EQ(toucheLesEspeces(k.type, k.donnees), k.attendu) << k.type << " " << k.donnees.dump();
}

// peutImprimerProvider follows each save and removal at once. A second container opened on the
// same device file afterwards sees only the last saved version of A.
TEST(ListeImprimantesAppareil, GardeLOrdreRelitLeFichierEtSuitLesUsages) {
    AppareilEssai appareil;
    ImprimanteEcoute e;
    Imprimante a = e.imprimante("A", {Usage::cuisine});
    Imprimante b = e.imprimante("B", {Usage::bar});
    {
        moteur::Conteneur c;
        EXPECT_TRUE(essai::attendre(c.attendre(imprimantesProvider)).empty());
        EXPECT_FALSE(c.lire(peutImprimerProvider(Usage::caisse)));
        enregistrer(c, {a, b});
        // a keeps the id it got from e.imprimante, so saving it again updates A rather than adding
        // a third printer.
        a.nom = "A2";
        a.usages = {Usage::caisse};
        enregistrer(c, {a}); // same id: stays first
        EXPECT_TRUE(c.lire(peutImprimerProvider(Usage::caisse)));
        EXPECT_TRUE(c.lire(peutImprimerProvider(Usage::bar)));
        EXPECT_FALSE(c.lire(peutImprimerProvider(Usage::cuisine)));
        essai::attendre(c.notifier(imprimantesProvider).retirer(b.id));
        EXPECT_FALSE(c.lire(peutImprimerProvider(Usage::bar)));
    }
    // This container reads the list back from the device setting, because the first container was
    // destroyed at the closing brace.
    moteur::Conteneur relu;
    const auto liste = essai::attendre(relu.attendre(imprimantesProvider));
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0], a);
}

// A list entry holding only a numeric id makes loading throw. Saving and removing then throw too
// instead of overwriting, and the stored text stays exactly as set.
TEST(ListeImprimantesAppareil, UneListeIllisibleNEstJamaisEcrasee) {
    AppareilEssai appareil;
    appareil.poserReglage("imprimantes", R"([{"id": 7}])");
    moteur::Conteneur c;
    EXPECT_ANY_THROW(essai::attendre(c.attendre(imprimantesProvider)));
    EXPECT_FALSE(c.lire(peutImprimerProvider(Usage::caisse)));
    Imprimante i;
    i.nom = "Neuve";
    i.usages = {Usage::caisse};
    EXPECT_ANY_THROW(essai::attendre(c.notifier(imprimantesProvider).enregistrer(i)));
    EXPECT_ANY_THROW(essai::attendre(c.notifier(imprimantesProvider).retirer("x")));
    EXPECT_EQ(appareil.reglage("imprimantes"), R"([{"id": 7}])");
}

// Forgetting the pairing empties the database: the list kept in memory goes too, so a device paired
// to another venue prints nowhere until its own printers are set.
TEST(ListeImprimantesAppareil, OublierLAppareilVideLaListeGardee) {
    // Pairs the device with a code the fake server accepts. lier returns nullopt on success and
    // the app state is ready before any printer is saved.
    AppareilEssai appareil("caisse");
    appareil.serveur.ajouterCodeLiaison("482915");
    moteur::Conteneur c;
    ASSERT_EQ(essai::attendre(c.notifier(appliProvider).lier("482915", false, "Caisse")), std::nullopt);
    ASSERT_TRUE(pretDe(c.lire(appliProvider)));
    ImprimanteEcoute e;
    enregistrer(c, {e.imprimante("Caisse", {Usage::caisse})});
    EXPECT_TRUE(c.lire(peutImprimerProvider(Usage::caisse)));

    // After oublier the state is back to ALier, the in-memory list is empty and the "imprimantes"
    // setting is gone, so the caisse usage can no longer print.
    essai::attendre(c.notifier(appliProvider).oublier());
    ASSERT_TRUE(std::holds_alternative<ALier>(c.lire(appliProvider)));
    EXPECT_TRUE(essai::attendre(c.attendre(imprimantesProvider)).empty());
    EXPECT_FALSE(c.lire(peutImprimerProvider(Usage::caisse)));
    EXPECT_EQ(appareil.reglage("imprimantes"), std::nullopt);
}
