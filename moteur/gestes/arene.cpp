/*
 * Keeps, for each pointer, the members competing for its gesture, whether the arena is still open,
 * and an early claim made while it was open. Members join with `ajouter`, `fermer` closes the
 * arena once pointer-down is handled, `resoudre` records a claim or a withdrawal, `balayer` forces
 * a result at pointer-up or cancel, and `retirer` takes a member out of every entry. Each
 * resolution goes through `gagner`, which empties the entry, rejects every other member and then
 * accepts the winner.
 */
#include "moteur/gestes/arene.h"

#include <algorithm>

namespace moteur {

// The entry is created on first use; a member that joins twice is kept once.
void Arene::ajouter(int p, MembreArene* m) {
    Entree& e = m_entrees[p];
    if (std::find(e.membres.begin(), e.membres.end(), m) == e.membres.end()) e.membres.push_back(m);
}

void Arene::gagner(int p, MembreArene* m) {
    auto it = m_entrees.find(p);
    if (it == m_entrees.end()) return;
    // The members are moved out and the entry is erased before anyone is called, so a callback
    // that reaches the arena again for this pointer finds no entry. Losers hear of it before the
    // winner does.
    std::vector<MembreArene*> autres = std::move(it->second.membres);
    m_entrees.erase(it);
    for (MembreArene* a : autres)
        if (a != m) a->rejeterGeste(p);
    m->accepterGeste(p);
}

void Arene::fermer(int p) {
    auto it = m_entrees.find(p);
    if (it == m_entrees.end()) return;
    it->second.ouverte = false;
    // A claim made while the arena was open wins at close; otherwise a lone member wins. With two
    // or more members and no claim, the entry stays closed and undecided until a claim, a
    // withdrawal or a sweep.
    if (it->second.gagnantAnticipe)
        gagner(p, it->second.gagnantAnticipe);
    else if (it->second.membres.size() == 1)
        gagner(p, it->second.membres.front());
    else if (it->second.membres.empty())
        m_entrees.erase(it);
}

void Arene::balayer(int p) {
    auto it = m_entrees.find(p);
    if (it == m_entrees.end()) return;
    if (it->second.membres.empty()) {
        m_entrees.erase(it);
        return;
    }
    // The first member to have joined wins: a tap that joined before a drag wins at pointer-up
    // when neither claimed.
    gagner(p, it->second.membres.front());
}

void Arene::resoudre(int p, MembreArene* m, bool accepte) {
    auto it = m_entrees.find(p);
    if (it == m_entrees.end()) return;
    Entree& e = it->second;
    if (std::find(e.membres.begin(), e.membres.end(), m) == e.membres.end()) return;
    if (accepte) {
        // While open, only the first claim is kept and wins at close; later claims are ignored.
        if (e.ouverte) {
            if (!e.gagnantAnticipe) e.gagnantAnticipe = m;
        } else {
            gagner(p, m);
        }
        return;
    }
    std::erase(e.membres, m);
    if (e.gagnantAnticipe == m) e.gagnantAnticipe = nullptr;
    m->rejeterGeste(p);
    // While still open, one remaining member does not win yet: `fermer` decides that.
    if (!e.ouverte && e.membres.size() == 1)
        gagner(p, e.membres.front());
    else if (e.membres.empty())
        m_entrees.erase(it);
}

void Arene::retirer(MembreArene* m) {
    for (auto it = m_entrees.begin(); it != m_entrees.end();) {
        std::erase(it->second.membres, m);
        if (it->second.gagnantAnticipe == m) it->second.gagnantAnticipe = nullptr;
        // Entries left empty are dropped; a lone remaining member is not made the winner here.
        if (it->second.membres.empty())
            it = m_entrees.erase(it);
        else
            ++it;
    }
}

} // namespace moteur
