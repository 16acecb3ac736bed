// A paired cash register against the fake venue server, with its staff session, mounted in the
// harness (virtual time) under a navigator: what the action runner's flow tests start from.
#pragma once

#include "ecrans/commun/agir.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/cle_appareil.h"
#include "noyau/coffre_systeme.h"
#include "noyau/operations.h"
#include "serveur/serveur_factice.h"
#include "etat/annonces.h"

#include "moteur/elements/composants.h"
#include "moteur/elements/vide.h"
#include "moteur/essai/testeur.h"
#include "moteur/etat/conteneur.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/stockage_fichier.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace essai_agir {

using namespace moteur;
using namespace std::chrono_literals;

// The screen that runs the actions: any stateful element.
class EcranEssai : public ElementAvecEtat {
public:
    std::unique_ptr<State> creerEtat() const override;
};
class EtatEcranEssai : public StateDe<EcranEssai> {
public:
    PtrElement construire(Contexte&) override { return cree<moteur::Vide>(); }
};
inline std::unique_ptr<State> EcranEssai::creerEtat() const {
    return std::make_unique<EtatEcranEssai>();
}

// One run of `agir`, followed to its end.
struct Suivi {
    bool fini = false;
    std::optional<Resultat> resultat;
    std::string echec;
};

inline Json membreJson(const std::string& id, const std::string& nom, const std::string& role) {
    return Json{{"id", id}, {"nom_affiche", nom}, {"role", role}};
}

class Lieu {
public:
    // `operationsScriptees`: the runner's own tests send operations on things the venue does not
    // hold, accepted as sent; screens' tests let the venue apply them.
    explicit Lieu(std::string typeAppareil = "caisse", bool operationsScriptees = true) {
        EXPECT_TRUE(dossier.isValid());
        serveur.ajouterMembre(membreJson("m-awa", "Awa Diallo", "serveur"), "2468");
        serveur.ajouterMembre(membreJson("m-koffi", "Koffi Mensah", "gerant"), "1357");
        serveur.ajouterMembre(membreJson("m-rose", "Rose Adjovi", "patron"), "3690");
        serveur.ajouterMembre(membreJson("m-ines", "Inès Houngbo", "caissier"), "5173");
        // The runner is tried with operations on things the venue does not hold: accepted as sent.
        if (operationsScriptees)
            for (const char* type : {"commande.envoyer", "caisse.ouvrir", "caisse.cloturer", "paiement.enregistrer",
                                     "ligne.annuler", "ligne.remise"})
                serveur.scripterOperation(type, Json::object());
        const std::string jeton = serveur.ajouterAppareil("app-1", typeAppareil, cle.publiqueSpki());
        const QString dossierCoffre = dossier.path();
        const std::string url = serveur.url();
        const auto racines = serveur.racines();
        const std::string cheminBase = (dossier.path() + "/brasto.sqlite").toStdString();
        poserFabriquesServices(FabriquesServices{
            .coffre =
                [dossierCoffre] {
                    return std::make_shared<CoffreSysteme>(std::make_unique<StockageFichier>(dossierCoffre));
                },
            .api = [url, racines] { return std::make_shared<Api>(url, nullptr, racines); },
            .base = [cheminBase] { return std::make_shared<BaseLocale>(cheminBase); },
        });
        {
            CoffreSysteme coffre(std::make_unique<StockageFichier>(dossierCoffre));
            attendreTache(coffre.ecrire("jeton_appareil", jeton));
            attendreTache(coffre.ecrire("cle_privee", cle.enHex()));
        }
        demarrer();
    }
    ~Lieu() {
        arreter();
        poserFabriquesServices({});
    }

    // The application stops as a killed process would: its state container goes, its database
    // file and secure store stay; `demarrer` starts it again on them.
    void arreter() {
        if (!conteneur) return;
        // No request may still be in flight when the services go.
        if (!conteneur->libere() && conteneur->existe(apiProvider)) {
            EXPECT_TRUE(attendre([&] {
                return conteneur->lire(apiProvider)->requetesEnCours() == 0 && conteneur->constructionsEnCours() == 0;
            }));
        }
        t.monter(cree<moteur::Vide>());
        conteneur->liberer();
        conteneur.reset();
    }
    void demarrer() {
        conteneur = std::make_unique<Conteneur>(ordonnanceur);
        // The toasts of this run of the application, added to those of the runs before.
        const Annonces annonces = annoncesDe(*conteneur);
        dernier = 0;
        abonnement = annonces.ecouter([this, annonces] {
            const auto& liste = annonces.liste();
            if (!liste.empty() && liste.front()->numero > dernier) {
                dernier = liste.front()->numero;
                toasts.emplace_back(liste.front()->type, liste.front()->texte);
            }
        });
        t.monter(cree<PorteeEtat>(*conteneur, cree<Navigateur>(cree<EcranEssai>())));
        conteneur->lire(appliProvider);
        EXPECT_TRUE(attendre([&] { return pretDe(conteneur->lire(appliProvider)) != nullptr; }))
            << "l’appareil n’est pas prêt";
        equipe();
        EXPECT_TRUE(attendre([&] { return equipe().etat().membres.size() == 4; })) << "membres non lus";
    }

    EquipeNotifier& equipe() { return conteneur->notifier(equipe::equipeProvider); }
    const Pret& pret() { return *pretDe(conteneur->lire(appliProvider)); }

    Membre membre(const std::string& id) {
        for (const Membre& m : equipe().etat().membres)
            if (m.id() == id) return m;
        throw std::runtime_error("membre inconnu : " + id);
    }
    void connecter(const std::string& id, const std::string& pin) {
        const auto erreur = attendreTache(equipe().connecter(membre(id), pin));
        ASSERT_FALSE(erreur.has_value()) << *erreur;
    }

    // Runs the event loop (the network is real) and the harness's frames until `condition` holds.
    bool attendre(const std::function<bool()>& condition, int limiteMs = 15000) {
        QDeadlineTimer limite(limiteMs);
        for (;;) {
            t.pomper();
            if (condition()) return true;
            if (limite.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    template <class T> T attendreTache(QCoro::Task<T> tache) {
        std::optional<std::conditional_t<std::is_void_v<T>, int, T>> valeur;
        std::exception_ptr erreur;
        bool fini = false;
        auto suivre = [](QCoro::Task<T> tache, auto* valeur, std::exception_ptr* erreur,
                         bool* fini) -> QCoro::Task<> {
            try {
                if constexpr (std::is_void_v<T>) {
                    co_await std::move(tache);
                    valeur->emplace(0);
                } else {
                    valeur->emplace(co_await std::move(tache));
                }
            } catch (...) {
                *erreur = std::current_exception();
            }
            *fini = true;
        };
        lancer(suivre(std::move(tache), &valeur, &erreur, &fini));
        if (!attendre([&] { return fini; })) throw std::runtime_error("tâche sans fin");
        if (erreur) std::rethrow_exception(erreur);
        if constexpr (!std::is_void_v<T>) return std::move(*valeur);
    }

    // Starts `agir` from the test screen; the returned record fills in when it ends.
    std::shared_ptr<Suivi> agir(std::string type, Json donnees, OptionsAgir options = {}) {
        auto suivi = std::make_shared<Suivi>();
        auto tache = agir::agir(*t.parType<EcranEssai>(), *conteneur, std::move(type), std::move(donnees),
                                std::move(options));
        auto suivre = [](QCoro::Task<std::optional<Resultat>> tache,
                         std::shared_ptr<Suivi> s) -> QCoro::Task<> {
            try {
                s->resultat = co_await std::move(tache);
            } catch (const std::exception& e) {
                s->echec = e.what();
            }
            s->fini = true;
        };
        lancer(suivre(std::move(tache), suivi));
        t.pomper();
        return suivi;
    }
    bool finir(const Suivi& s) {
        return attendre([&] { return s.fini; });
    }

    // Types a code on the pad shown and lets its 60 ms pass.
    void code(const std::string& chiffres) {
        for (char c : chiffres) {
            Noeud* touche = t.parCle(std::string(1, c));
            ASSERT_NE(touche, nullptr) << "aucun pavé à l’écran";
            t.taper(touche);
        }
        t.avancer(100ms);
    }
    bool affiche(const std::string& texte) { return t.parTexte(texte) != nullptr; }

    std::vector<essai::RequeteHttp> operationsRecues() { return serveur.requetes("POST", "/v1/operations"); }

    Testeur t{{1280, 800}, 1};
    essai::ServeurFactice serveur;
    QTemporaryDir dossier;
    CleAppareil cle = CleAppareil::creer();
    OrdonnanceurMicrotaches ordonnanceur;
    std::unique_ptr<Conteneur> conteneur;
    std::vector<std::pair<TypeAnnonce, std::string>> toasts;

private:
    Abonnement abonnement;
    uint64_t dernier = 0;
};

} // namespace essai_agir
