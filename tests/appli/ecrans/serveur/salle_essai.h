// A waiter's phone paired to the demo venue (its seeded team and room), a member signed in, and a
// page of the waiter's screens mounted under a navigator, on virtual time against the real fake
// server: the operations really change the venue and every screen re-reads it.
#pragma once

#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/lectures.h"
#include "etat/plateforme.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/cle_appareil.h"
#include "noyau/coffre_systeme.h"
#include "noyau/textes.h"
#include "serveur/etablissement.h"
#include "serveur/serveur_factice.h"
#include "etat/annonces.h"
#include "ui/bouton.h"

#include "appli/ui/kit_essai.h"

#include "moteur/elements/constructeurs.h"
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

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace essai_salle {

using namespace moteur;
using namespace std::chrono_literals;

class Salle {
public:
    using Page = std::function<PtrElement(Contexte&)>;

    // `avant`: changes the venue (its configuration…) before the device first reads it.
    explicit Salle(Taille taille = {1280, 800}, double r = 1, std::string typeAppareil = "telephone",
                   std::function<void(essai::ServeurFactice&)> avant = nullptr)
        : t(taille, r) {
        essai_kit::chargerPolices();
        EXPECT_TRUE(dossier.isValid());
        serveur.semerEquipe();
        if (avant) avant(serveur);
        const std::string jeton = serveur.ajouterAppareil("app-salle", typeAppareil, cle.publiqueSpki());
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
        ServicesPlateforme services;
        services.haptique = haptique;
        poserServicesPlateforme(services);
        {
            CoffreSysteme coffre(std::make_unique<StockageFichier>(dossierCoffre));
            attendreTache(coffre.ecrire("jeton_appareil", jeton));
            attendreTache(coffre.ecrire("cle_privee", cle.enHex()));
        }
        const Annonces annonces = annoncesDe(conteneur);
        abonnement = annonces.ecouter([this, annonces] {
            const auto& liste = annonces.liste();
            if (!liste.empty() && liste.front()->numero > dernier) {
                dernier = liste.front()->numero;
                toasts.emplace_back(liste.front()->type, liste.front()->texte);
            }
        });
        t.monter(cree<PorteeEtat>(conteneur, cree<Navigateur>(cree<Constructeur>([this](Contexte& ctx) {
            return page ? page(ctx) : PtrElement(cree<moteur::Vide>());
        }))));
        conteneur.lire(appliProvider);
        EXPECT_TRUE(attendre([&] { return pretDe(conteneur.lire(appliProvider)) != nullptr; }));
        equipe();
        EXPECT_TRUE(attendre([&] { return !equipe().etat().membres.empty(); }));
    }
    ~Salle() {
        page = nullptr;
        t.monter(cree<moteur::Vide>());
        if (!conteneur.libere() && conteneur.existe(apiProvider)) {
            EXPECT_TRUE(attendre([&] {
                return conteneur.lire(apiProvider)->requetesEnCours() == 0 && conteneur.constructionsEnCours() == 0;
            }));
        }
        conteneur.liberer();
        poserFabriquesServices({});
        poserServicesPlateforme({});
    }

    EquipeNotifier& equipe() { return conteneur.notifier(equipe::equipeProvider); }

    void connecter(const std::string& id, const std::string& pin) {
        for (const Membre& m : equipe().etat().membres)
            if (m.id() == id) {
                const auto erreur = attendreTache(equipe().connecter(m, pin));
                ASSERT_FALSE(erreur.has_value()) << *erreur;
                return;
            }
        FAIL() << "membre inconnu : " << id;
    }

    // Shows `p` as the page under the navigator.
    void montrer(Page p) {
        page = std::move(p);
        t.monter(cree<PorteeEtat>(conteneur, cree<Navigateur>(cree<Constructeur>([this](Contexte& ctx) {
            return page ? page(ctx) : PtrElement(cree<moteur::Vide>());
        }))));
        t.pomper();
    }

    bool attendre(const std::function<bool()>& condition, int limiteMs = 15000) {
        QDeadlineTimer limite(limiteMs);
        for (;;) {
            t.pomper();
            if (condition()) return true;
            if (limite.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            t.avancer(10ms);
        }
    }
    bool affiche(const std::string& texte) { return t.parTexte(texte) != nullptr; }
    bool attendreTexte(const std::string& texte) {
        return attendre([&] { return affiche(texte); });
    }
    // Taps the node of `cle` once it shows.
    void taper(const std::string& cle) {
        ASSERT_TRUE(attendre([&] { return t.parCle(cle) != nullptr; })) << "rien sous la clé " << cle;
        t.taper(t.parCle(cle));
        t.pomper();
    }
    void taperTexte(const std::string& texte) {
        ASSERT_TRUE(attendreTexte(texte)) << "rien d’affiché : " << texte;
        t.taper(t.parTexte(texte));
        t.pomper();
    }
    // A button shown under `cle` that can be tapped.
    bool actif(const std::string& cle) {
        Noeud* n = t.parCle(cle);
        return n && static_cast<const Bouton&>(n->element()).onTap != nullptr;
    }
    // Types a code on the pad shown and lets its 60 ms pass.
    void code(const std::string& chiffres) {
        for (char c : chiffres) {
            ASSERT_TRUE(attendre([&] { return t.parCle(std::string(1, c)) != nullptr; })) << "aucun pavé à l’écran";
            t.taper(t.parCle(std::string(1, c)));
        }
        t.avancer(100ms);
    }

    template <class T> T attendreTache(QCoro::Task<T> tache) {
        std::optional<std::conditional_t<std::is_void_v<T>, int, T>> valeur;
        std::exception_ptr erreur;
        bool fini = false;
        auto suivre = [](QCoro::Task<T> tache, auto* valeur, std::exception_ptr* erreur, bool* fini) -> QCoro::Task<> {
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

    // Opens the cash from the form on screen with `pin` while every answer is lost (applied, never
    // heard) and the cash cannot be read back either, so the form stays: the staff taps again, code
    // and all, as long as the opening is not announced (three taps at most), the answers coming back
    // from the second tap on. Then the cash reads again and `ouverte` shows.
    // Gives every "caisse.ouvrir" the server received.
    std::vector<Json> ouvrirCaisseSansReponse(const std::string& pin, const std::string& ouverte) {
        serveur.scripter("POST", "/v1/operations", essai::Script::avecPanne(essai::Panne::CouperAvantTete));
        serveur.scripter("GET", "/v1/equipe/ma-caisse", essai::Script::erreur(503, "indisponible", "Indisponible."));
        for (int tape = 1; tape <= 3 && !toast("Caisse ouverte"); ++tape) {
            const size_t annonces = toasts.size();
            taper("ouvrir-caisse");
            code(pin);
            // The tap's outcome is announced: kept without an answer, an earlier one recorded, or done.
            EXPECT_TRUE(attendre([&] { return toasts.size() > annonces; })) << "tape " << tape;
            if (tape == 1) {
                EXPECT_TRUE(toast(textes::codeSansReponse));
                serveur.scripter("POST", "/v1/operations", essai::Script::avecPanne(essai::Panne::Aucune));
            }
            EXPECT_NE(t.parCle("ouvrir-caisse"), nullptr); // the form stays while the cash cannot be read
        }
        EXPECT_TRUE(toast("Caisse ouverte"));
        serveur.scripter("GET", "/v1/equipe/ma-caisse", essai::Script::erreur(503, "", "").seulement(0));
        relireLecture(conteneur, "/equipe/ma-caisse");
        EXPECT_TRUE(attendreTexte(ouverte));
        return operations("caisse.ouvrir");
    }
    // The operations the server received, by type, in order.
    std::vector<Json> operations(const std::string& type) {
        std::vector<Json> liste;
        for (const auto& r : serveur.requetes("POST", "/v1/operations")) {
            const Json corps = Json::parse(r.corps.toStdString(), nullptr, false);
            if (!corps.is_object()) continue;
            for (const Json& op : corps.value("operations", Json::array()))
                if (op.value("type", "") == type) liste.push_back(op);
        }
        return liste;
    }
    Json& etat() { return serveur.lieu().etat(); }
    bool toast(const std::string& texte) {
        return std::any_of(toasts.begin(), toasts.end(), [&](const auto& t) { return t.second == texte; });
    }

    Testeur t;
    essai::ServeurFactice serveur;
    QTemporaryDir dossier;
    CleAppareil cle = CleAppareil::creer();
    std::shared_ptr<RetourHaptiqueFactice> haptique = std::make_shared<RetourHaptiqueFactice>();
    OrdonnanceurMicrotaches ordonnanceur;
    Conteneur conteneur{ordonnanceur};
    std::vector<std::pair<TypeAnnonce, std::string>> toasts;
    Page page;

private:
    Abonnement abonnement;
    uint64_t dernier = 0;
};

} // namespace essai_salle
