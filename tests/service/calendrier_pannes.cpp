/*
 * Draws a whole shift's faults from one mt19937 seeded with `graine` and stores them in two
 * tables: one per order and one per code-protected action. Index 0 of each table is left unused so
 * entries are addressed from 1. The accessors return a shared empty entry outside the drawn range.
 * `texte` writes the tables out in order, and `empreinte` reduces that text to a short digest.
 */
#include "service/calendrier_pannes.h"

#include <cstdio>
#include <random>
#include <sstream>

namespace service {

CalendrierPannes::CalendrierPannes(uint32_t graine, int commandes, int appareils) {
    std::mt19937 alea(graine);
    // hasard(n) is uniform over 0..n-1, so n must be at least 1.
    const auto hasard = [&alea](int n) { return std::uniform_int_distribution<int>(0, n - 1)(alea); };
    const auto chance = [&alea](double p) { return std::uniform_real_distribution<double>(0, 1)(alea) < p; };
    // Integer arithmetic: with 100 orders this is 95, and the `n < avecPannes` test below puts
    // faults on orders 1 to 94.
    const int avecPannes = commandes * 95 / 100;
    m_passages.resize(static_cast<size_t>(commandes) + 1);
    for (int n = 1; n <= commandes; ++n) {
        AuPassage& p = m_passages[static_cast<size_t>(n)];
        if (n < avecPannes) {
            if (chance(1.0 / 35)) {
                // Kind 0..3 (the last one being the silent cut); the length is 1500 to 6499 ms.
                const int type = hasard(kTypesCoupure);
                p.coupure = Coupure{type, 1500 + hasard(5000)};
            }
            if (chance(1.0 / 45)) {
                const int appareil = hasard(appareils);
                // The device stays down 300 to 1799 ms.
                p.miseAMort = MiseAMort{appareil, 300 + hasard(1500)};
            }
            // 0, 1 or 2, read as a `Cote`.
            if (chance(1.0 / 20)) p.perte = hasard(3);
        }
        // Drawn on every order, past the fault window too: 100 × (5..30) gives 500 to 3000 F.
        if (chance(1.0 / 60)) p.depense = 100LL * (5 + hasard(26));
    }
    // About one order in eight carries a discount and one in sixty a cash-out, each with its code:
    // a quarter of the orders is more than the shift ever sends.
    m_actions.resize(static_cast<size_t>(commandes / 4 + 10) + 1);
    for (size_t k = 1; k < m_actions.size(); ++k) {
        ActionACode& a = m_actions[k];
        a.perdue = chance(0.3);
        a.cote = hasard(3);
        // `tuer` and `apres` are drawn for each action whether lost or not, so every action uses
        // the same number of draws.
        const bool tuer = chance(0.5);
        const int apres = 20 + hasard(300);
        a.relanceMs = 300 + hasard(1500);
        // The register is killed only after a lost answer; otherwise `tuerCaisseMs` stays -1.
        if (a.perdue && tuer) a.tuerCaisseMs = apres;
    }
}

const CalendrierPannes::AuPassage& CalendrierPannes::auPassage(int n) const {
    static const AuPassage rien;
    return n >= 1 && static_cast<size_t>(n) < m_passages.size() ? m_passages[static_cast<size_t>(n)] : rien;
}

const CalendrierPannes::ActionACode& CalendrierPannes::actionACode(int k) const {
    static const ActionACode rien;
    return k >= 1 && static_cast<size_t>(k) < m_actions.size() ? m_actions[static_cast<size_t>(k)] : rien;
}

// `kCoupeMuette` and any other value fall to the default.
const char* CalendrierPannes::nomCoupure(int type) {
    switch (type) {
    case kCoupeServeur: return "serveur";
    case kCoupeBoitier: return "boîtier";
    case kCoupeTout: return "les deux";
    default: return "sans réponse";
    }
}

namespace {
// Any value other than the box's or the server's reads as both.
const char* nomCotePerte(int cote) {
    return cote == CalendrierPannes::kPerteBoitier ? "boîtier" : cote == CalendrierPannes::kPerteServeur ? "serveur" : "les deux";
}
} // namespace

// Orders come first, in number order, then lost actions. `appareils.at` throws if fewer names are
// given than the drawn device index needs.
std::string CalendrierPannes::texte(const std::vector<std::string>& appareils) const {
    std::ostringstream t;
    for (size_t n = 1; n < m_passages.size(); ++n) {
        const AuPassage& p = m_passages[n];
        if (p.coupure)
            t << "commande " << n << " : coupure " << nomCoupure(p.coupure->type) << " de " << p.coupure->dureeMs << " ms\n";
        if (p.miseAMort)
            t << "commande " << n << " : " << appareils.at(static_cast<size_t>(p.miseAMort->appareil))
              << " tué, relancé après " << p.miseAMort->relanceMs << " ms\n";
        if (p.perte) t << "commande " << n << " : réponse perdue (" << nomCotePerte(*p.perte) << ")\n";
        if (p.depense) t << "commande " << n << " : dépense de " << *p.depense << " F\n";
    }
    for (size_t k = 1; k < m_actions.size(); ++k) {
        const ActionACode& a = m_actions[k];
        if (!a.perdue) continue;
        t << "action à code " << k << " : réponse perdue (" << nomCotePerte(a.cote) << ")";
        if (a.tuerCaisseMs >= 0)
            t << ", caisse tuée après " << a.tuerCaisseMs << " ms, relancée après " << a.relanceMs << " ms";
        t << "\n";
    }
    return t.str();
}

// Equal texts give equal 16-hex-digit digests. The buffer holds the 16 digits plus the terminating
// null.
std::string CalendrierPannes::empreinte(const std::string& texte) {
    uint64_t h = 1469598103934665603ULL; // FNV-1a
    for (const unsigned char c : texte) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    char tampon[17];
    std::snprintf(tampon, sizeof tampon, "%016llx", static_cast<unsigned long long>(h));
    return tampon;
}

} // namespace service
