/*
 * Turns the day's settled bills into a list of tappable cards and, for the chosen bill, a panel
 * for its normalized invoice. `ListeReglees` builds one card per bill, keyed by `cleAddition` (the
 * session, else the order). `PanneauFacture`'s state shows the invoice with its status, its
 * certification rows and the print, retry or credit-note buttons that status allows. It also shows
 * the request form when there is no invoice, when the invoice failed, or when a confirmed credit
 * note cancelled it. Each opening of that form names one invoice id and one action id, which
 * `emettre` reuses on every retry. `factures::demande` builds the request body and
 * `factures::ifuValide` checks the optional IFU.
 */
#include "ecrans/caisse/factures.h"

#include "ecrans/caisse/contact_client.h"
#include "ecrans/commun/agir.h"
#include "ecrans/commun/motif.h"
#include "ecrans/commun/occupation.h"
#include "etat/annonces.h"
#include "etat/equipe.h"
#include "etat/impression.h"
#include "etat/lectures.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/impression/tickets_caisse.h"
#include "noyau/lecture.h"
#include "noyau/messages_refus.h"
#include "noyau/modeles.h"
#include "noyau/operations.h"
#include "noyau/textes.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/petits_elements.h"
#include "ui/rangees.h"
#include "ui/texte.h"
#include "ui/vide.h"

#include "moteur/defilement/liste_paresseuse.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

using namespace moteur;

namespace {

const QColor rouge = Couleurs::rougeFonce;

// Maps an invoice status to its badge colour. Any other status, the empty one included, falls to
// grey.
CouleurBadge couleurStatut(const std::string& statut) {
    if (statut == "a_envoyer") return CouleurBadge::jaune;
    if (statut == "en_cours") return CouleurBadge::bleu;
    if (statut == "confirmee") return CouleurBadge::vert;
    if (statut == "echec") return CouleurBadge::rouge;
    return CouleurBadge::gris;
}

// Copies the value only when the pointer is set and holds an object, so a "facture" or "avoir"
// member that is missing, null or of another kind counts as absent.
std::optional<Json> objetDe(const Json* v) {
    if (v && v->is_object()) return *v;
    return std::nullopt;
}

std::string reglee(const Json& a) {
    return "Réglée · " + format::depuis(lecture::texte(a, "depuis"));
}

// A settled bill's card: reference and settle time on the left, total on the right. The invoice
// number badge is added only when the bill carries an invoice object. The key is "reglee:" plus
// the bill's session, else its order, so the list keeps each card's identity when it rebuilds.
PtrElement carteReglee(const Json& a, bool choisie, std::function<void()> onTap) {
    auto principal = colonne(
        Enfants{texte(lecture::texte(a, "reference"), {.style = jetons::texte(jetons::t20, {.titre = true})}),
                texte(reglee(a), {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600})})},
        0, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min);
    Enfants fin{texte(format::montant(lecture::entier(a, "total")), {.style = jetons::texte(jetons::t16, {.graisse = 800}),
                                                                     .alignement = AlignementTexte::droite})};
    if (const auto f = objetDe(lecture::membre(a, "facture"))) {
        fin.push_back(espaceVertical(4));
        fin.push_back(cree<Badge>(lecture::texte(*f, "numero"), couleurStatut(lecture::texte(*f, "statut"))));
    }
    return cree<CarteDeListe>(choisie, std::move(onTap), std::move(principal),
                              colonne(std::move(fin), 0, AlignementTransversal::fin, AlignementPrincipal::debut,
                                      TailleAxePrincipal::min),
                              Cle("reglee:" + cleAddition(a)));
}

// The certification data of a confirmed invoice, one row each.
PtrElement fiche(const std::vector<std::pair<std::string, std::string>>& rangs) {
    Enfants e;
    // Each row puts the label first, a fixed 12-unit gap, then the value right-aligned in the
    // remaining width.
    for (const auto& [libelle, valeur] : rangs)
        e.push_back(rangee(Enfants{texte(libelle, {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600})}),
                                   cree<BoiteTaillee>(12.0, std::nullopt),
                                   cree<Etendu>(texte(valeur, {.style = jetons::texte(jetons::t14, {.graisse = 800}),
                                                               .alignement = AlignementTexte::droite}))},
                           0, AlignementTransversal::debut));
    return colonne(std::move(e), 6, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
}

// Panel state for one settled bill. The text fields survive rebuilds, and `occupation` wraps each
// action so its tap goes through the shared busy handling.
class EtatPanneauFacture : public StateDe<PanneauFacture> {
public:
    ControleurTexte nom, ifu, contact;
    Occupation occupation{*this};
    // The request form names its invoice and its action once per opening: for this bill, with no
    // invoice in force or after a failed or cancelled one. Once a request is recorded, the form of
    // that opening sends nothing more.
    std::string ouvertPour;
    // Stays empty until `ouvrirFormulaire` first runs. Its emptiness is what makes that first call
    // always name fresh ids.
    std::string factureAEmettre;
    std::string actionEmettre;
    // Set only after the server records a request. It turns the emit button's tap off until a new
    // opening resets it.
    bool demandee = false;

    Conteneur& conteneur() { return PorteeEtat::de(contexte()); }

    PtrElement construire(Contexte&) override {
        // The builder runs again whenever a watched read or the team changes, so the invoice's
        // status updates live.
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const Json& a = element().addition;
            // The invoice in force: its own read once it has a value, the bill's copy until then.
            std::optional<Json> facture = objetDe(lecture::membre(a, "facture"));
            if (facture) {
                const std::string id = lecture::texte(*facture, "id");
                // Only an invoice with a non-empty id has a read of its own to watch. Without one,
                // the copy inside the bill is shown as is.
                if (!id.empty()) {
                    try {
                        if (auto lu = LectureJson::objet(
                                s.surveiller(lectureProvider("/factures-normalisees/" + chemins::segment(id)))))
                            facture = std::move(*lu);
                    } catch (const std::exception&) {
                        // an id that names no path, or an answer of another shape: the bill's copy
                    }
                }
            }
            const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
            // Only a team member whose `chef()` is true gets the credit-note button.
            const bool chef = equipe.membre && equipe.membre->chef();
            const double largeur = DonneesMedia::de(ctx).taille.largeur;

            Enfants e;
            auto gauche = colonne(
                Enfants{texte(lecture::texte(a, "reference"), {.style = jetons::texte(jetons::t30, {.titre = true})}),
                        texte(reglee(a), {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600})})},
                0, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min);
            auto droite = colonne(
                Enfants{texte("Total", {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600}),
                                        .alignement = AlignementTexte::droite}),
                        texte(format::montant(lecture::entier(a, "total")),
                              {.style = jetons::texte(jetons::t30, {.titre = true}), .alignement = AlignementTexte::droite})},
                0, AlignementTransversal::fin, AlignementPrincipal::debut, TailleAxePrincipal::min);
            e.push_back(rangee(Enfants{cree<Etendu>(gauche), droite}, 12, AlignementTransversal::debut));

            // The form shows when there is no invoice, when the status is "echec", or when a
            // credit note exists and is confirmed. A confirmed invoice whose credit note is still
            // pending shows no form, so no second invoice is requested while the first is being
            // cancelled.
            bool formulaire = !facture;
            if (facture) {
                const std::string statut = lecture::texte(*facture, "statut");
                const std::optional<Json> avoir = objetDe(lecture::membre(*facture, "avoir"));
                formulaire = statut == "echec" || (avoir && lecture::texte(*avoir, "statut") == "confirmee");
                e.push_back(espaceVertical(16));
                e.push_back(boiteFacture(*facture, statut, avoir, chef));
            }
            if (formulaire) {
                // The opening key joins session, order and invoice id with a separator character.
                // While the same failed invoice stays in force, rebuilds keep the same ids. A new
                // failed invoice, or a different bill, changes the key and so names fresh ids.
                ouvrirFormulaire(lecture::texte(a, "session") + '\x1f' + lecture::texte(a, "commande") + '\x1f' +
                                 (facture ? lecture::texte(*facture, "id") : std::string()));
                e.push_back(espaceVertical(16));
                // The three fields sit in two columns from a width of 640, else in one.
                e.push_back(formulaireDemande(largeur >= 640 ? 2 : 1));
            }
            return cree<Carte>(colonne(std::move(e), 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                                       TailleAxePrincipal::min));
        });
    }

    // The invoice box. Its contents depend on `statut`: a test-mode banner, certification rows
    // when confirmed, a waiting note with the last error while pending, the error alone on
    // "echec", and the credit-note line whenever one exists.
    PtrElement boiteFacture(const Json& f, const std::string& statut, const std::optional<Json>& avoir, bool chef) {
        const std::string numero = lecture::texte(f, "numero");
        Enfants e;
        e.push_back(cree<RangeeRepliee>(
            8, Enfants{texte("Facture normalisée " + numero, {.style = jetons::texte(jetons::t16, {.graisse = 800})}),
                       cree<Badge>(lecture::texte(f, "statut_libelle"), couleurStatut(statut), Cle("statut-facture"))},
            0.5));
        if (lecture::texte(f, "mode") == "test")
            e.push_back(texte("Mode test de la DGI : spécimen sans valeur fiscale.",
                              {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::texteAttente, .graisse = 800})}));
        if (statut == "confirmee")
            e.push_back(fiche({{"Code MECeF/DGI", lecture::texte(f, "code_mecef")},
                               {"NIM", lecture::texte(f, "nim")},
                               {"Compteurs", lecture::texte(f, "compteurs")}}));
        if (statut == "a_envoyer" || statut == "en_cours") {
            e.push_back(texte("La facture part à la DGI dès que possible, même si internet revient plus tard. Le reçu "
                              "habituel reste valable pour le client en attendant.",
                              {.style = jetons::texte(jetons::t14)}));
            if (const std::string erreur = lecture::texte(f, "erreur"); !erreur.empty())
                e.push_back(texte("Dernier essai : " + erreur,
                                  {.style = jetons::texte(jetons::t12, {.couleur = rouge, .graisse = 800})}));
        }
        if (statut == "echec")
            e.push_back(texte(lecture::texte(f, "erreur"), {.style = jetons::texte(jetons::t14, {.couleur = rouge, .graisse = 800})}));
        if (avoir)
            e.push_back(texte("Annulée par l’avoir " + lecture::texte(*avoir, "numero") + " (" +
                                  (lecture::texte(*avoir, "statut") == "confirmee" ? "confirmé" : "en cours") + ").",
                              {.style = jetons::texte(jetons::t14, {.graisse = 800})}));
        // Only confirmed or pending invoices get buttons: print when confirmed, retry while
        // pending. A failed invoice has none here, because the form below it offers a new request.
        if (statut == "confirmee" || statut == "a_envoyer" || statut == "en_cours") {
            Enfants boutons;
            if (statut == "confirmee")
                boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = "Imprimer ou partager",
                                                            .onTap = occupation.sur([this, f] { return imprimer(f); })},
                                               Cle("imprimer-facture")));
            else
                boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = "Réessayer maintenant",
                                                            .variante = Variante::secondaire,
                                                            .onTap = occupation.sur([this, f] { return reessayer(f); })},
                                               Cle("reessayer-facture")));
            // A confirmed invoice can be cancelled once: the button goes as soon as any credit
            // note is attached, whatever that note's status.
            if (statut == "confirmee" && !avoir && chef)
                boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = "Annuler par un avoir",
                                                            .variante = Variante::danger,
                                                            .onTap = occupation.sur([this, f] { return annuler(f); })},
                                               Cle("avoir-facture")));
            e.push_back(cree<RangeeRepliee>(8, std::move(boutons)));
        }
        return boite({.remplissage = Marges::toutes(12),
                      .decoration = DecorationBoite{.couleur = Couleur(Couleurs::fond.rgba()), .rayons = Rayons::tous(16)},
                      .enfant = colonne(std::move(e), 8, AlignementTransversal::etirer, AlignementPrincipal::debut,
                                        TailleAxePrincipal::min)},
                     Cle("facture"));
    }

    // Runs during each build. With the same key and ids already named it does nothing, so the ids
    // sent by an earlier tap are kept. Otherwise it names a new invoice and a new action and
    // re-enables the button.
    void ouvrirFormulaire(const std::string& pour) {
        if (pour == ouvertPour && !factureAEmettre.empty()) return;
        ouvertPour = pour;
        factureAEmettre = uuid7();
        actionEmettre = Operations::nouvelleAction();
        demandee = false;
    }

    // The emit button has no tap while `demandee` is set, so one opening of the form can record at
    // most one request.
    PtrElement formulaireDemande(int colonnes) {
        Enfants champs{
            cree<Champ>(ChampsChamp{.libelle = "Nom du client (facultatif)", .controleur = &nom, .longueurMax = 120},
                        Cle("nom-facture")),
            cree<Champ>(ChampsChamp{.libelle = "IFU du client (facultatif)",
                                    .controleur = &ifu,
                                    .indication = std::string("13 chiffres"),
                                    .longueurMax = 13,
                                    .chiffres = true},
                        Cle("ifu-facture")),
            cree<Champ>(ChampsChamp{.libelle = "Contact (facultatif)",
                                    .controleur = &contact,
                                    .indication = std::string("Téléphone ou e-mail"),
                                    .longueurMax = 120},
                        Cle("contact-facture"))};
        return colonne(
            Enfants{texte("Le client veut une facture normalisée ? Ajoutez son nom et son IFU s’il s’agit d’une "
                          "entreprise, sinon laissez vide.",
                          {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})}),
                    espaceVertical(12), cree<Grille>(colonnes, 12, std::move(champs)), espaceVertical(16),
                    cree<Bouton>(ChampsBouton{.libelle = "Émettre la facture normalisée",
                                              .taille = TailleBouton::grand,
                                              .pleineLargeur = true,
                                              .onTap = demandee ? std::function<void()>()
                                                                : occupation.sur([this] { return emettre(); })},
                                 Cle("emettre-facture"))},
            0, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min);
    }

    // Sends the request under the action named at opening. `annonces` is taken before the first
    // suspension and reused afterwards.
    TacheLiee emettre() {
        const Annonces annonces = annoncesDe(contexte());
        // Also checked here, because a tap already queued may run after the request was recorded.
        if (demandee) co_return;
        // The IFU is refused locally before anything is sent. For example, "12345" fails because
        // it is not 13 digits, and nothing goes out.
        if (!factures::ifuValide(ifu.texte())) {
            annonces.erreur(messages::messageRefus("ifu_client_invalide"));
            co_return;
        }
        Json d = factures::demande(factureAEmettre, element().addition, nom.texte(), ifu.texte(), contact.texte());
        OptionsAgir options;
        options.succes = "Facture demandée : envoi à la DGI en cours";
        options.action = actionEmettre;
        std::optional<Resultat> r;
        const std::string type = "facture.demander";
        try {
            r = co_await agir::agir(contexte(), conteneur(), type, std::move(d), std::move(options));
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        // On an error or an unrecorded answer, the fields and ids stay as they were. The next tap
        // therefore sends the same invoice under the same action.
        if (!r || !r->enregistre()) co_return;
        // `modifier` triggers a rebuild, which removes the button's tap and shows the cleared
        // fields.
        modifier([&] {
            demandee = true;
            for (ControleurTexte* c : {&nom, &ifu, &contact}) c->vider();
        });
    }

    // Asks for a reason, then requests a credit note against invoice `f`. Both ids are named
    // before the dialog opens.
    QCoro::Task<> annuler(Json f) {
        const std::string numero = lecture::texte(f, "numero");
        // Named once for this dialog: the code dialog's later tries send the same credit note.
        const std::string avoir = uuid7();
        const std::string action = Operations::nouvelleAction();
        const Garde g = garde();
        std::vector<std::string> suggestions{"Erreur sur l’acheteur", "Erreur de montant", "Client a renoncé"};
        std::string titre = "Annuler la facture " + numero;
        std::optional<std::string> description =
            std::string("Une facture d’avoir est envoyée à la DGI. La facture d’origine reste visible : rien ne s’efface.");
        std::string bouton = "Émettre l’avoir";
        const std::optional<std::string> motif =
            co_await demanderMotif(contexte(), std::move(suggestions), std::move(titre), std::move(description), std::move(bouton));
        // Nothing is sent when the dialog returns no reason, or when the `Garde` taken before the
        // dialog no longer converts to true.
        if (!motif || !g) co_return;
        OptionsAgir options;
        options.titre = "Facture d’avoir";
        options.description = "Annule " + numero;
        options.succes = "Avoir demandé : envoi à la DGI en cours";
        options.action = action;
        const std::string type = "facture.avoir";
        // The body names the new credit note, the invoice it cancels, and the reason chosen or
        // typed.
        Json d{{"facture", avoir}, {"origine", lecture::texte(f, "id")}, {"motif", *motif}};
        co_await agir::agir(contexte(), conteneur(), type, std::move(d), std::move(options));
    }

    // Posts an empty object to the invoice's retry path. An API refusal shows the server's
    // message, or the refusal text for its code when the message is empty. After a successful
    // post, the team read is refreshed.
    QCoro::Task<> reessayer(Json f) {
        const Annonces annonces = annoncesDe(contexte());
        Conteneur& c = conteneur();
        const std::shared_ptr<Api> api = c.lire(apiProvider);
        try {
            const std::string chemin = "/factures-normalisees/" + chemins::segment(lecture::texte(f, "id")) + "/reessayer";
            co_await api->ecrire(chemin, Json::object());
        } catch (const ErreurApi& e) {
            annonces.erreur(e.message.empty() ? messages::messageRefus(e.code) : e.message);
            co_return;
        }
        annonces.succes("Nouvel envoi à la DGI demandé");
        c.notifier(equipe::equipeProvider).rafraichir();
    }

    // Printing follows this order: this device's cash printers, then the invoice's ticket from the
    // server, then the ticket layout, then the print itself. Each step that fails shows its own
    // message and stops the rest.
    QCoro::Task<> imprimer(Json f) {
        const Annonces annonces = annoncesDe(contexte());
        Conteneur& c = conteneur();
        const std::shared_ptr<const Impression> impression = c.lire(impressionProvider);
        const std::shared_ptr<Api> api = c.lire(apiProvider);
        std::vector<impression::Imprimante> imprimantes;
        try {
            imprimantes = co_await impression->pour();
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
            co_return;
        }
        // With no printer set on the device, the ticket is never fetched.
        if (imprimantes.empty()) {
            annonces.info("Aucune imprimante de caisse réglée sur cet appareil : menu, puis « Imprimantes ». La facture "
                          "s’imprime aussi depuis l’espace patron.");
            co_return;
        }
        Json reponse;
        try {
            const std::string chemin = "/factures-normalisees/" + chemins::segment(lecture::texte(f, "id")) + "/ticket";
            reponse = co_await api->lire(chemin);
        } catch (const ErreurApi& e) {
            // A status of 0 is shown as having no network. Any other refusal shows the server's
            // message, or the refusal text for its code.
            annonces.erreur(e.statut == 0 ? std::string("Sans réseau, la facture ne peut pas être imprimée.")
                                          : (e.message.empty() ? messages::messageRefus(e.code) : e.message));
            co_return;
        }
        impression::Ticket ticket;
        try {
            const Json* lignes = lecture::membre(reponse, "lignes");
            // The answer must carry a "lignes" array. Any other shape, or any failure while laying
            // out the ticket, shows the generic error.
            if (!lignes || !lignes->is_array()) throw std::invalid_argument("lignes");
            Json cartes = Json::array();
            // Items that are not objects are replaced by empty objects, so the layout always
            // receives objects.
            for (const Json& l : *lignes) cartes.push_back(l.is_object() ? l : Json::object());
            ticket = impression::ticketFacture(cartes);
        } catch (const std::exception&) {
            annonces.erreur(textes::erreurInconnue);
            co_return;
        }
        std::string succes = "Facture envoyée à l’imprimante.";
        co_await impression->imprimer(std::move(ticket), std::move(succes));
    }
};

} // namespace

// The session id comes first, else the order id. A bill with neither gives the empty string.
std::string cleAddition(const Json& addition) {
    const std::string session = lecture::texte(addition, "session");
    if (!session.empty()) return session;
    return lecture::texte(addition, "commande");
}

PtrElement ListeReglees::construire(Contexte&) const {
    // The loading text shows only while nothing has arrived yet. A list already held stays on
    // screen during a reload.
    if (chargement && !additions)
        return texte("Chargement…", {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 800})});
    if (!additions || additions->empty()) return cree<::Vide>("Aucune addition réglée aujourd’hui");
    Enfants cartes;
    for (const Json& a : *additions) {
        const std::string cle = cleAddition(a);
        // Each card holds its own copy of the bill and of the callback. A tap does nothing when no
        // callback was given.
        cartes.push_back(carteReglee(a, choisie && *choisie == cle, [f = onChoisir, a] {
            if (f) f(a);
        }));
    }
    // Cards are built lazily, with 8 units between them.
    return listeParesseuse(std::move(cartes), 8);
}

std::unique_ptr<State> PanneauFacture::creerEtat() const {
    return std::make_unique<EtatPanneauFacture>();
}

namespace factures {

// The IFU is optional, so empty passes. Otherwise it must be exactly 13 ASCII digits:
// "1234567890123" passes, while "123456789012" or a value containing a space fails.
bool ifuValide(const std::string& ifu) {
    if (ifu.empty()) return true;
    return ifu.size() == 13 && ifu.find_first_not_of("0123456789") == std::string::npos;
}

// Builds the request body. The bill is named by its session when it has one, else by its order.
// Name and contact are trimmed and the IFU is sent as given. Empty values are left out, and
// "client" is dropped when all three are empty. For example, a session "s1" with the name "  Awa "
// gives {"facture": id, "session": "s1", "client": {"nom": "Awa"}}.
Json demande(const std::string& id, const Json& addition, const std::string& nom, const std::string& ifu,
             const std::string& contact) {
    Json d{{"facture", id}};
    if (const std::string session = lecture::texte(addition, "session"); !session.empty())
        d["session"] = session;
    else
        d["commande"] = lecture::texte(addition, "commande");
    Json client = Json::object();
    if (const std::string n = format::rogne(nom); !n.empty()) client["nom"] = n;
    if (!ifu.empty()) client["ifu"] = ifu;
    if (const std::string c = format::rogne(contact); !c.empty()) client["contact"] = c;
    if (!client.empty()) d["client"] = std::move(client);
    return d;
}

} // namespace factures
