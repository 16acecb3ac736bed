#include "noyau/operations.h"

#include "noyau/api.h"
#include "noyau/base_locale.h"
#include "noyau/canonique.h"
#include "noyau/erreur_api.h"
#include "noyau/horodatage.h"
#include "noyau/textes.h"
#include "noyau/uuid.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <ostream>
#include <stdexcept>

using moteur::Garde;

namespace {

std::optional<std::string> texteOptionnel(const Json& objet, const char* cle) {
    const auto it = objet.find(cle);
    if (it == objet.end() || it->is_null()) return std::nullopt;
    if (!it->is_string())
        throw std::invalid_argument(std::string("Résultat d’opération : « ") + cle + " » n’est pas un texte");
    return it->get<std::string>();
}

// An answer of POST "/operations" that is not a list of results: the envelope may or may not have
// been applied, so a queued entry stays and is sent again (the server ignores a known id).
ErreurApi reponseIllisible() {
    return ErreurApi(200, "erreur", textes::erreurInconnue);
}

Json texteOuNul(const std::optional<std::string>& texte) {
    return texte ? Json(*texte) : Json(nullptr);
}

// The owner of a suspended coroutine may be gone when it resumes.
void verifierVivant(const Garde& vivant) {
    if (!vivant) throw std::runtime_error("Opérations : le service a été arrêté.");
}

Json enveloppeSignee(const CleAppareil& cle, const std::string& id, Identite identite, std::string type,
                     Json donnees, std::optional<std::string> validateur, int64_t seq, std::string horodatage) {
    Json enveloppe = Json::object();
    enveloppe["id"] = id;
    enveloppe["type"] = std::move(type);
    enveloppe["etablissement"] = std::move(identite.etablissement);
    enveloppe["appareil"] = std::move(identite.appareil);
    enveloppe["seq_appareil"] = seq;
    enveloppe["auteur"] = texteOuNul(identite.auteur);
    enveloppe["validateur"] = texteOuNul(validateur);
    enveloppe["horodatage_appareil"] = std::move(horodatage);
    enveloppe["donnees"] = std::move(donnees);
    enveloppe["signature"] = cle.signer(canonique::octetsCanoniques(enveloppe));
    return enveloppe;
}

// The envelope of a queued row, or nothing when its text is no longer a JSON object.
std::optional<Json> enveloppeDeLaFile(const FileOperation& ligne) {
    Json enveloppe = decoderJson(ligne.enveloppe);
    if (enveloppe.is_discarded() || !enveloppe.is_object()) return std::nullopt;
    return enveloppe;
}

// How long the envelope at the head may wait for its answer before the network counts as not
// answering: far above a live network's answer, far below the time-out. It is a real-time wait,
// as the network's own time-outs are: a virtual clock that jumps (a test's) must not make a live
// network look silent.
constexpr std::chrono::milliseconds kMoment{1000};

// What the caller of a flush gets: the first of the flush's end and the network's silence.
struct IssueVidageAttendu {
    QPromise<ResultatsParId> promesse;
    bool donnee = false;
    void donner(ResultatsParId resultats) {
        if (std::exchange(donnee, true)) return;
        promesse.addResult(std::move(resultats));
        promesse.finish();
    }
};

QCoro::Task<> livrerVidage(QCoro::Task<ResultatsParId> vidage, std::shared_ptr<IssueVidageAttendu> issue) {
    ResultatsParId resultats;
    try {
        resultats = co_await std::move(vidage);
    } catch (...) {
        // Its failure is the next flush's business; the caller's row stays queued.
    }
    issue->donner(std::move(resultats));
}

// A flush that nobody waits for any more runs to its end; its failure is the next flush's business.
QCoro::Task<> laisserFiler(QCoro::Task<ResultatsParId> vidage) {
    try {
        co_await std::move(vidage);
    } catch (...) {
    }
}

// The key of an action named by its form (`OptionsExecution::action`), as against one named by its
// content: only the first keeps its answer for its next call.
constexpr std::string_view kPrefixeAction = "action\x1f";

bool cleDeFormulaire(const std::string& cle) {
    return cle.starts_with(kPrefixeAction);
}

Json resultatEnJson(const Resultat& r) {
    Json objet = Json::object();
    objet["id"] = r.id;
    objet["resultat"] = std::string(nomIssue(r.resultat));
    if (r.code) objet["code"] = *r.code;
    if (r.message) objet["message"] = *r.message;
    if (r.etat) objet["etat"] = *r.etat;
    return objet;
}

Resultat ligneEcartee(const FileOperation& ligne) {
    return Resultat::depuis(Json{{"id", ligne.idOperation},
                                 {"resultat", "refusee"},
                                 {"code", "operation_illisible"},
                                 {"message", "Une opération gardée sur cet appareil est illisible : elle est "
                                             "mise de côté et les suivantes partent."}});
}

} // namespace

namespace {

constexpr std::array<std::string_view, 5> nomsIssues{"acceptee", "a_verifier", "en_file", "transmise", "refusee"};

} // namespace

std::string_view nomIssue(IssueOperation issue) {
    return nomsIssues.at(static_cast<std::size_t>(issue));
}

std::optional<IssueOperation> issueNommee(std::string_view nom) {
    for (std::size_t i = 0; i < nomsIssues.size(); ++i)
        if (nomsIssues[i] == nom) return static_cast<IssueOperation>(i);
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& flux, IssueOperation issue) {
    return flux << nomIssue(issue);
}

Resultat Resultat::depuis(const Json& objet) {
    if (!objet.is_object()) throw std::invalid_argument("Résultat d’opération : un objet est attendu");
    Resultat r;
    const auto id = texteOptionnel(objet, "id");
    const auto resultat = texteOptionnel(objet, "resultat");
    if (!id || !resultat)
        throw std::invalid_argument("Résultat d’opération : « id » et « resultat » sont requis");
    const std::optional<IssueOperation> issue = issueNommee(*resultat);
    if (!issue) throw std::invalid_argument("Résultat d’opération : « resultat » inconnu");
    r.id = *id;
    r.resultat = *issue;
    r.code = texteOptionnel(objet, "code");
    r.message = texteOptionnel(objet, "message");
    if (const auto it = objet.find("etat"); it != objet.end() && !it->is_null()) {
        if (!it->is_object())
            throw std::invalid_argument("Résultat d’opération : « etat » n’est pas un objet");
        r.etat = *it;
    }
    return r;
}

bool Resultat::acceptee() const {
    return resultat == IssueOperation::acceptee || resultat == IssueOperation::a_verifier;
}

bool Resultat::enregistre() const {
    return resultat != IssueOperation::refusee;
}

const char* HorsLigne::texte() const noexcept {
    return textes::codeHorsLigne;
}

const char* SansReponse::texte() const noexcept {
    return textes::codeSansReponse;
}

const char* PrecedenteEnregistree::texte() const noexcept {
    return textes::precedenteEnregistree;
}

Operations::Operations(Api& api, BaseLocale& base, CleAppareil cle)
    : m_api(api), m_base(base), m_cle(std::move(cle)), m_moment(std::make_unique<QTimer>()) {
    m_moment->setSingleShot(true);
    m_moment->setTimerType(Qt::PreciseTimer);
    m_moment->setInterval(kMoment);
    QObject::connect(m_moment.get(), &QTimer::timeout, [this] {
        if (!m_envoiEnCours) return;
        m_momentPasse = true;
        m_silence.emettre(*m_envoiEnCours);
    });
}

Operations::~Operations() = default;

void Operations::suivreNumeros(std::function<void(int64_t)> rappel) {
    m_numeroDonne = std::move(rappel);
}

void Operations::numeroDonne(int64_t seq) {
    if (m_numeroDonne) m_numeroDonne(seq);
}

std::string Operations::nouvelleAction() {
    return uuid7();
}

QCoro::Task<Json> Operations::fabriquer(Identite identite, std::string type, Json donnees,
                                        std::optional<std::string> validateur) {
    const std::string id = uuid7();
    const CleAppareil cle = m_cle; // shares the key: after the wait `this` is used only while it lives
    const Garde vivant = m_vie.garde();
    const int64_t seq = co_await m_base.prochainSeq();
    if (vivant) numeroDonne(seq);
    co_return enveloppeSignee(cle, id, std::move(identite), std::move(type), std::move(donnees),
                              std::move(validateur), seq, horodatageAppareil());
}

QCoro::Task<Resultat> Operations::executer(Identite identite, std::string type, Json donnees,
                                           OptionsExecution options) {
    if (!options.pin && !options.pinValidateur && !options.pinPointe)
        return mettreEnFileEtEnvoyer(std::move(identite), std::move(type), std::move(donnees),
                                     std::move(options.validateur));
    return envoyerAvecCodes(std::move(identite), std::move(type), std::move(donnees), std::move(options));
}

QCoro::Task<Resultat> Operations::mettreEnFileEtEnvoyer(Identite identite, std::string type, Json donnees,
                                                        std::optional<std::string> validateur) {
    const Garde vivant = m_vie.garde();
    // The number is given, the envelope signed and queued with it in one job on the database's
    // thread: one hand-over and one synced commit. Data that cannot be signed fails there, before
    // anything is queued; its number is spent all the same, as for an envelope built and refused.
    // The id and the device's clock are read here, on the thread that owns them. The maker is
    // built before the co_await: GCC 12 destroys a lambda temporary of a co_await expression twice.
    const std::string id = uuid7();
    std::function<EntreeFile(int64_t)> entree =
        [cle = m_cle, id, identite = std::move(identite), type = std::move(type), donnees = std::move(donnees),
         validateur = std::move(validateur), horodatage = horodatageAppareil()](int64_t seq) mutable {
            const Json enveloppe = enveloppeSignee(cle, id, std::move(identite), type, std::move(donnees),
                                                   std::move(validateur), seq, std::move(horodatage));
            return EntreeFile{id, std::move(type), enveloppe.dump()};
        };
    QCoro::Task<int64_t> ecriture = m_base.mettreEnFileNumerotee(std::move(entree));
    // The flush starts now: its first read of the queue runs on the database's thread after that
    // commit (statements run in the order they are issued), so it sends only what is on the disk,
    // and the two waits overlap. A flush already under way reads the queue again before it ends
    // (`m_ecritures`), so it does not end on a read made before this row. When the row cannot be
    // written, the flush goes on alone, as the staff session's tick would run it.
    ++m_ecritures;
    QCoro::Task<ResultatsParId> vidage = viderFile();
    const int64_t seq = co_await std::move(ecriture);
    verifierVivant(vivant);
    numeroDonne(seq);
    // From here the operation is recorded on the device: a flush that fails (the database) leaves it
    // queued, which is what "en_file" says. The failure itself is told to whoever flushes on their
    // own (the staff session's tick).
    // A network known not to answer would hold the staff as long as the flush waits: the row is on
    // the disk, so the flush goes on alone and takes it in its turn.
    if (reseauMuet()) {
        laisserFiler(std::move(vidage));
        co_return Resultat{id, IssueOperation::en_file, std::nullopt, std::nullopt, std::nullopt};
    }
    // Nor does the network that turns silent while the flush sends an envelope ahead of this one.
    const ResultatsParId resultats = co_await attendreVidage(std::move(vidage), id);
    if (const auto it = resultats.find(id); it != resultats.end()) co_return it->second;
    co_return Resultat{id, IssueOperation::en_file, std::nullopt, std::nullopt, std::nullopt};
}

QCoro::Task<Resultat> Operations::envoyerAvecCodes(Identite identite, std::string type, Json donnees,
                                                   OptionsExecution options) {
    const Garde vivant = m_vie.garde();
    const std::string action = options.action
                                   ? std::string(kPrefixeAction) + *options.action
                                   : "contenu\x1f" + type + '\x1f' + identite.etablissement + '\x1f' +
                                         identite.appareil + '\x1f' + identite.auteur.value_or("") + '\x1f' +
                                         options.validateur.value_or("") + '\x1f' + donnees.dump();
    // An action already under way (a second tap while the first waits) does not start again.
    if (m_enVol.count(action)) throw SansReponse();
    m_enVol.insert(action);
    struct FinDeVol {
        Operations* ops;
        Garde vivant;
        std::string action;
        ~FinDeVol() {
            if (vivant) ops->m_enVol.erase(action);
        }
    } finDeVol{this, vivant, action};
    const std::optional<std::string> auteur = identite.auteur;

    // Recorded already, by an earlier call whose caller never learnt it (the process died, or
    // another action sent it again first): that answer, and nothing is sent.
    if (options.action) {
        const std::optional<std::string> reponse = co_await m_base.reponseGardee(action);
        verifierVivant(vivant);
        if (reponse) {
            try {
                co_return Resultat::depuis(decoderJson(*reponse));
            } catch (const std::invalid_argument&) {
                // Unreadable: the action goes on as if nothing were kept.
            }
        }
    }

    // Envelopes sent before without an answer, this action's own among them when it is a retry.
    std::vector<EnvoiSansReponse> gardes = co_await m_base.sansReponse();
    verifierVivant(vivant);
    std::optional<Json> gardee;
    std::vector<EnvoiSansReponse> autres;
    for (EnvoiSansReponse& g : gardes) {
        if (g.cle != action) {
            if (!m_enVol.count(g.cle)) autres.push_back(std::move(g));
            continue;
        }
        Json e = decoderJson(g.enveloppe);
        if (e.is_object() && e.value("id", Json()) == Json(g.idOperation)) {
            gardee = std::move(e);
        } else {
            // Unreadable: it cannot go again, and its key is this action's to keep the next one.
            co_await m_base.oublierSansReponse(g.idOperation);
            verifierVivant(vivant);
        }
    }
    Json enveloppe;
    if (gardee) {
        enveloppe = std::move(*gardee);
    } else {
        enveloppe =
            co_await fabriquer(std::move(identite), std::move(type), std::move(donnees), options.validateur);
        verifierVivant(vivant);
    }
    const std::string id = enveloppe["id"].get<std::string>();

    try {
        co_await viderFile();
    } catch (...) {
        // Whatever stopped the flush, the queue's head below decides.
    }
    verifierVivant(vivant);
    if (co_await m_base.premiere()) {
        // The queue waits for the clock, not for the network: that is what the staff must hear.
        if (m_api.horlogeFausse()) throw ErreurApi::horloge();
        if (gardee) throw SansReponse();
        throw HorsLigne();
    }
    verifierVivant(vivant);

    // The earlier ones first, oldest first: one of them recorded now may be this very thing done
    // again from another form, so this one then waits for the staff to look.
    if (!autres.empty()) {
        bool enregistree = false;
        try {
            enregistree = co_await envoyerLesSansReponse(std::move(autres), auteur, options);
        } catch (const HorsLigne&) {
            verifierVivant(vivant);
            if (gardee) throw SansReponse();
            throw;
        }
        verifierVivant(vivant);
        if (enregistree && !gardee) throw PrecedenteEnregistree();
    }

    Json codes = Json::object();
    if (options.pin) codes["pin_auteur"] = *options.pin;
    if (options.pinValidateur) codes["pin_validateur"] = *options.pinValidateur;
    if (options.pinPointe) codes["pin_pointe"] = *options.pinPointe;
    Json preuves = Json::object();
    preuves[id] = std::move(codes);

    // On the disk before it leaves: a process killed while it travels still knows it next time.
    if (!gardee) {
        EnvoiSansReponse garde{action, id, enveloppe.dump()};
        co_await m_base.garderSansReponse(std::move(garde));
        verifierVivant(vivant);
    }

    // The server may have applied an envelope whose answer was lost: only the same id, which it
    // knows, can never apply it twice.
    constexpr int kEnvois = 2;
    for (int envoi = 1;; ++envoi) {
        std::optional<ErreurApi> echec;
        std::vector<Resultat> resultats;
        try {
            resultats = co_await envoyer(enveloppe, preuves);
        } catch (const ErreurApi& e) {
            echec = e;
        }
        verifierVivant(vivant);
        if (!echec) {
            m_dernierEchoue = false;
            co_await reponseRecue(action, id, resultats.front());
            co_return resultats.front();
        }
        // The device's clock is wrong: nothing went this time, and trying again changes nothing
        // until it is set right. Kept only when an earlier try may have gone.
        if (echec->estHorloge()) {
            if (echec->estInjoignable() && !gardee && envoi == 1) co_await m_base.oublierSansReponse(id);
            throw *echec;
        }
        // Nothing reached the server (no connection could be made): not done, and not kept unless
        // an earlier try may have gone.
        if (echec->estInjoignable() && !gardee && envoi == 1) {
            co_await m_base.oublierSansReponse(id);
            throw HorsLigne();
        }
        if (echec->statut == 0 && envoi < kEnvois) continue;
        // An error status below 500 is the server's answer to the request as a whole: nothing was
        // applied by it. The envelope is forgotten only when no earlier sending of it may have
        // reached the venue; otherwise it stays kept and goes again under its id. Anything else
        // may hide an envelope applied: it stays kept.
        if (echec->statut >= 400 && echec->statut < 500) {
            if (!gardee && envoi == 1 && !echec->estApresRenvoi()) co_await m_base.oublierSansReponse(id);
            throw *echec;
        }
        if (echec->statut == 0) throw SansReponse();
        throw *echec;
    }
}

QCoro::Task<bool> Operations::envoyerLesSansReponse(std::vector<EnvoiSansReponse> envois,
                                                    std::optional<std::string> auteur, OptionsExecution options) {
    const Garde vivant = m_vie.garde();
    bool enregistree = false;
    for (const EnvoiSansReponse& envoi : envois) {
        const Json enveloppe = decoderJson(envoi.enveloppe);
        if (!enveloppe.is_object()) {
            // Unreadable: it cannot be sent again, and keeping it would hold every later action.
            co_await m_base.oublierSansReponse(envoi.idOperation);
            verifierVivant(vivant);
            continue;
        }
        // The codes typed now prove only what their owners signed: the author's code for an
        // envelope of the same author, the approver's for one of the same approver.
        Json codes = Json::object();
        if (options.pin && auteur && enveloppe.value("auteur", Json()) == Json(*auteur))
            codes["pin_auteur"] = *options.pin;
        if (options.pinValidateur && options.validateur &&
            enveloppe.value("validateur", Json()) == Json(*options.validateur))
            codes["pin_validateur"] = *options.pinValidateur;
        Json preuves = Json::object();
        preuves[envoi.idOperation] = std::move(codes);

        std::optional<ErreurApi> echec;
        std::vector<Resultat> recus;
        try {
            recus = co_await envoyer(enveloppe, std::move(preuves));
        } catch (const ErreurApi& e) {
            echec = e;
        }
        verifierVivant(vivant);
        if (echec && echec->estHorloge()) throw *echec;                                 // kept
        if (echec && (echec->statut < 400 || echec->statut >= 500)) throw HorsLigne(); // kept
        // Refused as a whole: nothing was applied by this request, but the envelope went before
        // without an answer and may be applied: it stays kept for its form, whose next tap sends it
        // again under its id, and the action that sent it now is not sent either.
        if (echec) throw *echec;
        co_await reponseRecue(envoi.cle, envoi.idOperation, recus.front());
        verifierVivant(vivant);
        for (const Resultat& r : recus) {
            if (r.resultat == IssueOperation::refusee)
                m_refus.emettre(r);
            else
                enregistree = true;
        }
    }
    co_return enregistree;
}

QCoro::Task<> Operations::reponseRecue(std::string cle, std::string idOperation, Resultat resultat) {
    if (cleDeFormulaire(cle) && resultat.enregistre())
        co_await m_base.noterReponse(std::move(idOperation), resultatEnJson(resultat).dump());
    else
        co_await m_base.oublierSansReponse(std::move(idOperation));
}

QCoro::Task<ResultatsParId> Operations::attendreVidage(QCoro::Task<ResultatsParId> vidage, std::string id) {
    auto issue = std::make_shared<IssueVidageAttendu>();
    issue->promesse.start();
    const QFuture<ResultatsParId> fin = issue->promesse.future();
    const moteur::Abonnement silence = m_silence.ecouter([issue, id](const std::string& enCours) {
        if (enCours != id) issue->donner({});
    });
    livrerVidage(std::move(vidage), issue);
    co_return co_await fin;
}

QCoro::Task<ResultatsParId> Operations::viderFile() {
    if (m_attente) {
        const QFuture<ResultatsParId> enCours = *m_attente;
        co_return co_await enCours;
    }
    co_return co_await viderFileDemarree();
}

QCoro::Task<ResultatsParId> Operations::viderFileDemarree() {
    auto promesse = std::make_shared<QPromise<ResultatsParId>>();
    promesse->start();
    m_attente = promesse->future();
    const Garde vivant = m_vie.garde();

    ResultatsParId resultats;
    std::exception_ptr erreur;
    // The removal of a sent entry runs on the database's thread while the next envelope travels; it
    // is awaited before the following one starts, so its failure ends the flush. One undone (a
    // power cut) sends the entry again under its id, and the server gives its stored result.
    std::optional<QCoro::Task<>> retrait;
    try {
        // The head alone first: a flush that stops there (offline) reads one row, not a batch.
        constexpr int kLot = 32;
        int taille = 1;
        bool arret = false;
        while (!arret) {
            verifierVivant(vivant);
            const uint64_t ecrituresAvant = m_ecritures;
            const std::vector<FileOperation> lot = co_await m_base.premieres(std::exchange(taille, kLot));
            verifierVivant(vivant);
            if (lot.empty()) {
                if (retrait) {
                    co_await std::move(*std::exchange(retrait, std::nullopt));
                    verifierVivant(vivant);
                }
                // A caller that queued a row after this read was issued, and joined this flush,
                // counts on it to send that row: the row is written after the read, so read again.
                if (m_ecritures == ecrituresAvant) break;
                continue;
            }
            for (const FileOperation& ligne : lot) {
                std::optional<Json> enveloppe = enveloppeDeLaFile(ligne);
                if (!enveloppe) {
                    // Damaged on disk: kept whole out of the way, told once, and the rest goes on.
                    const bool ecartee = co_await m_base.ecarter(ligne.numero);
                    verifierVivant(vivant);
                    if (ecartee) m_refus.emettre(ligneEcartee(ligne));
                    continue;
                }

                std::optional<ErreurApi> echec;
                std::vector<Resultat> recus;
                m_envoiEnCours = ligne.idOperation;
                m_momentPasse = false;
                m_moment->start();
                try {
                    recus = co_await envoyer(std::move(*enveloppe), Json::object());
                } catch (const ErreurApi& e) {
                    echec = e;
                }
                verifierVivant(vivant);
                finirEnvoi();
                // Refused at once, or answered with an error: the next flush will not wait long.
                m_dernierEchoue = echec && echec->statut == 0 && !echec->estInjoignable();
                if (retrait) {
                    co_await std::move(*std::exchange(retrait, std::nullopt));
                    verifierVivant(vivant);
                }
                if (echec) {
                    co_await m_base.noterEssai(ligne.idOperation, echec->code);
                    arret = true;
                    break;
                }

                retrait = m_base.retirer(ligne.idOperation);
                for (const auto& r : recus) {
                    resultats.insert_or_assign(r.id, r);
                    if (r.resultat == IssueOperation::refusee && ligne.essais > 0) m_refus.emettre(r);
                }
            }
        }
        if (retrait) co_await std::move(*std::exchange(retrait, std::nullopt));
    } catch (...) {
        erreur = std::current_exception();
    }
    if (vivant) {
        m_attente.reset();
        finirEnvoi();
    }
    promesse->addResult(resultats);
    promesse->finish();
    if (erreur) std::rethrow_exception(erreur);
    co_return resultats;
}

bool Operations::reseauMuet() const {
    return m_dernierEchoue || m_momentPasse;
}

void Operations::finirEnvoi() {
    m_moment->stop();
    m_envoiEnCours.reset();
    m_momentPasse = false;
}

QCoro::Task<std::vector<Resultat>> Operations::envoyer(Json enveloppe, Json preuves) {
    Json operations = Json::array();
    operations.push_back(std::move(enveloppe));
    Json corps = Json::object();
    corps["operations"] = std::move(operations);
    corps["preuves"] = std::move(preuves);
    const Json reponse = co_await m_api.ecrire("/operations", std::move(corps));
    if (!reponse.is_array() || reponse.empty()) throw reponseIllisible();
    std::vector<Resultat> resultats;
    resultats.reserve(reponse.size());
    try {
        for (const auto& element : reponse)
            resultats.push_back(Resultat::depuis(element));
    } catch (const std::invalid_argument&) {
        throw reponseIllisible();
    }
    co_return resultats;
}
