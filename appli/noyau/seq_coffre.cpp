/*
 * Keeps the stored bound of sequence numbers ahead of the numbers given. `reserver` writes a new
 * bound, one block above the number, once that number comes within half a block of it, and `noter`
 * starts the same write without waiting. `m_ecriture` lets only one write run at a time, and a
 * number that arrives during a write is skipped.
 */
#include "noyau/seq_coffre.h"

#include "noyau/coffre.h"

#include <charconv>
#include <exception>

namespace {

// Catches every standard exception so that the write started by `noter` ends quietly; the next
// number given tries again.
QCoro::Task<> reserverSansAttendre(std::shared_ptr<SeqCoffre> seqs, int64_t seq) {
    try {
        co_await seqs->reserver(seq);
    } catch (const std::exception&) {
    }
}

} // namespace

std::optional<int64_t> SeqCoffre::lire(const std::optional<std::string>& texte) {
    if (!texte || texte->empty()) return std::nullopt;
    int64_t valeur = 0;
    const auto [fin, ec] = std::from_chars(texte->data(), texte->data() + texte->size(), valeur);
    // Leftover characters, overflow or a negative value all count as no bound.
    if (ec != std::errc() || fin != texte->data() + texte->size() || valeur < 0) return std::nullopt;
    return valeur;
}

SeqCoffre::SeqCoffre(std::shared_ptr<Coffre> coffre, int64_t plafond)
    : m_coffre(std::move(coffre)), m_plafond(plafond) {}

QCoro::Task<> SeqCoffre::reserver(int64_t seq) {
    // With the bound at 1000, number 500 returns here (500 + 500 ≤ 1000), while 501 writes 1501.
    if (m_ecriture || seq + bloc / 2 <= m_plafond) co_return;
    const int64_t nouveau = seq + bloc;
    m_ecriture = true;
    try {
        co_await m_coffre->ecrire(cle, std::to_string(nouveau));
    } catch (...) {
        m_ecriture = false;
        throw;
    }
    m_ecriture = false;
    // The bound only ever rises, even if it moved during the write.
    if (nouveau > m_plafond) m_plafond = nouveau;
}

void SeqCoffre::noter(std::shared_ptr<SeqCoffre> seqs, int64_t seq) {
    // Nothing to do far below the bound, or while a write is under way (it covers this number).
    if (seqs->m_ecriture || seq + bloc / 2 <= seqs->m_plafond) return;
    reserverSansAttendre(std::move(seqs), seq);
}
