// The one thread that runs the statements of a connection, one job after the other in the order
// they were posted, so that the thread that owns the database never waits for the disk.
#pragma once

#include "noyau/connexion_sqlite.h"

#include <QCoro/QCoroTask>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

class QObject;

namespace sqlite {

class Travailleur {
public:
    Travailleur(std::string chemin, Connexion::Preparation preparer);
    // Runs every job already posted, then closes the connection. The waits that these jobs end
    // still resume, on the owner's thread, at its next turn of the event loop.
    ~Travailleur();
    Travailleur(const Travailleur&) = delete;
    Travailleur& operator=(const Travailleur&) = delete;

    // `travail` runs on the worker thread, after every job posted before it.
    void poster(std::function<void(Connexion&)> travail);

    // Runs `travail` on the worker thread; the task completes on the thread that created this
    // worker (the only one that calls it), with the value or the exception of `travail`.
    template <typename T> QCoro::Task<T> executer(std::function<T(Connexion&)> travail) {
        Attente<T> attente(*this, std::move(travail)); // named: GCC 12 mishandles temporaries of co_await
        co_return co_await attente;
    }

private:
    // The end of one job, written by the worker thread before it hands the wait back.
    template <typename T> struct Issue {
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> valeur;
        std::exception_ptr erreur;
    };

    // One job awaited: posted when the caller suspends, resumed by one event posted to the
    // owner's thread once it has run (no future, watcher or extra wake-up in between).
    template <typename T> class Attente {
    public:
        Attente(Travailleur& travailleur, std::function<T(Connexion&)> travail)
            : m_travailleur(travailleur), m_travail(std::move(travail)) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> suite) {
            m_travailleur.posterPuisReprendre(
                [issue = m_issue, travail = std::move(m_travail)](Connexion& cx) {
                    try {
                        if constexpr (std::is_void_v<T>) {
                            travail(cx);
                            issue->valeur.emplace(true);
                        } else {
                            issue->valeur.emplace(travail(cx));
                        }
                    } catch (...) {
                        issue->erreur = std::current_exception();
                    }
                },
                suite);
        }
        T await_resume() {
            if (m_issue->erreur) std::rethrow_exception(m_issue->erreur);
            if constexpr (!std::is_void_v<T>) return std::move(*m_issue->valeur);
        }

    private:
        Travailleur& m_travailleur;
        std::function<T(Connexion&)> m_travail;
        // Shared: a wait dropped before its job ran leaves the worker somewhere to write.
        std::shared_ptr<Issue<T>> m_issue = std::make_shared<Issue<T>>();
    };

    // Posts `travail`, then the resumption of `suite` on the owner's thread.
    void posterPuisReprendre(std::function<void(Connexion&)> travail, std::coroutine_handle<> suite);
    void boucle();

    Connexion m_connexion;
    QObject* m_retour; // on the owner's thread: where the waits resume; released after the worker
    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<std::function<void(Connexion&)>> m_file;
    bool m_arret = false;
    std::thread m_fil;
};

} // namespace sqlite
