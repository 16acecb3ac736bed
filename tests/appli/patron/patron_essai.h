// Owner-space screens against the demo venue on virtual time: the owner signed in on a personal
// device, the screens under one state container with a navigator (for sheets) and the engine's
// platform doubles.
#pragma once

#include "appli/plateforme_essai.h"
#include "etat/patron.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/coffre_systeme.h"
#include "serveur/serveur_factice.h"
#include "etat/annonces.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/media.h"
#include "commun/galerie_essai.h"
#include "commun/parcours.h"
#include "moteur/essai/testeur.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/stockage_memoire.h"
#include "moteur/texte/polices.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

#include <gtest/gtest.h>

namespace essai_patron {

inline void patienter(int ms = 5) {
    QEventLoop boucle;
    QTimer::singleShot(ms, &boucle, &QEventLoop::quit);
    boucle.exec();
}

using essai::dossierGalerie;

struct BancPatron {
    essai_appli::PlateformeFactice plateforme;
    essai::ServeurFactice serveur;
    std::shared_ptr<Coffre> coffre = std::make_shared<CoffreSysteme>(std::make_unique<moteur::StockageMemoire>());
    QTemporaryDir dossier;
    std::shared_ptr<BaseLocale> base;
    moteur::OrdonnanceurMicrotaches ordonnanceur;
    std::unique_ptr<moteur::Conteneur> conteneur;
    moteur::Testeur t;

    explicit BancPatron(moteur::Taille taille = {1280, 800}) : t(taille) {
        EXPECT_TRUE(moteur::Polices::enregistrer(moteur::Polices::dossierConstruction()));
        base = std::make_shared<BaseLocale>(dossier.filePath("brasto.sqlite").toStdString());
        poserFabriquesServices(
            {.coffre = [this] { return coffre; },
             .api = [this] { return std::make_shared<Api>(serveur.url(), nullptr, serveur.racines()); },
             .base = [this] { return base; },
             .apiPatron =
                 [this](QNetworkAccessManager* client) {
                     return std::make_shared<Api>(serveur.url(), client, serveur.racines());
                 }});
        conteneur = std::make_unique<moteur::Conteneur>(ordonnanceur);
        courant() = this;
        // The screen walk switches venue as the owner does, to the other venue of the seed.
        contexteGalerie.emplace(std::function<void()>(), [this] {
            const std::string autre =
                std::holds_alternative<PatronOuvert>(etat()) && ouvert().choisi == "etab-boutique" ? "etab-essai" : "etab-boutique";
            conteneur->lancer(patron().choisirEtablissement(autre));
        });
        abonnementAnnonces = annonces().ecouter([this, a = annonces()] {
            for (auto it = a.liste().rbegin(); it != a.liste().rend(); ++it)
                if ((*it)->numero > dernierNumero) {
                    dernierNumero = (*it)->numero;
                    journal.textes.push_back((*it)->texte);
                }
        });
    }
    ~BancPatron() {
        const auto occupe = [&] {
            return conteneur->constructionsEnCours() > 0 ||
                   (conteneur->existe(apiPatronProvider) && conteneur->lire(apiPatronProvider)->requetesEnCours() > 0);
        };
        for (int i = 0; i < 2000 && occupe(); ++i)
            patienter();
        EXPECT_FALSE(occupe());
        t.monter(moteur::cree<moteur::BoiteTaillee>(0.0, 0.0));
        contexteGalerie.reset();
        abonnementAnnonces.annuler();
        conteneur.reset();
        poserFabriquesServices({});
        if (courant() == this) courant() = nullptr;
    }

    // The toasts of this bench's container.
    Annonces annonces() { return annoncesDe(*conteneur); }
    // Every toast raised in this bench's container, oldest first, even once off screen.
    struct Journal {
        std::vector<std::string> textes;
    } journal;
    // The bench of the running test.
    static BancPatron*& courant() {
        static BancPatron* banc = nullptr;
        return banc;
    }
    moteur::Abonnement abonnementAnnonces;
    uint64_t dernierNumero = 0;
    std::optional<essai::ContexteGalerie> contexteGalerie;

    PatronNotifier& patron() { return conteneur->notifier(patronProvider); }
    const EtatPatron& etat() { return conteneur->lire(patronProvider); }
    const PatronOuvert& ouvert() { return std::get<PatronOuvert>(etat()); }

    // `e` under the container and a navigator, at the harness's size.
    void monter(moteur::PtrElement e) {
        using namespace moteur;
        t.monter(cree<PorteeEtat>(*conteneur, cree<Navigateur>(std::move(e))));
    }

    // Lets the network answer while virtual time moves on by `pas` per turn.
    bool attendreQue(const std::function<bool()>& condition,
                     std::chrono::milliseconds pas = std::chrono::milliseconds(20), int tours = 1500) {
        for (int i = 0; i < tours && !condition(); ++i) {
            patienter();
            t.avancer(pas);
        }
        return condition();
    }

    // No request under way and every read handed to its screen: a reply that has arrived still
    // reaches its read from the event loop, so the requests alone may be done while the screen
    // still shows the read loading.
    bool auRepos() {
        return conteneur->constructionsEnCours() == 0 &&
               (!conteneur->existe(apiPatronProvider) || conteneur->lire(apiPatronProvider)->requetesEnCours() == 0);
    }

    // Signs the demo venue's owner in.
    bool connecter() {
        conteneur->lancer([](PatronNotifier& p) -> QCoro::Task<> {
            co_await p.connecter("+22997000000", "chez-essai");
        }(patron()));
        return attendreQue([&] { return std::holds_alternative<PatronOuvert>(etat()); });
    }

    // The keys that begin with `prefixe`, in tree order (without the prefix).
    std::vector<std::string> cles(const std::string& prefixe) const {
        std::vector<std::string> v;
        for (moteur::Noeud* n : t.trouverTous([&](moteur::Noeud& n) {
                 const moteur::Cle& cle = n.element().cle();
                 return !cle.vide() && cle.texte().rfind(prefixe, 0) == 0;
             }))
            v.push_back(n->element().cle().texte().substr(prefixe.size()));
        return v;
    }
};

} // namespace essai_patron
