// Ids made on the device for operations and new records: UUID version 7 (RFC 9562), written in
// lower-case hexadecimal as 8-4-4-4-12.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <string>

// 48 bits of Unix time in milliseconds, the version, a 12-bit counter that keeps the ids of one
// millisecond in increasing order (the time moves on by one when it runs out, or when the clock goes
// back), the variant and 62 random bits from the system's secure source. Safe to share between threads.
class GenerateurUuid7 {
public:
    using Horloge = std::function<std::chrono::system_clock::time_point()>;
    explicit GenerateurUuid7(Horloge horloge = std::chrono::system_clock::now);

    std::string suivant();

private:
    Horloge m_horloge;
    std::mutex m_verrou;
    int64_t m_dernierMs = std::numeric_limits<int64_t>::min();
    uint16_t m_compteur = 0;
};

// A new id from the process's generator on the system clock.
std::string uuid7();
