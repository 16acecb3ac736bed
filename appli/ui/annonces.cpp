#include "ui/annonces.h"

#include "noyau/erreur_api.h"

#include <algorithm>

Annonces& Annonces::unique() {
    static Annonces* const a = new Annonces; // never destroyed: timers may still name it at exit
    return *a;
}

Annonces& annonces = Annonces::unique();

void Annonces::ajouter(TypeAnnonce type, std::string texte) noexcept {
    try {
        auto a = std::make_shared<const Annonce>(Annonce{type, std::move(texte), m_suivant++});
        m_liste.insert(m_liste.begin(), a);
        if (m_liste.size() > maximum) m_liste.resize(maximum);
        notifier();
        // Never cancelled: a toast closed earlier (tap, pushed out) is simply not found then.
        std::weak_ptr<const Annonce> faible = a;
        moteur::Horloge::courante().programmer(duree, [faible] {
            if (auto a = faible.lock()) Annonces::unique().fermer(a);
        });
    } catch (...) {
        // A toast that cannot be shown is dropped; raising one never fails its caller.
    }
}

void Annonces::fermer(const PtrAnnonce& annonce) noexcept {
    const auto it = std::find(m_liste.begin(), m_liste.end(), annonce);
    if (it == m_liste.end()) return;
    m_liste.erase(it);
    notifier();
}

moteur::Abonnement Annonces::ecouter(std::function<void()> f) {
    return m_changements.ecouter([f = std::move(f)](const int&) { f(); });
}

void Annonces::notifier() noexcept {
    try {
        m_changements.emettre(0);
    } catch (...) {
        // A listener's failure must not reach the code that raised or closed a toast.
    }
}

std::string texteErreur(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const ErreurApi& erreur) {
        if (!erreur.message.empty()) return erreur.message;
    } catch (...) {
    }
    return "Une erreur est survenue.";
}
