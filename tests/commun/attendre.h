// Test helpers: run the event loop until a coroutine finishes, or until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <functional>
#include <stdexcept>

namespace essai {

// Runs the event loop until the task completes, and gives its value (or rethrows its exception).
// Fails the waiting with std::runtime_error after `limiteMs`, so that a hung test ends.
template <typename T>
T attendre(QCoro::Task<T>&& tache, int limiteMs = 30000) {
    QEventLoop boucle;
    bool fini = false;
    std::exception_ptr erreur;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> valeur;
    auto enveloppe = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(tache);
            } else {
                valeur.emplace(co_await std::move(tache));
            }
        } catch (...) {
            erreur = std::current_exception();
        }
        fini = true;
        boucle.quit();
    };
    auto lancee = enveloppe();
    if (!fini) {
        QTimer::singleShot(limiteMs, &boucle, [&] { boucle.quit(); });
        boucle.exec();
    }
    if (!fini) throw std::runtime_error("attendre : délai dépassé");
    if (erreur) std::rethrow_exception(erreur);
    if constexpr (!std::is_void_v<T>) return std::move(*valeur);
}

// Runs the event loop until `condition` holds or `limiteMs` passes; gives whether it held.
inline bool attendreQue(const std::function<bool()>& condition, int limiteMs = 10000) {
    QDeadlineTimer limite(limiteMs);
    while (!condition()) {
        if (limite.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace essai
