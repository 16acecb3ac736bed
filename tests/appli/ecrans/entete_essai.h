// A staff screen under test: the state container on in-memory secure storage, a fresh local database
// and the fake venue server, a root navigator with the toast layer, and helpers that put the device
// in the ready state and sign a member in.
#pragma once

#include "appli/ui/kit_essai.h"
#include "commun/attendre.h"
#include "serveur/serveur_factice.h"

#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/lectures.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/cle_appareil.h"
#include "noyau/operations.h"
#include "noyau/coffre_systeme.h"
#include "moteur/plateforme/stockage_memoire.h"
#include "etat/annonces.h"
#include "annonces_affichees.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/etat/conteneur.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/navigation/portee_etat.h"

#include <QTemporaryDir>
#include <map>

namespace essai_entete {

using namespace moteur;

struct Ecran {
    essai::ServeurFactice serveur;
    QTemporaryDir dossier;
    Testeur t;
    OrdonnanceurMicrotaches ordonnanceur;
    Conteneur conteneur{ordonnanceur};

    explicit Ecran(Taille taille = {1280, 800}, double r = 1) : t(taille, r) {
        essai_kit::chargerPolices();
        FabriquesServices f;
        f.coffre = [] { return std::make_shared<CoffreSysteme>(std::make_unique<StockageMemoire>()); };
        f.api = [this] {
            auto api = std::make_shared<Api>(serveur.url(), nullptr, serveur.racines());
            api->poserJetonAppareil(serveur.ajouterAppareil("a1", "caisse", "spki"));
            return api;
        };
        serveur.scripter("GET", "/v1/equipe/conversations", essai::Script::json(200, Json::array()));
        f.base = [this] {
            return std::make_shared<BaseLocale>(dossier.filePath("brasto.sqlite").toStdString());
        };
        poserFabriquesServices(f);
    }
    ~Ecran() {
        // No read may still be in flight when the services go: wait for the conversations' read
        // (the only one these screens make) to settle.
        auto garde = conteneur.ecouter(lectureProvider("/equipe/conversations"), [] {});
        attendreQue([&] { return !conteneur.lire(lectureProvider("/equipe/conversations")).enChargement(); });
        if (conteneur.existe(apiProvider)) {
            EXPECT_TRUE(attendreQue([&] {
                return conteneur.lire(apiProvider)->requetesEnCours() == 0 && conteneur.constructionsEnCours() == 0;
            }));
        }
        // A task may still wait on the database (the team's list just read, being stored): a statement
        // issued now ends after it and answers after it, so that task is over when this one is.
        if (conteneur.existe(baseProvider)) essai::attendre(conteneur.lire(baseProvider)->reglage("essai.fin"));
        t.monter(cree<BoiteTaillee>(0.0, 0.0));
        poserFabriquesServices({});
    }

    // Mounts `page` under the root navigator, the toast layer above every route.
    void monter(std::function<PtrElement(Contexte&)> page) {
        t.monter(cree<PorteeEtat>(conteneur, cree<Navigateur>(cree<Constructeur>(std::move(page), "page"),
                                                              cree<AnnoncesAffichees>())));
    }

    bool attendreQue(const std::function<bool()>& condition) {
        return essai::attendreQue([&] {
            t.pomper();
            return condition();
        });
    }

    // The device paired and ready, with a venue of that kind and authority.
    void pret(const std::string& typeAppareil = "caisse", bool boutique = false, bool relais = false) {
        const EtatAppli& e = conteneur.lire(appliProvider);
        (void)e;
        ASSERT_TRUE(
            attendreQue([&] { return std::holds_alternative<ALier>(conteneur.lire(appliProvider)); }));
        Json etab{{"id", "e1"}, {"nom", "Chez Awa"}};
        if (boutique) etab["type_commerce"] = "boutique";
        Json config{{"etablissement", etab}};
        if (relais) config["autorite"] = "relais";
        // A real operation service, as start-up makes one, so that the staff session can listen to it.
        auto api = conteneur.lire(apiProvider);
        auto base = conteneur.lire(baseProvider);
        std::shared_ptr<Operations> operations(new Operations(*api, *base, CleAppareil::creer()),
                                               [api, base](Operations* o) { delete o; });
        conteneur.notifier(appliProvider)
            .poserEtat(Pret{Appareil(Json{{"id", "a1"}, {"type", typeAppareil}, {"nom", "Caisse 1"}}),
                            Configuration(config), false, std::move(operations)});
        t.pomper();
    }

    void connecter(const std::string& nom, const std::string& role) {
        auto& n = conteneur.notifier(equipe::equipeProvider);
        n.poserEtat(n.etat().copie({.membre = [=] {
            return std::optional<Membre>(Membre(Json{{"id", "m1"}, {"role", role}, {"nom_affiche", nom}}));
        }}));
        t.pomper();
    }

    void enLigne(bool oui) {
        conteneur.notifier(enLigneProvider).poserEtat(oui);
        t.pomper();
    }

    Contexte& ctx() { return *t.parCle("page"); }
};

} // namespace essai_entete
