/*
 * Runs the promo-code dialog: the customer's code is typed, checked against the server, shown with
 * its reduction, then sent as a "ligne.remise" discount. The entry state keeps the checked code in
 * `verifie` and clears it on any edit, so only a code checked as it now stands can be applied.
 * `occupe` stops both requests from overlapping. `remise` and `action` are fixed for the dialog's
 * life, so a retry repeats the same discount. CodePromoCaisse shows the opening button only when
 * the modules are offered and the app is ready, and `ouvrirCodePromo` targets the table session
 * before the order.
 */
#include "ecrans/caisse/code_promo.h"

#include "ecrans/commun/motif.h"
#include "ecrans/commun/agir.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/modules/modules.h"
#include "etat/appli_notifier.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/messages_refus.h"
#include "noyau/operations.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

using namespace moteur;

namespace {

const QColor vertCodePromo = Couleurs::vert;

// A verified code holds a type and an integer value; anything else is no code.
bool codeLisible(const Json& code) {
    return code.is_object() && code.contains("type") && code["type"].is_string() && code.contains("valeur") &&
           code["valeur"].is_number_integer();
}

// The dialog's content; `cible` holds a single key, and that key is copied into the discount
// request as it stands.
class Saisie : public ElementAvecEtat {
public:
    explicit Saisie(Json cible) : cible(std::move(cible)) {}
    std::unique_ptr<State> creerEtat() const override;
    Json cible; // {"session": id} or {"commande": id}
};

class EtatSaisie : public StateDe<Saisie> {
public:
    ControleurTexte champ;
    // The server's answer for the code as it is typed now; when it is empty, the check button
    // shows instead of the apply block.
    std::optional<Json> verifie;
    // True while a check or an apply is running; both buttons then get an empty onTap and both
    // coroutines return at once.
    bool occupe = false;
    // The discount this dialog applies, named once: a second tap after a lost answer sends the same.
    const std::string remise = uuid7();
    // Created once per dialog, like `remise`, so every attempt from this dialog carries the same
    // action.
    const std::string action = Operations::nouvelleAction();

    // Compares and sends the normalized form, so " bienvenue " and "BIENVENUE" are the same code.
    std::string texteSaisi() const { return code_promo::normaliser(champ.texte()); }

    PtrElement construire(Contexte&) override {
        Enfants e;
        e.push_back(cree<Champ>(ChampsChamp{.libelle = "Code",
                                            .controleur = &champ,
                                            .indication = "BIENVENUE",
                                            .autofocus = true,
                                            .onChange =
                                                [g = garde(), this](const std::string&) {
                                                    // Any edit drops the checked code, which puts the
                                                    // check button back; the guard keeps the callback
                                                    // off a disposed state.
                                                    if (g && verifie) modifier([&] { verifie.reset(); });
                                                },
                                            .onValide =
                                                [g = garde(), this](const std::string&) {
                                                    if (g) lancer(verifier());
                                                }},
                                Cle("code-promo")));
        e.push_back(espaceVertical(16));
        if (!verifie) {
            e.push_back(cree<Bouton>(ChampsBouton{.libelle = "Vérifier le code",
                                                  .variante = Variante::bleu,
                                                  .pleineLargeur = true,
                                                  .onTap = occupe ? std::function<void()>()
                                                                  : [g = garde(), this] {
                                                                        if (g) lancer(verifier());
                                                                    }},
                                     Cle("verifier-code")));
        } else {
            // For a checked {"code":"ETE","type":"pourcentage","valeur":10}, the line reads "ETE :
            // −10 %".
            Enfants bloc{texte(lecture::texte(*verifie, "code") + " : " + reductionCode(*verifie),
                               {.style = jetons::texte(jetons::t18, {.couleur = vertCodePromo, .graisse = 800})})};
            const std::string note = lecture::texte(*verifie, "note");
            if (!note.empty()) bloc.push_back(texte(note, {.style = jetons::texte(jetons::t14, {.couleur = vertCodePromo})}));
            e.push_back(boite({.remplissage = Marges::toutes(12),
                               .decoration = DecorationBoite{.couleur = Couleur(Couleurs::fondVert.rgba()), .rayons = Rayons::tous(12)},
                               .enfant = colonne(std::move(bloc), 0, AlignementTransversal::debut)}));
            e.push_back(espaceVertical(16));
            e.push_back(cree<Bouton>(ChampsBouton{.libelle = "Appliquer la réduction",
                                                  .variante = Variante::principal,
                                                  .taille = TailleBouton::grand,
                                                  .pleineLargeur = true,
                                                  .onTap = occupe ? std::function<void()>()
                                                                  : [g = garde(), this] {
                                                                        if (g) lancer(appliquer());
                                                                    }},
                                     Cle("appliquer-code")));
        }
        return colonne(std::move(e), 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                       TailleAxePrincipal::min);
    }

    QCoro::Task<> verifier() {
        const Annonces annonces = annoncesDe(contexte());
        // The local format check runs before any network call, so a code like "AB" never reaches
        // the server.
        if (occupe) co_return;
        const std::string code = texteSaisi();
        if (!code_promo::valide(code)) {
            annonces.erreur("Un code promo : 3 à 20 lettres ou chiffres.");
            co_return;
        }
        const Garde g = garde();
        modifier([&] { occupe = true; });
        auto api = PorteeEtat::de(contexte()).lire(apiProvider);
        std::optional<Json> reponse;
        try {
            // The code goes into the path through chemins::segment; a failed read leaves `reponse`
            // empty, so nothing below is changed.
            reponse = co_await api->lire("/equipe/codes-promo/" + chemins::segment(code));
        } catch (const ErreurApi& e) {
            // A status of 0 is treated as no network; any other failure shows the refusal message
            // built from the server's code and message.
            if (e.statut == 0)
                annonces.erreur("Pas de réseau : le code ne peut pas être vérifié pour l’instant.");
            else
                annonces.erreur(messages::messageRefus(e.code, e.message));
        }
        // Once the guard reports false after the wait, nothing of this state is touched.
        if (!g) co_return;
        // An answer for a code that is no longer the one typed is dropped.
        if (reponse && texteSaisi() == code) {
            if (codeLisible(*reponse)) {
                // Assigned outside `modifier`; the single `modifier` call below rebuilds with the
                // new code and with `occupe` cleared.
                verifie = std::move(*reponse);
            } else {
                annonces.erreur(messages::messageRefus("code_promo_invalide"));
            }
        }
        modifier([&] { occupe = false; });
    }

    QCoro::Task<> appliquer() {
        const Annonces annonces = annoncesDe(contexte());
        if (occupe || !verifie) co_return;
        const Garde g = garde();
        // A copy taken before the wait, so the request is built from the code as it was checked.
        const Json code = *verifie;
        modifier([&] { occupe = true; });
        // With cible {"session":"S1"} and code {"code":"ETE","type":"pourcentage","valeur":10},
        // the body is {remise, session:"S1", type:"pourcentage", valeur:10, motif:"Code promo
        // ETE", code_promo:"ETE"}.
        Json d{{"remise", remise}};
        for (const auto& [cle, valeur] : element().cible.items())
            d[cle] = valeur;
        d["type"] = code["type"];
        d["valeur"] = code["valeur"];
        d["motif"] = "Code promo " + lecture::texte(code, "code");
        d["code_promo"] = lecture::texte(code, "code");
        OptionsAgir options;
        options.titre = "Code promo " + lecture::texte(code, "code");
        options.sansValidateur = true;
        options.succes = "Code promo appliqué : " + reductionCode(code);
        options.action = action;
        std::optional<Resultat> r;
        try {
            r = co_await agir::agir(contexte(), PorteeEtat::de(contexte()), std::string("ligne.remise"), std::move(d),
                                    std::move(options));
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        if (!g) co_return;
        // The dialog closes with true unless the call threw or the operation came back refused; in
        // those cases `occupe` is reset, and another tap sends the same `remise` and `action`.
        if (r && r->resultat != IssueOperation::refusee) {
            fermerDialogue(contexte(), true);
            co_return;
        }
        modifier([&] { occupe = false; });
    }
};

std::unique_ptr<State> Saisie::creerEtat() const {
    return std::make_unique<EtatSaisie>();
}

} // namespace

QCoro::Task<> ouvrirCodePromo(Contexte& ctx, std::optional<std::string> session, std::string commande) {
    // A given session wins, and `commande` is then ignored.
    Json cible = session ? Json{{"session", *session}} : Json{{"commande", commande}};
    OptionsDialogue options;
    options.description = std::string("Tapez le code donné par le client.");
    ContenuDialogue contenu = [cible = std::move(cible)](Contexte&) -> PtrElement { return cree<Saisie>(cible); };
    // The dialog's bool result is not used; the task simply ends when the dialog closes.
    co_await ouvrirDialogue<bool>(ctx, std::move(contenu), std::string("Code promo"), std::move(options));
}

namespace code_promo {

std::string normaliser(const std::string& saisi) {
    std::string t = format::rogne(saisi);
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return t;
}

bool valide(const std::string& code) {
    // Counts bytes: "AB" fails with 2, and 21 characters fail; every byte must also be A–Z or 0–9.
    if (code.size() < 3 || code.size() > 20) return false;
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

} // namespace code_promo

std::string reductionCode(const Json& code) {
    // Codes that pass `codeLisible` always carry an integer `valeur`, so the optional is set for
    // them.
    const std::optional<int64_t> valeur = lecture::entier(code, "valeur");
    if (lecture::texte(code, "type") == "pourcentage")
        return "−" + (valeur ? std::to_string(*valeur) : std::string()) + " %";
    // Any type other than "pourcentage" is read as an amount and formatted by format::montant.
    return "−" + format::montant(valeur);
}

PtrElement CodePromoCaisse::construire(Contexte&) const {
    return cree<Consommateur>([session = session, commande = commande](Contexte&, Surveillant& s) -> PtrElement {
        // Both values are watched, so the button appears or disappears as they change; while
        // either is false, only a zero-size box is returned.
        const bool proposes = s.surveiller(modulesProposesProvider);
        const bool pret = pretDe(s.surveiller(appliProvider)) != nullptr;
        if (!proposes || !pret) return cree<BoiteTaillee>(0.0, 0.0);
        return colonne(Enfants{espaceVertical(8),
                               rangee(Enfants{cree<AvecOccupation>([session, commande](Contexte& ici, Occupation& occupation) {
                                   return cree<Bouton>(ChampsBouton{.libelle = "Le client a un code promo",
                                                                    .variante = Variante::discret,
                                                                    .hauteur = 44,
                                                                    .onTap = occupation.sur([&ici, session, commande] {
                                                                        return ouvrirCodePromo(ici, session, commande);
                                                                    })},
                                                       Cle("code-promo-caisse"));
                               })})},
                       0, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min);
    });
}
