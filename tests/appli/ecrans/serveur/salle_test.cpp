// The waiter's screens against the demo venue: the floor (tables, colours, legend, opening a free
// table), the table-session detail (line actions by selection, their operations, the table's own
// actions) and the waiter screen around them (alerts, back action, tabs).
#include "salle_essai.h"

#include "ecrans/serveur/ecran_serveur.h"
#include "ecrans/serveur/plan_de_salle.h"
#include "ecrans/serveur/table_detail.h"

#include "moteur/elements/disposition.h"

using namespace essai_salle;

namespace {

// One tile's JSON: its id doubles as display name, and only a table given a session carries one,
// as free tables have none.
Json table(const char* id, const char* couleur, const char* session = nullptr) {
    Json t{{"id", id}, {"nom_affiche", id}, {"couleur", couleur}};
    if (session) t["session"] = session;
    return t;
}

// Builds `zones` zones of `occupees` then `libres` tables; the running n numbers ids and sessions
// across zones so they stay unique: salle(1, 1, 2) gives t0 (session s0) and t1 in z0, t2 (session
// s2) and t3 in z1.
Json salle(int occupees, int libres, int zones = 1) {
    Json z = Json::array();
    int n = 0;
    for (int k = 0; k < zones; ++k) {
        Json tables = Json::array();
        for (int i = 0; i < occupees + libres; ++i, ++n) {
            const std::string id = "t" + std::to_string(n);
            Json t{{"id", id}, {"nom_affiche", id}, {"couleur", i < occupees ? "occupee" : "libre"}};
            if (i < occupees) t["session"] = "s" + std::to_string(n);
            tables.push_back(t);
        }
        z.push_back({{"id", "z" + std::to_string(k)}, {"nom", "Zone " + std::to_string(k)}, {"tables", tables}});
    }
    return Json{{"zones", z}};
}

} // namespace

TEST(Salle, TablesDeToutesLesZonesEtSousTitre) {
    // tablesDe gives nothing for no read, an object without zones, or zones that are not an array.
    EXPECT_TRUE(tablesDe(std::nullopt).empty());
    EXPECT_TRUE(tablesDe(Json::object()).empty());
    EXPECT_TRUE(tablesDe(Json{{"zones", "aucune"}}).empty());
    const auto tables = tablesDe(salle(1, 1, 2));
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[2]["id"], "t2"); // zone order, then table order

    // The member's name alone before any read, then occupied over total with the noun agreeing: "0
    // table occupée" and "1 table" stay singular, 3 plural; salle(1, 3, 2) gives 2 of 8, one
    // occupied in each zone of four.
    const std::pair<std::optional<Json>, const char*> cas[] = {
        {std::nullopt, "Koffi"},
        {salle(0, 8), "Koffi, 0 table occupée sur 8"},
        {salle(1, 7), "Koffi, 1 table occupée sur 8"},
        {salle(3, 5), "Koffi, 3 tables occupées sur 8"},
        {salle(1, 3, 2), "Koffi, 2 tables occupées sur 8"}, // every zone counts
    };
    for (const auto& [s, attendu] : cas)
        EXPECT_EQ(PlanDeSalle::sousTitre("Koffi", s), attendu);
    EXPECT_EQ(GrilleTables::colonnesPour(700), 4);
    EXPECT_EQ(GrilleTables::colonnesPour(800), 6);
    EXPECT_EQ(GrilleTables::colonnesPour(639), 3);
}

TEST(Salle, CouleursDesTuilesEtLegende) {
    Testeur t({800, 600}, 1);
    essai_kit::chargerPolices();
    Json reste = table("occ", "occupee", "s1");
    reste["reste_a_payer"] = 1500;
    const std::vector<Json> tables{table("appel", "appel", "s2"),       table("addition", "addition", "s3"),
                                   table("nouvelle", "nouvelle_commande", "s4"), reste,
                                   table("libre", "libre"),             table("autre", "fermee")};
    std::vector<std::string> tapees;
    // One tile per colour; the callback records tapped ids and the last argument, "s4", marks the
    // tile whose session is s4 as selected, which the outline check below reads.
    t.monter(cree<Rembourrage>(Marges::toutes(10),
                               cree<GrilleTables>(tables, [&](const Json& j) { tapees.push_back(j["id"]); },
                                                  std::nullopt, std::string("s4"))));
    t.pomper();
    struct Cas {
        const char* id;
        QRgb fond;
        const char* libelle;
    };
    // Expected fill and label per colour; the unknown "fermee" gets the same fill as a free table
    // and its raw colour value as label.
    const Cas cas[] = {{"appel", 0xFFE63B2E, "Appelle"},     {"addition", 0xFFE63B2E, "Addition"},
                       {"nouvelle", 0xFFFFD23F, "Nouvelle"}, {"occ", 0xFF1F4FD1, "Occupée"},
                       {"libre", 0xFFFFFFFF, "Libre"},       {"autre", 0xFFFFFFFF, "fermee"}};
    for (const Cas& c : cas) {
        const Rect r = t.rectDe(t.parCle(std::string("table:") + c.id));
        EXPECT_EQ(r.hauteur, 104) << c.id;
        // The sample point, 20 px in from the right edge and 60 px down, reads the tile's fill.
        EXPECT_EQ(t.pixelLogique(r.x + r.largeur - 20, r.y + 60).rgba(), c.fond) << c.id;
        EXPECT_TRUE(t.parTexte(c.libelle)) << c.libelle;
    }
    // reste_a_payer on the occupied tile shows as an amount. For the width check that follows: 800
    // px minus 2 × 10 padding leaves 780, five 10 px gaps leave 730, so each of six columns is
    // about 121.7 px.
    EXPECT_TRUE(t.parTexte("1\u202F500 F"));
    // Six columns at 800 px, 10 px apart.
    EXPECT_NEAR(t.rectDe(t.parCle("table:appel")).largeur, (780 - 50) / 6.0, 0.5);
    // The selected tile has its outline outside its edge.
    const Rect n = t.rectDe(t.parCle("table:nouvelle"));
    // 3.5 px above the top edge, outside the tile itself, the pixel belongs to the selected tile's
    // outline.
    EXPECT_EQ(t.pixelLogique(n.x + 50, n.y - 3.5).rgba(), 0xFF10204Fu);
    for (const char* legende : {"Appel ou addition", "Nouvelle commande", "Occupée", "Libre"})
        EXPECT_TRUE(t.parTexte(legende)) << legende;
    t.taper(t.parCle("table:libre"));
    // A tap on a free tile reports just that tile's JSON to the callback.
    EXPECT_EQ(tapees, std::vector<std::string>{"libre"});
}

// Offline with nothing stored for the table: the detail waits, and the way back stays on screen.
TEST(TableDetail, SansRienEnMemoireLeRetourResteAffiche) {
    Salle s;
    s.connecter("m-koffi", "2345");
    // Both sides are stopped after login, so with nothing stored for s-jamais-lue the detail can
    // only wait.
    s.serveur.arreter(essai::Cote::Serveur);
    s.serveur.arreter(essai::Cote::Relais);
    int retours = 0;
    // The detail is given a session never read and a callback counting backs.
    s.montrer([&retours](Contexte&) -> PtrElement {
        return cree<TableDetail>("s-jamais-lue", std::nullopt, [&retours] { ++retours; }, std::nullopt);
    });
    ASSERT_TRUE(s.attendreTexte("Chargement de la table…"));
    s.taper("retour");
    // The back button calls the given callback once, even while loading.
    EXPECT_EQ(retours, 1);
}

TEST(TableDetail, ActionsSelonLaSelection) {
    auto ligne = [](const char* statut, bool payee = false, bool epuisee = false) {
        return Json{{"statut", statut}, {"payee", payee}, {"signalee_epuisee", epuisee}};
    };
    using V = std::vector<std::string>;
    // Cases by selected statuses: prete adds servir to what servie offers, a sold-out line that is
    // envoyee adds confirmer_epuisee while one en_preparation does not, a paid line anywhere
    // leaves only deselectionner, and prete with a_valider keeps only servir and deplacer; an
    // empty selection offers nothing.
    const std::pair<std::vector<Json>, V> cas[] = {
        {{}, {}},
        {{ligne("servie")}, {"offrir", "annuler", "deplacer", "deselectionner"}},
        {{ligne("prete")}, {"servir", "offrir", "annuler", "deplacer", "deselectionner"}},
        {{ligne("envoyee", false, true)}, {"servir", "confirmer_epuisee", "offrir", "annuler", "deplacer", "deselectionner"}},
        {{ligne("en_preparation", false, true)}, {"servir", "offrir", "annuler", "deplacer", "deselectionner"}},
        {{ligne("servie", true)}, {"deselectionner"}},
        {{ligne("prete"), ligne("a_valider")}, {"servir", "deplacer", "deselectionner"}},
        {{ligne("servie"), ligne("servie", true)}, {"deselectionner"}},
    };
    for (const auto& [choisies, attendu] : cas)
        EXPECT_EQ(TableDetail::actionsLignes(choisies), attendu) << Json(choisies).dump();
    // brouillon, annulee, epuisee, refusee and any unknown status cannot be selected at all.
    for (const char* s : {"brouillon", "annulee", "epuisee", "refusee", "inconnu"})
        EXPECT_FALSE(TableDetail::selectionnable(s)) << s;

    const std::string caisse = "k1";
    // Without a cash nothing is offered, even to gerant; with one, the serveur role is refused in
    // caisse_centrale and allowed in serveur_encaisse, while caissier or no role at all is offered
    // whatever the mode.
    EXPECT_FALSE(TableDetail::encaissementPropose(std::nullopt, "gerant", "serveur_encaisse"));
    EXPECT_FALSE(TableDetail::encaissementPropose(caisse, "serveur", "caisse_centrale"));
    EXPECT_TRUE(TableDetail::encaissementPropose(caisse, "serveur", "serveur_encaisse"));
    EXPECT_TRUE(TableDetail::encaissementPropose(caisse, "caissier", ""));
    EXPECT_TRUE(TableDetail::encaissementPropose(caisse, std::nullopt, ""));
}

namespace {

// Every test below starts here: an 800 × 900 phone with the member signed in and the waiter screen
// showing the floor.
struct ServiceSalle : Salle {
    explicit ServiceSalle(Taille taille = {800, 900}, const char* membre = "m-koffi", const char* pin = "2345")
        : Salle(taille) {
        connecter(membre, pin);
        montrer([](Contexte&) -> PtrElement { return cree<EcranServeur>(); });
        EXPECT_TRUE(attendreTexte("La salle"));
    }
    // Points into the fake server's venue state: the first session on `table` not fermee, or null
    // when the table has none open.
    Json* session(const std::string& table) {
        for (Json& s : etat()["sessions"])
            if (s["table"] == table && s["etat"] != "fermee") return &s;
        return nullptr;
    }
};

} // namespace

TEST(EcranServeur, UnDoubleToucherSurUneTableLibreOuvreUneSessionEtLeDetail) {
    ServiceSalle s;
    // The demo venue's floor: 4 of its 10 tables occupied, with a Terrasse zone.
    ASSERT_TRUE(s.attendreTexte("Koffi, 4 tables occupées sur 10"));
    EXPECT_TRUE(s.affiche("Terrasse"));
    // Two taps on the free t-1 before the detail shows must open one session only.
    ASSERT_TRUE(s.attendre([&] { return s.t.parCle("table:t-1"); }));
    s.t.taper(s.t.parCle("table:t-1"));
    s.t.taper(s.t.parCle("table:t-1"));
    ASSERT_TRUE(s.attendreTexte("Rien de commandé pour l’instant."));
    EXPECT_EQ(s.operations("session.ouvrir").size(), 1u);
    ASSERT_TRUE(s.session("t-1"));
    EXPECT_TRUE(s.affiche("Table 1"));
    EXPECT_TRUE(s.toast("Table 1 ouverte"));
    // Back closes the detail and stays on the screen.
    s.t.toucher(Qt::Key_Escape);
    // Escape acts as back: the detail closes while the floor stays.
    ASSERT_TRUE(s.attendre([&] { return !s.affiche("Rien de commandé pour l’instant."); }));
    EXPECT_TRUE(s.affiche("La salle"));
    // The other zone, then the drawn plan kept across tabs.
    s.taperTexte("Terrasse");
    // The Terrasse tab shows its own tables, t-10 among them, and none of the first zone's.
    ASSERT_TRUE(s.attendre([&] { return s.t.parCle("table:t-10"); }));
    EXPECT_FALSE(s.t.parCle("table:t-1"));
}

TEST(EcranServeur, CommanderEnvoieEnCuisinePuisServiOffrirEtAnnuler) {
    ServiceSalle s;
    ASSERT_TRUE(s.attendre([&] { return s.t.parCle("table:t-2"); }));
    s.t.taper(s.t.parCle("table:t-2"));
    ASSERT_TRUE(s.attendreTexte("Table 2"));
    ASSERT_TRUE(s.attendreTexte("Koffi · En cours"));
    // The seeded lines: poulet (sold out by the kitchen) and beer.
    s.taper("commander");
    ASSERT_TRUE(s.attendreTexte("Commander · table 2"));
    s.taper("plat:p-poulet");
    s.taper("envoyer");
    // Sending closes the dialog: no route is left on the navigator.
    ASSERT_TRUE(s.attendre([&] { return s.t.routes().empty(); }));
    const auto envois = s.operations("commande.envoyer");
    ASSERT_EQ(envois.size(), 1u);
    EXPECT_EQ(envois[0]["donnees"]["type"], "sur_place");
    EXPECT_EQ(envois[0]["donnees"]["lignes"].size(), 1u);
    // The line's id comes from the operation sent, and its card appears under "ligne:" plus that
    // id.
    const std::string ligne = envois[0]["donnees"]["lignes"][0]["id"];
    ASSERT_TRUE(s.attendre([&] { return s.t.parCle("ligne:" + ligne); }));

    // Served: only the lines still in the kitchen's hands.
    s.taper("ligne:" + ligne);
    // servir appears once the line is selected; after serving it goes, as a served line offers no
    // servir.
    s.taper("servir");
    ASSERT_TRUE(s.attendre([&] { return s.operations("ligne.servir").size() == 1; }));
    EXPECT_EQ(s.operations("ligne.servir")[0]["donnees"]["lignes"], Json::array({ligne}));
    ASSERT_TRUE(s.attendreTexte("Servie"));
    EXPECT_FALSE(s.t.parCle("servir"));

    // Offered: a reason, the waiter's code and a manager's approval.
    s.taper("ligne:" + ligne);
    s.taper("offrir");
    // The offer dialog names the quantity and dish of the selection.
    ASSERT_TRUE(s.attendreTexte("Offrir : 1 × Poulet braisé"));
    s.taperTexte("Client fidèle");
    s.taper("valider-motif");
    s.code("2345");
    // The waiter's code, then the manager chosen as validator with her own code.
    s.taper("validateur-m-chantal");
    s.code("3456");
    ASSERT_TRUE(s.attendre([&] { return s.toast("Plat offert"); }));
    const auto remise = s.operations("ligne.remise");
    ASSERT_EQ(remise.size(), 1u);
    EXPECT_EQ(remise[0]["donnees"]["valeur"], 100);
    EXPECT_EQ(remise[0]["donnees"]["motif"], "Client fidèle");
    EXPECT_EQ(remise[0]["validateur"], "m-chantal");
    // The discount shown matches the dish's 3 500 F price.
    ASSERT_TRUE(s.attendreTexte("Remise 3\u202F500 F"));
    EXPECT_FALSE(s.t.parCle("deselectionner")); // the selection was cleared

    // A dismissed reason leaves the selection as it was.
    s.taper("ligne:" + ligne);
    s.taper("annuler");
    ASSERT_TRUE(s.attendreTexte("Annuler : 1 × Poulet braisé"));
    // revenir dismisses the reason dialog; the selection stays and no cancel is sent.
    s.t.revenir();
    ASSERT_TRUE(s.attendre([&] { return s.t.routes().empty(); }));
    EXPECT_TRUE(s.t.parCle("deselectionner"));
    EXPECT_TRUE(s.operations("ligne.annuler").empty());
}

TEST(EcranServeur, LibererAvecUnResteDemandeMotifCodeEtValidation) {
    ServiceSalle s;
    ASSERT_TRUE(s.attendre([&] { return s.t.parCle("table:t-2"); }));
    s.t.taper(s.t.parCle("table:t-2"));
    // A waiter in a venue with a central register: no collecting, the bill asked.
    ASSERT_TRUE(s.attendre([&] { return s.t.parCle("demander-addition"); }));
    EXPECT_FALSE(s.t.parCle("encaisser"));
    s.taper("plus");
    ASSERT_TRUE(s.attendreTexte("La table"));
    EXPECT_FALSE(s.affiche("Imprimer l’addition")); // no printer on this phone
    s.taper("menu:liberer");
    // Releasing with a balance names the unpaid 8 600 F, then asks a reason, the waiter's code and
    // a manager's approval.
    ASSERT_TRUE(s.attendreTexte("Libérer avec 8\u202F600 F non payés"));
    s.taperTexte("Payera demain");
    s.taper("valider-motif");
    s.code("2345");
    s.taper("validateur-m-chantal");
    s.code("3456");
    ASSERT_TRUE(s.attendre([&] { return !s.affiche("Table 2"); }));
    const auto liberer = s.operations("session.liberer");
    ASSERT_EQ(liberer.size(), 1u);
    EXPECT_EQ(liberer[0]["donnees"]["motif"], "Payera demain");
    // Once released, the table has no open session left in the venue state.
    EXPECT_EQ(s.session("t-2"), nullptr);
}

// A manager corrects a payment of the table: a reason and her code, the venue records a payment of
// the opposite amount naming it, and the detail shows both with what is left to pay raised again.
TEST(EcranServeur, CorrigerUnEncaissementEnregistreLePaiementInverse) {
    ServiceSalle s({800, 900}, "m-chantal", "3456");
    // Written straight into the venue state before the detail is read, so the payment shows
    // without any operation.
    s.etat()["paiements"].push_back({{"id", "pay-1"}, {"session", "s-graine-2"}, {"moyen", "especes"},
                                     {"montant", 2000}, {"enregistre_le", "2026-12-14T12:00:00+01:00"},
                                     {"auteur", "m-awa"}});
    ASSERT_TRUE(s.attendre([&] { return s.t.parCle("table:t-2"); }));
    s.t.taper(s.t.parCle("table:t-2"));
    ASSERT_TRUE(s.attendre([&] { return s.t.parCle("corriger:pay-1"); }));
    // A corriger button per payment, keyed by its id, appears in the detail for this manager.
    s.taper("corriger:pay-1");
    ASSERT_TRUE(s.attendreTexte("Corriger un encaissement"));
    s.taperTexte("Encaissé deux fois");
    s.taper("valider-motif");
    s.code("3456");
    ASSERT_TRUE(s.attendre([&] { return s.toast("Encaissement corrigé"); }));
    const auto corrections = s.operations("paiement.inverser");
    ASSERT_EQ(corrections.size(), 1u);
    EXPECT_EQ(corrections[0]["donnees"]["paiement_inverse"], "pay-1");
    EXPECT_EQ(corrections[0]["donnees"]["motif"], "Encaissé deux fois");
    ASSERT_TRUE(s.attendre([&] { return s.etat()["paiements"].size() == 2u; }));
    EXPECT_EQ(s.etat()["paiements"][1]["montant"], -2000);
    EXPECT_EQ(s.etat()["paiements"][1]["inverse_de"], "pay-1");
    // The detail marks the reversing payment with a line ending " · correction".
    EXPECT_TRUE(s.attendre([&] {
        return s.t.trouver([](Noeud& n) {
            const auto t = n.element().texteAffiche();
            return t && t->ends_with(" · correction");
        });
    }));
}

TEST(EcranServeur, AlertesVibrationEtBoutonsParType) {
    ServiceSalle s;
    // Five alerts at start make the phone vibrate once.
    ASSERT_TRUE(s.attendreTexte("Alertes (5)"));
    EXPECT_EQ(s.haptique->nombre, 1);
    s.taperTexte("Alertes (5)");
    ASSERT_TRUE(s.attendreTexte("5 à traiter"));
    EXPECT_TRUE(s.affiche("Table 5 · appelle le serveur"));
    EXPECT_TRUE(s.affiche("Table T2 · demande l’addition"));
    EXPECT_TRUE(s.affiche("Table 3 · 1re commande à valider"));
    EXPECT_TRUE(s.affiche("Commande E-91 · commande à emporter prête"));
    // The sold-out dish and how long ago it was reported, by the device's clock (which the harness's
    // time has moved on since the venue raised it).
    EXPECT_TRUE(s.t.trouver([](Noeud& n) {
        // The prefix alone is not enough: a time must follow it.
        const auto t = n.element().texteAffiche();
        return t && t->starts_with("Poulet braisé · ") && t->size() > std::string("Poulet braisé · ").size();
    }));

    // "J’y vais" twice sends one operation; the alert leaves and nothing vibrates.
    Noeud* jyVais = s.t.trouver([](Noeud& n) { return n.element().cle().texte() == "j-y-vais"; });
    ASSERT_TRUE(jyVais);
    s.t.taper(jyVais);
    s.t.taper(jyVais);
    ASSERT_TRUE(s.attendreTexte("4 à traiter"));
    EXPECT_EQ(s.operations("appel.traiter").size(), 1u);
    EXPECT_EQ(s.haptique->nombre, 1);

    // A new call makes the phone vibrate once.
    s.etat()["appels"].push_back({{"id", "a-neuf"}, {"type", "appel"}, {"session", "s-graine-8"}, {"cree_le", "2026-01-01T10:00:00Z"}});
    relireLecture(s.conteneur, "/salle");
    ASSERT_TRUE(s.attendreTexte("5 à traiter"));
    EXPECT_EQ(s.haptique->nombre, 2);
    EXPECT_TRUE(s.affiche("Table T2 · appelle le serveur"));
}

// A lost answer while the cash cannot be read back: the form stays and the waiter taps it again; every
// tap sends the first envelope again with the same cash, and the waiter has one cash open.
TEST(EcranServeur, MaCaisseApresUneReponsePerdueResteUne) {
    ServiceSalle s;
    s.taperTexte("Ma caisse");
    ASSERT_TRUE(s.attendreTexte("Comptez la monnaie que vous avez sur vous avant le service."));
    const auto ops = s.ouvrirCaisseSansReponse("2345", "Fond déclaré");
    // At least two taps reach the server, the first answer being lost; each carries the first
    // operation's id and cash.
    ASSERT_GE(ops.size(), 2u);
    for (const Json& op : ops) {
        EXPECT_EQ(op["id"], ops[0]["id"]);
        EXPECT_EQ(op["donnees"]["caisse"], ops[0]["donnees"]["caisse"]);
    }
    int ouvertes = 0;
    // Counts m-koffi's open cashes in the venue: resent operations must not open a second.
    for (const Json& c : s.etat()["caisses"])
        if (c.value("membre", "") == "m-koffi" && c.value("statut", "") == "ouverte") ++ouvertes;
    EXPECT_EQ(ouvertes, 1);
}

TEST(EcranServeur, MaCaisseSOuvreAvecUnFondVide) {
    ServiceSalle s;
    s.taperTexte("Ma caisse");
    ASSERT_TRUE(s.attendreTexte("Comptez la monnaie que vous avez sur vous avant le service."));
    s.taper("ouvrir-caisse");
    // One tap and the code open the cash at once when the server answers.
    s.code("2345");
    ASSERT_TRUE(s.attendreTexte("Caisse ouverte"));
    const auto ouverture = s.operations("caisse.ouvrir");
    ASSERT_EQ(ouverture.size(), 1u);
    // An opening with no count entered declares a fund of 0 for a waiter's cash.
    EXPECT_EQ(ouverture[0]["donnees"]["fond"], 0);
    EXPECT_EQ(ouverture[0]["donnees"]["type"], "serveur");
    EXPECT_EQ(ouverture[0]["donnees"]["membre"], "m-koffi");
    ASSERT_TRUE(s.attendreTexte("Fond déclaré"));
    EXPECT_TRUE(s.affiche("Les espèces se comptent à la fin du service, sans voir l’attendu. Votre caisse est "
                          "comptée par le gérant ou le patron, avec vous."));
}
