// What the fuzz targets share: the Qt application the asynchronous code needs, a reader that cuts
// one input into parts, and JSON read the way the device reads it.
#pragma once

#include "noyau/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

// Stops the run with a message when an invariant does not hold (a finding, like a crash).
[[noreturn]] void echec(const std::string& message);

// Creates the one QCoreApplication of the process on the first call.
void demarrerQt();
// Deletes the objects left for deletion by the input just run, so that each input ends clean.
void finirEntree();

// Runs the event loop until the task ends; gives its value or rethrows its exception. A task still
// running after a minute is a hang, reported as a finding.
template <typename T> T attendre(QCoro::Task<T>&& tache) {
    QEventLoop boucle;
    bool fini = false;
    std::exception_ptr erreur;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> valeur;
    auto enveloppe = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(tache);
            } else {
                valeur.emplace(co_await std::move(tache));
            }
        } catch (...) {
            erreur = std::current_exception();
        }
        fini = true;
        boucle.quit();
    };
    auto lancee = enveloppe();
    if (!fini) {
        QTimer::singleShot(60000, &boucle, [&] { boucle.quit(); });
        boucle.exec();
    }
    if (!fini) echec("une tâche n’a pas fini en une minute");
    if (erreur) std::rethrow_exception(erreur);
    if constexpr (!std::is_void_v<T>) return std::move(*valeur);
}

// Reads an input from the front: single bytes for choices, then text parts cut at a separator.
class Lecteur {
public:
    Lecteur(const std::uint8_t* donnees, std::size_t taille)
        : m_reste(reinterpret_cast<const char*>(donnees), taille) {}

    // The next byte, 0 when none is left.
    std::uint8_t octet();
    // The text up to the next `separateur` (which is skipped), or all that is left.
    std::string_view partie(std::string_view separateur = "\n--\n");
    std::string_view reste() const { return m_reste; }

private:
    std::string_view m_reste;
};

// The value of a JSON text, or nothing when it is not JSON or nests deeper than `profondeurMax`.
// Targets whose parser is not the decoder itself read through this: the decoder refuses deep
// nesting before any model sees the value.
std::optional<Json> lireJson(std::string_view texte, int profondeurMax = 64);

// Whether the bytes are well-formed UTF-8 (no overlong form, surrogate or code point past U+10FFFF).
bool utf8Valide(std::string_view texte);

} // namespace fuzz
