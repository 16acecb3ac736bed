// Checked money arithmetic: a result is exact or nothing, never wrapped or clamped.
#include "noyau/montants.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
// 2^62 is chosen so that 2^62 + 2^62 = 2^63 overflows by exactly one, while -2 × 2^62 = -2^63
// lands exactly on kMin.
constexpr int64_t k2p62 = int64_t(1) << 62;
// An empty optional stands for a result that already failed, and it must propagate through every
// operation.
const std::optional<int64_t> rien;

} // namespace

TEST(Montants, ExactsOuRienAuxBornesDe64Bits) {
    struct Cas {
        const char* nom;
        std::optional<int64_t> obtenu, attendu;
    };
    // Each pair brackets an edge: kMax-1+1 fits exactly, kMin-1 does not, and -1-kMax gives
    // exactly kMin.
    const Cas cas[] = {
        {"somme", montants::somme(3500, 700), 4200},
        {"somme au maximum", montants::somme(kMax - 1, 1), kMax},
        {"somme au-delà", montants::somme(k2p62, k2p62), rien},
        {"somme en dessous", montants::somme(kMin, -1), rien},
        {"somme d’un rien", montants::somme(rien, 5), rien},
        {"différence", montants::difference(5000, 1500), 3500},
        {"différence au minimum", montants::difference(-1, kMax), kMin},
        {"différence au-delà", montants::difference(kMax, -1), rien},
        {"différence en dessous", montants::difference(kMin, 1), rien},
        {"différence d’un rien", montants::difference(5, rien), rien},
        {"produit", montants::produit(3500, 3), 10500},
        {"produit négatif", montants::produit(-2, k2p62), kMin},
        {"produit au-delà", montants::produit(k2p62, 2), rien},
        {"produit de kMin par -1", montants::produit(kMin, -1), rien},
        {"produit d’un rien", montants::produit(rien, 0), rien},
        {"128 bits dans la plage", montants::dansLaPlage(static_cast<__int128>(kMax)), kMax},
        {"128 bits au-delà", montants::dansLaPlage(static_cast<__int128>(kMax) + 1), rien},
        {"128 bits en dessous", montants::dansLaPlage(static_cast<__int128>(kMin) - 1), rien},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(c.obtenu, c.attendu) << c.nom;
}
