// Signed operations: every change a staff device makes is an envelope signed with the device key,
// queued on the device when it needs no staff code, and sent to POST "/operations" oldest first.
#pragma once

#include "moteur/base/flux.h"
#include "moteur/execution/garde.h"
#include "noyau/cle_appareil.h"
#include "noyau/json.h"

#include <QCoro/QCoroTask>
#include <QFuture>

#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Api;
class QTimer;
class BaseLocale;
struct EnvoiSansReponse;

// Who runs an operation.
struct Identite {
    std::string etablissement;
    std::string appareil;
    std::optional<std::string> auteur; // the signed-in member, none on kitchen and bar devices
    bool operator==(const Identite&) const = default;
};

// What became of one operation, as the server (or this device) names it: "acceptee", "a_verifier",
// "en_file", "transmise" or "refusee".
enum class IssueOperation { acceptee, a_verifier, en_file, transmise, refusee };
std::string_view nomIssue(IssueOperation issue);
std::optional<IssueOperation> issueNommee(std::string_view nom);
std::ostream& operator<<(std::ostream& flux, IssueOperation issue);

// The result of one operation.
struct Resultat {
    std::string id;
    IssueOperation resultat = IssueOperation::refusee;
    std::optional<std::string> code;
    std::optional<std::string> message;
    std::optional<Json> etat;

    // Throws std::invalid_argument unless "id" is text, "resultat" one of the names of IssueOperation,
    // "code" and "message" text or absent, "etat" an object or absent.
    static Resultat depuis(const Json& objet);
    // Applied by the server ("acceptee" or "a_verifier").
    bool acceptee() const;
    // Recorded: applied, queued on this device or handed to the relay box; only a refusal is not.
    // A form that a recorded operation closes cannot record the same thing twice.
    bool enregistre() const;
    bool operator==(const Resultat&) const = default;
};

// An operation that carries staff codes cannot run now: the network (or relay box) is unreachable,
// or older operations still wait in the queue.
class HorsLigne : public std::exception {
public:
    const char* what() const noexcept override { return "HorsLigne"; }
    // What the staff read.
    virtual const char* texte() const noexcept;
    // False when nothing failed: the action, or an earlier one, waits for or just got its answer.
    virtual bool echec() const noexcept { return true; }
};

// This action was sent and its answer did not come: it may be done. It is kept on the device and
// the next try sends it again under the same id, so it can never count twice.
class SansReponse : public HorsLigne {
public:
    const char* what() const noexcept override { return "SansReponse"; }
    const char* texte() const noexcept override;
    bool echec() const noexcept override { return false; }
};

// An earlier action whose answer had not come was sent again first and turned out recorded: this
// one was not sent, since it may be the same thing done again.
class PrecedenteEnregistree : public HorsLigne {
public:
    const char* what() const noexcept override { return "PrecedenteEnregistree"; }
    const char* texte() const noexcept override;
    bool echec() const noexcept override { return false; }
};

// The staff codes and approving manager of one operation. Codes travel only as proofs, never in the
// signed envelope, and are never stored.
struct OptionsExecution {
    std::optional<std::string> pin;           // the author's code
    std::optional<std::string> pinValidateur; // the approving manager's code
    std::optional<std::string> validateur;    // the approving manager's id, signed in "validateur"
    std::optional<std::string> pinPointe;     // the code of the member clocked in or out
    // Names the staff action across taps: a form makes it once when it opens (`nouvelleAction`)
    // and gives it with every tap until it closes. An envelope whose answer did not come is sent
    // again, with the new codes, under its first id, and a form's later taps send that same
    // envelope (its data as first sent) until an answer comes; once it came (to this call, to an
    // earlier one that died before telling, or to another action that sent it first), they get
    // that answer, across restarts, and nothing is sent again. Without it, a call with the same
    // type, author, approver and data counts as the same action. Any other action with a code
    // sends those envelopes again first (see `executer`), after a restart too.
    std::optional<std::string> action;
};

using ResultatsParId = std::map<std::string, Resultat>;

// One per ready device; lives on the UI thread. `api` and `base` must outlive it.
class Operations {
public:
    Operations(Api& api, BaseLocale& base, CleAppareil cle);
    ~Operations();
    Operations(const Operations&) = delete;
    Operations& operator=(const Operations&) = delete;

    // The signed envelope; consumes a sequence number even if it then fails (a real number in the data).
    QCoro::Task<Json> fabriquer(Identite identite, std::string type, Json donnees,
                                std::optional<std::string> validateur = std::nullopt);

    // Without codes: queued (one synced commit, the sequence number with the row), then the queue is
    // flushed; gives this envelope's result, or "en_file" while it stays queued. While the network
    // is known not to answer (the last flush got no answer, or the one under way has waited on its
    // answer for more than a moment) it gives "en_file" as soon as the row is written, and the
    // flush goes on without it; so it does as soon as an envelope ahead of it, sent while it
    // waits, has waited that moment. Only the action whose own envelope gets no answer waits for
    // the time-out.
    // With a code: sent at once once the queue is empty, after the envelopes of other actions whose
    // answer never came, which are sent again first under their ids (with these codes when they
    // are of the same author and approver). The envelope is on the disk before it leaves, and
    // stays there until an answer comes; when none comes it is sent again under the same id
    // before anything is reported, then kept for the action's next call
    // (`OptionsExecution::action`), across restarts.
    // Throws HorsLigne when the queue cannot be emptied or the network is down, SansReponse when
    // this envelope may have gone and no answer came, PrecedenteEnregistree when an earlier
    // unanswered envelope was just recorded (this one is not sent), ErreurApi for any other failure
    // (an error status or an unreadable answer: below 500 that request applied nothing, and the
    // envelope is not kept unless an earlier sending of it may have reached the venue).
    QCoro::Task<Resultat> executer(Identite identite, std::string type, Json donnees,
                                   OptionsExecution options = {});

    // Calls `rappel` with every sequence number this service takes, once it is written.
    void suivreNumeros(std::function<void(int64_t)> rappel);

    // A new action id, for a form that is opening.
    static std::string nouvelleAction();

    // Sends the queue, oldest first, one envelope per request, and stops at the first failure, which
    // is recorded on that entry. An entry that cannot be read back is set aside whole (it is told
    // once on `refus`) and the entries behind it go on. One flush at a time: a caller arriving
    // during a flush gets the same map of results (by envelope id). A failure other than the
    // server's (the database) ends the flush: the callers who joined it get the results so far, and
    // the caller who started it gets the error.
    QCoro::Task<ResultatsParId> viderFile();
    bool enCours() const { return m_attente.has_value(); }

    // Refusals of queued entries that had already failed once: their authors were told the operation
    // was kept on the device. Also, once each, the entries set aside because they could not be read
    // back: "refusee" with the code "operation_illisible".
    moteur::Flux<Resultat>& refus() { return m_refus; }

private:
    QCoro::Task<Resultat> mettreEnFileEtEnvoyer(Identite identite, std::string type, Json donnees,
                                                std::optional<std::string> validateur);
    QCoro::Task<Resultat> envoyerAvecCodes(Identite identite, std::string type, Json donnees,
                                           OptionsExecution options);
    QCoro::Task<std::vector<Resultat>> envoyer(Json enveloppe, Json preuves);
    QCoro::Task<ResultatsParId> viderFileDemarree();
    // The flush's results once it ends, or none as soon as the network counts as not answering
    // while it sends an envelope other than `id` (the flush then goes on alone).
    QCoro::Task<ResultatsParId> attendreVidage(QCoro::Task<ResultatsParId> vidage, std::string id);
    // Sends again the envelopes of other actions whose answer never came; true when one of them
    // turns out recorded. Throws HorsLigne when one still gets no answer, ErreurApi when one is
    // refused as a whole (either way it stays kept).
    // The answer of a kept envelope came: a recorded one stays on the disk for its form's next call,
    // anything else is forgotten.
    QCoro::Task<> reponseRecue(std::string cle, std::string idOperation, Resultat resultat);
    QCoro::Task<bool> envoyerLesSansReponse(std::vector<EnvoiSansReponse> envois, std::optional<std::string> auteur,
                                            OptionsExecution options);
    bool reseauMuet() const;
    void numeroDonne(int64_t seq);
    void finirEnvoi();

    Api& m_api;
    BaseLocale& m_base;
    CleAppareil m_cle;
    moteur::Flux<Resultat> m_refus;
    std::optional<QFuture<ResultatsParId>> m_attente;
    // Keys of the actions whose envelope is on its way now: another call does not send it too.
    std::set<std::string> m_enVol;
    // The envelope that the flush is sending, while it waits for its answer, and the timer that
    // tells when it has waited a moment (`m_silence` then gives its id).
    std::optional<std::string> m_envoiEnCours;
    std::unique_ptr<QTimer> m_moment;
    bool m_momentPasse = false;
    moteur::Flux<std::string> m_silence;
    // The last flush stopped on a send that got no answer (not refused at once): the network is
    // not answering.
    bool m_dernierEchoue = false;
    // Rows queued by `executer` so far: a flush that sees it move while it reads reads again.
    uint64_t m_ecritures = 0;
    std::function<void(int64_t)> m_numeroDonne;
    moteur::Vie m_vie; // last: gone first
};
