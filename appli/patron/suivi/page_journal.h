// The owner page of the venue's journal: the server's chained record of every sensitive action,
// page by page ("Voir plus"), with the server's verdict on the chain.
#pragma once

#include "moteur/elements/composants.h"

#include <optional>
#include <string>

class PageJournal : public moteur::ElementAvecEtat {
public:
    explicit PageJournal(moteur::Cle cle = {}) : ElementAvecEtat(std::move(cle)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
};

namespace journal {

// The label of an event type (the raw type when the table lacks it).
std::string libelle(const std::string& type);
// The cursor of the next page: the query parameter "curseur" of the address `suivant`.
std::optional<std::string> curseur(const std::string& suivant);

} // namespace journal
