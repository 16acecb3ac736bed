// The menu import: readings merged into the review, the draft kept on the server and the import,
// on virtual time against the demo venue.
#include "commun/attendre.h"

#include "noyau/api.h"
#include "patron/carte/import_carte.h"
#include "serveur/serveur_factice.h"
#include "etat/annonces.h"

#include "moteur/execution/horloge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using carte::ImportCarte;
using carte::RequeteLecture;
using carte::RevueCarte;
using essai::attendre;
using essai::attendreQue;
using essai::Script;
using namespace std::chrono_literals;

namespace {

// Builds one dish as a reading returns it. The price is any Json, so tests can pass reals,
// negatives, strings or null. The flags a_verifier and deja_la are set only when true, so leaving
// them out stands for false.
Json platImportCarte(const char* nom, Json prix, bool aVerifier = false, bool dejaLa = false) {
    Json p{{"nom", nom}, {"prix", std::move(prix)}, {"description", ""}};
    if (aVerifier) p["a_verifier"] = true;
    if (dejaLa) p["deja_la"] = true;
    return p;
}

// A category of a reading: its name, its station (the tests use "cuisine" and "bar") and its
// dishes, in the shape RevueCarte::accueillir reads.
Json categorie(const char* nom, const char* poste, Json plats) {
    return Json{{"nom", nom}, {"poste", poste}, {"plats", std::move(plats)}};
}

// The review as (category, [(name, price text, to check)]).
std::vector<std::pair<std::string, std::vector<std::tuple<std::string, std::string, bool>>>>
contenu(const RevueCarte& revue) {
    // Reads the names and prices back from the text fields, not from the Json that was received,
    // so edits made through definirTexte show up here. It dereferences revue.groupes without a
    // check, so call it only once a reading has opened the review.
    std::vector<std::pair<std::string, std::vector<std::tuple<std::string, std::string, bool>>>> c;
    for (const auto& g : *revue.groupes) {
        c.push_back({g->nom->texte(), {}});
        for (const auto& l : g->lignes)
            c.back().second.emplace_back(l->nom->texte(), l->prix->texte(), l->aVerifier);
    }
    return c;
}

// In prixDeLecture the bool goes in with the line's own flag and comes out set when the price
// cannot be used. Worked cases: 2500.7 gives "2500"; 99'999'999 passes and 100'000'000 does not; a
// string, a negative number, infinity or NaN gives empty text and a marked line. A null price
// counts as 0.
TEST(PrixLu, LesPrixIllisiblesComptentZeroEtMarquentLaLigne) {
    struct Cas {
        Json prix;
        bool aVerifier;
        std::string texte;
        bool marquee;
    };
    const Cas cas[] = {
        {1500, false, "1500", false},
        {1500.0, false, "1500", false},
        {2500.7, false, "2500", false},
        {0, false, "0", false},
        {0, true, "", true},
        {Json(), false, "0", false}, // absent: 0
        {-300, false, "", true},
        {-0.5, false, "", true},
        {std::numeric_limits<double>::infinity(), false, "", true},
        {std::nan(""), false, "", true},
        {1e12, false, "", true},
        {100'000'000, false, "", true},
        {99'999'999, false, "99999999", false},
        {"1500", false, "", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.prix.dump());
        // Seeded from the line's flag. In the case {0, true} the flag stays set and an already
        // marked zero shows as empty text rather than "0".
        bool marquee = c.aVerifier;
        EXPECT_EQ(carte::prixDeLecture(c.prix, marquee), c.texte);
        EXPECT_EQ(marquee, c.marquee);
    }
}

TEST(Revue, UneLectureSeFondDansLaRevueSansDoublon) {
    RevueCarte revue;
    // Everything already on the menu: nothing opens, the count is kept only for this reading.
    EXPECT_EQ(revue.accueillir(Json{{"categories", {categorie("Plats", "cuisine", {platImportCarte("A", 1, false, true),
                                                                                    platImportCarte("B", 1, false, true),
                                                                                    platImportCarte("C", 1, false, true)})}}}),
              0);
    // Every dish was already on the menu, so no group opens. Only the count of 3 is kept.
    EXPECT_FALSE(revue.groupes);
    EXPECT_EQ(revue.dejaLa, 3);

    const Json premiere{{"source", "photo"},
                        {"categories",
                         {categorie("Grillades", "cuisine",
                                    {platImportCarte("Poulet", 3500), platImportCarte("Brochettes", 0, true), platImportCarte("Agouti", -4),
                                     platImportCarte("Frites", 500, false, true)}),
                          categorie("Grillades", "cuisine", {platImportCarte("poulet", 3000), platImportCarte("Porc", 2000)}),
                          categorie("Vide", "bar", {platImportCarte("Bière", 800, false, true)})}}};
    // Of 7 dishes, Frites and Bière are already there and "poulet" repeats "Poulet", so 4 are
    // added. The two "Grillades" categories become one group, and "Vide" opens none because its
    // only dish was already there.
    EXPECT_EQ(revue.accueillir(premiere), 4);
    EXPECT_EQ(revue.source, "photo");
    // Set to this reading's 2, not added to the earlier 3.
    EXPECT_EQ(revue.dejaLa, 2); // the earlier count went with the start screen
    using L = std::tuple<std::string, std::string, bool>;
    EXPECT_EQ(contenu(revue), (decltype(contenu(revue)){
                                  {"Grillades", {L{"Poulet", "3500", false}, L{"Brochettes", "", true},
                                                 L{"Agouti", "", true}, L{"Porc", "2000", false}}}}));
    // Lines open according to their check flag: the checked Poulet stays closed and Brochettes
    // (price 0, flagged) opens.
    EXPECT_FALSE((*revue.groupes)[0]->lignes[0]->ouverte);
    EXPECT_TRUE((*revue.groupes)[0]->lignes[1]->ouverte);

    const Json seconde{{"qualite", "faible"},
                       {"categories",
                        {categorie("  GRILLADES ", "bar",
                                   {platImportCarte("POULET", 1), platImportCarte("Porc ", 1), platImportCarte("Pôrc", 1), platImportCarte("Poulet  braisé", 1)}),
                         categorie("Boissons", "bar", {platImportCarte("Sodabi", 500)}),
                         categorie("", "bar", {platImportCarte("Bissap", 600)}),
                         categorie("", "cuisine", {platImportCarte("Amiwo", 2500)})}}};
    // "  GRILLADES " joins Grillades although its case and spaces differ, and "POULET" and "Porc "
    // are dropped as repeats. "Pôrc" (accent) and "Poulet  braisé" (inner spaces) stay as new
    // dishes. That makes 5 additions with Sodabi, Bissap and Amiwo. With no "source" key the
    // source becomes "texte".
    EXPECT_EQ(revue.accueillir(seconde), 5);
    EXPECT_EQ(revue.source, "texte");
    EXPECT_TRUE(revue.faible);
    // As expected here, the nameless bar dishes land in Boissons, while the nameless cuisine
    // dishes keep a group of their own.
    EXPECT_EQ(contenu(revue), (decltype(contenu(revue)){
                                  {"Grillades",
                                   {L{"Poulet", "3500", false}, L{"Brochettes", "", true}, L{"Agouti", "", true},
                                    L{"Porc", "2000", false}, L{"Pôrc", "1", false}, L{"Poulet  braisé", "1", false}}},
                                  {"Boissons", {L{"Sodabi", "500", false}, L{"Bissap", "600", false}}},
                                  {"", {L{"Amiwo", "2500", false}}}}));
    EXPECT_EQ((*revue.groupes)[0]->poste, "cuisine"); // the target keeps its own station
    // 9 = 4 from the first reading + 5 from the second. The 2 to check are Brochettes and Agouti.
    EXPECT_EQ(revue.total(), 9);
    EXPECT_EQ(revue.aVerifier(), 2);
}

TEST(Revue, LeBrouillonEtLImportPrennentLesChampsCommeSaisis) {
    RevueCarte revue;
    revue.accueillir(Json{{"source", "fichier"},
                          {"categories",
                           {categorie("Plats", "cuisine", {platImportCarte("Poulet", 3500), platImportCarte("Riz", 0, true)}),
                            categorie("Boissons", "bar", {platImportCarte("Eau", 0)})}}});
    auto& plats = *(*revue.groupes)[0];
    plats.nom->definirTexte(" Plats ");
    plats.lignes[0]->nom->definirTexte(" Poulet braisé ");
    (*revue.groupes)[1]->lignes.clear(); // a category without lines is sent nowhere

    // The draft keeps the texts exactly as typed, spaces included, and sends a price that cannot
    // be read as null. It keeps a_verifier and leaves out the emptied Boissons group.
    EXPECT_EQ(revue.brouillon(),
              (Json{{"source", "fichier"},
                    {"deja_la", 0},
                    {"categories",
                     {{{"nom", " Plats "},
                       {"poste", "cuisine"},
                       {"plats",
                        {{{"nom", " Poulet braisé "}, {"prix", 3500}, {"description", ""}, {"a_verifier", false}},
                         {{"nom", "Riz"}, {"prix", nullptr}, {"description", ""}, {"a_verifier", true}}}}}}}}));
    // Riz still shows an empty price (a flagged zero), so the import is refused until a price is
    // typed.
    EXPECT_EQ(revue.refusImport("plat"), "Chaque plat a besoin d’un nom et d’un prix.");
    plats.lignes[1]->prix->definirTexte("0");
    EXPECT_EQ(revue.refusImport("plat"), std::nullopt);
    // The import body trims names and drops a_verifier and deja_la, which the draft keeps.
    EXPECT_EQ(revue.corpsImport(),
              (Json{{"source", "fichier"},
                    {"categories",
                     {{{"nom", "Plats"},
                       {"poste", "cuisine"},
                       {"plats",
                        {{{"nom", "Poulet braisé"}, {"prix", 3500}, {"description", ""}},
                         {{"nom", "Riz"}, {"prix", 0}, {"description", ""}}}}}}}}));
    plats.nom->definirTexte("   ");
    EXPECT_EQ(revue.refusImport("article"), "Donnez un nom à chaque catégorie.");

    // A draft of empty categories opens nothing; a saved one comes back as it was.
    RevueCarte vide;
    // reprendre returns false and opens nothing when no category has a line.
    EXPECT_FALSE(vide.reprendre(Json{{"categories", {categorie("Plats", "cuisine", Json::array())}}}));
    EXPECT_FALSE(vide.groupes);
    // The name is set back so the draft read again can be compared field for field with this one.
    plats.nom->definirTexte("Plats");
    RevueCarte reprise;
    ASSERT_TRUE(reprise.reprendre(revue.brouillon()));
    EXPECT_TRUE(reprise.repris);
    EXPECT_EQ(reprise.source, "fichier");
    EXPECT_EQ(reprise.brouillon(), revue.brouillon());
}

// Runs ImportCarte against the fake server on a virtual clock. Draft timers only fire when the
// test advances that clock.
class ImportContreLeLieu : public ::testing::Test {
protected:
    ImportContreLeLieu() {
        precedente = moteur::Horloge::installer(&horloge);
        // Opens an owner session on the fake server and hands its token to the Api that every
        // import uses.
        api->poserJetonAppareil(serveur.ouvrirSessionPatron());
    }
    ~ImportContreLeLieu() override {
        // Waits until the Api has no request in flight before putting the previous clock back.
        EXPECT_TRUE(attendreQue([&] { return api->requetesEnCours() == 0; }));
        moteur::Horloge::installer(precedente);
    }

    std::unique_ptr<ImportCarte> ouvrir(std::function<void()> rafraichir = {}) {
        // Awaits reprendre, so any draft the venue holds is loaded before the test looks at revue.
        auto import = std::make_unique<ImportCarte>(api, annonces, "/patron/etab-essai", false, std::move(rafraichir));
        attendre(import->reprendre());
        return import;
    }
    std::string derniereAnnonce() const {
        const auto& liste = annonces.liste();
        return liste.empty() ? std::string() : liste.front()->texte;
    }
    void lireTexte(ImportCarte& import, std::string texte) {
        attendre(import.lire("texte", {RequeteLecture{std::move(texte), {}, {}}}));
    }
    // Runs the draft save's timer and lets its request go.
    void patienter(ImportCarte& import) {
        // Advances virtual time by exactly the draft delay. The expectation then checks that the
        // planned save has left.
        horloge.avancer(ImportCarte::delaiBrouillon);
        EXPECT_FALSE(import.sauvegardePrevue());
    }
    void finirEcritures(ImportCarte& import) { attendre(import.ecrivain()->attendre()); }
    // The draft writes in the order the server got them, with GET reads left out. Tests compare
    // their sequence, such as PUT then DELETE.
    std::vector<std::string> ecrituresDuBrouillon() {
        std::vector<std::string> methodes;
        for (const auto& r : serveur.requetes())
            if (r.cheminSeul() == "/v1/patron/etab-essai/carte/brouillon" && r.methode != "GET")
                methodes.push_back(r.methode);
        return methodes;
    }
    const Json* brouillonDuLieu() {
        const Json& etat = serveur.lieu().etat();
        return etat.contains("brouillon_carte") ? &etat["brouillon_carte"] : nullptr;
    }

    moteur::HorlogeVirtuelle horloge;
    moteur::Horloge* precedente = nullptr;
    essai::ServeurFactice serveur;
    // Declared after serveur, since it is built from the server's url and roots.
    std::shared_ptr<Api> api = std::make_shared<Api>(serveur.url(), nullptr, serveur.racines());
    Annonces annonces; // the toasts of the sheet under test
};

TEST_F(ImportContreLeLieu, UneListeLueEstGardeeALaFermetureEtRepriseALOuverture) {
    auto import = ouvrir();
    EXPECT_FALSE(import->revue.groupes);
    lireTexte(*import, "Grillades\nPoulet braisé 3 500\nBrochettes de bœuf 1 500\n\nBoissons\nBéninoise 65 cl 1 000\n");
    ASSERT_TRUE(import->revue.groupes);
    using L = std::tuple<std::string, std::string, bool>;
    EXPECT_EQ(contenu(import->revue),
              (decltype(contenu(import->revue)){{"Grillades", {L{"Brochettes de bœuf", "1500", false}}},
                                                {"Boissons", {L{"Béninoise 65 cl", "1000", false}}}}));
    // Poulet braisé is on the seeded menu, so it counts as already there and only two lines
    // remain.
    EXPECT_EQ(import->revue.dejaLa, 1); // the braised chicken is on the seeded menu
    EXPECT_EQ((*import->revue.groupes)[1]->poste, "bar");
    // A fresh reading plans a draft save instead of writing it at once.
    EXPECT_TRUE(import->sauvegardePrevue());

    // An edit, then the sheet closes before the pause is over: the draft goes out at once.
    import->changer([&] { (*import->revue.groupes)[0]->lignes[0]->prix->definirTexte("1800"); });
    // The writer is taken before the reset because the tests await it after the sheet is gone.
    const auto ecrivain = import->ecrivain();
    import.reset();
    attendre(ecrivain->attendre());
    EXPECT_EQ(ecrituresDuBrouillon(), std::vector<std::string>{"PUT"});
    ASSERT_TRUE(brouillonDuLieu());

    import = ouvrir();
    ASSERT_TRUE(import->revue.groupes);
    EXPECT_TRUE(import->revue.repris);
    EXPECT_EQ(import->revue.dejaLa, 1);
    // The resumed draft brings back the edited price 1800, not the 1500 that was read.
    EXPECT_EQ(std::get<1>(contenu(import->revue)[0].second[0]), "1800");
    // Closed again without a change: nothing more is written.
    import.reset();
    EXPECT_EQ(ecrituresDuBrouillon(), std::vector<std::string>{"PUT"});
}

TEST_F(ImportContreLeLieu, RecommencerNEstJamaisDepasseParUnBrouillonPlusAncien) {
    // The first PUT answers after 400 ms, so a second draft can queue behind it.
    serveur.enchainer("PUT", "/v1/patron/etab-essai/carte/brouillon",
                      {Script{}.retarderTete(400ms)}); // the first write is slow
    auto import = ouvrir();
    lireTexte(*import, "Grillades\nAgouti 6 000\n");
    patienter(*import); // first draft: in flight
    ASSERT_TRUE(import->ecrivain()->occupe());
    import->changer([&] { (*import->revue.groupes)[0]->lignes[0]->nom->definirTexte("Agouti fumé"); });
    patienter(*import); // a newer draft waits behind it
    import->recommencer();
    EXPECT_FALSE(import->revue.groupes);
    EXPECT_FALSE(import->sauvegardePrevue());
    finirEcritures(*import);
    EXPECT_EQ(ecrituresDuBrouillon(), (std::vector<std::string>{"PUT", "DELETE"}));
    EXPECT_EQ(brouillonDuLieu(), nullptr);
    import.reset();
    EXPECT_EQ(brouillonDuLieu(), nullptr);
}

TEST_F(ImportContreLeLieu, UnImportReussiNeLaisseAucunBrouillon) {
    serveur.enchainer("PUT", "/v1/patron/etab-essai/carte/brouillon", {Script{}.retarderTete(400ms)});
    auto import = ouvrir();
    lireTexte(*import, "Grillades\nAgouti 6 000\nLapin 5 000\n");
    // Advancing the clock sends the draft PUT. It is still running when the import starts.
    patienter(*import); // the draft write is still in flight when the owner imports
    ASSERT_TRUE(import->ecrivain()->occupe());
    EXPECT_EQ(attendre(import->ajouter()), std::optional<bool>(true));
    EXPECT_EQ(derniereAnnonce(), "2 plats ajoutés à votre carte.");
    // A successful import leaves no draft, even though a PUT was still in flight when it began.
    EXPECT_EQ(brouillonDuLieu(), nullptr);
    // An edit made while the answer came, and the closing, write nothing again.
    import->changer();
    import.reset();
    // Only the PUT sent before the import: the later change and the closing write nothing.
    EXPECT_EQ(ecrituresDuBrouillon(), std::vector<std::string>{"PUT"});
    EXPECT_EQ(brouillonDuLieu(), nullptr);
    const Json& categories = serveur.lieu().etat()["carte"]["categories"];
    EXPECT_EQ(categories.back()["nom"], "Grillades");
    EXPECT_EQ(categories.back()["plats"].size(), 2u);

    // The same list again: everything is already there.
    import = ouvrir();
    EXPECT_FALSE(import->revue.groupes);
    // Rereading dishes that were just imported opens no review and only announces it.
    lireTexte(*import, "Grillades\nAgouti 6 000\n");
    EXPECT_FALSE(import->revue.groupes);
    EXPECT_EQ(derniereAnnonce(), "Tous les plats lus sont déjà sur votre carte.");
}

TEST_F(ImportContreLeLieu, UneFermeturePendantLImportNeRameneNiBrouillonNiPlatsDejaImportes) {
    serveur.enchainer("POST", "/v1/patron/etab-essai/carte/import", {Script{}.retarderTete(400ms)});
    auto import = ouvrir();
    lireTexte(*import, "Grillades\nAgouti 6 000\n");
    // The import runs; an edit comes, then the sheet closes before the answer.
    QCoro::Task<std::optional<bool>> envoi = import->ajouter();
    ASSERT_TRUE(attendreQue([&] { return !serveur.requetes("POST", "/v1/patron/etab-essai/carte/import").empty(); }));
    import->changer([&] { (*import->revue.groupes)[0]->lignes[0]->prix->definirTexte("6500"); });
    const auto ecrivain = import->ecrivain();
    import.reset();
    attendre(std::move(envoi));
    attendre(ecrivain->attendre());
    // With an import running, neither the edit nor the closing writes a draft. Reopening then
    // finds nothing to resume.
    EXPECT_TRUE(ecrituresDuBrouillon().empty());
    EXPECT_EQ(brouillonDuLieu(), nullptr);
    import = ouvrir();
    EXPECT_FALSE(import->revue.groupes);
}

TEST_F(ImportContreLeLieu, UnImportEchoueSuiviDUneFermetureGardeLesDernieresSaisies) {
    serveur.enchainer("POST", "/v1/patron/etab-essai/carte/import",
                      {Script::erreur(503, "indisponible", "Le service est indisponible.")});
    auto import = ouvrir();
    lireTexte(*import, "Grillades\nAgouti 6 000\n");
    import->changer([&] { (*import->revue.groupes)[0]->lignes[0]->prix->definirTexte("6500"); });
    // A failed import returns nullopt, shows the server's message and clears envoi. It plans the
    // draft save again, so closing writes the last typed price, 6500.
    EXPECT_EQ(attendre(import->ajouter()), std::nullopt);
    EXPECT_EQ(derniereAnnonce(), "Le service est indisponible.");
    EXPECT_FALSE(import->envoi);
    EXPECT_TRUE(import->sauvegardePrevue());
    const auto ecrivain = import->ecrivain();
    import.reset();
    attendre(ecrivain->attendre());
    ASSERT_TRUE(brouillonDuLieu());
    EXPECT_EQ((*brouillonDuLieu())["categories"][0]["plats"][0]["prix"], 6500);
}

TEST_F(ImportContreLeLieu, LesPagesSontLuesUneAUneEtUn503ArreteLeLot) {
    QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
    jpeg.append(QByteArray(64, 'x'));
    const auto pages = [&](int n) {
        std::vector<RequeteLecture> p;
        for (int i = 0; i < n; ++i)
            p.push_back(RequeteLecture{{}, i == 0 ? "" : "page" + std::to_string(i) + ".jpg", jpeg});
        return p;
    };
    const std::string chemin = "/v1/patron/etab-essai/carte/lecture";
    std::vector<std::string> libelles;
    ImportCarte* courant = nullptr;
    auto import = ouvrir([&] {
        // The refresh callback records a label only when it differs from the last one, so each
        // page appears once however often the sheet refreshes.
        if (courant && courant->lecture && (libelles.empty() || libelles.back() != courant->lecture->libelle))
            libelles.push_back(courant->lecture->libelle);
    });
    courant = import.get();
    // The first page succeeds and the second gets a 503. The batch stops there: 2 requests out of
    // 5 pages.
    serveur.enchainer("POST", chemin, {Script{}, Script::erreur(503, "occupe", "Réessayez plus tard.")});
    attendre(import->lirePages(pages(5)));
    EXPECT_EQ(libelles, (std::vector<std::string>{"Lecture de la page 1 sur 5…", "Lecture de la page 2 sur 5…"}));
    EXPECT_EQ(serveur.requetes("POST", chemin).size(), 2u);
    // In a batch the error is prefixed with its page number.
    EXPECT_EQ(derniereAnnonce(), "Page 2 : Réessayez plus tard.");
    EXPECT_NE(serveur.requetes("POST", chemin)[0].corps.indexOf("filename=\"menu.jpg\""), -1);
    EXPECT_TRUE(import->revue.faible);
    EXPECT_FALSE(import->lecture);

    serveur.oublierRequetes();
    // A 400 on page 2 does not stop the batch, so all 3 pages are sent.
    serveur.enchainer("POST", chemin, {Script{}, Script::erreur(400, "illisible", "Photo illisible.")});
    attendre(import->lirePages(pages(3)));
    EXPECT_EQ(serveur.requetes("POST", chemin).size(), 3u);

    serveur.oublierRequetes();
    // Only the first 12 of 15 pages are read, with an announcement, and the labels count to 12.
    attendre(import->lirePages(pages(15)));
    EXPECT_EQ(serveur.requetes("POST", chemin).size(), 12u);
    EXPECT_EQ(derniereAnnonce(), "Douze photos au plus à la fois : envoyez les suivantes ensuite.");
    EXPECT_EQ(libelles.back(), "Lecture de la page 12 sur 12…");

    libelles.clear();

    // A single page is labelled as "la photo", and its error carries no page prefix.
    serveur.enchainer("POST", chemin, {Script::erreur(400, "illisible", "Photo illisible.")});
    attendre(import->lirePages(pages(1)));
    EXPECT_EQ(derniereAnnonce(), "Photo illisible.");
    EXPECT_EQ(libelles, std::vector<std::string>{"Lecture de la photo…"});
}

} // namespace
