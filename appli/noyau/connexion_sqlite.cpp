#include "noyau/connexion_sqlite.h"

#include "noyau/etapes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sqlite {
namespace {

constexpr int kAttenteVerrouMs = 3000;

// SQLite's temporary files go to the platform's temporary folder; set once per process, before the
// first connection is opened, as SQLite requires.
void poserDossierTemporaire() {
    static std::once_flag fait;
    std::call_once(fait, [] {
        const QByteArray dossier =
            QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).toUtf8();
        if (dossier.isEmpty()) return;
#ifdef _WIN32
        sqlite3_win32_set_directory8(SQLITE_WIN32_TEMP_DIRECTORY_TYPE, dossier.constData());
#else
        if (sqlite3_temp_directory == nullptr) sqlite3_temp_directory = sqlite3_mprintf("%s", dossier.constData());
#endif
    });
}

// The file holds the queue of signed operations and the cached reads: only its owner may read it.
// SQLite gives its journal files the mode of the database file, so they follow.
void restreindreAuProprietaire(const std::string& chemin) {
#ifndef _WIN32
    const int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return; // SQLite reports why it cannot open it
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    for (const char* suffixe : {"-wal", "-shm", "-journal"}) {
        const std::string annexe = chemin + suffixe;
        ::chmod(annexe.c_str(), S_IRUSR | S_IWUSR); // absent files stay absent
    }
#else
    (void)chemin;
#endif
}

constexpr const char* kAnnexes[] = {"-wal", "-shm", "-journal"};

bool fichierPresent(const std::string& chemin) {
    return QFileInfo::exists(QString::fromStdString(chemin));
}

// Where a setting aside notes its new name before it renames anything, until the new file made in
// its place holds what it was made for: a process that dies in between leaves it to the next opening.
std::string cheminMiseDeCote(const std::string& chemin) {
    return chemin + ".mise-de-cote";
}

void retirerMiseDeCote(const std::string& chemin) {
    std::error_code erreur;
    std::filesystem::remove(std::filesystem::path(cheminMiseDeCote(chemin)), erreur);
}

// Moves the journal files of `chemin` to `cible` (a log left beside a new file would be replayed
// into it), each unless `cible` has one already.
void deplacerAnnexes(const std::string& chemin, const std::string& cible) {
    std::error_code erreur;
    for (const char* suffixe : kAnnexes) {
        if (fichierPresent(chemin + suffixe) && !fichierPresent(cible + suffixe))
            std::filesystem::rename(std::filesystem::path(chemin + suffixe),
                                    std::filesystem::path(cible + suffixe), erreur);
    }
}

// Renames the damaged file and its journal files to "<chemin>.abimee-<date>-<heure>", with "-2",
// "-3"… when that name is taken. The new name, or none when nothing could be moved (nothing there,
// or a folder that cannot be written). Whatever lies there is moved, a folder too.
std::optional<std::string> mettreDeCote(const std::string& chemin) {
    const std::string base =
        chemin + ".abimee-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    std::string cible = base;
    for (int n = 2;; ++n) {
        bool libre = !fichierPresent(cible);
        for (const char* suffixe : kAnnexes)
            libre = libre && !fichierPresent(cible + suffixe);
        if (libre) break;
        cible = base + "-" + std::to_string(n);
    }
    {
        QFile note(QString::fromStdString(cheminMiseDeCote(chemin)));
        if (note.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            note.write(QByteArray::fromStdString(cible));
            note.flush();
#ifndef _WIN32
            ::fsync(note.handle());
#endif
        }
    }
    std::error_code erreur;
    std::filesystem::rename(std::filesystem::path(chemin), std::filesystem::path(cible), erreur);
    if (erreur) {
        retirerMiseDeCote(chemin);
        return std::nullopt;
    }
    deplacerAnnexes(chemin, cible);
    return cible;
}

// A setting aside that the death of the process cut short, before the new file was made for it:
// its journal files follow it, and its name is given so that the new file says it. None when there
// is none, or nothing was renamed (the note goes then).
std::optional<std::string> miseDeCoteInterrompue(const std::string& chemin) {
    QFile note(QString::fromStdString(cheminMiseDeCote(chemin)));
    if (!note.exists()) return std::nullopt;
    std::string cible;
    if (note.open(QIODevice::ReadOnly)) cible = note.readAll().toStdString();
    note.close();
    // Only a name beside the file, as `mettreDeCote` makes them.
    if (cible.rfind(chemin + ".abimee-", 0) != 0 ||
        cible.find_first_of("/\\", chemin.size()) != std::string::npos || !fichierPresent(cible)) {
        retirerMiseDeCote(chemin);
        return std::nullopt;
    }
    // The new file is made only once everything was moved: without it, journal files left beside
    // it are the set-aside file's.
    if (!fichierPresent(chemin)) deplacerAnnexes(chemin, cible);
    return cible;
}

// A copy of the write-ahead log left beside the file by a process that did not close it, taken
// before SQLite reads it (a log it finds spoiled is dropped at the next write or close). None
// when there is no such log or it cannot be copied.
std::optional<std::string> copierJournal(const std::string& chemin) {
    std::error_code erreur;
    const std::string copie = chemin + ".journal-ouverture";
    std::filesystem::remove(std::filesystem::path(copie), erreur); // left by a process killed while opening
    const std::filesystem::path journal(chemin + "-wal");
    const auto taille = std::filesystem::file_size(journal, erreur);
    if (erreur || taille == 0) return std::nullopt;
    std::filesystem::copy_file(journal, std::filesystem::path(copie),
                               std::filesystem::copy_options::overwrite_existing, erreur);
    if (erreur) return std::nullopt;
    return copie;
}

// What SQLite cannot open, or open for writing, for what the file is or where it lies.
bool inaccessible(int code) {
    return code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_IOERR || code == SQLITE_READONLY;
}

} // namespace

void echouer(const char* action, std::string_view detail) {
    throw ErreurBase("Base locale : " + std::string(action) + " impossible (" + std::string(detail) + ")");
}

void echouer(sqlite3* db, const char* action) {
    const int code = sqlite3_errcode(db) & 0xff;
    const std::string texte = "Base locale : " + std::string(action) + " impossible (" + sqlite3_errmsg(db) + ")";
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) throw BaseEndommagee(texte);
    if (inaccessible(code)) throw BaseInaccessible(texte);
    throw ErreurBase(texte);
}

std::optional<int64_t> entierEnLectureSeule(const std::string& chemin, const char* sql) {
    sqlite3* db = nullptr;
    std::optional<int64_t> valeur;
    if (sqlite3_open_v2(chemin.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            valeur = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return valeur;
}

Requete::~Requete() {
    sqlite3_reset(m_st);
    sqlite3_clear_bindings(m_st);
}

Requete& Requete::lier(int i, std::string_view texte) {
    verifier(sqlite3_bind_text(m_st, i, texte.data(), static_cast<int>(texte.size()), SQLITE_TRANSIENT));
    return *this;
}

Requete& Requete::lier(int i, int64_t entier) {
    verifier(sqlite3_bind_int64(m_st, i, entier));
    return *this;
}

bool Requete::pas() {
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    echouer(m_db, m_action);
}

void Requete::executer() {
    while (pas()) {
    }
}

bool Requete::nul(int c) const {
    return sqlite3_column_type(m_st, c) == SQLITE_NULL;
}

int64_t Requete::entier(int c) const {
    return sqlite3_column_int64(m_st, c);
}

std::string Requete::texte(int c) const {
    const auto* octets = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
    return octets ? std::string(octets, static_cast<std::size_t>(sqlite3_column_bytes(m_st, c)))
                  : std::string();
}

void Requete::verifier(int rc) {
    if (rc != SQLITE_OK) echouer(m_db, m_action);
}

Connexion::Connexion(std::string chemin, Preparation preparer)
    : m_chemin(std::move(chemin)), m_preparer(std::move(preparer)) {}

Connexion::~Connexion() {
    fermer();
}

Requete Connexion::requete(const char* sql, const char* action) {
    sqlite3* db = ouvrir();
    auto& st = m_requetes[sql];
    if (!st) {
        const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
        if (rc != SQLITE_OK) {
            m_requetes.erase(sql);
            echouer(db, action);
        }
    }
    return Requete(db, st, action);
}

void Connexion::sql(const char* texte, const char* action) {
    sqlite3* db = ouvrir();
    if (sqlite3_exec(db, texte, nullptr, nullptr, nullptr) != SQLITE_OK) echouer(db, action);
}

int64_t Connexion::modifiees() {
    return sqlite3_changes64(ouvrir());
}

int64_t Connexion::versionDonnees() {
    auto r = requete("PRAGMA data_version", kLecture);
    r.pas();
    return r.entier(0);
}

void Connexion::annulerTransaction() {
    if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Connexion::synchro(bool complete) {
    // Outside a transaction, as SQLite requires; the setting belongs to this connection only.
    sql(complete ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL", kEcriture);
}

sqlite3* Connexion::ouvrir() {
    if (m_db) return m_db;
    if (auto cible = miseDeCoteInterrompue(m_chemin)) m_ecartee = std::move(cible);
    m_journal = copierJournal(m_chemin);
    const auto sansCopie = [this] {
        if (!m_journal) return;
        std::error_code erreur;
        std::filesystem::remove(std::filesystem::path(*m_journal), erreur);
        m_journal.reset();
    };
    std::string raison;
    try {
        sqlite3* db = ouvrirFichier();
        sansCopie();
        retirerMiseDeCote(m_chemin);
        return db;
    } catch (const BaseEndommagee& e) {
        raison = e.what();
    } catch (const BaseInaccessible& e) {
        raison = e.what();
    } catch (...) {
        sansCopie();
        throw;
    }
    std::optional<std::string> ecartee = mettreDeCote(m_chemin);
    if (!ecartee) {
        sansCopie();
        throw StockageEnDefaut(raison);
    }
    // The log as it was found goes with the file, in place of what SQLite left of it.
    if (m_journal) {
        std::error_code erreur;
        std::filesystem::rename(std::filesystem::path(*m_journal), std::filesystem::path(*ecartee + "-wal"), erreur);
        sansCopie();
    }
    m_ecartee = std::move(ecartee);
    etapes::marquer("base.mise-de-cote");
    // A new file; when even that cannot be made, the storage is at fault.
    try {
        sqlite3* db = ouvrirFichier();
        retirerMiseDeCote(m_chemin);
        return db;
    } catch (const BaseEndommagee& e) {
        throw StockageEnDefaut(e.what());
    } catch (const BaseInaccessible& e) {
        throw StockageEnDefaut(e.what());
    }
}

sqlite3* Connexion::ouvrirFichier() {
    poserDossierTemporaire();
    const QFileInfo fichier(QString::fromStdString(m_chemin));
    QDir().mkpath(fichier.absolutePath());
    restreindreAuProprietaire(m_chemin);
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(m_chemin.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        if (inaccessible(rc & 0xff))
            throw BaseInaccessible("Base locale : " + std::string(kOuverture) + " impossible (" + detail + ")");
        echouer(kOuverture, detail);
    }
    sqlite3_busy_timeout(db, kAttenteVerrouMs);
    m_db = db;
    try {
        // A file the device may not write (SQLite then opens it for reading alone) is of no use.
        if (sqlite3_db_readonly(db, "main") == 1)
            throw BaseInaccessible("Base locale : " + std::string(kOuverture) + " impossible (fichier en lecture seule)");
        // WAL: a commit appends to the log and syncs it once, instead of writing, syncing and
        // deleting a journal. FULL: every commit is on the disk when it returns.
        sql("PRAGMA journal_mode = WAL", kOuverture);
        sql("PRAGMA synchronous = FULL", kOuverture);
        if (m_preparer) m_preparer(*this);
    } catch (const ErreurBase& e) {
        // A full disk: moving the file aside would not help.
        const bool plein = (sqlite3_errcode(m_db) & 0xff) == SQLITE_FULL;
        fermer();
        if (plein) throw StockageEnDefaut(e.what());
        throw;
    } catch (...) {
        fermer();
        throw;
    }
    return m_db;
}

void Connexion::fermer() {
    for (auto& [sql, st] : m_requetes)
        sqlite3_finalize(st);
    m_requetes.clear();
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

} // namespace sqlite
