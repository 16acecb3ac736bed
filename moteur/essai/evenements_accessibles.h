// For tests: what Qt's accessibility bridge would receive from the engine, recorded as (event, name
// of the object, its value) while the recorder lives; and a walk of Qt's interfaces by name.
#pragma once

#include "moteur/integration/accessibilite.h"

#include <QAccessible>
#include <QString>
#include <algorithm>
#include <vector>

namespace moteur {

class EvenementsAccessibles {
public:
    struct Recu {
        QAccessible::Event type;
        QString nom, valeur;
    };
    std::vector<Recu> recus;

    EvenementsAccessibles() {
        m_id = Accessibilite::ecouter([this](QAccessibleEvent& ev) {
            QAccessibleInterface* i = ev.accessibleInterface();
            recus.push_back({ev.type(), i ? i->text(QAccessible::Name) : QString(),
                             i ? i->text(QAccessible::Value) : QString()});
        });
    }
    ~EvenementsAccessibles() { Accessibilite::nePlusEcouter(m_id); }
    EvenementsAccessibles(const EvenementsAccessibles&) = delete;
    EvenementsAccessibles& operator=(const EvenementsAccessibles&) = delete;

    int compter(QAccessible::Event t, const QString& nom) const {
        return int(std::count_if(recus.begin(), recus.end(),
                                 [&](const Recu& r) { return r.type == t && r.nom == nom; }));
    }
    // Whether some event carried `texte` in a name or a value.
    bool contient(const QString& texte) const {
        return std::any_of(recus.begin(), recus.end(),
                           [&](const Recu& r) { return r.nom.contains(texte) || r.valeur.contains(texte); });
    }

private:
    int m_id;
};

// The interface of the window an `Accessibilite` exposes, as assistive tools query it.
inline QAccessibleInterface* fenetreAccessible(Accessibilite& a) {
    return QAccessible::queryAccessibleInterface(static_cast<QObject*>(a.interfaceFenetre()->object()));
}

// The first interface below `i` (depth first) whose name starts with `debut`.
inline QAccessibleInterface* interfaceCommencantPar(QAccessibleInterface* i, const QString& debut) {
    for (int k = 0; k < i->childCount(); ++k) {
        QAccessibleInterface* c = i->child(k);
        if (c->text(QAccessible::Name).startsWith(debut)) return c;
        if (QAccessibleInterface* r = interfaceCommencantPar(c, debut)) return r;
    }
    return nullptr;
}

// The first interface below `i` (depth first) named `nom`.
inline QAccessibleInterface* interfaceNommee(QAccessibleInterface* i, const QString& nom) {
    for (int k = 0; k < i->childCount(); ++k) {
        QAccessibleInterface* c = i->child(k);
        if (c->text(QAccessible::Name) == nom) return c;
        if (QAccessibleInterface* r = interfaceNommee(c, nom)) return r;
    }
    return nullptr;
}

} // namespace moteur
