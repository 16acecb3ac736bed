/*
 * Draws the kitchen board from a PlancheCuisine: a header, the optional banner and the three
 * status columns of ticket cards, in a vertical scroll on the ink background. EtatPlanche keeps a
 * map of cards by ticket id and the retained header and column title rows from one build to the
 * next. Each build sorts the tickets into columns and lets go of cards whose ticket is gone. It
 * reuses any retained element whose inputs compare equal and builds the rest afresh. Header taps
 * go through a shared Rappels object rewritten on every build, so a header kept from an earlier
 * build still calls the current callbacks. At or above `largeurColonnes` the columns stand side by
 * side at equal widths snapped to device pixels; below it they are stacked.
 */
#include "ecrans/cuisine/planche.h"

#include "ecrans/commun/occupation.h"
#include "ecrans/cuisine/epuises.h"
#include "ecrans/cuisine/grand_bouton.h"
#include "noyau/lecture.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/icone.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/defilement/liste_paresseuse.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/frontiere.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/elements/texte.h"
#include "moteur/gestes/detecteur.h"

#include <QString>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <set>

using namespace moteur;

namespace {


// The card colours: red behind a late card, pale yellow behind the note on a card that is not
// late, and pale green with green text on a ready ticket's button.
const QColor rougeRetard = Couleurs::rouge;
const QColor jaunePale = Couleurs::fondAttente;
const QColor vertPale = Couleurs::fondVert;
const QColor vert = Couleurs::vert;

// Four corner brackets, pointing outwards (enter full screen) or inwards (leave it).
constexpr const char* traceEntrer = R"(<path d="M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5"/>)";
constexpr const char* traceQuitter = R"(<path d="M9 4v5H4M20 9h-5V4M15 20v-5h5M4 15h5v5"/>)";

// The status value a ticket's `statut` must equal exactly to fall in the column, and the title
// shown above it.
struct DefColonne {
    const char* statut;
    const char* titre;
};
// This order is the order of the columns on screen, side by side or stacked, and the index used by
// `choisis` in construirePlanche. A ticket whose status is not listed here appears in no column.
constexpr std::array<DefColonne, 3> colonnes{{{"nouveau", "Nouveaux"},
                                              {"en_preparation", "En préparation"},
                                              {"pret", "Prêts"}}};

QColor translucide(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// "HH:MM" of an instant in Benin time.
std::string heure(format::Instant instant) {
    using namespace std::chrono;
    const auto benin = format::heureBenin(instant);
    // Subtracting the start of the local day leaves only the time of day for hh_mm_ss to split.
    // Each part is then zero-padded: 9 h 5 gives "09:05".
    const hh_mm_ss<system_clock::duration> temps(benin - floor<days>(benin));
    const auto deux = [](long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return deux(temps.hours().count()) + ":" + deux(temps.minutes().count());
}

// Goes through QString so that accented letters are upper-cased too: "Prêts" gives "PRÊTS".
std::string majuscules(const std::string& texte) {
    return QString::fromStdString(texte).toUpper().toStdString();
}

// A tap target that tells its purpose (the full-screen button has only an icon): one button for
// assistive tools, with its selected state when it is one of a group of choices.
class CibleNommee : public ElementSansEtat {
public:
    CibleNommee(std::string nom, PtrElement enfant, std::function<void()> surTape, Cle cle = {},
                std::optional<bool> choisie = std::nullopt)
        : ElementSansEtat(std::move(cle)), nom(std::move(nom)), enfant(std::move(enfant)),
          surTape(std::move(surTape)), choisie(choisie) {}
    PtrElement construire(Contexte&) const override {
        InfosSemantiques s;
        s.libelle = nom;
        s.role = RoleSemantique::bouton;
        // The target is announced disabled when it has no tap. `choisie` stays unset for a lone
        // button, so no selected state is reported, and is true or false for a station chip.
        s.actif = static_cast<bool>(surTape);
        s.selectionne = choisie;
        s.surAppui = surTape;
        // The same callback serves a finger tap, through the gesture detector, and activation from
        // assistive tools, through `surAppui`.
        return cree<Semantique>(std::move(s), tape(enfant, surTape));
    }
    std::optional<std::string> texteAffiche() const override { return nom; }
    std::string nom;
    PtrElement enfant;
    std::function<void()> surTape;
    std::optional<bool> choisie;
};

// One line of a ticket: "2×", the dish, its detail and its labels; a tap opens its dialog.
PtrElement ligneTicket(const Json& ligne, const QColor& encreCarte, std::function<void()> surTape) {
    const std::string statut = lecture::texte(ligne, "statut");
    // Cancelled and sold-out lines are both struck through and faded; only a cancelled one also
    // gets the "ANNULÉ" label.
    const bool barree = statut == "annulee" || statut == "epuisee";
    // A struck line is faded through its ink (no offscreen layer to compose).
    const QColor encre = barree ? translucide(encreCarte, 0.6) : encreCarte;
    const Json* signalee = lecture::membre(ligne, "signalee_epuisee");
    // The label shows only when `signalee_epuisee` is the boolean true and the line is still
    // "envoyee". Any other type, or any later status, hides it.
    const bool signale = signalee && signalee->is_boolean() && signalee->get<bool>() && statut == "envoyee";
    StyleTexte nom = jetons::texte(jetons::t18, {.couleur = encre, .graisse = 700});
    if (barree) nom.decoration = Decoration::barree;

    Enfants texte_;
    texte_.push_back(texte(lecture::texte(ligne, "nom_plat"), {.style = nom}));
    if (const std::string d = cuisine::detail(ligne); !d.empty())
        texte_.push_back(texte(d, {.style = jetons::texte(jetons::t14, {.couleur = translucide(encre, encre.alphaF() * 0.75)})}));
    if (statut == "annulee")
        texte_.push_back(texte("ANNULÉ", {.style = jetons::texte(jetons::t12, {.couleur = encre, .graisse = 800})}));
    if (signale)
        texte_.push_back(
            texte("Épuisé signalé", {.style = jetons::texte(jetons::t12, {.couleur = encre, .graisse = 800})}));

    // A missing or unreadable quantity shows as "0×".
    const std::string quantite = std::to_string(lecture::entier(ligne, "quantite").value_or(0)) + "×";
    PtrElement corps = rangee(
        Enfants{texte(quantite, {.style = jetons::texte(jetons::t24, {.couleur = encre, .graisse = 800})}),
                cree<Etendu>(colonne(std::move(texte_), 0, AlignementTransversal::debut))},
        8, AlignementTransversal::debut);
    // Keyed by the line's id, so a line keeps its identity across rebuilds even when lines before
    // it come or go.
    auto cible = std::make_shared<DetecteurGestes>(std::move(corps), Cle("ligne:" + lecture::texte(ligne, "id")));
    cible->comportement = Comportement::opaque;
    cible->surTape = surTape;
    // Read as one button made of its texts: "2×", the dish, its detail and labels.
    InfosSemantiques s;
    s.role = RoleSemantique::bouton;
    // The line is announced disabled when the board gives no `surLigne`. The card then builds it
    // with an empty tap.
    s.actif = static_cast<bool>(surTape);
    return cree<Semantique>(std::move(s), std::move(cible));
}

// What the header's taps call: those of the board drawn last, so that a header kept from an earlier
// drawing answers with the current ones.
struct Rappels {
    std::function<void(Poste)> surPoste;
    std::function<void()> surCarte;
    std::function<void()> surPleinEcran;
};

// A tap that calls `membre` of the current callbacks; none when the board has none to call.
template <typename F>
F relais(const F& courant, const std::shared_ptr<Rappels>& rappels, F Rappels::*membre) {
    // An empty callback on the board gives an empty tap, so the target is built disabled.
    // Otherwise the returned lambda reads the member from the shared Rappels at tap time, not the
    // value it has now.
    if (!courant) return nullptr;
    return [rappels, membre](auto... args) {
        // Checked again when called, since a later build may have emptied that callback; the tap
        // then does nothing.
        if (const F& f = (*rappels).*membre) f(args...);
    };
}

// The three chips come in a fixed order. The one equal to `p.poste` is white with ink text and
// reported as selected; each chip is keyed by its station's name.
PtrElement puces(const PlancheCuisine& p, const std::shared_ptr<Rappels>& rappels) {
    Enfants liste;
    for (const auto& [poste, libelle] : {std::pair{Poste::cuisine, "Plats"}, std::pair{Poste::bar, "Boissons"},
                                         std::pair{Poste::tout, "Tout"}}) {
        const bool choisi = poste == p.poste;
        DecorationBoite d;
        if (choisi) d.couleur = Couleurs::blanc.rgba();
        d.rayons = Rayons::tous(10);
        PtrElement puce = boite(
            {.remplissage = Marges::symetriques(14, 8),
             .decoration = d,
             .enfant = texte(libelle, {.style = jetons::texte(
                                           jetons::t16, {.couleur = choisi ? Couleurs::encre : Couleurs::blanc,
                                                         .graisse = 700})})});
        std::function<void()> surTape;
        // A chip gets a tap only when the board has a station callback. The tap passes a copy of
        // the chip's own station to the relayed function.
        if (auto f = relais(p.surPoste, rappels, &Rappels::surPoste))
            surTape = [f, poste = poste] { f(poste); };
        liste.push_back(cree<CibleNommee>(libelle, std::move(puce), std::move(surTape),
                                          Cle("poste:" + std::string(cuisine::nomPoste(poste))), choisi));
    }
    // One white box at 12% alpha, padded by 4, holds all three chips so that they read as a single
    // group of choices.
    DecorationBoite groupe;
    groupe.couleur = translucide(Couleurs::blanc, 0.12).rgba();
    groupe.rayons = Rayons::tous(12);
    return boite({.remplissage = Marges::toutes(4),
                  .decoration = groupe,
                  .enfant = rangee(std::move(liste), 4, AlignementTransversal::centre, AlignementPrincipal::debut,
                                   TailleAxePrincipal::min)});
}

PtrElement entete(const PlancheCuisine& p, const std::shared_ptr<Rappels>& rappels) {
    Enfants items;
    items.push_back(rangee(
        Enfants{texte(cuisine::titrePoste(p.poste),
                      {.style = jetons::texte(jetons::t30, {.couleur = Couleurs::jaune, .titre = true})}),
                cree<BoiteTaillee>(12.0, std::nullopt),
                texte(heure(p.maintenant),
                      {.style = jetons::texte(jetons::t20, {.couleur = Couleurs::blanc, .graisse = 700})})},
        0, AlignementTransversal::centre, AlignementPrincipal::debut, TailleAxePrincipal::min));
    items.push_back(puces(p, rappels));
    // The sold-out list button is disabled when the board has no `surCarte`, through the empty
    // function relais returns.
    items.push_back(cree<Bouton>(ChampsBouton{.libelle = "Plats épuisés",
                                              .variante = Variante::secondaire,
                                              .onTap = relais(p.surCarte, rappels, &Rappels::surCarte)},
                                 Cle("plats-epuises")));
    // A board in the light mode has no full-screen button. Otherwise the icon and its spoken name
    // both swap with `p.pleinEcran`.
    if (!p.integre) {
        PtrElement icone = boite({.alignement = Alignement::centre(),
                                  .largeur = 44,
                                  .hauteur = 44,
                                  .enfant = cree<Icone>(p.pleinEcran ? traceQuitter : traceEntrer, 24, std::nullopt,
                                                        Couleurs::blanc)});
        items.push_back(
            cree<CibleNommee>(p.pleinEcran ? "Quitter le plein écran" : "Plein écran", std::move(icone),
                              relais(p.surPleinEcran, rappels, &Rappels::surPleinEcran), Cle("plein-ecran")));
    }
    return cree<RangeeRepliee>(12, std::move(items));
}

PtrElement carteTicket(const PlancheCuisine& p, const Json& t, bool retard, const std::string& age) {
    const std::string id = lecture::texte(t, "id");
    const std::string statut = lecture::texte(t, "statut");
    // A late card is red with white ink. Its title, age, lines and note all take this ink.
    const QColor encre = retard ? Couleurs::blanc : Couleurs::encre;

    Enfants enfants;
    enfants.push_back(cree<DeuxBouts>(
        texte(cuisine::titre(t), {.style = jetons::texte(jetons::t24, {.couleur = encre, .titre = true})}),
        texte(age,
              {.style = jetons::texte(jetons::t14, {.couleur = encre, .graisse = 700})})));
    Enfants lignes;
    for (const Json& ligne : lecture::objets(t, "lignes")) {
        std::function<void()> surTape;
        // Each line's tap keeps its own copy of the line's JSON and passes that copy to
        // `surLigne`.
        if (p.surLigne) surTape = [f = p.surLigne, ligne = Json(ligne)] { f(ligne); };
        lignes.push_back(ligneTicket(ligne, encre, std::move(surTape)));
    }
    // A ticket with no line objects gets no line column at all, rather than an empty one.
    if (!lignes.empty()) enfants.push_back(colonne(std::move(lignes), 4, AlignementTransversal::etirer));
    if (const std::string note = lecture::texte(t, "note_cuisine"); !note.empty()) {
        DecorationBoite d;
        // The note sits on translucent white on a late red card, and on pale yellow otherwise.
        d.couleur = (retard ? translucide(Couleurs::blanc, 0.2) : jaunePale).rgba();
        d.rayons = Rayons::tous(10);
        enfants.push_back(boite({.remplissage = Marges::symetriques(12, 8),
                                 .decoration = d,
                                 .enfant = texte("« " + note + " »", {.style = jetons::texte(
                                                                          jetons::t16, {.couleur = encre,
                                                                                        .graisse = 700})})}));
    }
    const bool pret = statut == "pret";
    const std::string suivant = cuisine::avancer(statut);
    // The label names the step the button takes: "nouveau" gives "Commencer" and "en_preparation"
    // gives "Prêt". Any other status, "pret" included, gives "Remis", in line with avancer sending
    // anything else to "remis".
    const std::string libelle = statut == "nouveau" ? "Commencer" : statut == "en_preparation" ? "Prêt" : "Remis";
    // One status change at a time per ticket.
    enfants.push_back(cree<AvecOccupation>([id, suivant, libelle, pret](Contexte& ctx, Occupation& occupation) {
        return cree<GrandBouton>(
            ChampsGrandBouton{.libelle = libelle,
                              .fond = pret ? vertPale : Couleurs::jaune,
                              .couleurTexte = pret ? vert : Couleurs::encre,
                              .bordure = pret ? std::nullopt : std::optional<QColor>(Couleurs::encre),
                              .epaisseurBordure = 3,
                              .action = occupation.sur([&ctx, id, suivant] {
                                  // Sends the ticket's id and the next status as computed when the
                                  // card was built, not at the time of the tap.
                                  return cuisine::envoyer(ctx, "ticket.statut",
                                                          Json{{"ticket", id}, {"statut", suivant}});
                              })},
            Cle("avancer:" + id));
    }));

    DecorationBoite d;
    d.couleur = (retard ? rougeRetard : Couleurs::blanc).rgba();
    d.rayons = Rayons::tous(16);
    // Painted once, over the board's own background, and copied again as it moves; not painted while
    // below the fold.
    auto carte = std::make_shared<FrontierePeinture>(
        boite({.remplissage = Marges::toutes(14),
               .decoration = d,
               .enfant = colonne(std::move(enfants), 10, AlignementTransversal::etirer)}),
        Cle("ticket:" + id));
    // The same ink as the board's outer box, which is the background the existing comment says the
    // card is painted over.
    carte->fond = Couleurs::encre.rgba();
    return carte;
}

// The card of a ticket as last drawn, and what it was drawn from.
struct CarteRetenue {
    Json ticket;
    bool retard = false;
    std::string age;
    // Whether the lines were tappable when the card was drawn. Gaining or losing `surLigne` must
    // rebuild the card, because it changes each line's tap and enabled state.
    bool lignesActives = false;
    PtrElement element;
};
using Cartes = std::map<std::string, CarteRetenue>;

// The card drawn last time when nothing it shows has changed (the same element lets the engine skip
// it), else a new one, kept for the next time.
PtrElement carteDe(const PlancheCuisine& p, const Json& t, Cartes& cartes) {
    const std::string id = lecture::texte(t, "id");
    const bool retard = cuisine::enRetard(t, p.etablissement, p.maintenant);
    // The age is compared as text, so a ticket's card is rebuilt only when its shown age reads
    // differently, not at every clock tick.
    std::string age = cuisine::age(t, retard, p.maintenant);
    const bool lignesActives = static_cast<bool>(p.surLigne);
    if (auto it = cartes.find(id); it != cartes.end()) {
        const CarteRetenue& c = it->second;
        // All four must match, the ticket by whole-JSON equality. A change in any member, even one
        // the card does not show, builds a new card.
        if (c.retard == retard && c.age == age && c.lignesActives == lignesActives && c.ticket == t)
            return c.element;
    }
    PtrElement e = carteTicket(p, t, retard, age);
    // Overwrites the entry for this id. Two tickets sharing an id share one entry, and the one
    // built last is what is kept.
    cartes[id] = CarteRetenue{t, retard, std::move(age), lignesActives, e};
    return e;
}

// What the board keeps from one drawing to the next besides the cards: the header and each column's
// title row, drawn again only when what they show changes (the same element lets the engine skip them).
struct PartiesRetenues {
    // Made once per board state, and its pointer is handed to every header built. enteteDe
    // rewrites its contents, which changes what a kept header's taps call.
    std::shared_ptr<Rappels> rappels = std::make_shared<Rappels>();
    std::string cleEntete;
    PtrElement entete;
    std::map<std::string, std::pair<int, PtrElement>> titres; // by column: its count and its row
};

PtrElement titreColonne(const DefColonne& c, int nombre) {
    DecorationBoite pilule;
    pilule.couleur = translucide(Couleurs::blanc, 0.16).rgba();
    // A radius far larger than the pill's height rounds both ends fully, whatever the count's
    // width.
    pilule.rayons = Rayons::tous(999);
    const StyleTexte style =
        jetons::texte(jetons::t14, {.couleur = Couleurs::blanc, .espacement = 1, .graisse = 800});
    return rangee(Enfants{cree<Etendu>(texte(majuscules(c.titre), {.style = style})),
                          boite({.remplissage = Marges::symetriques(10, 2),
                                 .decoration = pilule,
                                 .enfant = texte(std::to_string(nombre), {.style = style})})});
}

// A column's cards are built only as they come into view (a busy service holds more tickets than a
// screen shows).
PtrElement colonneTickets(const std::shared_ptr<const PlancheCuisine>& p, const DefColonne& c,
                          std::shared_ptr<const std::vector<const Json*>> tickets,
                          const std::shared_ptr<Cartes>& cartes, PartiesRetenues& retenues) {
    const int nombre = static_cast<int>(tickets->size());
    auto& titre = retenues.titres[c.statut];
    // The title row is remade only when it is missing or the column's count changed. Its title
    // text is fixed for each column.
    if (!titre.second || titre.first != nombre) titre = {nombre, titreColonne(c, nombre)};
    Enfants enfants;
    enfants.push_back(titre.second);
    if (nombre > 0) {
        auto liste =
            std::make_shared<ListeParesseuse>(nombre, [p, tickets, cartes](Contexte&, int i) -> PtrElement {
                if (i < 0 || i >= static_cast<int>(tickets->size())) return nullptr;
                return carteDe(*p, *(*tickets)[static_cast<size_t>(i)], *cartes);
            });
        // Gives the same "ticket:<id>" key the card carries, so each item is identified by its
        // ticket rather than by its position in the column.
        liste->cleItem = [tickets](int i) {
            if (i < 0 || i >= static_cast<int>(tickets->size())) return Cle();
            return Cle("ticket:" + lecture::texte(*(*tickets)[static_cast<size_t>(i)], "id"));
        };
        liste->espacement = 12;
        // A ticket moving on to the next column keeps its card's nodes and painting.
        liste->groupe = "tickets";
        enfants.push_back(std::move(liste));
    }
    // Announced under its title.
    InfosSemantiques s;
    // Uses the title as written, not the upper-cased text drawn on screen.
    s.libelle = c.titre;
    return boite({.enfant = cree<Semantique>(std::move(s),
                                             colonne(std::move(enfants), 12, AlignementTransversal::etirer,
                                                     AlignementPrincipal::debut, TailleAxePrincipal::min))},
                 Cle(std::string("colonne:") + c.statut));
}

// The header of the board drawn last when it shows the same, else a new one.
PtrElement enteteDe(const PlancheCuisine& p, PartiesRetenues& retenues) {
    *retenues.rappels = Rappels{p.surPoste, p.surCarte, p.surPleinEcran};
    // The key covers everything the header shows or that decides which of its targets are enabled:
    // station, clock, the two mode flags and whether each callback exists. For example,
    // "cuisine|09:05|01101". While nothing else changes, the header is rebuilt at most once a
    // minute, when the clock text moves.
    const std::string cle = std::string(cuisine::nomPoste(p.poste)) + "|" + heure(p.maintenant) + "|" +
                            char('0' + p.integre) + char('0' + p.pleinEcran) + char('0' + bool(p.surPoste)) +
                            char('0' + bool(p.surCarte)) + char('0' + bool(p.surPleinEcran));
    if (!retenues.entete || retenues.cleEntete != cle) {
        retenues.entete = entete(p, retenues.rappels);
        retenues.cleEntete = cle;
    }
    return retenues.entete;
}

PtrElement construirePlanche(const std::shared_ptr<const PlancheCuisine>& planche, Contexte& ctx,
                             const std::shared_ptr<Cartes>& cartes, PartiesRetenues& retenues) {
    const PlancheCuisine& p = *planche;
    // The screen size and device pixel ratio, read once per build for the layout choice and the
    // column snapping.
    const Media media = DonneesMedia::de(ctx);
    // Each ticket goes to the column of its status, read once.
    std::array<std::shared_ptr<std::vector<const Json*>>, colonnes.size()> choisis;
    for (auto& c : choisis)
        c = std::make_shared<std::vector<const Json*>>();
    // A null ticket list leaves all three columns empty but still draws their titles, each with a
    // count of 0.
    if (p.tickets)
        for (const Json& t : *p.tickets) {
            const Json* statut = lecture::membre(t, "statut");
            // A ticket with no status, a non-string status or an unlisted status is left out
            // without notice.
            if (!statut || !statut->is_string()) continue;
            for (size_t i = 0; i < colonnes.size(); ++i)
                if (statut->get_ref<const std::string&>() == colonnes[i].statut) {
                    choisis[i]->push_back(&t);
                    break;
                }
        }
    // The cards of tickets gone are let go; the others wait until their column shows them.
    std::set<std::string, std::less<>> presents;
    for (const auto& c : choisis)
        for (const Json* t : *c)
            presents.insert(lecture::texte(*t, "id"));
    std::erase_if(*cartes, [&](const auto& e) { return !presents.count(e.first); });
    Enfants lesColonnes;
    for (size_t i = 0; i < colonnes.size(); ++i)
        lesColonnes.push_back(colonneTickets(planche, colonnes[i], std::move(choisis[i]), cartes, retenues));
    PtrElement corps;
    // At 768 logical pixels and wider the columns stand side by side. Narrower screens stack them,
    // 12 apart.
    if (media.taille.largeur >= PlancheCuisine::largeurColonnes) {
        // Columns as wide as each other in whole device pixels: a card moving on to the next column
        // lands on the same pixel grid, and keeps its painting there (only what changed is redrawn).
        corps = cree<ConstructeurMiseEnPage>(
            [lesColonnes = std::move(lesColonnes), r = media.ratio](Contexte&, const Contraintes& c) {
                constexpr double espacement = 12;
                const double n = double(lesColonnes.size());
                // When the width is unbounded, the minimum width is shared out instead.
                const double place = std::isfinite(c.maxLargeur) ? c.maxLargeur : c.minLargeur;
                // The width is rounded down to whole device pixels, then clamped at 0. For
                // example, 1000 wide with ratio 2: (1000 − 24) / 3 = 325.33, then 650.67 device
                // pixels floors to 650, giving 325 each. The leftover pixels stay at the end of
                // the row.
                const double largeur = std::max(0.0, std::floor((place - espacement * (n - 1)) / n * r) / r);
                Enfants taillees;
                for (const auto& colonne : lesColonnes)
                    taillees.push_back(cree<BoiteTaillee>(largeur, std::nullopt, colonne));
                return rangee(std::move(taillees), espacement, AlignementTransversal::debut);
            });
    } else {
        corps = colonne(std::move(lesColonnes), 12, AlignementTransversal::etirer);
    }

    // The header always comes first, then the banner only when given, then the columns, 16 apart.
    Enfants parties{enteteDe(p, retenues)};
    if (p.bandeau) parties.push_back(p.bandeau);
    parties.push_back(std::move(corps));
    // The padded content is made at least as tall as the screen, less the 64-pixel tab bar in the
    // light mode, so it fills the visible height even with few tickets.
    const double hauteurMin =
        std::max(0.0, media.taille.hauteur - (p.integre ? PlancheCuisine::hauteurBarre : 0.0));
    PtrElement contenu = cree<BoiteContrainte>(
        Contraintes{0, infini, hauteurMin, infini},
        boite({.alignement = Alignement::hautGauche(),
               .remplissage = Marges::toutes(16),
               .enfant = colonne(std::move(parties), 16, AlignementTransversal::etirer)}));
    return boite({.couleur = Couleurs::encre.rgba(),
                  .enfant = cree<StyleTexteDefaut>(jetons::texte(jetons::t16, {.couleur = Couleurs::blanc}),
                                                   cree<DefilementSimple>(std::move(contenu)))});
}

class EtatPlanche : public StateDe<PlancheCuisine> {
public:
    PtrElement construire(Contexte& ctx) override {
        // The board element being drawn now, held by shared pointer so that the lazy lists'
        // builders can keep it after this call returns.
        return construirePlanche(std::static_pointer_cast<const PlancheCuisine>(ctx.elementPartage()), ctx,
                                 m_cartes, m_retenues);
    }

private:
    // Shared, because the lazy lists' builders capture it and read or fill it whenever they build
    // a card.
    std::shared_ptr<Cartes> m_cartes = std::make_shared<Cartes>(); // by ticket id
    PartiesRetenues m_retenues;
};

} // namespace

// Each new state starts with no retained cards, header or titles, so its first build makes
// everything.
std::unique_ptr<State> PlancheCuisine::creerEtat() const {
    return std::make_unique<EtatPlanche>();
}
