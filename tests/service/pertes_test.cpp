// Local data lost while the pairing stays, end to end: the `pilote-appareil` process, with orders
// applied and more queued offline, is killed; its database is deleted or overwritten; the next start
// is ended by the process itself at a marked step (BRASTO_ARRET_ETAPE), as a kill would end it there.
// The start after it, network up, must tell the loss once, and the device's numbers must go on above
// all it gave: the venue never holds two operations of the device under one number.
#include "commun/attendre.h"
#include "etat/appli_notifier.h"
#include "noyau/seq_coffre.h"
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
#include <set>
#include <string>

#ifndef BRASTO_PILOTE
#error "BRASTO_PILOTE is set by the build"
#endif

namespace {

using essai::Cote;
using service::AppareilPilote;

// One row: how the data are lost, and the step of the next start at which its process ends.
struct Ligne {
    const char* nom;
    bool ecrasee; // overwritten (set aside at the next opening), else deleted
    const char* etape;
};

std::string nomDe(const testing::TestParamInfo<Ligne>& info) {
    return info.param.nom;
}

bool attendreQue(const std::function<bool()>& condition, std::chrono::milliseconds limite) {
    return essai::attendreQue(condition, static_cast<int>(limite.count()));
}

class PerteDeLaBase : public testing::TestWithParam<Ligne> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dossier.isValid());
        m_serveur.semerEquipe();
        m_serveur.ajouterCodeLiaison("700002", "telephone");
        m_autorite = m_dossier.filePath("autorite.pem");
        QFile pem(m_autorite);
        ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
        pem.write(essai::certificats().autorite.toPem());
        pem.close();
        m_reglages = {"telephone", "telephone", "700002", "m-koffi", "2345", m_dossier.filePath("telephone"),
                      {}};
        m_appareil = pilote(m_reglages);
        m_appareil->lancer();
        ASSERT_TRUE(attendreQue([this] { return m_appareil->pret(); }, std::chrono::seconds(90)))
            << "l’appareil ne s’est pas lié";
    }

    std::unique_ptr<AppareilPilote> pilote(const AppareilPilote::Reglages& r) {
        auto appareil = std::make_unique<AppareilPilote>(r, BRASTO_PILOTE, m_serveur.url(), m_autorite);
        appareil->surErreur = [](const std::string& ligne) { ADD_FAILURE() << "appareil : " << ligne; };
        appareil->surEvenement = [this](const Json& e) {
            if (e.value("evenement", "") == "pret") m_annonces = e.value("annonces", Json::array());
        };
        return appareil;
    }

    // Sends one command and waits for its answer.
    Json demander(Json commande) { return service::demander(*m_appareil, std::move(commande)); }

    Json commander(const std::string& id) { return demander(service::commandeAuComptoir(id)); }

    // The numbers of the device's operations the venue applied, in the order it applied them.
    std::vector<int64_t> numerosRecus() {
        std::vector<int64_t> numeros;
        for (const Json& e : m_serveur.operationsAppliquees())
            if (e.value("seq_appareil", Json()).is_number_integer())
                numeros.push_back(e["seq_appareil"].get<int64_t>());
        return numeros;
    }

    // A start on the same folders, waited for until it is ready; gives the notices it showed.
    Json redemarrer() {
        m_annonces = Json();
        m_appareil->lancer();
        if (!attendreQue([this] { return m_appareil->pret(); }, std::chrono::seconds(90)))
            return Json("pas prêt");
        return m_annonces;
    }

    QTemporaryDir m_dossier;
    essai::ServeurFactice m_serveur;
    QString m_autorite;
    AppareilPilote::Reglages m_reglages;
    std::unique_ptr<AppareilPilote> m_appareil;
    Json m_annonces;
};

TEST_P(PerteDeLaBase, UnDemarrageArreteApresLaPerteLaDitAuSuivantEtLesNumerosNeReculentPas) {
    const Ligne& ligne = GetParam();
    const Json premiere = commander("c-p1");
    ASSERT_EQ(premiere.value("resultat", ""), "acceptee") << premiere.dump();
    m_serveur.arreter(Cote::Serveur);
    for (const char* id : {"c-p2", "c-p3"}) {
        const Json gardee = commander(id);
        EXPECT_EQ(gardee.value("resultat", ""), "en_file") << gardee.dump();
    }
    m_appareil->tuer();
    m_serveur.demarrer(Cote::Serveur);

    const QString base = QDir(m_reglages.dossier).filePath("brasto.sqlite");
    for (const char* suffixe : {"-wal", "-shm"})
        QFile::remove(base + suffixe);
    if (ligne.ecrasee) {
        QFile f(base);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(5000, 'z'));
    } else {
        ASSERT_TRUE(QFile::remove(base));
    }

    // The start that ends itself at the step, as a kill there would end it.
    AppareilPilote::Reglages arrete = m_reglages;
    arrete.environnement.push_back({"BRASTO_ARRET_ETAPE", ligne.etape});
    auto coupe = pilote(arrete);
    bool mort = false;
    coupe->surMort = [&mort] { mort = true; };
    coupe->lancer();
    ASSERT_TRUE(attendreQue([&mort] { return mort; }, std::chrono::seconds(60)))
        << "le démarrage ne s’arrête pas";
    EXPECT_FALSE(coupe->pret());
    coupe.reset();

    const std::string avis = ligne.ecrasee ? AppliNotifier::messageBaseEcartee(std::nullopt)
                                           : std::string(AppliNotifier::messageBasePerdue);
    EXPECT_EQ(redemarrer(), Json::array({avis}));
    const Json apres = commander("c-p4");
    ASSERT_EQ(apres.value("resultat", ""), "acceptee") << apres.dump();
    const std::vector<int64_t> numeros = numerosRecus();
    ASSERT_EQ(numeros.size(), 2u);
    EXPECT_EQ(numeros[0], 1);
    EXPECT_GT(numeros[1], SeqCoffre::bloc) << "les numéros sont repartis sous la borne";
    EXPECT_EQ(std::set<int64_t>(numeros.begin(), numeros.end()).size(), numeros.size());
    EXPECT_EQ(QDir(m_reglages.dossier).entryList({"brasto.sqlite.abimee-*"}, QDir::Files).size(),
              ligne.ecrasee ? 1 : 0);

    m_appareil->tuer();
    EXPECT_EQ(redemarrer(), Json::array());
}

INSTANTIATE_TEST_SUITE_P(Pertes, PerteDeLaBase,
                         testing::Values(Ligne{"EffaceeArreteALOuverture", false, "demarrage.ouverture"},
                                         Ligne{"EffaceeArreteALAvis", false, "demarrage.avis"},
                                         Ligne{"EffaceeArreteAuxNumeros", false, "demarrage.numeros"},
                                         Ligne{"EcraseeArreteALaMiseDeCote", true, "base.mise-de-cote"},
                                         Ligne{"EcraseeArreteALOuverture", true, "demarrage.ouverture"},
                                         Ligne{"EcraseeArreteALAvis", true, "demarrage.avis"},
                                         Ligne{"EcraseeArreteAuxNumeros", true, "demarrage.numeros"}),
                         nomDe);

} // namespace
