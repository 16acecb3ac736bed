#include "etat/equipe.h"

#include "etat/appli_notifier.h"
#include "etat/services.h"
#include "moteur/etat/conteneur.h"
#include "noyau/base_locale.h"

namespace {
Annonceur& annonceurCourant() {
    static Annonceur a;
    return a;
}
} // namespace

void poserAnnonceur(Annonceur annonceur) {
    annonceurCourant() = std::move(annonceur);
}
void annoncer(NatureAnnonce nature, const std::string& texte) {
    if (annonceurCourant()) annonceurCourant()(nature, texte);
}

EtatEquipe EtatEquipe::copie(ChangementsEquipe c) const {
    EtatEquipe e = *this;
    if (c.membres) e.membres = std::move(*c.membres);
    if (c.membre) e.membre = c.membre();
    if (c.droits) e.droits = std::move(*c.droits);
    if (c.verrouille) e.verrouille = *c.verrouille;
    if (c.tempsReel) e.tempsReel = *c.tempsReel;
    if (c.version) e.version = *c.version;
    return e;
}

struct EquipeNotifier::Prive {};

EquipeNotifier::EquipeNotifier() : d(std::make_unique<Prive>()) {}
EquipeNotifier::~EquipeNotifier() = default;

EtatEquipe EquipeNotifier::construire() {
    return {};
}
QCoro::Task<> EquipeNotifier::chargerMembres() {
    co_return;
}
QCoro::Task<std::optional<std::string>> EquipeNotifier::connecter(Membre, std::string) {
    co_return std::nullopt;
}
QCoro::Task<> EquipeNotifier::deconnecter() {
    co_return;
}
void EquipeNotifier::verrouiller() {}
void EquipeNotifier::activite() {}
void EquipeNotifier::rafraichir() {
    poserEtat(etat().copie({.version = etat().version + 1}));
}
void EquipeNotifier::sessionExpiree() {}
int EquipeNotifier::delaiReconnexion(int echecs) {
    return std::min(std::max(2 * echecs, 2), 30);
}

namespace equipe {
const moteur::FournisseurNotifier<EquipeNotifier> equipeProvider;
const moteur::FournisseurFlux<int64_t> tailleFileProvider([](moteur::Ref ref,
                                                             std::function<void(int64_t)> emettre) {
    return ref.lire(baseProvider)->tailleFile(std::move(emettre));
});
} // namespace equipe
