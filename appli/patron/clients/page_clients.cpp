/*
 * Builds the owner's customer page and each customer's detail sheet from what the server sends.
 * The page state watches the owner session, derives the list path from it and lets selonLecture
 * fetch the list. clientsLus keeps that reading alive and builds one RechercheClients over its
 * customers per reading, so each keystroke only recomputes the matching indices. A tapped row
 * opens a FicheClient sheet through ouvrirFeuille; the sheet reads its own path and lays out
 * figures, favourite dishes and recent purchases. While an Occupation is active, the buttons that
 * would start another action get no action.
 */
#include "patron/clients/page_clients.h"
#include "patron/clients/recherche_clients.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "etat/plateforme.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/liens.h"
#include "noyau/textes.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/commun.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/liens.h"
#include "moteur/plateforme/services.h"
#include "moteur/saisie/controleur.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

using namespace moteur;
namespace P = CouleursPatron;

// The match runs on the trimmed text with every space removed, so "+229 01 23 45 67 89" and
// "+2290123456789" both qualify. For "+2290123456789" the capture is "0123456789" and the loop
// adds " 01", " 23", " 45", " 67" and " 89". Text that fails the match comes back trimmed, with
// its inner spaces kept.
std::string telephoneLisible(const std::string& texte) {
    const QString t = QString::fromStdString(texte).trimmed();
    // Static, so the pattern is compiled once and shared by every call.
    static const QRegularExpression motif(QStringLiteral("^\\+229(\\d{10})$"));
    const auto m = motif.match(QString(t).remove(QLatin1Char(' ')));
    if (!m.hasMatch()) return t.toStdString();
    const QString chiffres = m.captured(1);
    QString sortie = QStringLiteral("+229");
    for (int i = 0; i < 10; i += 2) sortie += QLatin1Char(' ') + chiffres.mid(i, 2);
    return sortie.toStdString();
}

namespace {

// The label of a customer: the "nom" field, or the readable phone when the name is empty, so a
// customer without a name still shows something.
std::string nomDe(const Json& c) {
    const std::string nom = lecture::texte(c, "nom");
    return nom.empty() ? telephoneLisible(lecture::texte(c, "telephone")) : nom;
}

// Examples: 0 gives the no-purchase sentence, 1 gives "1 visite", 2 gives "2 visites".
std::string visites(int64_t n) {
    if (n == 0) return "Pas encore d’achat suivi";
    return std::to_string(n) + " visite" + (n >= 2 ? "s" : "");
}

// The customers of one reading, held with it, and their search.
struct ClientsLus {
    // Owns the Json that every reference in clients points into, so those references stay valid
    // only while this pointer holds the reading.
    std::shared_ptr<const Json> lecture;
    std::vector<std::reference_wrapper<const Json>> clients;
    // Optional because it is built after clients is filled, over that same vector.
    std::optional<RechercheClients> recherche;
};

// The "Habitué" badge needs more than two visits, which matches the page's "3 visites ou plus"
// figure. The loyalty badge needs a JSON true, not just a present member. The debt badge needs
// doit above zero. The total spent is shown only once there is at least one visit.
PtrElement ligneClient(const Json& c, std::function<void()> ouvrir) {
    const int64_t n = lecture::entier(c, "visites").value_or(0);
    const int64_t doit = lecture::entier(c, "doit").value_or(0);
    const Json* fidelite = lecture::membre(c, "fidelite");
    Enfants tete{texte(nomDe(c), {.style = jetons::texteEn(jetons::t16, P::encre, 800)})};
    if (n > 2) tete.push_back(cree<patron::BadgePatron>("Habitué", patron::TonBadge::vert));
    if (fidelite && fidelite->is_boolean() && fidelite->get<bool>())
        tete.push_back(cree<patron::BadgePatron>("Zimo Fidélité", patron::TonBadge::bleu));
    if (doit > 0) tete.push_back(cree<patron::BadgePatron>("Doit " + format::montant(doit), patron::TonBadge::attente));
    const std::string seconde =
        n != 0 ? visites(n) + " · dernière " + format::ilYa(lecture::texte(c, "derniere_visite")) : "Pas encore d’achat suivi";
    Enfants rang{cree<Etendu>(patron::pile({cree<RangeeRepliee>(8, std::move(tete)), patron::espace(0, 4),
                                            texte(seconde, {.style = jetons::texteEn(jetons::t14, P::attenue)})}))};
    if (n > 0) {
        rang.push_back(patron::espace(12, 0));
        rang.push_back(texte(format::montant(lecture::entier(c, "depense")),
                             {.style = jetons::texte(jetons::t(18, 26), {.couleur = P::encre, .titre = true})}));
    }
    PtrElement corps = cree<Rembourrage>(Marges::symetriques(0, 10), rangee(std::move(rang), 0, AlignementTransversal::centre));
    // The customer's label doubles as the accessible name, and tapping anywhere on the padded row
    // calls ouvrir.
    return Semantique::bouton(nomDe(c), tape(corps, ouvrir), ouvrir);
}

// ---- Customer sheet --------------------------------------------------------------------------

class FicheClient : public ElementAvecEtat {
public:
    FicheClient(std::string chemin, Cle cle = {}) : ElementAvecEtat(std::move(cle)), chemin(std::move(chemin)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string chemin;
};

class EtatFicheClient : public StateDe<FicheClient> {
public:
    Occupation occupation{*this};

    // The WhatsApp link opens through the platform link service. The annonces and services are
    // taken from the context before the co_await. An error toast is shown when the service is
    // missing, when ouvrir answers false, or when it throws.
    void ecrire(std::string telephone) {
        occupation.lancer([this, telephone]() -> moteur::TacheLiee {
            const Annonces annonces = annoncesDe(contexte());
            const auto services = PorteeEtat::de(contexte()).lire(plateformeProvider);
            const QUrl lien(QString::fromStdString(lienWhatsApp(telephone)));
            bool ouvert = false;
            try {
                if (services && services->liens) ouvert = co_await services->liens->ouvrir(lien);
            } catch (...) {
                ouvert = false;
            }
            if (!ouvert) annonces.erreur(textes::whatsappIndisponible);
        });
    }

    // "visite" stays singular below two, so for 0 and 1. The average basket shows a dash when
    // there is no visit, because the server's value would mean nothing then.
    PtrElement detail(const Json& d) {
        const int64_t n = lecture::entier(d, "visites").value_or(0);
        const int64_t doit = lecture::entier(d, "doit").value_or(0);
        Enfants blocs{cree<Grille>(
            3, 8,
            Enfants{cree<patron::Chiffre>(std::to_string(n), n < 2 ? "visite" : "visites"),
                    cree<patron::Chiffre>(format::montant(lecture::entier(d, "depense")), "dépensé en tout"),
                    cree<patron::Chiffre>(n != 0 ? format::montant(lecture::entier(d, "panier_moyen")) : "\u2013",
                                          "par visite")},
            false, Cle("client:chiffres"))};
        if (doit > 0)
            blocs.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{
                .texte = "Doit " + format::montant(doit) + " sur son ardoise.", .ton = patron::TonAlerte::attente}));
        // One bar per dish; its length and its label both come from the quantity, and a missing
        // quantity counts as 0.
        std::vector<suivi::LigneBarre> barres;
        for (const Json& p : lecture::objets(d, "plats")) {
            const int64_t q = lecture::entier(p, "quantite").value_or(0);
            barres.push_back({lecture::texte(p, "nom"), q, std::to_string(q)});
        }
        if (!barres.empty())
            blocs.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{.titre = "Ce qu’il prend le plus", .contenu = cree<BarresVentes>(barres, P::bleu)},
                Cle("client:plats")));
        Enfants achats;
        for (const Json& a : lecture::objets(d, "achats")) {
            Enfants gauche{texte(lecture::texte(a, "libelle") + " · " + format::date(lecture::texte(a, "le")),
                                 {.style = jetons::texteEn(jetons::t14, P::encre, 800)})};
            std::string plats;
            // Dishes are joined as "2 × riz, 1 × jus". The separator is added only after the first
            // dish.
            for (const Json& p : lecture::objets(a, "plats"))
                plats += (plats.empty() ? "" : ", ") + std::to_string(lecture::entier(p, "quantite").value_or(0)) +
                         " × " + lecture::texte(p, "nom");
            if (!plats.empty()) gauche.push_back(texte(plats, {.style = jetons::texteEn(jetons::t14, P::attenue)}));
            achats.push_back(rangee({cree<Etendu>(patron::pile(std::move(gauche))), patron::espace(12, 0),
                                     texte(format::montant(lecture::entier(a, "montant")),
                                           {.style = jetons::texteEn(jetons::t14, P::encre, 800)})},
                                    0, AlignementTransversal::debut));
        }
        // With no purchase the card explains when purchases will appear, instead of showing an
        // empty list.
        blocs.push_back(cree<patron::CartePatron>(
            patron::ChampsCartePatron{
                .titre = "Derniers achats",
                .contenu = achats.empty() ? PtrElement(texte("Aucun achat suivi pour l’instant. Ils apparaîtront dès son "
                                                             "prochain passage avec son numéro.",
                                                             {.style = jetons::texteEn(jetons::t14, P::attenue)}))
                                          : PtrElement(cree<patron::ListeSeparee>(std::move(achats)))},
            Cle("client:achats")));
        // The button is added only for a non-empty phone, and it loses its action while a message
        // is being opened.
        if (const std::string tel = lecture::texte(d, "telephone"); !tel.empty())
            blocs.push_back(cree<Bouton>(ChampsBouton{.libelle = "Lui écrire sur WhatsApp",
                                                      .variante = Variante::bleu,
                                                      .pleineLargeur = true,
                                                      .onTap = occupation.active() ? std::function<void()>()
                                                                                   : [this, tel] { ecrire(tel); }},
                                         Cle("client:whatsapp")));
        return patron::pile(std::move(blocs), 12);
    }

    PtrElement construire(Contexte&) override {
        return controle::selonLecture({element().chemin, 0}, [this](const Json& d) { return detail(d); });
    }
};

std::unique_ptr<State> FicheClient::creerEtat() const {
    return std::make_unique<EtatFicheClient>();
}

// ---- The page --------------------------------------------------------------------------------

class EtatClients : public StateDe<PageClients> {
public:
    ControleurTexte recherche;
    Occupation occupation{*this};
    std::shared_ptr<ClientsLus> lus;

    // Cached on the address of the reading. The same Json object reuses the built search; a new
    // reading rebuilds everything. tenirLecture keeps the reading in the state container, so the
    // references in clients outlive this build.
    ClientsLus& clientsLus(const Json& v, const std::string& base) {
        if (lus && lus->lecture.get() == &v) return *lus;
        lus = std::make_shared<ClientsLus>();
        lus->lecture = tenirLecture(PorteeEtat::de(contexte()), CleLecture{base, 0}, v);
        lus->clients = lecture::objets(*lus->lecture, "clients");
        lus->recherche.emplace(lus->clients);
        return *lus;
    }

    // The sheet's description repeats the phone only when the title is a name; otherwise the title
    // already is the phone. The task runs in the occupation until the sheet closes.
    void ouvrir(const Json& c, std::string chemin) {
        const std::string titre = nomDe(c);
        std::optional<std::string> description;
        if (!lecture::texte(c, "nom").empty()) description = telephoneLisible(lecture::texte(c, "telephone"));
        occupation.lancer([this, titre, description, chemin]() -> moteur::TacheLiee {
            auto tache = patron::ouvrirFeuille<bool>(
                contexte(), [chemin](Contexte&) { return cree<FicheClient>(chemin); }, titre, description);
            co_await std::move(tache);
        });
    }

    // Wide screens get three columns of figures, narrow screens two. Each change in the search
    // field calls modifier, which rebuilds the page with new matches.
    PtrElement corps(const Json& v, const std::string& base, bool large) {
        ClientsLus& lu = clientsLus(v, base);
        if (lu.clients.empty())
            return cree<patron::VidePatron>("Aucun client reconnu pour l’instant",
                                            "Dès qu’un client donne son numéro (commande à emporter, points Zimo "
                                            "Fidélité, reçu) ou a une ardoise, ses achats apparaissent ici.");
        const Json& resume = lecture::objet(v, "resume");
        const auto nombre = [&](const char* cle) { return std::to_string(lecture::entier(resume, cle).value_or(0)); };
        Enfants blocs{cree<Grille>(large ? 3 : 2, 8,
                                   Enfants{cree<patron::Chiffre>(nombre("clients"), "Clients reconnus"),
                                           cree<patron::Chiffre>(nombre("revenus_30_jours"), "Venus ces 30 derniers jours"),
                                           cree<patron::Chiffre>(nombre("habitues"), "Habitués (3 visites ou plus)")},
                                   false, Cle("clients:chiffres")),
                      cree<Champ>(ChampsChamp{.libelle = "Chercher un nom ou un numéro",
                                              .controleur = &recherche,
                                              .style = jetons::texte(jetons::t16, {.couleur = P::encre}),
                                              .onChange = [this](const std::string&) { modifier(); }},
                                  Cle("clients:chercher"))};
        // Only the rows that show are made, from the customers that match.
        auto indices = std::make_shared<const std::vector<int>>(lu.recherche->correspondants(recherche.texte()));
        // Captures copies of lus and indices, so the list can build rows lazily from this snapshot
        // even after a later reading replaces the member. Row i shows the client at (*indices)[i].
        // The client is copied into the tap callback so it outlives the reading.
        auto ligne = [this, lus = lus, indices, base](int i) -> PtrElement {
            const Json& c = lus->clients[size_t((*indices)[size_t(i)])];
            const std::string chemin = base + "/" + chemins::segment(lecture::texte(c, "id"));
            return cree<BoiteTaillee>(std::nullopt, std::nullopt,
                                      ligneClient(c, [this, client = Json(c), chemin] { ouvrir(client, chemin); }),
                                      Cle("client:" + lecture::texte(c, "id")));
        };
        // An empty search result gets its own message. An empty customer list has already returned
        // above.
        if (indices->empty())
            blocs.push_back(cree<patron::VidePatron>("Aucun client à ce nom ou à ce numéro"));
        else
            blocs.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{.contenu = cree<patron::ListeSeparee>(int(indices->size()), std::move(ligne))},
                Cle("clients:liste")));
        blocs.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{
            .texte = "Un client qui ne laisse pas de numéro reste anonyme : ses achats comptent dans vos rapports, pas ici.",
            .ton = patron::TonAlerte::info}));
        return patron::pile(std::move(blocs), 12);
    }

    // Until the owner session is open, a zero-size box stands in for the page. The list path is
    // built from the open session.
    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            const std::string base = cheminPatron(*ouvert, "/clients");
            const bool large = patron::ecranLarge(ctx);
            return patron::pile(
                {cree<patron::EntetePatron>(patron::ChampsEntetePatron{
                     .titre = "Clients",
                     .sousTitre = "Ceux qui vous ont laissé leur numéro : commande à emporter, points Zimo Fidélité, "
                                  "reçu, ardoise. Rien à saisir, l’historique se remplit tout seul."}),
                 controle::selonLecture({base, 0}, [this, base, large](const Json& v) { return corps(v, base, large); })});
        });
    }
};

} // namespace

std::unique_ptr<State> PageClients::creerEtat() const {
    return std::make_unique<EtatClients>();
}
