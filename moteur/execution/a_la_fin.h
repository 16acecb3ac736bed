// Runs a step however the scope that holds it ends (its end, a return, an exception, or a bound
// task dropped once its owner is gone): a flag an action set is cleared on every path.
#pragma once

#include <functional>
#include <utility>

namespace moteur {

class ALaFin {
public:
    explicit ALaFin(std::function<void()> f) : m_f(std::move(f)) {}
    ~ALaFin() {
        if (m_f) m_f();
    }
    ALaFin(const ALaFin&) = delete;
    ALaFin& operator=(const ALaFin&) = delete;

private:
    std::function<void()> m_f;
};

} // namespace moteur
