// Where the state container puts work that must run "right after the current step" (microtasks).
// The engine's runtime plugs its own queue in; by default work goes to the Qt event loop.
#pragma once

#include <QObject>

#include <cstddef>
#include <deque>
#include <functional>

namespace moteur {

class Ordonnanceur {
public:
    virtual ~Ordonnanceur() = default;
    // Runs `tache` later on this thread, after the caller has returned, in the order of the calls.
    virtual void planifier(std::function<void()> tache) = 0;
};

// Posts each task to the Qt event loop of the current thread. Tasks still queued when this object
// is destroyed are dropped.
class OrdonnanceurQt final : public Ordonnanceur {
public:
    void planifier(std::function<void()> tache) override;

private:
    QObject m_contexte;
};

// Keeps the tasks until `vider` runs them: tests decide when the "next step" comes.
class OrdonnanceurManuel final : public Ordonnanceur {
public:
    void planifier(std::function<void()> tache) override;
    // Runs queued tasks, including those they queue, until none is left; gives how many ran.
    std::size_t vider();
    bool vide() const { return m_file.empty(); }

private:
    std::deque<std::function<void()>> m_file;
};

} // namespace moteur
