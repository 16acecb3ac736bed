// A device whose clock is wrong, end to end: the `pilote-appareil` process runs with its clock moved
// by libfaketime (read from a file at every call, so that the test moves it while the device runs)
// against the fake venue, whose clock is right. While the date is wrong the device must say so
// everywhere (the flag, the banner, a sign-in, the owner's sign-in, a read), keep what the staff do,
// and send nothing; once the clock is set right it must come back on its own, without a restart: the
// flag gone within a minute, its queue sent in order and once, sign-in and the owner's sign-in working.
#include "commun/attendre.h"
#include "noyau/textes.h"
#include "serveur/certificats.h"
#include "serveur/serveur_factice.h"
#include "service/appareil_pilote.h"
#include "service/pilote_essai.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#ifndef BRASTO_PILOTE
#error "BRASTO_PILOTE is set by the build"
#endif
#ifndef BRASTO_FAKETIME
#error "BRASTO_FAKETIME is set by the build"
#endif

namespace {

using essai::Cote;
using service::AppareilPilote;

// One row: how the clock is wrong (as libfaketime reads it), whether the device starts with it or
// sees it jump while it runs, and whether the venue has a relay box (cut while the date is wrong, so
// that every call meets the server's certificate).
struct Ligne {
    const char* nom;
    const char* decalage;
    bool auDemarrage;
    bool boitier;
};

std::string nomDe(const testing::TestParamInfo<Ligne>& info) {
    return info.param.nom;
}

// Runs the event loop until `condition` holds or `limite` passes, looking every `pas`: each look at
// the device is a command it answers.
bool attendreQue(const std::function<bool()>& condition, std::chrono::milliseconds limite,
                 std::chrono::milliseconds pas = std::chrono::milliseconds(0)) {
    QDeadlineTimer prochain(0);
    return essai::attendreQue(
        [&] {
            if (!prochain.hasExpired()) return false;
            prochain.setRemainingTime(pas);
            return condition();
        },
        static_cast<int>(limite.count()));
}

constexpr std::chrono::milliseconds kSondage(250);

// An action kept on the device: queued at once, or refused for the date and queued.
bool gardee(const Json& reponse) {
    return reponse.value("resultat", "") == "en_file" || reponse.value("code", "") == "horloge";
}

class HorlogeDeLAppareil : public testing::TestWithParam<Ligne> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dossier.isValid());
        m_serveur.semerEquipe();
        if (GetParam().boitier) m_serveur.nommerBoitier();
        m_serveur.ajouterCodeLiaison("700001", "telephone");
        m_horloge = m_dossier.filePath("horloge");
        reglerHorloge("+0");
        const QString autorite = m_dossier.filePath("autorite.pem");
        QFile pem(autorite);
        ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
        pem.write(essai::certificats().autorite.toPem());
        pem.close();

        AppareilPilote::Reglages r{"telephone", "telephone", "700001", "", "", m_dossier.filePath("telephone"), {}};
        const QByteArray asan = qgetenv("ASAN_OPTIONS");
        r.environnement = {{"LD_PRELOAD", BRASTO_FAKETIME},
                           {"FAKETIME_TIMESTAMP_FILE", m_horloge},
                           {"FAKETIME_NO_CACHE", "1"},
                           {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
                           // The clock library comes before the address checker's runtime.
                           {"ASAN_OPTIONS", QString::fromLatin1(asan + (asan.isEmpty() ? "" : ":")) +
                                                "verify_asan_link_order=0"}};
        m_appareil = std::make_unique<AppareilPilote>(r, BRASTO_PILOTE, m_serveur.url(), autorite);
        m_appareil->surErreur = [](const std::string& ligne) { ADD_FAILURE() << "appareil : " << ligne; };
        m_appareil->surEvenement = [](const Json& e) {
            if (e.value("evenement", "") == "refus") ADD_FAILURE() << "refus rejoué : " << e.dump();
        };
        m_appareil->lancer();
        ASSERT_TRUE(attendreQue([this] { return m_appareil->pret(); }, std::chrono::seconds(90)))
            << "l’appareil ne s’est pas lié";
        // A member signs in while the clock is right: the sign-in list is kept on the device.
        const Json connexion = demander({{"faire", "connecter"}, {"membre", "m-koffi"}, {"pin", "2345"}});
        ASSERT_EQ(connexion.value("ok", false), true) << connexion.dump();
    }

    void reglerHorloge(const char* decalage) {
        QFile fichier(m_horloge);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fichier.write(QByteArray(decalage) + "\n");
    }

    // Sends one command and waits for its answer.
    Json demander(Json commande) { return service::demander(*m_appareil, std::move(commande)); }
    Json etat() { return demander({{"faire", "etat"}}); }
    Json connecterPatron() {
        return demander({{"faire", "connecter_patron"},
                         {"telephone", "+229 97 00 00 00"},
                         {"mot_de_passe", "chez-essai"}});
    }

    Json commander(const std::string& id) { return demander(service::commandeAuComptoir(id)); }

    // The venue's orders of this test, in the order it applied them.
    std::vector<std::string> commandesRecues() {
        std::vector<std::string> ids;
        for (const Json& c : m_serveur.lieu().etat()["commandes"]) {
            const std::string id = c.value("id", "");
            if (id.rfind("c-h", 0) == 0) ids.push_back(id);
        }
        return ids;
    }

    QTemporaryDir m_dossier;
    essai::ServeurFactice m_serveur;
    QString m_horloge;
    std::unique_ptr<AppareilPilote> m_appareil;
};

TEST_P(HorlogeDeLAppareil, LaDateFausseEstDiteEtLAppareilRepartQuandElleEstJuste) {
    const Ligne& ligne = GetParam();
    if (ligne.boitier) {
        ASSERT_EQ(etat().value("boitier", false), true) << "l’appareil devrait passer par le boîtier";
        m_serveur.arreter(Cote::Relais);
    }
    // No connection made while the clock was right is left open: the next call meets the
    // certificate, as it does once such a connection is gone.
    m_serveur.arreter(Cote::Serveur);
    m_serveur.demarrer(Cote::Serveur);

    reglerHorloge(ligne.decalage);
    if (ligne.auDemarrage) {
        m_appareil->tuer();
        m_appareil->lancer();
        ASSERT_TRUE(attendreQue([this] { return etat().value("etat", "") == "pret"; }, std::chrono::seconds(60), kSondage))
            << "l’appareil ne démarre pas sur sa configuration gardée";
    }
    const int lancements = m_appareil->lancements();

    // What the staff do is kept, and nothing goes.
    const Json premiere = commander("c-h1");
    EXPECT_TRUE(gardee(premiere)) << premiere.dump();
    ASSERT_TRUE(attendreQue([this] { return etat().value("horloge_fausse", false); }, std::chrono::seconds(40), kSondage))
        << "le drapeau de la date ne se lève pas : " << etat().dump();
    const Json connexion = demander({{"faire", "connecter"}, {"membre", "m-koffi"}, {"pin", "2345"}});
    EXPECT_EQ(connexion.value("ok", true), false);
    EXPECT_EQ(connexion.value("message", ""), textes::horlogeFausse) << connexion.dump();
    const Json patron = connecterPatron();
    EXPECT_EQ(patron.value("ok", true), false);
    EXPECT_EQ(patron.value("message", ""), textes::horlogeFausseConnexion) << patron.dump();
    const Json lecture = demander({{"faire", "lire"}, {"chemin", "/appareils/configuration"}});
    EXPECT_EQ(lecture.value("code", ""), "horloge") << lecture.dump();
    const Json seconde = commander("c-h2");
    EXPECT_TRUE(gardee(seconde)) << seconde.dump();
    const Json faux = etat();
    EXPECT_EQ(faux.value("horloge_fausse", false), true) << faux.dump();
    EXPECT_EQ(faux.value("bandeau", ""), "La date ou l’heure de cet appareil est fausse.") << faux.dump();
    EXPECT_EQ(faux.value("file", -1), 2) << faux.dump();
    EXPECT_TRUE(commandesRecues().empty());

    // The clock set right: back on its own, with the same process.
    reglerHorloge("+0");
    const auto juste = std::chrono::steady_clock::now();
    Json dernier;
    const bool revenu = attendreQue(
        [&] {
            dernier = etat();
            return !dernier.value("horloge_fausse", true) && dernier.value("file", -1) == 0 &&
                   commandesRecues().size() >= 2;
        },
        std::chrono::seconds(60), kSondage);
    EXPECT_TRUE(revenu) << "une minute après l’heure juste : " << dernier.dump();
    std::cout << "Revenu en "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - juste).count()
              << " s\n";
    EXPECT_EQ(commandesRecues(), (std::vector<std::string>{"c-h1", "c-h2"}));
    EXPECT_EQ(dernier.value("bandeau", "?"), "") << dernier.dump();
    const Json reconnexion = demander({{"faire", "connecter"}, {"membre", "m-koffi"}, {"pin", "2345"}});
    EXPECT_EQ(reconnexion.value("ok", false), true) << reconnexion.dump();
    const Json patronRevenu = connecterPatron();
    EXPECT_EQ(patronRevenu.value("ok", false), true) << patronRevenu.dump();
    const Json troisieme = commander("c-h3");
    EXPECT_EQ(troisieme.value("resultat", ""), "acceptee") << troisieme.dump();
    EXPECT_EQ(commandesRecues(), (std::vector<std::string>{"c-h1", "c-h2", "c-h3"}));
    EXPECT_EQ(m_appareil->lancements(), lancements) << "l’appareil a redémarré";
}

// The battery flat (a factory date), a clock a day behind (the venue's authority is not valid yet),
// a clock a month ahead (the server's certificate and its authority both expired).
INSTANTIATE_TEST_SUITE_P(
    Horloges, HorlogeDeLAppareil,
    testing::Values(Ligne{"VeilleAuDemarrage", "-1d", true, false}, Ligne{"VeilleEnMarche", "-1d", false, false},
                    Ligne{"VeilleAuDemarrageAvecBoitier", "-1d", true, true},
                    Ligne{"VeilleEnMarcheAvecBoitier", "-1d", false, true},
                    Ligne{"UsineAuDemarrage", "@2000-01-01 00:00:00", true, false},
                    Ligne{"UsineEnMarche", "@2000-01-01 00:00:00", false, false},
                    Ligne{"UsineAuDemarrageAvecBoitier", "@2000-01-01 00:00:00", true, true},
                    Ligne{"UsineEnMarcheAvecBoitier", "@2000-01-01 00:00:00", false, true},
                    Ligne{"MoisDAvanceAuDemarrage", "+31d", true, false},
                    Ligne{"MoisDAvanceEnMarche", "+31d", false, false},
                    Ligne{"MoisDAvanceAuDemarrageAvecBoitier", "+31d", true, true},
                    Ligne{"MoisDAvanceEnMarcheAvecBoitier", "+31d", false, true}),
    nomDe);

} // namespace
