// The register's dialogs against the demo venue: a paired cash register whose cashier has an open
// register, sessions and tabs made by the venue's own operations, and the dialogs opened from the
// test screen.
#pragma once

#include "../lieu_essai.h"

#include "ui/bouton.h"

namespace essai_caisse {

using namespace essai_agir;

// A dialog opened from the test screen, followed to its end.
template <class T> struct Ouverture {
    bool fini = false;
    T valeur{};
};

class Caisse : public Lieu {
public:
    // Tall enough for the closing's count and the payment dialog without scrolling.
    Caisse() : Lieu("caisse", false) { t.definirGeometrie({1280, 1800}, 1); }

    // An open register for `membre`, as "caisse.ouvrir" leaves it.
    void ouvrirCaisse(const std::string& membre = "m-ines", const std::string& id = "caisse-1") {
        serveur.lieu().etat()["caisses"].push_back({{"id", id},
                                                    {"type", "caisse"},
                                                    {"membre", membre},
                                                    {"statut", "ouverte"},
                                                    {"ouverte_le", "2026-12-14T08:00:00Z"},
                                                    {"fond_declare", 0},
                                                    {"depenses", 0}});
    }
    // A table session with one order of `lignes` ({dish id, quantity}); answers the session id.
    std::string session(const std::string& id, const std::string& table,
                        const std::vector<std::pair<std::string, int>>& lignes) {
        EXPECT_EQ(appliquer("session.ouvrir", {{"session", id}, {"table", table}})["resultat"], "acceptee") << table;
        Json l = Json::array();
        int n = 0;
        for (const auto& [plat, quantite] : lignes)
            l.push_back({{"id", id + "-l" + std::to_string(++n)}, {"plat", plat}, {"quantite", quantite}});
        EXPECT_EQ(appliquer("commande.envoyer",
                            {{"commande", "c-" + id}, {"type", "sur_place"}, {"session", id}, {"lignes", l}})["resultat"],
                  "acceptee");
        return id;
    }
    Json appliquer(const char* type, Json donnees, const char* auteur = "m-awa") {
        return serveur.lieu().appliquer(Json{{"type", type}, {"auteur", auteur}, {"donnees", std::move(donnees)}});
    }
    // The payments the venue holds.
    std::vector<Json> paiements() {
        const Json& p = serveur.lieu().etat()["paiements"];
        return std::vector<Json>(p.begin(), p.end());
    }

    // Taps the control keyed `cle` twice before any frame: how many routes that added.
    size_t routesDeDeuxTapes(const std::string& cle) {
        const size_t avant = t.routes().size();
        const moteur::Decalage centre = t.rectDe(t.parCle(moteur::Cle(cle))).centre();
        t.taperSansImage(centre, 2); // the second tap lands before the first one's dialog is drawn
        return t.routes().size() - avant;
    }
    // Opens a dialog from the test screen with `ouvrir(ctx)`.
    template <class T, class F> std::shared_ptr<Ouverture<T>> ouvrir(F ouvrir) {
        auto o = std::make_shared<Ouverture<T>>();
        auto suivre = [](QCoro::Task<T> tache, std::shared_ptr<Ouverture<T>> o) -> QCoro::Task<> {
            o->valeur = co_await std::move(tache);
            o->fini = true;
        };
        lancer(suivre(ouvrir(*t.parType<EcranEssai>()), o));
        t.pomper();
        return o;
    }
    template <class F> std::shared_ptr<Ouverture<int>> ouvrirSansValeur(F ouvrir) {
        auto o = std::make_shared<Ouverture<int>>();
        auto suivre = [](QCoro::Task<> tache, std::shared_ptr<Ouverture<int>> o) -> QCoro::Task<> {
            co_await std::move(tache);
            o->fini = true;
        };
        lancer(suivre(ouvrir(*t.parType<EcranEssai>()), o));
        t.pomper();
        return o;
    }

    // Waits for the dialog's answer, then lets its closing fade end.
    template <class T> bool finir(const Ouverture<T>& o) {
        const bool fini = attendre([&] { return o.fini; });
        t.avancer(std::chrono::seconds(1));
        return fini;
    }

    // Whether the button keyed `cle` is shown and can be pressed.
    bool actif(const std::string& cle) {
        Noeud* n = t.parCle(Cle(cle));
        return n && bool(dynamic_cast<const Bouton&>(n->element()).onTap);
    }
    std::string libelle(const std::string& cle) {
        Noeud* n = t.parCle(Cle(cle));
        return n ? dynamic_cast<const Bouton&>(n->element()).libelle : std::string();
    }
    void taper(const std::string& texte) {
        Noeud* n = t.parTexte(texte);
        ASSERT_NE(n, nullptr) << texte;
        t.taper(n);
        t.pomper();
    }
    void taperCle(const std::string& cle) {
        Noeud* n = t.parCle(Cle(cle));
        ASSERT_NE(n, nullptr) << cle;
        t.taper(n);
        t.pomper();
    }
    void saisir(const std::string& cle, const std::string& texte) {
        Noeud* n = t.parCle(Cle(cle));
        ASSERT_NE(n, nullptr) << cle;
        t.entrerTexte(n, texte);
        t.pomper();
    }
    std::vector<std::string> textesToasts(TypeAnnonce type) {
        std::vector<std::string> v;
        for (const auto& [ty, texte] : toasts)
            if (ty == type) v.push_back(texte);
        return v;
    }
};

} // namespace essai_caisse
