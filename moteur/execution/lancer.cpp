/*
 * Wraps the task in a coroutine that awaits it and hands any exception it lets out to
 * `signalerErreur`.
 */
#include "moteur/execution/lancer.h"

#include "moteur/execution/erreurs.h"

namespace moteur {

namespace {
QCoro::Task<> surveiller(QCoro::Task<> tache) {
    try {
        co_await std::move(tache);
    } catch (...) {
        signalerErreur(std::current_exception());
    }
}
} // namespace

void lancer(QCoro::Task<> tache) {
    surveiller(std::move(tache));
}

} // namespace moteur
