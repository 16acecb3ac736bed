/*
 * Shows the devices linked to the chosen establishment and lets the owner pair or remove them.
 * PageAppareils waits for an open owner session, reads the device list and hands it with its read
 * key to CorpsAppareils. CorpsAppareils splits linked devices from the others and builds rows and
 * an install card. Pairing opens the Lier sheet, where the owner picks a device type, asks the
 * server for a one-time code and sees it with a countdown; removal asks for confirmation first.
 * Both actions run under the page's Occupation and reread the list afterwards while the container
 * still lives.
 */
#include "patron/equipe/page_appareils.h"

#include "etat/patron.h"
#include "etat/plateforme.h"
#include "noyau/adresses.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "ui/bouton.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/minuterie.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/liens.h"
#include "moteur/plateforme/services.h"

#include <QDateTime>
#include <QHostAddress>
#include <QString>
#include <QUrl>

#include <array>

using namespace moteur;
namespace P = CouleursPatron;
using patron::espace;
using patron::pile;

namespace {

// One device type: the value exchanged with the server, the long label used in lists and the short
// button text.
struct TypeAppareil {
    const char* type;
    const char* libelle;
    const char* bouton;
};
// The order here is the order of the type buttons in the pairing sheet.
const std::array<TypeAppareil, 5> kTypes{{{"relais", "Boîtier relais (service sans internet)", "Boîtier relais"},
                                          {"caisse", "Caisse", "Caisse"},
                                          {"cuisine", "Écran cuisine", "Écran cuisine"},
                                          {"bar", "Écran bar", "Écran bar"},
                                          {"telephone", "Téléphone d’équipe", "Téléphone d’équipe"}}};

} // namespace

namespace appareils {

// An unknown type falls back to the raw server value, so a new type still shows something.
std::string libelleType(const std::string& type) {
    for (const TypeAppareil& t : kTypes)
        if (type == t.type) return t.libelle;
    return type;
}

std::string pageInstallation(const std::string& portail) {
    QUrl url(QString::fromStdString(portail));
    const QString hote = url.host();
    const QStringList etiquettes = hote.split('.');
    // QHostAddress(hote) is non-null only for an IP literal, so a hostname such as localhost is
    // judged by its label count alone.
    if (!QHostAddress(hote).isNull() || etiquettes.size() < 3) {
        // Loopback or a bare domain: nothing to strip.
    } else {
        url.setHost(etiquettes.mid(1).join('.'));
    }
    url.setPath(QStringLiteral("/appli"));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::string adresseBoitier() {
    return "https://boitier.brasto.local";
}

// Turns the ISO expiry timestamp into the countdown line, or nothing when it is empty or
// unparsable. Both times are compared in microseconds, and whole seconds are truncated toward
// zero, so under one second left already reads as expired. Example: 125.4 s left gives 125 s, that
// is "Valable encore 2 min 05 s".
std::optional<std::string> compteARebours(const std::string& expireLe, std::chrono::system_clock::time_point maintenant) {
    const QDateTime fin = QDateTime::fromString(QString::fromStdString(expireLe), Qt::ISODateWithMs);
    if (expireLe.empty() || !fin.isValid()) return std::nullopt;
    const auto depuisEpoque = std::chrono::duration_cast<std::chrono::microseconds>(maintenant.time_since_epoch());
    const int64_t reste = fin.toMSecsSinceEpoch() * 1000 - depuisEpoque.count();
    const int64_t s = reste / 1'000'000;
    if (s <= 0) return "Code expiré";
    const int64_t secondes = s % 60;
    return "Valable encore " + std::to_string(s / 60) + " min " + (secondes < 10 ? "0" : "") +
           std::to_string(secondes) + " s";
}

} // namespace appareils

namespace {

// Base path of the device endpoints for one establishment; the id goes through chemins::segment
// before it enters the path.
std::string cheminAppareils(const std::string& etab) {
    return "/patron/" + chemins::segment(etab) + "/appareils";
}

// Opens a link through the platform services when they exist; without them the tap does nothing.
// The task holds its own copies of the services pointer and the link, and swallows any failure to
// open.
void ouvrirLien(Conteneur& conteneur, const std::string& lien) {
    const auto services = conteneur.lire(plateformeProvider);
    if (!services || !services->liens) return;
    conteneur.lancer([](std::shared_ptr<const ServicesPlateforme> s, std::string lien) -> QCoro::Task<> {
        try {
            co_await s->liens->ouvrir(QUrl(QString::fromStdString(lien)));
        } catch (...) {
        }
    }(services, lien));
}

// ---- The pairing sheet --------------------------------------------------------------------------

class Lier : public ElementAvecEtat {
public:
    // relais says whether the restaurant already has a linked relay; it only changes the
    // instructions shown.
    Lier(std::string etablissement, bool relais, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), relais(relais) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    bool relais;
};

// State of the pairing sheet: until reponse is set it shows the type choice and the request
// button, then it switches to the code view and never goes back.
class EtatLier : public StateDe<Lier> {
public:
    // The type preselected when the sheet opens; changing it only updates this state, and nothing
    // is sent until the code is requested.
    std::string type = "telephone";
    std::optional<Json> reponse;
    // its request runs as a plain task: a failure is told even once the sheet is gone
    Occupation occupation{*this};
    // Set once the code arrives, with a one-second period; its callback forces a rebuild so the
    // countdown is recomputed from the clock.
    Minuterie minuterie;

    // The type chosen is checked first, then whether a relay exists: a relay is paired from its
    // own local page, other devices on a site with a relay may use the app or that page, and
    // otherwise only the app is named.
    std::string consigne() const {
        if (type == "relais")
            return "Sur un téléphone connecté au Wi-Fi du restaurant, ouvrez " + appareils::adresseBoitier() +
                   " (la page du boîtier), puis tapez ce code.";
        if (element().relais)
            return "Sur l’appareil connecté au Wi-Fi du restaurant, ouvrez l’appli Brasto (ou " +
                   appareils::adresseBoitier() + "), puis tapez ce code.";
        return "Ouvrez Brasto sur l’appareil, puis tapez ce code.";
    }

    // Requests a pairing code for the chosen type. Annonces is taken before the await, so a
    // failure still gives an error toast after the sheet has closed. The answer is stored, and the
    // timer started, only while the state is alive. A non-object answer is stored as an empty
    // object, which still switches to the code view with an empty code.
    QCoro::Task<> obtenir() {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        const std::shared_ptr<Api> api = PorteeEtat::de(contexte()).lire(apiPatronProvider);
        const std::string chemin = cheminAppareils(element().etablissement) + "/code";
        Json lu;
        try {
            auto tache = api->ecrire(chemin, Json{{"type", type}});
            lu = co_await std::move(tache);
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
            co_return;
        }
        if (!g) co_return;
        modifier([&] { reponse = lu.is_object() ? lu : Json::object(); });
        // The callback checks the guard again because the timer may fire after the state has gone;
        // the empty modifier only forces a rebuild.
        minuterie = Minuterie(std::chrono::seconds(1), [this, g] {
            if (g) modifier([] {});
        }, true);
    }

    PtrElement construire(Contexte&) override {
        const StyleTexte styleConsigne = jetons::texteEn(jetons::t(15, 22), P::encre);
        if (!reponse) {
            Enfants types;
            for (const TypeAppareil& t : kTypes)
                types.push_back(cree<Bouton>(ChampsBouton{.libelle = t.bouton,
                                                          .variante = type == t.type ? Variante::bleu : Variante::secondaire,
                                                          .hauteur = 44,
                                                          .onTap = [this, t] { modifier([&] { type = t.type; }); }},
                                             Cle(std::string("type:") + t.type)));
            Enfants blocs{texte(consigne(), {.style = styleConsigne}), espace(0, 12),
                          texte("Cet appareil sera", {.style = jetons::texteEn(jetons::t(14, 20), P::attenue, 600)}), espace(0, 6),
                          cree<RangeeRepliee>(8, std::move(types))};
            if (type == "relais") {
                blocs.push_back(espace(0, 12));
                blocs.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{
                    .texte = "Le boîtier relais est un petit ordinateur branché au routeur Wi-Fi du restaurant. Avec "
                             "lui, la caisse, la cuisine et les téléphones continuent de travailler ensemble quand "
                             "internet coupe. Voir le guide « Boîtier relais ».",
                    .ton = patron::TonAlerte::info}));
            }
            std::function<void()> tap;
            // While a request runs, the button has no handler, so a second code cannot be
            // requested at the same time.
            if (!occupation.active()) tap = occupation.sur([this] { return obtenir(); });
            blocs.push_back(espace(0, 16));
            blocs.push_back(cree<Bouton>(ChampsBouton{.libelle = "Afficher le code", .pleineLargeur = true, .onTap = tap},
                                         Cle("afficher-code")));
            return pile(std::move(blocs));
        }
        const std::string code = lecture::texte(*reponse, "code");
        StyleTexte styleCode = jetons::texte(jetons::t(48, 72), {.couleur = P::encre, .espacement = 9.6, .titre = true});
        Enfants blocs{texte(consigne(), {.style = styleConsigne, .alignement = AlignementTexte::centre}), espace(0, 12),
                      cree<Semantique>(InfosSemantiques{.libelle = "Code de liaison", .valeur = code},
                                       texte(code, {.style = styleCode, .alignement = AlignementTexte::centre}),
                                       Cle("code-liaison"))};
        // The countdown line is left out when expire_le is missing or unreadable; format::horloge
        // supplies the current time.
        if (const auto ligne = appareils::compteARebours(lecture::texte(*reponse, "expire_le"), format::horloge()))
            blocs.push_back(texte(*ligne, {.style = jetons::texteEn(jetons::t(14, 20), P::attenue, 600),
                                           .alignement = AlignementTexte::centre},
                                  Cle("compte-a-rebours")));
        blocs.push_back(espace(0, 12));
        blocs.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{
            .texte = "Le code ne sert qu’une fois. Ne le donnez à personne d’autre.", .ton = patron::TonAlerte::info}));
        blocs.push_back(espace(0, 12));
        // Closing ends the ouvrirFeuille await in lier, which rereads the list whatever the sheet
        // returns.
        blocs.push_back(cree<Bouton>(ChampsBouton{.libelle = "J’ai fini",
                                                  .variante = Variante::secondaire,
                                                  .hauteur = 44,
                                                  .pleineLargeur = true,
                                                  .onTap = [this] { patron::fermerFeuille(contexte(), true); }},
                                     Cle("fini")));
        return pile(std::move(blocs));
    }
};

std::unique_ptr<State> Lier::creerEtat() const {
    return std::make_unique<EtatLier>();
}

// ---- The page --------------------------------------------------------------------------------

class CorpsAppareils : public ElementAvecEtat {
public:
    CorpsAppareils(std::string etablissement, CleLecture lecture, Json liste, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), cleLecture(std::move(lecture)),
          liste(std::move(liste)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    // The key the list was read with, kept so pairing and removal reread exactly that read.
    CleLecture cleLecture;
    Json liste;
};

class EtatCorpsAppareils : public StateDe<CorpsAppareils> {
public:
    Occupation occupation{*this};

    // Opens the pairing sheet and, however it closes, rereads the device list. Establishment, read
    // key, container and its guard are taken before the await because this state may be gone when
    // the sheet closes.
    void lier(bool relais) {
        occupation.lancer([this, relais]() -> moteur::TacheLiee {
            const std::string etab = element().etablissement;
            const CleLecture cle = element().cleLecture;
            Conteneur* conteneur = &PorteeEtat::de(contexte());
            const Garde conteneurVivant = conteneur->garde();
            patron::ContenuFeuille contenu = [etab, relais](Contexte&) -> PtrElement { return cree<Lier>(etab, relais); };
            std::string titre = "Lier un appareil";
            auto tache = patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre));
            co_await std::move(tache);
            if (conteneurVivant) relirePatron(*conteneur, cle);
        });
    }

    // Asks for confirmation, warning for a relay that data it has not yet sent is lost, then calls
    // the device's retirer endpoint. A refusal or a vanished state stops before any request. After
    // the request, the toast and reread no longer depend on this state; the reread only needs the
    // container alive.
    void retirer(Json appareil) {
        occupation.lancer([this, appareil]() -> moteur::TacheLiee {
            const Annonces annonces = annoncesDe(contexte());
            const Garde g = garde();
            const CleLecture cle = element().cleLecture;
            Conteneur* conteneur = &PorteeEtat::de(contexte());
            const Garde conteneurVivant = conteneur->garde();
            const std::string nom = lecture::texte(appareil, "nom");
            std::string description =
                lecture::texte(appareil, "type") == "relais"
                    ? "« " + nom +
                          " » ne sera plus le relais : le service repasse par internet. Ce que le boîtier n’a pas "
                          "encore envoyé ne sera pas repris. À faire s’il est perdu, en panne ou remplacé."
                    : "« " + nom + " » ne pourra plus rien envoyer. À faire s’il est perdu, volé ou remplacé.";
            auto question = patron::confirmerPatron(contexte(), "Retirer cet appareil ?", std::move(description),
                                                    "Retirer l’appareil");
            const bool oui = co_await std::move(question);
            if (!oui || !g) co_return;
            const std::shared_ptr<Api> api = conteneur->lire(apiPatronProvider);
            try {
                auto tache = api->ecrire(cheminAppareils(element().etablissement) + "/" +
                                         chemins::segment(lecture::texte(appareil, "id")) + "/retirer");
                co_await std::move(tache);
            } catch (...) {
                annonces.erreur(texteErreur(std::current_exception()));
                co_return;
            }
            annonces.succes("Appareil retiré.");
            if (conteneurVivant) relirePatron(*conteneur, cle);
        });
    }

    // One linked-device row: the name, then the type label with the time since the last sync when
    // derniere_synchro is a string. A relay also shows its local address and an online badge, and
    // every row ends with a remove button. Keys use the device id so rows keep their identity when
    // the list changes order.
    PtrElement ligne(const Json& a) {
        const std::string id = lecture::texte(a, "id");
        const std::string type = lecture::texte(a, "type");
        std::string sousLigne = appareils::libelleType(type);
        if (const Json* d = lecture::membre(a, "derniere_synchro"); d && d->is_string())
            sousLigne += " · dernière synchro " + format::ilYa(d->get<std::string>());
        Enfants textes{texte(lecture::texte(a, "nom"), {.style = jetons::texteEn(jetons::t(15, 22), P::encre, 800)}),
                       texte(sousLigne, {.style = jetons::texteEn(jetons::t(13, 18), P::attenue)})};
        Enfants rang{};
        if (type == "relais") {
            if (const std::string adresse = lecture::texte(a, "adresse_locale"); !adresse.empty())
                textes.push_back(texte("Sur le Wi-Fi du restaurant : " + adresse + " ou " + appareils::adresseBoitier(),
                                       {.style = jetons::texteEn(jetons::t(13, 18), P::attenue)}));
        }
        rang.push_back(cree<Etendu>(pile(std::move(textes))));
        if (type == "relais") {
            const Json* enLigne = lecture::membre(a, "en_ligne");
            // Only an explicit true counts as online; a missing or non-boolean en_ligne shows
            // "Hors ligne".
            const bool oui = enLigne && enLigne->is_boolean() && enLigne->get<bool>();
            rang.push_back(oui ? cree<patron::BadgePatron>("En ligne", patron::TonBadge::vert)
                               : cree<patron::BadgePatron>("Hors ligne", patron::TonBadge::alerte));
        }
        std::function<void()> tap;
        // The whole device JSON is copied into the handler so the confirmation can use its name,
        // type and id.
        if (!occupation.active()) tap = [this, a] { retirer(a); };
        rang.push_back(cree<Bouton>(ChampsBouton{.libelle = "Retirer", .variante = Variante::danger, .hauteur = 44, .onTap = tap},
                                    Cle("retirer:" + id)));
        return cree<Rembourrage>(Marges::symetriques(0, 6), rangee(std::move(rang), 8, AlignementTransversal::centre),
                                 Cle("appareil:" + id));
    }

    // Any status other than "lie" lands in the removed card as a plain line without actions.
    // relais turns true once any linked device is a relay, and is passed to the pairing sheet to
    // choose its instructions.
    PtrElement construire(Contexte&) override {
        Enfants lies, retires;
        bool relais = false;
        for (const Json& a : lecture::objets(element().liste)) {
            if (lecture::texte(a, "statut") == "lie") {
                lies.push_back(ligne(a));
                relais = relais || lecture::texte(a, "type") == "relais";
            } else {
                retires.push_back(cree<Rembourrage>(
                    Marges::symetriques(0, 6),
                    texte(lecture::texte(a, "nom") + " · " + appareils::libelleType(lecture::texte(a, "type")),
                          {.style = jetons::texteEn(jetons::t(14, 20), P::attenue)})));
            }
        }
        std::function<void()> tapLier;
        if (!occupation.active()) tapLier = [this, relais] { lier(relais); };
        const size_t n = lies.size();
        Enfants blocs{cree<patron::EntetePatron>(patron::ChampsEntetePatron{
            .titre = "Appareils",
            .sousTitre = "Tablettes et téléphones liés à votre restaurant.",
            .action = cree<Bouton>(ChampsBouton{.libelle = "Lier un appareil", .onTap = tapLier}, Cle("lier-appareil"))})};
        // With no linked device, the empty state replaces the card; removed devices still get
        // their own card below.
        if (n)
            blocs.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{.titre = "Appareils liés (" + std::to_string(n) + ")",
                                          .contenu = cree<patron::ListeSeparee>(std::move(lies))},
                Cle("appareils-lies")));
        else
            blocs.push_back(cree<patron::VidePatron>(
                "Aucun appareil lié", "Liez la tablette de la cuisine, la caisse et les téléphones de l’équipe."));
        if (!retires.empty()) {
            blocs.push_back(espace(0, 16));
            blocs.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{.titre = "Appareils retirés", .contenu = cree<patron::ListeSeparee>(std::move(retires))},
                Cle("appareils-retires")));
        }
        const std::string page = appareils::pageInstallation(urlPortailPatron());
        const auto sep = page.find("://");
        const std::string sansSchema = sep == std::string::npos ? page : page.substr(sep + 3);
        blocs.push_back(espace(0, 16));
        blocs.push_back(cree<patron::CartePatron>(
            patron::ChampsCartePatron{
                .titre = "Installer l’appli",
                .contenu = pile({texte("La même appli sert à la caisse, à la cuisine, aux serveurs et au patron. Sur "
                                       "chaque appareil (Android, iPhone, PC Windows), ouvrez cette page pour "
                                       "l’installer, puis liez-le ici avec un code.",
                                       {.style = jetons::texteEn(jetons::t(14, 20), P::attenue)}),
                                 espace(0, 12),
                                 cree<Aligner>(Alignement::centreGauche(),
                                               cree<patron::LienJaune>("Ouvrir " + sansSchema,
                                                                       [this, page] {
                                                                           ouvrirLien(PorteeEtat::de(contexte()), page);
                                                                       },
                                                                       Cle("installer")),
                                               1.0)})},
            Cle("installer-appli")));
        return pile(std::move(blocs));
    }
};

std::unique_ptr<State> CorpsAppareils::creerEtat() const {
    return std::make_unique<EtatCorpsAppareils>();
}

} // namespace

// Until the owner session is open, the page renders an empty box. CorpsAppareils receives the same
// read key used here, so its actions reread this very list.
PtrElement PageAppareils::construire(Contexte&) const {
    return cree<Consommateur>([](Contexte&, Surveillant& s) -> PtrElement {
        const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
        if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
        const CleLecture cle{cheminPatron(*ouvert, "/appareils"), 15};
        return controle::selonLecture(cle, [cle, etab = ouvert->choisi](const Json& liste) -> PtrElement {
            return cree<CorpsAppareils>(etab, cle, liste);
        });
    });
}
