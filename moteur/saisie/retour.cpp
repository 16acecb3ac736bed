/*
 * Keeps one process-wide back action in a function-local static and runs it behind
 * executerProtege, so an action that throws reads as nothing having gone back.
 */
#include "moteur/saisie/retour.h"

#include "moteur/execution/erreurs.h"

namespace moteur {

namespace {
RetourSysteme& action() {
    static RetourSysteme a;
    return a;
}
} // namespace

RetourSysteme definirRetourSysteme(RetourSysteme a) {
    RetourSysteme ancienne = std::move(action());
    action() = std::move(a);
    return ancienne;
}

bool retourSysteme() {
    if (!action()) return false;
    // The action is copied before it runs, so an action that installs another one keeps running on
    // its own copy.
    RetourSysteme a = action();
    bool r = false;
    if (!executerProtege([&] { r = a(); })) return false;
    return r;
}

} // namespace moteur
