// The toasts of the whole process: one queue, `annonces`, that any screen, dialog or service fills
// without a screen context (`annonces.succes("…")`), newest first, at most three, each closing after
// four seconds; `CoucheAnnonces` draws it above every screen and dialog.
#pragma once

#include "moteur/base/flux.h"
#include "moteur/execution/horloge.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class TypeAnnonce { succes, info, attention, erreur };

// One toast. Two toasts of the same kind and text are still two entries: the queue tells them apart
// by identity.
struct Annonce {
    TypeAnnonce type;
    std::string texte;
    uint64_t numero = 0; // order of creation, for keys
};

using PtrAnnonce = std::shared_ptr<const Annonce>;

class Annonces {
public:
    static constexpr size_t maximum = 3;
    static constexpr moteur::Duree duree{4000};

    // The single queue of the process (created on first use, never destroyed).
    static Annonces& unique();

    // Add a toast at the front (dropping the oldest past three) and close it after four seconds.
    // Never fail.
    void succes(std::string texte) noexcept { ajouter(TypeAnnonce::succes, std::move(texte)); }
    void erreur(std::string texte) noexcept { ajouter(TypeAnnonce::erreur, std::move(texte)); }
    void info(std::string texte) noexcept { ajouter(TypeAnnonce::info, std::move(texte)); }
    void attention(std::string texte) noexcept { ajouter(TypeAnnonce::attention, std::move(texte)); }

    // Removes `annonce` and tells the listeners; when it is no longer shown nothing happens.
    void fermer(const PtrAnnonce& annonce) noexcept;

    // The toasts shown, newest first.
    const std::vector<PtrAnnonce>& liste() const { return m_liste; }
    // Called after every change of `liste`.
    [[nodiscard]] moteur::Abonnement ecouter(std::function<void()> f);

private:
    Annonces() = default;
    void ajouter(TypeAnnonce type, std::string texte) noexcept;
    void notifier() noexcept;

    std::vector<PtrAnnonce> m_liste;
    moteur::Flux<int> m_changements;
    uint64_t m_suivant = 1;
};

// The process's queue, shared by every screen, dialog and service.
extern Annonces& annonces;

// The text of an error toast for a failure: the API's own French message, else
// "Une erreur est survenue.".
std::string texteErreur(std::exception_ptr e);
