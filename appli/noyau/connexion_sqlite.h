// A thin wrapper over one SQLite connection: the file is created readable by its owner only and
// runs in WAL mode with full sync, statements are prepared once and kept, and write transactions
// roll back when their body throws. One thread at a time uses a connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

// A failure of the database (file that cannot be opened, full disk, lock held too long, damaged
// file, unreadable sequence number). The message is French and ends with SQLite's own text.
class ErreurBase : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file is damaged: it is not a database, or SQLite finds its content corrupt.
class BaseEndommagee : public ErreurBase {
public:
    using ErreurBase::ErreurBase;
};

// The file cannot be opened for writing (something else in its place, no permission, an I/O error,
// a read-only file).
class BaseInaccessible : public ErreurBase {
public:
    using ErreurBase::ErreurBase;
};

// The device's storage is at fault: the file cannot be opened, nor moved aside for a new one (the
// folder cannot be written, the disk is full). Nothing the application does can mend it.
class StockageEnDefaut : public ErreurBase {
public:
    using ErreurBase::ErreurBase;
};

namespace sqlite {

constexpr const char* kLecture = "lecture";
constexpr const char* kEcriture = "écriture";
constexpr const char* kOuverture = "ouverture";

// Throws ErreurBase("Base locale : <action> impossible (<detail>)").
[[noreturn]] void echouer(const char* action, std::string_view detail);
// The same with SQLite's text for the last failure on `db`: BaseEndommagee when it says the file is
// damaged, BaseInaccessible when it cannot be opened or written for what it is or where it lies.
[[noreturn]] void echouer(sqlite3* db, const char* action);

// The integer in the first column of the first row of `sql`, read from the file at `chemin` opened
// read-only (never created nor changed); none when anything fails.
std::optional<int64_t> entierEnLectureSeule(const std::string& chemin, const char* sql);

// One prepared statement in use: parameters are bound by position, and the statement is reset for
// its next use when this goes out of scope.
class Requete {
public:
    Requete(sqlite3* db, sqlite3_stmt* st, const char* action) : m_db(db), m_st(st), m_action(action) {}
    Requete(const Requete&) = delete;
    Requete& operator=(const Requete&) = delete;
    ~Requete();

    Requete& lier(int i, std::string_view texte);
    Requete& lier(int i, int64_t entier);
    Requete& lier(int i, std::chrono::sys_seconds h) {
        return lier(i, static_cast<int64_t>(h.time_since_epoch().count()));
    }

    // True for a row, false when done.
    bool pas();
    void executer();

    bool nul(int c) const;
    int64_t entier(int c) const;
    std::chrono::sys_seconds horodatage(int c) const {
        return std::chrono::sys_seconds(std::chrono::seconds(entier(c)));
    }
    std::string texte(int c) const;

private:
    void verifier(int rc);
    sqlite3* m_db;
    sqlite3_stmt* m_st;
    const char* m_action;
};

class Connexion {
public:
    // Creates or upgrades the schema when the file is opened, before any other statement.
    using Preparation = std::function<void(Connexion&)>;

    // Opened at the first statement: the folder is made, a new file is created with mode 0600 and
    // an existing one is set to it (with its journal files), then `preparer` runs. A file found
    // damaged or inaccessible while it is opened and prepared (BaseEndommagee, which `preparer` may
    // throw too, or BaseInaccessible) is renamed beside itself with the date and time, its journal
    // files with it, and a new one is made in its place: nothing is deleted, and the device is never
    // left with a file it cannot open. The log found at opening goes aside as it was on the disk,
    // before SQLite read it. When nothing can be moved, or the disk is full, StockageEnDefaut. The new
    // name is noted beside the file before anything is renamed, until the new file is made: an
    // opening after a process that died in between finishes the move and gives that name
    // (`ecartee`) to the new file it makes.
    Connexion(std::string chemin, Preparation preparer);
    ~Connexion();
    Connexion(const Connexion&) = delete;
    Connexion& operator=(const Connexion&) = delete;

    const std::string& chemin() const { return m_chemin; }
    // Where the damaged file was set aside by this connection, or by a process that died before it
    // made the new file, if it was.
    const std::optional<std::string>& ecartee() const { return m_ecartee; }
    // Whether a write-ahead log with content lay beside the file when it was opened (the process
    // that wrote it did not close it): a file that then reads as new lost what that log held.
    bool journalALOuverture() const { return m_journal.has_value(); }

    // A statement prepared at its first use and kept: `sql` must be a string literal (it is the key).
    Requete requete(const char* sql, const char* action);
    void sql(const char* texte, const char* action);
    // Rows changed by the latest INSERT, UPDATE or DELETE.
    int64_t modifiees();
    // Changes whenever another connection commits to the file.
    int64_t versionDonnees();

    // Runs `corps` inside one write transaction, rolled back when it throws.
    template <typename F> auto transaction(F&& corps) {
        sql("BEGIN IMMEDIATE", kEcriture);
        try {
            if constexpr (std::is_void_v<decltype(corps())>) {
                corps();
                sql("COMMIT", kEcriture);
            } else {
                auto resultat = corps();
                sql("COMMIT", kEcriture);
                return resultat;
            }
        } catch (...) {
            annulerTransaction();
            throw;
        }
    }

    // Runs `corps` with commits that are not synced to the disk: they survive the death of the
    // process at once, and a power cut only until the next synced commit, which writes them too
    // (the log is written in order). For writes that may be lost to a power cut without harm.
    template <typename F> void sansSynchro(F&& corps) {
        synchro(false);
        try {
            corps();
        } catch (...) {
            synchro(true);
            throw;
        }
        synchro(true);
    }

private:
    sqlite3* ouvrir();
    sqlite3* ouvrirFichier();
    void fermer();
    void annulerTransaction();
    void synchro(bool complete);

    std::string m_chemin;
    Preparation m_preparer;
    sqlite3* m_db = nullptr;
    std::map<const char*, sqlite3_stmt*> m_requetes;
    std::optional<std::string> m_ecartee;
    std::optional<std::string> m_journal; // a copy of the log found at opening, while it is opened
};

} // namespace sqlite
