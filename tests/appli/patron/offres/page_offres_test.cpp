// The owner's offers page against the demo venue: the timed offers (cards, stop and resume, the
// form's checks in order and its body), the promo codes (the form, and a new code accepted by the
// register's check on the same state), the dish of the day on the Benin day; and the small
// routines the cards and forms rest on.
#include "../patron_essai.h"

#include "noyau/format.h"
#include "noyau/jours.h"
#include "patron/kit/elements.h"
#include "patron/kit/jours.h"
#include "patron/offres/page_offres.h"
#include "ui/bouton.h"

#include "moteur/saisie/controleur.h"
#include "moteur/saisie/editable.h"

#include <QDateTime>

#include <cstdlib>
#include <ctime>

#include <set>

using namespace essai_patron;
using namespace moteur;
using essai::RequeteHttp;
using essai::Script;
using namespace std::chrono_literals;

namespace {

// Every toast shown since the test began, oldest first (a toast may leave the screen before the
// test looks: virtual time runs while the network answers).
BancPatron::Journal& journalPageOffres() {
    // Returns the journal of the bench registered as current. BancPatron's constructor registers
    // itself there and its destructor clears it, so this helper needs an Offres alive for the
    // whole test.
    return BancPatron::courant()->journal;
}
// Empties only the recorded texts. The bench's dernierNumero is left as it is, so toasts already
// recorded are not added again, and only toasts with a higher number append from then on.
void viderAnnoncesPageOffres() {
    journalPageOffres().textes.clear();
}
// Gives an empty string when nothing has been recorded since the last clear. A comparison with an
// expected message then fails plainly instead of reading an empty vector.
std::string derniereAnnoncePageOffres() {
    return journalPageOffres().textes.empty() ? std::string() : journalPageOffres().textes.back();
}

// Gives the ISO day of today, as jours::aujourdhui reckons it, moved by `decalage` days; for
// example -1 gives yesterday. The dish-of-the-day test stamps dishes with these days.
std::string jourBenin(int decalage = 0) {
    return jours::isoDuJour(jours::decaler(jours::aujourdhui(), decalage));
}

// Builds its bench in the member initializer, before the constructor body runs. By then courant()
// already points at `b`, so clearing the journal touches this test's bench. The default height of
// 2400 keeps long lists in the tree.
struct Offres {
    explicit Offres(Taille taille = {1280, 2400}) : b(taille) { viderAnnoncesPageOffres(); }

    // `preparer` edits the venue state before the page is mounted and the owner signs in, so the
    // page's first read already sees the change. Tab 1 taps "Codes promo" and any value above 1
    // taps "Plat du jour". An ASSERT failing here returns from ouvrir only; the test body goes on.
    void ouvrir(int onglet = 0, const std::function<void(Json&)>& preparer = {}) {
        if (preparer) preparer(b.serveur.lieu().etat());
        b.monter(cree<PageOffres>());
        ASSERT_TRUE(b.connecter());
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle("onglets-offres") != nullptr; }));
        if (onglet > 0) {
            b.t.taper(b.t.parTexte(onglet == 1 ? "Codes promo" : "Plat du jour"));
            b.t.pomper();
        }
        // Waits for both no request in flight and no loading indicator in the tree. A reply can
        // arrive before its read reaches the screen, so requests at zero alone would let the test
        // look at a page still loading.
        ASSERT_TRUE(b.attendreQue([&] {
            return b.conteneur->lire(apiPatronProvider)->requetesEnCours() == 0 && !b.t.parType<patron::ChargementPatron>();
        }));
        b.t.pomper();
    }
    // Returns nullptr when no node has the key. A keyed node whose element is not a Bouton makes
    // the reference dynamic_cast throw std::bad_cast.
    const Bouton* bouton(const std::string& cle) {
        Noeud* n = b.t.parCle(cle);
        return n ? &dynamic_cast<const Bouton&>(n->element()) : nullptr;
    }
    // Waits for the key to appear first, since sheets and pickers build a few frames after the tap
    // that opens them. On failure the key is streamed into the message.
    void taper(const std::string& cle) {
        ASSERT_TRUE(b.attendreQue([&] { return b.t.parCle(cle) != nullptr; })) << cle;
        b.t.taper(b.t.parCle(cle));
        b.t.pomper();
    }
    // Does not wait: the field must already be in the tree. The text is typed as given, with no
    // special case for an empty string.
    void saisir(const std::string& cle, const std::string& texte) {
        Noeud* n = b.t.parCle(cle);
        ASSERT_TRUE(n) << cle;
        b.t.entrerTexte(n, texte);
        b.t.pomper();
    }
    // The requests answered, then the steps that waited for them (resumed from the event loop) run
    // to their end: their toasts are shown.
    bool attendreFin() {
        // Returns false only if requests are still in flight after attendreQue has used all its
        // turns.
        if (!b.attendreQue([&] { return b.conteneur->lire(apiPatronProvider)->requetesEnCours() == 0; })) return false;
        // Twenty turns, each up to 5 ms of event processing plus a frame. These let coroutine
        // steps that were queued on the event loop after their reply run on to the toast they
        // raise.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            b.t.pomper();
        }
        return true;
    }
    // Prefixes the venue's route, so "/offres" filters on "/v1/patron/etab-essai/offres". `chemin`
    // must begin with a slash.
    std::vector<RequeteHttp> requetes(const std::string& methode, const std::string& chemin) {
        return b.serveur.requetes(methode, "/v1/patron/etab-essai" + chemin);
    }
    BancPatron b;
};

Json offre(const char* id, const char* nom, bool actif, Json jours, Json extra = Json::object()) {
    Json o{{"id", id},     {"nom", nom},       {"type", "pourcentage"},        {"valeur", 20},
           {"jours", jours}, {"debut", "00:00"}, {"fin", "23:59"},            {"categories", Json::array({"c-boissons"})},
           {"plats", Json::array()}, {"du", nullptr}, {"au", nullptr},       {"actif", actif}};
    o.update(extra);
    return o;
}

} // namespace

// Checks the pure helpers behind the cards and forms, with no page mounted.
TEST(RoutinesOffres, HeuresJoursReductionsEtDates) {
    // Each entry pairs a typed time with the ISO time expected, or none when it must be refused.
    // "7h5" is refused because its minutes have one digit, while "24:00" and "17:60" are out of
    // range.
    const std::vector<std::pair<std::string, std::optional<std::string>>> heures{
        {"17h", "17:00"},  {"17 h 30", "17:30"}, {"1730", "17:30"}, {"7.05", "07:05"}, {"7h05", "07:05"},
        {"17", "17:00"},   {"24:00", {}},        {"17:60", {}},     {"5pm", {}},       {"7h5", {}}, {"", {}}};
    for (const auto& [tape, attendu] : heures) EXPECT_EQ(offres::heureIso(tape), attendu) << tape;

    // Days are numbered from 0 for Monday, and the text follows week order whatever the input
    // order: {4, 0} gives "lun., ven.".
    EXPECT_EQ(offres::joursOffre(Json::array({4, 0})), "lun., ven.");
    EXPECT_EQ(offres::joursOffre(Json::array({0, 1, 2, 3, 4, 5, 6})), "tous les jours");
    EXPECT_EQ(offres::joursOffre(Json::array()), "");
    // Numbers outside 0–6, repeats and other values are left out: never an index past the table.
    EXPECT_EQ(offres::joursOffre(Json::array({7, -1, 2, 2, "3", 6.0})), "mer., dim.");
    // The stray 7 is ignored, so the seven real days still read as every day.
    EXPECT_EQ(offres::joursOffre(Json::array({0, 1, 2, 3, 4, 5, 6, 7})), "tous les jours");
    // Six real days plus an ignored 7 is not the whole week, so the days are listed.
    EXPECT_EQ(offres::joursOffre(Json::array({0, 1, 2, 3, 4, 5, 7})), "lun., mar., mer., jeu., ven., sam.");

    // Each kind has its own text. Amounts are grouped with a narrow no-break space, so 1500 gives
    // "1 500 F".
    EXPECT_EQ(offres::reduction("pourcentage", 20), "\u221220 %");
    EXPECT_EQ(offres::reduction("prix", 1500), "prix fixe 1\u202F500 F");
    EXPECT_EQ(offres::reduction("montant", 500), "\u2212500 F");

    // A bare day is the same calendar date whatever the device's zone.
    const char* ancien = std::getenv("TZ");
    // Copies the old value now, because setenv may invalidate the pointer that getenv returned.
    const std::string garde = ancien ? ancien : "";
    // These zones sit on both sides of UTC, far apart. A date read at midnight UTC and shown in
    // local time would move by a day in one of them.
    for (const char* zone : {"Pacific/Kiritimati", "America/Los_Angeles", "UTC"}) {
        setenv("TZ", zone, 1);
        // tzset makes the C library read TZ again; without it the new zone would not apply.
        tzset();
        EXPECT_EQ(offres::jourEtMois("2025-03-05"), "5 mars") << zone;
        EXPECT_EQ(offres::jourEtMois("2025-02-01"), "1 févr.") << zone;
    }
    // Restores the earlier zone, or removes TZ if there was none, so later tests run in the
    // process's usual zone.
    if (ancien) setenv("TZ", garde.c_str(), 1); else unsetenv("TZ");
    tzset();
    // A month of 13 is not a date and gives an empty text.
    EXPECT_EQ(offres::jourEtMois("2025-13-01"), "");

    // Codes are trimmed and upper-cased, and must be 3 to 20 ASCII letters or digits: "  bienvenue
    // " gives "BIENVENUE", while accents, spaces and hyphens are refused.
    const std::vector<std::pair<std::string, std::optional<std::string>>> codes{
        {"  bienvenue ", "BIENVENUE"}, {"ANNIV2025", "ANNIV2025"}, {"AB", {}}, {std::string(21, 'A'), {}},
        {std::string(20, 'A'), std::string(20, 'A')}, {"ÉTÉ", {}}, {"BON JOUR", {}}, {"BON-JOUR", {}}};
    for (const auto& [tape, attendu] : codes) EXPECT_EQ(offres::codePromo(tape), attendu) << tape;
}

TEST(PageOffres, CartesEtArretRemise) {
    Offres o;
    // of-4 carries only an id and a state, so its card shows what the page does with every missing
    // field. Its 2099 dates are the only future window, which leaves of-2 as the offer expected to
    // show "Programmée".
    o.ouvrir(0, [](Json& etat) {
        etat["offres"] = Json::array(
            {offre("of-1", "Toute la journée", true, Json::array({0, 1, 2, 3, 4, 5, 6})),
             offre("of-2", "Soir de semaine", true, Json::array({4, 0}),
                   {{"debut", "17:00"}, {"fin", "19:00"}, {"au", "2099-03-09"}, {"du", "2099-03-05"},
                    {"plats", Json::array({"p-poulet", "p-poisson"})}, {"categories", Json::array({"c-boissons", "c-plats"})}}),
             offre("of-3", "Arrêtée", false, Json::array({0, 1, 2, 3, 4, 5, 6}), {{"type", "prix"}, {"valeur", 500}}),
             Json{{"id", "of-4"}, {"actif", true}}});
    });
    Testeur& t = o.b.t;
    // of-4 is the last card, so waiting for it waits for the whole list.
    ASSERT_TRUE(o.b.attendreQue([&] { return t.parCle("offre:of-4") != nullptr; }));
    EXPECT_TRUE(t.parTexte("En cours"));
    EXPECT_TRUE(t.parTexte("Programmée"));
    EXPECT_TRUE(t.parTexte("Arrêtée"));
    EXPECT_TRUE(t.parTexte("\u221220 % · tous les jours · 00:00 – 23:59"));
    EXPECT_TRUE(t.parTexte("\u221220 % · lun., ven. · 17:00 – 19:00"));
    // The counts line uses plural forms, and jourEtMois turns "2099-03-05" into "5 mars".
    EXPECT_TRUE(t.parTexte("2 catégories · 2 plats · du 5 mars · au 9 mars"));
    EXPECT_TRUE(t.parTexte("1 catégorie"));
    EXPECT_TRUE(t.parTexte("prix fixe 500 F · tous les jours · 00:00 – 23:59"));
    // An offer without anything shows 0, no days and an empty counts line.
    EXPECT_TRUE(t.parTexte("\u22120 F ·  ·  – "));
    EXPECT_EQ(o.bouton("basculer:of-3")->libelle, "Remettre l’offre");
    EXPECT_EQ(o.bouton("basculer:of-1")->libelle, "Arrêter l’offre");

    // Resuming of-3 sends the whole offer with actif set to true.
    o.taper("basculer:of-3");
    ASSERT_TRUE(o.attendreFin());
    // The toast follows the answer a moment later on a loaded machine.
    EXPECT_TRUE(o.b.attendreQue([&] { return derniereAnnoncePageOffres() == "Offre remise."; })) << derniereAnnoncePageOffres();
    const auto puts = o.requetes("PUT", "/offres/of-3");
    ASSERT_EQ(puts.size(), 1u);
    // The expected body is the seeded offer, active and without its id. Both sides are parsed
    // again as nlohmann::json so that key order does not matter in the comparison.
    Json attendu = offre("of-3", "Arrêtée", true, Json::array({0, 1, 2, 3, 4, 5, 6}), {{"type", "prix"}, {"valeur", 500}});
    attendu.erase("id");
    EXPECT_EQ(nlohmann::json::parse(puts[0].json().dump()), nlohmann::json::parse(attendu.dump()));
    ASSERT_TRUE(o.b.attendreQue([&] { return o.bouton("basculer:of-3") && o.bouton("basculer:of-3")->libelle == "Arrêter l’offre"; }));

    // A refused stop leaves the list as it was.
    o.b.serveur.scripter("PUT", "/v1/patron/etab-essai/offres/of-1", Script::erreur(409, "x", "Offre modifiée ailleurs."));
    o.taper("basculer:of-1");
    ASSERT_TRUE(o.attendreFin());
    EXPECT_TRUE(o.b.attendreQue([&] { return derniereAnnoncePageOffres() == "Offre modifiée ailleurs."; })) << derniereAnnoncePageOffres();
    // The label still reads "stop", so the card kept the state it had before the tap.
    EXPECT_EQ(o.bouton("basculer:of-1")->libelle, "Arrêter l’offre");
}

// An empty list shows its placeholder and still offers the create button.
TEST(PageOffres, ListeVide) {
    Offres o;
    o.ouvrir(0, [](Json& etat) { etat["offres"] = Json::array(); });
    EXPECT_TRUE(o.b.t.parTexte("Aucune offre"));
    EXPECT_TRUE(o.b.t.parCle("nouvelle-offre"));
}

TEST(FicheOffre, VerificationsDansLOrdrePuisEnvoi) {
    Offres o;
    o.ouvrir(0, [](Json& etat) { etat["offres"] = Json::array(); });
    Testeur& t = o.b.t;
    o.taper("nouvelle-offre");
    ASSERT_TRUE(o.b.attendreQue([&] { return t.parCle("categorie:c-plats") != nullptr; }));
    EXPECT_TRUE(t.parTexte("Le meilleur prix pour le client s’applique tout seul, à la commande."));

    // Each step fixes the previous refusal; the next check speaks.
    const auto enregistrer = [&] {
        viderAnnoncesPageOffres();
        o.taper("enregistrer-offre");
        return derniereAnnoncePageOffres();
    };
    EXPECT_EQ(enregistrer(), "Donnez un nom à l’offre.");
    o.saisir("nom", "  Happy hour ");
    EXPECT_EQ(enregistrer(), "Réduction entre 1 et 100 %.");
    // 101 is refused with the same words as an empty value.
    o.saisir("valeur", "101");
    EXPECT_EQ(enregistrer(), "Réduction entre 1 et 100 %.");
    o.saisir("valeur", "100");
    EXPECT_EQ(enregistrer(), "Choisissez au moins un jour.");
    o.taper("jour:4");
    o.taper("jour:0");
    o.taper("jour:2");
    o.taper("jour:2"); // unticked again
    // heureIso refuses "5pm", so the time message appears even though the end time is valid.
    o.saisir("debut", "5pm");
    o.saisir("fin", "19:00");
    EXPECT_EQ(enregistrer(), "Donnez les heures, par exemple 17:00 et 19:00.");
    // "17h" becomes 17:00 and "1730" becomes 17:30, as traced in the routine test.
    o.saisir("debut", "17h");
    o.saisir("fin", "1730");
    EXPECT_EQ(enregistrer(), "Choisissez au moins une catégorie ou un plat de la carte.");
    // A fixed price of 0 is refused with its own words; the typed value stays when the kind changes.
    o.taper("type:prix");
    EXPECT_EQ(t.texteDe(t.parCle("valeur")), "100");
    o.saisir("valeur", "0");
    EXPECT_EQ(enregistrer(), "Donnez le prix pendant l’offre.");
    o.saisir("valeur", "1500");
    // None of the refused taps reached the server.
    EXPECT_TRUE(o.requetes("POST", "/offres").empty());

    // Dishes only, through the picker.
    o.taper("choisir-plats");
    ASSERT_TRUE(o.b.attendreQue([&] { return t.parCle("plat:p-sodabi") != nullptr; }));
    o.taper("plat:p-sodabi");
    o.taper("plat:p-poulet");
    // The keep button counts the picks, here two dishes.
    EXPECT_EQ(o.bouton("garder-plats")->libelle, "Garder 2 plats");
    o.taper("garder-plats");
    ASSERT_TRUE(o.b.attendreQue([&] { return o.bouton("choisir-plats") && o.bouton("choisir-plats")->libelle == "2 plats choisis · changer"; }));

    // The request holds the button: a second tap sends nothing.
    o.b.serveur.scripter("POST", "/v1/patron/etab-essai/offres",
                         Script::json(201, Json{{"id", "of-9"}}).retarderTete(300ms).seulement(1));
    o.taper("enregistrer-offre");
    // While saving, the button has no tap handler.
    EXPECT_FALSE(o.bouton("enregistrer-offre")->onTap);
    t.taper(t.parCle("enregistrer-offre"));
    ASSERT_TRUE(o.b.attendreQue([&] { return !t.parCle("enregistrer-offre"); }));
    EXPECT_EQ(derniereAnnoncePageOffres(), "Offre enregistrée.");
    const auto envois = o.requetes("POST", "/offres");
    ASSERT_EQ(envois.size(), 1u);
    // The name is trimmed, categories stay empty because only dishes were picked, and du and au
    // are null with no dates set.
    EXPECT_EQ(envois[0].json().dump(), Json({{"nom", "Happy hour"},
                                             {"type", "prix"},
                                             {"valeur", 1500},
                                             {"jours", Json::array({0, 4})},
                                             {"debut", "17:00"},
                                             {"fin", "17:30"},
                                             {"categories", Json::array()},
                                             {"plats", Json::array({"p-sodabi", "p-poulet"})},
                                             {"du", nullptr},
                                             {"au", nullptr}})
                                           .dump());
}

// The menu's read fails: the categories say so with "Réessayer" instead of loading for ever.
TEST(FicheOffre, LaCarteIllisibleSeReessaie) {
    Offres o;
    o.ouvrir(0, [](Json& etat) { etat["offres"] = Json::array(); });
    Testeur& t = o.b.t;
    // Only the first categories read fails, so the retry gets the normal menu.
    o.b.serveur.scripter("GET", "/v1/patron/etab-essai/categories", Script::erreur(500, "panne", "Panne du serveur.").seulement(1));
    o.taper("nouvelle-offre");
    // Pumps inside the condition, because the error reaches the screen through the event loop
    // after the reply.
    ASSERT_TRUE(o.b.attendreQue([&] {
        t.pomper();
        return t.parTexte("Panne du serveur.") != nullptr;
    }));
    EXPECT_FALSE(t.parTexte("Chargement de la carte…"));
    o.taper("reessayer");
    ASSERT_TRUE(o.b.attendreQue([&] {
        t.pomper();
        return t.parCle("categorie:c-plats") != nullptr;
    }));
}

TEST(FicheOffre, DatesEtPlatsRetires) {
    Offres o;
    o.ouvrir(0, [](Json& etat) { etat["offres"] = Json::array(); });
    Testeur& t = o.b.t;
    o.taper("nouvelle-offre");
    ASSERT_TRUE(o.b.attendreQue([&] { return t.parCle("categorie:c-plats") != nullptr; }));
    o.saisir("nom", "Soir");
    o.saisir("valeur", "10");
    o.taper("jour:1");
    o.saisir("debut", "22:00");
    o.saisir("fin", "02:00");
    o.taper("categorie:c-boissons");
    EXPECT_TRUE(t.parTexte("Sans date : valable tout le temps."));

    // Dishes chosen, then all unticked: "Aucun plat précis" empties the form's set.
    o.taper("choisir-plats");
    o.taper("plat:p-eau");
    o.taper("garder-plats");
    ASSERT_TRUE(o.b.attendreQue([&] { return o.bouton("choisir-plats")->libelle == "1 plat choisi · changer"; }));
    o.taper("choisir-plats");
    o.taper("plat:p-eau");
    EXPECT_EQ(o.bouton("garder-plats")->libelle, "Aucun plat précis");
    o.taper("garder-plats");
    ASSERT_TRUE(o.b.attendreQue([&] { return o.bouton("choisir-plats")->libelle == "Choisir des plats"; }));

    // An end date before the start date is refused; the same day passes.
    const auto choisir = [&](const std::string& champ, const std::string& jour) {
        const std::string titre = champ == "valide-du" ? "À partir de quel jour ?" : "Jusqu’à quel jour ?";
        o.taper(champ);
        ASSERT_TRUE(o.b.attendreQue([&] { return t.parTexte(titre) != nullptr; })) << titre;
        t.routes().back()->fermer(std::any(std::string(jour)));
        t.pomper();
        ASSERT_TRUE(o.b.attendreQue([&] { return t.parTexte(titre) == nullptr; }));
    };
    choisir("valide-du", "2025-03-10");
    choisir("valide-au", "2025-03-09");
    // The button that removes the dates appears once a date is set.
    EXPECT_TRUE(t.parCle("enlever-dates"));
    o.taper("enregistrer-offre");
    EXPECT_EQ(derniereAnnoncePageOffres(), "La date de fin est avant la date de début.");
    EXPECT_TRUE(o.requetes("POST", "/offres").empty());
    // An end date equal to the start date passes.
    choisir("valide-au", "2025-03-10");
    o.taper("enregistrer-offre");
    ASSERT_TRUE(o.b.attendreQue([&] { return !t.parCle("enregistrer-offre"); }));
    const auto envois = o.requetes("POST", "/offres");
    ASSERT_EQ(envois.size(), 1u);
    const Json corps = envois[0].json();
    EXPECT_EQ(corps["debut"], "22:00");
    EXPECT_EQ(corps["fin"], "02:00");
    EXPECT_EQ(corps["du"], "2025-03-10");
    EXPECT_EQ(corps["au"], "2025-03-10");
    EXPECT_EQ(corps["plats"], Json::array());
    EXPECT_EQ(corps["categories"], Json::array({"c-boissons"}));
    // The new offer is in the list the page reads again.
    ASSERT_TRUE(o.b.attendreQue([&] { return t.parTexte("Soir") != nullptr; }));
}

TEST(CodesPromo, CreationAccepteeALaCaisse) {
    Offres o;
    o.ouvrir(1);
    Testeur& t = o.b.t;
    // The seeded code, without a use count, shows 0 uses and its note.
    ASSERT_TRUE(o.b.attendreQue([&] { return t.parTexte("BIENVENUE") != nullptr; }));
    EXPECT_TRUE(t.parTexte("\u221210 % · utilisé 0 fois"));
    EXPECT_TRUE(t.parTexte("Offert à la première visite"));

    o.taper("nouveau-code");
    ASSERT_TRUE(o.b.attendreQue([&] { return t.parCle("enregistrer-code") != nullptr; }));
    // The code is checked before the value. " anniv " passes once trimmed and upper-cased, so its
    // refusal comes from the still-empty value.
    const std::vector<std::pair<std::string, std::string>> refus{
        {"AB", "Le code : 3 à 20 lettres ou chiffres, sans espace ni accent."},
        {"ÉTÉ2025", "Le code : 3 à 20 lettres ou chiffres, sans espace ni accent."},
        {"BON JOUR", "Le code : 3 à 20 lettres ou chiffres, sans espace ni accent."},
        {std::string(21, 'A'), "Le code : 3 à 20 lettres ou chiffres, sans espace ni accent."},
        {" anniv ", "Réduction entre 1 et 100 %."}};
    for (const auto& [code, message] : refus) {
        o.saisir("code", code);
        o.taper("enregistrer-code");
        EXPECT_EQ(derniereAnnoncePageOffres(), message) << code;
    }
    o.saisir("valeur", "101");
    o.taper("enregistrer-code");
    EXPECT_EQ(derniereAnnoncePageOffres(), "Réduction entre 1 et 100 %.");
    // In the amount kind a value of 0 has its own message rather than the range message used for
    // percentages.
    o.taper("type:montant");
    o.saisir("valeur", "0");
    o.taper("enregistrer-code");
    EXPECT_EQ(derniereAnnoncePageOffres(), "Donnez le montant de la réduction.");
    EXPECT_TRUE(o.requetes("POST", "/codes-promo").empty());

    o.saisir("valeur", "500");
    o.saisir("note", "  Pour les anniversaires ");
    o.taper("enregistrer-code");
    ASSERT_TRUE(o.b.attendreQue([&] { return !t.parCle("enregistrer-code"); }));
    EXPECT_EQ(derniereAnnoncePageOffres(), "Code ANNIV enregistré.");
    const auto envois = o.requetes("POST", "/codes-promo");
    ASSERT_EQ(envois.size(), 1u);
    EXPECT_EQ(envois[0].json().dump(), Json({{"code", "ANNIV"},
                                             {"type", "montant"},
                                             {"valeur", 500},
                                             {"du", nullptr},
                                             {"au", nullptr},
                                             {"utilisations_max", nullptr},
                                             {"note", "Pour les anniversaires"}})
                                           .dump());
    ASSERT_TRUE(o.b.attendreQue([&] { return t.parTexte("\u2212500 F · utilisé 0 fois") != nullptr; }));

    // The register's check reads the same list: the new code is accepted, and refused once stopped.
    const essai::Etablissement::Demandeur caisse{"m-awa", "caisse"};
    const auto verifier = [&] { return o.b.serveur.lieu().lire("/equipe/codes-promo/ANNIV", caisse); };
    ASSERT_TRUE(verifier());
    EXPECT_EQ((*verifier())["type"], "montant");
    // The id is the one the server gave, read back from the register's answer.
    const std::string id = (*verifier())["id"].get<std::string>();
    o.taper("basculer-code:" + id);
    ASSERT_TRUE(o.attendreFin());
    EXPECT_EQ(derniereAnnoncePageOffres(), "Code arrêté.");
    // Stopping a code sends only the new state, unlike an offer, which is sent whole.
    EXPECT_EQ(o.requetes("PATCH", "/codes-promo/" + id)[0].json(), (Json{{"actif", false}}));
    EXPECT_FALSE(verifier());
    ASSERT_TRUE(o.b.attendreQue([&] { return o.bouton("basculer-code:" + id)->libelle == "Remettre le code"; }));
}

TEST(CodesPromo, LimiteEtDateDeFin) {
    Offres o;
    // ETE is stopped and its end date is past; NOEL is active with no limit.
    o.ouvrir(1, [](Json& etat) {
        etat["codes_promo"] = Json::array(
            {{{"id", "cp-1"}, {"code", "ETE"}, {"type", "pourcentage"}, {"valeur", 15}, {"du", nullptr}, {"au", "2025-03-05"},
              {"utilisations_max", 50}, {"utilise", 12}, {"note", ""}, {"actif", false}},
             {{"id", "cp-2"}, {"code", "NOEL"}, {"type", "pourcentage"}, {"valeur", 5}, {"du", "2025-03-01"}, {"au", nullptr},
              {"utilisations_max", nullptr}, {"utilise", 3}, {"note", ""}, {"actif", true}}});
    });
    Testeur& t = o.b.t;
    // A limited code shows its uses out of its limit and its end date as day and month.
    EXPECT_TRUE(t.parTexte("\u221215 % · utilisé 12 fois sur 50 · jusqu’au 5 mars"));
    EXPECT_TRUE(t.parTexte("\u22125 % · utilisé 3 fois"));
    EXPECT_TRUE(t.parTexte("Arrêté"));
    // A code past its end date or used up is unknown at the register.
    const essai::Etablissement::Demandeur caisse{"m-awa", "caisse"};
    // ETE is refused at the register and NOEL is accepted.
    EXPECT_FALSE(o.b.serveur.lieu().lire("/equipe/codes-promo/ETE", caisse));
    ASSERT_TRUE(o.b.serveur.lieu().lire("/equipe/codes-promo/NOEL", caisse));

    // A typed 0 uses is sent as 0.
    o.taper("nouveau-code");
    ASSERT_TRUE(o.b.attendreQue([&] { return t.parCle("enregistrer-code") != nullptr; }));
    // "zero" has four letters, so it passes the code check once upper-cased.
    o.saisir("code", "zero");
    o.saisir("valeur", "10");
    o.saisir("utilisations", "0");
    o.taper("enregistrer-code");
    ASSERT_TRUE(o.attendreFin());
    EXPECT_EQ(o.requetes("POST", "/codes-promo").at(0).json()["utilisations_max"], 0);
}

TEST(PlatDuJour, ChoisirEnleverEtJourDuBenin) {
    Offres o;
    o.ouvrir(2, [](Json& etat) {
        // Yesterday's date on p-sodabi and today's date on p-eau; the other dishes keep whatever
        // the seed gives them.
        for (Json& c : etat["carte"]["categories"])
            for (Json& p : c["plats"]) {
                if (p["id"] == "p-sodabi") p["du_jour_le"] = jourBenin(-1);
                if (p["id"] == "p-eau") p["du_jour_le"] = jourBenin();
            }
    });
    Testeur& t = o.b.t;
    EXPECT_TRUE(t.parTexte("Le plat du jour passe en tête du menu des clients, avec son étiquette, jusqu’à ce soir."));
    // Yesterday's dish is no longer the dish of the day.
    EXPECT_TRUE(t.parCle("choisir:p-sodabi"));
    EXPECT_TRUE(t.parCle("partager:p-eau"));
    EXPECT_TRUE(t.parCle("enlever:p-eau"));
    // Only p-eau carries the dish-of-the-day badge.
    EXPECT_EQ(t.tousParType<patron::BadgePatron>().size(), 1u);

    o.taper("choisir:p-poulet");
    ASSERT_TRUE(o.attendreFin());
    EXPECT_EQ(derniereAnnoncePageOffres(), "Poulet braisé est le plat du jour.");
    // Choosing a dish sends only its id.
    EXPECT_EQ(o.requetes("POST", "/plat-du-jour").at(0).json(), (Json{{"plat", "p-poulet"}}));
    ASSERT_TRUE(o.b.attendreQue([&] { return t.parCle("enlever:p-poulet") != nullptr; }));

    o.taper("enlever:p-poulet");
    ASSERT_TRUE(o.attendreFin());
    EXPECT_EQ(derniereAnnoncePageOffres(), "Poulet braisé n’est plus le plat du jour.");
    // Removing sends to the same route, with the date set to null; it is the second POST recorded.
    EXPECT_EQ(o.requetes("POST", "/plat-du-jour").at(1).json().dump(), Json({{"plat", "p-poulet"}, {"date", nullptr}}).dump());
    ASSERT_TRUE(o.b.attendreQue([&] { return t.parCle("choisir:p-poulet") != nullptr; }));
    // After removal no dish carries the badge.
    EXPECT_TRUE(t.tousParType<patron::BadgePatron>().empty());
}

TEST(PlatDuJour, CategoriesSansPlats) {
    Offres o;
    o.ouvrir(2, [](Json& etat) {
        // Every category keeps its name but has no dishes.
        for (Json& c : etat["carte"]["categories"]) c["plats"] = Json::array();
    });
    EXPECT_TRUE(o.b.t.parTexte("Le plat du jour passe en tête du menu des clients, avec son étiquette, jusqu’à ce soir."));
    // With no dishes there is no dish card, though the explanation is still shown.
    EXPECT_FALSE(o.b.t.parType<patron::CartePatron>());
}
