/*
 * Implements the photo field: a thumbnail, a pick button, a Retirer link when there is a picture
 * and, while there is none, an optional panel of drawings. A tap on the pick button runs
 * choisirPuisLiberer, which through choisirEtEnvoyer may ask camera or gallery, opens the platform
 * picker, uploads the bytes through the owner API, then reports the palette and the new address to
 * the form's callbacks. The flags choix and envoi allow one pick at a time and show the upload.
 * Errors at each stage become announcements, and the field only ever shows the url the form passes
 * back.
 */
#include "patron/carte/champ_photo.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/api.h"
#include "noyau/erreur_api.h"
#include "noyau/textes.h"
#include "patron/carte/choix_photos.h"
#include "patron/image_reseau.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bordure_tirets.h"
#include "ui/bouton.h"
#include "ui/dessin_plat.h"
#include "ui/icone.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/a_la_fin.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;
namespace P = CouleursPatron;

namespace carte {
namespace {



using patron::espace;

// White fill with a 2-pixel border of the given colour; corners default to a radius of 10.
DecorationBoite bordee(QColor bordure, double rayon = 10) {
    return DecorationBoite{.couleur = P::blanc.rgba(), .bordure = Bordure::toutes(bordure.rgba(), 2),
                           .rayons = Rayons::tous(rayon)};
}

// Asks for the camera or the pictures of the device; nothing when the sheet is closed.
QCoro::Task<std::optional<SourcePhoto>> choisirSource(Contexte& ctx, std::string titre) {
    // Each button closes the sheet through the builder's own context c, with its source as the
    // answer.
    patron::ContenuFeuille contenu = [](Contexte&) -> PtrElement {
        return cree<Constructeur>([](Contexte& c) -> PtrElement {
            return colonne(
                {cree<Bouton>(ChampsBouton{.libelle = "Prendre une photo",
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
                                           .onTap = [&c] { patron::fermerFeuille(c, SourcePhoto::galerie); }})},
                0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
        });
    };
    // Whatever the sheet answers, nullopt included, goes straight to the caller.
    co_return co_await patron::ouvrirFeuille<SourcePhoto>(ctx, std::move(contenu), std::move(titre));
}

class EtatChampPhoto : public StateDe<ChampPhoto> {
public:
    // An upload is running: the button reads "Envoi…" and Retirer is hidden.
    bool envoi = false;
    // Whether the drawing panel is open.
    bool dessins = false;
    bool choix = false; // a pick or an upload is under way: one at a time

    PtrElement construire(Contexte&) override {
        const ChampPhoto& e = element();
        const bool avecUrl = !e.url.empty();
        // The label goes envoi, then address, then empty; an empty onTap while a pick or an upload
        // runs leaves the button with nothing to start.
        Enfants rangeePhoto{vignette(), espace(12, 0),
                            cree<Bouton>(ChampsBouton{.libelle = envoi ? "Envoi…" : avecUrl ? "Changer" : "Choisir une photo",
                                                      .variante = Variante::secondaire,
                                                      .hauteur = 44,
                                                      .tailleTexte = jetons::tBouton,
                                                      .onTap = envoi || choix ? std::function<void()>() : [this] { choisir(); }},
                                         Cle("photo-choisir"))};
        // Retirer only reports an empty address to the form; the thumbnail changes when the form
        // rebuilds the field with it.
        if (avecUrl && !envoi)
            rangeePhoto.insert(rangeePhoto.end(),
                               {espace(12, 0), cree<patron::BoutonLien>(
                                                   patron::ChampsBoutonLien{.libelle = "Retirer",
                                                                            .onTap = [this] {
                                                                                if (element().surUrl) element().surUrl("");
                                                                            }},
                                                   Cle("photo-retirer"))});
        Enfants lignes{texte(e.titre, {.style = jetons::texte(jetons::t(14), {.graisse = 800})}), espace(0, 6),
                       cree<BoiteTaillee>(std::nullopt, 48.0, rangee(std::move(rangeePhoto)))};
        // Drawings are offered only while there is no picture; a picture always takes precedence.
        if (e.choixDessin && !avecUrl) {
            lignes.push_back(cree<Aligner>(
                Alignement::centreGauche(),
                cree<patron::BoutonLien>(patron::ChampsBoutonLien{
                                             .libelle = dessins ? "Fermer les dessins" : "Changer le dessin",
                                             .onTap = [this] { modifier([&] { dessins = !dessins; }); }},
                                         Cle("photo-dessins"))));
            if (dessins) lignes.push_back(panneau(*e.choixDessin));
        }
        if (!e.aide.empty()) {
            lignes.push_back(espace(0, 6));
            lignes.push_back(texte(e.aide, {.style = jetons::texte(jetons::t(13), {.couleur = P::attenue})}));
        }
        return colonne(std::move(lignes), 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                       TailleAxePrincipal::min);
    }

private:
    // Three cases in order: the picture itself, the chosen or automatic drawing, or a dashed empty
    // frame.
    PtrElement vignette() const {
        const ChampPhoto& e = element();
        if (!e.url.empty()) {
            // The 44 by 44 image sits inside the 48 by 48 bordered box, with the image icon shown
            // in its place until it loads.
            PtrElement image = cree<ImageReseau>(e.url, 44.0, 44.0,
                                                 cree<Centrer>(cree<Icone>(traces::image, 20, std::nullopt, P::attenue)));
            return boite({.decoration = bordee(P::ligne),
                          .largeur = 48,
                          .hauteur = 48,
                          .enfant = cree<Decoupe>(image, FormeDecoupe::arrondi, Rayons::tous(8))},
                         Cle("photo-vignette"));
        }
        if (e.choixDessin)
            return boite({.alignement = Alignement::centre(),
                          .decoration = bordee(P::ligne),
                          .largeur = 48,
                          .hauteur = 48,
                          .enfant = cree<DessinPlat>(e.choixDessin->choisi.value_or(e.choixDessin->automatique), 32)},
                         Cle("photo-dessin"));
        return cree<BoiteTaillee>(48.0, 48.0,
                                  cree<BordureTirets>(P::ligne.rgba(), 10, P::blanc.rgba(), Marges{},
                                                      cree<Centrer>(cree<Icone>(traces::image, 20, std::nullopt, P::attenue))),
                                  Cle("photo-vide"));
    }

    // The tap hands cle to the form's choisir: nullopt selects the automatic drawing, a key
    // selects that pictogram.
    PtrElement tuile(const std::string& libelle, bool choisi, PtrElement contenu, std::optional<std::string> cle,
                     const std::string& nomCle) {
        PtrElement corps = boite({.alignement = Alignement::centre(),
                                  .decoration = bordee(choisi ? P::encre : P::ligne),
                                  .largeur = 44,
                                  .hauteur = 44,
                                  .enfant = std::move(contenu)});
        return cree<Semantique>(InfosSemantiques{.libelle = libelle, .role = RoleSemantique::bouton, .selectionne = choisi},
                                tape(corps,
                                     [this, cle] {
                                         if (element().choixDessin && element().choixDessin->choisir)
                                             element().choixDessin->choisir(cle);
                                     }),
                                Cle("dessin:" + nomCle));
    }

    PtrElement panneau(const ChoixDessin& choix) {
        // The automatic tile is selected whenever no drawing was chosen; a pictogram tile is
        // selected when its key equals choisi.
        Enfants tuiles{tuile("Automatique, d’après le nom du plat", !choix.choisi,
                             texte("Auto", {.style = jetons::texte(jetons::t(12), {.graisse = 800})}), std::nullopt, "")};
        for (const Pictogramme& p : pictogrammes) {
            const std::string cle(p.cle);
            tuiles.push_back(tuile(std::string(p.libelle), choix.choisi == cle, cree<DessinPlat>(cle, 28), cle, cle));
        }
        return cree<Rembourrage>(Marges{0, 8, 0, 0}, cree<RangeeRepliee>(8, std::move(tuiles)));
    }

    // choix is set before the coroutine starts, so a second tap during a pick returns here at
    // once.
    void choisir() {
        if (choix) return;
        modifier([&] { choix = true; });
        moteur::lancer(choisirPuisLiberer());
    }

    // Any exception from the whole chain is announced here, and choix is released only if this
    // state still exists.
    QCoro::Task<> choisirPuisLiberer() {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        try {
            co_await choisirEtEnvoyer();
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        if (g) modifier([&] { choix = false; });
    }

    QCoro::Task<> choisirEtEnvoyer() {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        Conteneur& conteneur = PorteeEtat::de(contexte());
        SourcePhoto source = SourcePhoto::galerie;
        // The camera question is asked only when appareilPhotoProvider answers true; otherwise the
        // gallery is used without a sheet. The provider defined in choix_photos.cpp answers false.
        if (conteneur.lire(appareilPhotoProvider)) {
            std::string titre = element().titre;
            const std::optional<SourcePhoto> choix = co_await choisirSource(contexte(), std::move(titre));
            // A closed sheet, or a field that went away meanwhile, ends the pick without opening
            // the picker.
            if (!g || !choix) co_return;
            source = *choix;
        }
        const ChoixPhoto choix = conteneur.lire(choixPhotoProvider);
        std::optional<FichierChoisi> fichier;
        try {
            // A failing picker gives a message chosen by source, so a camera refusal reads
            // differently from a file that would not open.
            fichier = co_await choix(source);
        } catch (...) {
            annonces.erreur(source == SourcePhoto::appareil
                                ? textes::appareilPhotoRefuse
                                : "La photo n’a pas pu être ouverte.");
            co_return;
        }
        // A cancelled picker gives nullopt and nothing further happens.
        if (!fichier || !g) co_return;

        // The upload belongs to the form: a change of layout may replace this field while it runs,
        // so what the form gave is taken now, and the form hears the end whatever becomes of it.
        const ChampsChampPhoto formulaire = element();
        // envoi is raised and the form told before any early return below, so ALaFin pairs each
        // start with exactly one end.
        modifier([&] { envoi = true; });
        if (formulaire.surEnvoi) formulaire.surEnvoi(true);
        // ALaFin runs when the coroutine leaves this scope by any path; it captures surEnvoi by
        // value so the form hears the end even after the field was replaced, and touches envoi
        // only if this state still exists.
        const ALaFin fin([g, this, surEnvoi = formulaire.surEnvoi] {
            if (g) modifier([&] { envoi = false; });
            if (surEnvoi) surEnvoi(false);
        });
        // Path, bytes and name are copied before the await, since formulaire and fichier are not
        // used again.
        const std::shared_ptr<Api> api = conteneur.lire(apiPatronProvider);
        std::string chemin = formulaire.chemin;
        QByteArray octets = fichier->octets;
        std::string nom = fichier->nom.toStdString();
        std::optional<Json> reponse;
        try {
            // An API error carries its own message; anything else goes through texteErreur.
            reponse = co_await api->envoyerPhoto(std::move(chemin), std::move(octets), std::move(nom));
        } catch (const ErreurApi& e) {
            annonces.erreur(e.message);
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        // A failed upload stops here; the end of the upload is still reported through ALaFin.
        if (!reponse) co_return;
        // The palette is passed as an object, or as nullopt when the answer has none or it is not
        // an object.
        if (formulaire.surPalette) {
            const auto palette = reponse->find("palette");
            std::optional<Json> valeur;
            if (palette != reponse->end() && palette->is_object()) valeur.emplace(*palette);
            formulaire.surPalette(valeur);
        }
        // The palette is reported before the address; an exception from reading url goes to
        // choisirPuisLiberer, which announces it.
        if (formulaire.surUrl) formulaire.surUrl((*reponse)["url"].get<std::string>());
    }
};

} // namespace

std::unique_ptr<State> ChampPhoto::creerEtat() const {
    return std::make_unique<EtatChampPhoto>();
}

} // namespace carte
