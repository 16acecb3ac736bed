// The staff modules against the demo venue: a paired cash register, its members signed in, the
// module's dialog opened from the test screen, and what the venue then holds.
#pragma once

#include "../lieu_essai.h"

#include "noyau/format.h"
#include "ui/bouton.h"

namespace essai_modules {

using namespace essai_agir;

class Modules : public Lieu {
public:
    // Tall enough for a module's list and its form without scrolling.
    Modules() : Lieu("caisse", false) { t.definirGeometrie({1280, 1600}, 1); }

    // Opens a dialog from the test screen; the flag turns true once it has closed.
    template <class F> std::shared_ptr<bool> ouvrir(F ouvrir) {
        auto fini = std::make_shared<bool>(false);
        auto suivre = [](QCoro::Task<> tache, std::shared_ptr<bool> fini) -> QCoro::Task<> {
            co_await std::move(tache);
            *fini = true;
        };
        lancer(suivre(ouvrir(*t.parType<EcranEssai>()), fini));
        t.pomper();
        return fini;
    }

    // The venue and this device run on `iso` (UTC).
    void horloge(const std::string& iso) {
        const format::Instant instant = format::lireInstant(iso);
        t.horloge().reglerInstant(QDateTime::fromMSecsSinceEpoch(
            std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch()).count(), Qt::UTC));
        serveur.poserHorloge([instant] { return instant; });
    }

    bool voir(const std::string& texte) {
        return attendre([&] { return affiche(texte); });
    }
    bool voirCle(const std::string& cle) {
        return attendre([&] { return t.parCle(Cle(cle)) != nullptr; });
    }
    bool actif(const std::string& cle) {
        Noeud* n = t.parCle(Cle(cle));
        return n && bool(dynamic_cast<const Bouton&>(n->element()).onTap);
    }
    void taperCle(const std::string& cle) {
        Noeud* n = t.parCle(Cle(cle));
        ASSERT_NE(n, nullptr) << cle;
        t.taper(n);
        t.pomper();
    }
    void taperTexte(const std::string& texte) {
        Noeud* n = t.parTexte(texte);
        ASSERT_NE(n, nullptr) << texte;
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
    bool toast(TypeAnnonce type, const std::string& texte) {
        return attendre([&] {
            const auto v = textesToasts(type);
            return std::find(v.begin(), v.end(), texte) != v.end();
        });
    }
    // The operations of `type` received, envelope and proofs.
    struct Recue {
        Json enveloppe;
        Json preuves;
    };
    std::vector<Recue> recues(const std::string& type) {
        std::vector<Recue> v;
        for (const auto& r : operationsRecues()) {
            const Json corps = r.json();
            for (const Json& e : corps["operations"])
                if (e.value("type", "") == type)
                    v.push_back({e, corps.value("preuves", Json::object()).value(e.value("id", ""), Json::object())});
        }
        return v;
    }
    // Lets the closing fade end.
    bool fermee(const std::shared_ptr<bool>& fini) {
        const bool ok = attendre([&] { return *fini; });
        t.avancer(std::chrono::seconds(1));
        return ok;
    }
};

} // namespace essai_modules
