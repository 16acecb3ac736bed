/*
 * Backs the shared target helpers: Qt start and per-input cleanup for the asynchronous code, a
 * front-consuming input cursor, a nesting-limited JSON read, a strict UTF-8 check, and an abort
 * for a broken invariant.
 */
#include "fuzz.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void demarrerQt() {
    if (QCoreApplication::instance()) return;
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // life.
    static int argc = 1;
    static char nom[] = "fuzz";
    static char* argv[] = {nom, nullptr};
    // Kept for the whole process, as a program's application is.
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

void finirEntree() {
    // Only deferred deletions are sent: objects released with deleteLater during this input are
    // destroyed before the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::uint8_t Lecteur::octet() {
    // An exhausted input yields 0, so a short input picks the first entry of each table.
    if (m_reste.empty()) return 0;
    const auto o = static_cast<std::uint8_t>(m_reste.front());
    m_reste.remove_prefix(1);
    return o;
}

std::string_view Lecteur::partie(std::string_view separateur) {
    const std::size_t fin = m_reste.find(separateur);
    if (fin == std::string_view::npos) {
        const std::string_view tout = m_reste;
        m_reste = {};
        return tout;
    }
    const std::string_view avant = m_reste.substr(0, fin);
    m_reste.remove_prefix(fin + separateur.size());
    return avant;
}

std::optional<Json> lireJson(std::string_view texte, int profondeurMax) {
    int profondeur = 0;
    bool dansTexte = false;
    // Brackets are counted outside strings (a backslash skips one character); at the default, the
    // 65th open bracket refuses the text before any parsing.
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char c = texte[i];
        if (dansTexte) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                dansTexte = false;
        } else if (c == '"') {
            dansTexte = true;
        } else if (c == '[' || c == '{') {
            if (++profondeur > profondeurMax) return std::nullopt;
        } else if (c == ']' || c == '}') {
            --profondeur;
        }
    }
    Json valeur = Json::parse(texte, nullptr, false);
    if (valeur.is_discarded()) return std::nullopt;
    return valeur;
}

bool utf8Valide(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size()) {
        const auto o = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
        const unsigned char c = o(i);
        std::size_t n = 1;
        // Second-byte bounds refuse overlong forms (E0, F0), surrogates (ED) and code points past
        // U+10FFFF (F4).
        unsigned char min = 0x80, max = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) min = 0xA0;
            if (c == 0xED) max = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0) min = 0x90;
            if (c == 0xF4) max = 0x8F;
        } else {
            return false;
        }
        // The length test comes first so no byte past the end is read: a trailing lone E2 fails
        // here.
        if (i + n > t.size() || o(i + 1) < min || o(i + 1) > max) return false;
        for (std::size_t k = 2; k < n; ++k)
            if (o(i + k) < 0x80 || o(i + k) > 0xBF) return false;
        i += n;
    }
    return true;
}

void echec(const std::string& message) {
    std::fprintf(stderr, "Invariant rompu : %s\n", message.c_str());
    std::abort();
}

} // namespace fuzz
