// The bound of the device's sequence numbers, kept in secure storage beside its key: the local
// database gives the numbers, and when that database is lost (deleted, or damaged and set aside)
// while the pairing stays, the numbering goes on above this bound, never back under the same key.
// Its presence also tells that a database existed for this pairing.
//
// The bound is reserved ahead, a block at a time, so that secure storage is written once every
// few hundred numbers rather than at each operation: every number given is at or below it.
#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Coffre;

class SeqCoffre {
public:
    static constexpr const char* cle = "seq_appareil";
    // How far ahead of the last number given the bound is set; it is set again once that number
    // comes within half of this below it.
    static constexpr int64_t bloc = 1000;

    // The bound stored, or none when the key is absent or not a decimal integer.
    static std::optional<int64_t> lire(const std::optional<std::string>& texte);

    // `plafond`: the bound stored now (0 when none).
    SeqCoffre(std::shared_ptr<Coffre> coffre, int64_t plafond);

    // The number `seq` was given: the bound is moved ahead when it comes near. Waits for the write
    // when one is needed; a failure of the store passes on, and the next number tries again.
    QCoro::Task<> reserver(int64_t seq);
    // The same without waiting: the failure is dropped, the next number tries again.
    static void noter(std::shared_ptr<SeqCoffre> seqs, int64_t seq);

    int64_t plafond() const { return m_plafond; }

private:
    std::shared_ptr<Coffre> m_coffre;
    int64_t m_plafond;
    bool m_ecriture = false; // a write of the bound is under way
};
