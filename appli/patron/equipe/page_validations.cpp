/*
 * The page reads the open establishment's pending requests and shows one card for each, with
 * Refuser and Valider buttons. A tap opens a sheet holding a Decision, whose state takes a 4-digit
 * code and posts the decision with it. The card state waits for the sheet's boolean outcome and
 * reads the list again only when that outcome is true and the state container still exists. While
 * a sheet is open or a post runs, each state's Occupation leaves the button actions empty. Read
 * errors offer a retry that invalidates the same read.
 */
#include "patron/equipe/page_validations.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/libelles.h"
#include "noyau/textes.h"
#include "patron/ecriture_patron.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/etat/conteneur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QString>

using namespace moteur;
namespace P = CouleursPatron;
using patron::espace;
using patron::pile;

namespace {

// ---- The decision sheet ------------------------------------------------------------------------

class Decision : public ElementAvecEtat {
public:
    // Both identifiers go through chemins::segment before they enter the path. valider chooses
    // between approving and refusing, and it also sets the sheet's button label and variant.
    Decision(std::string etablissement, std::string demande, bool valider, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), demande(std::move(demande)),
          valider(valider) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    std::string demande;
    bool valider;
};

// The state owns the code field's controller, so the controller lives exactly as long as this
// state.
class EtatDecision : public StateDe<Decision> {
public:
    ControleurTexte code;
    // its request runs as a plain task: its outcome is told even once the sheet is gone
    Occupation occupation{*this};

    void initialiser() override {
        // The empty modifier forces a rebuild on every keystroke, so pret() is evaluated again and
        // the button gains its action once the fourth character is typed.
        code.ecouter([this] { modifier([] {}); });
    }

    // Length is counted in UTF-16 units, not std::string bytes, so a multibyte character counts
    // once rather than once per byte.
    bool codeSaisi() const { return QString::fromStdString(code.texte()).size() == 4; }
    // The button is active only when no send is running and exactly 4 characters are in the field.
    bool pret() const { return !occupation.active() && codeSaisi(); }

    // The field's onValide calls this method directly, without pret() or the Occupation wrapper,
    // which is why the length is checked again here.
    QCoro::Task<> envoyer() {
        if (!codeSaisi()) co_return;
        const Decision& e = element();
        // Establishment "e1" and request "d7" give "/patron/" + segment("e1") + "/validations/" +
        // segment("d7").
        const std::string chemin =
            "/patron/" + chemins::segment(e.etablissement) + "/validations/" + chemins::segment(e.demande);
        // The code goes in the body as "pin", next to "decision", which is either "valider" or
        // "refuser".
        const Json corps{{"decision", e.valider ? "valider" : "refuser"}, {"pin", code.texte()}};
        // The guard is taken before the await, so afterwards g tells whether this state still
        // exists.
        const Garde g = garde();
        EcriturePatron ecriture{.chemin = chemin,
                                .corps = corps,
                                .succes = std::string(e.valider ? "Validé : le restaurant est prévenu."
                                                                : "Refusé : le restaurant est prévenu.")};
        // If the write is not sent and the state still exists, the typed code is cleared, so the
        // owner has to type it again before retrying.
        const bool envoye = co_await ecrireEtFermer(*this, std::move(ecriture));
        if (!envoye && g) code.vider();
    }

    PtrElement construire(Contexte&) override {
        const bool valider = element().valider;
        std::function<void()> tap;
        // tap stays empty, and the button does nothing, until pret() holds.
        if (pret()) tap = occupation.sur([this] { return envoyer(); });
        return pile({cree<Aligner>(Alignement::centreGauche(),
                                   cree<BoiteContrainte>(Contraintes{.maxLargeur = 160},
                                                         cree<Champ>(ChampsChamp{.libelle = "Votre code à 4 chiffres",
                                                                                 .controleur = &code,
                                                                                 .aide = "4 chiffres",
                                                                                 .longueurMax = 4,
                                                                                 .masque = true,
                                                                                 .autofocus = true,
                                                                                 .chiffres = true,
                                                                                 .onValide = [this](const std::string&) { envoyer(); }},
                                                                     Cle("code-patron"))),
                                   1.0),
                     espace(0, 16),
                     cree<Bouton>(ChampsBouton{.libelle = valider ? "Valider" : "Refuser",
                                               .variante = valider ? Variante::principal : Variante::danger,
                                               .pleineLargeur = true,
                                               .onTap = tap},
                                  Cle("envoyer-decision"))});
    }
};

std::unique_ptr<State> Decision::creerEtat() const {
    return std::make_unique<EtatDecision>();
}

// ---- The page --------------------------------------------------------------------------------

class CorpsValidations : public ElementAvecEtat {
public:
    // The read key travels with the list, so a decision re-reads exactly the list that the cards
    // were built from.
    CorpsValidations(std::string etablissement, CleLecture lecture, Json liste, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), cleLecture(std::move(lecture)),
          liste(std::move(liste)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    CleLecture cleLecture;
    Json liste;
};

class EtatCorpsValidations : public StateDe<CorpsValidations> {
public:
    Occupation occupation{*this};

    // Opens the decision sheet for one request, waits for its boolean result, then refreshes the
    // list.
    void decider(Json demande, bool valider) {
        occupation.lancer([this, demande, valider]() -> moteur::TacheLiee {
            // The establishment, the key and the id are copied into locals before the await, so
            // the code after it never calls element() again.
            const std::string etab = element().etablissement;
            const CleLecture cle = element().cleLecture;
            const std::string id = lecture::texte(demande, "id");
            // The container has its own guard. The re-read therefore depends only on the container
            // surviving, not on this card's state.
            Conteneur* conteneur = &PorteeEtat::de(contexte());
            const Garde conteneurVivant = conteneur->garde();
            // The sheet content captures copies of the identifiers and creates a fresh Decision
            // each time it is built.
            patron::ContenuFeuille contenu = [etab, id, valider](Contexte&) -> PtrElement {
                return cree<Decision>(etab, id, valider);
            };
            std::string titre = valider ? "Valider avec votre code" : "Refuser avec votre code";
            // The request's "resume" becomes the sheet's description under its title.
            std::optional<std::string> description = lecture::texte(demande, "resume");
            auto tache = patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre), std::move(description));
            const auto fait = co_await std::move(tache);
            // An empty or false result, such as a sheet that was dismissed, triggers no re-read.
            if (fait && *fait && conteneurVivant) relirePatron(*conteneur, cle);
        });
    }

    // Name "Awa" with a role gives "Awa (<role label>) · <time since cree_le>". An empty role
    // still leaves the brackets, as "Awa () · …".
    PtrElement carte(const Json& d) {
        const std::string id = lecture::texte(d, "id");
        const Json& demandeur = lecture::objet(d, "demandeur");
        const std::string role = lecture::texte(demandeur, "role");
        const std::string qui = lecture::texte(demandeur, "nom_affiche") + " (" + (role.empty() ? "" : libelleRole(role)) +
                                ") · " + format::ilYa(lecture::texte(d, "cree_le"));
        Enfants blocs{texte(qui, {.style = jetons::texteEn(jetons::t(13, 18), P::attenue, 800)}), espace(0, 4),
                      texte(lecture::texte(d, "resume"), {.style = jetons::texteEn(jetons::t(20, 28), P::encre, 800)})};
        // The amount line appears only when "montant" reads as an integer; it is keyed by the
        // request id.
        if (const auto montant = lecture::entier(d, "montant")) {
            blocs.push_back(espace(0, 4));
            blocs.push_back(texte(format::montant(*montant),
                                  {.style = jetons::texte(jetons::t(24, 32), {.couleur = P::encre, .titre = true})},
                                  Cle("montant:" + id)));
        }
        std::function<void()> refuser, valider;
        // While a sheet is open or a post runs, both actions stay empty, so no second sheet can be
        // opened.
        if (!occupation.active()) {
            refuser = [this, d] { decider(d, false); };
            valider = [this, d] { decider(d, true); };
        }
        blocs.push_back(espace(0, 12));
        // The two buttons take equal widths through Etendu and sit 8 apart.
        blocs.push_back(rangee({cree<Etendu>(cree<Bouton>(ChampsBouton{.libelle = "Refuser",
                                                                       .variante = Variante::danger,
                                                                       .pleineLargeur = true,
                                                                       .onTap = refuser},
                                                          Cle("refuser:" + id))),
                                cree<Etendu>(cree<Bouton>(
                                    ChampsBouton{.libelle = "Valider", .pleineLargeur = true, .onTap = valider},
                                    Cle("valider:" + id)))},
                               8));
        // Each card is keyed by its request id, so after a re-read every card keeps its own
        // identity.
        return cree<patron::CartePatron>(patron::ChampsCartePatron{.contenu = pile(std::move(blocs))},
                                         Cle("demande:" + id));
    }

    PtrElement construire(Contexte&) override {
        Enfants blocs{cree<patron::EntetePatron>(patron::ChampsEntetePatron{
            .titre = "Validations à distance",
            .sousTitre = "Quand il n’y a pas de gérant sur place, l’équipe vous demande votre accord."})};
        // When the list has no objects, the empty notice is shown and no stack of cards is added.
        const auto demandes = lecture::objets(element().liste);
        if (demandes.empty())
            blocs.push_back(cree<patron::VidePatron>("Rien à valider", "Les demandes de votre équipe apparaîtront ici."));
        Enfants cartes;
        for (const Json& d : demandes) cartes.push_back(carte(d));
        if (!cartes.empty()) blocs.push_back(pile(std::move(cartes), 12));
        return pile(std::move(blocs));
    }
};

std::unique_ptr<State> CorpsValidations::creerEtat() const {
    return std::make_unique<EtatCorpsValidations>();
}

// Returns the server's message when the error is an ErreurApi with a non-empty message. In every
// other case, including when there is no error at all, it returns the connection text.
std::string messageLecture(const ValeurAsync<Json>& lecture) {
    try {
        if (lecture.erreur()) std::rethrow_exception(lecture.erreur());
    } catch (const ErreurApi& e) {
        if (!e.message.empty()) return e.message;
    } catch (...) {
    }
    return textes::connexionImpossible;
}

} // namespace

PtrElement PageValidations::construire(Contexte&) const {
    return cree<Consommateur>([](Contexte& ctx, Surveillant& s) -> PtrElement {
        const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
        // When no establishment is open, a zero-size box is drawn.
        if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
        // The body receives this same key, so its decisions refresh exactly this read.
        const CleLecture cle{cheminPatron(*ouvert, "/validations"), 10};
        const ValeurAsync<Json>& lecture = s.surveiller(lecturePatronProvider(cle));
        const Json* liste = lecture.donnee();
        // An array is shown as soon as it is present, even if the read also carries an error.
        if (liste && liste->is_array()) return cree<CorpsValidations>(ouvert->choisi, cle, *liste);
        // Data that is not an array counts as a failure. Without an error it shows the
        // unknown-error text; otherwise it shows the error's own message.
        if (lecture.estErreur() || (liste && !liste->is_array())) {
            Conteneur* conteneur = &PorteeEtat::de(ctx);
            return cree<patron::ErreurPatron>(liste && !lecture.estErreur() ? textes::erreurInconnue
                                                                            : messageLecture(lecture),
                                              [conteneur, cle] { conteneur->invalider(lecturePatronProvider(cle)); });
        }
        // With no data and no error yet, the loading view is shown.
        return cree<patron::ChargementPatron>();
    });
}
