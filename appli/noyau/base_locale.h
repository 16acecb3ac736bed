// The device's one local SQLite database: the offline cache of API reads, the local settings and
// the queue of signed operations waiting to be sent.
#pragma once

#include "moteur/base/flux.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

using Horodatage = std::chrono::sys_seconds;

struct Lecture {
    std::string chemin;
    std::string contenu;
    Horodatage lueLe;
    bool operator==(const Lecture&) const = default;
    std::string texte() const;
};

struct Reglage {
    std::string cle;
    std::string valeur;
    bool operator==(const Reglage&) const = default;
    std::string texte() const;
};

struct FileOperation {
    int64_t numero = 0;
    std::string idOperation;
    std::string type;
    std::string enveloppe;
    Horodatage ajouteeLe;
    int64_t essais = 0;
    std::optional<std::string> derniereErreur;
    bool operator==(const FileOperation&) const = default;
    std::string texte() const;
};

template <> struct std::hash<Lecture> { std::size_t operator()(const Lecture& l) const noexcept; };
template <> struct std::hash<Reglage> { std::size_t operator()(const Reglage& r) const noexcept; };
template <> struct std::hash<FileOperation> {
    std::size_t operator()(const FileOperation& f) const noexcept;
};

// A failure of the database (file that cannot be opened, full disk, lock held too long, damaged
// file, unreadable sequence number). The message is French and ends with SQLite's own text.
class ErreurBase : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Only the thread that created it calls it. Statements run one after the other, in the order of the
// calls, on one worker thread; each method gives a task that completes on the calling thread.
class BaseLocale {
public:
    // "brasto.sqlite" in the user's documents folder.
    static std::string cheminParDefaut();

    explicit BaseLocale(std::string chemin = cheminParDefaut());
    // Waits for the statements already issued, then closes the file.
    ~BaseLocale();
    BaseLocale(const BaseLocale&) = delete;
    BaseLocale& operator=(const BaseLocale&) = delete;

    const std::string& chemin() const { return m_chemin; }

    QCoro::Task<std::optional<Lecture>> lecture(std::string chemin);
    QCoro::Task<> garderLecture(std::string chemin, std::string contenu);

    QCoro::Task<std::optional<std::string>> reglage(std::string cle);
    QCoro::Task<> poserReglage(std::string cle, std::string valeur);
    QCoro::Task<> retirerReglage(std::string cle);

    // A second entry with the same id leaves the first one untouched.
    QCoro::Task<> mettreEnFile(std::string idOperation, std::string type, std::string enveloppe);
    QCoro::Task<std::optional<FileOperation>> premiere();
    QCoro::Task<> noterEssai(std::string idOperation, std::string erreur);
    QCoro::Task<> retirer(std::string idOperation);

    // Calls `rappel` with the number of queued operations, at once (asynchronously) and after every
    // change of the queue, until the subscription ends.
    [[nodiscard]] moteur::Abonnement tailleFile(std::function<void(int64_t)> rappel);

    // The next per-device sequence number ("seq_appareil"), 1 on a fresh database. Throws ErreurBase
    // when the stored value is not a decimal integer.
    QCoro::Task<int64_t> prochainSeq();
    // Empties the queue, the cache and the settings, in one transaction.
    QCoro::Task<> toutEffacer();

private:
    struct Travailleur;
    class Connexion;
    template <typename T>
    QCoro::Task<T> executer(std::function<T(Connexion&)> travail, bool changeFile = false);
    void annoncerTaille(int64_t taille);

    std::string m_chemin;
    moteur::Flux<int64_t> m_tailleFile;
    std::unique_ptr<Travailleur> d;
};
