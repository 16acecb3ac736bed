/*
 * Keeps the loaded printer list in m_liste and sends every change through garder. garder writes
 * the whole list to the setting and only then replaces m_liste. enregistrer and retirer both start
 * from liste(), so the first change also performs the first load.
 */
#include "noyau/impression/liste_imprimantes.h"

#include <algorithm>

namespace impression {

QCoro::Task<std::vector<Imprimante>> ListeImprimantes::liste() {
    // A copy: the task's promise would move from a plain lvalue.
    if (m_liste) co_return std::vector<Imprimante>(*m_liste);
    const std::optional<std::string> texte = co_await m_reglages.reglage(cleReglage);
    std::vector<Imprimante> lue = texte ? imprimantesDepuisTexte(*texte) : std::vector<Imprimante>{};
    // A save may have completed while the setting was being read: it is newer.
    if (!m_liste) m_liste = std::move(lue);
    co_return std::vector<Imprimante>(*m_liste);
}

QCoro::Task<std::vector<Imprimante>> ListeImprimantes::enregistrer(Imprimante imprimante) {
    std::vector<Imprimante> liste = co_await this->liste();
    const auto meme =
        std::find_if(liste.begin(), liste.end(), [&](const Imprimante& i) { return i.id == imprimante.id; });
    if (meme != liste.end()) {
        *meme = std::move(imprimante);
    } else {
        liste.push_back(std::move(imprimante));
    }
    co_return co_await garder(std::move(liste));
}

QCoro::Task<std::vector<Imprimante>> ListeImprimantes::retirer(std::string id) {
    std::vector<Imprimante> liste = co_await this->liste();
    // An unknown id removes nothing, yet the setting is still rewritten.
    std::erase_if(liste, [&](const Imprimante& i) { return i.id == id; });
    co_return co_await garder(std::move(liste));
}

QCoro::Task<std::vector<Imprimante>> ListeImprimantes::garder(std::vector<Imprimante> liste) {
    co_await m_reglages.poserReglage(cleReglage, texteImprimantes(liste));
    // This line is reached only after the write completes, so a throwing poserReglage leaves
    // m_liste untouched. The list is copied, not moved, because it is still returned below.
    m_liste = liste;
    co_return liste;
}

} // namespace impression
