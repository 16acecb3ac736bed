// An HTTP client whose every request gets the answer set beforehand (status, content type, body),
// delivered from the event loop as a network answer would be: the API client under test reads it
// through its real code, with no socket.
#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>

namespace fuzz {

class ReseauFactice : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    void repondre(int statut, QByteArray typeContenu, QByteArray corps);
    // Requests made since the last answer was set.
    int requetes() const { return m_requetes; }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& requete,
                                 QIODevice* donnees) override;

private:
    int m_statut = 200;
    QByteArray m_type;
    QByteArray m_corps;
    int m_requetes = 0;
};

} // namespace fuzz
