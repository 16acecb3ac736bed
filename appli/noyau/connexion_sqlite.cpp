#include "noyau/connexion_sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <mutex>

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

} // namespace

void echouer(const char* action, std::string_view detail) {
    throw ErreurBase("Base locale : " + std::string(action) + " impossible (" + std::string(detail) + ")");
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
    echouer(m_action, sqlite3_errmsg(m_db));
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
    if (rc != SQLITE_OK) echouer(m_action, sqlite3_errmsg(m_db));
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
            echouer(action, sqlite3_errmsg(db));
        }
    }
    return Requete(db, st, action);
}

void Connexion::sql(const char* texte, const char* action) {
    sqlite3* db = ouvrir();
    if (sqlite3_exec(db, texte, nullptr, nullptr, nullptr) != SQLITE_OK) echouer(action, sqlite3_errmsg(db));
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
        echouer(kOuverture, detail);
    }
    sqlite3_busy_timeout(db, kAttenteVerrouMs);
    m_db = db;
    try {
        // WAL: a commit appends to the log and syncs it once, instead of writing, syncing and
        // deleting a journal. FULL: every commit is on the disk when it returns.
        sql("PRAGMA journal_mode = WAL", kOuverture);
        sql("PRAGMA synchronous = FULL", kOuverture);
        if (m_preparer) m_preparer(*this);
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
