// The text of an editable text and its selection, shared between the input and its owner, who
// listens to it. Offsets are UTF-16 indices into the text; `preedit` is the input method's text
// being composed at the caret (shown, not yet part of the text).
#pragma once

#include "moteur/execution/garde.h"

#include <QString>
#include <functional>
#include <map>
#include <string>

namespace moteur {

struct ValeurEdition {
    QString texte;
    int base = 0;      // where the selection started (the anchor)
    int extremite = 0; // where it ends: the caret
    QString preedit;

    int debut() const { return std::min(base, extremite); }
    int fin() const { return std::max(base, extremite); }
    bool reduite() const { return base == extremite; }
    bool operator==(const ValeurEdition&) const = default;
};

class ControleurTexte {
public:
    explicit ControleurTexte(const std::string& texte = {});
    ControleurTexte(const ControleurTexte&) = delete;
    ControleurTexte& operator=(const ControleurTexte&) = delete;

    std::string texte() const { return m_valeur.texte.toStdString(); }
    // Replaces the text; the caret goes to its end.
    void definirTexte(const std::string& texte);
    void vider() { definirTexte({}); }
    const ValeurEdition& valeur() const { return m_valeur; }
    // Offsets are clamped to the text and moved off the middle of a surrogate pair.
    void definirValeur(ValeurEdition v);
    void selectionner(int base, int extremite);

    // Called after every change of the value; answers an id for `nePlusEcouter`.
    int ecouter(std::function<void()> f);
    void nePlusEcouter(int id);
    Garde garde() const { return m_vie.garde(); }

private:
    ValeurEdition m_valeur;
    std::map<int, std::function<void()>> m_ecouteurs;
    int m_prochainId = 0;
    Vie m_vie;
};

// Number of characters (code points) of a text.
int nombreCaracteres(const QString& s);

} // namespace moteur
