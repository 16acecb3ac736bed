// The one source of time: wall time, a monotonic clock and timers. The real clock uses Qt timers;
// the virtual clock of the tests only moves when told to (`avancer`).
#pragma once

#include <QDateTime>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace moteur {

using Duree = std::chrono::milliseconds;

class Horloge {
public:
    virtual ~Horloge() = default;
    virtual QDateTime maintenant() const = 0; // UTC wall time
    virtual int64_t monotoneMs() const = 0;
    // Calls `f` once after `delai`; answers an id for `annuler`.
    virtual uint64_t programmer(Duree delai, std::function<void()> f) = 0;
    virtual void annuler(uint64_t id) = 0;

    // The clock in use (the real one unless a test installed another).
    static Horloge& courante();
    // Installs `h` (not owned; nullptr restores the real clock) and returns the previous one.
    static Horloge* installer(Horloge* h);
};

class HorlogeReelle final : public Horloge {
public:
    HorlogeReelle();
    ~HorlogeReelle() override;
    QDateTime maintenant() const override;
    int64_t monotoneMs() const override;
    uint64_t programmer(Duree delai, std::function<void()> f) override;
    void annuler(uint64_t id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class HorlogeVirtuelle final : public Horloge {
public:
    explicit HorlogeVirtuelle(QDateTime depart = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC));
    QDateTime maintenant() const override;
    int64_t monotoneMs() const override { return m_ms; }
    uint64_t programmer(Duree delai, std::function<void()> f) override;
    void annuler(uint64_t id) override;
    // Moves time forward, firing every due timer in order at its own time.
    void avancer(Duree d);
    size_t enAttente() const { return m_file.size(); }
    // When the next timer is due, if any.
    std::optional<int64_t> prochaineEcheance() const;
    // Sets the wall time to `instant` (UTC) from now on, as a device whose clock was set would see
    // it; the monotonic clock and the timers do not move.
    void reglerInstant(const QDateTime& instant);

private:
    QDateTime m_depart;
    int64_t m_ms = 0;
    uint64_t m_suivant = 1;
    std::multimap<std::pair<int64_t, uint64_t>, std::function<void()>> m_file;
};

} // namespace moteur
