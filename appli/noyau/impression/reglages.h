// The device settings that printing keeps in the local database (key → text), as an interface that
// the local database satisfies through `ReglagesSur`.
#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace impression {

class Reglages {
public:
    virtual ~Reglages() = default;
    // The text of the setting, or nothing when the key is absent.
    virtual QCoro::Task<std::optional<std::string>> reglage(std::string cle) = 0;
    // Inserts or replaces; completes once written; a write failure reaches the caller.
    virtual QCoro::Task<> poserReglage(std::string cle, std::string valeur) = 0;
};

// Any store with the two calls above (the local database), not owned.
template <typename Base> class ReglagesSur final : public Reglages {
public:
    explicit ReglagesSur(Base& base) : m_base(base) {}
    QCoro::Task<std::optional<std::string>> reglage(std::string cle) override {
        return m_base.reglage(std::move(cle));
    }
    QCoro::Task<> poserReglage(std::string cle, std::string valeur) override {
        return m_base.poserReglage(std::move(cle), std::move(valeur));
    }

private:
    Base& m_base;
};

} // namespace impression
