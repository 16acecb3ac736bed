// The two intrinsic widths of plain texts as a `Texte` of them lays them out (the widest unbreakable
// piece, the width with no soft break), each distinct text of a style measured once: what a lazy
// table needs of the cells it does not build.
#pragma once

#include "moteur/texte/style_texte.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class MesureTextes {
public:
    struct Largeurs {
        double min = 0, max = 0;
    };
    // `base`: the default text style where the texts would be built.
    explicit MesureTextes(moteur::StyleTexte base) : m_base(std::move(base)) {}
    Largeurs operator()(const std::string& texte, const moteur::StyleTexte& style = {});

private:
    moteur::StyleTexte m_base;
    // One cache per style, found by comparing (a table uses a handful of styles).
    std::vector<std::pair<moteur::StyleTexte, std::unordered_map<std::string, Largeurs>>> m_parStyle;
};
