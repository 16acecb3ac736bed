// The whole application root against the fake venue server, on virtual time: in-memory secure
// store and a temporary database that outlive one container, so that a test can restart the device.
#pragma once

#include "appli.h"
#include "appli/plateforme_essai.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/coffre_systeme.h"
#include "serveur/serveur_factice.h"

#include "moteur/elements/disposition.h"
#include "moteur/essai/testeur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/stockage_memoire.h"
#include "moteur/routeur/routeur.h"
#include "moteur/texte/polices.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace essai_appli {

// Runs the event loop for a few real milliseconds: network and worker threads get their turn.
inline void patienter(int ms = 5) {
    QEventLoop boucle;
    QTimer::singleShot(ms, &boucle, &QEventLoop::quit);
    boucle.exec();
}

struct Banc {
    PlateformeFactice plateforme;
    essai::ServeurFactice serveur;
    std::shared_ptr<Coffre> coffre =
        std::make_shared<CoffreSysteme>(std::make_unique<moteur::StockageMemoire>());
    QTemporaryDir dossier;
    std::shared_ptr<BaseLocale> base;
    Api::Limites limites;
    moteur::OrdonnanceurMicrotaches ordonnanceur;
    std::unique_ptr<moteur::Conteneur> conteneur;
    moteur::Testeur t;

    explicit Banc(moteur::Taille taille = {720, 640}) : t(taille) {
        EXPECT_TRUE(moteur::Polices::enregistrer(moteur::Polices::dossierConstruction()));
        base = std::make_shared<BaseLocale>(dossier.filePath("brasto.sqlite").toStdString());
        serveur.ajouterMembre({{"id", "m-awa"}, {"nom_affiche", "Awa"}, {"role", "caissier"}}, "1234");
        serveur.ajouterMembre({{"id", "m-koffi"}, {"nom_affiche", "Koffi"}, {"role", "serveur"}}, "2345");
        serveur.ajouterMembre({{"id", "m-chantal"}, {"nom_affiche", "Chantal"}, {"role", "gerant"}}, "3456");
    }
    ~Banc() { arreter(); }

    // Starts the application (again), on the same secure store and database.
    void demarrer() {
        arreter();
        poserFabriquesServices({.coffre = [this] { return coffre; },
                                .api =
                                    [this] {
                                        auto api = std::make_shared<Api>(serveur.url(), nullptr, serveur.racines());
                                        api->poserLimites(limites);
                                        return api;
                                    },
                                .base = [this] { return base; },
                                .apiPatron =
                                    [this](QNetworkAccessManager* client) {
                                        return std::make_shared<Api>(serveur.url(), client, serveur.racines());
                                    }});
        conteneur = std::make_unique<moteur::Conteneur>(ordonnanceur);
        t.monter(moteur::cree<moteur::PorteeEtat>(*conteneur, moteur::cree<Brasto>()));
    }
    void arreter() {
        if (!conteneur) return;
        // No request may still be in flight when the services go.
        if (conteneur->existe(apiProvider)) {
            const auto occupe = [&] {
                return conteneur->lire(apiProvider)->requetesEnCours() > 0 || conteneur->constructionsEnCours() > 0;
            };
            for (int i = 0; i < 2000 && occupe(); ++i)
                patienter();
            EXPECT_FALSE(occupe());
        }
        t.monter(moteur::cree<moteur::BoiteTaillee>(0.0, 0.0));
        conteneur.reset();
        poserFabriquesServices({});
    }

    std::string lieu() { return conteneur->lire(routeurProvider)->emplacement(); }
    const EtatAppli& appli() { return conteneur->lire(appliProvider); }

    // Lets the network answer while virtual time moves on by `pas` per turn.
    bool attendreQue(const std::function<bool()>& condition,
                     std::chrono::milliseconds pas = std::chrono::milliseconds(20), int tours = 1500) {
        for (int i = 0; i < tours && !condition(); ++i) {
            patienter();
            t.avancer(pas);
        }
        return condition();
    }
    bool allerA(const std::string& lieu) {
        return attendreQue([&] { return this->lieu() == lieu; });
    }

    // Pairs through the screen with a code the server knows for `type`.
    void lier(const std::string& type, const std::string& code = "123456") {
        serveur.ajouterCodeLiaison(code, type);
        ASSERT_TRUE(allerA("/lier")) << lieu();
        t.entrerTexte(t.parCle("code"), code);
        t.taper(t.parCle("lier"));
    }
    void taperCode(const std::string& code) {
        for (char c : code)
            t.taper(t.parCle(std::string(1, c)));
    }
};

} // namespace essai_appli
