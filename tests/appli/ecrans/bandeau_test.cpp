// The offline banner: its texts (online with a queue, offline on a relay-box venue or elsewhere, with
// and without waiting operations, the device's date wrong), the room it takes, and its box at every
// ratio.
#include "entete_essai.h"

#include "commun/horloge_essai.h"
#include "ecrans/commun/bandeau.h"
#include "noyau/erreur_api.h"
#include "serveur/certificats.h"
#include "ui/texte.h"

#include "moteur/elements/flex.h"

using namespace essai_entete;

namespace {

std::string platBandeau(bool enLigne, int64_t n, bool relais) {
    const auto t = Bandeau::texte(enLigne, n, relais);
    return t ? t->first + t->second : "";
}

PtrElement pageAvecBandeau() {
    return cree<Colonne>(
        Enfants{cree<Bandeau>(), cree<BoiteTaillee>(std::nullopt, 10.0, nullptr, Cle("sous"))});
}

} // namespace

TEST(BandeauTexte, WhatTheStaffIsTold) {
    const std::string relaisDebut =
        "Le boîtier ne répond pas. Vérifiez que cet appareil est sur le Wi-Fi du "
        "restaurant et que le boîtier est branché. Les commandes sont gardées ici";
    const std::string horsDebut = "Hors ligne. Les commandes et encaissements sont gardés sur cet appareil";
    const std::string horsFin = " et partiront au retour du réseau. Les actions à code attendent le réseau.";
    struct Cas {
        bool enLigne;
        int64_t n;
        bool relais;
        std::string attendu;
    };
    const Cas cas[] = {
        {true, 0, false, ""},
        {true, 0, true, ""},
        {true, 1, false, "Envoi en cours. 1 action à envoyer."},
        {true, 3, true, "Envoi en cours. 3 actions à envoyer."},
        {false, 0, true, relaisDebut + " et partiront à son retour."},
        {false, 4, true, relaisDebut + " (4 en attente) et partiront à son retour."},
        {false, 0, false, horsDebut + horsFin},
        {false, 2, false, horsDebut + " (2 en attente)" + horsFin},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(platBandeau(c.enLigne, c.n, c.relais), c.attendu) << c.enLigne << " " << c.n << " " << c.relais;
    EXPECT_EQ(Bandeau::texte(false, 2, false)->first, "Hors ligne.");
}

TEST(Bandeau, TakesNoRoomOnlineWithNothingQueued) {
    Ecran e;
    e.monter([](Contexte&) { return pageAvecBandeau(); });
    e.pret();
    e.enLigne(true);
    ASSERT_TRUE(e.attendreQue([&] { return e.t.rectDe(e.t.parCle("sous")).haut() == 0; }));
    EXPECT_EQ(e.t.rectDe(e.t.parType<Bandeau>()).hauteur, 0);
}

// Margin 16 / 12 / 16 / 0, a 2-px ink border, fill 0xFFFFF1C2, the text after a 16-px icon and a
// 10-px gap, 12 and 10 px inside the border.
TEST(Bandeau, OfflineBoxAtEveryRatio) {
    for (const double r : essai_kit::ratios) {
        SCOPED_TRACE(r);
        Ecran e({800, 600}, r);
        e.monter([](Contexte&) { return pageAvecBandeau(); });
        e.pret("caisse", false, true);
        e.enLigne(false);
        const std::string attendu = platBandeau(false, 0, true);
        Noeud* texte = nullptr;
        ASSERT_TRUE(e.attendreQue([&] { return (texte = e.t.parTexte(attendu)) != nullptr; }));
        const Rect b = e.t.rectDe(e.t.parType<Bandeau>());
        const Rect s = e.t.rectDe(e.t.parCle("sous"));
        const Rect x = e.t.rectDe(texte);
        EXPECT_EQ(s.haut(), b.bas());
        // The border on whole device pixels: 2.5 device pixels become 2 at r = 1.25.
        const double bordure = std::floor(2 * r) / r;
        EXPECT_NEAR(x.gauche(), 16 + bordure + 12 + 16 + 10, 1e-9);
        EXPECT_NEAR(x.droite(), 800 - 16 - bordure - 12, 1.0);
        EXPECT_NEAR(b.hauteur, 12 + 2 * bordure + 20 + x.hauteur, 1.0);
        // The ink border on the left edge and the fill inside it, at mid-height.
        const int y = essai_kit::px(12 + (b.hauteur - 12) / 2, r);
        EXPECT_TRUE(essai_kit::proche(e.t.pixel(essai_kit::px(16, r), y), QColor(0x10, 0x20, 0x4F), 2));
        EXPECT_TRUE(essai_kit::proche(e.t.pixel(essai_kit::px(16 + 2, r), y), QColor(0xFF, 0xF1, 0xC2), 2));
        EXPECT_TRUE(essai_kit::blanc(e.t.pixel(essai_kit::px(16, r) - 1, y)) ||
                    e.t.pixel(essai_kit::px(16, r) - 1, y).alpha() == 0);
        EXPECT_TRUE(e.t.erreurs.empty());
    }
}

TEST(Bandeau, CountsTheQueuedOperations) {
    Ecran e;
    e.monter([](Contexte&) { return pageAvecBandeau(); });
    e.pret();
    e.enLigne(false);
    auto base = e.conteneur.lire(baseProvider);
    essai::attendre(base->mettreEnFile("op1", "commande.envoyer", "{}"));
    essai::attendre(base->mettreEnFile("op2", "commande.envoyer", "{}"));
    EXPECT_TRUE(e.attendreQue([&] { return e.t.parTexte(platBandeau(false, 2, false)) != nullptr; }));
    e.enLigne(true);
    EXPECT_TRUE(
        e.attendreQue([&] { return e.t.parTexte("Envoi en cours. 2 actions à envoyer.") != nullptr; }));
}

// The device's date wrong comes before anything the network says, with or without a relay box.
TEST(BandeauTexte, DateFausse) {
    const std::string debut = "La date ou l’heure de cet appareil est fausse. Corrigez-la dans les réglages de "
                              "l’appareil. Les commandes et encaissements sont gardés ici";
    const std::string fin = " et partiront dès qu’elle sera juste.";
    EXPECT_EQ(Bandeau::texte(true, 0, false, true)->first, "La date ou l’heure de cet appareil est fausse.");
    const auto plat = [](bool enLigne, int64_t n, bool relais) {
        const auto t = Bandeau::texte(enLigne, n, relais, true);
        return t ? t->first + t->second : "";
    };
    EXPECT_EQ(plat(true, 0, false), debut + fin);
    EXPECT_EQ(plat(true, 3, false), debut + " (3 en attente)" + fin);
    EXPECT_EQ(plat(false, 1, true), debut + " (1 en attente)" + fin);
}

// A device whose clock is behind sees the server's certificate as not valid yet: the banner tells
// it, not "offline", and goes once the server answers with the date right.
TEST(Bandeau, DateFausseNonHorsLigne) {
    Ecran e;
    e.monter([](Contexte&) { return pageAvecBandeau(); });
    e.pret();
    auto api = e.conteneur.lire(apiProvider);
    e.serveur.presenterCertificat(essai::Cote::Serveur, essai::certificats().serveurDeDemain);
    EXPECT_THROW(essai::attendre(api->lire("/equipe/membres")), ErreurApi);
    const std::string attendu = "La date ou l’heure de cet appareil est fausse. Corrigez-la dans les réglages "
                                "de l’appareil. Les commandes et encaissements sont gardés ici et partiront "
                                "dès qu’elle sera juste.";
    EXPECT_TRUE(e.attendreQue([&] { return e.t.parTexte(attendu) != nullptr; }));
    EXPECT_EQ(e.t.parTexte(platBandeau(false, 0, false)), nullptr);

    e.serveur.presenterCertificat(essai::Cote::Serveur, essai::certificats().serveur);
    essai::attendre(api->lire("/equipe/membres"));
    EXPECT_TRUE(e.attendreQue([&] { return e.t.rectDe(e.t.parType<Bandeau>()).hauteur == 0; }));
}

// The clock a day behind, then set right, on a venue that works through its relay box: the banner
// tells the date while it is wrong, whatever the box answers, and goes within 30 s of the date set
// right, though the server never answers and no request is made meanwhile.
TEST(Bandeau, DateCorrigeeLeBandeauTombeAussiParLeBoitier) {
    Ecran e;
    e.monter([](Contexte&) { return pageAvecBandeau(); });
    e.pret("caisse", false, true);
    const auto maintenant = std::chrono::system_clock::now(); // the TLS library's time
    essai::HorlogeA horloge(maintenant);                      // the device's, as the application reads it
    auto api = e.conteneur.lire(apiProvider);
    api->poserBoitier(e.serveur.boitier());
    e.serveur.presenterCertificat(essai::Cote::Serveur, essai::certificats().serveurDeDemain);
    e.serveur.arreter(essai::Cote::Relais);
    EXPECT_THROW(essai::attendre(api->lire("/equipe/membres")), ErreurApi);
    e.serveur.demarrer(essai::Cote::Relais);
    EXPECT_TRUE(essai::attendre(api->lire("/equipe/membres")).is_array());
    const std::string attendu = "La date ou l’heure de cet appareil est fausse. Corrigez-la dans les réglages "
                                "de l’appareil. Les commandes et encaissements sont gardés ici et partiront "
                                "dès qu’elle sera juste.";
    const auto dateFausse = [&] { return e.t.parTexte(attendu) != nullptr; };
    EXPECT_TRUE(e.attendreQue(dateFausse));
    e.t.avancer(std::chrono::seconds(140));
    EXPECT_TRUE(dateFausse());

    // Set right 140 s after the flag rose: the look at 150 s takes the banner away, well before a
    // look every 45 or 60 s would (at 180 s).
    horloge.regler(maintenant + std::chrono::hours(48));
    e.t.avancer(std::chrono::seconds(31));
    EXPECT_TRUE(e.attendreQue([&] { return e.t.rectDe(e.t.parType<Bandeau>()).hauteur == 0; }));
}
