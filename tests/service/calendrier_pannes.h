// What befalls a shift, drawn from its seed alone before it starts: at each order, the cut that
// begins (its kind and length), the device killed (and how long it stays down), the answer lost
// after the venue applied it, the register's cash-out; at each code-protected action, whether its
// answer is lost and the register killed after it. The same seed gives the same schedule whatever
// the machine's speed, so a failing seed plays its faults again; `texte` writes it out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace service {

// The kinds of cut: the server alone, the relay box alone, both, or both taking the operations
// without ever answering.
enum TypeCoupure { kCoupeServeur = 0, kCoupeBoitier = 1, kCoupeTout = 2, kCoupeMuette = 3, kTypesCoupure = 4 };

class CalendrierPannes {
public:
    struct Coupure {
        int type = kCoupeServeur;
        int dureeMs = 0;
    };
    struct MiseAMort {
        int appareil = 0;
        int relanceMs = 0; // how long it stays down before it is started again
    };
    // The next answer lost: 0 the box's, 1 the server's, 2 both.
    enum Cote { kPerteBoitier = 0, kPerteServeur = 1, kPerteDeux = 2 };
    struct AuPassage {
        std::optional<Coupure> coupure;
        std::optional<MiseAMort> miseAMort;
        std::optional<int> perte;
        std::optional<long long> depense; // a cash-out of the register, in francs
    };
    struct ActionACode {
        bool perdue = false;     // its first answer is lost after the venue applied it
        int tuerCaisseMs = -1;   // the register is killed this long after it was sent; -1: not
        int cote = kPerteDeux;   // which answer is lost
        int relanceMs = 0;       // how long the register stays down
    };

    // `commandes`: the orders of the shift; faults fall on the first 95 % of them.
    CalendrierPannes(uint32_t graine, int commandes, int appareils);

    // What happens when order `n` (from 1) is taken; nothing past the last order.
    const AuPassage& auPassage(int n) const;
    // The `k`-th code-protected action sent (from 1); nothing past those drawn.
    const ActionACode& actionACode(int k) const;

    // One line per event, in order, devices by their names; and a short digest of that text.
    std::string texte(const std::vector<std::string>& appareils) const;
    static std::string empreinte(const std::string& texte);
    static const char* nomCoupure(int type);

private:
    std::vector<AuPassage> m_passages;
    std::vector<ActionACode> m_actions;
};

} // namespace service
