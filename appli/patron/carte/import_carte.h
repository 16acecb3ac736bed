// The menu import behind its sheet: the readings sent one after the other, the review they fill,
// the draft kept on the server a moment after each change, and the import. The sheet shows it and
// forwards the owner's actions; `rafraichir` rebuilds the sheet after each change of state.
#pragma once

#include "etat/annonces.h"
#include "patron/carte/revue_carte.h"

#include "moteur/execution/garde.h"
#include "moteur/execution/minuterie.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Api;

namespace carte {

// The one writer of a sheet's draft. It outlives the sheet's state (the save made at closing goes
// out in order): one request in flight at a time; a newer draft replaces a waiting one; a deletion
// waits behind the write in flight; while held (an import in flight) a new draft waits; once
// closed (after a successful import) what waits is dropped and nothing is written again; released
// (after a failed import) what waits goes out. Failures are never shown.
class EcrivainBrouillon : public std::enable_shared_from_this<EcrivainBrouillon> {
public:
    EcrivainBrouillon(std::shared_ptr<Api> api, std::string chemin);

    void ecrire(Json brouillon);
    void effacer();
    void clore();
    void retenir();
    void relacher();
    bool clos() const { return m_clos; }
    // Whether a request is in flight or waiting.
    bool occupe() const { return m_enVol || m_attente.has_value(); }
    // Completes once nothing is in flight or waiting.
    QCoro::Task<> attendre();

private:
    QCoro::Task<> pomper();

    std::shared_ptr<Api> m_api;
    std::string m_chemin;
    std::optional<Json> m_attente; // the next body to PUT; null: the deletion
    bool m_enVol = false;
    bool m_clos = false;
    bool m_retenu = false;
    std::shared_ptr<QPromise<void>> m_libre;
};

// A page, file or typed list handed to the reading.
struct RequeteLecture {
    std::string texte;  // the typed list ("texte")
    std::string nom;    // the picked file's name ("photo", "fichier")
    QByteArray octets;
};

class ImportCarte {
public:
    struct Lecture {
        std::string source;
        std::string libelle;
    };
    static constexpr moteur::Duree delaiBrouillon{1500};

    // `base`: the venue's owner path, "/patron/<venue id>"; `annonces`: where failures and the
    // outcome of the import are told.
    ImportCarte(std::shared_ptr<Api> api, Annonces annonces, std::string base, bool boutique, std::function<void()> rafraichir = {});
    // The sheet closes: a pending draft save goes out at once.
    ~ImportCarte();
    ImportCarte(const ImportCarte&) = delete;
    ImportCarte& operator=(const ImportCarte&) = delete;

    RevueCarte revue;
    std::optional<Lecture> lecture; // the batch being read
    bool envoi = false;             // the import is under way
    bool seulementAVerifier = false;

    // "plat", or "article" in shop mode.
    const std::string& mot() const { return m_mot; }
    const std::shared_ptr<EcrivainBrouillon>& ecrivain() const { return m_ecrivain; }
    bool sauvegardePrevue() const { return m_minuterie.active(); }

    // Resumes the saved draft, unless a reading opened the review meanwhile. Silent on failure.
    QCoro::Task<> reprendre();
    // Reads a batch, one request after the other ("photo", "fichier" or "texte").
    QCoro::Task<> lire(std::string source, std::vector<RequeteLecture> requetes);
    // Reads picked pages of a menu: twelve at most, the others left with a toast.
    QCoro::Task<> lirePages(std::vector<RequeteLecture> pages);
    static constexpr size_t pagesMax = 12;
    // Every edit of the review: applies it, then saves the draft a moment later.
    void changer(const std::function<void()>& edition = {});
    // Saves the draft now (nothing while no review is open).
    void garder();
    // Drops the review and the draft.
    void recommencer();
    // Checks and imports; gives the value the sheet closes with, nothing when it stays open.
    QCoro::Task<std::optional<bool>> ajouter();

private:
    void armer();

    std::shared_ptr<Api> m_api;
    Annonces m_annonces;
    std::string m_base;
    std::string m_mot;
    std::function<void()> m_rafraichir;
    std::string m_ecrivainChemin; // the draft's path
    std::shared_ptr<EcrivainBrouillon> m_ecrivain;
    moteur::Minuterie m_minuterie;
    moteur::Vie m_vie;
};

} // namespace carte
