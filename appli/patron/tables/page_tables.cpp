/*
 * The owner's page for the dining-room set-up: zones, their tables and the tables' QR codes.
 * EtatTables::construire waits for an opened establishment, reads its zones under one CleLecture,
 * and corps turns that list into a header, a QR printing card and one card per zone, each holding
 * a lazy grid of table cards. Every edit opens a sheet through feuille: FicheZone, FicheTable or
 * EditeurPlan. A sheet that saves calls tables::ecrire and closes with true, and feuille then
 * reads the zones again. Each state routes its actions through an Occupation, and its buttons get
 * a handler only while that Occupation is not active.
 */
#include "patron/tables/page_tables.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "etat/plateforme.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"
#include "patron/fichiers.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/commun.h"
#include "patron/tables/editeur_plan.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/icone.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/defilement/grille_paresseuse.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/liens.h"
#include "moteur/plateforme/services.h"
#include "moteur/saisie/controleur.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace moteur;
namespace P = CouleursPatron;

namespace tables {

// Examples: "  8 " gives 8, "0" and "-3" give 1, "200" gives 60, "" and "abc" give 1.
// "99999999999999999999" overflows toLongLong but is all digits, so it gives 60.
int places(const std::string& texte) {
    const QString t = QString::fromStdString(texte).trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (t.isEmpty() || !ok) {
        // A run of digits too long for a number is still "many seats".
        const bool chiffres = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
        // A too long negative text fails the digit test because of its '-', so it gives 1, not 60.
        return chiffres ? 60 : 1;
    }
    // The clamp is done on qlonglong before narrowing. A value such as 5000000000 becomes 60
    // instead of wrapping when cast to int.
    return static_cast<int>(std::clamp<qlonglong>(n, 1, 60));
}

// Both bounds are inclusive: 1024 gives 3, 1023.5 gives 2, 640 gives 2 and 639 gives 1.
int colonnes(double largeurFenetre) {
    return largeurFenetre >= 1024 ? 3 : largeurFenetre >= 640 ? 2 : 1;
}

// The announcer and the API are both taken from the container before the call is awaited. After
// the await, the coroutine uses only these copies.
QCoro::Task<bool> ecrire(Conteneur& conteneur, std::string methode, std::string chemin, std::optional<Json> corps,
                         std::string succes) {
    const Annonces annonces = annoncesDe(conteneur);
    const std::shared_ptr<Api> api = conteneur.lire(apiPatronProvider);
    try {
        co_await api->appeler(std::move(methode), std::move(chemin), std::move(corps));
    } catch (const ErreurApi& e) {
        annonces.erreur(e.message);
        co_return false;
    }
    annonces.succes(std::move(succes));
    co_return true;
}

} // namespace tables

namespace {

// SVG shape markup drawn as the icon of each card's "Nouveau QR" link.
const std::string kIconeQr =
    R"(<rect x="3" y="3" width="7" height="7"/><rect x="14" y="3" width="7" height="7"/><rect x="3" y="14" width="7" height="7"/><path d="M14 14h3v3h-3zM20 14v7M14 20h3"/>)";

// Each key is sent as the "support" query parameter by telecharger and picks the file name in
// nomFichier. The label is what the picker shows.
const patron::Options kSupports{{"cartes", "Cartes de table (4 par feuille)"},
                                {"chevalets", "Chevalets à plier (2 par feuille)"},
                                {"affiche", "Affiche pour l’entrée"}};
// Each key is sent as the "style" query parameter. The page starts on "lieu", the first entry.
const patron::Options kStyles{{"lieu", "Aux couleurs du restaurant"},
                              {"jaune", "Jaune, se voit de loin"},
                              {"bleu", "Bleu"},
                              {"rouge", "Rouge"},
                              {"vert", "Vert"},
                              {"orange", "Orange"},
                              {"blanc", "Blanc (économise l’encre)"},
                              {"noir_or", "Noir et or (table soignée)"}};

// "cartes" and any unknown support share the default name qr-tables.pdf.
std::string nomFichier(const std::string& support) {
    if (support == "chevalets") return "chevalets.pdf";
    if (support == "affiche") return "affiche.pdf";
    return "qr-tables.pdf";
}

// Only the establishment is escaped here. `suite` is appended as given, so callers escape the ids
// they put in it, e.g. cheminDe(e, "/zones/" + chemins::segment(id)).
std::string cheminDe(const std::string& etablissement, const std::string& suite) {
    return "/patron/" + chemins::segment(etablissement) + suite;
}

// ---- Zone sheet -------------------------------------------------------------------------------

class FicheZone : public ElementAvecEtat {
public:
    // An empty `zone` means a new zone. `ordre` is the position given to a new zone and is sent
    // only on creation.
    FicheZone(std::string etablissement, std::optional<Json> zone, int ordre, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), zone(std::move(zone)), ordre(ordre) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    std::optional<Json> zone;
    int ordre;
};

class EtatFicheZone : public StateDe<FicheZone> {
public:
    ControleurTexte nom;
    Occupation occupation{*this};

    // Only an existing zone fills the field. A new zone starts with an empty name.
    void initialiser() override {
        if (element().zone) nom.definirTexte(lecture::texte(*element().zone, "nom"));
    }

    // The name is trimmed, and an empty one is refused before any request. An existing zone gets a
    // PATCH with its name only. A new one gets a POST that also carries `ordre`.
    moteur::TacheLiee enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        const std::string valeur = QString::fromStdString(nom.texte()).trimmed().toStdString();
        if (valeur.empty()) {
            annonces.erreur("Donnez un nom à la zone.");
            co_return;
        }
        const FicheZone& e = element();
        Json corps{{"nom", valeur}};
        std::string methode = "PATCH", chemin;
        if (e.zone) {
            chemin = cheminDe(e.etablissement, "/zones/" + chemins::segment(lecture::texte(*e.zone, "id")));
        } else {
            methode = "POST";
            chemin = cheminDe(e.etablissement, "/zones");
            // A rename leaves out `ordre`, so the zone keeps its place.
            corps["ordre"] = e.ordre;
        }
        auto ecriture = tables::ecrire(PorteeEtat::de(contexte()), methode, chemin, corps, "Zone enregistrée.");
        // On failure the sheet stays open with the typed name, and ecrire has already shown the
        // server's message. Closing with true makes the page read the zones again.
        if (co_await std::move(ecriture)) patron::fermerFeuille(contexte(), true);
    }

    PtrElement construire(Contexte&) override {
        std::function<void()> tap;
        // While a save runs, `tap` stays empty, so the button gets no handler until the run ends.
        if (!occupation.active()) tap = occupation.sur([this] { return enregistrer(); });
        return suivi::pile({cree<Champ>(ChampsChamp{.libelle = "Nom de la zone",
                                                    .controleur = &nom,
                                                    .longueurMax = 60,
                                                    .onValide = [this](const std::string&) {
                                                        // Validating the field from the keyboard starts the
                                                        // same save as the button, through the same
                                                        // Occupation.
                                                        occupation.lancer([this] { return enregistrer(); });
                                                    }},
                                        Cle("nom-zone")),
                            suivi::vide(16),
                            cree<Bouton>(ChampsBouton{.libelle = "Enregistrer", .pleineLargeur = true, .onTap = tap},
                                         Cle("enregistrer-zone"))});
    }
};

std::unique_ptr<State> FicheZone::creerEtat() const {
    return std::make_unique<EtatFicheZone>();
}

// ---- Table sheet ------------------------------------------------------------------------------

class FicheTable : public ElementAvecEtat {
public:
    // `zones`: each zone's id and name, for the zone picker.
    FicheTable(std::string etablissement, patron::Options zones, std::optional<Json> table, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), zones(std::move(zones)),
          table(std::move(table)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    patron::Options zones;
    std::optional<Json> table;
};

class EtatFicheTable : public StateDe<FicheTable> {
public:
    ControleurTexte nom;
    // A new table starts at 4 seats.
    ControleurTexte placesTexte{"4"};
    std::string zone;
    bool premiere = false;
    // The save runs under `envoi` and the removal under `occupation`, so the two are tracked
    // separately.
    Occupation envoi{*this};
    Occupation occupation{*this};

    void initialiser() override {
        const FicheTable& e = element();
        if (e.table) {
            nom.definirTexte(lecture::texte(*e.table, "nom_affiche"));
            // A table without "places" shows 4, the default for a new table.
            placesTexte.definirTexte(std::to_string(lecture::entier(*e.table, "places").value_or(4)));
            zone = lecture::texte(*e.table, "zone");
            const Json* v = lecture::membre(*e.table, "valider_premiere_commande");
            // Only a JSON boolean true turns the flag on. A string "true" or the number 1 reads as
            // off.
            premiere = v && v->is_boolean() && v->get<bool>();
        } else if (!e.zones.empty()) {
            // A new table starts in the first zone of the picker. With no zones, `zone` stays
            // empty.
            zone = e.zones.front().first;
        }
    }

    // The name is trimmed and required. The body always carries all four fields, on PATCH as well
    // as POST, so an edit rewrites the zone, seats and flag together.
    moteur::TacheLiee enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        const std::string valeur = QString::fromStdString(nom.texte()).trimmed().toStdString();
        if (valeur.empty()) {
            annonces.erreur("Donnez un numéro ou un nom à la table.");
            co_return;
        }
        const FicheTable& e = element();
        const Json corps{{"zone", zone},
                         {"nom_affiche", valeur},
                         {"places", tables::places(placesTexte.texte())},
                         {"valider_premiere_commande", premiere}};
        // The sheet was opened with no table for creation, so no table means POST to /tables.
        const bool nouvelle = !e.table;
        const std::string chemin =
            nouvelle ? cheminDe(e.etablissement, "/tables")
                     : cheminDe(e.etablissement, "/tables/" + chemins::segment(lecture::texte(*e.table, "id")));
        auto ecriture = tables::ecrire(PorteeEtat::de(contexte()), nouvelle ? "POST" : "PATCH", chemin, corps,
                                       nouvelle ? "Table créée avec son QR." : "Table modifiée. Son QR ne change pas.");
        if (co_await std::move(ecriture)) patron::fermerFeuille(contexte(), true);
    }

    // The removal button is built only when `table` is set, so `*e.table` is read only for an
    // existing table. The path and container are taken before the first await and used after it.
    void retirer() {
        occupation.lancer([this]() -> moteur::TacheLiee {
            const Garde g = garde();
            const FicheTable& e = element();
            const std::string chemin =
                cheminDe(e.etablissement, "/tables/" + chemins::segment(lecture::texte(*e.table, "id")));
            Conteneur* conteneur = &PorteeEtat::de(contexte());
            std::string titre = "Retirer cette table ?";
            // The question quotes the field's current text, which may hold an unsaved new name.
            std::string texteConfirmation =
                "La table " + nom.texte() + " disparaît du plan de salle et son QR cesse de marcher.";
            std::string action = "Retirer";
            auto question = patron::confirmerPatron(contexte(), std::move(titre), std::move(texteConfirmation),
                                                    std::move(action));
            const bool oui = co_await std::move(question);
            // The guard is checked after the question. If the state was dropped while it was open,
            // or the owner declined, nothing is deleted.
            if (!g || !oui) co_return;
            auto ecriture = tables::ecrire(*conteneur, "DELETE", chemin, std::nullopt, "Table retirée.");
            const bool ok = co_await std::move(ecriture);
            // The sheet is closed only when the state still exists and the delete succeeded. A
            // failed delete leaves it open with ecrire's error toast.
            if (g && ok) patron::fermerFeuille(contexte(), true);
        });
    }

    PtrElement construire(Contexte&) override {
        const FicheTable& e = element();
        std::function<void()> sauver;
        // While a save runs, `sauver` stays empty and the button gets no handler.
        if (!envoi.active()) sauver = envoi.sur([this] { return enregistrer(); });
        // A new table has nothing to remove. A zero-size box takes the place of the removal
        // button, and the Etendu still pushes "Enregistrer" to the right end of the row.
        PtrElement gauche = e.table ? PtrElement(cree<Bouton>(ChampsBouton{.libelle = "Retirer la table",
                                                                           .variante = Variante::danger,
                                                                           .onTap = [this] { retirer(); }},
                                                              Cle("retirer-table")))
                                    : PtrElement(cree<BoiteTaillee>(0.0, 0.0));
        return suivi::pile({cree<Champ>(ChampsChamp{.libelle = "Numéro ou nom",
                                                    .controleur = &nom,
                                                    .aide = "12, Baobab, Comptoir…",
                                                    .longueurMax = 40},
                                        Cle("nom-table")),
                            suivi::vide(12),
                            cree<patron::SelectionPatron>(
                                patron::ChampsSelectionPatron{.libelle = "Zone",
                                                              .options = e.zones,
                                                              .valeur = zone,
                                                              .onChanged = [this](const std::string& z) {
                                                                  // The zone changes inside modifier, so the picker
                                                                  // shows the new value on the next build.
                                                                  modifier([&] { zone = z; });
                                                              }},
                                Cle("zone-table")),
                            suivi::vide(12),
                            cree<Champ>(ChampsChamp{.libelle = "Places",
                                                    .controleur = &placesTexte,
                                                    .clavier = TypeClavier::nombre,
                                                    .chiffres = true},
                                        Cle("places-table")),
                            suivi::vide(12),
                            cree<patron::Interrupteur>(patron::ChampsInterrupteur{
                                .libelle = "Le serveur valide la 1re commande",
                                .aide = "Bloque les commandes passées depuis une photo du QR.",
                                .valeur = premiere,
                                .onChanged = [this](bool v) { modifier([&] { premiere = v; }); }}),
                            suivi::vide(16),
                            rangee({gauche, cree<Etendu>(cree<BoiteTaillee>(std::nullopt, 0.0)),
                                    cree<Bouton>(ChampsBouton{.libelle = "Enregistrer", .onTap = sauver},
                                                 Cle("enregistrer-table"))})});
    }
};

std::unique_ptr<State> FicheTable::creerEtat() const {
    return std::make_unique<EtatFicheTable>();
}

// ---- The page ---------------------------------------------------------------------------------

class EtatTables : public StateDe<PageTables> {
public:
    // The print choices live in the page state, so they survive rebuilds and zone reads.
    std::string support = "cartes";
    std::string styleQr = "lieu";
    // A single Occupation covers sheets, QR replacement and downloads on this page.
    Occupation occupation{*this};

    // Opens a sheet; on true, reads the zones again.
    void feuille(CleLecture cle, patron::ContenuFeuille contenu, std::string titre,
                 std::optional<std::string> description = {}, bool large = false) {
        // The lambda copies its arguments, since it runs as a coroutine after this call returns.
        // The container is taken before the sheet is awaited.
        occupation.lancer([this, cle, contenu, titre, description, large]() -> moteur::TacheLiee {
            Conteneur* conteneur = &PorteeEtat::de(contexte());
            auto tache = patron::ouvrirFeuille<bool>(contexte(), contenu, titre, description, large);
            const auto fait = co_await std::move(tache);
            // A sheet closed without a result, or with false, leaves the list as it was. Only true
            // triggers a new read of `cle`.
            if (fait && *fait) relirePatron(*conteneur, cle);
        });
    }

    // The owner confirms first, then a POST with no body goes to the table's /remplacer-qr path.
    // The zones are read again only when that write succeeds.
    void remplacerQr(CleLecture cle, std::string etablissement, Json table) {
        occupation.lancer([this, cle, etablissement, table]() -> moteur::TacheLiee {
            Conteneur* conteneur = &PorteeEtat::de(contexte());
            std::string texteConfirmation =
                "L’ancien QR de la table " + lecture::texte(table, "nom_affiche") +
                " cessera de marcher. À faire si le QR a été copié ou photographié. Imprimez ensuite le nouveau "
                "QR et remplacez l’autocollant sur la table.";
            auto question = patron::confirmerPatron(contexte(), "Remplacer le QR ?", std::move(texteConfirmation),
                                                    "Remplacer");
            const bool oui = co_await std::move(question);
            // Declining sends nothing and reads nothing.
            if (!oui) co_return;
            const std::string chemin =
                cheminDe(etablissement, "/tables/" + chemins::segment(lecture::texte(table, "id")) + "/remplacer-qr");
            auto ecriture = tables::ecrire(*conteneur, "POST", chemin, std::nullopt, "Nouveau QR créé. Pensez à l’imprimer.");
            const bool ok = co_await std::move(ecriture);
            if (ok) relirePatron(*conteneur, cle);
        });
    }

    // The query is built with QUrlQuery and fully encoded. For example, "cartes" and "lieu" give
    // ".../qr.pdf?style=lieu&support=cartes" saved as qr-tables.pdf. The choices are taken when
    // the button is tapped.
    void telecharger(std::string etablissement) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("style"), QString::fromStdString(styleQr));
        q.addQueryItem(QStringLiteral("support"), QString::fromStdString(support));
        const std::string chemin =
            cheminDe(etablissement, "/qr.pdf?" + q.toString(QUrl::FullyEncoded).toStdString());
        const std::string nom = nomFichier(support);
        occupation.lancer([this, chemin, nom]() -> moteur::TacheLiee {
            auto tache = telechargerPatron(PorteeEtat::de(contexte()), chemin, nom, "application/pdf");
            co_await std::move(tache);
        });
    }

    void voir(std::string lien) {
        Conteneur& conteneur = PorteeEtat::de(contexte());
        const auto services = conteneur.lire(plateformeProvider);
        // Without platform services or a link opener, the tap does nothing and shows no message.
        if (!services || !services->liens) return;
        // The announcer, services and link are passed as parameters rather than captured.
        // Parameters are copied into the coroutine frame, while a capturing lambda temporary would
        // be gone once the coroutine suspends.
        conteneur.lancer([](Annonces annonces, std::shared_ptr<const ServicesPlateforme> s, std::string lien) -> QCoro::Task<> {
            try {
                co_await s->liens->ouvrir(QUrl(QString::fromStdString(lien)));
            } catch (...) {
                // Any failure to open the link shows the generic error text.
                annonces.erreur(textes::erreurInconnue);
            }
        }(annoncesDe(conteneur), services, lien));
    }

    // `zones` is shared by every card: a card's actions hold the zones' names, never a copy of them.
    PtrElement carteTable(const CleLecture& cle, const std::string& etab,
                          const std::shared_ptr<const patron::Options>& zones, const Json& t) {
        // The header shows the display name over the seat count. A table without "places" reads "0
        // places".
        Enfants tete{cree<Etendu>(suivi::pile(
            {texte(lecture::texte(t, "nom_affiche"),
                   {.style = jetons::texte(jetons::t(24, 30), {.couleur = P::encre, .titre = true})}),
             texte(std::to_string(lecture::entier(t, "places").value_or(0)) + " places",
                   {.style = jetons::texteEn(jetons::t(14, 20), P::attenue)})}))};
        // The badge appears only for a boolean true, the same rule the table sheet uses.
        if (const Json* v = lecture::membre(t, "valider_premiere_commande"); v && v->is_boolean() && v->get<bool>())
            tete.push_back(cree<patron::BadgePatron>("1re commande validée", patron::TonBadge::attente));
        Enfants liens{cree<patron::BoutonLien>(patron::ChampsBoutonLien{
                          .libelle = "Modifier",
                          .onTap =
                              [this, cle, etab, zones, t] {
                                  // The shared zone list is dereferenced when the sheet is built,
                                  // so the sheet gets its own copy of the list as it stands then.
                                  feuille(cle, [etab, zones, t](Contexte&) { return cree<FicheTable>(etab, *zones, t); },
                                          "Modifier la table");
                              }},
                          Cle("modifier:" + lecture::texte(t, "id"))),
                      cree<patron::BoutonLien>(patron::ChampsBoutonLien{.libelle = "Nouveau QR",
                                                                        .icone = kIconeQr,
                                                                        .onTap = [this, cle, etab, t] { remplacerQr(cle, etab, t); }},
                                               Cle("qr:" + lecture::texte(t, "id")))};
        // "Voir" appears only when the table has a non-empty QR link.
        if (const std::string lien = lecture::texte(t, "lien_qr"); !lien.empty())
            liens.push_back(cree<patron::BoutonLien>(
                patron::ChampsBoutonLien{.libelle = "Voir", .onTap = [this, lien] { voir(lien); }},
                Cle("voir:" + lecture::texte(t, "id"))));
        // The card key carries the table id, so a card keeps its identity when the grid rebuilds.
        return cree<patron::CartePatron>(
            patron::ChampsCartePatron{.contenu = suivi::pile({rangee(std::move(tete), 8, AlignementTransversal::debut),
                                                             suivi::vide(8),
                                                             rangee(std::move(liens), 12, AlignementTransversal::centre,
                                                                    AlignementPrincipal::debut, TailleAxePrincipal::min)})},
            Cle("table:" + lecture::texte(t, "id")));
    }

    PtrElement corps(const CleLecture& cle, const std::string& etab, double largeurFenetre, const Json& liste) {
        // The read held by the cards built later, as they scroll into view; the zones point into it.
        const std::shared_ptr<const Json> tenue = tenirLecture(PorteeEtat::de(contexte()), cle, liste);
        std::vector<std::reference_wrapper<const Json>> zones;
        size_t nombre = 0;
        // The zones' ids and names, held once for every card and sheet (a copy of the zones per card
        // would hold every table once per table).
        auto choixZones = std::make_shared<patron::Options>();
        // Each zone is kept by reference into `tenue`, which outlives this build because the
        // lambdas below capture it.
        for (const Json& z : lecture::objets(*tenue)) {
            zones.push_back(z);
            choixZones->emplace_back(lecture::texte(z, "id"), lecture::texte(z, "nom"));
            // `nombre` adds up the tables of every zone. For example, 3 and 2 give "5 tables", 1
            // gives "1 table" and 0 gives "0 table".
            nombre += lecture::objets(z, "tables").size();
        }
        const std::shared_ptr<const patron::Options> nomsZones = std::move(choixZones);
        // A new zone gets the current zone count as its order: with 2 zones, it gets 2. Rename
        // sheets receive the same value, but FicheZone sends it only on POST.
        const int ordre = static_cast<int>(zones.size());
        std::function<void()> ajouter;
        // With no zone, `ajouter` stays empty, so "Ajouter une table" gets no handler, since a
        // table needs a zone.
        if (!zones.empty())
            ajouter = [this, cle, etab, nomsZones] {
                feuille(cle, [etab, nomsZones](Contexte&) { return cree<FicheTable>(etab, *nomsZones, std::nullopt); },
                        "Nouvelle table");
            };
        PtrElement actions = cree<RangeeRepliee>(
            8, Enfants{cree<Bouton>(ChampsBouton{.libelle = "Nouvelle zone",
                                                 .variante = Variante::secondaire,
                                                 .onTap =
                                                     [this, cle, etab, ordre] {
                                                         feuille(cle,
                                                                 [etab, ordre](Contexte&) {
                                                                     return cree<FicheZone>(etab, std::nullopt, ordre);
                                                                 },
                                                                 "Nouvelle zone");
                                                     }},
                                    Cle("nouvelle-zone")),
                       cree<Bouton>(ChampsBouton{.libelle = "Ajouter une table", .onTap = ajouter}, Cle("ajouter-table"))});
        Enfants blocs{cree<patron::EntetePatron>(patron::ChampsEntetePatron{
            .titre = "Tables et QR",
            .sousTitre = std::to_string(nombre) + " table" + (nombre >= 2 ? "s" : "") +
                         " · le QR suit la table : renommer ne demande pas de réimprimer.",
            .action = actions})};

        // Both pickers write into the page state. The download button reads them only when it is
        // tapped.
        blocs.push_back(cree<patron::CartePatron>(patron::ChampsCartePatron{
            .titre = "Imprimer les QR",
            .contenu = cree<RangeeRepliee>(
                12,
                Enfants{cree<patron::SelectionPatron>(
                            patron::ChampsSelectionPatron{.libelle = "Quoi imprimer",
                                                          .options = kSupports,
                                                          .valeur = support,
                                                          .onChanged = [this](const std::string& v) { modifier([&] { support = v; }); },
                                                          .compacte = true,
                                                          .largeurMin = 224},
                            Cle("support")),
                        cree<patron::SelectionPatron>(
                            patron::ChampsSelectionPatron{.libelle = "Style",
                                                          .options = kStyles,
                                                          .valeur = styleQr,
                                                          .onChanged = [this](const std::string& v) { modifier([&] { styleQr = v; }); },
                                                          .compacte = true,
                                                          .largeurMin = 224},
                            Cle("style")),
                        cree<Bouton>(ChampsBouton{.libelle = "Télécharger le PDF",
                                                  .variante = Variante::secondaire,
                                                  .icone = cree<Icone>(traces::telecharger, 18.0),
                                                  .onTap = [this, etab] { telecharger(etab); }},
                                     Cle("telecharger-pdf"))},
                1.0)}));
        blocs.push_back(suivi::vide(16));
        // The empty notice is followed by no zone cards, because the loop below has nothing to
        // walk.
        if (zones.empty())
            blocs.push_back(cree<patron::VidePatron>("Aucune zone", "Créez une zone (Salle, Terrasse…) puis vos tables."));
        // The column count is worked out once and shared by every zone's grid.
        const int n = tables::colonnes(largeurFenetre);
        for (size_t i = 0; i < zones.size(); ++i) {
            const Json& z = zones[i];
            const auto listeTables = lecture::objets(z, "tables");
            Enfants liens;
            // The plan link is offered only for a zone that has tables.
            if (!listeTables.empty())
                liens.push_back(cree<patron::BoutonLien>(
                    patron::ChampsBoutonLien{.libelle = "Plan",
                                             .onTap =
                                                 [this, cle, etab, tenue, zone = &z] {
                                                     // `zone` points into `tenue`, which the same lambda
                                                     // holds. At tap time the zone JSON is copied into
                                                     // the sheet builder, so EditeurPlan gets its own
                                                     // copy. The sheet is opened wide.
                                                     feuille(cle, [etab, z = *zone](Contexte&) { return cree<EditeurPlan>(etab, z); },
                                                             "Plan : " + lecture::texte(*zone, "nom"),
                                                             "Glissez chaque table à sa place. Touchez une table pour "
                                                             "choisir sa forme.",
                                                             true);
                                                 }},
                    Cle("plan:" + lecture::texte(z, "id"))));
            liens.push_back(cree<patron::BoutonLien>(
                patron::ChampsBoutonLien{.libelle = "Renommer",
                                         .onTap =
                                             [this, cle, etab, tenue, zone = &z, ordre] {
                                                 // The rename sheet gets a copy of the zone, so
                                                 // FicheZone takes the PATCH path with the zone's id.
                                                 feuille(cle,
                                                         [etab, z = *zone, ordre](Contexte&) {
                                                             return cree<FicheZone>(etab, z, ordre);
                                                         },
                                                         "Renommer la zone");
                                             }},
                Cle("renommer:" + lecture::texte(z, "id"))));
            PtrElement contenu;
            if (listeTables.empty()) {
                contenu = texte("Aucune table dans cette zone.", {.style = jetons::texteEn(jetons::t(14, 20), P::attenue)});
            } else {
                // Only the cards that come into view are built.
                auto grille = std::make_shared<GrilleParesseuse>(
                    int(listeTables.size()), n, 8,
                    [this, cle, etab, nomsZones, tenue, listeTables](Contexte&, int t) {
                        return carteTable(cle, etab, nomsZones, listeTables[size_t(t)]);
                    },
                    Cle("grille:" + lecture::texte(z, "id")));
                // Cells are stretched only when there are two or more columns.
                grille->etirer = n > 1;
                contenu = grille;
            }
            // A gap goes between zone cards, not before the first one.
            if (i) blocs.push_back(suivi::vide(16));
            blocs.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{.titre = lecture::texte(z, "nom"),
                                          .action = rangee(std::move(liens), 12, AlignementTransversal::centre,
                                                           AlignementPrincipal::debut, TailleAxePrincipal::min),
                                          .contenu = contenu},
                Cle("zone:" + lecture::texte(z, "id"))));
        }
        return suivi::pile(std::move(blocs));
    }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            // Until an establishment is opened, the page is an empty zero-size box.
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            // The same key is handed to every sheet and card action, so a successful save reads
            // this exact zones list again.
            const CleLecture cle{cheminPatron(*ouvert, "/zones"), 0};
            // The window width comes from the media data, so the number of card columns follows it
            // on each rebuild.
            const double largeur = DonneesMedia::de(ctx).taille.largeur;
            return controle::selonLecture(cle, [this, cle, etab = ouvert->choisi, largeur](const Json& liste) {
                return corps(cle, etab, largeur, liste);
            });
        });
    }
};

} // namespace

std::unique_ptr<State> PageTables::creerEtat() const {
    return std::make_unique<EtatTables>();
}
