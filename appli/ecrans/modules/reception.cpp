/*
 * Records a goods reception. It reads purchase orders and stock products, lets the user pick an
 * order or none, and takes a received quantity and a total price for each active product. Picking
 * an order prefills what is still due on each of its lines. The text controllers are created
 * lazily per product and live in the state, so typed values survive rebuilds and reloads of the
 * readings. Saving gathers lines with a quantity of at least 1 into one "stock.reception" action
 * through agir. On success it reloads both readings and closes the dialog; otherwise the form
 * stays open for another try.
 */
#include "ecrans/modules/reception.h"

#include "ecrans/commun/agir.h"
#include "ecrans/commun/motif.h"
#include "ecrans/modules/affichage.h"
#include "etat/lectures.h"
#include "noyau/lecture.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"
#include "noyau/format.h"

#include <algorithm>
#include <map>
#include <memory>

using namespace moteur;

namespace {

// Both readings are watched by the dialog and reloaded after a saved reception.
constexpr const char* cheminBons = "/equipe/bons-commande";
constexpr const char* cheminStock = "/stock";

// A typed whole number of at least 0, else 0.
int64_t nombreSaisi(const std::string& texte) {
    // Trims the text, then accepts plain digits only, at most nine, so the value always fits. A
    // sign, an inner space, a letter or an empty text gives 0. For example, " 12 " gives 12, "1 2"
    // gives 0 and "-3" gives 0.
    const std::string t = format::rogne(texte);
    if (t.empty() || t.size() > 9) return 0;
    int64_t n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A product counts as active unless `actif` is present and is the boolean false. A missing or
// non-boolean value keeps it.
bool actif(const Json& produit) {
    const Json* a = lecture::membre(produit, "actif");
    return !(a && a->is_boolean() && !a->get<bool>());
}

class Reception : public ElementAvecEtat {
public:
    std::unique_ptr<State> creerEtat() const override;
};

class EtatReception : public StateDe<Reception> {
public:
    // Watches both readings. While the orders aren't read, the order picker is simply left out;
    // while the stock isn't read, its wait text shows.
    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const modules::ListeLue bons = modules::lireListe(s, cheminBons);
            const modules::ListeLue stock = modules::lireListe(s, cheminStock);
            return contenu(bons.liste.value_or(std::vector<Json>{}), stock);
        });
    }

private:
    // The "Reçu" boxes, in the order they were made; the "Payé (F)" boxes.
    std::vector<std::pair<std::string, std::unique_ptr<ControleurTexte>>> m_quantites;
    // Price boxes by product id. Their order doesn't matter, since enregistrer looks them up while
    // walking m_quantites.
    std::map<std::string, std::unique_ptr<ControleurTexte>> m_prix;
    ControleurTexte m_note;
    // A copy of the chosen order's JSON taken at the tap, not a live view of the reading; empty
    // when receiving without an order.
    std::optional<Json> m_bon;
    // True while a save runs: the save button loses its tap and enregistrer returns at once.
    bool m_envoi = false;
    // Reception id made once per dialog and sent with every try of the save.
    const std::string m_reception = uuid7();
    const std::string m_action = Operations::nouvelleAction();

    // Finds or creates the controller for a product. Creation appends, so m_quantites keeps the
    // order in which products first needed a box. Each controller sits behind a unique_ptr, so its
    // address stays put while the vector grows, and the input boxes hold pointers to it.
    ControleurTexte& quantite(const std::string& produit) {
        for (auto& [id, c] : m_quantites)
            if (id == produit) return *c;
        m_quantites.emplace_back(produit, std::make_unique<ControleurTexte>());
        return *m_quantites.back().second;
    }
    // Same lazy creation for the price box: operator[] inserts an empty pointer first, which is
    // then filled.
    ControleurTexte& prix(const std::string& produit) {
        auto& c = m_prix[produit];
        if (!c) c = std::make_unique<ControleurTexte>();
        return *c;
    }

    std::vector<std::reference_wrapper<const Json>> lignesDuBon() const {
        return m_bon ? lecture::objets(*m_bon, "lignes") : std::vector<std::reference_wrapper<const Json>>{};
    }

    // Selecting an order, or none, first clears every typed quantity. It then puts each order
    // line's remaining quantity in that product's box: ordered 10 with 4 already received gives 6.
    // A line with nothing left stays empty. Typed prices are kept.
    void choisir(std::optional<Json> bon) {
        modifier([&] { m_bon = std::move(bon); });
        for (auto& [id, c] : m_quantites)
            c->definirTexte("");
        for (const Json& ligne : lignesDuBon()) {
            const int64_t reste = lecture::entier(ligne, "quantite").value_or(0) -
                                  lecture::entier(ligne, "quantite_recue").value_or(0);
            if (reste >= 1) quantite(lecture::texte(ligne, "produit")).definirTexte(std::to_string(reste));
        }
    }

    PtrElement contenu(const std::vector<Json>& bons, const modules::ListeLue& stock) {
        const auto libelle = [](std::string t, std::optional<double> largeur = std::nullopt) -> PtrElement {
            auto e = texte(std::move(t), {.style = jetons::texte(jetons::t14, {.graisse = 800})});
            if (!largeur) return cree<Etendu>(std::move(e));
            return cree<BoiteTaillee>(*largeur, std::nullopt, std::move(e));
        };
        Enfants enfants;
        // The order buttons show only when there is at least one order. "Sans bon" is highlighted
        // when none is chosen, and an order's button when its id matches the chosen one.
        if (!bons.empty()) {
            const std::string choisi = m_bon ? lecture::texte(*m_bon, "id") : std::string();
            Enfants boutons;
            boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = "Sans bon",
                                                        .variante = m_bon ? Variante::secondaire : Variante::bleu,
                                                        .hauteur = 44.0,
                                                        .onTap =
                                                            [g = garde(), this] {
                                                                if (g) choisir(std::nullopt);
                                                            }},
                                           Cle("bon:")));
            for (const Json& bon : bons) {
                const std::string id = lecture::texte(bon, "id");
                boutons.push_back(cree<Bouton>(
                    ChampsBouton{.libelle = lecture::texte(bon, "numero") + " · " +
                                            lecture::texte(lecture::objet(bon, "fournisseur"), "nom"),
                                 .variante = m_bon && choisi == id ? Variante::bleu : Variante::secondaire,
                                 .hauteur = 44.0,
                                 .onTap =
                                     [g = garde(), this, bon] {
                                         if (g) choisir(bon);
                                     }},
                    Cle("bon:" + id)));
            }
            enfants.push_back(colonne({modules::gras("Bon de commande"), modules::rangeeBoutons(std::move(boutons))}, 6,
                                      AlignementTransversal::etirer));
        }
        if (!stock.liste) {
            enfants.push_back(modules::gris(stock.attente));
        } else {
            // The order's products first, then the others, each part in the order read.
            std::vector<std::string> duBon;
            for (const Json& ligne : lignesDuBon())
                duBon.push_back(lecture::texte(ligne, "produit"));
            std::vector<const Json*> produits;
            // Makes two passes over the stock: the first keeps active products named in the chosen
            // order, the second the other active ones. For example, stock A, B, C with an order on
            // C gives C, A, B.
            for (int passe = 0; passe < 2; ++passe)
                for (const Json& p : *stock.liste) {
                    if (!actif(p)) continue;
                    const bool duChoix = std::find(duBon.begin(), duBon.end(), lecture::texte(p, "id")) != duBon.end();
                    if (duChoix == (passe == 0)) produits.push_back(&p);
                }
            // Inactive products are skipped, so a stock made only of inactive products also shows
            // this hint.
            if (produits.empty()) {
                enfants.push_back(modules::gris(
                    "Aucun produit de stock. Le patron les ajoute dans son espace, rubrique « Stock »."));
            } else {
                Enfants lignes;
                // Header widths 88 and 104 match the boxes below, so the columns line up.
                lignes.push_back(rangee({libelle("Produit"), libelle("Reçu", 88), libelle("Payé (F)", 104)}, 8));
                for (const Json* p : produits) {
                    const std::string id = lecture::texte(*p, "id");
                    // A missing unit reads as "unité".
                    std::string unite = lecture::texte(*p, "unite");
                    if (unite.empty()) unite = "unité";
                    lignes.push_back(rangee(
                        {cree<Etendu>(colonne({modules::gras(lecture::texte(*p, "nom")),
                                               modules::gris("en " + unite + " · en stock " +
                                                             std::to_string(lecture::entier(*p, "niveau").value_or(0)))},
                                              2, AlignementTransversal::debut)),
                         cree<BoiteTaillee>(88.0, std::nullopt,
                                            cree<BoiteSaisie>(ChampsBoiteSaisie{.controleur = &quantite(id),
                                                                                .indication = "0",
                                                                                .hauteurMin = 48,
                                                                                .chiffres = true},
                                                              Cle("recu:" + id))),
                         cree<BoiteTaillee>(104.0, std::nullopt,
                                            cree<BoiteSaisie>(ChampsBoiteSaisie{.controleur = &prix(id),
                                                                                .indication = "prix",
                                                                                .hauteurMin = 48,
                                                                                .chiffres = true},
                                                              Cle("paye:" + id)))},
                        8));
                }
                lignes.push_back(modules::gris(
                    "Le prix payé est celui de toute la quantité reçue. Vide : le prix d’achat ne change pas."));
                enfants.push_back(colonne(std::move(lignes), 10, AlignementTransversal::etirer));
            }
        }
        enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Note (facultatif)",
                                                  .controleur = &m_note,
                                                  .indication = "Il manque un casier, livré demain"},
                                      Cle("note")));
        // While m_envoi is set, the button is drawn with no tap.
        enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = "Enregistrer la livraison",
                                                    .taille = TailleBouton::grand,
                                                    .pleineLargeur = true,
                                                    .onTap = m_envoi ? nullptr : std::function<void()>([g = garde(), this] {
                                                        if (g) lancer(enregistrer());
                                                    })},
                                       Cle("enregistrer")));
        return colonne(std::move(enfants), 14, AlignementTransversal::etirer);
    }

    // Checks the input before anything is sent; an empty set of lines ends with an error and no
    // server call.
    QCoro::Task<> enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        if (m_envoi) co_return;
        Json lignes = Json::array();
        // Lines follow the m_quantites order. Quantities below 1 or unreadable are skipped, and a
        // price goes along as cout_total only when above 0, so an empty price box sends no cost.
        for (const auto& [produit, c] : m_quantites) {
            const int64_t n = nombreSaisi(c->texte());
            if (n < 1) continue;
            Json ligne{{"produit", produit}, {"quantite", n}};
            const auto p = m_prix.find(produit);
            if (const int64_t cout = p == m_prix.end() ? 0 : nombreSaisi(p->second->texte()); cout > 0)
                ligne["cout_total"] = cout;
            lignes.push_back(std::move(ligne));
        }
        if (lignes.empty()) {
            annonces.erreur("Donnez la quantité reçue d’au moins un produit.");
            co_return;
        }
        const Garde g = garde();
        Contexte& ctx = contexte();
        Conteneur& conteneur = PorteeEtat::de(ctx);
        modifier([&] { m_envoi = true; });
        Json donnees{{"reception", m_reception}};
        // With an order, its id goes along and, when present, its supplier's id.
        if (m_bon) {
            donnees["bon"] = lecture::texte(*m_bon, "id");
            // An order whose supplier the server left out names none.
            const std::string fournisseur = lecture::texte(lecture::objet(*m_bon, "fournisseur"), "id");
            if (!fournisseur.empty()) donnees["fournisseur"] = fournisseur;
        }
        // A note is sent only when it isn't blank after trimming.
        if (const std::string note = format::rogne(m_note.texte()); !note.empty()) donnees["note"] = note;
        donnees["lignes"] = std::move(lignes);
        OptionsAgir options;
        options.titre = std::string("Livraison reçue");
        options.succes = std::string("Livraison enregistrée : le stock est à jour.");
        options.action = m_action;
        // Stays empty when agir throws; the error is announced and the save is re-enabled below.
        std::optional<Resultat> r;
        try {
            auto tache =
                agir::agir(ctx, conteneur, std::string("stock.reception"), std::move(donnees), std::move(options));
            r = co_await std::move(tache);
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        // After the await, the state is touched only while the guard still holds.
        if (!g) co_return;
        // Success reloads the stock and the orders, so levels and received quantities update, then
        // closes with true. Any other outcome re-enables the save and keeps what was typed.
        if (r && r->enregistre()) {
            relireLecture(conteneur, cheminStock);
            relireLecture(conteneur, cheminBons);
            fermerDialogue(contexte(), true);
            co_return;
        }
        modifier([&] { m_envoi = false; });
    }
};

std::unique_ptr<State> Reception::creerEtat() const {
    return std::make_unique<EtatReception>();
}

} // namespace

// Opens the large dialog and waits until it closes; its result isn't used.
QCoro::Task<> ouvrirReception(Contexte& ctx) {
    auto tache = ouvrirDialogue<bool>(
        ctx, [](Contexte&) { return cree<Reception>(); }, "Livraison reçue",
        OptionsDialogue{.description = "Comptez ce qui arrive, donnez le prix payé : le stock et le prix d’achat se "
                                       "mettent à jour.",
                        .large = true});
    co_await std::move(tache);
}
