// Secure key-value storage of the device token, the device key and the owner session.
#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>
#include <string>

// What the store holds cannot be read back (a damaged file): every value in it is lost. Other
// failures of the store are thrown as std::runtime_error.
class CoffreIllisible : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Coffre {
public:
    virtual ~Coffre() = default;
    virtual QCoro::Task<std::optional<std::string>> lire(std::string cle) = 0;
    virtual QCoro::Task<> ecrire(std::string cle, std::string valeur) = 0;
    virtual QCoro::Task<> effacer(std::string cle) = 0;
};
