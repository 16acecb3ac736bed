/*
 * Builds the content of the one-go menu filling sheet and the coroutine that opens it. The state
 * creates an ImportCarte on its first build and passes it a callback that rebuilds the state
 * whenever ImportCarte signals a change. The screen then depends only on whether the review holds
 * groups. The start screen offers photos, a file or a typed list, and each choice becomes reading
 * requests handed to ImportCarte. The review screen edits the lines ImportCarte holds, in place.
 * Actions started from buttons are wrapped by an Occupation, and buttons get no tap handler while
 * that or a reading is running.
 */
#include "patron/carte/remplir_carte.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/format.h"
#include "noyau/textes.h"
#include "patron/carte/choix_photos.h"
#include "patron/carte/import_carte.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/icone.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QString>

using namespace moteur;
namespace P = CouleursPatron;

namespace carte {
namespace remplir_carte {
namespace {

// SVG path markup for the file card's icon, handed to the same icon element that draws the
// traces:: icons.
const char* const kIconeDocument = R"(<path d="M6 2h8l4 4v16H6z"/><path d="M14 2v4h4M9 13h6M9 17h6"/>)";

using patron::espace;
using patron::pile;

// Turns an object's address into key text. Lines and categories are held by shared_ptr and keep
// their address across rebuilds, so a key built from it stays tied to the same line while others
// are removed or added around it.
std::string cleDe(const void* p) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(p));
}

// French plural suffix, where 0 and 1 stay singular: pluriel(1) gives "" and pluriel(3) gives "s".
std::string pluriel(int n) {
    return n >= 2 ? "s" : "";
}

// A 14-point line of text, dimmed by default, used for hints and notes.
PtrElement petitTexte(const std::string& t, QColor couleur = P::attenue) {
    return texte(t, {.style = jetons::texte(jetons::t14, {.couleur = couleur})});
}

// Asks in a sheet whether to take a photo or pick from the gallery. Each button closes the sheet
// with its SourcePhoto. An empty result means no choice was made, and lirePhotos treats that as a
// cancel.
QCoro::Task<std::optional<SourcePhoto>> choisirSource(Contexte& ctx, std::string titre) {
    patron::ContenuFeuille contenu = [](Contexte&) -> PtrElement {
        return cree<Constructeur>([](Contexte& c) -> PtrElement {
            return pile({cree<Bouton>(ChampsBouton{.libelle = "Prendre une photo",
                                                   .icone = cree<Icone>(traces::appareilPhoto, 18),
                                                   .hauteur = 48,
                                                   .tailleTexte = jetons::tBouton,
                                                   .pleineLargeur = true,
                                                   .onTap = [&c] { patron::fermerFeuille(c, SourcePhoto::appareil); }}),
                         espace(0, 10),
                         cree<Bouton>(ChampsBouton{.libelle = "Choisir dans la galerie",
                                                   .variante = Variante::secondaire,
                                                   .icone = cree<Icone>(traces::image, 18),
                                                   .hauteur = 48,
                                                   .tailleTexte = jetons::tBouton,
                                                   .pleineLargeur = true,
                                                   .onTap = [&c] { patron::fermerFeuille(c, SourcePhoto::galerie); }})});
        });
    };
    co_return co_await patron::ouvrirFeuille<SourcePhoto>(ctx, std::move(contenu), std::move(titre));
}

class EtatRemplirCarte : public StateDe<RemplirCarte> {
public:
    // The typed list. Its text is only sent when "Lire ma liste" is tapped.
    ControleurTexte texteSaisi;

    // Destroys the ImportCarte, and with it the rebuild callback it holds.
    void liberer() override { m_import.reset(); }

    PtrElement construire(Contexte& ctx) override {
        // The import is made once per state. Its callback rebuilds only while the garde still
        // reports the state alive. reprendre() is launched without waiting, so the screen shown
        // afterwards follows whatever revue.groupes holds at each rebuild.
        if (!m_import) {
            // The first step of an opened sheet: the saved draft, unless a reading comes first.
            m_import = std::make_unique<ImportCarte>(PorteeEtat::de(ctx).lire(apiPatronProvider), annoncesDe(ctx), element().base,
                                                     element().boutique, [g = garde(), this] {
                                                         if (g) modifier();
                                                     });
            moteur::lancer(m_import->reprendre());
        }
        // Wide layouts put the two source cards in a grid and an open review line's fields on one
        // row.
        const bool large = jetons::estLarge(DonneesMedia::de(ctx).taille.largeur);
        // The review stays on screen as soon as revue.groupes holds a value, even after every line
        // has been removed from it.
        return m_import->revue.groupes ? relecture(large) : depart(large);
    }

private:
    const std::string& mot() const { return m_import->mot(); }
    // Free means no reading is under way and no action wrapped by m_occupation is still running.
    // The source buttons and the read button only tap then.
    bool libre() const { return !m_import->lecture && !m_occupation.active(); }
    std::string titrePhotos() const {
        return element().boutique ? "Photos de ma liste de prix" : "Photos de mon menu";
    }

    // ---- Start screen ----

    PtrElement source(const char* icone, const std::string& titre, const std::string& texteCarte,
                      const std::string& bouton, const char* source, std::function<void()> action, const std::string& cle) {
        // The card whose source string equals the running reading's source shows that reading's
        // label in place of its button text. The "photo" and "fichier" strings passed by depart
        // are what link a card to a reading.
        const auto& l = m_import->lecture;
        std::string libelle = l && l->source == source ? l->libelle : bouton;
        return boite({.remplissage = Marges::toutes(16),
                      .decoration = DecorationBoite{.couleur = P::blanc.rgba(),
                                                    .bordure = Bordure::toutes(P::ligne.rgba(), 2),
                                                    .rayons = Rayons::tous(14)},
                      .enfant = pile({cree<Icone>(icone, 24, std::nullopt, P::bleu), espace(0, 8),
                                      texte(titre, {.style = jetons::texte(jetons::t16, {.graisse = 800})}), espace(0, 4),
                                      petitTexte(texteCarte), espace(0, 12),
                                      cree<Aligner>(Alignement::centreGauche(),
                                                    cree<Bouton>(ChampsBouton{.libelle = libelle,
                                                                              .variante = Variante::secondaire,
                                                                              .hauteur = 44,
                                                                              .tailleTexte = jetons::tBouton,
                                                                              .onTap = libre() ? std::move(action) : nullptr},
                                                                 Cle(cle)))})});
    }

    PtrElement depart(bool large) {
        Enfants cartes{source(traces::appareilPhoto, titrePhotos(),
                              "Toutes les pages d’un coup, ou une par une. De près, bien à plat, de face, avec de la lumière.",
                              "Choisir les photos", "photo", m_occupation.sur([this] { return lirePhotos(); }),
                              "choisir-photos"),
                       source(kIconeDocument, "Fichier Excel ou CSV",
                              "Une colonne pour le nom, une pour le prix. Une colonne « Catégorie » si vous en avez une.",
                              "Choisir un fichier", "fichier", m_occupation.sur([this] { return lireFichier(); }),
                              "choisir-fichier")};
        // Two columns on wide screens; otherwise stacked with 12 of spacing.
        PtrElement choix = large ? cree<Grille>(2, 12, std::move(cartes), true) : pile(std::move(cartes), 12);
        // Text that is only whitespace keeps the read button without a handler. The text area's
        // onChanged rebuild re-evaluates this on every change.
        const bool peutLire = libre() && !format::rogne(texteSaisi.texte()).empty();
        return pile({choix, espace(0, 16),
                     cree<patron::ZoneTextePatron>(patron::ChampsZoneTextePatron{
                                                       .libelle = "Ou écrivez votre liste ici",
                                                       .controleur = &texteSaisi,
                                                       .longueurMax = 60000,
                                                       .indication = "Grillades\nPoulet braisé 3 500\nBrochettes de bœuf 1 500\n\nBoissons\nBéninoise 65 cl 1 000",
                                                       .hauteurMin = 160,
                                                       .onChanged = [g = garde(), this](const std::string&) {
                                                           if (g) modifier();
                                                       }},
                                                   Cle("liste")),
                     espace(0, 6),
                     petitTexte("Un " + mot() + " par ligne, avec son prix au bout. Un titre seul sur sa ligne ouvre une catégorie."),
                     espace(0, 12),
                     cree<Aligner>(Alignement::centreDroite(),
                                   cree<Bouton>(ChampsBouton{.libelle = "Lire ma liste",
                                                             .hauteur = 48,
                                                             .tailleTexte = jetons::tBouton,
                                                             .onTap = peutLire ? m_occupation.sur([this] { return lireTexte(); })
                                                                               : nullptr},
                                                Cle("lire-liste")))});
    }

    // The source defaults to the gallery. The choice sheet is only shown when the camera provider
    // reports a camera, and dismissing it ends the task.
    QCoro::Task<> lirePhotos() {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        Conteneur& conteneur = PorteeEtat::de(contexte());
        SourcePhoto source = SourcePhoto::galerie;
        if (conteneur.lire(appareilPhotoProvider)) {
            std::string titre = titrePhotos();
            const std::optional<SourcePhoto> choix = co_await choisirSource(contexte(), std::move(titre));
            // g is checked after each await because the sheet may have closed while the user was
            // choosing. The state must not be used then.
            if (!g || !choix) co_return;
            source = *choix;
        }
        const ChoixPages choix = conteneur.lire(choixPageMenuProvider);
        std::vector<FichierChoisi> pages;
        // A failed pick is reported and nothing is read. The camera-refusal text is used when the
        // camera was the chosen source.
        try {
            pages = co_await choix(source);
        } catch (...) {
            annonces.erreur(source == SourcePhoto::appareil
                                ? textes::appareilPhotoRefuse
                                : "Les photos n’ont pas pu être ouvertes.");
            co_return;
        }
        // An empty pick is treated like a cancel.
        if (pages.empty() || !g) co_return;
        std::vector<RequeteLecture> requetes;
        // Each page becomes a request with no text, its file name and its bytes.
        for (const FichierChoisi& f : pages)
            requetes.push_back({{}, f.nom.toStdString(), f.octets});
        co_await m_import->lirePages(std::move(requetes));
    }

    // Follows the same flow as lirePhotos for a single spreadsheet or CSV file, read under the
    // source "fichier". A picker that returns no file ends quietly.
    QCoro::Task<> lireFichier() {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        const ChoixFichier choix = PorteeEtat::de(contexte()).lire(choixFichierCarteProvider);
        std::optional<FichierChoisi> fichier;
        try {
            fichier = co_await choix();
        } catch (...) {
            annonces.erreur("Le fichier n’a pas pu être ouvert.");
            co_return;
        }
        if (!fichier || !g) co_return;
        std::vector<RequeteLecture> requetes{{{}, fichier->nom.toStdString(), fichier->octets}};
        std::string source = "fichier";
        co_await m_import->lire(std::move(source), std::move(requetes));
    }

    QCoro::Task<> lireTexte() {
        // A typed list is sent as text only, with no file name and no bytes.
        std::vector<RequeteLecture> requetes{{texteSaisi.texte(), {}, {}}};
        std::string source = "texte";
        co_await m_import->lire(std::move(source), std::move(requetes));
    }

    // When ImportCarte::ajouter answers a value and the state is still alive, the sheet closes
    // with that value, which remplirCarte then returns. No value keeps the sheet open.
    QCoro::Task<> ajouter() {
        const Garde g = garde();
        const std::optional<bool> fermer = co_await m_import->ajouter();
        if (g && fermer) patron::fermerFeuille<bool>(contexte(), *fermer);
    }

    // ---- Review ----

    PtrElement corbeille(const std::string& libelle, std::function<void()> action, const std::string& cle) {
        // A 40×44 tap target around the trash icon. It is exposed as a button with the given
        // label, so assistive tools name what it removes.
        return cree<Semantique>(InfosSemantiques{.libelle = libelle, .role = RoleSemantique::bouton},
                                tape(cree<BoiteTaillee>(40.0, 44.0, cree<Centrer>(cree<Icone>(traces::corbeille, 20,
                                                                                              std::nullopt, P::rougeFonce))),
                                     std::move(action)),
                                Cle(cle));
    }

    // Builds one review line in one of two forms. Closed, it is a summary that opens on tap. Open,
    // it has editable name and price fields and a "C’est bon" link. Callbacks hold the group and
    // the line by shared_ptr and the import by raw pointer, and route edits through
    // import->changer.
    PtrElement ligne(const std::shared_ptr<GroupeRevue>& groupe, const std::shared_ptr<LigneRevue>& l, bool large) {
        const std::string id = cleDe(l.get());
        ImportCarte* import = m_import.get();
        const std::string nom = l->nom->texte();
        // The accessible label falls back to a generic phrase built on the item word when the name
        // is empty.
        PtrElement retirer = corbeille(
            "Retirer " + (nom.empty() ? "cet " + mot() : nom),
            [import, groupe, l] {
                import->changer([&] { std::erase(groupe->lignes, l); });
            },
            "rc-retirer:" + id);
        // A thin band 2 high, in the canvas colour, above the line's content.
        Enfants contenu{cree<BoiteTaillee>(std::nullopt, 2.0, boite({.couleur = P::toile.rgba()}))};
        if (!l->ouverte) {
            Enfants gauche{texte(nom, {.style = jetons::texte(jetons::t16, {.graisse = 800})})};
            if (!l->description.empty()) gauche.push_back(petitTexte(l->description));
            // The closed line shows the price as parsed from the field. prixSaisi gives nullopt
            // for empty or non-digit text, and format::montant receives that optional as it is.
            const std::optional<std::int64_t> prix = prixSaisi(l->prix->texte());
            PtrElement zone = cree<BoiteContrainte>(
                Contraintes{0, infini, 44, infini},
                rangee({cree<Etendu>(pile(std::move(gauche))), espace(8, 0),
                        texte(format::montant(prix), {.style = jetons::texte(jetons::t16, {.graisse = 800})})}));
            zone = cree<Semantique>(InfosSemantiques{.libelle = "Modifier " + nom, .role = RoleSemantique::bouton},
                                    tape(zone, [g = garde(), this, l] {
                                        // Opening only changes ouverte. aVerifier keeps its value
                                        // until "C’est bon" is tapped.
                                        if (g) modifier([&] { l->ouverte = true; });
                                    }),
                                    Cle("rc-modifier:" + id));
            contenu.push_back(rangee({cree<Etendu>(zone), espace(4, 0), retirer}));
        } else {
            // Each change to the name or price calls changer with no edit of its own, because the
            // field's controller already holds the new text.
            auto change = [import](const std::string&) { import->changer(); };
            PtrElement champNom = cree<Champ>(ChampsChamp{.libelle = element().boutique ? "Article" : "Plat",
                                                          .controleur = l->nom.get(),
                                                          .longueurMax = 80,
                                                          .onChange = change},
                                              Cle("rc-nom:" + id));
            // The price field accepts at most 8 characters, the width of the largest price the
            // review reads, 99 999 999.
            PtrElement champPrix = cree<BoiteTaillee>(
                112.0, std::nullopt,
                cree<Champ>(ChampsChamp{.libelle = "Prix (F)",
                                        .controleur = l->prix.get(),
                                        .longueurMax = 8,
                                        .chiffres = true,
                                        .onChange = change},
                            Cle("rc-prix:" + id)));
            // Wide: name, price and trash sit on one row aligned on their bottom edge. Narrow: the
            // name sits above, with price and trash below it.
            if (large)
                contenu.push_back(rangee({cree<Etendu>(champNom), espace(8, 0), champPrix, espace(4, 0), retirer}, 0,
                                         AlignementTransversal::fin));
            else
                contenu.push_back(pile({champNom, espace(0, 8),
                                        rangee({champPrix, espace(4, 0), retirer}, 0, AlignementTransversal::fin,
                                               AlignementPrincipal::debut, TailleAxePrincipal::min)}));
            if (!l->description.empty()) {
                contenu.push_back(espace(0, 4));
                contenu.push_back(texte(l->description, {.style = jetons::texte(jetons::t(13), {.couleur = P::attenue})}));
            }
            Enfants bas;
            if (l->aVerifier) bas.push_back(cree<patron::BadgePatron>("À vérifier", patron::TonBadge::attente));
            // "C’est bon" gets a handler only when the trimmed name and the price text are both
            // non-empty.
            const bool bon = !format::rogne(l->nom->texte()).empty() && !l->prix->texte().empty();
            bas.push_back(cree<patron::BoutonLien>(
                patron::ChampsBoutonLien{.libelle = "C’est bon",
                                         .onTap = bon ? std::function<void()>([import, l] {
                                             import->changer([&] {
                                                 // Confirming clears the flag and closes the line in
                                                 // one change. A confirmed line therefore drops out
                                                 // of the filtered view when the filter is on.
                                                 l->aVerifier = false;
                                                 l->ouverte = false;
                                             });
                                         })
                                                      : nullptr},
                Cle("rc-bon:" + id)));
            contenu.push_back(cree<RangeeRepliee>(12, std::move(bas)));
        }
        return pile(std::move(contenu), 8);
    }

    PtrElement relecture(bool large) {
        ImportCarte& import = *m_import;
        const RevueCarte& revue = import.revue;
        const int total = revue.total();
        const int aVerifier = revue.aVerifier();
        const auto pleines = revue.categoriesPleines();
        const int n = static_cast<int>(pleines.size());
        // The counts only cover categories that still hold lines. For example, 12 lines in 3
        // categories with 2 flagged read "12 plats dans 3 catégories. 2 lignes sont à vérifier :
        // relisez le nom et le prix."
        std::string resume = std::to_string(total) + " " + mot() + pluriel(total) + " dans " + std::to_string(n) +
                             " catégorie" + pluriel(n) + ". ";
        resume += aVerifier == 0 ? "Relisez les noms et les prix avant d’ajouter."
                                 : std::to_string(aVerifier) + " ligne" + (aVerifier < 2 ? " est" : "s sont") +
                                       " à vérifier : relisez le nom et le prix.";
        if (revue.source == "photo") resume += " Une photo se lit moins bien qu’une liste : regardez chaque prix.";
        Enfants lignes{cree<patron::AlertePatron>(
            patron::ChampsAlertePatron{.texte = resume,
                                       .ton = aVerifier == 0 ? patron::TonAlerte::info : patron::TonAlerte::attente},
            Cle("rc-resume"))};
        if (revue.faible)
            lignes.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{
                .texte = "Une photo se lit mal : presque tout y est à vérifier. Vous irez plus vite en la reprenant de "
                         "plus près, bien nette, sans reflet, une moitié de page à la fois.",
                .ton = patron::TonAlerte::alerte}));
        if (revue.repris)
            lignes.push_back(petitTexte("Vous reprenez votre relecture là où vous l’aviez laissée. Elle est gardée tant "
                                        "que vous n’avez pas ajouté ces " +
                                        mot() + "s."));
        if (revue.dejaLa > 0)
            lignes.push_back(petitTexte(std::to_string(revue.dejaLa) + " " + mot() +
                                        (revue.dejaLa < 2 ? " déjà sur votre carte n’a pas été repris."
                                                          : "s déjà sur votre carte n’ont pas été repris.")));
        // The filter switch only appears when at least one line is flagged and there are more than
        // 8 lines.
        if (aVerifier > 0 && total > 8)
            lignes.push_back(cree<patron::Interrupteur>(
                patron::ChampsInterrupteur{.libelle = "Ne montrer que les lignes à vérifier",
                                           .valeur = import.seulementAVerifier,
                                           .onChanged = [g = garde(), this](bool v) {
                                               if (g) modifier([&] { m_import->seulementAVerifier = v; });
                                           }},
                Cle("rc-filtre")));
        // Once the last flagged line is confirmed, the filter stops applying even if the switch is
        // still on, so every line shows again.
        const bool filtre = import.seulementAVerifier && aVerifier > 0;
        ImportCarte* imp = &import;
        for (const auto& groupe : pleines) {
            Enfants lignesCarte;
            for (const auto& l : groupe->lignes)
                if (!filtre || l->aVerifier) lignesCarte.push_back(ligne(groupe, l, large));
            // A category whose lines are all hidden by the filter is left out entirely, including
            // its name and station fields.
            if (lignesCarte.empty()) continue;
            const std::string id = cleDe(groupe.get());
            Enfants contenu{rangee(
                {cree<Etendu>(cree<Champ>(ChampsChamp{.libelle = "Catégorie",
                                                      .controleur = groupe->nom.get(),
                                                      .indication = "Plats, Boissons…",
                                                      .longueurMax = 60,
                                                      .onChange = [imp](const std::string&) { imp->changer(); }},
                                          Cle("rc-categorie:" + id))),
                 espace(12, 0),
                 cree<BoiteTaillee>(144.0, std::nullopt,
                                    cree<patron::SelectionPatron>(patron::ChampsSelectionPatron{
                                        .libelle = "Préparée par",
                                        .options = {{"cuisine", "La cuisine"}, {"bar", "Le bar"}},
                                        .valeur = groupe->poste,
                                        .onChanged = [imp, groupe](const std::string& v) {
                                            // The station choice is applied inside changer, like
                                            // the other review edits.
                                            imp->changer([&] { groupe->poste = v; });
                                        }}))},
                0, AlignementTransversal::fin)};
            for (auto& l : lignesCarte) {
                contenu.push_back(espace(0, 8));
                contenu.push_back(std::move(l));
            }
            lignes.push_back(cree<patron::CartePatron>(patron::ChampsCartePatron{.contenu = pile(std::move(contenu))},
                                                       Cle("rc-groupe:" + id)));
        }
        // When every line has been removed, the review stays open with this note. The main button
        // has no handler then, because total is 0.
        if (total == 0) lignes.push_back(petitTexte("Il ne reste rien à ajouter.", P::encre));

        // Review actions are blocked while a reading, an import send or an action wrapped by
        // m_occupation is running.
        const bool actif = !import.lecture && !import.envoi && !m_occupation.active();
        Enfants gauche;
        if (revue.source == "photo") {
            // During a photo reading, the more-pages button shows that reading's label instead of
            // its own text.
            const bool enLecture = import.lecture && import.lecture->source == "photo";
            gauche.push_back(cree<Bouton>(
                ChampsBouton{.libelle = enLecture ? import.lecture->libelle : "Ajouter d’autres pages",
                             .variante = Variante::secondaire,
                             .hauteur = 44,
                             .tailleTexte = jetons::tBouton,
                             .onTap = actif ? m_occupation.sur([this] { return lirePhotos(); }) : nullptr},
                Cle("rc-pages")));
        }
        gauche.push_back(cree<patron::BoutonLien>(
            patron::ChampsBoutonLien{.libelle = "Recommencer",
                                     .onTap = actif ? std::function<void()>([imp] { imp->recommencer(); }) : nullptr},
            Cle("rc-recommencer")));
        const std::string principal =
            aVerifier == 0 ? "Ajouter " + std::to_string(total) + " " + mot() + pluriel(total) + " à ma carte"
                           : "Encore " + std::to_string(aVerifier) + " ligne" + pluriel(aVerifier) + " à vérifier";
        // Adding needs at least one line, no flagged line and no running work. While lines remain
        // flagged, the main button shows how many, e.g. "Encore 1 ligne à vérifier".
        const bool peutAjouter = total > 0 && aVerifier == 0 && actif;
        lignes.push_back(cree<RangeeRepliee>(
            12,
            Enfants{cree<RangeeRepliee>(12, std::move(gauche)),
                    cree<Bouton>(ChampsBouton{.libelle = principal,
                                              .hauteur = 48,
                                              .tailleTexte = jetons::tBouton,
                                              .onTap = peutAjouter ? m_occupation.sur([this] { return ajouter(); }) : nullptr},
                                 Cle("rc-ajouter"))},
            0.5, true));
        return pile(std::move(lignes), 12);
    }

    // Created on the first build and kept until liberer.
    std::unique_ptr<ImportCarte> m_import;
    // Wraps task-starting callbacks through sur(). Its active() feeds libre() and actif.
    Occupation m_occupation{*this};
};

} // namespace
} // namespace remplir_carte

std::unique_ptr<State> RemplirCarte::creerEtat() const {
    return std::make_unique<remplir_carte::EtatRemplirCarte>();
}

} // namespace carte

// Opens the sheet with a title and description worded for a shop or a restaurant, and the sheet's
// content builds a RemplirCarte. A sheet closed without a value gives false.
QCoro::Task<bool> remplirCarte(Contexte& ctx, bool boutique, std::string base) {
    const std::string mot = boutique ? "article" : "plat";
    std::string titre = boutique ? "Ajouter mes articles d’un coup" : "Remplir ma carte d’un coup";
    std::optional<std::string> description =
        "Vos " + mot + "s et vos prix sont lus pour vous. Rien n’est ajouté avant que vous ayez tout relu.";
    patron::ContenuFeuille contenu = [base, boutique](Contexte&) -> PtrElement {
        return cree<carte::RemplirCarte>(base, boutique);
    };
    const std::optional<bool> r =
        co_await patron::ouvrirFeuille<bool>(ctx, std::move(contenu), std::move(titre), std::move(description), true);
    co_return r.value_or(false);
}
