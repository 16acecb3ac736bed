// A ticket printer of this device: how it is reached, its paper, what it prints and its options,
// with its JSON form in the device setting "imprimantes".
#pragma once

#include "noyau/json.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace impression {

enum class Usage { cuisine, bar, caisse };
enum class Liaison { reseau, bluetooth, usb, windows };

std::string nomUsage(Usage usage);
std::string nomLiaison(Liaison liaison);
std::optional<Usage> usageNomme(std::string_view nom);
std::optional<Liaison> liaisonNommee(std::string_view nom);

struct Imprimante {
    // Without an id, the printer gets a new UUID version 7.
    explicit Imprimante(std::optional<std::string> id = std::nullopt);

    std::string id;
    std::string nom;
    static constexpr int portParDefaut = 9100;
    static constexpr int colonnesParDefaut = 48;
    // The paper widths a stored printer is brought into when read.
    static constexpr int colonnesMin = 16;
    static constexpr int colonnesMax = 96;

    std::string adresse;
    Liaison liaison = Liaison::reseau;
    int port = portParDefaut;
    int colonnes = colonnesParDefaut;
    // A set kept in the order of first appearance: adding a usage it holds changes nothing.
    std::vector<Usage> usages;
    bool automatique = true;
    bool sansAccents = false;
    bool tiroir = false;

    bool sert(Usage usage) const;
    void ajouterUsage(Usage usage);

    // Throws std::invalid_argument when a key has the wrong type or the value is not an object. A
    // port outside 1..65535 reads as portParDefaut; columns are clamped into colonnesMin..colonnesMax.
    static Imprimante depuis(const Json& objet);
    Json json() const;

    bool operator==(const Imprimante&) const = default;
};

// A dotted IPv4 address (leading zeros allowed), spaces around it ignored.
bool adresseValable(std::string_view adresse);
bool branchementValable(Liaison liaison, std::string_view adresse);

// The list as the setting stores it. Throws std::invalid_argument for a text that is not a JSON
// array of printer objects.
std::vector<Imprimante> imprimantesDepuisTexte(std::string_view texte);
std::string texteImprimantes(const std::vector<Imprimante>& imprimantes);

} // namespace impression
