/*
 * Builds the frame of the owner space around the current section's page. A stateful element
 * watches the owner state and the app-extras flag, and from them works out which sections the role
 * may use in the chosen venue. It then wraps the page either in a wide layout with a side bar or
 * in a narrow layout with a top bar and bottom tabs. Every navigation goes through aller: a hosted
 * section changes m_section and rebuilds, and any other section goes to ouvrirSurLeWeb, which
 * opens a portal link asynchronously and falls back to a toast. The file also holds a render box
 * that rounds its child's height up to a whole pixel.
 */
#include "patron/espace_patron.h"

#include "etat/patron.h"
#include "etat/plateforme.h"
#include "noyau/adresses.h"
#include "noyau/chemins.h"
#include "patron/kit/elements.h"
#include "patron/pages.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "ui/boite.h"
#include "ui/icone.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "ui/occupation.h"

#include <QUrl>

#include <cmath>

using namespace moteur;
namespace P = CouleursPatron;

namespace {

// Any of these counts as not opened: no link service, a false result, or a thrown std::exception.
// Only then does the toast name the portal. The parameters are taken by value, so they live in the
// coroutine frame for as long as the await lasts.
QCoro::Task<> ouvrirLienEspacePatron(Annonces annonces, std::shared_ptr<const ServicesPlateforme> services, QUrl lien, std::string titre) {
    bool ouvert = false;
    try {
        // The && short-circuits, so when services->liens is null the open call is never made.
        ouvert = services->liens && co_await services->liens->ouvrir(lien);
    } catch (const std::exception&) {
        ouvert = false;
    }
    if (!ouvert)
        annonces.info("« " + titre + " » s’ouvre sur " + urlPortailPatron() + ", dans votre navigateur.");
}

// Copies the palette white and replaces only its alpha. For example, 0.15 gives the faint white
// used for the account separator and the menu circle.
QColor blancA(double opacite) {
    QColor c = P::blanc;
    c.setAlphaF(opacite);
    return c;
}

class EtatEspace : public StateDe<EspacePatron> {
public:
    // Copies the element's section into m_section; from then on only aller and choisirEtAccueil
    // change it.
    void initialiser() override { m_section = element().section; }

    // Rebuilds whenever patronProvider or rubriquesAppliProvider changes. While the owner space is
    // not open, it draws an empty zero-size box.
    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            const bool extras = s.surveiller(rubriquesAppliProvider);
            std::vector<Rubrique> visibles = rubriquesVisibles(ouvert->role(), extras, ouvert->boutique());
            // The all-venues section is added only when the account has two or more venues and the
            // extras flag is on.
            if (ouvert->etablissements.size() >= 2 && extras) visibles.push_back(rubriques::groupe());
            // The visible list and the chosen venue are kept so that later taps, through allerA
            // and aller, act on the list and venue of the last build.
            m_visibles = visibles;
            m_choisi = ouvert->choisi;

            ActionsPages actions{
                .allerA = garde().envelopper([this](std::string chemin) { allerA(chemin); }),
                .choisirEtablissement = garde().envelopper([this](std::string id) { choisirGroupe(std::move(id)); }),
                .aller = garde().envelopper([this](const Rubrique& r) { aller(r); }),
            };
            // A page keeps its state only while both its section and its venue stay.
            PtrElement page = cree<Rembourrage>(Marges{}, pagePour(m_section, actions),
                                                Cle("page:" + m_section + "|" + ouvert->choisi));
            // The media width alone decides between the side-bar layout and the tab layout.
            const Media media = DonneesMedia::de(ctx);
            const std::string nom = lecture(ouvert->etab(), "nom");
            return jetons::estLarge(media.taille.largeur) ? large(*ouvert, visibles, nom, page)
                                                           : etroit(media, visibles, nom, page);
        });
    }

private:
    // Returns an empty string when the value is not an object, the key is missing or the value is
    // not a string. For example, {"nom": 3} gives "".
    static std::string lecture(const Json& objet, const char* cle) {
        const auto it = objet.is_object() ? objet.find(cle) : objet.end();
        return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
    }

    // A section the app does not host opens on the web for the current venue, and m_section stays
    // as it was. A hosted section sets m_section inside modifier, which triggers the rebuild that
    // swaps the page.
    void aller(const Rubrique& r) {
        if (!rubriques::hebergee(r.chemin)) {
            ouvrirSurLeWeb(contexte(), m_choisi, r);
            return;
        }
        modifier([&] { m_section = r.chemin; });
    }

    // Only paths among the sections visible in the last build act; an unknown or hidden path is
    // ignored without any message.
    void allerA(const std::string& chemin) {
        for (const Rubrique& r : m_visibles)
            if (r.chemin == chemin) {
                aller(r);
                return;
            }
    }

    // Choosing a venue from the all-venues page runs once however fast the taps come.
    Occupation m_choixGroupe{*this};
    // The id is captured by value because the task may run after the caller's string is gone.
    void choisirGroupe(std::string id) {
        m_choixGroupe.lancer([this, id] { return choisirEtAccueil(id); });
    }

    // The guard is taken before the await, so if the state is disposed while the provider switches
    // venue, the section is left untouched. Clearing the section afterwards starts the new venue
    // on the page for an empty section, and the venue in the page key makes that page fresh.
    QCoro::Task<> choisirEtAccueil(std::string id) {
        const Garde g = garde();
        Conteneur& conteneur = PorteeEtat::de(contexte());
        co_await conteneur.notifier(patronProvider).choisirEtablissement(std::move(id));
        if (!g) co_return;
        modifier([&] { m_section = ""; });
    }

    // The key carries the section, so each section gets its own scroll position and a switch
    // starts at the top.
    PtrElement defilement(PtrElement contenu) {
        auto d = std::make_shared<DefilementSimple>(std::move(contenu), Axe::vertical, Cle("defilement:" + m_section));
        d->auMoinsLaVue = true;
        return d;
    }

    // A section's row or tab: a button named by its title, selected when it is the current one.
    PtrElement rubrique(const Rubrique& r, bool courante, PtrElement enfant) {
        // The semantic activation calls aller just as the tap does, so assistive activation and a
        // tap take the same path.
        return cree<Semantique>(InfosSemantiques{.libelle = r.titre,
                                                 .role = RoleSemantique::bouton,
                                                 .selectionne = courante,
                                                 .surAppui = [this, r] { aller(r); }},
                                std::move(enfant));
    }

    // The current row gets a yellow fill with ink-coloured icon and text; the other rows stay
    // transparent with white. Each row is keyed by its path.
    PtrElement laterale(const Rubrique& r) {
        const bool courante = r.chemin == m_section;
        const QColor c = courante ? P::encre : P::blanc;
        PtrElement ligne = boite(
            {.remplissage = Marges::symetriques(12, 10),
             .decoration = DecorationBoite{.couleur = (courante ? P::jaune : QColor(Qt::transparent)).rgba(),
                                           .rayons = Rayons::tous(12)},
             .largeur = infini,
             .enfant = rangee({cree<Icone>(r.icone, 20, std::nullopt, c), cree<BoiteTaillee>(12.0, std::nullopt),
                               cree<Etendu>(texte(r.titre, {.style = jetons::texte(jetons::t(15, 20),
                                                                                   {.couleur = c, .graisse = 800}),
                                                            .lignesMax = 1,
                                                            .debordement = Debordement::ellipse}))})},
            Cle("laterale:" + r.chemin));
        return rubrique(r, courante, tape(ligne, [this, r] { aller(r); }));
    }

    // Lays out a fixed 260-wide dark bar next to the scrolling content. The bar has the brand at
    // the top, the section list taking the remaining height, and the account block at the bottom.
    PtrElement large(const PatronOuvert& ouvert, const std::vector<Rubrique>& visibles, const std::string& nom,
                     PtrElement page) {
        Enfants lignes;
        for (const Rubrique& r : visibles) {
            // A 2-pixel gap goes only between rows, so three sections give five children.
            if (!lignes.empty()) lignes.push_back(cree<BoiteTaillee>(std::nullopt, 2.0));
            lignes.push_back(laterale(r));
        }
        const std::string compte = ouvert.nomCompte();
        Enfants blocCompte{boite({.couleur = blancA(0.15).rgba(), .hauteur = 1}), cree<BoiteTaillee>(std::nullopt, 14.0)};
        // The account name line is left out when the name is empty.
        if (!compte.empty())
            blocCompte.push_back(texte(compte, {.style = jetons::texte(jetons::t(15, 20), {.couleur = P::blanc, .graisse = 800}),
                                                .lignesMax = 1,
                                                .debordement = Debordement::ellipse}));
        // Any role other than "patron" is labelled "Gérant".
        blocCompte.push_back(texte(ouvert.role() == "patron" ? "Patron" : "Gérant",
                                   {.style = jetons::texte(jetons::t(13, 18), {.couleur = blancA(0.7)})}));
        blocCompte.push_back(cree<BoiteTaillee>(std::nullopt, 8.0));
        // This button and its tap both go to the plus section, as the narrow layout's menu button
        // does.
        blocCompte.push_back(Semantique::bouton(
            "Compte et sortie",
            tape(boite({.remplissage = Marges::symetriques(0, 8),
                        .largeur = infini,
                        .enfant =
                            rangee({cree<Icone>(rubriques::plus().icone, 20, std::nullopt, P::blanc),
                                    cree<BoiteTaillee>(12.0, std::nullopt),
                                    texte("Compte et sortie",
                                          {.style = jetons::texte(jetons::t(15, 20),
                                                                  {.couleur = P::blanc, .graisse = 800})})})},
                       Cle("compte-et-sortie")),
                 [this] { aller(rubriques::plus()); }),
            [this] { aller(rubriques::plus()); }));

        PtrElement barre = boite(
            {.couleur = P::encre.rgba(),
             .largeur = 260,
             .enfant = colonne({cree<Rembourrage>(Marges{20, 24, 20, 20}, cree<patron::MarquePatron>(nom)),
                                cree<Etendu>(cree<DefilementSimple>(cree<Rembourrage>(
                                    Marges::symetriques(12, 0),
                                    colonne(std::move(lignes), 0, AlignementTransversal::etirer,
                                            AlignementPrincipal::debut, TailleAxePrincipal::min)))),
                                cree<Rembourrage>(Marges{20, 8, 20, 20},
                                                  colonne(std::move(blocCompte), 2, AlignementTransversal::debut,
                                                          AlignementPrincipal::debut, TailleAxePrincipal::min))},
                               0, AlignementTransversal::etirer)});
        // The page is capped at 1024 wide and centred at the top of the content area, with 24 of
        // padding inside the scroll.
        PtrElement contenu = defilement(cree<Rembourrage>(
            Marges::toutes(24),
            cree<Aligner>(Alignement::hautCentre(),
                          cree<BoiteContrainte>(Contraintes{0, 1024, 0, infini}, page), std::nullopt, 1.0)));
        return boite({.couleur = P::toile.rgba(), .enfant = rangee({barre, cree<Etendu>(contenu)}, 0,
                                                                    AlignementTransversal::etirer)});
    }

    // The red indicator is always laid out at 28 by 4 and is only transparent when the tab is not
    // current, so a tab keeps the same height whether or not it is selected.
    PtrElement onglet(const Rubrique& r, bool courant) {
        const QColor c = courant ? P::encre : P::attenue;
        PtrElement corps = boite(
            {.alignement = Alignement::hautCentre(),
             .remplissage = Marges{2, 0, 2, 6},
             .enfant = colonne({boite({.decoration = DecorationBoite{.couleur = (courant ? P::rouge : QColor(Qt::transparent)).rgba(),
                                                                     .rayons = Rayons::tous(2)},
                                       .largeur = 28,
                                       .hauteur = 4}),
                                cree<BoiteTaillee>(std::nullopt, 6.0), cree<Icone>(r.icone, 22, std::nullopt, c),
                                cree<BoiteTaillee>(std::nullopt, 2.0),
                                texte(r.titre, {.style = jetons::texte(jetons::t(12, 16), {.couleur = c, .graisse = 800}),
                                                .alignement = AlignementTexte::centre,
                                                .lignesMax = 1,
                                                .debordement = Debordement::ellipse})},
                               0, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min)},
            Cle("onglet:" + r.chemin));
        return rubrique(r, courant, tape(corps, [this, r] { aller(r); }));
    }

    PtrElement etroit(const Media& media, const std::vector<Rubrique>& visibles, const std::string& nom,
                      PtrElement page) {
        PtrElement menu = Semantique::bouton(
            "Toutes les rubriques",
            tape(boite({.alignement = Alignement::centre(),
                        .decoration = DecorationBoite{.couleur = blancA(0.15).rgba(), .forme = Forme::cercle},
                        .largeur = 44,
                        .hauteur = 44,
                        .enfant = cree<Icone>(icones::menu, 22, std::nullopt, P::blanc)},
                       Cle("toutes-les-rubriques")),
                 [this] { aller(rubriques::plus()); }),
            [this] { aller(rubriques::plus()); });
        // The top padding is the system top inset plus 12, so the blue bar's content clears the
        // status area.
        PtrElement haut = boite({.remplissage = Marges{16, media.remplissage.haut + 12, 12, 12},
                                 .couleur = P::bleu.rgba(),
                                 .enfant = rangee({cree<Etendu>(cree<Aligner>(Alignement::centreGauche(),
                                                                              cree<patron::MarquePatron>(nom), 1.0)),
                                                   cree<BoiteTaillee>(12.0, std::nullopt), menu})});
        // The 112 bottom margin lets the end of the page scroll clear of the tab bar laid over it.
        // The wrapper rounds the column's height up to a whole pixel.
        PtrElement colonnePage = cree<HauteurEntiere>(
            colonne({haut, cree<Rembourrage>(Marges{16, 16, 16, 112}, page)}, 0, AlignementTransversal::etirer,
                    AlignementPrincipal::debut, TailleAxePrincipal::min));

        Enfants onglets;
        // Only sections flagged for the bottom bar get a tab. The plus tab is always appended last
        // and shows as current when m_section is its path.
        for (const Rubrique& r : visibles)
            if (r.ongletBas) onglets.push_back(cree<Etendu>(onglet(r, r.chemin == m_section)));
        onglets.push_back(cree<Etendu>(onglet(rubriques::plus(), m_section == rubriques::plus().chemin)));
        // The bottom padding is the system inset or 14, whichever is larger. For example, an inset
        // of 34 gives 34 and an inset of 0 gives 14. Only one side of the border is drawn, as a
        // 1-pixel line.
        PtrElement barre = boite(
            {.remplissage = Marges{4, 8, 4, std::max(media.remplissage.bas, 14.0)},
             .decoration = DecorationBoite{.couleur = P::blanc.rgba(),
                                           .bordure = Bordure{CoteBordure{}, CoteBordure{P::ligne.rgba(), 1},
                                                              CoteBordure{}, CoteBordure{}}},
             .enfant = rangee(std::move(onglets), 0, AlignementTransversal::debut)},
            Cle("onglets-bas"));
        // The stack expands to fill the frame; the scrolling page fills it and the tab bar is
        // pinned to the bottom edge across the full width.
        return boite({.couleur = P::toile.rgba(),
                      .enfant = cree<Pile>(Enfants{defilement(colonnePage),
                                                   cree<Positionne>(Bords{.gauche = 0, .droite = 0, .bas = 0}, barre)},
                                           Alignement::hautGauche(), AjustementPile::etendre)});
    }

    // Path of the current section; an empty string after a venue change.
    std::string m_section;
    // Venue id from the last build, used for web links.
    std::string m_choisi;
    // Sections visible in the last build, searched by allerA.
    std::vector<Rubrique> m_visibles;
};

} // namespace

std::unique_ptr<State> EspacePatron::creerEtat() const {
    return std::make_unique<EtatEspace>();
}

// The link is the portal, then "/", then the venue id passed through chemins::segment, then the
// section path. The section path is appended as it stands, so the "/" after the venue must come
// from the path itself.
void ouvrirSurLeWeb(Contexte& ctx, const std::string& etablissement, const Rubrique& rubrique) {
    auto services = PorteeEtat::de(ctx).lire(plateformeProvider);
    const QUrl lien(QString::fromStdString(urlPortailPatron() + "/" + chemins::segment(etablissement) + rubrique.chemin));
    // Started without waiting. The toast handle and the services are moved into the task, so it
    // does not depend on the context after this call.
    lancer(ouvrirLienEspacePatron(annoncesDe(ctx), std::move(services), lien, rubrique.titre));
}

// With no child, takes the smallest size the constraints allow. Otherwise the child is laid out
// under the same constraints and its width is kept.
void RenduHauteurEntiere::executerMiseEnPage() {
    const Contraintes& c = contraintes();
    if (!m_enfant) {
        definirTaille(c.plusPetite());
        return;
    }
    m_enfant->mettreEnPage(c, true);
    const Taille t = m_enfant->taille();
    // Subtracting 1e-6 before ceil stops floating noise from adding a pixel. For example,
    // 300.0000004 becomes 300 while 300.2 becomes 301. The result is then clamped back into the
    // constraints.
    definirTaille(c.contraindre({t.largeur, std::ceil(t.hauteur - 0.000001)}));
}

// Uses the same rounding for the dry size, so measuring and real layout give the same height.
Taille RenduHauteurEntiere::calculerTailleSeche(const Contraintes& c) {
    if (!m_enfant) return c.plusPetite();
    const Taille t = m_enfant->tailleSeche(c);
    return c.contraindre({t.largeur, std::ceil(t.hauteur - 0.000001)});
}
