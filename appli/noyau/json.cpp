#include "noyau/json.h"

namespace {

// Whether the arrays and objects of `texte` nest at most `maximum` deep. Brackets inside strings do
// not count; the text need not be valid JSON (the parser judges that afterwards).
bool profondeurAdmise(std::string_view texte, int maximum) {
    int profondeur = 0;
    bool dansChaine = false;
    bool echappe = false;
    for (const char c : texte) {
        if (dansChaine) {
            if (echappe)
                echappe = false;
            else if (c == '\\')
                echappe = true;
            else if (c == '"')
                dansChaine = false;
            continue;
        }
        switch (c) {
        case '"':
            dansChaine = true;
            break;
        case '[':
        case '{':
            if (++profondeur > maximum) return false;
            break;
        case ']':
        case '}':
            --profondeur;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

Json decoderJson(std::string_view texte) {
    if (!profondeurAdmise(texte, kProfondeurJsonMax)) return Json(Json::value_t::discarded);
    return Json::parse(texte.begin(), texte.end(), nullptr, false);
}
