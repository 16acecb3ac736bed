/*
 * Turns the container's announcements into the kit's toast bubbles and keeps the toast layer in
 * step with them. The state subscribes to the announcements it last read and rebuilds on each
 * change. Each bubble carries its announcement's number, and the close callback removes one
 * announcement by that number.
 */
#include "annonces_affichees.h"

#include "etat/annonces.h"
#include "ui/couche_annonces.h"

#include <optional>

using namespace moteur;

namespace {

// Each announcement type maps to the bubble tone of the same name. `erreur`, and any value outside
// the four cases, falls through to the error tone.
kit::TonBulle ton(TypeAnnonce type) {
    switch (type) {
    case TypeAnnonce::succes:
        return kit::TonBulle::succes;
    case TypeAnnonce::info:
        return kit::TonBulle::info;
    case TypeAnnonce::attention:
        return kit::TonBulle::attention;
    case TypeAnnonce::erreur:
        break;
    }
    return kit::TonBulle::erreur;
}

class EtatAnnoncesAffichees : public StateDe<AnnoncesAffichees> {
public:
    void liberer() override { m_ecoute.annuler(); }

    PtrElement construire(Contexte& ctx) override {
        const Annonces annonces = annoncesDe(ctx);
        // It resubscribes only when the announcements read differ from those held, so repeated
        // builds keep a single listener. The old listener is cancelled first so it can no longer
        // call `modifier`.
        if (!m_annonces || !(*m_annonces == annonces)) {
            m_ecoute.annuler();
            m_annonces = annonces;
            m_ecoute = annonces.ecouter([this] { modifier(); });
        }
        std::vector<kit::BulleAnnonce> bulles;
        for (const PtrAnnonce& a : annonces.liste())
            bulles.push_back({ton(a->type), a->texte, a->numero});
        return cree<CoucheAnnonces>(std::move(bulles), [annonces](uint64_t numero) { annonces.fermer(numero); },
                                    element().contenu);
    }

private:
    std::optional<Annonces> m_annonces;
    Abonnement m_ecoute;
};

} // namespace

std::unique_ptr<State> AnnoncesAffichees::creerEtat() const {
    return std::make_unique<EtatAnnoncesAffichees>();
}
