// The dialogs of the staff screens: a modal card (title, optional description, a round close
// button, the caller's content) centred on whole device pixels, opened with `ouvrirDialogue`.
// Dialogs stack and share one scrim, drawn by the oldest one and darker with every dialog on top.
#pragma once

#include "moteur/base/decoration.h"
#include "moteur/base/flux.h"
#include "moteur/elements/composants.h"
#include "moteur/navigation/navigateur.h"

#include <QCoro/QCoroTask>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The large shadow of the dialog card, shared with the owner space's sheets.
extern const std::vector<moteur::OmbreBoite> ombreXl;

// A text that can change while it is shown (the live description of a dialog).
class TexteVivant {
public:
    explicit TexteVivant(std::string valeur = {}) : m_valeur(std::move(valeur)) {}
    const std::string& valeur() const { return m_valeur; }
    // Tells the listeners when the text really changes.
    void definir(std::string valeur);
    [[nodiscard]] moteur::Abonnement ecouter(std::function<void()> f);

private:
    std::string m_valeur;
    moteur::Flux<int> m_changements;
};

// The card: title, optional description, close button, content; `large` widens it from 440 to 720.
class Dialogue : public moteur::ElementSansEtat {
public:
    Dialogue(std::string titre, std::optional<std::string> description, bool large,
             moteur::PtrElement contenu, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), titre(std::move(titre)), description(std::move(description)),
          large(large), contenu(std::move(contenu)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;

    // The card's width on a screen `largeurEcran` wide: W − 24 held in [0, 440], or [0, 720] when large.
    static double largeur(double largeurEcran, bool large);

    std::string titre;
    std::optional<std::string> description;
    bool large;
    moteur::PtrElement contenu;
};

struct OptionsDialogue {
    std::optional<std::string> description;
    // When given, the description follows it (and `description` is not used).
    std::shared_ptr<TexteVivant> descriptionVivante;
    bool large = false;
};

// Builds the content with a context inside the dialog (so that it can close it with a value).
using ContenuDialogue = std::function<moteur::PtrElement(moteur::Contexte&)>;

namespace kit {
std::shared_ptr<moteur::Route> routeDeDialogue(ContenuDialogue contenu, std::string titre,
                                               OptionsDialogue options);
} // namespace kit

// Opens a dialog above every route. Completes with the value its content closes it with
// (`fermerDialogue<T>`), or with nothing when it is closed by its close button or the back action.
template <class T>
QCoro::Task<std::optional<T>> ouvrirDialogue(moteur::Contexte& ctx, ContenuDialogue contenu,
                                             std::string titre, OptionsDialogue options = {}) {
    return moteur::ouvrirRoute<T>(
        ctx, kit::routeDeDialogue(std::move(contenu), std::move(titre), std::move(options)));
}

// Closes the dialog whose content holds `ctx` with `valeur`; answers false when there is none open.
template <class T> bool fermerDialogue(moteur::Contexte& ctx, T valeur) {
    auto* route = moteur::Route::de(ctx);
    return route && route->fermer(std::any(std::move(valeur)));
}

namespace kit {

// The page of one dialog: the scrim (painted only by the oldest open dialog) under the centred card.
// While it exists it is listed in the registry of open dialogs.
class PileDialogue : public moteur::ElementAvecEtat {
public:
    explicit PileDialogue(moteur::PtrElement carte, moteur::Cle cle = {})
        : ElementAvecEtat(std::move(cle)), carte(std::move(carte)) {}
    std::unique_ptr<moteur::State> creerEtat() const override;
    moteur::PtrElement carte;
};

// The open dialogs of one state container (one screen tree), oldest first; listeners are told in a
// microtask after a change. Dialogs mounted outside any container share the process's own registry.
class RegistreDialogues : public std::enable_shared_from_this<RegistreDialogues> {
public:
    // The registry of the container above `ctx`, or the process's own when there is none.
    static std::shared_ptr<RegistreDialogues> de(moteur::Contexte& ctx);
    static RegistreDialogues& duProcessus();
    const std::vector<const void*>& ouverts() const { return m_ouverts; }
    void ajouter(const void* pile);
    void retirer(const void* pile);
    [[nodiscard]] moteur::Abonnement ecouter(std::function<void()> f);

    // The scrim's opacity for n open dialogs: 1 − 1/2^n (0 when none).
    static double opaciteVoile(size_t n);

private:
    void annoncer();
    std::vector<const void*> m_ouverts;
    moteur::Flux<int> m_changements;
    bool m_annonce = false;
};

// The round white close button of the card, labelled "Fermer".
class BoutonFermer : public moteur::ElementSansEtat {
public:
    explicit BoutonFermer(std::function<void()> surTape, moteur::Cle cle = {})
        : ElementSansEtat(std::move(cle)), surTape(std::move(surTape)) {}
    moteur::PtrElement construire(moteur::Contexte& ctx) const override;
    std::optional<std::string> texteAffiche() const override { return "Fermer"; }
    std::function<void()> surTape;
};

} // namespace kit
