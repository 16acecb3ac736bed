/*
 * Shows the signed-in member's avatar in the header. A tap opens a menu anchored under it, whose
 * entries depend on the member's role and on what the device offers. situation gathers the name
 * and offer from watched state, and entrees turns an offer into ordered entries. EtatMenuMembre
 * opens the menu route, awaits the chosen value and dispatches it: lock, sign out, owner space,
 * the screen's own stock handler, or a module. The avatar and the open menu both rebuild from
 * watched state, so the entries follow changes even while the menu is open.
 */
#include "ecrans/commun/menu_membre.h"

#include "ecrans/commun/occupation.h"
#include "ecrans/imprimantes/imprimantes.h"
#include "ecrans/modules/livraisons.h"
#include "ecrans/modules/messages.h"
#include "ecrans/modules/modules.h"
#include "ecrans/modules/pointage.h"
#include "ecrans/modules/reception.h"
#include "ecrans/modules/reservations.h"
#include "ecrans/stock/stock.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/impression.h"
#include "etat/lectures.h"
#include "etat/patron.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/libelles.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "ui/boite.h"
#include "ui/dialogue.h"
#include "ui/icone.h"
#include "ui/largeur_intrinseque.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/modales.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/rendu/rendu.h"

#include <algorithm>
#include <initializer_list>

using namespace moteur;

namespace {

namespace icones {
constexpr const char* horloge = R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 2"/>)";
constexpr const char* calendrier =
    R"(<rect x="3" y="5" width="18" height="16" rx="2"/><path d="M3 10h18M8 3v4M16 3v4"/>)";
constexpr const char* bulle = R"(<path d="M4 5h16v11H9l-5 4z"/>)";
constexpr const char* camion =
    R"(<path d="M2 6h12v10H2zM14 10h4l3 3v3h-7z"/><circle cx="6" cy="18" r="2"/><circle cx="17" cy="18" r="2"/>)";
constexpr const char* colis = R"(<path d="M3 7l9-4 9 4v10l-9 4-9-4z"/><path d="M3 7l9 4 9-4M12 11v10"/>)";
constexpr const char* caisses =
    R"(<rect x="3" y="13" width="8" height="8"/><rect x="13" y="13" width="8" height="8"/><rect x="8" y="4" width="8" height="8"/>)";
constexpr const char* imprimante =
    R"(<path d="M7 9V3h10v6"/><rect x="3" y="9" width="18" height="8" rx="2"/><path d="M7 14h10v7H7z"/>)";
constexpr const char* graphique = R"(<path d="M4 20h16M7 16v-5M12 16V6M17 16v-8"/>)";
constexpr const char* cadenas =
    R"(<rect x="4" y="11" width="16" height="10" rx="2"/><path d="M8 11V8a4 4 0 0 1 8 0v3"/>)";
constexpr const char* sortie = R"(<path d="M10 4H5v16h5"/><path d="M14 8l4 4-4 4M18 12H9"/>)";
} // namespace icones

// The avatar and its label for accessibility.
class Pastille : public ElementSansEtat {
public:
    // A fixed key, since there is one avatar per header.
    Pastille(std::string nom, std::function<void()> surTape)
        : ElementSansEtat(Cle("menu-membre")), nom(std::move(nom)), surTape(std::move(surTape)) {}
    PtrElement construire(Contexte&) const override {
        // One button; the initials inside are not read on their own.
        return Semantique::bouton(nom + " : verrouiller ou se déconnecter",
                                  tape(cree<Avatar>(format::initiales(nom), 44, jetons::t16), surTape), surTape);
    }
    // The same text as the semantic label, so both describe the button alike.
    std::optional<std::string> texteAffiche() const override {
        return nom + " : verrouiller ou se déconnecter";
    }
    std::string nom;
    std::function<void()> surTape;
};

// Who is signed in and what the device offers, from the watched state; none when no member is
// signed in or the device is not ready.
struct Situation {
    std::string nom;
    MenuMembre::Offre offre;
};

// Counts unread messages in the conversation list. Any std::exception while reading it gives 0.
int64_t aLireDe(const ValeurAsync<Json>& lecture) {
    try {
        return messagesALire(LectureJson::liste(lecture));
    } catch (const std::exception&) {
        return 0; // a malformed list counts no message
    }
}

std::optional<Situation> situation(Surveillant& s) {
    const Pret* pret = pretDe(s.surveiller(appliProvider));
    const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
    // With no ready device or no member there is no situation: the avatar then becomes an empty
    // box and the open menu becomes a zero-size box.
    if (!pret || !equipe.membre) return std::nullopt;
    Situation v;
    v.nom = equipe.membre->nom();
    MenuMembre::Offre& o = v.offre;
    o.role = equipe.membre->role();
    o.modules = s.surveiller(modulesProposesProvider);
    o.impression = s.surveiller(impressionProposeeProvider);
    o.patron = s.surveiller(espacePatronProposeProvider);
    // A configuration whose shop flag cannot be read counts as not a shop.
    try {
        o.boutique = pret->configuration.boutique();
    } catch (const std::exception&) {
        o.boutique = false;
    }
    // The conversations are read only while the messages entry is offered.
    if (MenuMembre::messagesProposes(o))
        o.aLire = aLireDe(s.surveiller(lectureProvider("/equipe/conversations")));
    return v;
}

class EtatMenuMembre : public StateDe<MenuMembre> {
public:
    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const auto v = situation(s);
            // A 44 × 44 box keeps the header's layout the same as when the avatar is shown.
            if (!v) return cree<BoiteTaillee>(44.0, 44.0);
            // One menu at a time, and the entry it opens, until that ends.
            return cree<Pastille>(v->nom, m_occupation.sur([this] { return ouvrir(); }));
        });
    }

private:
    // Bound to this state; the avatar's tap goes through it.
    Occupation m_occupation{*this};

    // The anchor of the menu: the avatar's bottom-right corner in the view.
    Decalage coin() {
        // Without a render object or before layout the anchor is the origin.
        RenduBoite* r = contexte().renduEnglobant();
        if (!r || !r->aUneTaille()) return {};
        // Maps the avatar's bottom-right corner into the root's coordinates.
        const QPointF p =
            r->transformationVers(nullptr).map(QPointF(r->taille().largeur, r->taille().hauteur));
        return {p.x(), p.y()};
    }

    QCoro::Task<> ouvrir() {
        // Everything the dispatch needs is read before the await: after it, this state may be gone
        // and only the guard tells.
        const Garde garde = this->garde();
        Contexte& ctx = contexte();
        Conteneur& conteneur = PorteeEtat::de(ctx);
        const Decalage c = coin();
        const double hauteur = DonneesMedia::de(ctx).taille.hauteur;
        // Copied so the screen's handler can still be called after the await without reading
        // element().
        const std::function<void()> onStock = element().onStock;
        // The menu follows the state while it is open (a new message, a change of rights).
        auto contenu = [](Contexte& ctx) -> PtrElement {
            Route* route = Route::de(ctx);
            return cree<Consommateur>([route](Contexte&, Surveillant& s) -> PtrElement {
                const auto v = situation(s);
                if (!v) return cree<BoiteTaillee>(0.0, 0.0);
                return menu(route, MenuMembre::entrees(v->offre), v->nom,
                            libelleRole(v->offre.role));
            });
        };
        LargeurMenu largeur;
        largeur.min = 220;
        // The bounds run from 220 left of the corner to the corner, and from 8 below it to the
        // screen's height. For example, a corner at (700, 60) on an 800-high screen gives 480 to
        // 700 across and 68 to 800 down.
        auto route = routeMenu(Rect::bords(c.dx - 220, c.dy + 8, c.dx, hauteur), largeur, contenu);
        std::optional<std::string> choix = co_await ouvrirRoute<std::string>(ctx, route);
        // A menu dismissed without a row gives nothing to do.
        if (!choix) co_return;
        const std::string& v = *choix;
        if (v == "verrouiller") {
            if (garde) conteneur.notifier(equipe::equipeProvider).verrouiller();
        } else if (v == "deconnecter") {
            if (!garde) co_return;
            auto& notifier = conteneur.notifier(equipe::equipeProvider);
            co_await notifier.deconnecter();
        } else if (v == "patron") {
            if (!garde) co_return;
            auto& notifier = conteneur.notifier(patronProvider);
            co_await notifier.ouvrir();
        } else if (v == "stock" && onStock) {
            if (garde) onStock(); // its owner went with the avatar otherwise
        } else if (garde) {
            // Any other value is passed with a fresh context, and only while this state is alive.
            co_await ouvrirModule(v, contexte());
        }
    }

    // The value is taken by copy into the coroutine frame. An unknown value opens nothing.
    static QCoro::Task<> ouvrirModule(std::string v, Contexte& ctx) {
        if (v == "stock")
            co_await ouvrirStock(ctx);
        else if (v == "pointage")
            co_await ouvrirPointage(ctx);
        else if (v == "reservations")
            co_await ouvrirReservations(ctx);
        else if (v == "messages")
            co_await ouvrirMessages(ctx);
        else if (v == "livraisons")
            co_await ouvrirLivraisons(ctx);
        else if (v == "reception")
            co_await ouvrirReception(ctx);
        else if (v == "imprimantes")
            co_await ouvrirImprimantes(ctx);
    }

    // A 52-high row with the name and role, then one 48-high row per entry. A null route leaves
    // the rows' taps inert.
    static PtrElement menu(Route* route, const std::vector<MenuMembre::Entree>& entrees,
                           const std::string& nom, const std::string& role) {
        Enfants lignes;
        lignes.push_back(boite(
            {.alignement = Alignement::centreGauche(),
             .remplissage = Marges{12, 8, 12, 8},
             .hauteur = 52,
             .enfant = colonne(
                 {texte(nom, {.style = jetons::texte(jetons::t14, {.graisse = 800}),
                              .lignesMax = 1,
                              .debordement = Debordement::ellipse}),
                  texte(role, {.style = jetons::texte(jetons::t12,
                                                      {.couleur = Couleurs::attenue, .graisse = 600})})},
                 0, AlignementTransversal::debut, AlignementPrincipal::centre, TailleAxePrincipal::min)}));
        for (const auto& e : entrees) {
            PtrElement ligne = boite(
                {.alignement = Alignement::centreGauche(),
                 .remplissage = Marges{12, 0, 12, 0},
                 .hauteur = 48,
                 .enfant = rangee({cree<Icone>(e.icone, 20, std::nullopt, Couleurs::encre),
                                   cree<BoiteTaillee>(12.0, std::nullopt),
                                   texte(e.libelle, {.style = jetons::texte(jetons::t16, {.graisse = 800})})},
                                  0, AlignementTransversal::centre, AlignementPrincipal::debut,
                                  TailleAxePrincipal::min)});
            // The key carries the entry's value, so rows stay matched to their entries when the
            // list changes.
            auto t = std::make_shared<DetecteurGestes>(ligne, Cle("menu-" + e.valeur));
            t->comportement = Comportement::opaque;
            t->surTape = [route, v = e.valeur] {
                if (route) route->fermer(std::any(v));
            };
            // The row is one button labelled with the entry's text and the same tap.
            lignes.push_back(Semantique::bouton(e.libelle, t, t->surTape));
        }
        DecorationBoite d;
        d.couleur = Couleurs::blanc.rgba();
        d.rayons = Rayons::tous(16);
        d.ombres = ombreXl;
        // LargeurIntrinseque sizes the menu to its widest row, within the route's bounds.
        return boite({.remplissage = Marges{0, 8, 0, 8},
                      .decoration = d,
                      .enfant = cree<kit::LargeurIntrinseque>(
                          colonne(std::move(lignes), 0, AlignementTransversal::etirer,
                                  AlignementPrincipal::debut, TailleAxePrincipal::min))});
    }
};

} // namespace

std::unique_ptr<State> MenuMembre::creerEtat() const {
    return std::make_unique<EtatMenuMembre>();
}

// The same condition as the messages entry in entrees, so conversations are watched only when that
// entry can appear.
bool MenuMembre::messagesProposes(const Offre& o) {
    return o.modules && lecture::parmi(o.role, {"serveur", "caissier", "gerant", "patron"}) && !o.boutique;
}

// Worked case: a "caissier" with modules and printing, outside shop mode and without owner space,
// gets pointage, réservations, messages, livraisons, livraison reçue, stock and imprimantes, then
// lock and sign out. Any offer ends with lock and sign out.
std::vector<MenuMembre::Entree> MenuMembre::entrees(const Offre& o) {
    const bool service = lecture::parmi(o.role, {"serveur", "caissier", "gerant", "patron"});
    const bool caisse = lecture::parmi(o.role, {"caissier", "gerant", "patron"});
    const bool chef = lecture::parmi(o.role, {"gerant", "patron"});
    std::vector<Entree> v;
    if (o.modules) v.push_back({"pointage", "Pointage", icones::horloge});
    if (o.modules && service && !o.boutique) {
        v.push_back({"reservations", "Réservations", icones::calendrier});
        // For example aLire = 3 gives "Messages (3 à lire)", and 0 gives plain "Messages".
        v.push_back({"messages",
                     o.aLire >= 1 ? "Messages (" + std::to_string(o.aLire) + " à lire)" : "Messages",
                     icones::bulle});
    }
    if (o.modules && service) v.push_back({"livraisons", "Livraisons", icones::camion});
    if (o.modules && caisse) v.push_back({"reception", "Livraison reçue", icones::colis});
    // Stock is offered to cash roles even without modules.
    if (caisse) v.push_back({"stock", "Stock", icones::caisses});
    if (o.impression && caisse) v.push_back({"imprimantes", "Imprimantes", icones::imprimante});
    if (o.patron && chef) v.push_back({"patron", "Espace patron", icones::graphique});
    v.push_back({"verrouiller", "Verrouiller l’écran", icones::cadenas});
    v.push_back({"deconnecter", "Se déconnecter", icones::sortie});
    return v;
}

