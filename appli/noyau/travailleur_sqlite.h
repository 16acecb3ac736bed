// The one thread that runs the statements of a connection, one job after the other in the order
// they were posted, so that the thread that owns the database never waits for the disk.
#pragma once

#include "noyau/connexion_sqlite.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace sqlite {

class Travailleur {
public:
    Travailleur(std::string chemin, Connexion::Preparation preparer);
    // Runs every job already posted, then closes the connection.
    ~Travailleur();
    Travailleur(const Travailleur&) = delete;
    Travailleur& operator=(const Travailleur&) = delete;

    // `travail` runs on the worker thread, after every job posted before it.
    void poster(std::function<void(Connexion&)> travail);

    // Runs `travail` on the worker thread; the task completes on the thread that awaits it, with
    // the value or the exception of `travail`.
    template <typename T> QCoro::Task<T> executer(std::function<T(Connexion&)> travail) {
        auto promesse = std::make_shared<QPromise<T>>();
        QFuture<T> futur = promesse->future();
        promesse->start();
        poster([promesse, travail = std::move(travail)](Connexion& cx) {
            try {
                if constexpr (std::is_void_v<T>) {
                    travail(cx);
                } else {
                    promesse->addResult(travail(cx));
                }
            } catch (...) {
                promesse->setException(std::current_exception());
            }
            promesse->finish();
        });
        co_return co_await futur;
    }

private:
    void boucle();

    Connexion m_connexion;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<std::function<void(Connexion&)>> m_file;
    bool m_arret = false;
    std::thread m_fil;
};

} // namespace sqlite
