/*
 * Implements clock selection and both clocks. `courante` answers the installed clock, or else a
 * real one built on first use. The real clock keeps each pending QTimer in a map under a growing
 * id, so `annuler` can destroy it. The virtual clock orders timers by (due time, id) and fires
 * them only from `avancer`.
 */
#include "moteur/execution/horloge.h"

#include "moteur/execution/erreurs.h"

#include <QElapsedTimer>
#include <QTimer>
#include <unordered_map>

namespace moteur {

namespace {
Horloge*& installee() {
    static Horloge* h = nullptr;
    return h;
}
} // namespace

Horloge& Horloge::courante() {
    if (installee()) return *installee();
    static HorlogeReelle reelle;
    return reelle;
}

Horloge* Horloge::installer(Horloge* h) {
    // Returns the previous pointer so a test can put it back afterwards.
    return std::exchange(installee(), h);
}

struct HorlogeReelle::Impl {
    QElapsedTimer depart;
    uint64_t suivant = 1;
    std::unordered_map<uint64_t, std::unique_ptr<QTimer>> minuteries;
};

HorlogeReelle::HorlogeReelle() : d(std::make_unique<Impl>()) {
    d->depart.start();
}
HorlogeReelle::~HorlogeReelle() = default;

QDateTime HorlogeReelle::maintenant() const {
    return QDateTime::currentDateTimeUtc();
}
int64_t HorlogeReelle::monotoneMs() const {
    return d->depart.elapsed();
}

uint64_t HorlogeReelle::programmer(Duree delai, std::function<void()> f) {
    const uint64_t id = d->suivant++;
    auto t = std::make_unique<QTimer>();
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
    QObject::connect(t.get(), &QTimer::timeout, [this, id, f = std::move(f)]() mutable {
        auto garde = std::move(f);
        // The timer object is released later: it is the sender of this very call.
        if (auto it = d->minuteries.find(id); it != d->minuteries.end()) {
            it->second.release()->deleteLater();
            d->minuteries.erase(it);
        }
        executerProtege(garde);
    });
    // A negative delay is clamped to 0.
    t->start(int(std::max<int64_t>(0, delai.count())));
    d->minuteries.emplace(id, std::move(t));
    return id;
}

void HorlogeReelle::annuler(uint64_t id) {
    // Destroying the QTimer stops it along with its connected lambda; an unknown or already fired
    // id erases nothing.
    d->minuteries.erase(id);
}

HorlogeVirtuelle::HorlogeVirtuelle(QDateTime depart) : m_depart(std::move(depart)) {}

QDateTime HorlogeVirtuelle::maintenant() const {
    return m_depart.addMSecs(m_ms);
}

void HorlogeVirtuelle::reglerInstant(const QDateTime& instant) {
    // Shifts the start so that start plus `m_ms` equals `instant` now: at `m_ms` 5000, the start
    // becomes `instant` minus 5 s.
    m_depart = instant.toUTC().addMSecs(-m_ms);
}

uint64_t HorlogeVirtuelle::programmer(Duree delai, std::function<void()> f) {
    const uint64_t id = m_suivant++;
    // The id in the key keeps timers due at the same millisecond in the order they were scheduled.
    m_file.emplace(std::pair{m_ms + std::max<int64_t>(0, delai.count()), id}, std::move(f));
    return id;
}

void HorlogeVirtuelle::annuler(uint64_t id) {
    // The map is keyed by time rather than id, hence the linear scan.
    for (auto it = m_file.begin(); it != m_file.end(); ++it)
        if (it->first.second == id) {
            m_file.erase(it);
            return;
        }
}

std::optional<int64_t> HorlogeVirtuelle::prochaineEcheance() const {
    if (m_file.empty()) return std::nullopt;
    return m_file.begin()->first.first;
}

void HorlogeVirtuelle::avancer(Duree d) {
    const int64_t fin = m_ms + d.count();
    // Timers scheduled by a callback within the window fire in this same call, and `m_ms` moves to
    // each timer's due time before it runs. From 0, timers at 30 and 10 with `avancer(50)` run at
    // 10, then 30, and `m_ms` ends at 50.
    while (!m_file.empty() && m_file.begin()->first.first <= fin) {
        auto noeud = m_file.extract(m_file.begin());
        m_ms = std::max(m_ms, noeud.key().first);
        executerProtege(noeud.mapped());
    }
    m_ms = fin;
}

} // namespace moteur
