#include "noyau/base_locale.h"

#include "noyau/format.h"
#include "noyau/json.h"
#include "noyau/travailleur_sqlite.h"

#include <QDir>
#include <QObject>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <exception>
#include <limits>
#include <string_view>
#include <utility>

using sqlite::Connexion;
using sqlite::kEcriture;
using sqlite::kLecture;
using sqlite::kOuverture;

namespace {

std::string texteHorodatage(Horodatage h) {
    const std::time_t t = h.time_since_epoch().count();
    std::tm tm{};
    gmtime_r(&t, &tm);
    char tampon[32];
    std::strftime(tampon, sizeof tampon, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return tampon;
}

// The application clock, read on the thread that calls the database (the worker never reads it):
// the value goes into the job, so a test's virtual time dates the rows too.
Horodatage maintenant() {
    return std::chrono::floor<std::chrono::seconds>(format::horloge());
}

void combiner(std::size_t& graine, std::size_t valeur) {
    graine ^= valeur + 0x9e3779b97f4a7c15ULL + (graine << 6) + (graine >> 2);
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
)sql";

// Queue rows that could not be read back, kept as they were found (columns without a type: their
// values are stored unchanged), with the time they were set aside.
constexpr const char* kSchemaEcartees = R"sql(
CREATE TABLE file_operations_ecartees (
    numero INTEGER NOT NULL PRIMARY KEY,
    id_operation,
    type,
    enveloppe,
    ajoutee_le,
    essais,
    derniere_erreur,
    ecartee_le INTEGER NOT NULL
);
PRAGMA user_version = 2;
)sql";

// Code-protected envelopes sent without a known answer, by the key of their staff action.
constexpr const char* kSchemaSansReponse = R"sql(
CREATE TABLE operations_sans_reponse (
    numero INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    cle TEXT NOT NULL UNIQUE,
    id_operation TEXT NOT NULL,
    enveloppe TEXT NOT NULL,
    gardee_le INTEGER NOT NULL
);
PRAGMA user_version = 3;
)sql";

// The answer of a kept envelope, once it came: the row stays for its action's next call.
constexpr const char* kSchemaReponses = R"sql(
ALTER TABLE operations_sans_reponse ADD COLUMN reponse TEXT NULL;
PRAGMA user_version = 4;
)sql";

// Answered rows kept for their actions' next call; older ones go. An action is called again right
// after its answer went missing (a restart, a second tap), never dozens of code actions later.
constexpr int kReponsesGardees = 64;

constexpr const char* kPoserReglage = "INSERT INTO reglages (cle, valeur) VALUES (?, ?) ON CONFLICT (cle) DO "
                                      "UPDATE SET valeur = excluded.valeur";
constexpr const char* kLireReglage = "SELECT valeur FROM reglages WHERE cle = ?";
constexpr std::string_view kCleSeq = "seq_appareil";
// What the opening that made the file found, until it is settled: {"id", "ecartee", "en_attente"}.
constexpr std::string_view kCleOuverture = "ouverture_a_regler";

int versionSchema(Connexion& cx) {
    auto r = cx.requete("PRAGMA user_version", kOuverture);
    r.pas();
    return static_cast<int>(r.entier(0));
}

// Every page of the file is read once at opening: a damaged file is found (and set aside) then,
// not by whichever read of the day reaches its broken page.
void verifierFichier(Connexion& cx) {
    auto r = cx.requete("PRAGMA quick_check", kOuverture);
    if (r.pas() && r.texte(0) == "ok") return;
    const std::string detail = r.texte(0);
    throw BaseEndommagee("Base locale : fichier endommagé (" + detail + ")");
}

// Version 1 had no set-aside rows; version 2 adds them; version 3 the unanswered envelopes;
// version 4 their answers. A new file gets what its opening found (`kCleOuverture`) in the
// transaction of its schema: a process that dies after it leaves a file that still says so.
void preparerSchema(Connexion& cx) {
    verifierFichier(cx);
    const int trouvee = versionSchema(cx);
    if (trouvee >= 4) return;
    // A file that reads as new although a log lay beside it: the log was spoiled (a kill, a power
    // cut) and all it held is unreadable. It is damaged, not lost: set aside with it.
    if (trouvee == 0 && cx.journalALOuverture())
        throw BaseEndommagee("Base locale : fichier endommagé (journal illisible)");
    Json trouve{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                {"ecartee", nullptr},
                {"en_attente", nullptr}};
    if (trouvee == 0 && cx.ecartee()) {
        trouve["ecartee"] = *cx.ecartee();
        if (const auto n =
                sqlite::entierEnLectureSeule(*cx.ecartee(), "SELECT COUNT(*) FROM file_operations"))
            trouve["en_attente"] = *n;
    }
    cx.transaction([&] {
        // Another process may have done it between the check and the lock.
        const int version = versionSchema(cx);
        if (version == 0) cx.sql(kSchema, kOuverture);
        if (version < 2) cx.sql(kSchemaEcartees, kOuverture);
        if (version < 3) cx.sql(kSchemaSansReponse, kOuverture);
        if (version < 4) cx.sql(kSchemaReponses, kOuverture);
        if (version == 0)
            cx.requete(kPoserReglage, kOuverture).lier(1, kCleOuverture).lier(2, trouve.dump()).executer();
    });
}

// What the opening that made the file found, while it is not settled; a value that cannot be read
// still says that the file is new.
OuvertureBase lireOuverture(Connexion& cx) {
    OuvertureBase o;
    auto r = cx.requete(kLireReglage, kLecture);
    r.lier(1, kCleOuverture);
    if (!r.pas()) return o;
    const std::string texte = r.texte(0);
    o.neuve = true;
    o.id = texte;
    const Json valeur = decoderJson(texte);
    if (!valeur.is_object()) return o;
    const auto id = valeur.find("id");
    const auto ecartee = valeur.find("ecartee");
    const auto enAttente = valeur.find("en_attente");
    if (id != valeur.end() && id->is_string()) o.id = id->get<std::string>();
    if (ecartee != valeur.end() && ecartee->is_string()) o.ecartee = ecartee->get<std::string>();
    if (enAttente != valeur.end() && enAttente->is_number_integer())
        o.enAttenteEcartee = enAttente->get<int64_t>();
    return o;
}

// The stored sequence number, 0 when none.
int64_t lireSeq(Connexion& cx) {
    std::string texte = "0";
    {
        auto r = cx.requete(kLireReglage, kLecture);
        r.lier(1, kCleSeq);
        if (r.pas()) texte = r.texte(0);
    }
    int64_t valeur = 0;
    const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    if (texte.empty() || ec != std::errc() || fin != texte.data() + texte.size() ||
        valeur == std::numeric_limits<int64_t>::max()) {
        throw ErreurBase("Base locale : le numéro de séquence de l’appareil est illisible (« " + texte +
                         " »)");
    }
    return valeur;
}

// The number after both the stored one and the highest one given out.
int64_t seqSuivant(Connexion& cx, int64_t reserve) {
    const int64_t valeur = std::max(lireSeq(cx), reserve);
    if (valeur == std::numeric_limits<int64_t>::max())
        throw ErreurBase("Base locale : le numéro de séquence de l’appareil est épuisé");
    return valeur + 1;
}

void ecrireSeq(Connexion& cx, int64_t valeur) {
    cx.requete(kPoserReglage, kEcriture).lier(1, kCleSeq).lier(2, std::to_string(valeur)).executer();
}

// Runs an insert of three texts and a time; the rows added.
int64_t inserer(Connexion& cx, const char* sql, const std::string& a, const std::string& b, const std::string& c,
                Horodatage le) {
    cx.requete(sql, kEcriture).lier(1, a).lier(2, b).lier(3, c).lier(4, le).executer();
    return cx.modifiees();
}

// Writes one queue entry (a second one with the same id is ignored); the rows added, 0 or 1.
int64_t insererDansLaFile(Connexion& cx, const EntreeFile& entree, Horodatage le) {
    return inserer(cx,
                   "INSERT OR IGNORE INTO file_operations (id_operation, type, enveloppe, ajoutee_le) "
                   "VALUES (?, ?, ?, ?)",
                   entree.idOperation, entree.type, entree.enveloppe, le);
}

FileOperation ligneFile(const sqlite::Requete& r) {
    return FileOperation{r.entier(0),
                         r.texte(1),
                         r.texte(2),
                         r.texte(3),
                         r.horodatage(4),
                         r.entier(5),
                         r.nul(6) ? std::nullopt : std::optional<std::string>(r.texte(6))};
}

} // namespace

// What the worker thread keeps between jobs.
struct BaseLocale::Compteurs {
    int64_t seqReserve = 0;        // the highest number given out
    std::optional<int64_t> taille; // the queue's size, when known
    bool abimee = false;           // a statement found the open file damaged
    int64_t version = 0;           // `versionDonnees` when `taille` was last right
};

std::string BaseLocale::cheminParDefaut() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("brasto.sqlite"))
        .toStdString();
}

BaseLocale::BaseLocale(std::string chemin)
    : m_chemin(std::move(chemin)), m_contexte(std::make_unique<QObject>()),
      m_compteurs(std::make_unique<Compteurs>()),
      d(std::make_unique<sqlite::Travailleur>(m_chemin, preparerSchema)) {}

// The worker finishes its jobs before the connection is closed and the counters go.
BaseLocale::~BaseLocale() = default;

template <typename T> QCoro::Task<T> BaseLocale::executer(std::function<T(Connexion&)> travail) {
    return d->executer<T>([this, travail = std::move(travail)](Connexion& cx) -> T {
        try {
            return travail(cx);
        } catch (const BaseEndommagee&) {
            signalerAbimee();
            throw;
        }
    });
}

int64_t BaseLocale::taille(Connexion& cx) {
    Compteurs& c = *m_compteurs;
    // Another connection that changed the file (a repair tool, a second process) makes it count again.
    const int64_t version = cx.versionDonnees();
    if (!c.taille || version != c.version) {
        auto r = cx.requete("SELECT COUNT(*) FROM file_operations", kLecture);
        r.pas();
        c.taille = r.entier(0);
        c.version = version;
    }
    return *c.taille;
}

// Called on the worker thread: the listeners hear it on the owner's thread, before the task that
// made the change completes.
void BaseLocale::signalerAbimee() {
    if (std::exchange(m_compteurs->abimee, true)) return;
    QMetaObject::invokeMethod(
        m_contexte.get(), [this] { m_abimee.emettre(true); }, Qt::QueuedConnection);
}

moteur::Abonnement BaseLocale::abimee(std::function<void()> rappel) {
    return m_abimee.ecouter([rappel = std::move(rappel)](const bool&) { rappel(); });
}

void BaseLocale::annoncerTaille(int64_t taille) {
    QMetaObject::invokeMethod(
        m_contexte.get(), [this, taille] { m_tailleFile.emettre(taille); }, Qt::QueuedConnection);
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
    return executer<void>([chemin = std::move(chemin), contenu = std::move(contenu), le = maintenant()](Connexion& cx) {
        cx.requete("INSERT INTO lectures (chemin, contenu, lue_le) VALUES (?, ?, ?) "
                   "ON CONFLICT (chemin) DO UPDATE SET contenu = excluded.contenu, lue_le = excluded.lue_le",
                   kEcriture)
            .lier(1, chemin)
            .lier(2, contenu)
            .lier(3, le)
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
    return executer<void>([this, entree = EntreeFile{std::move(idOperation), std::move(type), std::move(enveloppe)},
                           le = maintenant()](Connexion& cx) {
        const int64_t avant = taille(cx);
        const int64_t ajoutees = cx.transaction([&] { return insererDansLaFile(cx, entree, le); });
        m_compteurs->taille = avant + ajoutees;
        annoncerTaille(avant + ajoutees);
    });
}

QCoro::Task<int64_t> BaseLocale::mettreEnFileNumerotee(std::function<EntreeFile(int64_t)> fabriquer) {
    return executer<int64_t>([this, fabriquer = std::move(fabriquer), le = maintenant()](Connexion& cx) {
        const int64_t avant = taille(cx);
        int64_t seq = 0;
        int64_t ajoutees = 0;
        std::exception_ptr erreur;
        cx.transaction([&] {
            seq = seqSuivant(cx, m_compteurs->seqReserve);
            EntreeFile entree;
            try {
                entree = fabriquer(seq);
            } catch (...) {
                erreur = std::current_exception();
                ecrireSeq(cx, seq);
                return;
            }
            ajoutees = insererDansLaFile(cx, entree, le);
            ecrireSeq(cx, seq);
        });
        m_compteurs->seqReserve = seq;
        if (erreur) std::rethrow_exception(erreur);
        m_compteurs->taille = avant + ajoutees;
        annoncerTaille(avant + ajoutees);
        return seq;
    });
}

QCoro::Task<std::optional<FileOperation>> BaseLocale::premiere() {
    return executer<std::optional<FileOperation>>([](Connexion& cx) -> std::optional<FileOperation> {
        auto r =
            cx.requete("SELECT numero, id_operation, type, enveloppe, ajoutee_le, essais, derniere_erreur "
                       "FROM file_operations ORDER BY numero ASC LIMIT 1",
                       kLecture);
        if (!r.pas()) return std::nullopt;
        return ligneFile(r);
    });
}

QCoro::Task<std::vector<FileOperation>> BaseLocale::premieres(int nombre) {
    return executer<std::vector<FileOperation>>([nombre](Connexion& cx) {
        std::vector<FileOperation> lignes;
        auto r =
            cx.requete("SELECT numero, id_operation, type, enveloppe, ajoutee_le, essais, derniere_erreur "
                       "FROM file_operations ORDER BY numero ASC LIMIT ?",
                       kLecture);
        r.lier(1, static_cast<int64_t>(nombre));
        while (r.pas())
            lignes.push_back(ligneFile(r));
        return lignes;
    });
}

QCoro::Task<> BaseLocale::noterEssai(std::string idOperation, std::string erreur) {
    return executer<void>([this, id = std::move(idOperation), erreur = std::move(erreur)](Connexion& cx) {
        const int64_t n = taille(cx);
        cx.sansSynchro([&] {
            cx.requete("UPDATE file_operations SET essais = essais + 1, derniere_erreur = ? WHERE "
                       "id_operation = ?",
                       kEcriture)
                .lier(1, erreur)
                .lier(2, id)
                .executer();
        });
        annoncerTaille(n);
    });
}

QCoro::Task<> BaseLocale::retirer(std::string idOperation) {
    return executer<void>([this, id = std::move(idOperation)](Connexion& cx) {
        const int64_t avant = taille(cx);
        int64_t retirees = 0;
        cx.sansSynchro([&] {
            cx.requete("DELETE FROM file_operations WHERE id_operation = ?", kEcriture)
                .lier(1, id)
                .executer();
            retirees = cx.modifiees();
        });
        m_compteurs->taille = avant - retirees;
        annoncerTaille(avant - retirees);
    });
}

QCoro::Task<bool> BaseLocale::ecarter(int64_t numero) {
    return executer<bool>([this, numero, le = maintenant()](Connexion& cx) {
        const int64_t avant = taille(cx);
        const bool deplacee = cx.transaction([&] {
            cx.requete(
                  "INSERT INTO file_operations_ecartees (numero, id_operation, type, enveloppe, ajoutee_le, "
                  "essais, derniere_erreur, ecartee_le) SELECT numero, id_operation, type, enveloppe, "
                  "ajoutee_le, essais, derniere_erreur, ? FROM file_operations WHERE numero = ?",
                  kEcriture)
                .lier(1, le)
                .lier(2, numero)
                .executer();
            if (cx.modifiees() == 0) return false;
            cx.requete("DELETE FROM file_operations WHERE numero = ?", kEcriture).lier(1, numero).executer();
            return true;
        });
        if (deplacee) {
            m_compteurs->taille = avant - 1;
            annoncerTaille(avant - 1);
        }
        return deplacee;
    });
}

QCoro::Task<std::vector<FileOperation>> BaseLocale::ecartees() {
    return executer<std::vector<FileOperation>>([](Connexion& cx) {
        std::vector<FileOperation> lignes;
        auto r =
            cx.requete("SELECT numero, id_operation, type, enveloppe, ajoutee_le, essais, derniere_erreur "
                       "FROM file_operations_ecartees ORDER BY numero ASC",
                       kLecture);
        while (r.pas())
            lignes.push_back(ligneFile(r));
        return lignes;
    });
}

moteur::Abonnement BaseLocale::tailleFile(std::function<void(int64_t)> rappel) {
    auto abonnement = m_tailleFile.ecouter([rappel = std::move(rappel)](const int64_t& n) { rappel(n); });
    // The current size goes to every listener: the others merely hear the same number again.
    d->poster([this](Connexion& cx) {
        try {
            annoncerTaille(taille(cx));
        } catch (...) {
            // No size to tell while the file cannot be read; the next change tells it.
        }
    });
    return abonnement;
}

QCoro::Task<> BaseLocale::garderSansReponse(EnvoiSansReponse envoi) {
    return executer<void>([envoi = std::move(envoi), le = maintenant()](Connexion& cx) {
        inserer(cx,
                "INSERT OR IGNORE INTO operations_sans_reponse (cle, id_operation, enveloppe, gardee_le) "
                "VALUES (?, ?, ?, ?)",
                envoi.cle, envoi.idOperation, envoi.enveloppe, le);
    });
}

QCoro::Task<std::vector<EnvoiSansReponse>> BaseLocale::sansReponse() {
    return executer<std::vector<EnvoiSansReponse>>([](Connexion& cx) {
        std::vector<EnvoiSansReponse> envois;
        auto r = cx.requete("SELECT cle, id_operation, enveloppe FROM operations_sans_reponse WHERE reponse IS NULL "
                            "ORDER BY numero ASC",
                            kLecture);
        while (r.pas())
            envois.push_back(EnvoiSansReponse{r.texte(0), r.texte(1), r.texte(2)});
        return envois;
    });
}

QCoro::Task<> BaseLocale::oublierSansReponse(std::string idOperation) {
    return executer<void>([id = std::move(idOperation)](Connexion& cx) {
        cx.requete("DELETE FROM operations_sans_reponse WHERE id_operation = ?", kEcriture).lier(1, id).executer();
    });
}

QCoro::Task<> BaseLocale::noterReponse(std::string idOperation, std::string reponse) {
    return executer<void>([id = std::move(idOperation), reponse = std::move(reponse)](Connexion& cx) {
        cx.transaction([&] {
            cx.requete("UPDATE operations_sans_reponse SET reponse = ? WHERE id_operation = ?", kEcriture)
                .lier(1, reponse)
                .lier(2, id)
                .executer();
            cx.requete("DELETE FROM operations_sans_reponse WHERE reponse IS NOT NULL AND numero NOT IN (SELECT numero "
                       "FROM operations_sans_reponse WHERE reponse IS NOT NULL ORDER BY numero DESC LIMIT ?)",
                       kEcriture)
                .lier(1, int64_t{kReponsesGardees})
                .executer();
        });
    });
}

QCoro::Task<std::optional<std::string>> BaseLocale::reponseGardee(std::string cle) {
    return executer<std::optional<std::string>>([cle = std::move(cle)](Connexion& cx) {
        auto r = cx.requete("SELECT reponse FROM operations_sans_reponse WHERE cle = ? AND reponse IS NOT NULL", kLecture);
        r.lier(1, cle);
        return r.pas() ? std::optional<std::string>(r.texte(0)) : std::nullopt;
    });
}

QCoro::Task<int64_t> BaseLocale::prochainSeq() {
    return executer<int64_t>([this](Connexion& cx) {
        const int64_t suivant = cx.transaction([&] {
            const int64_t n = seqSuivant(cx, m_compteurs->seqReserve);
            ecrireSeq(cx, n);
            return n;
        });
        m_compteurs->seqReserve = suivant;
        return suivant;
    });
}

QCoro::Task<OuvertureBase> BaseLocale::ouverture() {
    return executer<OuvertureBase>([](Connexion& cx) {
        OuvertureBase o = lireOuverture(cx); // opens the file
        o.seq = lireSeq(cx);
        return o;
    });
}

QCoro::Task<int64_t> BaseLocale::reglerOuverture(int64_t minimum) {
    return executer<int64_t>([this, minimum](Connexion& cx) {
        const int64_t seq = cx.transaction([&] {
            int64_t valeur = lireSeq(cx);
            if (valeur < minimum) {
                ecrireSeq(cx, minimum);
                valeur = minimum;
            }
            cx.requete("DELETE FROM reglages WHERE cle = ?", kEcriture).lier(1, kCleOuverture).executer();
            return valeur;
        });
        m_compteurs->seqReserve = std::max(m_compteurs->seqReserve, seq);
        return seq;
    });
}

QCoro::Task<> BaseLocale::toutEffacer() {
    return executer<void>([this](Connexion& cx) {
        cx.transaction([&] {
            cx.requete("DELETE FROM file_operations", kEcriture).executer();
            cx.requete("DELETE FROM file_operations_ecartees", kEcriture).executer();
            cx.requete("DELETE FROM operations_sans_reponse", kEcriture).executer();
            cx.requete("DELETE FROM lectures", kEcriture).executer();
            cx.requete("DELETE FROM reglages", kEcriture).executer();
        });
        m_compteurs->seqReserve = 0;
        m_compteurs->taille = 0;
        annoncerTaille(0);
    });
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
