/*
 * Lists purchase orders and prepares new ones. EtatBons reads base/bons-commande and draws one
 * card per order. For drafts and sent orders it offers sending by WhatsApp and cancelling; both go
 * through m_action and, when they write, end in a PATCH of the status followed by a reread of the
 * list. EtatFicheBon runs inside a sheet: it waits for the suppliers and stock products, collects
 * quantities and estimated prices per product, writes the new order, then closes the sheet with
 * true so the list reloads.
 */
#include "patron/achats/page_achats.h"

#include "etat/annonces.h"
#include "etat/plateforme.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/liens.h"
#include "noyau/textes.h"
#include "patron/achats/pieces_achats.h"
#include "patron/ecriture_patron.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "patron/offres/page_offres.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/liens.h"
#include "moteur/saisie/controleur.h"

#include <QString>
#include <QUrl>

#include <memory>

using namespace moteur;
namespace P = CouleursPatron;

namespace achats {

namespace {

// Badge text and tone shown for an order status.
struct Statut {
    const char* badge;
    patron::TonBadge ton;
};

// Maps the server's status names; an unknown one gives an empty grey badge.
Statut statutDe(const std::string& s) {
    if (s == "brouillon") return {"À envoyer", patron::TonBadge::attente};
    if (s == "envoye") return {"Envoyé", patron::TonBadge::bleu};
    if (s == "recu_partiel") return {"Reçu en partie", patron::TonBadge::attente};
    if (s == "recu") return {"Reçu", patron::TonBadge::vert};
    if (s == "annule") return {"Annulé", patron::TonBadge::gris};
    return {"", patron::TonBadge::gris};
}

// The order's number as the server gives it (a text or a number).
std::string numeroDe(const Json& bon) {
    // A missing "numero" member, or one that is neither text nor an integer, gives an empty
    // number.
    const Json* n = lecture::membre(bon, "numero");
    if (!n) return {};
    if (n->is_string()) return n->get<std::string>();
    if (const auto e = lecture::entier(*n)) return std::to_string(*e);
    return {};
}

class EtatBons : public StateDe<Bons> {
public:
    PtrElement construire(Contexte& ctx) override {
        // Kept for the coroutines, which run after this build and need the container for writes
        // and rereads and the opener for links.
        m_conteneur = &PorteeEtat::de(ctx);
        m_liens = PorteeEtat::de(ctx).lire(plateformeProvider)->liens;
        return controle::selonLecture(cle(), [this](const Json& v) { return corps(v); });
    }

private:
    // One key serves both for reading the list and for rereading it after a status change or a new
    // order.
    CleLecture cle() const { return {element().base + "/bons-commande", 0}; }

    // An answer that isn't an array is refused by throwing.
    PtrElement corps(const Json& valeur) {
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        Enfants cartes;
        // Each object of the array becomes a card; the new-order button follows either the cards
        // or the empty notice.
        for (const Json& b : lecture::objets(valeur)) cartes.push_back(carte(b));
        Enfants lignes;
        if (cartes.empty())
            lignes.push_back(cree<patron::VidePatron>("Aucun bon de commande",
                                                      "Préparez la commande, envoyez-la au fournisseur par WhatsApp ; la caisse "
                                                      "pointe la livraison à l’arrivée."));
        else
            lignes.push_back(pile(std::move(cartes), 12));
        lignes.push_back(espace(0, 16));
        lignes.push_back(principal("Nouveau bon de commande", m_occupation.sur([this]() -> QCoro::Task<> { return nouveau(); }),
                                   Cle("nouveau-bon")));
        return pile(std::move(lignes));
    }

    PtrElement carte(const Json& bon) {
        const std::string id = lecture::texte(bon, "id");
        const std::string statut = lecture::texte(bon, "statut");
        const Statut s = statutDe(statut);
        const std::string numero = numeroDe(bon);
        // The header shows the number and supplier name, with the status badge at the right.
        Enfants contenu{rangee({cree<Etendu>(patron::texteGras(numero + " · " + lecture::texte(lecture::objet(bon, "fournisseur"), "nom"))),
                                espace(8, 0), cree<patron::BadgePatron>(s.badge, s.ton)},
                               0, AlignementTransversal::centre)};
        for (const Json& l : lecture::objets(bon, "lignes")) {
            std::string t = std::to_string(lecture::entier(l, "quantite").value_or(0)) + " " + lecture::texte(l, "unite") + " · " +
                            lecture::texte(l, "nom");
            // The received quantity is added only once at least one unit has arrived.
            if (const std::int64_t recu = lecture::entier(l, "quantite_recue").value_or(0); recu >= 1)
                t += " (reçu " + std::to_string(recu) + ")";
            contenu.push_back(texte(t));
        }
        // The estimated total shows only when it is positive.
        if (const std::int64_t total = lecture::entier(bon, "total_estime").value_or(0); total > 0)
            contenu.push_back(gris("Environ " + format::montant(total)));
        // Only drafts and sent orders get actions; received, partly received and cancelled ones
        // are read only.
        if (statut == "brouillon" || statut == "envoye") {
            // A copy of the order owned by the lambdas, which run after this build returns.
            Json copie = bon;
            contenu.push_back(espace(0, 8));
            // A draft is sent for the first time; a sent order can be sent again, which only
            // reopens the link. While an action runs, both buttons get no handler.
            contenu.push_back(cree<RangeeRepliee>(
                8, Enfants{cree<Bouton>(ChampsBouton{.libelle = statut == "brouillon" ? "Envoyer par WhatsApp" : "Renvoyer par WhatsApp",
                                                     .variante = Variante::bleu,
                                                     .hauteur = 44,
                                                     .tailleTexte = jetons::tBouton,
                                                     .onTap = m_action.active() ? nullptr
                                                                                : m_action.sur([this, copie]() -> QCoro::Task<> {
                                                                                      return envoyer(copie);
                                                                                  })},
                                        Cle("envoyer:" + id)),
                           cree<Bouton>(ChampsBouton{.libelle = "Annuler le bon",
                                                     .variante = Variante::danger,
                                                     .hauteur = 44,
                                                     .tailleTexte = jetons::tBouton,
                                                     .onTap = m_action.active()
                                                                  ? nullptr
                                                                  : m_action.sur([this, copie, numero]() -> QCoro::Task<> {
                                                                        return changerStatut(copie, "annule", "Bon " + numero + " annulé.");
                                                                    })},
                                        Cle("annuler:" + id))}));
        }
        // Each card carries the order id in its key, as do its two buttons.
        return cree<patron::CartePatron>(patron::ChampsCartePatron{.contenu = pile(std::move(contenu), 4)}, Cle("bon:" + id));
    }

    // Parameters are taken by value so they stay valid across the await. The body is a PATCH of
    // {"statut": ...} on the order's own path, followed by a reread of the list key.
    QCoro::Task<> changerStatut(Json bon, std::string statut, std::string succes) {
        const Garde g = garde();
        // Nothing is written before construire has stored the container.
        if (!m_conteneur) co_return;
        Conteneur* conteneur = m_conteneur;
        const std::string chemin = element().base + "/bons-commande/" + chemins::segment(lecture::texte(bon, "id"));
        EcriturePatron ecriture{.methode = "PATCH",
                                                         .chemin = chemin,
                                                         .corps = Json{{"statut", statut}},
                                                         .succes = std::move(succes),
                                                         .relire = {cle()}};
        co_await ecrirePatron(*conteneur, std::move(ecriture));
        (void)g;
    }

    QCoro::Task<> envoyer(Json bon) {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        const Json& fournisseur = lecture::objet(bon, "fournisseur");
        const std::string telephone = lecture::texte(fournisseur, "telephone");
        // With no phone number, the user is pointed to « Fournisseurs » and nothing is opened.
        if (telephone.empty()) {
            annonces.erreur("Ajoutez le numéro de " + lecture::texte(fournisseur, "nom") + " dans « Fournisseurs ».");
            co_return;
        }
        // The message is the order's "texte" field as received from the server.
        const std::string lien = lienWhatsApp(telephone, lecture::texte(bon, "texte"));
        // A local owner keeps the opener alive across the await.
        std::shared_ptr<OuvreurLiens> liens = m_liens;
        bool ouvert = false;
        // A missing opener, an empty link, a refusal or an exception all count as not opened and
        // end with the WhatsApp error.
        try {
            ouvert = liens && !lien.empty() && co_await liens->ouvrir(QUrl(QString::fromStdString(lien), QUrl::StrictMode));
        } catch (...) {
            ouvert = false;
        }
        if (!ouvert) {
            annonces.erreur(textes::whatsappIndisponible);
            co_return;
        }
        // If the guard no longer holds after the await, nothing is written.
        if (!g) co_return;
        // Only a draft becomes "envoye"; resending an order that is already sent writes nothing.
        if (lecture::texte(bon, "statut") == "brouillon")
        {
            std::string statut = "envoye", succes = "Bon " + numeroDe(bon) + " noté comme envoyé.";
            co_await changerStatut(bon, std::move(statut), std::move(succes));
        }
    }

    // Opens the sheet with a FicheBon on the same base; a true result rereads the list.
    QCoro::Task<> nouveau() {
        const Garde g = garde();
        const std::string base = element().base;
        // base is captured by value because the sheet builds its content later, outside this
        // frame.
        patron::ContenuFeuille contenu = [base](Contexte&) -> PtrElement { return cree<FicheBon>(base); };
        std::string titre = "Nouveau bon de commande";
        const std::optional<bool> r = co_await patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre));
        // All three must hold: the state is still there, the order was saved, and the container is
        // known.
        if (g && r.value_or(false) && m_conteneur) relirePatron(*m_conteneur, cle());
    }

    // Busy state of the new-order button.
    Occupation m_occupation{*this};
    // The order buttons: one send or cancel at a time (a second tap while the link opens or the
    // status is written does nothing).
    Occupation m_action{*this};
    Conteneur* m_conteneur = nullptr;
    std::shared_ptr<OuvreurLiens> m_liens;
};

// Form for one new order, shown in a sheet.
class EtatFicheBon : public StateDe<FicheBon> {
public:
    // Chosen supplier id; empty until the user picks one, and enregistrer requires it.
    std::optional<std::string> fournisseur;
    ControleurTexte note;

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const std::string& base = element().base;
            const CleLecture cleFournisseurs{base + "/fournisseurs", 0};
            const CleLecture cleProduits{base + "/stock/produits", 0};
            // A failed read of either list replaces the form with its failure element.
            if (PtrElement echec = controle::echecDesLectures(ctx, s, {cleFournisseurs, cleProduits})) return echec;
            const Json* fournisseurs = s.surveiller(lecturePatronProvider(cleFournisseurs)).donnee();
            const Json* produits = s.surveiller(lecturePatronProvider(cleProduits)).donnee();
            // Both lists first: a list still on its way is not an empty one ("Ajoutez d’abord un
            // fournisseur").
            if (!fournisseurs || !produits) return gris("Chargement…");
            return formulaire(*fournisseurs, *produits);
        });
    }

private:
    // Builds the form from both lists. Suppliers for which lecture::faux(f, "actif") holds are
    // left out of the choice.
    PtrElement formulaire(const Json& fournisseurs, const Json& produits) {
        Options actifs;
        for (const Json& f : lecture::objets(fournisseurs))
            if (!lecture::faux(f, "actif")) actifs.emplace_back(lecture::texte(f, "id"), lecture::texte(f, "nom"));
        // Without active suppliers, the choice is replaced by a hint pointing to « Fournisseurs ».
        Enfants lignes{titreChamp("Fournisseur")};
        if (actifs.empty())
            lignes.push_back(gris("Ajoutez d’abord un fournisseur, dans l’onglet « Fournisseurs »."));
        else
            lignes.push_back(cree<Choix>(std::move(actifs), fournisseur, std::vector<std::string>{},
                                         [g = garde(), this](const std::string& v) {
                                             if (g) modifier([&] { fournisseur = v; });
                                         },
                                         "fournisseur:"));
        lignes.push_back(espace(0, 12));
        lignes.push_back(titreChamp("Quantités à commander"));
        // With no stock product nothing can be ordered, so only a hint is shown.
        const auto liste = lecture::objets(produits);
        if (liste.empty()) {
            lignes.push_back(gris("Aucun produit de stock. Ajoutez-les dans « Stock »."));
        } else {
            // Column headings are sized to the quantity (72) and price (104) boxes below so they
            // line up.
            auto entete = [](const std::string& t, double l) {
                return cree<BoiteTaillee>(l, std::nullopt,
                                          texte(t, {.style = jetons::texte(jetons::t(13), {.couleur = P::attenue, .graisse = 800})}));
            };
            Enfants rangs{rangee({cree<Etendu>(espace(0, 0)), entete("Quantité", 72), espace(8, 0), entete("Prix estimé (F)", 104)},
                                 0, AlignementTransversal::fin)};
            for (const Json& p : liste) {
                const std::string id = lecture::texte(p, "id");
                // Each product's boxes come from m_quantites and m_prix by product id, the same
                // maps that enregistrer reads.
                rangs.push_back(rangee({cree<Etendu>(texte(nomProduit(p))), espace(12, 0),
                                        boite(m_quantites[id], "0", 72, Cle("quantite:" + id),
                                              "Quantité de " + lecture::texte(p, "nom")),
                                        espace(8, 0),
                                        boite(m_prix[id], "–", 104, Cle("prix:" + id),
                                              "Prix estimé de " + lecture::texte(p, "nom"))},
                                       0, AlignementTransversal::centre));
            }
            lignes.push_back(pile(std::move(rangs), 8));
            lignes.push_back(espace(0, 8));
            lignes.push_back(gris("Prix estimé : ce que la ligne devrait coûter en tout. Facultatif, pour prévoir la dépense.", 13));
        }
        lignes.push_back(espace(0, 12));
        lignes.push_back(cree<Champ>(ChampsChamp{.libelle = "Mot pour le fournisseur (facultatif)",
                                                 .controleur = &note,
                                                 .indication = "Livrer avant 16 h",
                                                 .longueurMax = 200},
                                     Cle("note")));
        lignes.push_back(espace(0, 16));
        lignes.push_back(principal("Préparer le bon",
                                   m_occupation.active() ? nullptr
                                                         : m_occupation.sur([this]() -> QCoro::Task<> { return enregistrer(); }),
                                   Cle("preparer-bon")));
        return pile(std::move(lignes));
    }

    // Collects lines in the maps' order, then checks the supplier and that at least one line
    // remains before writing.
    QCoro::Task<> enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        Json lignes = Json::array();
        for (const std::string& produit : m_quantites.ordre()) {
            const auto q = nombre(m_quantites[produit].texte());
            // A quantity that nombre can't read, or one below 1, drops the line, so an empty or
            // zero box orders nothing.
            if (!q || *q < 1) continue;
            const auto prix = nombre(m_prix[produit].texte());
            // A price that can't be read is sent as JSON null, and the line is kept.
            lignes.push_back({{"produit", produit}, {"quantite", *q}, {"prix_estime", prix ? Json(*prix) : Json()}});
        }
        if (!fournisseur) {
            annonces.erreur("Choisissez le fournisseur.");
            co_return;
        }
        if (lignes.empty()) {
            annonces.erreur("Donnez la quantité d’au moins un produit.");
            co_return;
        }
        // The note is trimmed; an empty note is still sent.
        EcriturePatron ecriture{.chemin = element().base + "/bons-commande",
                           .corps = Json{{"fournisseur", *fournisseur}, {"note", format::rogne(note.texte())}, {"lignes", std::move(lignes)}},
                           .succes = std::string("Bon de commande préparé.")};
        const std::optional<Json> r =co_await ecrirePatron(PorteeEtat::de(contexte()), std::move(ecriture));
        // Closing with true tells the list to reread. If the write returns nothing, the sheet
        // stays open with its entries.
        if (g && r) patron::fermerFeuille<bool>(contexte(), true);
    }

    // Quantity and price controllers, one of each per product id.
    Controleurs m_quantites, m_prix;
    Occupation m_occupation{*this};
};

} // namespace

// Each page and each sheet gets a fresh state.
std::unique_ptr<State> Bons::creerEtat() const {
    return std::make_unique<EtatBons>();
}
std::unique_ptr<State> FicheBon::creerEtat() const {
    return std::make_unique<EtatFicheBon>();
}

} // namespace achats
