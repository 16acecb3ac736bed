// The search of the customers page: which customers a text finds, by name (lowered) or by the
// digits of their number. What each keystroke looks through is made once, at the first search: the
// lowered names and the numbers' digits end to end, and for each character which customers hold it,
// so that a one-character search is a copy; a search that only grew from the last one looks only
// through what that one found, and one that shrinks back finds its earlier answer kept.
#pragma once

#include "noyau/json.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class RechercheClients {
public:
    // The customers of the list, in order (their "nom" and "telephone"), read at the first search:
    // they must live as long as this.
    explicit RechercheClients(std::vector<std::reference_wrapper<const Json>> clients) : m_clients(std::move(clients)) {}

    // The indexes, in order, of the customers whose lowered name holds the trimmed, lowered search,
    // or whose number holds its digits (when it has some); every customer for an empty search.
    std::vector<int> correspondants(const std::string& recherche);

private:
    void preparer();
    bool trouve(int client, const std::string& motif, const std::string& chiffres) const;
    std::vector<int> parcourir(const std::string& motif, const std::string& chiffres) const;

    std::vector<std::reference_wrapper<const Json>> m_clients;
    bool m_prete = false;
    // Every lowered name and every number's digits end to end, each ended by a NUL (no text typed in
    // the field holds one, so a match never spans two customers), and where each customer's starts.
    std::string m_noms, m_chiffres;
    std::vector<size_t> m_debutsNoms, m_debutsChiffres;
    // For each ASCII character, the customers whose name or number holds it.
    std::array<std::vector<int>, 128> m_parCaractere;
    // The searches typed since the field was last empty, each extending the one before, with their
    // answers.
    std::vector<std::pair<std::string, std::vector<int>>> m_suite;
};
