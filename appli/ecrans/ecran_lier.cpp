/*
 * Builds the state of the pairing screen. Two text controllers hold the code and the device name,
 * a checkbox sets light mode, and one action does the pairing. valider checks the code locally,
 * then awaits the element's lier callback through the occupation and shows the text it returns as
 * an error; meanwhile the liaison flag relabels the button. A reason supplied by the element is
 * shown as the first error. While the occupation is active, neither the pair button nor the
 * owner-space button gets a tap handler.
 */
#include "ecrans/ecran_lier.h"

#include "ecrans/commun/occupation.h"
#include "noyau/appareils.h"
#include "noyau/textes.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/petits_elements.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/saisie/controleur.h"
#include "noyau/format.h"

#include <QString>

using namespace moteur;

namespace {

class EtatLier : public StateDe<EcranLier> {
public:
    ControleurTexte code, nom;
    // Sent with the pairing request; it changes only through the checkbox.
    bool leger = false;
    Occupation occupation{*this};
    bool liaison = false; // the pairing is what runs (the button says so)
    std::optional<std::string> erreur;

    // An empty reason leaves no error at first; a non-empty one shows until the next try replaces
    // or clears it.
    void initialiser() override {
        if (!element().raison.empty()) erreur = element().raison;
    }

    // The button and the Enter key of both fields.
    void valider() {
        // The code is read when the task starts. An invalid code only sets the error: lier is not
        // called and liaison stays false.
        occupation.lancer([this]() -> moteur::TacheLiee {
            const std::string saisi = code.texte();
            if (!codeLiaisonValable(saisi)) {
                modifier([&] { erreur = kCodeLiaisonInvalide; });
                co_return;
            }
            modifier([&] {
                erreur.reset();
                liaison = true;
            });
            // The name is trimmed before sending, and light mode is sent as it stands at this
            // moment.
            co_await envoyer(saisi, format::rogne(nom.texte()), leger);
        });
    }

    // A failure of the action is an error under the form.
    QCoro::Task<> envoyer(std::string saisi, std::string nomAppareil, bool modeLeger) {
        // The guard is taken before the await, so nothing is touched if the state is gone when the
        // answer comes. An exception becomes the generic unknown-error text. An empty result
        // clears the error, and liaison is reset in every case.
        const Garde g = garde();
        std::optional<std::string> resultat;
        try {
            resultat = co_await element().lier(saisi, nomAppareil, modeLeger);
        } catch (...) {
            resultat = textes::erreurInconnue;
        }
        if (!g) co_return;
        modifier([&] {
            erreur = resultat;
            liaison = false;
        });
    }

    PtrElement construire(Contexte&) override {
        // One step style shared by the three instruction lines.
        const StyleTexte consigne = jetons::texte(jetons::t14, {.graisse = 600});
        PtrElement entete = rangee(
            {cree<Logo>(), cree<BoiteTaillee>(14.0, std::nullopt),
             cree<Etendu>(colonne(
                 {texte("Lier cet appareil",
                        {.style = jetons::texte(jetons::t30, {.interligne = 30, .titre = true})}),
                  texte("Brasto · équipe",
                        {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600})})},
                 2, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min))});
        PtrElement etapes = cree<Carte>(colonne(
            {texte("1. Dans l’espace patron, ouvrez « Appareils », puis «\u200b Lier un appareil ».",
                   {.style = consigne}),
             texte("2. Choisissez le rôle de cet appareil : téléphone, caisse, écran cuisine ou bar.",
                   {.style = consigne}),
             texte("3. Tapez ici le code à 6 chiffres affiché (valable 10 minutes).", {.style = consigne})},
            8, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min));

        // The code field takes at most 6 digits on a number keyboard, and Enter runs the same
        // valider as the button.
        PtrElement champCode = cree<Champ>(ChampsChamp{.libelle = "Code de liaison",
                                                       .controleur = &code,
                                                       .indication = "000000",
                                                       .clavier = TypeClavier::nombre,
                                                       .longueurMax = 6,
                                                       .chiffres = true,
                                                       .code = true,
                                                       .onValide = [this](const std::string&) { valider(); }},
                                           Cle("code"));
        // The name is limited to 80 characters, and Enter here also pairs.
        PtrElement champNom = cree<Champ>(ChampsChamp{.libelle = "Nom de l’appareil",
                                                      .controleur = &nom,
                                                      .indication = "Ex. Caisse du comptoir",
                                                      .longueurMax = 80,
                                                      .onValide = [this](const std::string&) { valider(); }},
                                          Cle("nom"));

        // Rich text: a bold "Mode léger" label followed by plain text in the same 14 size.
        SpanTexte leger_(QString(), jetons::texte(jetons::t14),
                         {SpanTexte(QStringLiteral("Mode léger"), jetons::texte(jetons::t14, {.graisse = 800})),
                          SpanTexte(QStringLiteral(" : ce téléphone fait tout (commandes, cuisine, caisse). "
                                                   "Pour les petits maquis avec un seul appareil."))});
        // The checkbox shows leger and changes it through modifier, so the card rebuilds with the
        // new value.
        PtrElement carteLeger = cree<Carte>(
            rangee({cree<CaseACocher>(
                        leger, [this](bool v) { modifier([&] { leger = v; }); }, Cle("leger"), "Mode léger"),
                    cree<BoiteTaillee>(10.0, std::nullopt), cree<Etendu>(cree<Texte>(leger_))},
                   0, AlignementTransversal::debut));

        Enfants colonneCentre{entete, espaceVertical(20), etapes, espaceVertical(16), champCode,
                              espaceVertical(12), champNom, espaceVertical(12), carteLeger, espaceVertical(16)};
        // The error box appears above the buttons only when there is an error.
        if (erreur) {
            colonneCentre.push_back(boite(
                {.remplissage = Marges::symetriques(14, 10),
                 .decoration = DecorationBoite{.couleur = Couleurs::fondErreur.rgba(), .rayons = Rayons::tous(12)},
                 .enfant = texte(*erreur, {.style = jetons::texte(
                                               jetons::t14, {.couleur = Couleurs::rougeFonce, .graisse = 800})})},
                Cle("erreur")));
            colonneCentre.push_back(espaceVertical(16));
        }
        // Both buttons are inert while either acts.
        std::function<void()> surLier, surPatron;
        // Both handlers stay empty while busy, which leaves the buttons inert. The owner button
        // also stays empty when the element gives no ouvrirPatron, and otherwise its callback is
        // wrapped in the occupation.
        const bool occupe = occupation.active();
        if (!occupe) {
            surLier = [this] { valider(); };
            if (element().ouvrirPatron) surPatron = occupation.sur(element().ouvrirPatron);
        }
        // The label reads "Liaison…" only while the lier call is awaited.
        colonneCentre.push_back(cree<Bouton>(
            ChampsBouton{.libelle = liaison ? "Liaison…" : "Lier cet appareil",
                         .taille = TailleBouton::grand,
                         .pleineLargeur = true,
                         .onTap = surLier},
            Cle("lier")));
        colonneCentre.push_back(espaceVertical(10));
        colonneCentre.push_back(cree<Bouton>(ChampsBouton{.libelle = "Je suis le patron : ouvrir mon espace",
                                                          .variante = Variante::secondaire,
                                                          .pleineLargeur = true,
                                                          .onTap = surPatron},
                                             Cle("patron")));

        // The form is capped at 440 px wide, centred at the top, and scrolls with its header band.
        PtrElement centre = cree<Aligner>(
            Alignement::hautCentre(),
            cree<BoiteContrainte>(Contraintes{0, 440, 0, infini},
                                  colonne(std::move(colonneCentre), 0, AlignementTransversal::etirer,
                                          AlignementPrincipal::debut, TailleAxePrincipal::min)));
        auto defile = std::make_shared<DefilementSimple>(
            colonne({cree<BandeBx>(12), cree<Rembourrage>(Marges::symetriques(16, 28), centre)}, 0,
                    AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min));
        defile->auMoinsLaVue = true;
        return boite({.couleur = Couleurs::fond.rgba(), .enfant = defile});
    }
};

} // namespace

std::unique_ptr<State> EcranLier::creerEtat() const {
    return std::make_unique<EtatLier>();
}
