/*
 * Draws the register's panel for one open bill, and the dark bar at the top of the register
 * screens. Panneau::construire reads the bill's JSON and watches the app state, the printing
 * permission and, for a bill with a session, that session's detail. From these it stacks the
 * header with the amount still owed, the takeaway contact, the bill's lines, the loyalty block,
 * the promo code, the pay button, the table and print buttons, and the takeaway actions. Buttons
 * that start asynchronous work are wrapped by the Occupation that AvecOccupation supplies.
 * BarreCaisse shows a title, a facts line built by faits, the member menu and an optional row of
 * actions.
 */
#include "ecrans/caisse/panneau_caisse.h"

#include "ecrans/caisse/code_promo.h"
#include "ecrans/caisse/contact_client.h"
#include "ecrans/caisse/fidelite.h"
#include "ecrans/commun/agir.h"
#include "ecrans/commun/menu_membre.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/imprimantes/imprimer_addition.h"
#include "ecrans/modules/livraisons.h"
#include "ecrans/modules/messages.h"
#include "ecrans/serveur/options_agir.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/impression.h"
#include "etat/lectures.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/icone.h"
#include "ui/petits_elements.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;

namespace {

// The delivery van, in the strokes of the line icons.
constexpr const char* iconeCamionnette =
    R"(<path d="M14 18V6a2 2 0 0 0-2-2H4a2 2 0 0 0-2 2v11a1 1 0 0 0 1 1h2"/><path d="M15 18H9"/>)"
    R"(<path d="M19 18h2a1 1 0 0 0 1-1v-3.65a1 1 0 0 0-.22-.624l-3.48-4.35A1 1 0 0 0 17.52 8H14"/>)"
    R"(<circle cx="17" cy="18" r="2"/><circle cx="7" cy="18" r="2"/>)";

// "table" gives "Sur place" and "emporter" gives "À emporter". Any other type, including an empty
// one, is shown as a counter sale.
std::string genrePanneauCaisse(const std::string& type) {
    if (type == "table") return "Sur place";
    if (type == "emporter") return "À emporter";
    return "Vente au comptoir";
}

// An integer quantity is printed as digits. Otherwise the field's text is shown as it stands.
std::string quantite(const Json& ligne) {
    if (const auto q = lecture::entier(ligne, "quantite")) return std::to_string(*q);
    return lecture::texte(ligne, "quantite");
}

// Cancelled, sold-out and refused lines are hidden. Any other status, including a missing one, is
// shown.
bool lignePresentee(const Json& ligne) {
    const std::string statut = lecture::texte(ligne, "statut");
    return statut != "annulee" && statut != "epuisee" && statut != "refusee";
}

// Renders a line such as "2 × name" followed by its amount. The "payé" tag appears only when payee
// is literally the boolean true. A discount of 0, or no discount, adds no tag; any other discount
// is shown with a leading minus. premiere leaves out the top border, so the 1-pixel rules fall
// only between rows.
PtrElement rangeeLigne(const Json& ligne, bool premiere) {
    Enfants gauche{texte(quantite(ligne) + " × " + lecture::texte(ligne, "nom_plat"),
                         {.style = jetons::texte(jetons::t14, {.graisse = 800})})};
    if (const Json* payee = lecture::membre(ligne, "payee"); payee && payee->is_boolean() && payee->get<bool>())
        gauche.push_back(texte("payé", {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::vert})}));
    if (const int64_t remise = lecture::entier(ligne, "remise").value_or(0); remise != 0)
        gauche.push_back(texte("−" + format::montant(remise),
                               {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::primaire})}));
    DecorationBoite deco;
    if (!premiere) deco.bordure = Bordure{.haut = {Couleur(Couleurs::bordure.rgba()), 1}};
    return boite({.remplissage = Marges::symetriques(0, 8),
                  .decoration = deco,
                  .enfant = rangee(Enfants{cree<Etendu>(cree<RangeeRepliee>(8, std::move(gauche))),
                                           texte(format::montant(lecture::entier(ligne, "montant").value_or(0)),
                                                 {.style = jetons::texte(jetons::t14)})},
                                   12)});
}

} // namespace

// The fond part is always present when a till is given. Expenses and credit are added only when
// they are not zero, giving for example "venue · member · fond X · à crédit Y" when there are no
// expenses.
std::string BarreCaisse::faits(const std::string& etablissement, const std::string& membre,
                               const std::optional<Json>& caisse) {
    std::string ligne = etablissement + " · " + membre;
    if (caisse) {
        ligne += " · fond " + format::montant(lecture::entier(*caisse, "fond_declare"));
        if (const int64_t sorties = lecture::entier(*caisse, "depenses").value_or(0); sorties != 0)
            ligne += " · sorties " + format::montant(sorties);
        if (const int64_t credit = lecture::entier(*caisse, "a_credit").value_or(0); credit != 0)
            ligne += " · à crédit " + format::montant(credit);
    }
    return ligne;
}

// The lambda copies the element's fields, so the consumer does not read the element after it is
// built. The bar is rebuilt whenever the app or team state changes. The venue name stays empty
// until the app is ready (pretDe returns null).
PtrElement BarreCaisse::construire(Contexte&) const {
    return cree<Consommateur>([titre = titre, caisse = caisse, actions = actions, tire = tire,
                               onStock = onStock](Contexte& ctx, Surveillant& s) -> PtrElement {
        const Pret* pret = pretDe(s.surveiller(appliProvider));
        const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
        const std::string lieu = pret ? pret->configuration.nomEtablissement() : std::string();
        const std::string membre = equipe.membre ? equipe.membre->nom() : std::string();
        // The facts line is drawn in white at 85 % opacity, set apart from the yellow title.
        QColor blanc85 = Couleurs::blanc;
        blanc85.setAlphaF(0.85);
        auto bloc = colonne(
            Enfants{texte(titre, {.style = jetons::texte(jetons::t24, {.couleur = Couleurs::jaune, .titre = true}),
                                  .lignesMax = 1,
                                  .debordement = Debordement::ellipse}),
                    texte(faits(lieu, membre, caisse),
                          {.style = jetons::texte({13, 19.5}, {.couleur = blanc85, .graisse = 600})})},
            0, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min);
        // The title block takes the remaining width, followed by a 12-wide gap and then the member
        // menu.
        Enfants contenu{rangee(Enfants{cree<Etendu>(bloc), cree<BoiteTaillee>(12.0, std::nullopt), cree<MenuMembre>(onStock)},
                               0, AlignementTransversal::centre)};
        // The actions row is added only when actions are given, and it wraps with spacing 8.
        if (actions) {
            contenu.push_back(espaceVertical(12));
            contenu.push_back(cree<RangeeRepliee>(8, *actions, 0.5, false, std::nullopt, tire, Cle("actions-caisse")));
        }
        // The media's top padding is added to the 12, so the bar's content sits below it while the
        // dark background extends behind it.
        const double haut = DonneesMedia::de(ctx).remplissage.haut;
        return boite({.remplissage = Marges{16, haut + 12, 16, 12},
                      .couleur = Couleurs::encre.rgba(),
                      .enfant = colonne(std::move(contenu), 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                                        TailleAxePrincipal::min)});
    });
}

// For example, a table with reference "5" gives "Table 5". Any other type shows the reference
// alone.
std::string Panneau::titre(const Json& addition) {
    const std::string reference = lecture::texte(addition, "reference");
    return lecture::texte(addition, "type") == "table" ? "Table " + reference : reference;
}

// The outer builder supplies the Occupation. The inner consumer captures it by reference, so every
// wrapped button of a build shares that one occupation.
PtrElement Panneau::construire(Contexte&) const {
    return cree<AvecOccupation>([a = addition, onEncaisser = onEncaisser, onDetail = onDetail,
                                 onRefuser = onRefuser](Contexte&, Occupation& occupation) -> PtrElement {
        return cree<Consommateur>([a, onEncaisser, onDetail, onRefuser, &occupation](Contexte& ctx,
                                                                                     Surveillant& s) -> PtrElement {
            const std::string type = lecture::texte(a, "type");
            const std::string session = lecture::texte(a, "session");
            const std::string commande = lecture::texte(a, "commande");
            const std::string statut = lecture::texte(a, "statut");
            // A missing amount counts as 0. That hides the promo code and leaves the pay button
            // with no handler.
            const int64_t reste = lecture::entier(a, "reste_a_payer").value_or(0);
            const std::string titre = Panneau::titre(a);
            const Pret* pret = pretDe(s.surveiller(appliProvider));
            const std::string lieu = pret ? pret->configuration.nomEtablissement() : std::string();
            const bool imprimer = s.surveiller(peutImprimerProvider(impression::Usage::caisse));

            std::optional<Json> detail;
            // The detail is read only for a bill with a session. A takeaway or counter bill
            // without a session shows no lines and prints with no detail.
            if (!session.empty()) {
                try {
                    detail = LectureJson::objet(
                        s.surveiller(lectureProvider("/sessions/" + chemins::segment(session) + "/detail")));
                } catch (const std::exception&) {
                    // a detail of another shape shows no lines
                }
            }
            // lignes keeps every line, hidden ones included. That full list goes to the payment
            // target, while only the display filters it.
            std::vector<Json> lignes;
            if (detail)
                for (const Json& l : lecture::objets(*detail, "lignes"))
                    lignes.push_back(l);

            Enfants e;
            // Header: what the bill is and what it still owes.
            auto gauche = colonne(
                Enfants{texte(titre, {.style = jetons::texte(jetons::t30, {.titre = true})}),
                        texte(genrePanneauCaisse(type) + " · depuis " + format::depuis(lecture::texte(a, "depuis")),
                              {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600})})},
                0, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min);
            auto droite = colonne(
                Enfants{texte("Reste à payer", {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600}),
                                                .alignement = AlignementTexte::droite}),
                        texte(format::montant(reste), {.style = jetons::texte(jetons::t30, {.titre = true}),
                                                       .alignement = AlignementTexte::droite})},
                0, AlignementTransversal::fin, AlignementPrincipal::debut, TailleAxePrincipal::min);
            e.push_back(rangee(Enfants{cree<Etendu>(gauche), droite}, 12, AlignementTransversal::debut));

            // The callbacks capture a pointer to the build context and resolve PorteeEtat from it
            // when tapped.
            Contexte* ici = &ctx;
            // Makes a tap handler that sends action t with data d and announces succes. The
            // action's result is not used.
            auto agirIci = [ici, &occupation](std::string t, Json d, std::string succes) {
                return occupation.sur([ici, t, d, succes]() -> moteur::TacheLiee {
                    co_await agir::agir(*ici, PorteeEtat::de(*ici), t, d, optionsAgir(succes));
                });
            };

            // The takeaway customer's contact.
            if (type == "emporter" && !lecture::texte(a, "whatsapp_client").empty()) {
                // When a first name is known, it is appended to the thread title as "Commande
                // <title> · <first name>". Messages are available only when the bill has an order
                // id. The contact also receives whether the order is "a_confirmer" and the unread
                // count, which defaults to 0.
                const std::string prenom = lecture::texte(a, "prenom_client");
                std::function<void()> messages;
                if (!commande.empty())
                    messages = occupation.sur([ici, commande, titreFil = "Commande " + titre +
                                                                         (prenom.empty() ? "" : " · " + prenom)]() {
                        return ouvrirFil(*ici, commande, titreFil);
                    });
                e.push_back(espaceVertical(12));
                e.push_back(cree<ContactClient>(prenom, lecture::texte(a, "whatsapp_client"), lieu, titre,
                                                statut == "a_confirmer", messages,
                                                lecture::entier(a, "messages_a_lire").value_or(0), Cle("contact")));
            }

            // The lines as the session's detail gives them.
            if (detail) {
                // rangeeLigne is told it has the first row when no row has been added yet. A
                // hidden first line therefore does not leave a border at the top. When no line is
                // shown, nothing is added, not even the spacing.
                Enfants rangees;
                for (const Json& l : lignes)
                    if (lignePresentee(l)) rangees.push_back(rangeeLigne(l, rangees.empty()));
                if (!rangees.empty()) {
                    e.push_back(espaceVertical(16));
                    e.push_back(colonne(std::move(rangees), 0, AlignementTransversal::etirer));
                }
            }

            // The customer's loyalty rewards, then the promo code while something is left to pay.
            e.push_back(cree<RecompenseFidelite>(session.empty() ? std::nullopt : std::optional<std::string>(session),
                                                 commande, reste, Cle("bloc-fidelite")));
            // The loyalty block is always added and is given the amount owed. The promo code
            // appears only while something is still owed.
            if (reste > 0)
                e.push_back(cree<CodePromoCaisse>(session.empty() ? std::nullopt : std::optional<std::string>(session),
                                                  commande, Cle("bloc-code-promo")));

            e.push_back(espaceVertical(16));
            // Empty session and order ids become nullopt in the payment target.
            Cible cible{.session = session.empty() ? std::nullopt : std::optional<std::string>(session),
                        .commande = commande.empty() ? std::nullopt : std::optional<std::string>(commande),
                        .libelle = titre,
                        .resteAPayer = reste,
                        .lignes = lignes};
            // The label shows the amount even when it is 0. The tap does nothing unless something
            // is owed and onEncaisser is set.
            e.push_back(cree<Bouton>(ChampsBouton{.libelle = "Encaisser " + format::montant(reste),
                                                  .taille = TailleBouton::grand,
                                                  .pleineLargeur = true,
                                                  .onTap = reste > 0 && onEncaisser ? std::function<void()>([onEncaisser, cible] {
                                                      onEncaisser(cible);
                                                  })
                                                                                    : nullptr},
                                     Cle("encaisser-addition")));

            // Table detail and printing.
            Enfants grille;
            // The table detail button uses the onDetail given by the parent.
            if (type == "table")
                grille.push_back(cree<Bouton>(ChampsBouton{.libelle = "Détail de la table",
                                                           .variante = Variante::secondaire,
                                                           .pleineLargeur = true,
                                                           .onTap = onDetail},
                                              Cle("detail-table")));
            // Printing is offered only when printing is allowed for the register. An empty order
            // id is passed as nullopt.
            if (imprimer) {
                std::optional<std::string> idCommande;
                if (!commande.empty()) idCommande = commande;
                grille.push_back(cree<Bouton>(
                    ChampsBouton{.libelle = "Imprimer l’addition",
                                 .variante = Variante::secondaire,
                                 .pleineLargeur = true,
                                 .onTap = occupation.sur([ici, detail, titre, idCommande]() {
                                     return imprimerAddition(PorteeEtat::de(*ici), detail, titre,
                                                             idCommande);
                                 })},
                    Cle("imprimer-addition")));
            }
            // The two-column grid is added only when it holds at least one button.
            if (!grille.empty()) {
                e.push_back(espaceVertical(8));
                e.push_back(cree<Grille>(2, 8, std::move(grille)));
            }

            // Delivery needs a takeaway bill that has an order id.
            if (type == "emporter" && !commande.empty()) {
                e.push_back(espaceVertical(8));
                e.push_back(cree<Bouton>(ChampsBouton{.libelle = "Livrer cette commande",
                                                      .variante = Variante::secondaire,
                                                      .icone = cree<Icone>(iconeCamionnette, 20, std::nullopt, Couleurs::encre),
                                                      .pleineLargeur = true,
                                                      .onTap = occupation.sur([ici, commande, titre]() {
                                                          return ouvrirPreparerLivraison(*ici,
                                                                                         commande, titre);
                                                      })},
                                         Cle("livrer")));
            }
            // Confirm and hand-over send the order id to "emporter.confirmer" and
            // "emporter.retirer". Refuser calls the onRefuser given by the parent.
            if (type == "emporter") {
                e.push_back(espaceVertical(8));
                e.push_back(cree<Grille>(
                    2, 8,
                    Enfants{cree<Bouton>(ChampsBouton{.libelle = "Confirmer",
                                                      .variante = Variante::secondaire,
                                                      .pleineLargeur = true,
                                                      .onTap = agirIci("emporter.confirmer", Json{{"commande", commande}},
                                                                       "Commande confirmée")},
                                         Cle("confirmer")),
                            cree<Bouton>(ChampsBouton{.libelle = "Remise au client",
                                                      .variante = Variante::secondaire,
                                                      .pleineLargeur = true,
                                                      .onTap = agirIci("emporter.retirer", Json{{"commande", commande}},
                                                                       "Remise au client")},
                                         Cle("remettre")),
                            cree<Bouton>(ChampsBouton{.libelle = "Refuser",
                                                      .variante = Variante::danger,
                                                      .pleineLargeur = true,
                                                      .onTap = onRefuser},
                                         Cle("refuser"))}));
            }
            // Everything is laid out in one card as a column stretched to its width.
            return cree<Carte>(colonne(std::move(e), 0, AlignementTransversal::etirer));
        });
    });
}
