// The device's printer list kept in the setting "imprimantes": loaded once, then changed only by
// saving or removing a printer, each change rewriting the whole setting before it is published.
// The state holder of the screens wraps it.
#pragma once

#include "noyau/impression/imprimante.h"
#include "noyau/impression/reglages.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace impression {

class ListeImprimantes {
public:
    static constexpr const char* cleReglage = "imprimantes";

    // `reglages` is not owned and outlives the list.
    explicit ListeImprimantes(Reglages& reglages) : m_reglages(reglages) {}

    // The list, loaded on the first call (an absent setting is an empty list). A stored text that
    // is not an array of printer objects fails with std::invalid_argument; the text stays as it is,
    // and the next call tries again.
    QCoro::Task<std::vector<Imprimante>> liste();
    // The list as last loaded or saved; nothing before the first successful load.
    const std::optional<std::vector<Imprimante>>& courante() const { return m_liste; }

    // Replaces the printer with the same id in place, or appends it. Both changes wait for the
    // loaded list first, so a list that cannot be read is never overwritten; a failed write leaves
    // the list as it was and reaches the caller.
    QCoro::Task<std::vector<Imprimante>> enregistrer(Imprimante imprimante);
    QCoro::Task<std::vector<Imprimante>> retirer(std::string id);

private:
    QCoro::Task<std::vector<Imprimante>> garder(std::vector<Imprimante> liste);

    Reglages& m_reglages;
    std::optional<std::vector<Imprimante>> m_liste;
};

} // namespace impression
