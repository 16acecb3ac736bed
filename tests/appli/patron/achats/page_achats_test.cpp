// The owner's purchasing page against the demo venue: suppliers, purchase orders sent by a chat
// link (the number's country code, the message kept whole, the status) and received by the staff's
// goods reception, the margins and recipes, and the profit over a period of Benin days.
#include "commun/horloge_essai.h"
#include "../patron_essai.h"

#include "noyau/format.h"
#include "patron/achats/page_achats.h"
#include "patron/kit/elements.h"
#include "ui/bouton.h"
#include "ui/texte.h"

#include "moteur/saisie/controleur.h"
#include "moteur/saisie/editable.h"

#include <QUrl>
#include <QUrlQuery>

#include <set>

using namespace essai_patron;
using namespace moteur;
using essai::RequeteHttp;
using essai::Script;
using namespace std::chrono_literals;

namespace {

// Every toast shown since the test began, oldest first (a toast may leave the screen before the
// test looks: virtual time runs while the network answers).
BancPatron::Journal& journal() {
    // courant() is the live bench, so these helpers only work while an Achats, and with it its
    // BancPatron, exists.
    return BancPatron::courant()->journal;
}
void viderAnnonces() {
    // This runs in each Achats constructor, so toasts from an earlier fixture never count.
    journal().textes.clear();
}
std::string derniereAnnonce() {
    // It returns an empty string when no toast was shown, so comparisons fail cleanly instead of
    // reading past the end.
    return journal().textes.empty() ? std::string() : journal().textes.back();
}

// The demo venue's stock and suppliers for these tests.
void semer(Json& etat) {
    // Gaz has no unit and is inactive. It exercises the "(unité)" fallback label, its presence in
    // order forms, and its absence as a row in the recipe form.
    etat["stock"] = Json::array(
        {{{"id", "s-flag"}, {"nom", "Flag 65 cl"}, {"unite", "bouteille"}, {"prix_achat", 500}, {"actif", true}},
         {{"id", "s-riz"}, {"nom", "Riz"}, {"unite", "kg"}, {"prix_achat", 800}, {"actif", true}},
         {{"id", "s-gaz"}, {"nom", "Gaz"}, {"prix_achat", 1000}, {"actif", false}}});
    // f-1 has a local number and a note. f-2 has an empty number, which gives the missing-number
    // message. f-3 is inactive with a foreign number, so it is listed here but not offered in new
    // orders, and its +33 code is kept.
    etat["fournisseurs"] = Json::array(
        {{{"id", "f-1"}, {"nom", "Dépôt Akpakpa"}, {"telephone", "97 00 11 22"}, {"note", "Livre le mardi"}, {"actif", true}},
         {{"id", "f-2"}, {"nom", "Poissonnerie"}, {"telephone", ""}, {"note", ""}, {"actif", true}},
         {{"id", "f-3"}, {"nom", "Ancien dépôt"}, {"telephone", "+33 6 12 34 56 78"}, {"note", ""}, {"actif", false}}});
    // No orders at the start, so the orders tab opens on its empty message.
    etat["bons_commande"] = Json::array();
}

// This fixture wraps a BancPatron. It seeds the venue, mounts PageAchats, connects, and opens one
// tab. Its helpers wait for a keyed node before acting on it, since many controls only appear
// after a request returns.
struct Achats {
    explicit Achats(Taille taille = {1280, 2000}) : b(taille) { viderAnnonces(); }

    // Call this once per fixture, before the other helpers. preparer runs after the seed, so it
    // can overwrite any seeded list before the page reads it.
    void ouvrir(int onglet, const std::function<void(Json&)>& preparer = {}) {
        semer(b.serveur.lieu().etat());
        if (preparer) preparer(b.serveur.lieu().etat());
        b.monter(cree<PageAchats>());
        ASSERT_TRUE(b.connecter());
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle("onglets-achats") != nullptr; }));
        // The onglet index follows this array. Index 0, Bénéfice, is already shown on opening, so
        // only later tabs need a tap.
        static const char* const kOnglets[] = {"Bénéfice", "Marges", "Bons de commande", "Fournisseurs"};
        if (onglet > 0) {
            b.t.taper(b.t.parTexte(kOnglets[onglet]));
            b.t.pomper();
        }
        // The tab is ready when no API request is pending and no loading placeholder is left on
        // screen.
        ASSERT_TRUE(b.attendreQue([&] {
            return b.conteneur->lire(apiPatronProvider)->requetesEnCours() == 0 && !b.t.parType<patron::ChargementPatron>();
        }));
        b.t.pomper();
    }
    // The requests answered, then the steps that waited for them (resumed from the event loop) run
    // to their end: their toasts are shown.
    bool attendreFin() {
        // It returns false only if requests never drain. After that, twenty rounds of 5 ms event
        // processing plus a pump let continuations resumed from the event loop finish and post
        // their toasts.
        if (!b.attendreQue([&] { return b.conteneur->lire(apiPatronProvider)->requetesEnCours() == 0; })) return false;
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            b.t.pomper();
        }
        return true;
    }
    const Bouton* bouton(const std::string& cle) {
        Noeud* n = b.t.parCle(cle);
        // The dynamic_cast on a reference throws if the node is not a Bouton. A null return means
        // only that the key is absent.
        return n ? &dynamic_cast<const Bouton&>(n->element()) : nullptr;
    }
    void taper(const std::string& cle) {
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle(cle) != nullptr; })) << cle;
        b.t.taper(b.t.parCle(cle));
        b.t.pomper();
    }
    void saisir(const std::string& cle, const std::string& texte) {
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle(cle) != nullptr; })) << cle;
        // Empty text cannot be typed, so the field's controller is cleared instead.
        if (texte.empty())
            b.t.editableDe(b.t.parCle(cle))->controleur->vider();
        else
            b.t.entrerTexte(b.t.parCle(cle), texte);
        b.t.pomper();
    }
    std::vector<RequeteHttp> requetes(const std::string& methode, const std::string& chemin) {
        // The chemin is relative to the test venue's owner API prefix.
        return b.serveur.requetes(methode, "/v1/patron/etab-essai" + chemin);
    }
    BancPatron b;
};

} // namespace

TEST(RoutinesAchats, PeriodesEtTonsDesMarges) {
    // "mois" starts on the first of the month. A count N starts N−1 days before the given day, so
    // 7 days ending 14 March start on the 8th, and 30 days start on 13 February.
    EXPECT_EQ(achats::debutPeriode("mois", "2025-03-14"), "2025-03-01");
    EXPECT_EQ(achats::debutPeriode("7", "2025-03-14"), "2025-03-08");
    EXPECT_EQ(achats::debutPeriode("30", "2025-03-14"), "2025-02-13");
    EXPECT_EQ(achats::debutPeriode("7", "2024-03-03"), "2024-02-26"); // leap year
    using achats::TonMarge;
    // Rates below 30 alert, 30 to 49 wait, and 50 and above are green. A negative rate also
    // alerts.
    for (const auto& [taux, ton] : std::vector<std::pair<int, TonMarge>>{
             {29, TonMarge::alerte}, {30, TonMarge::attente}, {49, TonMarge::attente}, {50, TonMarge::vert}, {-5, TonMarge::alerte}})
        EXPECT_EQ(achats::tonMarge(taux), ton) << taux;
}

TEST(Fournisseurs, ListeEtAjout) {
    Achats a;
    a.ouvrir(3);
    Testeur& t = a.b.t;
    // The number and note are joined by a middle dot, and an empty number reads "pas de numéro".
    EXPECT_TRUE(t.parTexte("97 00 11 22 · Livre le mardi"));
    EXPECT_TRUE(t.parTexte("pas de numéro"));
    EXPECT_TRUE(t.parTexte("Ancien dépôt")); // still listed here, though not offered in new orders
    a.taper("nouveau-fournisseur");
    // Adding with no name is refused with a prompt.
    a.taper("ajouter-fournisseur");
    EXPECT_EQ(derniereAnnonce(), "Donnez le nom du fournisseur.");
    a.saisir("nom", "  Brasserie ");
    a.saisir("telephone", " +229 97 00 00 00 ");
    a.taper("ajouter-fournisseur");
    ASSERT_TRUE(a.b.attendreQue([&] { return !t.parCle("ajouter-fournisseur") && t.parTexte("Brasserie"); }));
    EXPECT_EQ(derniereAnnonce(), "Fournisseur ajouté.");
    // Name and phone are trimmed, and the untouched note is sent as an empty string.
    EXPECT_EQ(a.requetes("POST", "/fournisseurs").at(0).json(),
              (Json{{"nom", "Brasserie"}, {"telephone", "+229 97 00 00 00"}, {"note", ""}}));
}

TEST(BonsDeCommande, PreparationEnvoiEtReception) {
    Achats a;
    a.ouvrir(2);
    Testeur& t = a.b.t;
    EXPECT_TRUE(t.parTexte("Aucun bon de commande"));
    a.taper("nouveau-bon");
    ASSERT_TRUE(a.b.attendreQue([&] { return t.parCle("quantite:s-flag") != nullptr; }));
    // Only active suppliers; every product, retired ones included.
    EXPECT_TRUE(t.parCle("fournisseur:f-1"));
    EXPECT_FALSE(t.parCle("fournisseur:f-3"));
    // Gaz has no unit in the seed, hence the "(unité)" label.
    EXPECT_TRUE(t.parTexte("Gaz (unité)"));

    // Preparing with no supplier chosen is refused first.
    a.taper("preparer-bon");
    EXPECT_EQ(derniereAnnonce(), "Choisissez le fournisseur.");
    a.taper("fournisseur:f-1");
    a.saisir("prix:s-flag", "12000");
    // A price alone or a zero quantity does not make a line. With no positive quantity the form is
    // refused and nothing is posted.
    a.saisir("quantite:s-riz", "0");
    a.taper("preparer-bon");
    EXPECT_EQ(derniereAnnonce(), "Donnez la quantité d’au moins un produit.");
    EXPECT_TRUE(a.requetes("POST", "/bons-commande").empty());

    a.saisir("quantite:s-flag", "24");
    a.saisir("quantite:s-riz", "2");
    a.saisir("note", "Livrer avant 16 h & merci");
    a.taper("preparer-bon");
    ASSERT_TRUE(a.b.attendreQue([&] { return !t.parCle("preparer-bon"); }));
    EXPECT_EQ(derniereAnnonce(), "Bon de commande préparé.");
    // Compared as dumped text, so number types and key layout must match. Quantities stay
    // integers, and a product without a price gets prix_estime null.
    EXPECT_EQ(a.requetes("POST", "/bons-commande").at(0).json().dump(),
              Json({{"fournisseur", "f-1"},
                    {"note", "Livrer avant 16 h & merci"},
                    {"lignes", Json::array({{{"produit", "s-flag"}, {"quantite", 24}, {"prix_estime", 12000}},
                                            {{"produit", "s-riz"}, {"quantite", 2}, {"prix_estime", nullptr}}})}})
                  .dump());
    // A prepared order shows "À envoyer". Its id is read as the last order in the server's state.
    ASSERT_TRUE(a.b.attendreQue([&] { return t.parTexte("À envoyer") != nullptr; }));
    const std::string id = a.b.serveur.lieu().etat()["bons_commande"].back()["id"];
    EXPECT_TRUE(t.parTexte("24 bouteille · Flag 65 cl"));
    // The estimate equals the entered 12000, not 24 × 12000. Thousands are separated by a narrow
    // no-break space.
    EXPECT_TRUE(t.parTexte("Environ 12\u202F000 F"));

    // The message travels whole: "&", "+" and "#" stay in the text parameter.
    a.b.serveur.lieu().etat()["bons_commande"].back()["note"] = "Réf #12 + 3 casiers & gaz";
    // When the platform refuses to open the link, a toast says so and the status is left
    // unpatched.
    a.b.plateforme.liens->reponse = false;
    a.taper("envoyer:" + id);
    ASSERT_TRUE(a.attendreFin());
    EXPECT_EQ(derniereAnnonce(), "WhatsApp ne s’ouvre pas sur cet appareil.");
    EXPECT_TRUE(a.requetes("PATCH", "/bons-commande/" + id).empty());
    a.b.plateforme.liens->reponse = true;
    // Re-read so the card holds the server's new text.
    t.taper(t.parTexte("Fournisseurs"));
    t.taper(t.parTexte("Bons de commande"));
    ASSERT_TRUE(a.b.attendreQue([&] { return t.parCle("envoyer:" + id) != nullptr; }));
    ASSERT_TRUE(a.attendreFin());
    a.taper("envoyer:" + id);
    ASSERT_TRUE(a.b.attendreQue([&] { return t.parTexte("Envoyé") != nullptr; }));
    ASSERT_FALSE(a.b.plateforme.liens->ouverts.empty());
    const QUrl lien = a.b.plateforme.liens->ouverts.back();
    // 97 00 11 22 carries no country code, so 229 is prefixed and the spaces are dropped.
    EXPECT_EQ(lien.path(), "/22997001122");
    // The message is decoded fully. If "&", "+" or "#" were left raw, the text parameter would be
    // cut or altered at them.
    const QString message = QUrlQuery(lien).queryItemValue("text", QUrl::FullyDecoded);
    EXPECT_TRUE(message.contains("Réf #12 + 3 casiers & gaz")) << message.toStdString();
    // Only the first successful send patches the status.
    EXPECT_EQ(a.requetes("PATCH", "/bons-commande/" + id).at(0).json(), (Json{{"statut", "envoye"}}));
    const std::string numero = a.b.serveur.lieu().etat()["bons_commande"].back()["numero"];
    EXPECT_EQ(derniereAnnonce(), "Bon " + numero + " noté comme envoyé.");

    // Sent again: the link opens, no status call.
    a.taper("envoyer:" + id);
    // Three links have been recorded: the refused attempt, the first send, and this resend.
    ASSERT_TRUE(a.b.attendreQue([&] { return a.b.plateforme.liens->ouverts.size() == 3; }));
    ASSERT_TRUE(a.attendreFin());
    EXPECT_EQ(a.requetes("PATCH", "/bons-commande/" + id).size(), 1u);

    // The staff goods reception receives it on the same state; the owner sees what came.
    const essai::Etablissement::Demandeur caisse{"m-awa", "caisse"};
    // Read as the cashier m-awa: the sent order must be offered to goods reception.
    const auto bons = a.b.serveur.lieu().lire("/equipe/bons-commande", caisse);
    ASSERT_TRUE(bons);
    bool vu = false;
    for (const Json& b : *bons) vu = vu || b["id"] == id;
    EXPECT_TRUE(vu);
    // The team is seeded before applying an event authored by m-awa.
    a.b.serveur.semerEquipe();
    // Receiving 10 of the 24 bottles leaves the order partly received.
    const Json recu = a.b.serveur.lieu().appliquer(Json{{"type", "stock.reception"},
                                      {"auteur", "m-awa"},
                                      {"donnees", {{"reception", "r-1"}, {"bon", id},
                                                   {"lignes", Json::array({{{"produit", "s-flag"}, {"quantite", 10}}})}}}});
    ASSERT_EQ(recu["resultat"], "acceptee") << recu.dump();
    t.taper(t.parTexte("Fournisseurs"));
    t.taper(t.parTexte("Bons de commande"));
    ASSERT_TRUE(a.b.attendreQue([&] { return t.parTexte("Reçu en partie") != nullptr; }));
    EXPECT_TRUE(t.parTexte("24 bouteille · Flag 65 cl (reçu 10)"));
    EXPECT_TRUE(t.parTexte("2 kg · Riz"));
    // A partly received order offers neither sending nor cancelling.
    EXPECT_FALSE(t.parCle("envoyer:" + id));
    EXPECT_FALSE(t.parCle("annuler:" + id));
}

TEST(BonsDeCommande, NumerosEtAnnulation) {
    Achats a;
    a.ouvrir(2, [](Json& etat) {
        const auto bon = [](const char* id, const char* statut, const char* fournisseur) {
            return Json{{"id", id},
                        {"numero", std::string("BC-") + id},
                        {"statut", statut},
                        {"fournisseur", {{"id", fournisseur}}},
                        {"lignes", Json::array({{{"produit", "s-riz"}, {"quantite", 3}}})}};
        };
        // The orders cover every status. Their suppliers are f-2 without a number, f-3 foreign and
        // inactive, and f-1 local.
        etat["bons_commande"] = Json::array({bon("1", "brouillon", "f-2"), bon("2", "envoye", "f-3"), bon("3", "recu", "f-1"),
                                             bon("4", "annule", "f-1"), bon("5", "brouillon", "f-1")});
    });
    Testeur& t = a.b.t;
    EXPECT_TRUE(t.parTexte("Reçu"));
    EXPECT_TRUE(t.parTexte("Annulé"));
    // An order already sent offers to be sent again.
    EXPECT_EQ(a.bouton("envoyer:2")->libelle, "Renvoyer par WhatsApp");
    // A received order has no send button.
    EXPECT_FALSE(t.parCle("envoyer:3"));
    // A supplier without a number: nothing opens.
    a.taper("envoyer:1");
    EXPECT_EQ(derniereAnnonce(), "Ajoutez le numéro de Poissonnerie dans « Fournisseurs ».");
    EXPECT_TRUE(a.b.plateforme.liens->ouverts.empty());
    // A foreign number keeps its own code.
    a.taper("envoyer:2");
    ASSERT_TRUE(a.b.attendreQue([&] { return !a.b.plateforme.liens->ouverts.empty(); }));
    EXPECT_EQ(a.b.plateforme.liens->ouverts.back().path(), "/33612345678");
    ASSERT_TRUE(a.attendreFin());
    // Resending an already sent order opens the link but never patches its status.
    EXPECT_TRUE(a.requetes("PATCH", "/bons-commande/2").empty());

    // Cancelling a draft patches statut to annule, names the order by its numero in the toast, and
    // removes its cancel button.
    a.taper("annuler:5");
    ASSERT_TRUE(a.attendreFin());
    EXPECT_EQ(derniereAnnonce(), "Bon BC-5 annulé.");
    EXPECT_EQ(a.requetes("PATCH", "/bons-commande/5").at(0).json(), (Json{{"statut", "annule"}}));
    ASSERT_TRUE(a.b.attendreQue([&] { return !t.parCle("annuler:5"); }));
    // A cancelled order is not offered to the goods reception.
    const auto attendus = a.b.serveur.lieu().lire("/equipe/bons-commande", {"m-awa", "caisse"});
    ASSERT_TRUE(attendus);
    // The cancelled order 5 must not appear in the reception list.
    for (const Json& b : *attendus) EXPECT_NE(b["id"], "5");
}

TEST(Marges, TonsEtRecette) {
    Achats a;
    a.ouvrir(1, [](Json& etat) {
        // Recipes are keyed by dish id with real quantities. p-poulet also uses the retired gaz.
        etat["recettes"] = {{"p-biere", {{"ingredients", Json::array({{{"produit", "s-flag"}, {"quantite", 1.0}}})}}},
                            {"p-poulet", {{"ingredients", Json::array({{{"produit", "s-riz"}, {"quantite", 250.0}},
                                                                        {{"produit", "s-gaz"}, {"quantite", 1}}})}}}};
    });
    Testeur& t = a.b.t;
    ASSERT_TRUE(t.parTexte("Du moins rentable au plus rentable"));
    // Bière 800, cost 500: margin 300, rate 37 %.
    EXPECT_EQ(dynamic_cast<const patron::BadgePatron&>(t.parCle("taux:p-biere")->element()).texte, "300 F · 37 %");
    EXPECT_EQ(dynamic_cast<const patron::BadgePatron&>(t.parCle("taux:p-biere")->element()).ton, patron::TonBadge::attente);
    EXPECT_EQ(dynamic_cast<const patron::BadgePatron&>(t.parCle("taux:p-eau")->element()).texte, "Pas de recette");
    EXPECT_TRUE(t.parTexte("Boissons · vendu 800 F · coûte 500 F"));

    a.taper("marge:p-poulet");
    ASSERT_TRUE(a.b.attendreQue([&] { return t.parCle("quantite:s-riz") != nullptr; }));
    EXPECT_TRUE(t.parTexte("Poulet braisé · vendu 3\u202F500 F"));
    // 250.0 fills the box as 250; the retired product has no row but stays in the recipe.
    EXPECT_EQ(t.texteDe(t.parCle("quantite:s-riz")), "250");
    EXPECT_EQ(t.texteDe(t.parCle("quantite:s-flag")), "");
    EXPECT_FALSE(t.parCle("quantite:s-gaz"));
    // Emptying the rice box drops that ingredient. The kept gaz line is sent first, followed by
    // the newly filled flag line.
    a.saisir("quantite:s-riz", "");
    a.saisir("quantite:s-flag", "2");
    a.taper("enregistrer-recette");
    ASSERT_TRUE(a.b.attendreQue([&] { return !t.parCle("enregistrer-recette"); }));
    EXPECT_EQ(derniereAnnonce(), "Recette enregistrée.");
    EXPECT_EQ(a.requetes("PUT", "/plats/p-poulet/recette").at(0).json(),
              (Json{{"ingredients", Json::array({{{"produit", "s-gaz"}, {"quantite", 1}}, {{"produit", "s-flag"}, {"quantite", 2}}})}}));
    // The margins are read again: 3 500 − 1 000 − 1 000 = 1 500, 42 %.
    ASSERT_TRUE(a.b.attendreQue([&] {
        Noeud* n = t.parCle("taux:p-poulet");
        return n && dynamic_cast<const patron::BadgePatron&>(n->element()).texte == "1\u202F500 F · 42 %";
    }));

    // A dish without a recipe: every box empty, saved untouched as an empty list.
    a.taper("marge:p-eau");
    ASSERT_TRUE(a.b.attendreQue([&] { return t.parCle("enregistrer-recette") != nullptr; }));
    // Saving an untouched form for a dish without a recipe sends an empty ingredient list.
    a.taper("enregistrer-recette");
    ASSERT_TRUE(a.b.attendreQue([&] { return !t.parCle("enregistrer-recette"); }));
    EXPECT_EQ(a.requetes("PUT", "/plats/p-eau/recette").at(0).json(), (Json{{"ingredients", Json::array()}}));
}

TEST(Benefice, PeriodesEtAlertes) {
    // The clock is fixed at 14 March 2025, 10:00 UTC, which is still 14 March at UTC+1 in Benin,
    // so every period ends on the 14th.
    const essai::HorlogeA horloge(format::lireInstant("2025-03-14T10:00:00Z"));
    {
        Achats a;
        a.ouvrir(0);
        Testeur& t = a.b.t;
        const auto lus = [&] {
            std::vector<std::string> v;
            for (const RequeteHttp& r : a.b.serveur.requetes())
                if (r.chemin.rfind("/v1/patron/etab-essai/benefice", 0) == 0) v.push_back(r.chemin.substr(10));
            return v;
        };
        a.taper("periode:mois");
        ASSERT_TRUE(a.attendreFin());
        a.taper("periode:30");
        ASSERT_TRUE(a.attendreFin());
        // Three reads are expected. The first is the 7-day default on opening, then the month,
        // then 30 days, each ending today.
        EXPECT_EQ(lus(), (std::vector<std::string>{"/etab-essai/benefice?depuis=2025-03-08&jusqu=2025-03-14",
                                                   "/etab-essai/benefice?depuis=2025-03-01&jusqu=2025-03-14",
                                                   "/etab-essai/benefice?depuis=2025-02-13&jusqu=2025-03-14"}));

        struct Cas {
            Json reponse;
            std::optional<std::string> alerte;
        };
        // These three answers give the full warning when no sales cost anything, the amount
        // warning when some sales lack a recipe, and no alert when none do.
        const std::vector<Cas> cas{
            {Json{{"ventes_sans_recette", 15000}, {"cout_des_ventes", 0}, {"benefice_estime", -2500}},
             "Aucune fiche recette : le coût des plats n’est pas compté, le chiffre ci-dessous est trop haut. Ajoutez les "
             "recettes dans l’onglet « Marges »."},
            {Json{{"ventes_sans_recette", 15000}, {"cout_des_ventes", 8000}, {"benefice_estime", 100}},
             "15\u202F000 F de ventes sans fiche recette : leur coût n’est pas compté. Ajoutez les recettes dans l’onglet « Marges »."},
            {Json{{"ventes_sans_recette", 0}, {"plats", Json::array({{{"nom", "Riz"}, {"quantite", 3}, {"ventes", 4500}}})}}, {}}};
        for (size_t i = 0; i < cas.size(); ++i) {
            // The scripted body answers the next profit read, which tapping a period triggers.
            a.b.serveur.scripter("GET", "/v1/patron/etab-essai/benefice", Script::json(200, cas[i].reponse));
            a.taper(i % 2 ? "periode:7" : "periode:mois");
            ASSERT_TRUE(a.attendreFin());
            ASSERT_TRUE(a.b.attendreQue([&] { return t.parCle("benefice-estime") != nullptr; }));
            Noeud* alerte = t.parCle("alerte-recettes");
            if (cas[i].alerte) {
                ASSERT_TRUE(alerte) << i;
                EXPECT_EQ(dynamic_cast<const patron::AlertePatron&>(alerte->element()).texte, *cas[i].alerte);
            } else {
                EXPECT_FALSE(alerte) << i;
            }
        }
        // Missing figures show 0 F; a dish without margin shows "sans recette".
        EXPECT_TRUE(t.parTexte("\u2212 0 F"));
        EXPECT_TRUE(t.parTexte("sans recette"));
        EXPECT_TRUE(t.parTexte("3 vendus · 4\u202F500 F"));
        EXPECT_TRUE(t.parTexte("Une estimation pour piloter, pas une comptabilité. Achats livrés sur la période : 0 F."));

        // A loss is shown in red with the minus sign.
        a.b.serveur.scripter("GET", "/v1/patron/etab-essai/benefice", Script::json(200, Json{{"benefice_estime", -2500}}));
        a.taper("periode:30");
        ASSERT_TRUE(a.b.attendreQue([&] { return t.parCle("benefice-estime") != nullptr && !t.parCle("alerte-recettes"); }));
        const auto& montant = dynamic_cast<const Texte&>(t.parCle("benefice-estime")->element());
        // A loss uses the U+2212 minus sign before the amount and is coloured red.
        EXPECT_EQ(*montant.texte, "\u22122\u202F500 F");
        EXPECT_EQ(montant.style->couleur, CouleursPatron::rouge);
    }
}

// A sheet whose read fails shows the failure with "Réessayer", never a loading line nor an empty
// list; the retry reads again and brings the form.
TEST(Achats, UneLectureEchoueeDesFeuillesSeReessaie) {
    struct Cas {
        int onglet;
        std::string ouvrir, chemin, pret;
    };
    // Two sheets are covered, the recipe form and the new-order form. Each one's read fails once,
    // then succeeds on retry.
    for (const Cas& c : {Cas{1, "marge:p-poulet", "/plats/p-poulet/recette", "quantite:s-riz"},
                         Cas{2, "nouveau-bon", "/stock/produits", "quantite:s-flag"}}) {
        SCOPED_TRACE(c.chemin);
        Achats a;
        a.ouvrir(c.onglet);
        a.b.serveur.scripter("GET", "/v1/patron/etab-essai" + c.chemin, Script::erreur(500, "panne", "Panne du serveur.").seulement(1));
        a.taper(c.ouvrir);
        // Each poll pumps, so the error view is built while the test waits for it.
        ASSERT_TRUE(a.b.attendreQue([&] {
            a.b.t.pomper();
            return a.b.t.parTexte("Panne du serveur.") != nullptr;
        }));
        EXPECT_FALSE(a.b.t.parCle(c.pret));
        a.taper("reessayer");
        ASSERT_TRUE(a.b.attendreQue([&] {
            a.b.t.pomper();
            return a.b.t.parCle(c.pret) != nullptr;
        }));
        EXPECT_FALSE(a.b.t.parTexte("Panne du serveur."));
    }
}

