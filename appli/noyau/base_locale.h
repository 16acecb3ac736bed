// The device's one local SQLite database: the offline cache of API reads, the local settings and
// the queue of signed operations waiting to be sent, with the rows of it that could not be read
// back set aside, and the code-protected envelopes whose answer is not known yet. A file found
// damaged when it is opened is set aside whole and replaced by a new one (`ouverture`).
#pragma once

#include "moteur/base/flux.h"
#include "noyau/connexion_sqlite.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

class QObject;
namespace sqlite {
class Travailleur;
}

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

// A code-protected envelope that was (or is being) sent and whose answer is not known yet, under
// the key of the staff action it belongs to.
struct EnvoiSansReponse {
    std::string cle;
    std::string idOperation;
    std::string enveloppe;
    bool operator==(const EnvoiSansReponse&) const = default;
};

// A queued operation as its maker gives it, once its sequence number is known.
struct EntreeFile {
    std::string idOperation;
    std::string type;
    std::string enveloppe;
};

// What the opening of the file found.
struct OuvertureBase {
    // The file was made new (there was none, or the one there was set aside) at an opening whose
    // findings are not settled yet (`reglerOuverture`): every opening says so until then, across
    // restarts, since what was meant for that loss may not have been done before the process died.
    bool neuve = false;
    // Where a damaged file was set aside (renamed beside itself), and how many queued operations it
    // still holds when that could be read from it.
    std::optional<std::string> ecartee;
    std::optional<int64_t> enAttenteEcartee;
    // The last sequence number given out, 0 when none.
    int64_t seq = 0;
    // Names the opening that made the file, the same at each opening until it is settled, so that
    // what is done for it once is not done twice; empty when the file is not new.
    std::string id;
    bool operator==(const OuvertureBase&) const = default;
};

template <> struct std::hash<Lecture> { std::size_t operator()(const Lecture& l) const noexcept; };
template <> struct std::hash<Reglage> { std::size_t operator()(const Reglage& r) const noexcept; };
template <> struct std::hash<FileOperation> {
    std::size_t operator()(const FileOperation& f) const noexcept;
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
    // Takes the next sequence number, has `fabriquer` make the entry that carries it, and writes
    // both in one synced commit: the number is given, signed and stored in a single job. When
    // `fabriquer` throws, the number is written alone (spent, as by `prochainSeq`) and the error
    // passes on. `fabriquer` runs on the database's thread: it must only use what it holds.
    // Gives the number.
    QCoro::Task<int64_t> mettreEnFileNumerotee(std::function<EntreeFile(int64_t seq)> fabriquer);
    QCoro::Task<std::optional<FileOperation>> premiere();
    // The `nombre` oldest entries, oldest first.
    QCoro::Task<std::vector<FileOperation>> premieres(int nombre);
    // The next two are not synced to the disk at once (a power cut may undo them, never the death
    // of the process): a removal undone sends the entry again under its id, and the server answers
    // a known id with the result it gave.
    QCoro::Task<> noterEssai(std::string idOperation, std::string erreur);
    QCoro::Task<> retirer(std::string idOperation);

    // Moves the row numbered `numero`, whole, out of the queue into the set-aside rows. False
    // when no such row is queued.
    QCoro::Task<bool> ecarter(int64_t numero);
    // The rows set aside, oldest first.
    QCoro::Task<std::vector<FileOperation>> ecartees();

    // Calls `rappel` with the number of queued operations, at once (asynchronously) and after every
    // change of the queue, until the subscription ends.
    [[nodiscard]] moteur::Abonnement tailleFile(std::function<void(int64_t)> rappel);
    // Calls `rappel` once, on the owner's thread, when a statement first finds the open file damaged
    // (SQLite reports it corrupt or not a database). Nothing more is done to the file then: only an
    // opening, at the next start, sets it aside. A listener added after that call is not called.
    [[nodiscard]] moteur::Abonnement abimee(std::function<void()> rappel);

    // Code-protected envelopes whose answer is not known, kept (synced) before they are sent and
    // until an answer comes, so that no restart turns a retry into a second action. A second one
    // under the same key leaves the first untouched.
    QCoro::Task<> garderSansReponse(EnvoiSansReponse envoi);
    // Those envelopes still without an answer, oldest first.
    QCoro::Task<std::vector<EnvoiSansReponse>> sansReponse();
    QCoro::Task<> oublierSansReponse(std::string idOperation);
    // The answer (its text) of a kept envelope came: the row stays, answered, so that its action's
    // next call gets that answer instead of acting again. Only the newest answered rows are kept.
    QCoro::Task<> noterReponse(std::string idOperation, std::string reponse);
    // The answer kept for the action under `cle`, if any.
    QCoro::Task<std::optional<std::string>> reponseGardee(std::string cle);

    // The next per-device sequence number ("seq_appareil"), 1 on a fresh database, written before
    // it is given. Throws ErreurBase when the stored value is not a decimal integer.
    QCoro::Task<int64_t> prochainSeq();

    // Opens the file if it is not open yet and says what the opening found. The file is read whole
    // at opening: one that is not a database or is damaged is set aside beside itself with the date
    // in its name and a new one is made (see sqlite::Connexion). A new file is written with what its
    // opening found, in the transaction of its schema, and says it at every opening until
    // `reglerOuverture`. Throws ErreurBase when no file can be opened.
    QCoro::Task<OuvertureBase> ouverture();
    // What the opening that made the file found is dealt with: in one transaction, the last number
    // given out is raised to `minimum` when it is below (the next one follows it; it is never
    // lowered) and no opening says it any more. Gives the last number given out.
    QCoro::Task<int64_t> reglerOuverture(int64_t minimum = 0);
    // Empties the queue, the set-aside rows, the unanswered envelopes, the cache and the settings,
    // in one transaction.
    QCoro::Task<> toutEffacer();

private:
    struct Compteurs;
    template <typename T> QCoro::Task<T> executer(std::function<T(sqlite::Connexion&)> travail);
    // On the worker thread: the queue's size, counted once and then kept up to date.
    int64_t taille(sqlite::Connexion& cx);
    void annoncerTaille(int64_t taille);
    // On the worker thread: tells the owner's thread, once, that the open file is damaged.
    void signalerAbimee();

    std::string m_chemin;
    moteur::Flux<int64_t> m_tailleFile;
    moteur::Flux<bool> m_abimee;
    std::unique_ptr<QObject> m_contexte;    // on the owner's thread: where the sizes are told
    std::unique_ptr<Compteurs> m_compteurs; // used by the worker thread only
    std::unique_ptr<sqlite::Travailleur> d; // last: stopped first
};
