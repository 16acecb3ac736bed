/*
 * Runs a menu import from its sheet: `lire` sends each page, file or typed list to the reading
 * endpoint one after the other and feeds every answer into `revue`, and `ajouter` posts the
 * reviewed menu. Each change of the review goes through `armer`, which restarts a timer that calls
 * `garder` a short delay later. `garder` hands the draft to a shared `EcrivainBrouillon`, which
 * sends one PUT or DELETE at a time and keeps only the newest waiting body. While `ajouter` runs,
 * the writer is held so that no draft overtakes the import; it is closed on success and released
 * on failure. The coroutines take a lifetime guard and check it after each await, so they stop
 * touching members once the sheet is gone.
 */
#include "patron/carte/import_carte.h"

#include "etat/annonces.h"
#include "noyau/api.h"
#include "noyau/erreur_api.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"

#include "moteur/execution/a_la_fin.h"
#include "moteur/execution/lancer.h"

#include <QCoro/QCoroFuture>

namespace carte {
namespace {

// A reading that fails with either of these HTTP statuses (too many requests, service unavailable)
// stops the whole batch in `lire`; any other failure skips only that page.
constexpr int kCodeTropDeDemandes = 429;
constexpr int kCodeIndisponible = 503;

// (Texts and JSON bodies are built outside the coroutines below.)
std::string libelleLecture(const std::string& source, int i, int n) {
    // With one photo the label is "Lecture de la photo…"; with i = 0 and n = 3 it is "Lecture de
    // la page 1 sur 3…". Any other source than "photo" or "fichier", such as "texte", gets an
    // empty label.
    if (source == "photo")
        return n < 2 ? "Lecture de la photo…"
                     : "Lecture de la page " + std::to_string(i + 1) + " sur " + std::to_string(n) + "…";
    if (source == "fichier") return "Lecture du fichier…";
    return {};
}

Json corpsTexte(const std::string& texte) {
    return Json{{"texte", texte}};
}

std::string prefixePage(int i, int n) {
    // Numbers pages only in a batch of two or more: i = 1 and n = 3 give "Page 2 : ", and a single
    // request gives no prefix.
    return n >= 2 ? "Page " + std::to_string(i + 1) + " : " : std::string();
}

std::string texteDejaLus(const std::string& mot) {
    return "Tous les " + mot + "s lus sont déjà sur votre carte.";
}

// The toast of an import's answer; `succes` tells which kind.
std::string texteImport(std::int64_t a, std::int64_t d, const std::string& mot, bool& succes) {
    // With a = 1 and d = 2 for "plat" the text is "1 plat ajouté à votre carte. 2 y étaient
    // déjà."; with a = 0 it is the error text, whatever d is.
    succes = a >= 1;
    if (!succes) return "Ces " + mot + "s sont déjà sur votre carte.";
    std::string texte = std::to_string(a) + " " + mot + (a < 2 ? " ajouté" : "s ajoutés") + " à votre carte.";
    if (d >= 1) texte += " " + std::to_string(d) + " y " + (d < 2 ? "était" : "étaient") + " déjà.";
    return texte;
}


// One reading request: a JSON call for a typed list, else an upload.
struct Envoi {
    // Only the JSON path uses the method; uploads go through `envoyerFichier`, which takes none.
    std::string methode = "POST";
    Json corps;
    std::string champ; // the file part's name; empty for the typed list
    std::string nom;
    // Both are passed as they are to `envoyerFichier`; they stay empty for the typed list.
    std::optional<std::chrono::milliseconds> attente;
    std::optional<std::string> echec;
};

// "texte" becomes a JSON body and "fichier" an upload in the "fichier" part with 60 s. Any other
// source is handled as a photo: part "photo", "menu.jpg" when no name was given, 90 s and a
// failure text.
Envoi envoiDe(const std::string& source, const RequeteLecture& r) {
    Envoi e;
    if (source == "texte") {
        e.corps = corpsTexte(r.texte);
    } else if (source == "fichier") {
        e.champ = "fichier";
        e.nom = r.nom;
        e.attente = std::chrono::seconds(60);
    } else {
        e.champ = "photo";
        e.nom = r.nom.empty() ? "menu.jpg" : r.nom;
        e.attente = std::chrono::seconds(90);
        e.echec = textes::photoNonEnvoyee;
    }
    return e;
}
const char* const kTropDePages = "Douze photos au plus à la fois : envoyez les suivantes ensuite.";

} // namespace

// ---- Draft writer ------------------------------------------------------------------------------

EcrivainBrouillon::EcrivainBrouillon(std::shared_ptr<Api> api, std::string chemin)
    : m_api(std::move(api)), m_chemin(std::move(chemin)) {}

void EcrivainBrouillon::ecrire(Json brouillon) {
    // Once closed, nothing new is accepted. Otherwise the newest body replaces any waiting one. A
    // pump is started only when none is running and the writer is not held; a running pump picks
    // the body up on its next turn.
    if (m_clos) return;
    m_attente = std::move(brouillon);
    if (!m_enVol && !m_retenu) moteur::lancer(pomper());
}

void EcrivainBrouillon::effacer() {
    if (m_clos) return;
    // A null body stands for the deletion. `pomper` turns it into a DELETE, and it waits behind a
    // write already in flight.
    m_attente = Json();
    if (!m_enVol && !m_retenu) moteur::lancer(pomper());
}

void EcrivainBrouillon::clore() {
    m_clos = true;
    // The request in flight still completes, but what waited is dropped, and `ecrire`, `effacer`
    // and `relacher` now do nothing.
    m_attente.reset();
}

void EcrivainBrouillon::retenir() {
    m_retenu = true;
}

void EcrivainBrouillon::relacher() {
    m_retenu = false;
    // Sends out what waited while the writer was held. After `clore` this does nothing.
    if (!m_clos && m_attente && !m_enVol) moteur::lancer(pomper());
}

QCoro::Task<> EcrivainBrouillon::attendre() {
    // Returns at once when idle, or when only a held draft waits and no pump ever ran, since then
    // no promise exists.
    if (!occupe() || !m_libre) co_return;
    const QFuture<void> libre = m_libre->future();
    co_await libre;
}

QCoro::Task<> EcrivainBrouillon::pomper() {
    // Keeps the writer alive across its awaits even after the owning `ImportCarte` is destroyed.
    // It requires the writer to be owned by a shared_ptr.
    const auto moi = shared_from_this(); // lives until the queue is empty
    // One promise covers a whole pumping run, and `attendre` awaits its future.
    if (!m_libre) {
        m_libre = std::make_shared<QPromise<void>>();
        m_libre->start();
    }
    // Stops as soon as the writer is held, after the request in flight. The promise is then
    // finished, so `attendre` resumes while a held draft may still wait.
    while (m_attente && !m_retenu) {
        const Json corps = std::move(*m_attente);
        // The slot is emptied before awaiting, so a draft given during the request becomes the
        // next one sent rather than being lost.
        m_attente.reset();
        // While set, `ecrire` and `effacer` do not start a second pump, which keeps one request in
        // flight.
        m_enVol = true;
        try {
            if (corps.is_null())
                co_await m_api->appeler(std::string("DELETE"), m_chemin);
            else
                co_await m_api->appeler(std::string("PUT"), m_chemin, corps);
        } catch (...) {
            // A draft that could not be kept costs at most the last edits; nothing is shown.
        }
        m_enVol = false;
    }
    // The member is cleared before the promise is finished, so a later pump creates a fresh
    // promise instead of reusing a finished one.
    const auto libre = std::move(m_libre);
    m_libre.reset();
    libre->finish();
}

// ---- The import ---------------------------------------------------------------------------------

ImportCarte::ImportCarte(std::shared_ptr<Api> api, Annonces annonces, std::string base, bool boutique,
                         std::function<void()> rafraichir)
    : m_api(std::move(api)), m_annonces(std::move(annonces)), m_base(std::move(base)), m_mot(boutique ? "article" : "plat"),
      m_rafraichir(std::move(rafraichir)),
      m_ecrivainChemin(m_base + "/carte/brouillon"),
      m_ecrivain(std::make_shared<EcrivainBrouillon>(m_api, m_ecrivainChemin)) {}

ImportCarte::~ImportCarte() {
    // Ends the guards first, so running coroutines stop touching this object. A pending save is
    // then sent at once, and the writer, kept alive by its own pump, sends it after this object is
    // gone.
    m_vie.finir();
    if (m_minuterie.active()) garder();
    m_minuterie.annuler();
}

void ImportCarte::armer() {
    m_minuterie.annuler();
    // The timer runs only while the review has groups. Its callback captures `this`, and the
    // destructor cancels the timer.
    if (revue.groupes) m_minuterie = moteur::Minuterie(delaiBrouillon, [this] { garder(); });
}

void ImportCarte::changer(const std::function<void()>& edition) {
    if (edition) edition();
    armer();
    if (m_rafraichir) m_rafraichir();
}

void ImportCarte::garder() {
    // Canceling first avoids a second save when the timer is due later.
    m_minuterie.annuler();
    if (!revue.groupes) return;
    m_ecrivain->ecrire(revue.brouillon());
}

void ImportCarte::recommencer() {
    m_minuterie.annuler();
    // Deletes the draft on the server as well as locally, so `reprendre` will not bring it back.
    m_ecrivain->effacer();
    revue.vider();
    revue.dejaLa = 0;
    revue.faible = false;
    revue.repris = false;
    seulementAVerifier = false;
    if (m_rafraichir) m_rafraichir();
}

QCoro::Task<> ImportCarte::reprendre() {
    const moteur::Garde garde = m_vie.garde();
    Json brouillon;
    try {
        brouillon = co_await m_api->lire(m_ecrivainChemin);
    } catch (...) {
        co_return; // no draft, or no network: the start screen stays
    }
    // A reading may have opened the review during the await; that review wins and the saved draft
    // is ignored.
    if (!garde || revue.groupes) co_return;
    if (revue.reprendre(brouillon) && m_rafraichir) m_rafraichir();
}

QCoro::Task<> ImportCarte::lire(std::string source, std::vector<RequeteLecture> requetes) {
    const moteur::Garde garde = m_vie.garde();
    // This copy lets failures still be announced after the sheet has closed.
    const Annonces annonces = m_annonces; // told even once the sheet is gone
    const std::string chemin = m_base + "/carte/lecture";
    const auto n = static_cast<int>(requetes.size());
    int ajoutees = 0;
    for (int i = 0; i < n; ++i) {
        lecture = Lecture{source, libelleLecture(source, i, n)};
        if (m_rafraichir) m_rafraichir();

        // Every argument is a named local: temporaries inside a co_await expression are not safe
        // with this compiler.
        RequeteLecture& r = requetes[static_cast<size_t>(i)];
        // Built before the awaits because temporaries inside a co_await expression are avoided
        // here.
        const Envoi envoi = envoiDe(source, r);
        std::optional<ErreurApi> echec;
        Json reponse;
        try {
            if (envoi.champ.empty())
                reponse = co_await m_api->appeler(envoi.methode, chemin, envoi.corps);
            else
                reponse = co_await m_api->envoyerFichier(chemin, envoi.champ, r.octets, envoi.nom, envoi.attente,
                                                         envoi.echec);
        } catch (const ErreurApi& e) {
            echec = e;
        } catch (const std::exception&) {
            // Any other exception is told with status 0 and the generic text, so it never stops
            // the batch.
            echec = ErreurApi(0, std::string("erreur"), std::string(textes::erreurInconnue));
        }
        if (echec) {
            // The error is announced before the guard is checked, so it is shown even when the
            // sheet has closed.
            annonces.erreur(prefixePage(i, n) + echec->message);
            if (!garde) co_return;
            // With three pages, page 2 failing with 500 shows "Page 2 : <message>" and page 3 is
            // still read; a 503 would end the batch there.
            if (echec->statut == kCodeTropDeDemandes || echec->statut == kCodeIndisponible) break;
            continue;
        }
        if (!garde) co_return; // the sheet closed: the answer is dropped
        // `accueillir` gives how many items this answer added to the review. Every successful
        // answer also schedules a draft save.
        ajoutees += revue.accueillir(reponse);
        armer();
        if (m_rafraichir) m_rafraichir();
    }
    // Also reached after a `break`, so the reading label always clears while the sheet is alive.
    lecture.reset();
    if (m_rafraichir) m_rafraichir();
    // Told only when nothing was added, some items were already on the menu and the review stayed
    // empty.
    if (ajoutees == 0 && revue.dejaLa > 0 && !revue.groupes)
        annonces.erreur(texteDejaLus(m_mot));
}

QCoro::Task<> ImportCarte::lirePages(std::vector<RequeteLecture> pages) {
    // For example, fifteen pages are announced with a toast and only the first twelve are read.
    if (pages.size() > pagesMax) {
        m_annonces.erreur(std::string(kTropDePages));
        pages.resize(pagesMax);
    }
    co_await lire(std::string("photo"), std::move(pages));
}

QCoro::Task<std::optional<bool>> ImportCarte::ajouter() {
    const moteur::Garde garde = m_vie.garde();
    const Annonces annonces = m_annonces; // told even once the sheet is gone
    // A refusal keeps the sheet open: an empty result means it stays.
    if (const auto refus = revue.refusImport(m_mot)) {
        annonces.erreur(*refus);
        co_return std::nullopt;
    }
    // No draft save is scheduled while the import runs.
    m_minuterie.annuler();
    envoi = true;
    if (m_rafraichir) m_rafraichir();
    const Json corps = revue.corpsImport();
    // These copies let the rest run without reading members after the sheet is destroyed.
    const auto ecrivain = m_ecrivain;
    const auto api = m_api;
    const std::string chemin = m_base + "/carte/import";
    const std::string mot = m_mot;
    // A draft write still in flight reaches the server before the import, which drops the draft;
    // a draft saved while the import runs (the sheet closed meanwhile) waits for its outcome.
    ecrivain->retenir();
    // Releases the writer on every exit. After a success `clore` has already run, so the release
    // sends nothing.
    const moteur::ALaFin relache([ecrivain] { ecrivain->relacher(); });
    try {
        // A draft write already in flight reaches the server before the import.
        co_await ecrivain->attendre();
        const Json reponse = co_await api->appeler(std::string("POST"), chemin, corps);
        ecrivain->clore();
        // A missing count is read as 0.
        const std::int64_t a = lecture::entier(reponse, std::string_view("ajoutes")).value_or(0);
        const std::int64_t d = lecture::entier(reponse, std::string_view("deja_la")).value_or(0);
        bool succes = false;
        std::string texte = texteImport(a, d, mot, succes);
        if (succes)
            annonces.succes(std::move(texte));
        else
            annonces.erreur(std::move(texte));
        if (!garde) co_return std::nullopt;
        // The sheet closes with true when something was added and with false when all items were
        // already there.
        co_return a > 0;
    } catch (const ErreurApi& e) {
        annonces.erreur(e.message);
    }
    if (!garde) co_return std::nullopt;
    // On failure the sheet stays open. The busy state is lifted and the timer is armed again, so
    // the unchanged review is saved once more.
    envoi = false;
    // The review stays as it was; the next change saves it again, and so does closing now.
    armer();
    if (m_rafraichir) m_rafraichir();
    co_return std::nullopt;
}

} // namespace carte
