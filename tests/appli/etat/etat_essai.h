// Fixture of the application-state tests: the fake venue server, secure storage in memory, a
// database file of its own, a virtual clock for the timers, and one state container.
#pragma once

#include "commun/attendre.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/services.h"
#include "moteur/etat/conteneur.h"
#include "moteur/execution/horloge.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/cle_appareil.h"
#include "noyau/coffre.h"
#include "serveur/serveur_factice.h"
#include "etat/annonces.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace essai {

// Secure storage in memory, which a test can read and fill.
class CoffreMemoire : public Coffre {
public:
    QCoro::Task<std::optional<std::string>> lire(std::string cle) override {
        const auto it = valeurs.find(cle);
        co_return it == valeurs.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    QCoro::Task<> ecrire(std::string cle, std::string valeur) override {
        valeurs[cle] = valeur;
        co_return;
    }
    QCoro::Task<> effacer(std::string cle) override {
        valeurs.erase(cle);
        co_return;
    }
    std::map<std::string, std::string> valeurs;
};

class EtatEssai : public ::testing::Test {
protected:
    EtatEssai() {
        precedente = moteur::Horloge::installer(&horloge);
        FabriquesServices f;
        f.coffre = [this] { return coffre; };
        f.api = [this] { return std::make_shared<Api>(serveur.url(), nullptr, serveur.racines()); };
        f.base = [this] { return std::make_shared<BaseLocale>(cheminBase()); };
        f.apiPatron = [this](QNetworkAccessManager* client) {
            return std::make_shared<Api>(serveur.url(), client, serveur.racines());
        };
        poserFabriquesServices(f);
        conteneur = std::make_unique<moteur::Conteneur>();
        conteneur->poserGestionnaireErreur([this](std::exception_ptr) { ++erreursConteneur; });
    }
    ~EtatEssai() override {
        // No request may still be in flight when the services go.
        if (!conteneur->libere() && conteneur->existe(apiProvider)) {
            EXPECT_TRUE(attendreQue([&] { return api().requetesEnCours() == 0 && conteneur->constructionsEnCours() == 0; }));
        }
        conteneur->liberer();
        conteneur.reset();
        poserFabriquesServices({});
        moteur::Horloge::installer(precedente);
    }

    std::string cheminBase() const { return dossier.filePath("brasto.sqlite").toStdString(); }
    // Every byte of the database's files, once the container has closed it.
    QByteArray octetsBase() {
        conteneur->liberer();
        QByteArray octets;
        for (const char* suffixe : {"", "-wal", "-journal"}) {
            QFile fichier(QString::fromStdString(cheminBase() + suffixe));
            if (fichier.open(QIODevice::ReadOnly)) octets += fichier.readAll();
        }
        return octets;
    }

    // A device already paired: its token and key in secure storage, known to the server.
    void appairer(const std::string& type = "caisse", const std::string& id = "app-1") {
        cle = CleAppareil::creer();
        jeton = serveur.ajouterAppareil(id, type, cle->publiqueSpki());
        coffre->valeurs["jeton_appareil"] = jeton;
        coffre->valeurs["cle_privee"] = cle->enHex();
    }

    const EtatAppli& etatAppli() { return conteneur->lire(appliProvider); }
    // Builds the start-up state and waits until start-up has ended.
    const EtatAppli& demarrer() {
        (void)etatAppli();
        EXPECT_TRUE(attendreQue([&] { return !std::holds_alternative<Chargement>(etatAppli()); }));
        return etatAppli();
    }
    const Pret& pret() {
        const Pret* p = pretDe(etatAppli());
        if (!p) throw std::runtime_error("appareil pas prêt");
        return *p;
    }
    Api& api() { return *conteneur->lire(apiProvider); }
    BaseLocale& base() { return *conteneur->lire(baseProvider); }
    EquipeNotifier& equipe() { return conteneur->notifier(equipe::equipeProvider); }
    const EtatEquipe& etatEquipe() { return conteneur->lire(equipe::equipeProvider); }

    // Virtual time moves by steps of `pas`, letting network replies in between.
    void avancer(std::chrono::milliseconds duree,
                 std::chrono::milliseconds pas = std::chrono::milliseconds(500)) {
        while (duree.count() > 0) {
            const auto d = std::min(duree, pas);
            horloge.avancer(d);
            duree -= d;
            attendreQue([] { return false; }, 5);
        }
    }
    // Every toast added from now on, oldest first.
    std::shared_ptr<std::vector<Annonce>> suivreAnnonces() {
        auto vues = std::make_shared<std::vector<Annonce>>();
        const Annonces annonces = annoncesDe(*conteneur);
        auto dernier =
            std::make_shared<uint64_t>(annonces.liste().empty() ? 0 : annonces.liste().front()->numero);
        abonnementAnnonces = annonces.ecouter([annonces, vues, dernier] {
            if (annonces.liste().empty() || annonces.liste().front()->numero <= *dernier) return;
            *dernier = annonces.liste().front()->numero;
            vues->push_back(*annonces.liste().front());
        });
        return vues;
    }
    size_t ouvertures() const { return serveur.requetes("GET", "/v1/temps-reel/equipe").size(); }

    QTemporaryDir dossier;
    ServeurFactice serveur;
    moteur::HorlogeVirtuelle horloge;
    moteur::Horloge* precedente = nullptr;
    std::shared_ptr<CoffreMemoire> coffre = std::make_shared<CoffreMemoire>();
    std::optional<CleAppareil> cle;
    std::string jeton;
    std::unique_ptr<moteur::Conteneur> conteneur;
    int erreursConteneur = 0;
    moteur::Abonnement abonnementAnnonces;
};

} // namespace essai
