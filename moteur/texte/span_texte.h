// Rich text: a tree of spans, each with its own text, its style and its children, which inherit the
// style fields it sets. The paragraph shows the texts in depth-first order.
#pragma once

#include "moteur/texte/style_texte.h"

#include <QString>

#include <vector>

namespace moteur {

struct SpanTexte {
    QString texte;
    StyleTexte style;
    std::vector<SpanTexte> enfants;

    SpanTexte() = default;
    SpanTexte(QString texte, StyleTexte style = {}, std::vector<SpanTexte> enfants = {})
        : texte(std::move(texte)), style(std::move(style)), enfants(std::move(enfants)) {}

    // Every text of the tree, in order.
    QString textePlat() const;

    bool operator==(const SpanTexte&) const = default;
};

// One run of the flattened tree: a range of the plain text and its merged style.
struct RunTexte {
    int debut = 0;
    int fin = 0;
    StyleTexte style;
};

// The runs of `racine`, each style merged down from `base` through its ancestors; empty texts give
// no run.
std::vector<RunTexte> aplatir(const SpanTexte& racine, const StyleTexte& base = {});

} // namespace moteur
