/*
 * The timer state is shared between the Minuterie and the clock callback through a weak pointer. A
 * callback that fires after `annuler` or destruction finds no state, or an inactive one, and
 * returns.
 */
#include "moteur/execution/minuterie.h"

#include "moteur/execution/erreurs.h"

namespace moteur {

struct Minuterie::Etat : std::enable_shared_from_this<Etat> {
    Horloge* horloge = nullptr;
    uint64_t id = 0;
    Duree delai{0};
    bool periodique = false;
    bool active = false;
    std::function<void()> f;

    void armer() {
        std::weak_ptr<Etat> faible = shared_from_this();
        active = true;
        // A periodic timer re-arms before `f` runs, so the next run is `delai` after this firing
        // and `f` can still cancel it.
        id = horloge->programmer(delai, [faible] {
            auto e = faible.lock();
            if (!e || !e->active) return;
            e->active = false;
            if (e->periodique) e->armer();
            auto f = e->f; // the callback may destroy the timer that runs it
            executerProtege(f);
        });
    }
};

Minuterie::Minuterie(Duree delai, std::function<void()> f, bool periodique)
    : m_etat(std::make_shared<Etat>()) {
    // The clock is fixed at construction: installing another clock later does not move this timer.
    m_etat->horloge = &Horloge::courante();
    m_etat->delai = delai;
    m_etat->periodique = periodique;
    m_etat->f = std::move(f);
    m_etat->armer();
}

Minuterie::~Minuterie() {
    annuler();
}

Minuterie::Minuterie(Minuterie&& o) noexcept : m_etat(std::move(o.m_etat)) {}

Minuterie& Minuterie::operator=(Minuterie&& o) noexcept {
    if (this != &o) {
        annuler();
        m_etat = std::move(o.m_etat);
    }
    return *this;
}

void Minuterie::annuler() {
    if (!m_etat) return;
    if (m_etat->active) m_etat->horloge->annuler(m_etat->id);
    m_etat->active = false;
    // Clearing `f` releases what the callback captured even while a firing copy keeps the state
    // alive.
    m_etat->f = nullptr;
    m_etat.reset();
}

bool Minuterie::active() const {
    return m_etat && m_etat->active;
}

} // namespace moteur
