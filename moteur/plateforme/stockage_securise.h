// Secure key-value storage of the platform: small secrets (tokens, keys) kept for the current user.
#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace moteur {

// The store exists but what it holds cannot be decoded (a truncated or damaged file): its values are
// lost. Writing or erasing a key starts a new, readable store.
class StockageIllisible : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure of the platform store is thrown as std::runtime_error (StockageIllisible when its content
// cannot be decoded); its text never holds a value.
class StockageSecurise {
public:
    virtual ~StockageSecurise() = default;
    // The stored text, or nothing when the key is absent.
    virtual QCoro::Task<std::optional<std::string>> lire(std::string cle) = 0;
    // Stores or replaces the text.
    virtual QCoro::Task<> ecrire(std::string cle, std::string valeur) = 0;
    // Removes the key; nothing happens when it is absent.
    virtual QCoro::Task<> effacer(std::string cle) = 0;
};

// The store of this platform (on Linux, a StockageFichier in the application's data folder).
std::unique_ptr<StockageSecurise> stockageSecuriseSysteme();

} // namespace moteur
