/*
 * Keeps one static deque of microtasks. The first `planifier` since the last drain posts a single
 * zero-delay timer on the application object, and that timer drains the queue.
 */
#include "moteur/execution/microtaches.h"

#include "moteur/execution/erreurs.h"

#include <QCoreApplication>
#include <QTimer>
#include <deque>

namespace moteur::microtaches {

namespace {
std::deque<std::function<void()>>& file() {
    static std::deque<std::function<void()>> f;
    return f;
}
bool& vidangePostee() {
    static bool b = false;
    return b;
}
} // namespace

void planifier(std::function<void()> f) {
    file().push_back(std::move(f));
    // With no QCoreApplication nothing is posted; the tasks then wait for an explicit `vider`.
    if (!vidangePostee() && QCoreApplication::instance()) {
        vidangePostee() = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            // The flag is cleared before draining, so a task queued during the drain may post
            // another timer that finds the queue empty.
            vidangePostee() = false;
            vider();
        });
    }
}

void vider() {
    while (!file().empty()) {
        auto f = std::move(file().front());
        file().pop_front();
        executerProtege(f);
    }
}

bool vide() {
    return file().empty();
}

} // namespace moteur::microtaches
