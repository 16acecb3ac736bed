/*
 * Measures a text's minimum and maximum intrinsic widths by building the same paragraph a plain
 * text element would. Results are cached first by style, found by a linear compare, and then by
 * text.
 */
#include "ui/mesure_textes.h"

#include "moteur/texte/paragraphe.h"
#include "moteur/texte/span_texte.h"

#include <QString>

#include <algorithm>
#include <iterator>

MesureTextes::Largeurs MesureTextes::operator()(const std::string& texte, const moteur::StyleTexte& style) {
    auto it = std::find_if(m_parStyle.begin(), m_parStyle.end(), [&](const auto& p) { return p.first == style; });
    if (it == m_parStyle.end()) {
        m_parStyle.emplace_back(style, std::unordered_map<std::string, Largeurs>{});
        it = std::prev(m_parStyle.end());
    }
    // try_emplace inserts a zeroed entry only for a text not yet seen, and `neuf` says whether it
    // still has to be measured.
    auto [deja, neuf] = it->second.try_emplace(texte);
    if (neuf) {
        // The paragraph `Texte` builds for a plain text (its line options leave these widths alone).
        const moteur::Paragraphe p(moteur::SpanTexte(QString::fromStdString(texte), style), {}, m_base);
        deja->second = {p.largeurIntrinsequeMin(), p.largeurIntrinsequeMax()};
    }
    return deja->second;
}
