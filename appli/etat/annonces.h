// The toasts of one state container: a queue that any screen, dialog or service of that container
// fills (`annoncesDe(ctx).succes("…")`), newest first, at most three, each closing after four
// seconds. Two containers (two devices in one test) have two queues. `CoucheAnnonces` draws it
// above every screen and dialog.
#pragma once

#include "moteur/base/flux.h"
#include "moteur/etat/fournisseurs.h"
#include "moteur/execution/horloge.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moteur {
class Conteneur;
class Noeud;
using Contexte = Noeud;
} // namespace moteur

enum class TypeAnnonce { succes, info, attention, erreur };

// One toast. Two toasts of the same kind and text are still two entries: the queue tells them apart
// by identity.
struct Annonce {
    TypeAnnonce type;
    std::string texte;
    uint64_t numero = 0; // order of creation, for keys
};

using PtrAnnonce = std::shared_ptr<const Annonce>;

// A handle on one queue: copies name the same queue, and a copy kept by a task that resumes after
// its container is gone still works (its toasts are simply never drawn).
class Annonces {
public:
    static constexpr size_t maximum = 3;
    static constexpr moteur::Duree duree{4000};

    // A new, empty queue.
    Annonces();

    // Add a toast at the front (dropping the oldest past three) and close it after four seconds.
    // Never fail.
    void succes(std::string texte) const noexcept { ajouter(TypeAnnonce::succes, std::move(texte)); }
    void erreur(std::string texte) const noexcept { ajouter(TypeAnnonce::erreur, std::move(texte)); }
    void info(std::string texte) const noexcept { ajouter(TypeAnnonce::info, std::move(texte)); }
    void attention(std::string texte) const noexcept { ajouter(TypeAnnonce::attention, std::move(texte)); }
    // A warning too long or too grave for four seconds: it stays until it is tapped (or pushed out).
    void attentionTenue(std::string texte) const noexcept {
        ajouter(TypeAnnonce::attention, std::move(texte), false);
    }

    // Removes the toast numbered `numero` and tells the listeners; when it is no longer shown
    // nothing happens.
    void fermer(uint64_t numero) const noexcept;
    void fermer(const PtrAnnonce& annonce) const noexcept {
        if (annonce) fermer(annonce->numero);
    }

    // The toasts shown, newest first.
    const std::vector<PtrAnnonce>& liste() const;
    // Called after every change of `liste`.
    [[nodiscard]] moteur::Abonnement ecouter(std::function<void()> f) const;

    bool operator==(const Annonces& autre) const { return m_file == autre.m_file; }

private:
    struct File;
    void ajouter(TypeAnnonce type, std::string texte, bool seFerme = true) const noexcept;
    std::shared_ptr<File> m_file;
};

// The queue of a container, made on first read.
extern const moteur::Fournisseur<Annonces> annoncesProvider;

// The queue of the container above `ctx`, of `conteneur`, or of the provider building with `ref`.
Annonces annoncesDe(moteur::Contexte& ctx);
Annonces annoncesDe(moteur::Conteneur& conteneur);
Annonces annoncesDe(const moteur::Ref& ref);

// The text of an error toast for a failure: the API's own French message, else
// "Une erreur est survenue.".
std::string texteErreur(std::exception_ptr e);

// A container's error handler that shows what reaches it as an error toast in its queue, then
// hands it to `ensuite` when given.
std::function<void(std::exception_ptr)> erreursEnAnnonces(Annonces annonces,
                                                          std::function<void(std::exception_ptr)> ensuite = {});
