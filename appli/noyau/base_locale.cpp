#include "noyau/base_locale.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QStandardPaths>

#include <sqlite3.h>

#include <charconv>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

std::string texteHorodatage(Horodatage h) {
    const std::time_t t = h.time_since_epoch().count();
    std::tm tm{};
    gmtime_r(&t, &tm);
    char tampon[32];
    std::strftime(tampon, sizeof tampon, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return tampon;
}

Horodatage maintenant() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

void combiner(std::size_t& graine, std::size_t valeur) {
    graine ^= valeur + 0x9e3779b97f4a7c15ULL + (graine << 6) + (graine >> 2);
}

[[noreturn]] void echouer(const char* action, std::string_view detail) {
    throw ErreurBase("Base locale : " + std::string(action) + " impossible (" + std::string(detail) + ")");
}

constexpr const char* kLecture = "lecture";
constexpr const char* kEcriture = "écriture";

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

constexpr const char* kSchema = R"sql(
CREATE TABLE file_operations (
    numero INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    id_operation TEXT NOT NULL UNIQUE,
    type TEXT NOT NULL,
    enveloppe TEXT NOT NULL,
    ajoutee_le INTEGER NOT NULL,
    essais INTEGER NOT NULL DEFAULT 0,
    derniere_erreur TEXT NULL
);
CREATE TABLE lectures (
    chemin TEXT NOT NULL PRIMARY KEY,
    contenu TEXT NOT NULL,
    lue_le INTEGER NOT NULL
);
CREATE TABLE reglages (
    cle TEXT NOT NULL PRIMARY KEY,
    valeur TEXT NOT NULL
);
PRAGMA user_version = 1;
)sql";

constexpr const char* kPoserReglage = "INSERT INTO reglages (cle, valeur) VALUES (?, ?) ON CONFLICT (cle) DO "
                                      "UPDATE SET valeur = excluded.valeur";
constexpr const char* kLireReglage = "SELECT valeur FROM reglages WHERE cle = ?";
constexpr int kAttenteVerrouMs = 3000;

} // namespace

// One prepared statement in use: parameters are bound by position, and the statement is reset for
// its next use when this goes out of scope.
class Requete {
public:
    Requete(sqlite3* db, sqlite3_stmt* st, const char* action) : m_db(db), m_st(st), m_action(action) {}
    Requete(const Requete&) = delete;
    ~Requete() {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }

    Requete& lier(int i, std::string_view texte) {
        verifier(sqlite3_bind_text(m_st, i, texte.data(), static_cast<int>(texte.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Requete& lier(int i, int64_t entier) {
        verifier(sqlite3_bind_int64(m_st, i, entier));
        return *this;
    }
    Requete& lier(int i, Horodatage h) { return lier(i, static_cast<int64_t>(h.time_since_epoch().count())); }

    // True for a row, false when done.
    bool pas() {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        echouer(m_action, sqlite3_errmsg(m_db));
    }
    void executer() {
        while (pas()) {
        }
    }

    bool nul(int c) const { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }
    int64_t entier(int c) const { return sqlite3_column_int64(m_st, c); }
    Horodatage horodatage(int c) const { return Horodatage(std::chrono::seconds(entier(c))); }
    std::string texte(int c) const {
        const auto* octets = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        return octets ? std::string(octets, static_cast<std::size_t>(sqlite3_column_bytes(m_st, c)))
                      : std::string();
    }

private:
    void verifier(int rc) {
        if (rc != SQLITE_OK) echouer(m_action, sqlite3_errmsg(m_db));
    }
    sqlite3* m_db;
    sqlite3_stmt* m_st;
    const char* m_action;
};

// The connection, used only by the worker thread; opened at its first statement.
class BaseLocale::Connexion {
public:
    explicit Connexion(std::string chemin) : m_chemin(std::move(chemin)) {}
    ~Connexion() {
        for (auto& [sql, st] : m_requetes)
            sqlite3_finalize(st);
        if (m_db) sqlite3_close_v2(m_db);
    }

    Requete requete(const char* sql, const char* action) {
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

    void sql(const char* texte, const char* action) {
        sqlite3* db = ouvrir();
        if (sqlite3_exec(db, texte, nullptr, nullptr, nullptr) != SQLITE_OK)
            echouer(action, sqlite3_errmsg(db));
    }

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
            if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    int64_t tailleFile() {
        auto r = requete("SELECT COUNT(*) FROM file_operations", kLecture);
        r.pas();
        return r.entier(0);
    }

private:
    sqlite3* ouvrir() {
        if (m_db) return m_db;
        poserDossierTemporaire();
        const QFileInfo fichier(QString::fromStdString(m_chemin));
        QDir().mkpath(fichier.absolutePath());
        sqlite3* db = nullptr;
        const int rc =
            sqlite3_open_v2(m_chemin.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close_v2(db);
            echouer("ouverture", detail);
        }
        sqlite3_busy_timeout(db, kAttenteVerrouMs);
        m_db = db;
        try {
            creerSchema();
        } catch (...) {
            for (auto& [sql, st] : m_requetes)
                sqlite3_finalize(st);
            m_requetes.clear();
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw;
        }
        return m_db;
    }

    int versionSchema() {
        auto r = requete("PRAGMA user_version", "ouverture");
        r.pas();
        return static_cast<int>(r.entier(0));
    }

    void creerSchema() {
        if (versionSchema() != 0) return;
        transaction([&] {
            // Another process may have created it between the check and the lock.
            if (versionSchema() == 0) sql(kSchema, "ouverture");
        });
    }

    std::string m_chemin;
    sqlite3* m_db = nullptr;
    std::map<const char*, sqlite3_stmt*> m_requetes;
};

// The worker thread and its FIFO of jobs. `contexte` lives on the owner's thread: results that the
// owner must see (the queue size) are posted to it.
struct BaseLocale::Travailleur {
    explicit Travailleur(std::string chemin) : connexion(std::move(chemin)) {
        fil = std::thread([this] { boucle(); });
    }
    ~Travailleur() {
        {
            std::lock_guard verrou(mutex);
            arret = true;
        }
        condition.notify_one();
        fil.join();
    }

    void poster(std::function<void()> travail) {
        {
            std::lock_guard verrou(mutex);
            file.push_back(std::move(travail));
        }
        condition.notify_one();
    }

    void boucle() {
        for (;;) {
            std::function<void()> travail;
            {
                std::unique_lock verrou(mutex);
                condition.wait(verrou, [&] { return arret || !file.empty(); });
                if (file.empty()) return; // stopping, and every issued statement has run
                travail = std::move(file.front());
                file.pop_front();
            }
            travail();
        }
    }

    Connexion connexion;
    QObject contexte;
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<std::function<void()>> file;
    bool arret = false;
    std::thread fil;
};

std::string BaseLocale::cheminParDefaut() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("brasto.sqlite"))
        .toStdString();
}

BaseLocale::BaseLocale(std::string chemin)
    : m_chemin(std::move(chemin)), d(std::make_unique<Travailleur>(m_chemin)) {}

// The worker finishes its queue before the connection (a member of `d`) is closed.
BaseLocale::~BaseLocale() = default;

template <typename T>
QCoro::Task<T> BaseLocale::executer(std::function<T(Connexion&)> travail, bool changeFile) {
    auto promesse = std::make_shared<QPromise<T>>();
    QFuture<T> futur = promesse->future();
    promesse->start();
    d->poster([this, t = d.get(), promesse, travail = std::move(travail), changeFile] {
        try {
            if constexpr (std::is_void_v<T>) {
                travail(t->connexion);
            } else {
                promesse->addResult(travail(t->connexion));
            }
        } catch (...) {
            promesse->setException(std::current_exception());
            promesse->finish();
            return;
        }
        // Posted before the completion, so listeners have heard the new size when the caller resumes.
        if (changeFile) {
            try {
                annoncerTaille(t->connexion.tailleFile());
            } catch (...) {
                // The change itself succeeded; the size is told again at the next change.
            }
        }
        promesse->finish();
    });
    co_return co_await futur;
}

// Called on the worker thread: the listeners hear it on the owner's thread.
void BaseLocale::annoncerTaille(int64_t taille) {
    QMetaObject::invokeMethod(
        &d->contexte, [this, taille] { m_tailleFile.emettre(taille); }, Qt::QueuedConnection);
}

QCoro::Task<std::optional<Lecture>> BaseLocale::lecture(std::string chemin) {
    return executer<std::optional<Lecture>>(
        [chemin = std::move(chemin)](Connexion& cx) -> std::optional<Lecture> {
            auto r = cx.requete("SELECT chemin, contenu, lue_le FROM lectures WHERE chemin = ?", kLecture);
            r.lier(1, chemin);
            if (!r.pas()) return std::nullopt;
            return Lecture{r.texte(0), r.texte(1), r.horodatage(2)};
        });
}

QCoro::Task<> BaseLocale::garderLecture(std::string chemin, std::string contenu) {
    return executer<void>([chemin = std::move(chemin), contenu = std::move(contenu)](Connexion& cx) {
        cx.requete("INSERT INTO lectures (chemin, contenu, lue_le) VALUES (?, ?, ?) "
                   "ON CONFLICT (chemin) DO UPDATE SET contenu = excluded.contenu, lue_le = excluded.lue_le",
                   kEcriture)
            .lier(1, chemin)
            .lier(2, contenu)
            .lier(3, maintenant())
            .executer();
    });
}

QCoro::Task<std::optional<std::string>> BaseLocale::reglage(std::string cle) {
    return executer<std::optional<std::string>>(
        [cle = std::move(cle)](Connexion& cx) -> std::optional<std::string> {
            auto r = cx.requete(kLireReglage, kLecture);
            r.lier(1, cle);
            if (!r.pas()) return std::nullopt;
            return r.texte(0);
        });
}

QCoro::Task<> BaseLocale::poserReglage(std::string cle, std::string valeur) {
    return executer<void>([cle = std::move(cle), valeur = std::move(valeur)](Connexion& cx) {
        cx.requete(kPoserReglage, kEcriture).lier(1, cle).lier(2, valeur).executer();
    });
}

QCoro::Task<> BaseLocale::retirerReglage(std::string cle) {
    return executer<void>([cle = std::move(cle)](Connexion& cx) {
        cx.requete("DELETE FROM reglages WHERE cle = ?", kEcriture).lier(1, cle).executer();
    });
}

QCoro::Task<> BaseLocale::mettreEnFile(std::string idOperation, std::string type, std::string enveloppe) {
    return executer<void>(
        [id = std::move(idOperation), type = std::move(type),
         enveloppe = std::move(enveloppe)](Connexion& cx) {
            cx.requete("INSERT OR IGNORE INTO file_operations (id_operation, type, enveloppe, ajoutee_le) "
                       "VALUES (?, ?, ?, ?)",
                       kEcriture)
                .lier(1, id)
                .lier(2, type)
                .lier(3, enveloppe)
                .lier(4, maintenant())
                .executer();
        },
        true);
}

QCoro::Task<std::optional<FileOperation>> BaseLocale::premiere() {
    return executer<std::optional<FileOperation>>([](Connexion& cx) -> std::optional<FileOperation> {
        auto r =
            cx.requete("SELECT numero, id_operation, type, enveloppe, ajoutee_le, essais, derniere_erreur "
                       "FROM file_operations ORDER BY numero ASC LIMIT 1",
                       kLecture);
        if (!r.pas()) return std::nullopt;
        return FileOperation{r.entier(0),
                             r.texte(1),
                             r.texte(2),
                             r.texte(3),
                             r.horodatage(4),
                             r.entier(5),
                             r.nul(6) ? std::nullopt : std::optional<std::string>(r.texte(6))};
    });
}

QCoro::Task<> BaseLocale::noterEssai(std::string idOperation, std::string erreur) {
    return executer<void>(
        [id = std::move(idOperation), erreur = std::move(erreur)](Connexion& cx) {
            cx.requete("UPDATE file_operations SET essais = essais + 1, derniere_erreur = ? WHERE "
                       "id_operation = ?",
                       kEcriture)
                .lier(1, erreur)
                .lier(2, id)
                .executer();
        },
        true);
}

QCoro::Task<> BaseLocale::retirer(std::string idOperation) {
    return executer<void>(
        [id = std::move(idOperation)](Connexion& cx) {
            cx.requete("DELETE FROM file_operations WHERE id_operation = ?", kEcriture)
                .lier(1, id)
                .executer();
        },
        true);
}

moteur::Abonnement BaseLocale::tailleFile(std::function<void(int64_t)> rappel) {
    auto abonnement = m_tailleFile.ecouter([rappel = std::move(rappel)](const int64_t& n) { rappel(n); });
    // The current size goes to every listener: the others merely hear the same number again.
    d->poster([this, t = d.get()] {
        try {
            annoncerTaille(t->connexion.tailleFile());
        } catch (...) {
            // No size to tell while the file cannot be read; the next change tells it.
        }
    });
    return abonnement;
}

QCoro::Task<int64_t> BaseLocale::prochainSeq() {
    return executer<int64_t>([](Connexion& cx) {
        return cx.transaction([&] {
            std::string texte = "0";
            {
                auto r = cx.requete(kLireReglage, kLecture);
                r.lier(1, std::string_view("seq_appareil"));
                if (r.pas()) texte = r.texte(0);
            }
            int64_t valeur = 0;
            const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
            if (texte.empty() || ec != std::errc() || fin != texte.data() + texte.size() ||
                valeur == std::numeric_limits<int64_t>::max()) {
                throw ErreurBase("Base locale : le numéro de séquence de l’appareil est illisible (« " +
                                 texte + " »)");
            }
            const int64_t suivant = valeur + 1;
            cx.requete(kPoserReglage, kEcriture)
                .lier(1, std::string_view("seq_appareil"))
                .lier(2, std::to_string(suivant))
                .executer();
            return suivant;
        });
    });
}

QCoro::Task<> BaseLocale::toutEffacer() {
    return executer<void>(
        [](Connexion& cx) {
            cx.transaction([&] {
                cx.requete("DELETE FROM file_operations", kEcriture).executer();
                cx.requete("DELETE FROM lectures", kEcriture).executer();
                cx.requete("DELETE FROM reglages", kEcriture).executer();
            });
        },
        true);
}

std::string Lecture::texte() const {
    return "Lecture(chemin: " + chemin + ", contenu: " + contenu + ", lueLe: " + texteHorodatage(lueLe) + ")";
}

std::string Reglage::texte() const {
    return "Reglage(cle: " + cle + ", valeur: " + valeur + ")";
}

std::string FileOperation::texte() const {
    return "FileOperation(numero: " + std::to_string(numero) + ", idOperation: " + idOperation +
           ", type: " + type + ", enveloppe: " + enveloppe + ", ajouteeLe: " + texteHorodatage(ajouteeLe) +
           ", essais: " + std::to_string(essais) + ", derniereErreur: " + derniereErreur.value_or("null") +
           ")";
}

std::size_t std::hash<Lecture>::operator()(const Lecture& l) const noexcept {
    std::size_t h = std::hash<std::string>{}(l.chemin);
    combiner(h, std::hash<std::string>{}(l.contenu));
    combiner(h, std::hash<int64_t>{}(l.lueLe.time_since_epoch().count()));
    return h;
}

std::size_t std::hash<Reglage>::operator()(const Reglage& r) const noexcept {
    std::size_t h = std::hash<std::string>{}(r.cle);
    combiner(h, std::hash<std::string>{}(r.valeur));
    return h;
}

std::size_t std::hash<FileOperation>::operator()(const FileOperation& f) const noexcept {
    std::size_t h = std::hash<int64_t>{}(f.numero);
    combiner(h, std::hash<std::string>{}(f.idOperation));
    combiner(h, std::hash<std::string>{}(f.type));
    combiner(h, std::hash<std::string>{}(f.enveloppe));
    combiner(h, std::hash<int64_t>{}(f.ajouteeLe.time_since_epoch().count()));
    combiner(h, std::hash<int64_t>{}(f.essais));
    combiner(h, std::hash<std::optional<std::string>>{}(f.derniereErreur));
    return h;
}
