// The owner space's modal sheet: a titled sheet over an ink scrim, from the bottom edge at full
// width on a narrow screen, a centred card (512 px, 768 with `large`) on a wide one, always above
// the on-screen keyboard; and the yes/no confirmation built on it.
#pragma once

#include "moteur/elements/composants.h"
#include "moteur/navigation/navigateur.h"

#include <QCoro/QCoroTask>

#include <any>
#include <functional>
#include <optional>
#include <string>

namespace patron {

using ContenuFeuille = std::function<moteur::PtrElement(moteur::Contexte&)>;

namespace detail {
std::shared_ptr<moteur::Route> routeFeuille(ContenuFeuille contenu, std::string titre,
                                            std::optional<std::string> description, bool large);
}

// Opens a sheet on the root navigator; gives the value its content closed it with
// (`fermerFeuille`), or nothing when it was closed by its cross, the scrim or the back action.
// (Overloads rather than default arguments: GCC 12 mishandles a default argument built inside a
// `co_await` expression.)
template <class T>
QCoro::Task<std::optional<T>> ouvrirFeuille(moteur::Contexte& ctx, ContenuFeuille contenu, std::string titre,
                                            std::optional<std::string> description, bool large) {
    return moteur::ouvrirRoute<T>(ctx, detail::routeFeuille(std::move(contenu), std::move(titre),
                                                            std::move(description), large));
}
template <class T>
QCoro::Task<std::optional<T>> ouvrirFeuille(moteur::Contexte& ctx, ContenuFeuille contenu, std::string titre,
                                            std::optional<std::string> description) {
    return ouvrirFeuille<T>(ctx, std::move(contenu), std::move(titre), std::move(description), false);
}
template <class T>
QCoro::Task<std::optional<T>> ouvrirFeuille(moteur::Contexte& ctx, ContenuFeuille contenu, std::string titre) {
    return ouvrirFeuille<T>(ctx, std::move(contenu), std::move(titre), std::nullopt, false);
}

// Closes the sheet whose content holds `ctx` with `valeur`; false when there is none open.
template <class T> bool fermerFeuille(moteur::Contexte& ctx, T valeur) {
    auto* route = moteur::Route::de(ctx);
    return route && route->fermer(std::any(std::move(valeur)));
}

// Asks a yes/no question: true only when the danger button `action` was tapped.
QCoro::Task<bool> confirmerPatron(moteur::Contexte& ctx, std::string titre, std::string description,
                                  std::string action);

// The sheet itself (callers go through `ouvrirFeuille`).
class Feuille : public moteur::ElementSansEtat {
public:
    Feuille(std::string titre, std::optional<std::string> description, bool large, ContenuFeuille contenu,
            moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), titre(std::move(titre)), description(std::move(description)),
          large(large), contenu(std::move(contenu)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::string titre;
    std::optional<std::string> description;
    bool large;
    ContenuFeuille contenu;
};

} // namespace patron
