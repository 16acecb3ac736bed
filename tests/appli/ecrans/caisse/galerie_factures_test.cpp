// A gallery of the register's loyalty and invoices against the demo venue — the rewards of a
// customer on an open bill, then a paid bill's invoice in each of its states — written as PNG under
// the build tree (galerie/caisse-fidelite-*.png, galerie/caisse-facture-*.png) for a look by eye.
#include "commun/parcours.h"
#include "../serveur/salle_essai.h"

#include "ecrans/caisse/ecran_caisse.h"

using namespace essai_salle;

GALERIE(CaisseGalerie, FideliteEtFactures) {
    // The setup lambda runs against the fake server before the screen mounts. It opens a register
    // for m-awa and then settles the counter order, so the invoice half of the gallery has a paid
    // sale to open.
    Salle s({1280, 1000}, 1, "caisse", [](essai::ServeurFactice& serveur) {
        Json& e = serveur.lieu().etat();
        e["emecef"]["delai_envoi_s"] = -1;
        e["caisses"].push_back({{"id", "caisse-awa"},
                                {"type", "caisse"},
                                {"membre", "m-awa"},
                                {"statut", "ouverte"},
                                {"ouverte_le", "2026-12-14T08:00:00Z"},
                                {"fond_declare", 5000},
                                {"depenses", 0}});
        // The open bills are read as m-awa on a register device. Each payment's amount is that
        // bill's own reste_a_payer, so the counter order is paid off exactly, whatever the seeded
        // lines add up to.
        const Json ouvertes = *serveur.lieu().lire("/caisse/additions-ouvertes", {"m-awa", "caisse"});
        for (const Json& a : ouvertes)
            if (a.value("commande", "") == "c-graine-comptoir")
                serveur.lieu().appliquer({{"type", "paiement.enregistrer"},
                                          {"auteur", "m-awa"},
                                          {"donnees",
                                           {{"paiement", "p-g"},
                                            {"caisse", "caisse-awa"},
                                            {"moyen", "especes"},
                                            {"commande", "c-graine-comptoir"},
                                            {"montant", a["reste_a_payer"]}}}});
    });
    s.connecter("m-awa", "1234");
    s.montrer([](Contexte&) -> PtrElement { return cree<EcranCaisse>(false, VueCaisse::additions); });
    // Each shot first moves the harness clock 400 ms and then writes galerie/caisse-<nom>.png. A
    // failed write fails the test and reports the path.
    auto enregistrer = [&](const char* nom) {
        s.t.avancer(400ms);
        const QString chemin = essai_kit::dossierGalerie() + QStringLiteral("/caisse-%1.png").arg(nom);
        EXPECT_TRUE(s.t.enregistrerPng(chemin)) << chemin.toStdString();
    };

    // The rewards of a customer on table 2's bill.
    s.taper("addition:s-graine-2");
    s.taper("ouvrir-recompense");
    // The phone number goes into the field found by its key; pomper runs the event loop so the
    // text is taken before the next tap.
    s.t.entrerTexte(s.t.parCle("telephone-recompense"), "97 00 00 11");
    s.t.pomper();
    s.taper("voir-recompenses");
    ASSERT_TRUE(s.attendreTexte("Le client a 420 points chez vous"));
    enregistrer("fidelite-recompenses");

    // The paid counter sale, its invoice in each state.
    s.taperTexte("Réglées");
    s.taper("reglee:c-graine-comptoir");
    ASSERT_TRUE(s.attendreTexte("Émettre la facture normalisée"));
    enregistrer("facture-demande");
    // One invoice record is added to the venue state once; every state below edits that same
    // record in place, so fields set by one state stay for the next unless overwritten or erased.
    Json facture{{"id", "fn-g"},        {"type", "FV"},        {"numero", "FV-00042"},
                 {"mode", "test"},      {"commande", "c-graine-comptoir"},
                 {"total", 4000},       {"reference", "C-1"}};
    const struct {
        const char* nom;
        Json champs;
        const char* attendu;
    } etats[] = {
        {"facture-attente",
         {{"statut", "a_envoyer"}, {"statut_libelle", "En attente d’envoi"}, {"erreur", "Service e-MECeF injoignable."}},
         "Dernier essai : Service e-MECeF injoignable."},
        {"facture-confirmee",
         {{"statut", "confirmee"}, {"statut_libelle", "Confirmée"}, {"code_mecef", "TEST-1042-7C2A-91QF-1042-B8D4"},
          {"nim", "ED04001173"}, {"compteurs", "42/42 FV"}, {"erreur", nullptr}},
         "TEST-1042-7C2A-91QF-1042-B8D4"},
        {"facture-avoir",
         {{"avoir", {{"id", "fa-g"}, {"numero", "FA-00007"}, {"statut", "en_cours"}}}},
         "Annulée par l’avoir FA-00007 (en cours)."},
        {"facture-echec",
         {{"statut", "echec"}, {"statut_libelle", "Échec"}, {"erreur", "IFU du client inconnu de la DGI."},
          {"avoir", nullptr}},
         "IFU du client inconnu de la DGI."},
    };
    s.etat()["factures"].push_back(facture);
    for (const auto& etat : etats) {
        Json& f = s.etat()["factures"].back();
        // A null value erases the key rather than storing null. For example, "erreur": nullptr in
        // the confirmed state drops the earlier send error, and "avoir": nullptr in the failed
        // state drops the credit note added just before.
        for (const auto& [k, v] : etat.champs.items()) {
            if (v.is_null())
                f.erase(k);
            else
                f[k] = v;
        }
        // The "facture" event makes the screen read the invoice again; the assert waits for that
        // state's expected text and names the state if it never shows.
        s.serveur.pousser(Json{{"evenement", "facture"}});
        ASSERT_TRUE(s.attendreTexte(etat.attendu)) << etat.nom;
        enregistrer(etat.nom);
    }
    // Checked once, after every shot: the harness logged no error during the whole gallery.
    EXPECT_TRUE(s.t.erreurs.empty());
}
