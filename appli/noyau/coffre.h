// Secure key-value storage of the device token, the device key and the owner session.
#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

class Coffre {
public:
    virtual ~Coffre() = default;
    virtual QCoro::Task<std::optional<std::string>> lire(std::string cle) = 0;
    virtual QCoro::Task<> ecrire(std::string cle, std::string valeur) = 0;
    virtual QCoro::Task<> effacer(std::string cle) = 0;
};
