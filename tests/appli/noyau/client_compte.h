#pragma once

#include <QNetworkAccessManager>

namespace essai {

// An HTTP client that counts the requests sent through it.
class ClientCompte : public QNetworkAccessManager {
public:
    int requetes = 0;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& requete, QIODevice* donnees) override {
        ++requetes;
        return QNetworkAccessManager::createRequest(op, requete, donnees);
    }
};

} // namespace essai
