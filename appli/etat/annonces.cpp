/*
 * Implements the toast queue: every `Annonces` handle shares one `File` holding the list, a change
 * stream and a numbering counter. `ajouter` puts a numbered toast at the front, trims the list to
 * `maximum`, notifies listeners and may schedule `fermer` for that number after `duree`. The
 * provider gives each container its own queue, and `texteErreur` turns a failure into toast text.
 */
#include "etat/annonces.h"

#include "noyau/connexion_sqlite.h"
#include "noyau/erreur_api.h"
#include "noyau/textes.h"

#include "moteur/etat/conteneur.h"
#include "moteur/navigation/portee_etat.h"

#include <algorithm>

struct Annonces::File {
    std::vector<PtrAnnonce> liste;
    moteur::Flux<int> changements;
    // Numbers start at 1 and only grow, so two toasts with the same text still get distinct
    // numbers for `fermer`.
    uint64_t suivant = 1;

    void notifier() noexcept {
        try {
            changements.emettre(0);
        } catch (...) {
            // A listener's failure must not reach the code that raised or closed a toast.
        }
    }
};

Annonces::Annonces() : m_file(std::make_shared<File>()) {}

void Annonces::ajouter(TypeAnnonce type, std::string texte, bool seFerme) const noexcept {
    try {
        auto a = std::make_shared<const Annonce>(Annonce{type, std::move(texte), m_file->suivant++});
        m_file->liste.insert(m_file->liste.begin(), a);
        // The oldest toasts sit at the back, so they are the ones cut: with toasts 1, 2, 3 shown,
        // adding 4 leaves 4, 3, 2.
        if (m_file->liste.size() > maximum) m_file->liste.resize(maximum);
        m_file->notifier();
        if (!seFerme) return;
        // Never cancelled: a toast closed earlier (tap, pushed out) is simply not found then, and a
        // queue gone with its container is not touched.
        std::weak_ptr<File> faible = m_file;
        // The timer holds only a weak reference, so a pending close never keeps the queue alive;
        // it rebuilds a short-lived handle just to reuse `fermer`.
        moteur::Horloge::courante().programmer(duree, [faible, numero = a->numero] {
            if (auto file = faible.lock()) {
                Annonces annonces;
                annonces.m_file = std::move(file);
                annonces.fermer(numero);
            }
        });
    } catch (...) {
        // A toast that cannot be shown is dropped; raising one never fails its caller.
    }
}

void Annonces::fermer(uint64_t numero) const noexcept {
    auto& liste = m_file->liste;
    const auto it = std::find_if(liste.begin(), liste.end(), [numero](const PtrAnnonce& a) { return a->numero == numero; });
    // A number no longer in the list, such as a toast already closed or pushed out, changes
    // nothing and notifies no one.
    if (it == liste.end()) return;
    liste.erase(it);
    m_file->notifier();
}

const std::vector<PtrAnnonce>& Annonces::liste() const {
    return m_file->liste;
}

moteur::Abonnement Annonces::ecouter(std::function<void()> f) const {
    return m_file->changements.ecouter([f = std::move(f)](const int&) { f(); });
}

const moteur::Fournisseur<Annonces> annoncesProvider([](moteur::Ref) { return Annonces(); });

Annonces annoncesDe(moteur::Contexte& ctx) {
    return annoncesDe(moteur::PorteeEtat::de(ctx));
}

Annonces annoncesDe(moteur::Conteneur& conteneur) {
    return conteneur.lire(annoncesProvider);
}

Annonces annoncesDe(const moteur::Ref& ref) {
    return ref.lire(annoncesProvider);
}

std::string texteErreur(std::exception_ptr e) {
    try {
        // A null pointer throws nothing and falls through to the generic text, as does an
        // `ErreurApi` with an empty message.
        if (e) std::rethrow_exception(e);
    } catch (const ErreurApi& erreur) {
        if (!erreur.message.empty()) return erreur.message;
    } catch (const BaseEndommagee&) {
        return textes::baseAbimee;
    } catch (...) {
    }
    return textes::erreurInconnue;
}

std::function<void(std::exception_ptr)> erreursEnAnnonces(Annonces annonces,
                                                          std::function<void(std::exception_ptr)> ensuite) {
    return [annonces = std::move(annonces), ensuite = std::move(ensuite)](std::exception_ptr e) {
        annonces.erreur(texteErreur(e));
        if (ensuite) ensuite(e);
    };
}
