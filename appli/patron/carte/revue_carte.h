// The menu import's review: the categories and dish lines read from the owner's sources, merged
// one reading after the other, with what the draft and the import send. Plain data and rules; the
// import sheet shows it and edits it.
#pragma once

#include "noyau/json.h"

#include "moteur/saisie/controleur.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace carte {

// One dish under review. Its two fields' texts are owned here and go with the line.
struct LigneRevue {
    std::unique_ptr<moteur::ControleurTexte> nom;
    std::unique_ptr<moteur::ControleurTexte> prix; // digits only
    std::string description;
    bool aVerifier = false;
    bool ouverte = false;
};

// One category under review.
struct GroupeRevue {
    std::unique_ptr<moteur::ControleurTexte> nom;
    std::string poste = "cuisine"; // "cuisine" or "bar"
    std::vector<std::shared_ptr<LigneRevue>> lignes;
};

using Groupes = std::vector<std::shared_ptr<GroupeRevue>>;

// The price field's text of a price read by the server: its digits truncated to an integer; empty
// when it is 0 and the line is to check. A price that is not a number, not finite, negative or too
// large for the field (8 digits) gives "" and marks the line to check.
std::string prixDeLecture(const Json& prix, bool& aVerifier);
// The price text read as a decimal integer (digits only), nothing when it is not one.
std::optional<std::int64_t> prixSaisi(const std::string& texte);

class RevueCarte {
public:
    // The review; none while the start screen is shown.
    std::optional<Groupes> groupes;
    std::string source = "texte";
    std::int64_t dejaLa = 0;
    bool faible = false;
    bool repris = false;

    // Merges a reading answer into the review; gives the number of dish lines it added.
    int accueillir(const Json& reponse);
    // Opens the review from a saved draft; false when it holds no line (nothing changes then).
    bool reprendre(const Json& brouillon);
    // Releases every line and category: back to the start screen.
    void vider() { groupes.reset(); }

    // The categories that have lines, in order.
    std::vector<std::shared_ptr<GroupeRevue>> categoriesPleines() const;
    int total() const;
    int aVerifier() const;

    // The draft as saved on the server, and the body of the import.
    Json brouillon() const;
    Json corpsImport() const;
    // The error toast that stops the import, nothing when it can be sent. `mot`: "plat" or "article".
    std::optional<std::string> refusImport(const std::string& mot) const;
};

} // namespace carte
