#include "etat/imprimantes.h"

#include "etat/appli_notifier.h"
#include "etat/services.h"
#include "moteur/etat/conteneur.h"
#include "noyau/base_locale.h"
#include "noyau/impression/liste_imprimantes.h"
#include "noyau/impression/reglages.h"

using impression::Imprimante;

// The list and the settings it writes to, shared with the changes in flight so that a change that
// resumes after the provider is gone still has them.
struct ImprimantesNotifier::Stock {
    explicit Stock(std::shared_ptr<BaseLocale> base)
        : base(std::move(base)), reglages(*this->base), liste(reglages) {}
    std::shared_ptr<BaseLocale> base;
    impression::ReglagesSur<BaseLocale> reglages;
    impression::ListeImprimantes liste;
};

ImprimantesNotifier::ImprimantesNotifier() = default;
ImprimantesNotifier::~ImprimantesNotifier() = default;

QCoro::Task<std::vector<Imprimante>> ImprimantesNotifier::construire() {
    const moteur::Ref r = ref();
    // Forgetting the pairing empties the device's database: the list kept here goes with it, so
    // that the next venue starts with no printer.
    r.ecouter(appliProvider, [this, r](const EtatAppli* ancien, const EtatAppli& nouveau) {
        if (!std::holds_alternative<ALier>(nouveau) || (ancien && std::holds_alternative<ALier>(*ancien)))
            return;
        m_stock.reset();
        r.invaliderSoi();
    });
    if (!m_stock) m_stock = std::make_shared<Stock>(r.lire(baseProvider));
    auto stock = m_stock;
    co_return co_await stock->liste.liste();
}

QCoro::Task<> ImprimantesNotifier::enregistrer(Imprimante imprimante) {
    auto stock = m_stock;
    auto garde = this->garde();
    auto liste = co_await stock->liste.enregistrer(std::move(imprimante));
    if (garde) poserDonnee(std::move(liste));
}

QCoro::Task<> ImprimantesNotifier::retirer(std::string id) {
    auto stock = m_stock;
    auto garde = this->garde();
    auto liste = co_await stock->liste.retirer(std::move(id));
    if (garde) poserDonnee(std::move(liste));
}
