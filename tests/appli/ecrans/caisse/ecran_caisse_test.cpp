// The register screen against the demo venue: opening with a float, the bills to collect and their
// filters, the bill panel and its takeaway actions, counter sales and takeaway orders, the room and
// kitchen views, the closing begun elsewhere, and the waiter's table detail collecting.
#include "../serveur/salle_essai.h"

#include "ecrans/caisse/ecran_caisse.h"
#include "ecrans/caisse/panneau_caisse.h"
#include "ecrans/caisse/vues_caisse.h"
#include "ecrans/serveur/ecran_serveur.h"
#include "noyau/format.h"

#include "moteur/essai/evenements_accessibles.h"

#include <QAccessible>

using namespace essai_salle;

namespace {

using Preparation = std::function<void(essai::ServeurFactice&)>;

// A register device with Awa (cashier) signed in, the register screen shown.
struct Registre : Salle {
    explicit Registre(Preparation avant = nullptr, bool integre = false, Taille taille = {1280, 900}, double r = 1)
        : Salle(taille, r, "caisse", std::move(avant)) {
        connecter("m-awa", "1234");
        montrer([integre](Contexte&) -> PtrElement { return cree<EcranCaisse>(integre, VueCaisse::additions); });
    }
    // Awa's register, opened as "caisse.ouvrir" leaves it.
    static void caisseOuverte(essai::ServeurFactice& s, const char* statut = "ouverte", int remises = 0) {
        Json caisse{{"id", "caisse-awa"},   {"type", "caisse"},  {"membre", "m-awa"}, {"statut", statut},
                    {"ouverte_le", "2026-12-14T08:00:00Z"}, {"fond_declare", 5000}, {"depenses", 0}};
        if (remises) caisse["remises_en_attente"] = remises;
        s.lieu().etat()["caisses"].push_back(caisse);
    }
    Json donnees(const std::string& type, size_t i = 0) {
        const auto ops = operations(type);
        return ops.size() > i ? ops[i]["donnees"] : Json();
    }
    // Taps the tab labelled `libelle` of the tab row keyed `onglets` (other texts may read the same).
    void onglet(const std::string& onglets, const std::string& libelle) {
        ASSERT_TRUE(attendre([&] { return t.parCle(onglets) != nullptr; })) << onglets;
        const Rect zone = t.rectDe(t.parCle(onglets));
        for (Noeud* n : t.trouverTous([&](Noeud& n) { return n.element().texteAffiche() == libelle; }))
            if (zone.contient(t.rectDe(n).centre())) {
                t.taper(n);
                t.pomper();
                return;
            }
        FAIL() << "aucun onglet " << libelle;
    }
    Json* commande(const std::string& id) {
        for (Json& c : etat()["commandes"])
            if (c["id"] == id) return &c;
        return nullptr;
    }
};

void ouverte(essai::ServeurFactice& s) {
    Registre::caisseOuverte(s);
}

} // namespace

TEST(EcranCaisse, LibellesDesOngletsEtDesRemises) {
    EXPECT_EQ(EcranCaisse::libelleAdditions(0), "À encaisser");
    EXPECT_EQ(EcranCaisse::libelleAdditions(3), "À encaisser (3)");
    EXPECT_EQ(EcranCaisse::avisRemises(0), std::nullopt);
    EXPECT_EQ(EcranCaisse::avisRemises(-2), std::nullopt);
    EXPECT_EQ(EcranCaisse::avisRemises(1), "1 remise de caisse d’un serveur à compter et accepter.");
    EXPECT_EQ(EcranCaisse::avisRemises(2), "2 remises de caisse d’un serveur à compter et accepter.");
    EXPECT_EQ(EcranCaisse::cle(Json{{"session", "s-1"}, {"commande", "c-1"}}), "s-1");
    EXPECT_EQ(EcranCaisse::cle(Json{{"commande", "c-1"}}), "c-1");
    EXPECT_EQ(EcranCaisse::cle(Json{{"session", nullptr}, {"commande", "c-1"}}), "c-1");
}

TEST(EcranCaisse, LaBarreNommeLeLieuLeMembreEtLesChiffresDeLaCaisse) {
    const std::string tiret = format::montant(std::nullopt);
    EXPECT_EQ(BarreCaisse::faits("Chez Essai", "Awa", std::nullopt), "Chez Essai · Awa");
    EXPECT_EQ(BarreCaisse::faits("", "", std::nullopt), " · ");
    EXPECT_EQ(BarreCaisse::faits("Chez Essai", "Awa", Json::object()), "Chez Essai · Awa · fond " + tiret);
    EXPECT_EQ(BarreCaisse::faits("Chez Essai", "", Json{{"fond_declare", 5000}, {"depenses", 0}, {"a_credit", 0}}),
              "Chez Essai ·  · fond " + format::montant(5000));
    EXPECT_EQ(BarreCaisse::faits("Chez Essai", "Awa", Json{{"fond_declare", 5000}, {"depenses", 1200}, {"a_credit", 3000}}),
              "Chez Essai · Awa · fond " + format::montant(5000) + " · sorties " + format::montant(1200) +
                  " · à crédit " + format::montant(3000));
}

// The float is digits only: empty opens with 0; the code is asked (the operation needs it).
TEST(EcranCaisse, OuvertureAvecUnFondVidePuisLaCaisse) {
    Registre r;
    ASSERT_TRUE(r.attendreTexte("Bonjour Awa"));
    EXPECT_TRUE(r.affiche("Déclarez le fond de caisse : la monnaie présente dans le tiroir avant le service."));
    EXPECT_TRUE(r.actif("ouvrir-caisse"));
    r.taper("ouvrir-caisse");
    r.code("1234");
    ASSERT_TRUE(r.attendre([&] { return !r.operations("caisse.ouvrir").empty(); }));
    const Json d = r.donnees("caisse.ouvrir");
    EXPECT_EQ(d["fond"], 0);
    EXPECT_EQ(d["type"], "caisse");
    EXPECT_EQ(d["membre"], "m-awa");
    // The register shows, with the venue's open bills of the three kinds.
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    EXPECT_TRUE(r.affiche("Table 2"));
    EXPECT_TRUE(r.affiche("E-91"));
    EXPECT_TRUE(r.affiche("Choisissez une addition"));
    EXPECT_TRUE(r.affiche("Chez Essai · Awa · fond " + format::montant(0)));
    EXPECT_TRUE(r.toast("Caisse ouverte"));
}

// Letters never reach the float: the field keeps the digits, and that is what opens the register.
TEST(EcranCaisse, LeFondNeGardeQueLesChiffres) {
    Registre r;
    ASSERT_TRUE(r.attendreTexte("Bonjour Awa"));
    r.t.entrerTexte(r.t.parCle("fond"), "1a2 5");
    r.t.pomper();
    EXPECT_EQ(r.t.texteDe(r.t.parCle("fond")), "125");
    r.taper("ouvrir-caisse");
    r.code("1234");
    ASSERT_TRUE(r.attendre([&] { return !r.operations("caisse.ouvrir").empty(); }));
    EXPECT_EQ(r.donnees("caisse.ouvrir")["fond"], 125);
}

// The answer of the opening is lost and the register cannot read its cash back, so the form stays and
// the cashier taps it again: every tap sends the first envelope again, naming the same cash, and the
// venue never opens a second one. Once the cash reads again the form is gone.
TEST(EcranCaisse, UneReponsePerdueNOuvrePasUneSecondeCaisse) {
    Registre r;
    ASSERT_TRUE(r.attendreTexte("Bonjour Awa"));
    const auto ops = r.ouvrirCaisseSansReponse("1234", "À encaisser (5)");
    ASSERT_GE(ops.size(), 2u);
    for (const Json& op : ops) {
        EXPECT_EQ(op["id"], ops[0]["id"]);
        EXPECT_EQ(op["donnees"]["caisse"], ops[0]["donnees"]["caisse"]);
    }
    int ouvertes = 0;
    for (const Json& c : r.etat()["caisses"])
        if (c.value("membre", "") == "m-awa" && c.value("statut", "") == "ouverte") ++ouvertes;
    EXPECT_EQ(ouvertes, 1);
    EXPECT_EQ(r.t.parCle("ouvrir-caisse"), nullptr);
}

TEST(EcranCaisse, FiltresEtChoixQuiSurvitAuFiltre) {
    Registre r(ouverte);
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    // The takeaway order, chosen, then filtering tables keeps it in the panel.
    r.taper("addition:c-graine-e");
    ASSERT_TRUE(r.attendreTexte("Remise au client"));
    EXPECT_TRUE(r.affiche("À emporter · depuis à l’instant") || r.t.parCle("panneau:c-graine-e"));
    r.taper("filtre:table");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("addition:c-graine-e") == nullptr; }));
    EXPECT_TRUE(r.t.parCle("addition:s-graine-2"));
    EXPECT_FALSE(r.t.parCle("addition:c-graine-comptoir"));
    EXPECT_TRUE(r.t.parCle("panneau:c-graine-e"));
    r.taper("filtre:comptoir");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("addition:c-graine-comptoir") != nullptr; }));
    EXPECT_FALSE(r.t.parCle("addition:s-graine-2"));
    r.taper("filtre:tout");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("addition:s-graine-2") != nullptr; }));
    EXPECT_TRUE(r.t.parCle("addition:c-graine-e"));
}

// A table bill: its lines, then a full cash payment; the bill leaves the list, the panel empties
// and the session locks a moment later.
TEST(EcranCaisse, EncaisserUneTableVideLeChoixPuisVerrouille) {
    Registre r(ouverte);
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    r.taper("addition:s-graine-8");
    ASSERT_TRUE(r.attendreTexte("3 × Jus de bissap"));
    const int64_t reste = 1800;
    EXPECT_EQ(static_cast<const Bouton&>(r.t.parCle("encaisser-addition")->element()).libelle,
              "Encaisser " + format::montant(reste));
    EXPECT_TRUE(r.t.parCle("detail-table"));
    EXPECT_FALSE(r.t.parCle("confirmer"));
    r.taper("encaisser-addition");
    ASSERT_TRUE(r.attendreTexte("Encaisser · Table T2"));
    r.taper("encaisser");
    ASSERT_TRUE(r.attendre([&] { return !r.operations("paiement.enregistrer").empty(); }));
    EXPECT_EQ(r.donnees("paiement.enregistrer")["montant"], reste);
    EXPECT_EQ(r.donnees("paiement.enregistrer")["caisse"], "caisse-awa");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("addition:s-graine-8") == nullptr; }));
    EXPECT_TRUE(r.affiche("Choisissez une addition"));
    ASSERT_TRUE(r.attendre([&] { return r.equipe().etat().verrouille; }));
}

// A cancelled line is not listed in the panel.
TEST(EcranCaisse, LePanneauTaitLesLignesAnnulees) {
    Registre r([](essai::ServeurFactice& s) {
        ouverte(s);
        for (Json& c : s.lieu().etat()["commandes"])
            if (c["id"] == "c-graine-2") c["lignes"][1]["statut"] = "annulee";
    });
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    r.taper("addition:s-graine-2");
    ASSERT_TRUE(r.attendreTexte("2 × Poulet braisé"));
    EXPECT_FALSE(r.affiche("2 × Bière 65 cl"));
}

TEST(EcranCaisse, CommandeAEmporterConfirmeeRemiseEtRefusee) {
    Registre r([](essai::ServeurFactice& s) {
        ouverte(s);
        for (Json& c : s.lieu().etat()["commandes"])
            if (c["id"] == "c-graine-e") c["whatsapp_client"] = "97 00 11 22";
    });
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    r.taper("addition:c-graine-e");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("contact") != nullptr; }));
    EXPECT_TRUE(r.t.parCle("livrer"));
    EXPECT_FALSE(r.t.parCle("detail-table"));
    // A double tap confirms once.
    r.t.taper(r.t.parCle("confirmer"));
    r.t.taper(r.t.parCle("confirmer"));
    ASSERT_TRUE(r.attendre([&] { return r.toast("Commande confirmée"); }));
    EXPECT_EQ(r.operations("emporter.confirmer").size(), 1u);
    EXPECT_EQ(r.commande("c-graine-e")->value("confirmee", false), true);

    // Refusing asks a reason; cancelling it sends nothing.
    r.taper("refuser");
    ASSERT_TRUE(r.attendreTexte("Refuser la commande à emporter"));
    r.taperTexte("Client injoignable");
    r.taperTexte("Valider");
    ASSERT_TRUE(r.attendre([&] { return r.toast("Commande refusée"); }));
    EXPECT_EQ(r.donnees("emporter.refuser")["motif"], "Client injoignable");
    EXPECT_EQ((*r.commande("c-graine-e"))["statut"], "refusee");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("addition:c-graine-e") == nullptr; }));
    EXPECT_TRUE(r.affiche("À encaisser (4)"));
}

TEST(EcranCaisse, RemiseAuClientEnvoyeeUneFois) {
    Registre r(ouverte);
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    r.taper("addition:c-graine-e");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("remettre") != nullptr; }));
    // No WhatsApp number: no contact.
    EXPECT_FALSE(r.t.parCle("contact"));
    r.t.taper(r.t.parCle("remettre"));
    r.t.taper(r.t.parCle("remettre"));
    ASSERT_TRUE(r.attendre([&] { return r.toast("Remise au client"); }));
    EXPECT_EQ(r.operations("emporter.retirer").size(), 1u);
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("addition:c-graine-e") == nullptr; }));
}

// The counter sale: the order dialog sends it, closes, and the payment opens on its number.
TEST(EcranCaisse, VenteAuComptoirPuisEncaissement) {
    Registre r(ouverte);
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    r.taper("vente-comptoir");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("plat:p-poulet") != nullptr; }));
    EXPECT_TRUE(r.affiche("Vente au comptoir"));
    r.taper("plat:p-poulet");
    r.taper("plat:p-poulet");
    r.taperTexte("Envoyer en cuisine");
    ASSERT_TRUE(r.attendre([&] { return !r.operations("commande.envoyer").empty(); }));
    const Json d = r.donnees("commande.envoyer");
    EXPECT_EQ(d["type"], "comptoir");
    EXPECT_EQ(d["payer_avant_envoi"], false);
    ASSERT_EQ(d["lignes"].size(), 1u);
    EXPECT_EQ(d["lignes"][0]["quantite"], 2);
    const std::string numero = (*r.commande(d["commande"].get<std::string>()))["numero"];
    ASSERT_TRUE(r.attendreTexte("Encaisser · " + numero));
    EXPECT_TRUE(r.toast("Vente " + numero + " envoyée en cuisine."));
    EXPECT_TRUE(r.affiche("Reste à payer : " + format::montant(7000)));
    r.taper("encaisser");
    ASSERT_TRUE(r.attendre([&] { return !r.operations("paiement.enregistrer").empty(); }));
    EXPECT_EQ(r.donnees("paiement.enregistrer")["commande"], d["commande"]);
    EXPECT_EQ(r.donnees("paiement.enregistrer")["montant"], 7000);
}

// Kept on the device while the venue is out of reach: the order dialog closes all the same (a
// second tap would record the sale twice), and no payment opens on a sale the venue has not priced.
TEST(EcranCaisse, UneVenteMiseEnFileFermeSonDialogueSansEncaisser) {
    Registre r(ouverte);
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    r.taper("vente-comptoir");
    r.taper("plat:p-poulet");
    r.serveur.scripter("POST", "/v1/operations", essai::Script::erreur(503, "indisponible", "Indisponible.").seulement(1));
    r.taperTexte("Envoyer en cuisine");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("plat:p-sodabi") == nullptr; }));
    r.t.avancer(1s);
    r.t.pomper();
    EXPECT_FALSE(r.t.trouver([](Noeud& n) {
        const auto texte = n.element().texteAffiche();
        return texte && texte->rfind("Encaisser · ", 0) == 0;
    }));
    for (const auto& [type, texte] : r.toasts) EXPECT_NE(texte.rfind("Vente ", 0), 0u) << texte;
}

TEST(EcranCaisse, CommandeAEmporterAvecSonClient) {
    Registre r(ouverte);
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    r.taper("a-emporter");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("prenom-client") != nullptr; }));
    EXPECT_TRUE(r.affiche("Commande à emporter"));
    EXPECT_TRUE(r.affiche("Pour prévenir le client quand c’est prêt."));
    r.t.entrerTexte(r.t.parCle("prenom-client"), "  Sènan ");
    r.t.entrerTexte(r.t.parCle("whatsapp-client"), " 97 12 34 56 ");
    r.taper("plat:p-poulet");
    r.taperTexte("Enregistrer la commande");
    ASSERT_TRUE(r.attendre([&] { return !r.operations("commande.envoyer").empty(); }));
    const Json d = r.donnees("commande.envoyer");
    EXPECT_EQ(d["type"], "emporter");
    EXPECT_EQ(d["prenom_client"], "Sènan");
    EXPECT_EQ(d["whatsapp_client"], "97123456");
    const std::string numero = (*r.commande(d["commande"].get<std::string>()))["numero"];
    ASSERT_TRUE(r.attendre([&] { return r.toast("Commande " + numero + " enregistrée"); }));
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("prenom-client") == nullptr; }));
    ASSERT_TRUE(r.attendreTexte("À encaisser (6)"));
    // The fields start empty for the next order.
    r.taper("a-emporter");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("prenom-client") != nullptr; }));
    EXPECT_FALSE(r.affiche("Sènan"));
}

// The takeaway dialog's fields may outlive the screen that opened them: the screen leaving while
// the dialog is open, a field focused, leaves the dialog usable, and the whole tree going after it
// frees nothing still in use.
TEST(EcranCaisse, LeDialogueAEmporterSurvitALEcran) {
    Registre r(ouverte);
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    r.taper("a-emporter");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("prenom-client") != nullptr; }));
    r.t.entrerTexte(r.t.parCle("prenom-client"), "Sènan");
    r.montrer([](Contexte&) -> PtrElement { return cree<Vide>(); });
    ASSERT_FALSE(r.t.parType<EcranCaisse>());
    ASSERT_TRUE(r.t.parCle("prenom-client"));
    r.t.entrerTexte(r.t.parCle("whatsapp-client"), "97 12 34 56");
    r.t.pomper();
    EXPECT_TRUE(r.affiche("Sènan"));
    EXPECT_TRUE(r.affiche("97 12 34 56"));
    r.t.monter(cree<Vide>());
    EXPECT_TRUE(r.t.erreurs.empty());
}

TEST(EcranCaisse, UnPremierEnvoiSansNomNiNumeroNeLesEnvoiePas) {
    Registre r(ouverte);
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    r.taper("a-emporter");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("prenom-client") != nullptr; }));
    r.t.entrerTexte(r.t.parCle("whatsapp-client"), "   ");
    r.taper("plat:p-poulet");
    r.taperTexte("Enregistrer la commande");
    ASSERT_TRUE(r.attendre([&] { return !r.operations("commande.envoyer").empty(); }));
    const Json d = r.donnees("commande.envoyer");
    EXPECT_FALSE(d.contains("prenom_client"));
    EXPECT_FALSE(d.contains("whatsapp_client"));
}

// A shop: no tabs, no filters, the shop's words; the relay-box help only on a register device.
TEST(EcranCaisse, BoutiqueEtBoitierRelais) {
    {
        Registre r([](essai::ServeurFactice& s) {
            ouverte(s);
            s.configuration()["etablissement"]["type_commerce"] = "boutique";
            s.configuration()["etablissement"]["fidelite"] = false;
            s.configuration()["etablissement"]["facture_normalisee"] = false;
            s.lieu().etat()["sessions"] = Json::array();
            s.lieu().etat()["commandes"] = Json::array();
        });
        ASSERT_TRUE(r.attendreTexte("Aucune vente à encaisser"));
        EXPECT_TRUE(r.affiche("Aucune vente choisie"));
        EXPECT_TRUE(r.affiche("Nouvelle vente"));
        EXPECT_FALSE(r.t.parCle("onglets-caisse"));
        EXPECT_FALSE(r.t.parCle("filtre:tout"));
        EXPECT_FALSE(r.t.parCle("a-emporter"));
        EXPECT_FALSE(r.t.parCle("boitier-en-panne"));
    }
    for (const bool integre : {false, true}) {
        SCOPED_TRACE(integre);
        Registre r(
            [](essai::ServeurFactice& s) {
                ouverte(s);
                s.configuration()["autorite"] = "relais";
            },
            integre);
        ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
        EXPECT_EQ(r.t.parCle("boitier-en-panne") != nullptr, !integre);
        if (!integre) {
            r.taper("boitier-en-panne");
            ASSERT_TRUE(r.attendreTexte("Le boîtier ne répond plus ?"));
            r.taper("compris");
            ASSERT_TRUE(r.attendre([&] { return !r.affiche("Le boîtier ne répond plus ?"); }));
        }
    }
}

TEST(EcranCaisse, AvisDesRemisesDeCaisse) {
    for (const int remises : {0, 1, 3}) {
        SCOPED_TRACE(remises);
        Registre r([remises](essai::ServeurFactice& s) {
            ouverte(s);
            s.lieu().etat()["caisses"].back()["remises_en_attente"] = remises;
        });
        ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
        if (remises == 0)
            EXPECT_FALSE(r.t.parCle("avis-remises"));
        else
            EXPECT_TRUE(r.affiche(*EcranCaisse::avisRemises(remises)));
    }
}

TEST(EcranCaisse, UneClotureCommenceeSeTermineAvantLaCaisse) {
    Registre r([](essai::ServeurFactice& s) { Registre::caisseOuverte(s, "ecart_a_expliquer"); });
    ASSERT_TRUE(r.attendreTexte("Clôture à terminer"));
    EXPECT_TRUE(r.affiche("Le comptage de votre caisse montre un écart. Expliquez-le pour clôturer."));
    EXPECT_FALSE(r.t.parCle("vente-comptoir"));
    r.taper("terminer-cloture");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("explication") != nullptr; }));
}

// The room view: a table with an open bill chooses it, a session without a bill opens its
// detail, a free table only says so where the register may not take table orders.
TEST(EcranCaisse, SalleChoisitLAdditionOuOuvreLeDetail) {
    Registre r([](essai::ServeurFactice& s) {
        ouverte(s);
        s.configuration()["etablissement"]["caisse_peut_commander_pour_table"] = false;
    });
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    r.onglet("onglets-caisse", "Salle");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("table:t-2") != nullptr; }));
    EXPECT_TRUE(r.affiche("4 tables occupées sur 10"));
    r.taper("table:t-2");
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("panneau:s-graine-2") != nullptr; }));
    r.taper("table:t-1");
    ASSERT_TRUE(r.attendre([&] { return r.toast("Table 1 libre."); }));
    EXPECT_TRUE(r.operations("session.ouvrir").empty());
    r.taper("table:t-5");
    ASSERT_TRUE(r.attendreTexte("Rien de commandé pour l’instant."));
    r.t.toucher(Qt::Key_Escape);
    ASSERT_TRUE(r.attendre([&] { return !r.affiche("Rien de commandé pour l’instant."); }));
    EXPECT_TRUE(r.t.parCle("grille-caisse"));
}

TEST(EcranCaisse, SalleOuvreUneTableLibreQuandLaCaissePeutCommander) {
    Registre r(ouverte);
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    r.onglet("onglets-caisse", "Salle");
    r.taper("table:t-1");
    ASSERT_TRUE(r.attendre([&] { return r.toast("Table 1 ouverte"); }));
    ASSERT_EQ(r.operations("session.ouvrir").size(), 1u);
    // No bill yet: the new session's detail shows over the screen.
    ASSERT_TRUE(r.attendreTexte("Rien de commandé pour l’instant."));
}

TEST(EcranCaisse, SuiviCuisineCompteEtChoisit) {
    EXPECT_TRUE(SuiviCuisine::retard(Json{{"en_retard", true}, {"statut", "nouveau"}}));
    EXPECT_FALSE(SuiviCuisine::retard(Json{{"en_retard", true}, {"statut", "pret"}}));
    EXPECT_FALSE(SuiviCuisine::retard(Json{{"en_retard", "oui"}, {"statut", "nouveau"}}));
    EXPECT_FALSE(SuiviCuisine::retard(Json{{"statut", "nouveau"}}));

    Registre r(ouverte);
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    r.onglet("onglets-caisse", "En cuisine");
    // Seeded: table 2 (kitchen and bar tickets) and the late counter order.
    ASSERT_TRUE(r.attendreTexte("3 en cours"));
    EXPECT_TRUE(r.affiche("1 en retard"));
    EXPECT_TRUE(r.affiche("C-2") || r.affiche("C-1"));
    // "En retard" follows the late ticket's status badge, 6 px after it.
    {
        const std::vector<Noeud*> badges = r.t.tousParType<Badge>();
        const auto retard = std::find_if(badges.begin(), badges.end(), [](Noeud* n) {
            return dynamic_cast<const Badge&>(n->element()).texte == "En retard";
        });
        ASSERT_TRUE(retard != badges.end() && retard != badges.begin());
        EXPECT_DOUBLE_EQ(r.t.rectDe(*retard).gauche() - r.t.rectDe(*(retard - 1)).droite(), 6);
        EXPECT_DOUBLE_EQ(r.t.rectDe(*retard).haut(), r.t.rectDe(*(retard - 1)).haut());
    }
    r.onglet("postes-caisse", "Bar");
    ASSERT_TRUE(r.attendreTexte("1 en cours"));
    EXPECT_FALSE(r.affiche("1 en retard"));
    r.onglet("postes-caisse", "Tout");
    ASSERT_TRUE(r.attendreTexte("3 en cours"));
    // Tapping the late counter ticket chooses its bill.
    std::string id;
    for (const Json& t : r.etat()["tickets"])
        if (t["commande"] == "c-graine-comptoir") id = t["id"];
    r.taper("ticket:" + id);
    ASSERT_TRUE(r.attendre([&] { return r.t.parCle("panneau:c-graine-comptoir") != nullptr; }));
}

// The waiter's table detail collects when the waiter may: the payment dialog opens on the table.
TEST(EcranCaisse, LeDetailDeTableDuServeurEncaisse) {
    Salle s({800, 1000});
    Registre::caisseOuverte(s.serveur);
    s.etat()["caisses"].back()["membre"] = "m-koffi";
    s.etat()["caisses"].back()["type"] = "serveur";
    s.connecter("m-koffi", "2345");
    s.montrer([](Contexte&) -> PtrElement { return cree<EcranServeur>(); });
    s.taper("table:t-2");
    ASSERT_TRUE(s.attendre([&] { return s.t.parCle("encaisser") != nullptr; }));
    s.taper("encaisser");
    ASSERT_TRUE(s.attendreTexte("Encaisser · table 2"));
}

// What a screen reader reads at the register, through Qt's accessibility interfaces, pressed as an
// assistive tool presses: the filter pills say which is checked, a bill is a button that says it is
// chosen, and the payment dialog's modes are a named group of choices whose split mode brings its
// spoken round buttons.
TEST(EcranCaisse, CeQuUnLecteurDEcranEnLit) {
    Registre r(ouverte);
    ASSERT_TRUE(r.attendreTexte("À encaisser (5)"));
    auto appuyer = [&](QAccessibleInterface* i) {
        ASSERT_NE(i, nullptr);
        i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        r.t.pomper();
    };
    auto fenetre = [&] { return fenetreAccessible(r.t.accessibilite()); };
    QAccessibleInterface* w = fenetre();
    for (const auto& [filtre, coche] : {std::pair{"Tout", true}, std::pair{"Tables", false}}) {
        QAccessibleInterface* i = interfaceNommee(w, filtre);
        ASSERT_NE(i, nullptr) << filtre;
        EXPECT_EQ(i->role(), QAccessible::Button) << filtre;
        EXPECT_TRUE(i->state().checkable) << filtre;
        EXPECT_EQ(i->state().checked, coche) << filtre;
    }
    appuyer(interfaceNommee(w, "Tables"));
    ASSERT_TRUE(r.attendre([&] { return interfaceNommee(fenetre(), "Tables")->state().checked; }));
    EXPECT_FALSE(interfaceNommee(fenetre(), "Tout")->state().checked);

    QAccessibleInterface* table = interfaceCommencantPar(fenetre(), "Table 2 ");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Button);
    EXPECT_FALSE(table->state().selected);
    appuyer(table);
    ASSERT_TRUE(r.attendreTexte("2 × Bière 65 cl"));
    EXPECT_TRUE(interfaceCommencantPar(fenetre(), "Table 2 ")->state().selected);

    r.taper("encaisser-addition");
    ASSERT_TRUE(r.attendreTexte("Encaisser · Table 2"));
    QAccessibleInterface* modes = interfaceNommee(fenetre(), "Comment payer");
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->role(), QAccessible::Grouping);
    QAccessibleInterface* parts = interfaceNommee(modes, "Parts égales");
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->role(), QAccessible::Button);
    EXPECT_FALSE(parts->state().selected);
    EXPECT_TRUE(interfaceNommee(modes, "Tout")->state().selected);
    appuyer(parts);
    ASSERT_TRUE(r.attendre([&] { return interfaceNommee(fenetre(), "Une part de plus") != nullptr; }));
    EXPECT_EQ(interfaceNommee(fenetre(), "Une part de moins")->role(), QAccessible::Button);
    EXPECT_NE(interfaceNommee(fenetre(), "Moyen de paiement"), nullptr);
    EXPECT_TRUE(r.t.erreurs.empty());
}
