/*
 * Holds an editable text with its anchor and caret offsets and notifies registered listeners only
 * when the value really changes. Every setter builds a whole ValeurEdition and goes through
 * definirValeur. definirValeur clamps the offsets, compares the result with the stored value,
 * stores it, and then hands the listeners to appelerEcouteurs with a check on the controller's own
 * lifetime guard.
 */
#include "moteur/saisie/controleur.h"

#include "moteur/execution/erreurs.h"

#include <algorithm>
#include <vector>

namespace moteur {

namespace {
// Clamps to [0, size], then steps back one unit if the offset falls between a high and a low
// surrogate. Example: one letter followed by one surrogate pair has size 3, so offset 2 becomes 1.
int borner(const QString& t, int i) {
    i = std::clamp(i, 0, int(t.size()));
    if (i > 0 && i < t.size() && t[i].isLowSurrogate() && t[i - 1].isHighSurrogate()) --i;
    return i;
}
} // namespace

// A valid high-low pair counts as one character; a lone surrogate also counts as one.
int nombreCaracteres(const QString& s) {
    int n = 0;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
        ++n;
    }
    return n;
}

ControleurTexte::ControleurTexte(const std::string& texte) {
    m_valeur.texte = QString::fromStdString(texte);
    // The anchor and the caret both start at the end, so the selection is collapsed.
    m_valeur.base = m_valeur.extremite = int(m_valeur.texte.size());
}

void ControleurTexte::definirTexte(const std::string& texte) {
    ValeurEdition v;
    v.texte = QString::fromStdString(texte);
    v.base = v.extremite = int(v.texte.size());
    definirValeur(std::move(v));
}

void ControleurTexte::selectionner(int base, int extremite) {
    ValeurEdition v = m_valeur;
    v.base = base;
    v.extremite = extremite;
    definirValeur(std::move(v));
}

// Equality also compares preedit, so a change in the composition alone still notifies the
// listeners.
void ControleurTexte::definirValeur(ValeurEdition v) {
    v.base = borner(v.texte, v.base);
    v.extremite = borner(v.texte, v.extremite);
    if (v == m_valeur) return;
    m_valeur = std::move(v);
    // The guard is taken before any listener runs and is passed to the loop as a check it can
    // consult.
    const Garde g = garde();
    appelerEcouteurs(m_ecouteurs, [&g] { return static_cast<bool>(g); }, [](const auto& f) { f(); });
}

int ControleurTexte::ecouter(std::function<void()> f) {
    // Ids go 1, 2, 3 in order of registration. Because the map is keyed by id, erasing an unknown
    // id does nothing.
    m_ecouteurs.emplace(++m_prochainId, std::move(f));
    return m_prochainId;
}

void ControleurTexte::nePlusEcouter(int id) {
    m_ecouteurs.erase(id);
}

} // namespace moteur
