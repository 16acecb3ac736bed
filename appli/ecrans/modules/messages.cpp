/*
 * Builds the customer-message screens and defines the unread helpers declared in the header. The
 * list reads "/equipe/conversations", and each CarteFil card opens ouvrirFil through the dialog's
 * shared Occupation. EtatFil reads the same list and finds its conversation by order id. When that
 * conversation has unread messages, it schedules marquerLu after the frame, and it sends replies
 * with "message.envoyer" before re-reading the list. EtatAlerte watches the same reading for staff
 * roles and toasts any conversation whose unread count rose since the previous reading, using
 * comptesALire and filsAAnnoncer. Every unread count goes through aLire.
 */
#include "ecrans/modules/messages.h"

#include "ecrans/commun/agir.h"
#include "ecrans/commun/motif.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/modules/affichage.h"
#include "ecrans/modules/modules.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/lectures.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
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
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <cstdint>

using namespace moteur;

namespace {

// The one reading shared by the list, the conversation view and the alert.
constexpr const char* cheminConversations = "/equipe/conversations";

// A conversation's unread count as the screens count it: a whole number from 0 to 2^31 − 1, else 0.
int64_t aLire(const Json& conversation) {
    // For example, a_lire 3 gives 3, while -1 gives 0, an absent value gives 0, and 3000000000
    // gives 0 because it is past INT32_MAX.
    const int64_t n = lecture::entier(conversation, "a_lire").value_or(0);
    return n > 0 && n <= INT32_MAX ? n : 0;
}

// An empty "envoye_le" gives an empty time instead of calling format::heure.
std::string heureDe(const Json& message) {
    const std::string envoye = lecture::texte(message, "envoye_le");
    return envoye.empty() ? std::string() : format::heure(envoye);
}

// A linear search for the first conversation with this order id. The pointer points into liste and
// is valid only while liste lives. It is null when nothing matches, and the view then shows its
// empty state.
const Json* conversationDe(const std::vector<Json>& liste, const std::string& commande) {
    for (const Json& c : liste)
        if (lecture::texte(c, "commande") == commande) return &c;
    return nullptr;
}

// One conversation of the list: a button labelled with its title and its unread count.
class CarteFil : public ElementSansEtat {
public:
    CarteFil(Json conversation, std::function<void()> onTap, Cle cle)
        : ElementSansEtat(std::move(cle)), conversation(std::move(conversation)), onTap(std::move(onTap)) {}

    PtrElement construire(Contexte&) const override {
        const int64_t n = aLire(conversation);
        Enfants titre{cree<Etendu>(modules::gras(titreFil(conversation)))};
        // The badge appears only when n > 0, for example "2 à lire".
        if (n > 0) titre.push_back(cree<Badge>(std::to_string(n) + " à lire", CouleurBadge::jaune));
        Enfants lignes{rangee(std::move(titre), 8)};
        const auto messages = lecture::objets(conversation, "messages");
        if (!messages.empty()) {
            const Json& dernier = messages.back();
            // A customer message is shown bare. Any other sender is prefixed "Vous : ".
            const std::string prefixe = lecture::texte(dernier, "de") == "client" ? "" : "Vous : ";
            lignes.push_back(texte(prefixe + lecture::texte(dernier, "texte"),
                                   {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue}),
                                    .lignesMax = 2,
                                    .debordement = Debordement::ellipse}));
            lignes.push_back(modules::gris(heureDe(dernier)));
        }
        auto corps = modules::carte(colonne(std::move(lignes), 4, AlignementTransversal::etirer),
                                    n > 0 ? Couleurs::jaune.rgba() : Couleurs::bordure.rgba());
        auto bouton = std::make_shared<DetecteurGestes>(std::move(corps));
        // Opaque behaviour makes taps on the card's empty space count too. texteAffiche always
        // returns a value here, so dereferencing it holds.
        bouton->comportement = Comportement::opaque;
        bouton->surTape = onTap;
        return Semantique::bouton(*texteAffiche(), std::move(bouton), onTap);
    }
    // The spoken label, for example "Commande 12, 2 à lire", or the title alone when nothing is
    // unread.
    std::optional<std::string> texteAffiche() const override {
        const int64_t n = aLire(conversation);
        return n > 0 ? titreFil(conversation) + ", " + std::to_string(n) + " à lire" : titreFil(conversation);
    }

    Json conversation;
    std::function<void()> onTap;
};

PtrElement listeFils(Contexte& ctx, Surveillant& s, Occupation& occupation) {
    const modules::ListeLue lue = modules::lireListe(s, cheminConversations);
    if (!lue.liste) return modules::gris(lue.attente);
    if (lue.liste->empty())
        return modules::gris("Aucun message pour le moment. Quand un client vous écrit, son message arrive ici et "
                             "s’annonce à l’écran.");
    Enfants cartes;
    for (const Json& c : *lue.liste) {
        const std::string commande = lecture::texte(c, "commande");
        // The lambda copies the order id and the title, so each card opens its own conversation.
        // The key is "fil:" + commande.
        cartes.push_back(cree<CarteFil>(
            c, occupation.sur([&ctx, commande, titre = titreFil(c)] { return ouvrirFil(ctx, commande, titre); }),
            Cle("fil:" + commande)));
    }
    return colonne(std::move(cartes), 8, AlignementTransversal::etirer);
}

// One message: the customer's on the left in light blue, the venue's on the right in navy.
PtrElement bulleMessages(const Json& message) {
    const bool client = lecture::texte(message, "de") == "client";
    const QColor encre = client ? Couleurs::encre : Couleurs::blanc;
    QColor entete = encre;
    // The header line uses the body colour at 80 % opacity.
    entete.setAlphaF(0.8f);
    // The customer's messages are headed "Client". Others use "auteur", falling back to
    // "Restaurant" when it is empty.
    std::string auteur = client ? "Client" : lecture::texte(message, "auteur");
    if (auteur.empty()) auteur = "Restaurant";
    DecorationBoite d;
    d.couleur = client ? Couleur(Couleurs::fondBleu.rgba()) : Couleur(Couleurs::encre.rgba());
    d.rayons = Rayons::tous(14);
    auto contenu = colonne(
        {texte(auteur + " · " + heureDe(message), {.style = jetons::texte(jetons::t12, {.couleur = entete, .graisse = 700})}),
         texte(lecture::texte(message, "texte"), {.style = jetons::texte(jetons::t14, {.couleur = encre})})},
        2, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min);
    auto corps = boite({.remplissage = Marges::symetriques(12, 8), .decoration = d, .enfant = contenu});
    // At most 85 % of the width, against its side.
    auto reste = cree<Etendu>(cree<BoiteTaillee>(0.0, 0.0), 15);
    auto place = cree<Etendu>(std::move(corps), 85, false);
    // A customer bubble comes first and the spacer after it, so it sits on the left. Otherwise the
    // spacer leads and the bubble is pushed to the right.
    if (client) return rangee({std::move(place), std::move(reste)}, 0, AlignementTransversal::debut);
    return rangee({std::move(reste), std::move(place)}, 0, AlignementTransversal::debut, AlignementPrincipal::fin);
}

// A quick reply only replaces the text in the reply field; the user still sends it.
const char* const reponsesRapides[] = {"Bien reçu, on prépare.", "C’est prêt, vous pouvez venir.",
                                       "Désolé, ce plat est fini. Autre chose à la place ?"};

class EtatFil : public StateDe<FilMessages> {
public:
    // The reply controller is created once per state and is owned by it.
    void initialiser() override { m_reponse = std::make_unique<ControleurTexte>(); }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const modules::ListeLue lue = modules::lireListe(s, cheminConversations);
            if (!lue.liste) return modules::gris(lue.attente);
            const Json* conversation = conversationDe(*lue.liste, element().commande);
            // A conversation with unread messages schedules marquerLu after the frame, and
            // m_marque keeps later builds from launching it again.
            if (conversation && aLire(*conversation) > 0) apresImage([this] { lancer(marquerLu()); });
            return fil(conversation);
        });
    }

private:
    std::unique_ptr<ControleurTexte> m_reponse;
    // Bound to this state. While it is active the Envoyer button shows "Envoi…" and has no action.
    Occupation m_occupation{*this};
    bool m_marque = false;
    // The id is replaced only after a recorded send, so resending a failed reply reuses the same
    // id.
    std::string m_message = uuid7(); // the id of the reply being written

    PtrElement fil(const Json* conversation) {
        Enfants enfants;
        const auto messages = conversation ? lecture::objets(*conversation, "messages")
                                           : std::vector<std::reference_wrapper<const Json>>{};
        if (messages.empty()) enfants.push_back(modules::gris("Pas encore de message sur cette commande."));
        for (const Json& m : messages)
            enfants.push_back(bulleMessages(m));
        // (16 px under the bubbles: the column's two gaps around no box.)
        enfants.push_back(cree<BoiteTaillee>(std::nullopt, 0.0));
        const Json* discussion = conversation ? lecture::membre(*conversation, "discussion") : nullptr;
        // With no conversation yet, the discussion counts as open. Otherwise it is open only when
        // "discussion" is the boolean true; absent, null or non-boolean closes it.
        const bool ouverte = !conversation || (discussion && discussion->is_boolean() && discussion->get<bool>());
        if (!ouverte) {
            enfants.push_back(modules::gris("Cette commande est trop ancienne : la discussion est fermée."));
            return colonne(std::move(enfants), 8, AlignementTransversal::etirer);
        }
        Enfants rapides;
        for (const char* r : reponsesRapides)
            rapides.push_back(cree<Bouton>(ChampsBouton{.libelle = r,
                                                        .variante = Variante::secondaire,
                                                        .hauteur = 40.0,
                                                        .tailleTexte = jetons::t14,
                                                        .onTap = [this, r] { m_reponse->definirTexte(r); }},
                                           Cle(std::string("rapide:") + r)));
        enfants.push_back(modules::rangeeBoutons(std::move(rapides)));
        // One wrapped sender is shared by the field's validation and the button, so both go
        // through m_occupation.
        const std::function<void()> envoyer = m_occupation.sur([this] { return this->envoyer(); });
        enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Votre réponse",
                                                  .controleur = m_reponse.get(),
                                                  .longueurMax = 500,
                                                  .onValide = [envoyer](const std::string&) { envoyer(); }},
                                      Cle("reponse")));
        const bool occupe = m_occupation.active();
        enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = occupe ? "Envoi…" : "Envoyer",
                                                    .pleineLargeur = true,
                                                    .onTap = occupe ? nullptr : envoyer},
                                       Cle("envoyer")));
        return colonne(std::move(enfants), 8, AlignementTransversal::etirer);
    }

    // A trimmed empty reply gives an error toast and sends nothing. After a recorded send it
    // clears the field, draws a new message id and re-reads the list.
    QCoro::Task<> envoyer() {
        const Annonces annonces = annoncesDe(contexte());
        const std::string texte = format::rogne(m_reponse->texte());
        if (texte.empty()) {
            annonces.erreur("Écrivez votre réponse.");
            co_return;
        }
        const Garde garde = this->garde();
        Contexte& ctx = contexte();
        Json donnees{{"message", m_message}, {"commande", element().commande}, {"texte", texte}};
        auto tache = agir::agir(ctx, PorteeEtat::de(ctx), std::string("message.envoyer"), std::move(donnees));
        const std::optional<Resultat> r = co_await std::move(tache);
        // It stops with the field untouched if the state is gone, there is no result, or the
        // result was not recorded.
        if (!garde || !r || !r->enregistre()) co_return;
        m_reponse->definirTexte("");
        m_message = uuid7();
        relireLecture(PorteeEtat::de(contexte()), cheminConversations);
    }

    // Marks the conversation read once per opening; a failure lets a later build try again.
    QCoro::Task<> marquerLu() {
        if (m_marque) co_return;
        // The flag is set before any await, so a build during the request cannot start a second
        // call.
        m_marque = true;
        const Garde garde = this->garde();
        Conteneur& conteneur = PorteeEtat::de(contexte());
        const Pret* pret = pretDe(conteneur.lire(appliProvider));
        EquipeNotifier& equipe = conteneur.notifier(equipe::equipeProvider);
        if (!pret || !equipe.etat().membre) co_return;
        const std::shared_ptr<Operations> operations = pret->operations;
        // The team is refreshed only if both this state and the team notifier still hold after the
        // await.
        const GardeNotifier gardeEquipe = equipe.garde();
        try {
            // The identity is built from the establishment id, the device id and the signed-in
            // member's id.
            Identite identite{pret->configuration.idEtablissement(), pret->appareil.id(), equipe.etat().membre->id()};
            Json donnees{{"commande", element().commande}};
            auto tache = operations->executer(std::move(identite), std::string("message.lire"), std::move(donnees));
            co_await std::move(tache);
            if (garde && gardeEquipe) equipe.rafraichir();
        } catch (...) {
            // After an exception the flag is cleared only while the state exists, so a later build
            // can try again.
            if (garde) m_marque = false;
        }
    }
};

// Only these four roles get announcements. Any other role, including an empty one, gets none.
bool annonceA(const std::string& role) {
    return role == "serveur" || role == "caissier" || role == "gerant" || role == "patron";
}

class EtatAlerte : public StateDe<AlerteMessages> {
public:
    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
            const bool modules = s.surveiller(modulesProposesProvider);
            // It compares only when modules are offered and the signed-in member has an announcing
            // role. The list is copied into the lambda and compared after the frame.
            if (modules && equipe.membre && annonceA(equipe.membre->role())) {
                try {
                    if (auto liste = LectureJson::liste(s.surveiller(lectureProvider(cheminConversations))))
                        apresImage([this, liste = std::move(*liste)] { comparer(liste); });
                } catch (const std::exception&) {
                    // A list the screens cannot read announces nothing.
                }
            }
            // The child is returned unchanged in every case.
            return element().enfant;
        });
    }

private:
    // Empty until the first comparison, so the first reading announces nothing and only records
    // the counts.
    std::optional<ComptesALire> m_comptes;

    void comparer(const std::vector<Json>& liste) {
        const Annonces annonces = annoncesDe(contexte());
        // The new messages are found against the old counts before those counts are replaced.
        const std::vector<Json> nouveaux = filsAAnnoncer(m_comptes, liste);
        m_comptes = comptesALire(liste);
        for (const Json& c : nouveaux)
            annonces.info("Nouveau message : " + titreFil(c) + ". Ouvrez le menu, puis « Messages ».");
    }
};

} // namespace

std::string titreFil(const Json& conversation) {
    // Trimming means an empty reference gives "Commande" rather than "Commande " with a trailing
    // space.
    std::string titre = format::rogne("Commande " + lecture::texte(conversation, "reference"));
    const std::string prenom = lecture::texte(conversation, "prenom_client");
    if (!prenom.empty()) titre += " · " + prenom;
    return titre;
}

int64_t messagesALire(const std::optional<std::vector<Json>>& conversations) {
    int64_t n = 0;
    if (!conversations) return n;
    for (const Json& c : *conversations)
        n += aLire(c);
    return n;
}

// emplace keeps the first entry when two conversations share an order id.
ComptesALire comptesALire(const std::vector<Json>& conversations) {
    ComptesALire comptes;
    for (const Json& c : conversations)
        comptes.emplace(lecture::texte(c, "commande"), aLire(c));
    return comptes;
}

// For example, with previous counts {A:1}, A rising to 2 and a new B at 1 are both announced. A at
// 1, or dropping to 0, is not announced.
std::vector<Json> filsAAnnoncer(const std::optional<ComptesALire>& precedents,
                                const std::vector<Json>& conversations) {
    std::vector<Json> annoncer;
    if (!precedents) return annoncer;
    for (const Json& c : conversations) {
        const auto avant = precedents->find(lecture::texte(c, "commande"));
        if (aLire(c) > (avant == precedents->end() ? 0 : avant->second)) annoncer.push_back(c);
    }
    return annoncer;
}

QCoro::Task<> ouvrirMessages(Contexte& ctx) {
    // Built before it is awaited: GCC 12 may free twice the temporaries of a co_await expression.
    auto tache = ouvrirDialogue<bool>(
        ctx,
        [](Contexte&) {
            return cree<AvecOccupation>([](Contexte&, Occupation& occupation) {
                return cree<Consommateur>(
                    [&occupation](Contexte& ctx, Surveillant& s) { return listeFils(ctx, s, occupation); });
            });
        },
        "Messages des clients",
        OptionsDialogue{.description = "Les clients des commandes à emporter vous écrivent depuis le suivi de leur "
                                       "commande.",
                        .large = true});
    co_await std::move(tache);
}

// The builder lambda copies the order id, and the title becomes the dialog title.
QCoro::Task<> ouvrirFil(Contexte& ctx, std::string commande, std::string titre) {
    auto tache = ouvrirDialogue<bool>(
        ctx, [commande](Contexte&) { return cree<FilMessages>(commande); }, std::move(titre),
        OptionsDialogue{.description = "Le client lit vos réponses sur la page de suivi de sa commande."});
    co_await std::move(tache);
}

std::unique_ptr<State> FilMessages::creerEtat() const {
    return std::make_unique<EtatFil>();
}

std::unique_ptr<State> AlerteMessages::creerEtat() const {
    return std::make_unique<EtatAlerte>();
}
