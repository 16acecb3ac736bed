// The content of the staff-code dialog: the acting member's 4-digit code, then, when an approval is
// asked, the choice of a manager and that manager's code (or a remote request to the owner).
#pragma once

#include "noyau/modeles.h"

#include "moteur/elements/composants.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The codes typed in the dialog. The dialog checks none of them: the server decides.
struct ReponseCode {
    std::optional<std::string> pin;           // the author's code; none when no author was asked
    std::optional<std::string> validateur;    // the approving member's id; none without approval
    std::optional<std::string> pinValidateur; // the approving member's code
    bool operator==(const ReponseCode&) const = default;
};

class DemandeCode : public moteur::ElementAvecEtat {
public:
    enum class Etape { auteur, choix, validateur };

    // `auteur`: whose code is asked first (none: only an approval). `validateurs`: the members who
    // may approve (none: no approval asked). `onReponse` is called once the codes are complete.
    DemandeCode(std::optional<Membre> auteur, std::optional<std::vector<Membre>> validateurs,
                std::function<void(ReponseCode)> onReponse, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), auteur(std::move(auteur)), validateurs(std::move(validateurs)),
          onReponse(std::move(onReponse)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;

    std::optional<Membre> auteur;
    std::optional<std::vector<Membre>> validateurs;
    std::function<void(ReponseCode)> onReponse;
};
