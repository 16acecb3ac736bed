// Holds the wall time of the engine's clock at a chosen instant, for tests that read "now": the
// virtual clock of a test harness already in place, or one of its own until the object goes (a
// harness made meanwhile starts at the same instant). Time then moves only as the test moves it.
#pragma once

#include "moteur/execution/horloge.h"

#include <QDateTime>
#include <chrono>

namespace essai {

class HorlogeA {
public:
    explicit HorlogeA(std::chrono::system_clock::time_point instant) {
        if (!dynamic_cast<moteur::HorlogeVirtuelle*>(&moteur::Horloge::courante()))
            m_precedente = moteur::Horloge::installer(&m_propre), m_installee = true;
        regler(instant);
    }
    ~HorlogeA() {
        if (m_installee) moteur::Horloge::installer(m_precedente);
    }
    HorlogeA(const HorlogeA&) = delete;
    HorlogeA& operator=(const HorlogeA&) = delete;

    // Sets the wall time of the virtual clock in use (its timers do not move).
    void regler(std::chrono::system_clock::time_point instant) {
        const auto ms = std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch()).count();
        horloge().reglerInstant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    }
    moteur::HorlogeVirtuelle& horloge() {
        auto* enPlace = dynamic_cast<moteur::HorlogeVirtuelle*>(&moteur::Horloge::courante());
        return enPlace ? *enPlace : m_propre;
    }

private:
    moteur::HorlogeVirtuelle m_propre;
    moteur::Horloge* m_precedente = nullptr;
    bool m_installee = false;
};

} // namespace essai
