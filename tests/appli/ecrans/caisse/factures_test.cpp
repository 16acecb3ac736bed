// The register's paid bills and their normalized invoices against the demo venue: asked for the
// customer, followed from waiting to confirmed or failed, printed on a test printer, cancelled by a
// credit note with a manager's code; bad input and failures of printing.
#include "../serveur/salle_essai.h"
#include "appli/etat/banc_impression.h"

#include "ecrans/caisse/ecran_caisse.h"
#include "ecrans/caisse/factures.h"
#include "etat/imprimantes.h"
#include "etat/services.h"
#include "moteur/elements/flex.h"
#include "noyau/base_locale.h"
#include "noyau/format.h"
#include "serveur/module.h"

using namespace essai_salle;
using essai_impression::ImprimanteEcoute;
using impression::Usage;

namespace {

// Id of the counter sale the fixture pays in full; reglee(), the panel keys `reglee:` and
// `facture:` and the invoices pushed by hand all point at it.
const char* const kCommande = "c-graine-comptoir";

// A `Salle` whose lambda prepares the fake server's venue: an open register for `membre`, then a
// full cash payment on the counter sale, so that sale is already among the paid bills when a test
// starts.
struct Factures : Salle {
    // `membre` signed in with an open register; the seeded counter sale paid in full; the tax
    // service answers only when asked (no sending in the background) unless `delai` says so.
    explicit Factures(const char* membre = "m-awa", const char* pin = "1234", long long delai = -1)
        : Salle({1280, 1000}, 1, "caisse", [membre, delai](essai::ServeurFactice& s) {
              // With the default -1 an invoice stays "En attente d’envoi" until the retry button
              // is pressed; the background test passes 0, and the venue then sends it at its next
              // request.
              s.lieu().etat()["emecef"]["delai_envoi_s"] = delai;
              // The payment below names `caisse-1`, so this register is added open, held by the
              // same member, with no float and no expenses.
              s.lieu().etat()["caisses"].push_back({{"id", "caisse-1"},
                                                    {"type", "caisse"},
                                                    {"membre", membre},
                                                    {"statut", "ouverte"},
                                                    {"ouverte_le", "2026-12-14T08:00:00Z"},
                                                    {"fond_declare", 0},
                                                    {"depenses", 0}});
              // Reads the open bills as `membre` at a register, to learn what the counter sale
              // still owes.
              const Json ouvertes = *s.lieu().lire("/caisse/additions-ouvertes", {membre, "caisse"});
              for (const Json& a : ouvertes) {
                  if (a.value("commande", "") != kCommande) continue;
                  // Pays exactly `reste_a_payer` in cash under id `p-1`. Each check is non-fatal,
                  // so a refused payment fails the test but the setup still finishes.
                  EXPECT_EQ(s.lieu().appliquer({{"type", "paiement.enregistrer"},
                                                    {"auteur", membre},
                                                    {"donnees",
                                                     {{"paiement", "p-1"},
                                                      {"caisse", "caisse-1"},
                                                      {"moyen", "especes"},
                                                      {"commande", kCommande},
                                                      {"montant", a["reste_a_payer"]}}}})["resultat"],
                            "acceptee");
              }
          }) {
        // Signs in only after the venue is prepared.
        connecter(membre, pin);
    }
    // Reads the paid bills as `m-awa` whatever member built the fixture, and returns the counter
    // sale's entry. If the entry is missing it records a non-fatal failure and returns an empty
    // object, so the caller keeps running.
    Json reglee() {
        const Json reglees = *serveur.lieu().lire("/caisse/additions-reglees", {"m-awa", "caisse"});
        for (const Json& a : reglees["additions"])
            if (a.value("commande", "") == kCommande) return a;
        ADD_FAILURE() << "addition réglée introuvable";
        return Json::object();
    }
    // The register on its paid bills, the counter sale chosen.
    void registreSurReglees() {
        // Each step waits for what the previous tap brings: the tab bar, then the "Réglées" list,
        // then the invoice panel keyed by the sale.
        montrer([](Contexte&) -> PtrElement { return cree<EcranCaisse>(false, VueCaisse::additions); });
        ASSERT_TRUE(attendre([&] { return t.parCle("onglets-caisse") != nullptr; }));
        taperTexte("Réglées");
        taper(std::string("reglee:") + kCommande);
        ASSERT_TRUE(attendre([&] { return t.parCle(std::string("facture:") + kCommande) != nullptr; }));
    }
    // Waits for the field by its key first, because taps are followed by asynchronous reloads;
    // then types and calls `pomper` before returning.
    void saisir(const std::string& cle, const std::string& texte) {
        ASSERT_TRUE(attendre([&] { return t.parCle(cle) != nullptr; })) << cle;
        t.entrerTexte(t.parCle(cle), texte);
        t.pomper();
    }
    // Indexes only invoices whose id does not start with `fn-graine`, in the order the venue state
    // holds them. It returns a reference into that state, and `at` throws when fewer than i+1 such
    // invoices exist.
    Json& facture(size_t i = 0) {
        std::vector<Json*> v;
        for (Json& f : etat()["factures"])
            if (!f.value("id", "").starts_with("fn-graine")) v.push_back(&f);
        return *v.at(i);
    }
    // Counts the same set of invoices as facture(), adding each comparison result as 0 or 1.
    size_t nombreFactures() {
        size_t n = 0;
        for (const Json& f : etat()["factures"]) n += !f.value("id", "").starts_with("fn-graine");
        return n;
    }
    // Succeeds on any toast of that type with that exact text, not just the latest one.
    bool toastDe(TypeAnnonce type, const std::string& texte) {
        return attendre([&] {
            return std::any_of(toasts.begin(), toasts.end(), [&](const auto& x) { return x.first == type && x.second == texte; });
        });
    }
    // Registers the listening printer as "Caisse" for the register usage through the printers
    // provider and waits for that to finish.
    void imprimante(ImprimanteEcoute& ecoute) {
        attendreTache(conteneur.notifier(imprimantesProvider).enregistrer(ecoute.imprimante("Caisse", {Usage::caisse})));
    }
};

} // namespace

TEST(Factures, DemandeDeFacture) {
    const Json table{{"session", "s-1"}, {"commande", "c-1"}};
    const Json comptoir{{"commande", "c-1"}};
    // A table bill is sent by its session alone; the order id is dropped. With name, IFU and
    // contact all empty, no `client` key is sent.
    EXPECT_EQ(factures::demande("f", table, "", "", ""), (Json{{"facture", "f"}, {"session", "s-1"}}));
    // Client fields are trimmed, so "  Société Lagune " goes as "Société Lagune" and the padded
    // phone number loses its spaces.
    EXPECT_EQ(factures::demande("f", comptoir, "  Société Lagune ", "3201900012345", " 97 00 00 11 "),
              (Json{{"facture", "f"},
                    {"commande", "c-1"},
                    {"client", {{"nom", "Société Lagune"}, {"ifu", "3201900012345"}, {"contact", "97 00 00 11"}}}}));
    // Each empty field is left out, so a contact alone gives a client with just `contact`.
    EXPECT_EQ(factures::demande("f", comptoir, "", "", "a@b.bj"),
              (Json{{"facture", "f"}, {"commande", "c-1"}, {"client", {{"contact", "a@b.bj"}}}}));
    // An empty IFU is allowed. Otherwise only 13 characters pass: the 12- and 14-digit values here
    // are refused.
    EXPECT_TRUE(factures::ifuValide(""));
    EXPECT_TRUE(factures::ifuValide("3201900012345"));
    EXPECT_FALSE(factures::ifuValide("320190001234"));
    EXPECT_FALSE(factures::ifuValide("32019000123456"));
    // The session wins over the order; without a session the order is used.
    EXPECT_EQ(cleAddition(Json{{"session", "s"}, {"commande", "c"}}), "s");
    EXPECT_EQ(cleAddition(Json{{"commande", "c"}}), "c");
    // A session that is not a string gives an empty key.
    EXPECT_EQ(cleAddition(Json{{"session", 4}}), "");
}

// A paid table is called as the register called it while open ("Table 3", not "3"), in the paid
// bills and on its invoice.
TEST(Factures, UneTableRegleeGardeSonNom) {
    Factures f;
    // Pays 2 000 F on the seeded table session directly at the venue, without going through the
    // screen.
    const Json paye = f.serveur.lieu().appliquer({{"type", "paiement.enregistrer"},
                                                  {"auteur", "m-awa"},
                                                  {"donnees",
                                                   {{"paiement", "p-table"},
                                                    {"caisse", "caisse-1"},
                                                    {"moyen", "especes"},
                                                    {"session", "s-graine-3"},
                                                    {"montant", 2000}}}});
    ASSERT_EQ(paye["resultat"], "acceptee") << paye.dump();
    f.registreSurReglees();
    EXPECT_TRUE(f.attendreTexte("Table 3"));
    // The invoice is also asked for directly, so its `reference` reflects the venue's naming and
    // not anything the screen typed.
    const Json demande = f.serveur.lieu().appliquer(
        {{"type", "facture.demander"}, {"auteur", "m-awa"}, {"donnees", {{"facture", "f-table"}, {"session", "s-graine-3"}}}});
    ASSERT_EQ(demande["resultat"], "acceptee") << demande.dump();
    EXPECT_EQ(f.facture(0)["reference"], "Table 3");
}

// Asked at the register, waiting, sent on a retry, confirmed with its data; printed on a test
// printer with one press.
TEST(Factures, DemandeeAttenteConfirmeeImprimee) {
    Factures f;
    f.registreSurReglees();
    ASSERT_TRUE(f.attendreTexte("Émettre la facture normalisée"));
    // The loyalty line carries the paid bill's total, read back from the venue.
    EXPECT_TRUE(f.affiche("Points Zimo Fidélité (" + format::montant(f.reglee()["total"].get<int64_t>()) + ")"));

    // A 12-digit IFU is refused on the device.
    f.saisir("ifu-facture", "320190001234");
    f.taper("emettre-facture");
    EXPECT_TRUE(f.toastDe(TypeAnnonce::erreur, "L’IFU du client compte 13 chiffres."));
    // The IFU check runs on the device: nothing reaches the venue.
    EXPECT_TRUE(f.operations("facture.demander").empty());

    f.saisir("nom-facture", "  Société Lagune ");
    f.saisir("ifu-facture", "3201900012345");
    f.taper("emettre-facture");
    ASSERT_TRUE(f.toastDe(TypeAnnonce::succes, "Facture demandée : envoi à la DGI en cours"));
    const auto ops = f.operations("facture.demander");
    ASSERT_EQ(ops.size(), 1u);
    const Json d = ops[0]["donnees"];
    std::vector<std::string> cles;
    for (const auto& [k, v] : d.items()) cles.push_back(k);
    // Key order is checked as well. A counter sale sends `commande` and no `session`, and `client`
    // holds no `contact` because none was typed.
    EXPECT_EQ(cles, (std::vector<std::string>{"facture", "commande", "client"}));
    EXPECT_EQ(d["commande"], kCommande);
    EXPECT_EQ(d["client"], (Json{{"nom", "Société Lagune"}, {"ifu", "3201900012345"}}));

    // Waiting: its state, no form, the retry.
    ASSERT_TRUE(f.attendreTexte("En attente d’envoi"));
    // The invoice number the venue assigned; the panel title and the printed ticket must both show
    // it.
    const std::string numero = f.facture()["numero"];
    EXPECT_TRUE(f.affiche("Facture normalisée " + numero));
    EXPECT_TRUE(f.affiche("Mode test de la DGI : spécimen sans valeur fiscale."));
    EXPECT_FALSE(f.affiche("Émettre la facture normalisée"));
    // While the invoice waits, neither printing nor a credit note is offered.
    EXPECT_EQ(f.t.parCle("imprimer-facture"), nullptr);
    EXPECT_EQ(f.t.parCle("avoir-facture"), nullptr);
    EXPECT_TRUE(f.t.parCle("reglee:" + std::string(kCommande)) != nullptr);

    // With `delai_envoi_s` at -1, only this retry makes the venue send the invoice, which then
    // turns confirmed.
    f.taper("reessayer-facture");
    ASSERT_TRUE(f.toastDe(TypeAnnonce::succes, "Nouvel envoi à la DGI demandé"));
    ASSERT_TRUE(f.attendreTexte("Confirmée"));
    // The badge may show from the list before the panel's own read of the invoice arrives.
    EXPECT_TRUE(f.attendreTexte(f.facture()["code_mecef"].get<std::string>()));
    // The confirmed panel shows the venue's code and counters, read from the stored invoice.
    EXPECT_TRUE(f.affiche("NIM"));
    EXPECT_TRUE(f.attendreTexte(f.facture()["compteurs"].get<std::string>()));
    // A cashier does not cancel.
    EXPECT_EQ(f.t.parCle("avoir-facture"), nullptr);

    // Printing: one press, one ticket, however fast the second tap comes.
    ImprimanteEcoute caisse;
    f.imprimante(caisse);
    const std::string cheminTicket = "/v1/factures-normalisees/" + f.facture()["id"].get<std::string>() + "/ticket";
    // Holding the ticket's reply for 300 ms keeps the first request in flight while the second tap
    // lands. Exactly one GET and one print job then show the second tap was ignored.
    f.serveur.scripter("GET", cheminTicket, essai::Script{}.retarderTete(std::chrono::milliseconds(300)));
    f.taper("imprimer-facture");
    f.taper("imprimer-facture");
    ASSERT_TRUE(f.toastDe(TypeAnnonce::succes, "Facture envoyée à l’imprimante."));
    EXPECT_EQ(f.serveur.requetes("GET", cheminTicket).size(), 1u);
    ASSERT_TRUE(caisse.attendreTravaux(1));
    ASSERT_EQ(caisse.travaux.size(), 1u);
    // The job sent to the printer contains the invoice number.
    EXPECT_TRUE(caisse.travaux[0].contains(QByteArray::fromStdString(numero)));
}

// A request recorded without being applied yet (handed to the relay box): the form of this opening
// is spent; more taps send nothing.
TEST(Factures, UneDemandeEnregistreeNeRepartPas) {
    Factures f;
    // The venue answers `transmise`: the request is recorded but not applied.
    f.serveur.scripterOperation("facture.demander", Json{{"resultat", "transmise"}});
    f.registreSurReglees();
    ASSERT_TRUE(f.attendreTexte("Émettre la facture normalisée"));
    f.saisir("nom-facture", "Société Lagune");
    f.taper("emettre-facture");
    // The cleared name field shows the request was taken. The next two taps must send nothing.
    ASSERT_TRUE(f.attendre([&] { return f.t.texteDe(f.t.parCle("nom-facture")).empty(); }));
    f.taper("emettre-facture");
    f.taper("emettre-facture");
    // A condition that never holds simply lets 300 ms pass, giving any extra request time to show
    // up before the count.
    f.attendre([] { return false; }, 300);
    EXPECT_EQ(f.operations("facture.demander").size(), 1u);
}

TEST(Factures, EnvoyeeEnArrierePlanOuEchec) {
    // Delay 0: the venue sends invoices itself, with no retry needed.
    Factures f("m-awa", "1234", 0);
    f.registreSurReglees();
    ASSERT_TRUE(f.attendreTexte("Émettre la facture normalisée"));
    // An IFU the tax service does not know.
    f.saisir("ifu-facture", "0200000000001");
    f.taper("emettre-facture");
    ASSERT_TRUE(f.toastDe(TypeAnnonce::succes, "Facture demandée : envoi à la DGI en cours"));
    // The venue sends it at its next request, pushes the change, and the panel follows.
    ASSERT_TRUE(f.attendreTexte("IFU du client inconnu de la DGI."));
    // A refused invoice offers neither a retry nor printing.
    EXPECT_TRUE(f.affiche("Échec"));
    EXPECT_EQ(f.t.parCle("reessayer-facture"), nullptr);
    EXPECT_EQ(f.t.parCle("imprimer-facture"), nullptr);
    // The form again, empty since the request was accepted; a new invoice replaces the failed one.
    ASSERT_TRUE(f.attendreTexte("Émettre la facture normalisée"));
    // The form comes back empty, and submitting it creates a second invoice with no `client` key.
    f.taper("emettre-facture");
    ASSERT_TRUE(f.attendre([&] { return f.nombreFactures() == 2; }));
    EXPECT_FALSE(f.operations("facture.demander")[1]["donnees"].contains("client"));
    EXPECT_TRUE(f.attendreTexte("Confirmée"));
}

// A manager cancels a confirmed invoice by a credit note; the form comes back once it is confirmed.
TEST(Factures, AvoirDuGerant) {
    // A manager, so the credit-note button is offered.
    Factures f("m-chantal", "3456");
    Json& e = f.etat();
    // An invoice for the counter sale is pushed into the venue state by hand. The sending at
    // 09:00:05 brings it to confirmed before the panel opens.
    e["factures"].push_back({{"id", "fn-1"},   {"type", "FV"},         {"numero", "FV-00077"},
                             {"statut", "a_envoyer"}, {"commande", kCommande}, {"total", 2000},
                             {"reference", "C-1"},  {"cree_le", "2026-12-14T09:00:00Z"}, {"essai_le", "2026-12-14T09:00:00Z"}});
    essai::lieu::envoyerFactures(e, "2026-12-14T09:00:05Z", true);
    f.registreSurReglees();
    // The sale already has an invoice, so the form is not offered.
    ASSERT_FALSE(f.affiche("Émettre la facture normalisée"));
    ASSERT_TRUE(f.attendreTexte("Confirmée"));
    f.taper("avoir-facture");
    ASSERT_TRUE(f.attendreTexte("Annuler la facture FV-00077"));
    EXPECT_TRUE(f.affiche("Une facture d’avoir est envoyée à la DGI. La facture d’origine reste visible : rien ne s’efface."));
    f.taperTexte("Erreur de montant");
    f.taperTexte("Émettre l’avoir");
    ASSERT_TRUE(f.attendreTexte("Annule FV-00077"));
    // The manager's code is asked for only after the reason is chosen and the credit note
    // confirmed.
    f.code("3456");
    ASSERT_TRUE(f.toastDe(TypeAnnonce::succes, "Avoir demandé : envoi à la DGI en cours"));
    const auto ops = f.operations("facture.avoir");
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0]["donnees"]["origine"], "fn-1");
    EXPECT_EQ(ops[0]["donnees"]["motif"], "Erreur de montant");
    // The credit note is the last invoice the venue added; its number appears in the panel's
    // status line.
    const std::string avoir = e["factures"].back()["numero"];
    ASSERT_TRUE(f.attendreTexte("Annulée par l’avoir " + avoir + " (en cours)."));
    EXPECT_EQ(f.t.parCle("avoir-facture"), nullptr);
    EXPECT_FALSE(f.affiche("Émettre la facture normalisée"));

    // A second sending confirms the credit note. The pushed `facture` event makes the panel read
    // again, and the form returns because the cancelled invoice no longer counts.
    essai::lieu::envoyerFactures(e, "2026-12-14T09:10:00Z", true);
    f.serveur.pousser(Json{{"evenement", "facture"}});
    ASSERT_TRUE(f.attendreTexte("Annulée par l’avoir " + avoir + " (confirmé)."));
    EXPECT_TRUE(f.attendreTexte("Émettre la facture normalisée"));
}

TEST(Factures, ImpressionSansImprimanteHorsLigneOuTicketIllisible) {
    Factures f;
    Json& e = f.etat();
    e["factures"].push_back({{"id", "fn-1"}, {"type", "FV"}, {"numero", "FV-00077"}, {"statut", "a_envoyer"},
                             {"commande", kCommande}, {"total", 2000}, {"reference", "C-1"},
                             {"cree_le", "2026-12-14T09:00:00Z"}, {"essai_le", "2026-12-14T09:00:00Z"}});
    essai::lieu::envoyerFactures(e, "2026-12-14T09:00:05Z", true);
    const std::string cheminTicket = "/v1/factures-normalisees/fn-1/ticket";
    // Clears the toasts, taps, waits for any toast, then moves the clock a second forward before
    // the next case.
    auto imprimer = [&] {
        f.toasts.clear();
        f.taper("imprimer-facture");
        f.attendre([&] { return !f.toasts.empty(); });
        f.t.avancer(std::chrono::seconds(1));
    };

    // Without a cash-register printer: said, and the server is not asked.
    f.montrer([&](Contexte&) -> PtrElement { return cree<PanneauFacture>(f.reglee()); });
    ASSERT_TRUE(f.attendreTexte("Confirmée"));
    imprimer();
    EXPECT_TRUE(f.toast("Aucune imprimante de caisse réglée sur cet appareil : menu, puis « Imprimantes ». La facture "
                        "s’imprime aussi depuis l’espace patron."));
    // With no register printer, no ticket is requested at all.
    EXPECT_TRUE(f.serveur.requetes("GET", cheminTicket).empty());

    ImprimanteEcoute caisse;
    f.imprimante(caisse);
    const struct {
        essai::Script script;
        const char* attendu;
    } cas[] = {
        {essai::Script::avecPanne(essai::Panne::CouperAvantTete), "Sans réseau, la facture ne peut pas être imprimée."},
        {essai::Script::erreur(404, "introuvable", "Facture introuvable."), "Facture introuvable."},
        {essai::Script::json(200, Json{{"lignes", "pas une liste"}}), "Une erreur est survenue."},
        {essai::Script::json(200, Json::array()), "Une erreur est survenue."},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.attendu);
        f.serveur.scripter("GET", cheminTicket, k.script);
        imprimer();
        EXPECT_TRUE(f.toastDe(TypeAnnonce::erreur, k.attendu));
        // After every failure the print button is active again.
        EXPECT_TRUE(f.actif("imprimer-facture"));
    }
    // No failed case produced a print job.
    EXPECT_TRUE(caisse.travaux.empty());
}

TEST(Factures, ListeDesPrinterIllisibleDiteParUnToast) {
    Factures f;
    // Stores an unreadable printers setting, so reading the printer list fails when printing is
    // tapped.
    f.attendreTache(f.conteneur.lire(baseProvider)->poserReglage("imprimantes", "{pas une liste"));
    Json& e = f.etat();
    e["factures"].push_back({{"id", "fn-1"}, {"type", "FV"}, {"numero", "FV-00077"}, {"statut", "a_envoyer"},
                             {"commande", kCommande}, {"total", 2000}, {"reference", "C-1"},
                             {"cree_le", "2026-12-14T09:00:00Z"}, {"essai_le", "2026-12-14T09:00:00Z"}});
    essai::lieu::envoyerFactures(e, "2026-12-14T09:00:05Z", true);
    f.montrer([&](Contexte&) -> PtrElement { return cree<PanneauFacture>(f.reglee()); });
    ASSERT_TRUE(f.attendreTexte("Confirmée"));
    f.taper("imprimer-facture");
    EXPECT_TRUE(f.toastDe(TypeAnnonce::erreur, "Une erreur est survenue."));
    EXPECT_TRUE(f.attendre([&] { return f.actif("imprimer-facture"); }));
}

TEST(Factures, ListeEtPanneauVides) {
    Factures f;
    f.montrer([](Contexte&) -> PtrElement {
        // One list with no data that is still loading, and one with an empty result that is not,
        // each showing its own message.
        return colonne(Enfants{cree<ListeReglees>(std::nullopt, true, std::nullopt, nullptr, Cle("a")),
                               cree<ListeReglees>(std::vector<Json>{}, false, std::nullopt, nullptr, Cle("b"))});
    });
    EXPECT_TRUE(f.affiche("Chargement…"));
    EXPECT_TRUE(f.affiche("Aucune addition réglée aujourd’hui"));
    // A reload keeps the rows.
    f.montrer([](Contexte&) -> PtrElement {
        // Rows already present stay on screen while the list reloads, without the loading text.
        return cree<ListeReglees>(std::vector<Json>{Json{{"commande", "c"}, {"reference", "C-4"}, {"total", 100}}}, true,
                                  std::nullopt, nullptr);
    });
    EXPECT_TRUE(f.affiche("C-4"));
    EXPECT_FALSE(f.affiche("Chargement…"));

    // The register on "Réglées" with no bill chosen shows a prompt instead of an invoice panel.
    f.montrer([](Contexte&) -> PtrElement { return cree<EcranCaisse>(false, VueCaisse::additions); });
    ASSERT_TRUE(f.attendre([&] { return f.t.parCle("onglets-caisse") != nullptr; }));
    f.taperTexte("Réglées");
    EXPECT_TRUE(f.attendreTexte("Choisissez une addition réglée"));
    EXPECT_TRUE(f.affiche("Pour sa facture normalisée ou les points Zimo Fidélité du client."));
}
