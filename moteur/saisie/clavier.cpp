/*
 * Maps each keyboard kind to the input-method hints Qt hands the platform; a value outside the
 * enum falls out of the switch and gets no hints.
 */
#include "moteur/saisie/clavier.h"

namespace moteur {

Qt::InputMethodHints indicesClavier(TypeClavier t) {
    switch (t) {
    case TypeClavier::texte:
        return Qt::ImhNone;
    case TypeClavier::multiligne:
        return Qt::ImhMultiLine;
    case TypeClavier::nombre:
        return Qt::ImhDigitsOnly;
    case TypeClavier::nombreSigne: // digits and a minus sign
        return Qt::ImhFormattedNumbersOnly;
    case TypeClavier::telephone:
        return Qt::ImhDialableCharactersOnly;
    case TypeClavier::dateHeure:
        // Both flags are set together through the flag type's bit-or.
        return Qt::ImhDate | Qt::ImhTime;
    case TypeClavier::email:
        return Qt::ImhEmailCharactersOnly;
    case TypeClavier::url:
        return Qt::ImhUrlCharactersOnly;
    }
    return Qt::ImhNone;
}

} // namespace moteur
