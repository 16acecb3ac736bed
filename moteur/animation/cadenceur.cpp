#include "moteur/animation/cadenceur.h"

#include "moteur/animation/rappels_image.h"

#include <algorithm>

namespace moteur {

// Shared with the pending frame callback, which only holds it weakly: a ticker destroyed by its
// own callback is never touched again.
struct Cadenceur::Etat : std::enable_shared_from_this<Etat> {
    std::function<void(Duree)> rappel;
    bool actif = false;
    int64_t debut = 0;
    uint64_t id = 0;

    void attendreImage() {
        std::weak_ptr<Etat> faible = weak_from_this();
        id = rappelsImage::demander([faible](int64_t horodatage) {
            auto e = faible.lock();
            if (!e || !e->actif) return;
            e->id = 0;
            const Duree ecoule(std::max<int64_t>(0, horodatage - e->debut));
            auto f = e->rappel; // the callback may destroy the ticker that runs it
            e.reset();
            f(ecoule);
            e = faible.lock();
            if (e && e->actif && e->id == 0) e->attendreImage();
        });
    }
    void annuler() {
        if (id) rappelsImage::annuler(id);
        id = 0;
    }
};

Cadenceur::Cadenceur(std::function<void(Duree)> rappel) : m_etat(std::make_shared<Etat>()) {
    m_etat->rappel = std::move(rappel);
}

Cadenceur::~Cadenceur() {
    arreter();
}

void Cadenceur::demarrer() {
    m_etat->annuler();
    m_etat->actif = true;
    m_etat->debut = Horloge::courante().monotoneMs();
    m_etat->attendreImage();
}

void Cadenceur::arreter() {
    m_etat->actif = false;
    m_etat->annuler();
}

bool Cadenceur::actif() const {
    return m_etat->actif;
}

} // namespace moteur
