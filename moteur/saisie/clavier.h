// A key event as the focus tree sees it, and the keyboard kinds a text input asks the platform for.
#pragma once

#include <QString>
#include <Qt>

namespace moteur {

struct EvenementTouche {
    enum class Type { bas, haut };
    Type type = Type::bas;
    int touche = 0; // Qt::Key
    QString texte;  // what the key types (empty for dead keys and control keys)
    Qt::KeyboardModifiers modificateurs;
    bool repetition = false; // auto-repeat of a held key
};

enum class TypeClavier { texte, multiligne, nombre, nombreSigne, telephone, dateHeure, email, url };

// The hints handed to the platform's input method for a keyboard kind.
Qt::InputMethodHints indicesClavier(TypeClavier t);

} // namespace moteur
