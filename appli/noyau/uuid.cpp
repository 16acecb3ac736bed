/*
 * Makes version-7 ids: each call draws 16 random bytes and reads the injected clock in
 * milliseconds, then, under the mutex, moves the shared last-millisecond and counter state
 * forward. The time, version, counter and variant then overwrite their bits, and the 16 bytes are
 * written out as hex.
 */
#include "noyau/uuid.h"

#include <botan/system_rng.h>

#include <array>

GenerateurUuid7::GenerateurUuid7(Horloge horloge) : m_horloge(std::move(horloge)) {}

std::string GenerateurUuid7::suivant() {
    std::array<uint8_t, 16> octets{};
    Botan::system_rng().randomize(octets.data(), octets.size());
    const int64_t maintenant =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_horloge().time_since_epoch()).count();

    int64_t ms;
    uint16_t compteur;
    {
        const std::lock_guard verrou(m_verrou);
        if (maintenant > m_dernierMs) {
            m_dernierMs = maintenant;
            // A fresh millisecond starts the counter at a random value in its lower half, leaving room
            // for the ids that follow within the same millisecond.
            m_compteur = static_cast<uint16_t>(((octets[6] << 8) | octets[7]) & 0x07FF);
        } else if (m_compteur < 0x0FFF) {
            ++m_compteur;
        } else {
            // When the counter is full at 0x0FFF, the id borrows the next millisecond. For
            // example, last time 1000 with a full counter gives 1001, even while the clock still
            // reads 1000.
            ++m_dernierMs;
            m_compteur = static_cast<uint16_t>(((octets[6] << 8) | octets[7]) & 0x07FF);
        }
        ms = m_dernierMs;
        compteur = m_compteur;
    }

    // Big-endian 48-bit time: i = 0 takes bits 40–47 and i = 5 takes bits 0–7.
    for (int i = 0; i < 6; ++i)
        octets[i] = static_cast<uint8_t>(static_cast<uint64_t>(ms) >> (40 - 8 * i));
    octets[6] = static_cast<uint8_t>(0x70 | (compteur >> 8));
    octets[7] = static_cast<uint8_t>(compteur & 0xFF);
    octets[8] = static_cast<uint8_t>(0x80 | (octets[8] & 0x3F));

    static constexpr char chiffres[] = "0123456789abcdef";
    std::string texte;
    texte.reserve(36);
    for (size_t i = 0; i < octets.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) texte += '-';
        texte += chiffres[octets[i] >> 4];
        texte += chiffres[octets[i] & 0xF];
    }
    return texte;
}

std::string uuid7() {
    static GenerateurUuid7 generateur;
    return generateur.suivant();
}
