/*
 * Runs the owner's loyalty page: its status, its 30-day activity, the steps to activate it, and
 * the activate, cut and link actions. Every action goes through agir, which writes to the venue's
 * "/fidelite" path, keeps an object answer as the status shown in place of the reading, then
 * reloads the owner session. When activation is refused with "commerce_existant", activerTache
 * opens the Liaison sheet. There the owner picks an existing business, receives a six-digit code
 * and links it, or asks for a new business, which reruns activation with forcer_nouveau. The tasks
 * check garde() tokens before touching their state after a co_await.
 */
#include "patron/clients/page_fidelite.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "etat/plateforme.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/icone.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/liens.h"
#include "moteur/plateforme/services.h"
#include "moteur/saisie/controleur.h"

#include <QUrl>

using namespace moteur;
namespace P = CouleursPatron;

namespace fidelite {

// With n = 1 the suffix is " (1 essai restant)", with n = 3 it is " (3 essais restants)". Without
// a count the message comes back unchanged.
std::string messageEssais(const std::string& message, std::optional<long long> n) {
    if (!n) return message;
    const std::string s = *n >= 2 ? "s" : "";
    return message + " (" + std::to_string(*n) + " essai" + s + " restant" + s + ")";
}

} // namespace fidelite

namespace {

// The loyalty service's web space, where the owner chooses the rewards.
const char* const kEspace = "https://espace.zimo.bj";
// Markup handed to Icone in the activation box.
const std::string kIconeCadeau =
    R"(<rect x="3" y="8" width="18" height="4" rx="1"/><path d="M12 8v13"/><path d="M19 12v7a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2v-7"/><path d="M7.5 8a2.5 2.5 0 0 1 0-5C11 3 12 8 12 8s1-5 4.5-5a2.5 2.5 0 0 1 0 5"/>)";

// Only the host of kEspace is shown, in the success toast and in the link's label.
std::string hoteEspace() {
    return QUrl(QString::fromUtf8(kEspace)).host().toStdString();
}

// The blue, bordered frame of the activation invitation.
PtrElement encadre(PtrElement enfant) {
    return boite({.remplissage = Marges::toutes(16),
                  .decoration = DecorationBoite{.couleur = P::fondBleu.rgba(),
                                                .bordure = Bordure::toutes(P::bleu.rgba(), 2),
                                                .rayons = Rayons::tous(14)},
                  .enfant = std::move(enfant)});
}

using EnvoiPageFidelite = std::function<QCoro::Task<Json>(Json)>;

// ---- The link sheet --------------------------------------------------------------------------

class Liaison : public ElementAvecEtat {
public:
    Liaison(std::vector<Json> commerces, EnvoiPageFidelite envoyer, std::function<void()> nouveau, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), commerces(std::move(commerces)), envoyer(std::move(envoyer)),
          nouveau(std::move(nouveau)) {}
    std::unique_ptr<State> creerEtat() const override;
    // The businesses taken from the refusal's details; each is read through its "id", "nom" and
    // "sites".
    std::vector<Json> commerces;
    // Sends one body to the loyalty path and returns the server's answer.
    EnvoiPageFidelite envoyer;
    // Called by the "create a new one" link; the caller closes the sheet from it.
    std::function<void()> nouveau;
};

class EtatLiaison : public StateDe<Liaison> {
public:
    // choisi is the selected business id and site the chosen point of sale. envoyeA is where the
    // code went; once it is set, the sheet shows the code step.
    std::string choisi, site, envoyeA;
    ControleurTexte code;
    Occupation occupation{*this};

    // Preselects the first business so a code can be asked for at once. With no business, choisi
    // stays empty and the request button has no action.
    void initialiser() override {
        if (!element().commerces.empty()) choisi = lecture::texte(element().commerces.front(), "id");
    }

    // The sites of the selected business, or an empty list when no business has that id.
    std::vector<Json> sites() const {
        for (const Json& c : element().commerces)
            if (lecture::texte(c, "id") == choisi) {
                std::vector<Json> s;
                for (const Json& x : lecture::objets(c, "sites")) s.push_back(x);
                return s;
            }
        return {};
    }

    // A plain task under the guard: a refusal is told even once the sheet is closed.
    QCoro::Task<> lier(bool relier) {
        // Two bodies: a link attempt that carries the typed code, or a request for a code.
        Json corps = relier ? Json{{"action", "relier"}, {"commerce", choisi}, {"code", code.texte()}}
                            : Json{{"action", "demander_code"}, {"commerce", choisi}};
        // The site is sent only with a link attempt, and only once one is chosen.
        if (relier && !site.empty()) corps["site"] = site;
        // The guard, the sender and the annonces are taken before the co_await, because the
        // element and its context may be gone when the answer comes.
        const Garde g = garde();
        const EnvoiPageFidelite envoyer = element().envoyer;
        const Annonces annonces = annoncesDe(contexte());
        try {
            const Json reponse = co_await envoyer(corps);
            // If the sheet has been closed, a success stops silently. A refusal still reaches the
            // catch below and is told.
            if (!g) co_return;
            if (relier) {
                // Closing the sheet with true is what activerTache reads as a link made.
                patron::fermerFeuille(contexte(), true);
                co_return;
            }
            // Falls back to naming the account's e-mail when the server gives no destination.
            // Setting envoyeA moves the sheet to the code step.
            std::string ou = lecture::texte(lecture::objet(reponse, "liaison"), "envoye_a");
            if (ou.empty()) ou = "l’e-mail de votre compte Zimo";
            annonces.succes("Code envoyé à " + ou + ".");
            modifier([&] { envoyeA = ou; });
        } catch (const ErreurApi& e) {
            // The remaining attempts come from the error details, when the server sends them.
            annonces.erreur(fidelite::messageEssais(e.message, lecture::entier(e.details, "essais_restants")));
        } catch (...) {
            annonces.erreur(textes::erreurInconnue);
        }
    }

    PtrElement construire(Contexte&) override {
        patron::Options commerces;
        for (const Json& c : element().commerces) commerces.emplace_back(lecture::texte(c, "id"), lecture::texte(c, "nom"));
        Enfants blocs{cree<patron::SelectionPatron>(
            patron::ChampsSelectionPatron{.libelle = "Votre commerce sur Zimo",
                                          .options = commerces,
                                          .valeur = choisi,
                                          .onChanged =
                                              [this](const std::string& v) {
                                                  // Changing business clears the site, the code and
                                                  // the destination, so a code asked for one business
                                                  // is not sent with another.
                                                  modifier([&] {
                                                      choisi = v;
                                                      site.clear();
                                                      code.vider();
                                                      envoyeA.clear();
                                                  });
                                              }},
            Cle("liaison:commerce"))};
        const std::vector<Json> s = sites();
        // The site choice appears only for several sites. Its first option has an empty id, so
        // site stays empty until one is picked.
        if (s.size() > 1) {
            patron::Options options{{"", "Choisir…"}};
            for (const Json& x : s) {
                std::string libelle = lecture::texte(x, "nom");
                const std::string quartier = lecture::texte(x, "quartier");
                // The label is "nom · quartier", or just the quartier when there is no name.
                if (!quartier.empty()) libelle += (libelle.empty() ? "" : " · ") + quartier;
                options.emplace_back(lecture::texte(x, "id"), libelle);
            }
            blocs.push_back(cree<patron::SelectionPatron>(
                patron::ChampsSelectionPatron{.libelle = "Point de vente",
                                              .options = options,
                                              .valeur = site,
                                              .onChanged = [this](const std::string& v) { modifier([&] { site = v; }); }},
                Cle("liaison:site")));
        }
        if (envoyeA.empty()) {
            blocs.push_back(cree<Bouton>(ChampsBouton{.libelle = "Recevoir le code par e-mail",
                                                      .pleineLargeur = true,
                                                      .onTap = !occupation.active() && !choisi.empty()
                                                                   ? occupation.sur([this] { return lier(false); })
                                                                   : std::function<void()>()},
                                         Cle("liaison:demander")));
        } else {
            // Ready means six characters (counted as a QString length) and, when there are several
            // sites, a chosen one. Example: with three sites and no site picked, the link button
            // has no action.
            const bool pret = !occupation.active() && QString::fromStdString(code.texte()).size() == 6 && (s.size() <= 1 || !site.empty());
            blocs.push_back(texte("Code envoyé à " + envoyeA + ", valable 15 minutes.", {.style = jetons::texteEn(jetons::t14, P::encre, 800)}));
            blocs.push_back(cree<Champ>(ChampsChamp{.libelle = "Code à 6 chiffres",
                                                    .controleur = &code,
                                                    .clavier = TypeClavier::nombre,
                                                    .longueurMax = 6,
                                                    .chiffres = true,
                                                    .onChange = [this](const std::string&) { modifier(); }},
                                        Cle("liaison:code")));
            blocs.push_back(cree<Bouton>(
                ChampsBouton{.libelle = "Relier ce commerce",
                             .pleineLargeur = true,
                             .onTap = pret ? occupation.sur([this] { return lier(true); }) : std::function<void()>()},
                Cle("liaison:relier")));
            // Asks again with the same business; the new answer overwrites envoyeA.
            blocs.push_back(cree<Centrer>(
                cree<patron::BoutonLien>(patron::ChampsBoutonLien{
                    .libelle = "Renvoyer un code",
                    .onTap = occupation.active() ? std::function<void()>() : occupation.sur([this] { return lier(false); })}),
                Cle("liaison:renvoyer")));
        }
        // Left active in both steps, so the owner can give up linking at any point.
        blocs.push_back(cree<Centrer>(cree<patron::BoutonLien>(patron::ChampsBoutonLien{
                                          .libelle = "C’est un autre commerce : en créer un nouveau",
                                          .onTap = occupation.active() ? std::function<void()>() : element().nouveau}),
                                      Cle("liaison:nouveau")));
        return patron::pile(std::move(blocs), 12);
    }
};

std::unique_ptr<State> Liaison::creerEtat() const {
    return std::make_unique<EtatLiaison>();
}

// ---- The page --------------------------------------------------------------------------------

class EtatFidelite : public StateDe<PageFidelite> {
public:
    // Its actions run as plain tasks under the guard: what they sent is told even once the page is left.
    Occupation occupation{*this};
    std::optional<Json> statut; // the last status an action answered

    // Sends an action; an object answer becomes the status shown, then the owner session is
    // loaded again. ErreurApi goes to the caller.
    QCoro::Task<Json> agir(std::string etablissement, Json corps) {
        // The container has its own guard, so the session reload still happens after the page is
        // gone, as long as the container lives.
        Conteneur* conteneur = &PorteeEtat::de(contexte());
        const Garde conteneurVivant = conteneur->garde();
        const Garde g = garde();
        const std::string chemin = "/patron/" + chemins::segment(etablissement) + "/fidelite";
        // An ErreurApi thrown here skips both the status update and the reload.
        const Json reponse = co_await conteneur->lire(apiPatronProvider)->ecrire(chemin, corps);
        // Only an object answer replaces the status, and only while the page lives.
        if (g && reponse.is_object()) modifier([&] { statut = reponse; });
        if (conteneurVivant) co_await conteneur->notifier(patronProvider).recharger();
        co_return reponse;
    }

    QCoro::Task<> activerTache(std::string etablissement, bool forcerNouveau) {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        // The refusal is kept past the catch because a coroutine cannot co_await inside a handler,
        // and the sheet must be awaited.
        std::optional<ErreurApi> existant;
        try {
            Json corps{{"action", "activer"}, {"forcer_nouveau", forcerNouveau}};
            auto tache = agir(etablissement, std::move(corps));
            co_await std::move(tache);
            annonces.succes("Zimo Fidélité est actif. Vous recevez par SMS votre code pour choisir vos récompenses sur " +
                            hoteEspace() + ".");
        } catch (const ErreurApi& e) {
            // The link sheet is prepared only while the page lives; any other refusal is shown as
            // a toast.
            if (e.code == "commerce_existant" && g) existant = e;
            else annonces.erreur(e.message);
        } catch (...) {
            annonces.erreur(textes::erreurInconnue);
        }
        if (existant && g) {
            std::vector<Json> commerces;
            for (const Json& c : lecture::objets(lecture::objet(existant->details), "commerces")) commerces.push_back(c);
            // Shared flag set by the sheet's "new business" link and read once the sheet has
            // closed.
            auto nouveau = std::make_shared<bool>(false);
            // Once the page is gone, the sheet's sends fail at once with an unknown-error
            // ErreurApi instead of calling agir.
            EnvoiPageFidelite envoyer = [this, g, etablissement](Json corps) -> QCoro::Task<Json> {
                if (!g) throw ErreurApi(0, "erreur", textes::erreurInconnue);
                return agir(etablissement, std::move(corps));
            };
            auto tache = patron::ouvrirFeuille<bool>(
                contexte(),
                [commerces, envoyer, nouveau](Contexte& ctx) {
                    // The sheet's own context, used to close it with false when a new business is
                    // asked for.
                    Contexte* c = &ctx;
                    return cree<Liaison>(commerces, envoyer, [c, nouveau] {
                        *nouveau = true;
                        patron::fermerFeuille(*c, false);
                    });
                },
                "Vous êtes déjà sur Zimo Fidélité",
                "Reliez votre commerce : vos clients gardent leurs points et vos récompenses restent telles quelles.");
            // relie is true only when lier closed the sheet after a successful link.
            const auto relie = co_await std::move(tache);
            if (relie && *relie) annonces.succes("Commerce relié : vos clients gardent leurs points.");
            // Reruns activation with forcer_nouveau set and awaits it. The occupation started by
            // activer stays active until that second activation ends.
            if (g && *nouveau) co_await activerTache(etablissement, true);
        }
    }

    // Runs in the occupation, so the page's buttons lose their action while it runs.
    void activer(std::string etablissement, bool forcerNouveau) {
        occupation.lancer([this, etablissement, forcerNouveau] { return activerTache(etablissement, forcerNouveau); });
    }

    void couper(std::string etablissement) {
        occupation.lancer([this, etablissement] { return couperTache(etablissement); });
    }

    // The action is sent only if the owner confirms and the page still lives. A refusal from the
    // server becomes an error toast.
    QCoro::Task<> couperTache(std::string etablissement) {
        const Garde g = garde();
        const Annonces annonces = annoncesDe(contexte());
        try {
            std::string titre = "Couper Zimo Fidélité ?";
            std::string description = "La caisse ne proposera plus les points. Ceux que vos clients ont déjà "
                                      "gagnés sont gardés : vous pourrez réactiver quand vous voulez.";
            auto question = patron::confirmerPatron(contexte(), titre, description, "Couper");
            const bool oui = co_await std::move(question);
            if (oui && g) {
                Json corps{{"action", "couper"}};
                auto tache = agir(etablissement, std::move(corps));
                co_await std::move(tache);
                annonces.succes("Zimo Fidélité est coupé.");
            }
        } catch (const ErreurApi& e) {
            annonces.erreur(e.message);
        } catch (...) {
            annonces.erreur(textes::erreurInconnue);
        }
    }

    // Returns silently without a link service. The task is launched on the container, so it can
    // finish after the page is left. Its arguments are parameters, so they are copied into the
    // coroutine's frame.
    void ouvrirEspace() {
        const auto services = PorteeEtat::de(contexte()).lire(plateformeProvider);
        if (!services || !services->liens) return;
        PorteeEtat::de(contexte()).lancer([](Annonces annonces, std::shared_ptr<const ServicesPlateforme> s) -> QCoro::Task<> {
            try {
                co_await s->liens->ouvrir(QUrl(QString::fromUtf8(kEspace)));
            } catch (...) {
                annonces.erreur(textes::erreurInconnue);
            }
        }(annoncesDe(contexte()), services));
    }

    // A missing count reads as 0. Each label is singular below two, so 0 and 1 take the singular.
    PtrElement activite(const Json& trente, bool large, const std::string& telephone) {
        const auto n = [&](const char* cle) { return lecture::entier(trente, cle).value_or(0); };
        const auto chiffre = [&](const char* cle, const char* un, const char* plusieurs) {
            return cree<patron::Chiffre>(std::to_string(n(cle)), n(cle) < 2 ? un : plusieurs);
        };
        Enfants blocs{cree<Grille>(large ? 4 : 2, 8,
                                   Enfants{chiffre("clients", "client a pris des points (30 j)",
                                                   "clients ont pris des points (30 j)"),
                                           chiffre("achats", "achat avec points", "achats avec points"),
                                           chiffre("points", "points donnés", "points donnés"),
                                           chiffre("recompenses", "récompense utilisée", "récompenses utilisées")},
                                   false, Cle("fidelite:chiffres"))};
        // Pending sends are announced with matching plurals: 1 gives "1 envoi en attente : il
        // partira", 3 gives "3 envois en attente : ils partiront".
        if (const long long attente = n("en_attente"); attente > 0)
            blocs.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{
                .texte = std::to_string(attente) + " envoi" + (attente >= 2 ? "s" : "") + " en attente : " +
                         (attente < 2 ? "il partira" : "ils partiront") + " dès que Zimo Fidélité répondra. Rien n’est perdu.",
                .ton = patron::TonAlerte::info}));
        // No purchase with points in 30 days prompts the owner to have the till ask for numbers.
        if (n("achats") == 0)
            blocs.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{
                .texte = "Aucun point donné ces 30 derniers jours. À chaque encaissement, la caisse propose de saisir le "
                         "numéro du client : demandez à votre équipe de le proposer à chaque vente.",
                .ton = patron::TonAlerte::info}));
        blocs.push_back(cree<patron::CartePatron>(
            patron::ChampsCartePatron{
                .titre = "Vos récompenses",
                .contenu = patron::pile(
                    {texte("Vous choisissez ce que gagnent vos clients (remise, article offert, à partir de combien de "
                           "points) dans votre espace Zimo Fidélité. Le code d’accès vous a été envoyé par SMS au " +
                               telephone + ".",
                           {.style = jetons::texteEn(jetons::t14, P::encre)}),
                     cree<Aligner>(Alignement::centreGauche(),
                                   cree<patron::LienJaune>("Ouvrir " + hoteEspace(), [this] { ouvrirEspace(); }))},
                    12)},
            Cle("fidelite:recompenses")));
        return patron::pile(std::move(blocs), 12);
    }

    // Three numbered step boxes, in a three-column grid on wide screens and stacked otherwise.
    // "relie" switches the invitation to reactivation wording. The button always starts a plain
    // activation.
    PtrElement activation(const Json& st, bool large, const std::string& etablissement) {
        const std::pair<const char*, const char*> etapes[] = {
            {"À la caisse", "Au moment de payer, le client donne son numéro. Ses points s’ajoutent tout seuls, sans carte à tamponner."},
            {"Chez le client", "Il reçoit un SMS et suit ses points dans l’appli Zimo. Il voit ce qu’il lui manque pour sa récompense."},
            {"Il revient", "Vous choisissez les récompenses (une remise, un article offert). La caisse les applique en un geste."}};
        Enfants boites;
        int i = 0;
        for (const auto& [titre, texteEtape] : etapes)
            boites.push_back(boite(
                {.remplissage = Marges::toutes(16),
                 .decoration = DecorationBoite{.couleur = P::blanc.rgba(), .rayons = Rayons::tous(14)},
                 .enfant = patron::pile({texte(std::to_string(++i), {.style = jetons::texte(jetons::t(30, 36), {.couleur = P::bleu, .titre = true})}),
                                         texte(titre, {.style = jetons::texteEn(jetons::t16, P::encre, 800)}),
                                         texte(texteEtape, {.style = jetons::texteEn(jetons::t14, P::attenue)})},
                                        4)}));
        PtrElement grille = large ? PtrElement(cree<Grille>(3, 8, std::move(boites), true)) : patron::pile(std::move(boites), 8);
        const bool relie = lecture::vrai(st, "relie");
        const std::string texteInvitation =
            relie ? "Zimo Fidélité est coupé. Réactivez-le : vos clients retrouvent leurs points tels qu’ils étaient."
                  : "Un clic relie votre caisse à Zimo Fidélité. Vous recevez par SMS, au " +
                        lecture::texte(st, "telephone_patron") + ", le code de votre espace Zimo Fidélité.";
        PtrElement invitation = encadre(patron::pile(
            {cree<Icone>(kIconeCadeau, 28.0, std::nullopt, P::bleu), texte(texteInvitation, {.style = jetons::texteEn(jetons::t16, P::encre)}),
             cree<Bouton>(ChampsBouton{.libelle = relie ? "Réactiver Zimo Fidélité" : "Activer Zimo Fidélité",
                                       .onTap = occupation.active() ? std::function<void()>()
                                                                    : [this, etablissement] { activer(etablissement, false); }},
                          Cle("fidelite:activer"))},
            8));
        return patron::pile({grille, invitation}, 12);
    }

    PtrElement corps(const Json& lu, bool large, const std::string& etablissement) {
        // The status from the last action wins over the reading until the page state is rebuilt.
        const Json& st = statut ? *statut : lu;
        Enfants action;
        if (lecture::vrai(st, "propose")) action.push_back(cree<patron::BadgePatron>("Actif", patron::TonBadge::vert));
        Enfants blocs{cree<patron::EntetePatron>(patron::ChampsEntetePatron{
            .titre = "Zimo Fidélité",
            .sousTitre = "Vos clients gagnent des points à chaque achat et reviennent chercher leur récompense.",
            .action = action.empty() ? nullptr : action.front()})};
        const bool active = lecture::vrai(st, "active");
        // The pause alert shows only when the programme is active and suspended.
        if (active && lecture::vrai(st, "suspendu"))
            blocs.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{
                .texte = "Zimo Fidélité est en pause pour ce commerce : les points ne s’ajoutent plus. Écrivez à "
                         "l’assistance Zimo pour le rétablir.",
                .ton = patron::TonAlerte::alerte}));
        // Activity shows only when "propose" is true and trente_jours is an object.
        if (const Json* trente = lecture::membre(st, "trente_jours"); lecture::vrai(st, "propose") && trente && trente->is_object())
            blocs.push_back(activite(*trente, large, lecture::texte(st, "telephone_patron")));
        // Inactive: the activation steps. Active: only the link to cut the programme.
        if (!active) blocs.push_back(activation(st, large, etablissement));
        else
            blocs.push_back(cree<Aligner>(
                Alignement::centreGauche(),
                cree<patron::BoutonLien>(patron::ChampsBoutonLien{
                    .libelle = "Couper Zimo Fidélité",
                    .onTap = occupation.active() ? std::function<void()>() : [this, etablissement] { couper(etablissement); }}),
                std::nullopt, std::nullopt, Cle("fidelite:couper")));
        return patron::pile(std::move(blocs), 12);
    }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
            // Any role other than "patron" sees only an explanation, and nothing is read for it.
            if (ouvert->role() != "patron")
                return patron::pile(
                    {cree<patron::EntetePatron>(patron::ChampsEntetePatron{.titre = "Zimo Fidélité"}),
                     cree<patron::AlertePatron>(patron::ChampsAlertePatron{
                         .texte = "Seul le patron active Zimo Fidélité et choisit les récompenses.",
                         .ton = patron::TonAlerte::info})});
            const bool large = patron::ecranLarge(ctx);
            // The venue comes from the open session and is captured by value for the actions built
            // below.
            const std::string etablissement = ouvert->choisi;
            return controle::selonLecture({cheminPatron(*ouvert, "/fidelite"), 0},
                                          [this, large, etablissement](const Json& lu) {
                                              return corps(lu, large, etablissement);
                                          });
        });
    }
};

} // namespace

std::unique_ptr<State> PageFidelite::creerEtat() const {
    return std::make_unique<EtatFidelite>();
}
