/*
 * Backs ReseauFactice: each request is counted and gets a new ReponseFactice with a copy of the
 * current status, type and body. Headers are set at once but signals are queued, so the caller
 * connects to the reply before metaDataChanged, readyRead and finished arrive.
 */
#include "reseau_factice.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QPointer>

#include <algorithm>
#include <cstring>

namespace fuzz {
namespace {

class ReponseFactice : public QNetworkReply {
public:
    ReponseFactice(QNetworkAccessManager::Operation operation, const QNetworkRequest& requete, int statut,
                   const QByteArray& type, QByteArray corps, QObject* parent)
        : QNetworkReply(parent), m_corps(std::move(corps)) {
        setRequest(requete);
        setUrl(requete.url());
        setOperation(operation);
        // Unbuffered, so reads go straight to readData with no copy kept in QIODevice's buffer.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, statut);
        if (!type.isEmpty()) setRawHeader("Content-Type", type);
        setRawHeader("Content-Length", QByteArray::number(m_corps.size()));
        setHeader(QNetworkRequest::ContentLengthHeader, m_corps.size());
        QPointer<ReponseFactice> moi(this);
        QMetaObject::invokeMethod(
            this,
            [moi] {
                // The QPointer checks stop the sequence if a slot deleted the reply; the
                // isFinished check keeps an abort made from a slot from causing a second finished.
                if (!moi) return;
                emit moi->metaDataChanged();
                if (!moi) return;
                if (moi->bytesAvailable() > 0) emit moi->readyRead();
                if (!moi || moi->isFinished()) return;
                moi->setFinished(true);
                emit moi->finished();
            },
            Qt::QueuedConnection);
    }

    void abort() override {
        if (isFinished()) return;
        // With the position at the end, readData returns -1, the reply being finished.
        m_position = m_corps.size();
        setError(QNetworkReply::OperationCanceledError, QStringLiteral("annulée"));
        setFinished(true);
        emit errorOccurred(QNetworkReply::OperationCanceledError);
        emit finished();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return (m_corps.size() - m_position) + QNetworkReply::bytesAvailable();
    }

protected:
    qint64 readData(char* donnees, qint64 maximum) override {
        const qint64 n = std::min<qint64>(maximum, m_corps.size() - m_position);
        // -1 marks the end once finished; 0 means more may come.
        if (n <= 0) return isFinished() ? -1 : 0;
        std::memcpy(donnees, m_corps.constData() + m_position, static_cast<std::size_t>(n));
        m_position += n;
        return n;
    }

private:
    QByteArray m_corps;
    qint64 m_position = 0;
};

} // namespace

void ReseauFactice::repondre(int statut, QByteArray typeContenu, QByteArray corps) {
    m_statut = statut;
    m_type = std::move(typeContenu);
    m_corps = std::move(corps);
    // Resetting the count lets a target check the requests made for this answer alone.
    m_requetes = 0;
}

QNetworkReply* ReseauFactice::createRequest(Operation operation, const QNetworkRequest& requete,
                                            QIODevice* donnees) {
    ++m_requetes;
    (void)donnees;
    // The request body is ignored; the reply's parent is the manager.
    return new ReponseFactice(operation, requete, m_statut, m_type, m_corps, this);
}

} // namespace fuzz
