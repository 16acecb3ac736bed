/*
 * Keeps the single process-wide error hook in a function-local static and routes each reported
 * exception to it, or to a Qt warning when no hook is set.
 */
#include "moteur/execution/erreurs.h"

#include <QtGlobal>

namespace moteur {

namespace {
CrochetErreur& crochet() {
    static CrochetErreur c;
    return c;
}
} // namespace

CrochetErreur definirCrochetErreur(CrochetErreur c) {
    CrochetErreur ancien = std::move(crochet());
    crochet() = std::move(c);
    return ancien;
}

void signalerErreur(std::exception_ptr e) {
    if (crochet()) {
        try {
            // A hook that throws is caught and only warned about, so its own failure does not
            // escape the report.
            crochet()(e);
        } catch (...) {
            qWarning("moteur: le crochet d’erreur a lui-même échoué");
        }
        return;
    }
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        qWarning("moteur: exception non rattrapée: %s", ex.what());
    } catch (...) {
        qWarning("moteur: exception non rattrapée");
    }
}

} // namespace moteur
