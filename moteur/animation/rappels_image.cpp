/*
 * Keeps one process-wide queue of frame callbacks, keyed by increasing ids so a frame runs them in
 * registration order. demander emits a request only once between runs (the `signale` flag).
 * executer moves the queue into a local batch before running it, so callbacks added meanwhile wait
 * for the next frame. `enCours` points at that batch, so annuler can still remove a callback due
 * later in it.
 */
#include "moteur/animation/rappels_image.h"

#include "moteur/execution/erreurs.h"

#include <map>

namespace moteur::rappelsImage {

namespace {
struct Etat {
    std::map<uint64_t, Rappel> file;
    std::map<uint64_t, Rappel>* enCours = nullptr; // the frame's batch while it runs
    uint64_t suivant = 1;
    bool signale = false;
    Flux<bool> demandes;
};
Etat& etat() {
    static Etat e;
    return e;
}
} // namespace

uint64_t demander(Rappel f) {
    Etat& e = etat();
    const uint64_t id = e.suivant++;
    e.file.emplace(id, std::move(f));
    if (!e.signale) {
        e.signale = true;
        e.demandes.emettre(true);
    }
    return id;
}

void annuler(uint64_t id) {
    Etat& e = etat();
    e.file.erase(id);
    if (e.enCours) e.enCours->erase(id);
    // Once the queue is empty, the next demander signals again.
    if (e.file.empty()) e.signale = false;
}

bool enAttente() {
    return !etat().file.empty();
}

void executer(int64_t horodatage) {
    Etat& e = etat();
    std::map<uint64_t, Rappel> lot = std::move(e.file);
    e.file.clear();
    e.signale = false;
    // The previous pointer is restored afterwards, so a nested run leaves the outer batch
    // reachable.
    auto* precedent = std::exchange(e.enCours, &lot);
    while (!lot.empty()) {
        // Each callback is taken out before it runs, so cancelling it from inside its own run has
        // no effect.
        auto n = lot.extract(lot.begin());
        executerProtege([&] { n.mapped()(horodatage); });
    }
    e.enCours = precedent;
}

Abonnement ecouterDemandes(std::function<void()> f) {
    Etat& e = etat();
    // Without this reset, a request signalled before the subscription would keep every later one
    // silent until the next run.
    e.signale = false; // the newcomer hears the next request
    return e.demandes.ecouter([f = std::move(f)](const bool&) { f(); });
}

} // namespace moteur::rappelsImage
