/*
 * Runs the cash-out dialog: money taken from the drawer, either as an expense or as an advance to
 * a team member, sent as "caisse.depense". The form state listens to the amount and reason fields
 * and rebuilds on each keystroke, so the "Sortir" button's label and availability follow the
 * input. Choosing an advance adds a "Pour qui" box. Its tap measures the box on screen and opens a
 * menu just below it, listing the team read from "/equipe/tous"; the pick becomes `beneficiaire`.
 * `mouvement` and `action` are drawn once per dialog, so a retry after a failure repeats the same
 * movement. A recorded result closes the dialog; any other outcome leaves the form open.
 */
#include "ecrans/caisse/depense.h"

#include "ecrans/caisse/elements_caisse.h"
#include "ecrans/commun/agir.h"
#include "ecrans/commun/motif.h"
#include "ecrans/commun/occupation.h"
#include "etat/equipe.h"
#include "etat/lectures.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/grille_choix.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/modales.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/rendu/contexte_peinture.h"
#include "moteur/rendu/rendu.h"
#include "moteur/saisie/controleur.h"

#include <QPainter>
#include <QPainterPath>

using namespace moteur;

namespace {

// The picker's arrow: an open chevron 9 × 5.5 with 0.5 above it.
class FlecheListe : public Peintre {
public:
    // Strokes at width 2 with round caps around the points (1,1.5), (4.5,5) and (8,1.5); save and
    // restore keep the pen and hints from leaking into other painting.
    void peindre(ContextePeinture& ctx, Taille) const override {
        QPainter& p = ctx.peintre();
        QPainterPath trait;
        trait.moveTo(1, 1.5);
        trait.lineTo(4.5, 5);
        trait.lineTo(8, 1.5);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Couleurs::encre, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(trait);
        p.restore();
    }
    // The drawing depends on no value, so it is never repainted for a new painter.
    bool doitRepeindre(const Peintre&) const override { return false; }
};

// The member picker's box; a tap gives its rectangle in the view.
class Selecteur : public ElementAvecEtat {
public:
    Selecteur(std::string texte, std::function<void(Rect)> onTap)
        : ElementAvecEtat(Cle("pour-qui")), texte(std::move(texte)), onTap(std::move(onTap)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::optional<std::string> texteAffiche() const override { return "Pour qui"; }
    std::string texte;
    std::function<void(Rect)> onTap;
};

class EtatSelecteur : public StateDe<Selecteur> {
public:
    PtrElement construire(Contexte&) override {
        auto rang = rangee({cree<Etendu>(::texte(element().texte,
                                                 {.style = jetons::texte(jetons::t14, {.graisse = 600}),
                                                  .lignesMax = 1,
                                                  .debordement = Debordement::ellipse})),
                            cree<Dessin>(std::make_shared<FlecheListe>(), Taille{9, 6})});
        // One button "Pour qui" whose value is the member shown.
        InfosSemantiques sem{
            .libelle = "Pour qui", .valeur = element().texte, .role = RoleSemantique::bouton};
        return cree<Semantique>(
            std::move(sem),
            toucher(boite({.remplissage = Marges{16, 0, 3.5, 0},
                           .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()),
                                                         .bordure = Bordure::toutes(
                                                             Couleur(Couleurs::bordure.rgba()), 2),
                                                         .rayons = Rayons::tous(12)},
                           .contraintes = Contraintes{.minHauteur = 48},
                           .enfant = std::move(rang)}),
                    [g = garde(), this] {
                        // A tap before layout, or with no handler, does nothing.
                        if (!g || !element().onTap) return;
                        RenduBoite* r = contexte().renduEnglobant();
                        if (!r || !r->aUneTaille()) return;
                        // Maps the box's own rectangle into the root's coordinates, which is the
                        // form `choisirMembre` uses to place the menu.
                        const QRectF rect = r->transformationVers(nullptr).mapRect(
                            QRectF(0, 0, r->taille().largeur, r->taille().hauteur));
                        element().onTap(Rect{rect.x(), rect.y(), rect.width(), rect.height()});
                    }));
    }
};

std::unique_ptr<State> Selecteur::creerEtat() const {
    return std::make_unique<EtatSelecteur>();
}

// The team's members as read for the venue (none while the list is loading or unreadable).
std::vector<Json> membresLus(Surveillant& s) {
    try {
        // An unreadable or still-loading list gives an empty vector, and so does any exception
        // raised by the read.
        return LectureJson::liste(s.surveiller(lectureProvider("/equipe/tous"))).value_or(std::vector<Json>{});
    } catch (const std::exception&) {
        return {};
    }
}

class Depense : public ElementAvecEtat {
public:
    explicit Depense(std::string caisse) : caisse(std::move(caisse)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string caisse;
};

class EtatDepense : public StateDe<Depense> {
public:
    // Either "depense" or "avance_personnel", from the two-choice grid.
    std::string type = "depense";
    // The chosen member's id; it is kept when the type goes back to expense, but it is only sent
    // for an advance.
    std::string beneficiaire;
    ControleurTexte montant, motif;
    bool envoi = false;
    // Created once per dialog, so a retry of the same form sends the same movement id.
    std::string mouvement = uuid7();
    std::string action = Operations::nouvelleAction();
    // The listener handles returned by `ecouter`, kept so `liberer` can remove exactly those two.
    int ecouteMontant = -1, ecouteMotif = -1;
    Occupation occupation{*this}; // the "Pour qui" menu opens once

    void initialiser() override {
        // Each change to the amount rebuilds, so the button label and its enabled state stay
        // current.
        ecouteMontant = montant.ecouter([g = garde(), this] {
            if (g) modifier();
        });
        ecouteMotif = motif.ecouter([g = garde(), this] {
            if (g) modifier();
        });
    }
    void liberer() override {
        montant.nePlusEcouter(ecouteMontant);
        motif.nePlusEcouter(ecouteMotif);
    }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            // Watching the team list rebuilds the form when it arrives, which updates the name
            // shown in "Pour qui".
            return contenu(membresLus(s));
        });
    }

private:
    PtrElement contenu(const std::vector<Json>& membres) {
        const bool avance = type == "avance_personnel";
        Enfants enfants;
        enfants.push_back(cree<GrilleChoix<std::string>>(
            std::vector<std::pair<std::string, std::string>>{{"depense", "Dépense"},
                                                             {"avance_personnel", "Avance à l’équipe"}},
            type,
            [g = garde(), this](const std::string& t) {
                if (g) modifier([&] { type = t; });
            },
            52, 2, "Type"));
        enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Montant (F)", .controleur = &montant, .chiffres = true},
                                      Cle("montant-depense")));
        if (avance) {
            std::string nom;
            // Finds the name by id; an id missing from the list, or an empty list, shows
            // "Choisir".
            for (const Json& m : membres)
                if (lecture::texte(m, "id") == beneficiaire) {
                    nom = lecture::texte(m, "nom_affiche");
                    break;
                }
            enfants.push_back(colonne(
                {::texte("Pour qui", {.style = jetons::texte(jetons::t14, {.graisse = 800})}),
                 cree<Selecteur>(nom.empty() ? "Choisir" : nom,
                                 [g = garde(), this](Rect ancre) {
                                     if (g) occupation.lancer([this, ancre] { return choisirMembre(ancre); });
                                 })},
                6, AlignementTransversal::etirer));
        }
        enfants.push_back(cree<Champ>(ChampsChamp{.libelle = avance ? "Motif" : "À quoi a servi l’argent",
                                                  .controleur = &motif,
                                                  .indication = avance ? "Avance sur salaire" : "Glace, gaz, transport…",
                                                  .longueurMax = 200},
                                      Cle("motif-depense")));
        Enfants puces;
        const std::vector<std::string> suggestions =
            avance ? std::vector<std::string>{"Avance sur salaire"}
                   : std::vector<std::string>{"Glace", "Gaz", "Transport", "Charbon"};
        for (const std::string& s : suggestions)
            puces.push_back(cree<Suggestion>(
                s,
                [g = garde(), this, s] {
                    // Setting the text fires the reason field's listener, which rebuilds the form.
                    if (g) motif.definirTexte(s);
                },
                40));
        enfants.push_back(cree<RangeeRepliee>(8, std::move(puces)));

        // Unreadable input counts as 0, which keeps the button disabled.
        const int64_t m = montantSaisi(montant.texte()).value_or(0);
        const std::string raison = format::rogne(motif.texte());
        std::function<void()> sortir;
        // The button gets a handler only when no send is running, the amount is positive, the
        // trimmed reason is not empty, and, for an advance, a member has been chosen.
        if (!envoi && m > 0 && !raison.empty() && (!avance || !beneficiaire.empty()))
            sortir = [g = garde(), this, m] {
                if (g) lancer(enregistrer(m));
            };
        enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = "Sortir " + format::montant(m) + " de la caisse",
                                                    .variante = Variante::principal,
                                                    .taille = TailleBouton::grand,
                                                    .pleineLargeur = true,
                                                    .onTap = std::move(sortir)},
                                       Cle("sortir")));
        return colonne(std::move(enfants), 12, AlignementTransversal::etirer);
    }

    QCoro::Task<> choisirMembre(Rect ancre) {
        const Garde g = garde();
        const double largeur = ancre.largeur;
        LargeurMenu largeurMenu;
        largeurMenu.exacte = largeur;
        // The menu sits 4 below the box at the same width: a box at {16, 200, 300, 48} gives a
        // menu at y 252 that is exactly 300 wide.
        const Rect sous{ancre.x, ancre.y + ancre.hauteur + 4, ancre.largeur, 0};
        // The menu follows the team's list: opened before the list has arrived, it fills when it does.
        Route::Constructeur menu = [](Contexte&) -> PtrElement {
            return cree<Consommateur>([](Contexte&, Surveillant& s) -> PtrElement {
                Enfants items;
                for (const Json& m : membresLus(s)) {
                    const std::string id = lecture::texte(m, "id");
                    items.push_back(cree<Consommateur>(
                        [id, nom = lecture::texte(m, "nom_affiche")](Contexte& ctx, Surveillant&) -> PtrElement {
                            Contexte* c = &ctx;
                            return boutonTouchable(
                                {},
                                boite({.alignement = Alignement::centreGauche(),
                                       .remplissage = Marges::symetriques(16, 0),
                                       .hauteur = 48,
                                       .enfant = ::texte(
                                           nom, {.style = jetons::texte(
                                                     jetons::t16, {.graisse = 600, .interligne = 24})})}),
                                [c, id] { fermerDialogue(*c, id); }, Cle("membre-" + id));
                        }));
                }
                return boite({.decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()),
                                                            .rayons = Rayons::tous(12),
                                                            .ombres = ombreXl},
                              .enfant = colonne(std::move(items), 0, AlignementTransversal::etirer)});
            });
        };
        const std::optional<std::string> choix =
            co_await ouvrirMenu<std::string>(contexte(), sous, largeurMenu, std::move(menu));
        // A dismissed menu returns no value and leaves the current choice unchanged.
        if (!g || !choix) co_return;
        modifier([&] { beneficiaire = *choix; });
    }

    QCoro::Task<> enregistrer(int64_t m) {
        const Annonces annonces = annoncesDe(contexte());
        if (envoi) co_return;
        const Garde g = garde();
        Contexte& ctx = contexte();
        Conteneur& conteneur = PorteeEtat::de(ctx);
        // Only a member who is present and `chef()` counts as chef; with no member loaded, the
        // advance is sent as one that needs validation.
        const std::optional<Membre>& membre = conteneur.notifier(equipe::equipeProvider).etat().membre;
        const bool chef = membre && membre->chef();
        const std::string raison = format::rogne(motif.texte());
        const bool avance = type == "avance_personnel";
        // The amount is passed in from the build, and the reason is trimmed again from the field
        // as it is at send time.
        Json d{{"mouvement", mouvement}, {"caisse", element().caisse}, {"type", type}, {"montant", m}, {"motif", raison}};
        if (avance) d["beneficiaire"] = beneficiaire;
        modifier([&] { envoi = true; });
        std::optional<Resultat> r;
        try {
            OptionsAgir options;
            options.titre = std::string(avance ? "Avance à un membre" : "Dépense de caisse");
            options.description = format::montant(m) + " · " + raison;
            // A validator is requested only for an advance made by someone who is not chef; an
            // expense never asks for one.
            options.avecValidateur = avance && !chef;
            options.succes = std::string("Sortie de caisse enregistrée");
            options.action = action;
            r = co_await agir::agir(ctx, conteneur, std::string("caisse.depense"), std::move(d), std::move(options));
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        if (!g) co_return;
        // Cleared without a rebuild here; the failure path rebuilds below, and the success path
        // closes the dialog.
        envoi = false;
        if (r && r->enregistre()) {
            fermerDialogue(contexte(), true);
            co_return;
        }
        // Any result that is not recorded, or a thrown error already announced, leaves the form
        // open with its button active again.
        modifier();
    }
};

std::unique_ptr<State> Depense::creerEtat() const {
    return std::make_unique<EtatDepense>();
}

} // namespace

QCoro::Task<> ouvrirDepense(Contexte& ctx, std::string caisse) {
    OptionsDialogue options;
    // The dialog's bool result is not used; the task ends when the dialog closes.
    options.description = std::string("L’argent sorti du tiroir est retiré de l’attendu à la clôture.");
    ContenuDialogue contenu = [caisse = std::move(caisse)](Contexte&) -> PtrElement { return cree<Depense>(caisse); };
    co_await ouvrirDialogue<bool>(ctx, std::move(contenu), std::string("Sortie de caisse"), std::move(options));
}
