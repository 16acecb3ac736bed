#include "patron/achats/page_achats.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "etat/plateforme.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/jours.h"
#include "noyau/lecture.h"
#include "noyau/liens.h"
#include "noyau/textes.h"
#include "patron/ecriture_patron.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "patron/offres/page_offres.h"
#include "patron/page_onglets.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/plateforme/liens.h"
#include "moteur/plateforme/services.h"
#include "moteur/saisie/controleur.h"

#include <QString>
#include <QUrl>

#include <map>
#include <memory>

using namespace moteur;
namespace P = CouleursPatron;

namespace achats {
namespace {


using offres::Choix;
using offres::gris;
using offres::nombre;
using offres::Options;
using offres::principal;
using offres::titreChamp;
using patron::espace;
using patron::pile;

// "Flag 65 cl (bouteille)", "unité" when the unit is missing.
std::string nomProduit(const Json& produit) {
    std::string unite = lecture::texte(produit, "unite");
    if (unite.empty()) unite = "unité";
    return lecture::texte(produit, "nom") + " (" + unite + ")";
}

// A text controller per key, made the first time the key is asked and kept in insertion order.
class Controleurs {
public:
    ControleurTexte& operator[](const std::string& cle) {
        auto it = m_parCle.find(cle);
        if (it == m_parCle.end()) {
            m_ordre.push_back(cle);
            it = m_parCle.emplace(cle, std::make_unique<ControleurTexte>()).first;
        }
        return *it->second;
    }
    const std::vector<std::string>& ordre() const { return m_ordre; }
    bool contient(const std::string& cle) const { return m_parCle.count(cle) != 0; }

private:
    std::map<std::string, std::unique_ptr<ControleurTexte>> m_parCle;
    std::vector<std::string> m_ordre;
};

// `libelle`: what a screen reader says of the box (its hint alone says nothing).
PtrElement boite(ControleurTexte& c, const std::string& indication, double largeur, Cle cle,
                 std::string libelle) {
    return cree<BoiteTaillee>(largeur, std::nullopt,
                              cree<BoiteSaisie>(ChampsBoiteSaisie{.controleur = &c,
                                                                  .indication = indication,
                                                                  .hauteurMin = 48,
                                                                  .chiffres = true,
                                                                  .libelle = std::move(libelle)},
                                                std::move(cle)));
}

} // namespace

std::string debutPeriode(const std::string& cle, const std::string& aujourdhui) {
    const auto jour = jours::lire(aujourdhui);
    if (!jour) return aujourdhui;
    if (cle == "mois") return jours::isoDuJour(jours::premierDuMois(*jour));
    return jours::isoDuJour(jours::decaler(*jour, -((cle == "30" ? 30 : 7) - 1)));
}

TonMarge tonMarge(std::int64_t taux) {
    return taux >= 50 ? TonMarge::vert : taux >= 30 ? TonMarge::attente : TonMarge::alerte;
}

// ---- Profit -------------------------------------------------------------------------------------

namespace {

PtrElement ligneMontant(const std::string& libelle, const std::string& montant, bool fort = false) {
    return cree<Rembourrage>(
        Marges{0, 4, 0, 4},
        rangee({cree<Etendu>(fort ? patron::texteGras(libelle) : gris(libelle, 15)), espace(8, 0), patron::texteGras(montant, jetons::t(fort ? 18 : 15))}, 0,
               AlignementTransversal::centre));
}

class EtatBenefice : public StateDe<Benefice> {
public:
    std::string periode = "7";

    PtrElement construire(Contexte&) override {
        const std::string aujourdhui = jours::isoDuJour(jours::aujourdhui());
        const std::string depuis = debutPeriode(periode, aujourdhui);
        const std::string chemin =
            chemins::avecRequete(element().base + "/benefice", {{"depuis", depuis}, {"jusqu", aujourdhui}});
        return pile({cree<Choix>(Options{{"7", "7 jours"}, {"30", "30 jours"}, {"mois", "Ce mois"}}, periode,
                                 std::vector<std::string>{},
                                 [g = garde(), this](const std::string& v) {
                                     if (g) modifier([&] { periode = v; });
                                 },
                                 "periode:"),
                     espace(0, 16),
                     controle::selonLecture({chemin, 0}, [](const Json& v) { return corps(v); }, Cle(chemin))});
    }

private:
    static PtrElement corps(const Json& r) {
        if (!r.is_object()) throw std::runtime_error("objet attendu");
        const auto n = [&r](const char* cle) { return lecture::entier(r, cle).value_or(0); };
        Enfants lignes;
        if (n("ventes_sans_recette") > 0) {
            const std::string t =
                n("cout_des_ventes") != 0
                    ? format::montant(n("ventes_sans_recette")) +
                          " de ventes sans fiche recette : leur coût n’est pas compté. Ajoutez les recettes dans l’onglet « Marges »."
                    : std::string("Aucune fiche recette : le coût des plats n’est pas compté, le chiffre ci-dessous est trop "
                                  "haut. Ajoutez les recettes dans l’onglet « Marges ».");
            lignes.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{.texte = t, .ton = patron::TonAlerte::attente},
                                                        Cle("alerte-recettes")));
        }
        const std::int64_t benefice = n("benefice_estime");
        lignes.push_back(cree<patron::CartePatron>(patron::ChampsCartePatron{
            .contenu = pile({gris("Bénéfice estimé", 14),
                             texte(format::montant(benefice),
                                   {.style = jetons::texte(jetons::t36, {.couleur = benefice < 0 ? P::rouge : P::encre, .titre = true})},
                                   Cle("benefice-estime")),
                             espace(0, 8), ligneMontant("Ventes", format::montant(n("ventes"))),
                             ligneMontant("Coût des plats vendus", "\u2212 " + format::montant(n("cout_des_ventes"))),
                             ligneMontant("Marge brute", format::montant(n("marge_brute")), true),
                             ligneMontant("Dépenses de caisse", "\u2212 " + format::montant(n("depenses_caisse"))), espace(0, 8),
                             gris("Une estimation pour piloter, pas une comptabilité. Achats livrés sur la période : " +
                                      format::montant(n("achats_livres")) + ".",
                                  13)})}));
        Enfants plats;
        for (const Json& p : lecture::objets(r, "plats")) {
            const auto m = lecture::entier(p, "marge");
            plats.push_back(cree<Rembourrage>(
                Marges{0, 6, 0, 6},
                rangee({cree<Etendu>(pile({patron::texteGras(lecture::texte(p, "nom")),
                                           gris(std::to_string(lecture::entier(p, "quantite").value_or(0)) + " vendus · " +
                                                    format::montant(lecture::entier(p, "ventes").value_or(0)),
                                                13)})),
                        espace(8, 0), m ? patron::texteGras(format::montant(*m)) : patron::texteGras("sans recette", jetons::t(15), P::attenue)},
                       0, AlignementTransversal::centre)));
        }
        if (!plats.empty())
            lignes.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{.titre = "Ce qui rapporte le plus", .contenu = cree<patron::ListeSeparee>(std::move(plats))}));
        return pile(std::move(lignes), 12);
    }
};

// ---- Margins and recipes --------------------------------------------------------------------------

class EtatMarges : public StateDe<MargesPlats> {
public:
    PtrElement construire(Contexte& ctx) override {
        m_conteneur = &PorteeEtat::de(ctx);
        return controle::selonLecture(cle(), [this](const Json& v) { return corps(v); });
    }

private:
    CleLecture cle() const { return {element().base + "/marges", 0}; }

    PtrElement corps(const Json& valeur) {
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        Enfants lignes;
        for (const Json& e : lecture::objets(valeur)) lignes.push_back(ligne(e));
        if (lignes.empty()) return cree<patron::VidePatron>("La carte est vide");
        return cree<patron::CartePatron>(patron::ChampsCartePatron{.titre = "Du moins rentable au plus rentable",
                                                                   .contenu = cree<patron::ListeSeparee>(std::move(lignes))});
    }

    PtrElement ligne(const Json& e) {
        const std::string id = lecture::texte(e, "id");
        std::string detail = lecture::texte(e, "categorie") + " · vendu " + format::montant(lecture::entier(e, "prix").value_or(0));
        if (const auto c = lecture::entier(e, "cout")) detail += " · coûte " + format::montant(*c);
        PtrElement badge;
        if (const auto taux = lecture::entier(e, "taux")) {
            const TonMarge t = tonMarge(*taux);
            badge = cree<patron::BadgePatron>(format::montant(lecture::entier(e, "marge").value_or(0)) + " · " +
                                                  std::to_string(*taux) + " %",
                                              t == TonMarge::vert      ? patron::TonBadge::vert
                                              : t == TonMarge::attente ? patron::TonBadge::attente
                                                                       : patron::TonBadge::alerte,
                                              Cle("taux:" + id));
        } else {
            badge = cree<patron::BadgePatron>("Pas de recette", patron::TonBadge::gris, Cle("taux:" + id));
        }
        Json entree = e;
        return cree<Rembourrage>(
            Marges{0, 0, 0, 0},
            Semantique::bouton(
                {}, tape(cree<Rembourrage>(
                             Marges{0, 8, 0, 8},
                             rangee({cree<Etendu>(pile({patron::texteGras(lecture::texte(e, "nom")), gris(detail, 13)})),
                                     espace(8, 0), badge},
                                    0, AlignementTransversal::centre)),
                         m_occupation.sur([this, entree]() -> QCoro::Task<> { return recette(entree); }))),
            Cle("marge:" + id));
    }

    QCoro::Task<> recette(Json entree) {
        const Garde g = garde();
        const std::string base = element().base, id = lecture::texte(entree, "id");
        patron::ContenuFeuille contenu = [base, id](Contexte&) -> PtrElement { return cree<FicheRecette>(base, id); };
        std::string titre = "Recette";
        std::optional<std::string> description =
            lecture::texte(entree, "nom") + " · vendu " + format::montant(lecture::entier(entree, "prix").value_or(0));
        const std::optional<bool> r =
            co_await patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre), std::move(description));
        if (g && r.value_or(false) && m_conteneur) relirePatron(*m_conteneur, cle());
    }

    Occupation m_occupation{*this};
    Conteneur* m_conteneur = nullptr;
};

class EtatFicheRecette : public StateDe<FicheRecette> {
public:
    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const FicheRecette& f = element();
            const CleLecture cleProduits{f.base + "/stock/produits", 0};
            const CleLecture cleRecette{f.base + "/plats/" + chemins::segment(f.plat) + "/recette", 0};
            if (PtrElement echec = controle::echecDesLectures(ctx, s, {cleProduits, cleRecette})) return echec;
            const Json* produits = s.surveiller(lecturePatronProvider(cleProduits)).donnee();
            const Json* recette = s.surveiller(lecturePatronProvider(cleRecette)).donnee();
            if (!recette || !recette->is_object()) return gris("Chargement…");
            if (!m_rempli) {
                m_rempli = true;
                for (const Json& i : lecture::objets(*recette, "ingredients")) {
                    const std::string produit = lecture::texte(i, "produit");
                    if (produit.empty() || m_quantites.contient(produit)) continue;
                    const auto q = lecture::entier(i, "quantite");
                    m_quantites[produit].definirTexte(q ? std::to_string(*q) : std::string());
                }
            }
            return formulaire(*recette, produits ? *produits : Json::array());
        });
    }

private:
    PtrElement formulaire(const Json& recette, const Json& produits) {
        Enfants lignes;
        if (const auto c = lecture::entier(recette, "cout")) {
            std::string t = "Coûte " + format::montant(*c);
            if (const auto m = lecture::entier(recette, "marge"))
                t += " · marge " + format::montant(*m) + " (" + std::to_string(lecture::entier(recette, "taux").value_or(0)) + " %)";
            lignes.push_back(patron::texteGras(t));
            lignes.push_back(espace(0, 12));
        }
        lignes.push_back(titreChamp("Ce que le plat consomme"));
        Enfants rangs;
        for (const Json& p : lecture::objets(produits)) {
            if (lecture::faux(p, "actif")) continue;
            const std::string id = lecture::texte(p, "id");
            rangs.push_back(rangee({cree<Etendu>(texte(nomProduit(p))), espace(12, 0),
                                    boite(m_quantites[id], "0", 96, Cle("quantite:" + id),
                                          "Quantité de " + lecture::texte(p, "nom"))},
                                   0, AlignementTransversal::centre));
        }
        if (rangs.empty()) {
            lignes.push_back(gris("Aucun produit de stock. Ajoutez-les dans « Stock », avec leur prix d’achat."));
        } else {
            lignes.push_back(pile(std::move(rangs), 8));
            lignes.push_back(espace(0, 8));
            lignes.push_back(gris("Vide ou 0 : le plat n’en consomme pas.", 13));
        }
        lignes.push_back(espace(0, 16));
        lignes.push_back(principal("Enregistrer la recette",
                                   m_occupation.active() ? nullptr
                                                         : m_occupation.sur([this]() -> QCoro::Task<> { return enregistrer(); }),
                                   Cle("enregistrer-recette")));
        return pile(std::move(lignes));
    }

    QCoro::Task<> enregistrer() {
        const Garde g = garde();
        Json ingredients = Json::array();
        for (const std::string& produit : m_quantites.ordre())
            if (const auto q = nombre(m_quantites[produit].texte()); q && *q >= 1)
                ingredients.push_back({{"produit", produit}, {"quantite", *q}});
        const FicheRecette& f = element();
        const std::string chemin = f.base + "/plats/" + chemins::segment(f.plat) + "/recette";
        EcriturePatron ecriture{.methode = "PUT",
                                                       .chemin = chemin,
                                                       .corps = Json{{"ingredients", std::move(ingredients)}},
                                                       .succes = std::string("Recette enregistrée."),
                                                       .relire = {CleLecture{chemin, 0}}};
        const std::optional<Json> r =co_await ecrirePatron(PorteeEtat::de(contexte()), std::move(ecriture));
        if (g && r) patron::fermerFeuille<bool>(contexte(), true);
    }

    Controleurs m_quantites;
    bool m_rempli = false;
    Occupation m_occupation{*this};
};

// ---- Suppliers -------------------------------------------------------------------------------------

class EtatFournisseurs : public StateDe<Fournisseurs> {
public:
    PtrElement construire(Contexte& ctx) override {
        m_conteneur = &PorteeEtat::de(ctx);
        return controle::selonLecture(cle(), [this](const Json& v) { return corps(v); });
    }

private:
    CleLecture cle() const { return {element().base + "/fournisseurs", 0}; }

    PtrElement corps(const Json& valeur) {
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        Enfants rangs;
        for (const Json& f : lecture::objets(valeur)) {
            std::string detail = lecture::texte(f, "telephone");
            if (detail.empty()) detail = "pas de numéro";
            if (const std::string note = lecture::texte(f, "note"); !note.empty()) detail += " · " + note;
            rangs.push_back(cree<Rembourrage>(Marges{0, 6, 0, 6}, pile({patron::texteGras(lecture::texte(f, "nom")), gris(detail, 13)}),
                                              Cle("fournisseur:" + lecture::texte(f, "id"))));
        }
        PtrElement liste = rangs.empty() ? PtrElement(cree<patron::VidePatron>(
                                               "Aucun fournisseur", "Boissons, poisson, gaz… avec leur numéro WhatsApp."))
                                         : cree<patron::CartePatron>(patron::ChampsCartePatron{
                                               .contenu = cree<patron::ListeSeparee>(std::move(rangs))});
        return pile({liste, espace(0, 16),
                     principal("Nouveau fournisseur", m_occupation.sur([this]() -> QCoro::Task<> { return nouveau(); }),
                               Cle("nouveau-fournisseur"))});
    }

    QCoro::Task<> nouveau() {
        const Garde g = garde();
        const std::string base = element().base;
        patron::ContenuFeuille contenu = [base](Contexte&) -> PtrElement { return cree<FicheFournisseur>(base); };
        std::string titre = "Nouveau fournisseur";
        const std::optional<bool> r = co_await patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre));
        if (g && r.value_or(false) && m_conteneur) relirePatron(*m_conteneur, cle());
    }

    Occupation m_occupation{*this};
    Conteneur* m_conteneur = nullptr;
};

class EtatFicheFournisseur : public StateDe<FicheFournisseur> {
public:
    ControleurTexte nom, telephone, note;

    PtrElement construire(Contexte&) override {
        return pile(
            {cree<Champ>(ChampsChamp{.libelle = "Nom", .controleur = &nom, .indication = "Dépôt de boissons Akpakpa",
                                     .longueurMax = 80, .autofocus = true},
                         Cle("nom")),
             cree<Champ>(ChampsChamp{.libelle = "Numéro WhatsApp (facultatif)",
                                     .controleur = &telephone,
                                     .indication = "+229 97 00 00 00 00",
                                     .clavier = TypeClavier::telephone,
                                     .longueurMax = 30},
                         Cle("telephone")),
             cree<Champ>(ChampsChamp{.libelle = "Note (facultatif)", .controleur = &note,
                                     .indication = "Livre le mardi et le vendredi", .longueurMax = 200},
                         Cle("note")),
             espace(0, 4),
             principal("Ajouter le fournisseur",
                       m_occupation.active() ? nullptr : m_occupation.sur([this]() -> QCoro::Task<> { return enregistrer(); }),
                       Cle("ajouter-fournisseur"))},
            12);
    }

private:
    QCoro::Task<> enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        if (format::rogne(nom.texte()).empty()) {
            annonces.erreur("Donnez le nom du fournisseur.");
            co_return;
        }
        EcriturePatron ecriture{.chemin = element().base + "/fournisseurs",
                           .corps = Json{{"nom", format::rogne(nom.texte())}, {"telephone", format::rogne(telephone.texte())}, {"note", format::rogne(note.texte())}},
                           .succes = std::string("Fournisseur ajouté.")};
        const std::optional<Json> r =co_await ecrirePatron(PorteeEtat::de(contexte()), std::move(ecriture));
        if (g && r) patron::fermerFeuille<bool>(contexte(), true);
    }

    Occupation m_occupation{*this};
};

// ---- Purchase orders ----------------------------------------------------------------------------------

struct Statut {
    const char* badge;
    patron::TonBadge ton;
};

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
    const Json* n = lecture::membre(bon, "numero");
    if (!n) return {};
    if (n->is_string()) return n->get<std::string>();
    if (const auto e = lecture::entier(*n)) return std::to_string(*e);
    return {};
}

class EtatBons : public StateDe<Bons> {
public:
    PtrElement construire(Contexte& ctx) override {
        m_conteneur = &PorteeEtat::de(ctx);
        m_liens = PorteeEtat::de(ctx).lire(plateformeProvider)->liens;
        return controle::selonLecture(cle(), [this](const Json& v) { return corps(v); });
    }

private:
    CleLecture cle() const { return {element().base + "/bons-commande", 0}; }

    PtrElement corps(const Json& valeur) {
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        Enfants cartes;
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
        Enfants contenu{rangee({cree<Etendu>(patron::texteGras(numero + " · " + lecture::texte(lecture::objet(bon, "fournisseur"), "nom"))),
                                espace(8, 0), cree<patron::BadgePatron>(s.badge, s.ton)},
                               0, AlignementTransversal::centre)};
        for (const Json& l : lecture::objets(bon, "lignes")) {
            std::string t = std::to_string(lecture::entier(l, "quantite").value_or(0)) + " " + lecture::texte(l, "unite") + " · " +
                            lecture::texte(l, "nom");
            if (const std::int64_t recu = lecture::entier(l, "quantite_recue").value_or(0); recu >= 1)
                t += " (reçu " + std::to_string(recu) + ")";
            contenu.push_back(texte(t));
        }
        if (const std::int64_t total = lecture::entier(bon, "total_estime").value_or(0); total > 0)
            contenu.push_back(gris("Environ " + format::montant(total)));
        if (statut == "brouillon" || statut == "envoye") {
            Json copie = bon;
            contenu.push_back(espace(0, 8));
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
        return cree<patron::CartePatron>(patron::ChampsCartePatron{.contenu = pile(std::move(contenu), 4)}, Cle("bon:" + id));
    }

    QCoro::Task<> changerStatut(Json bon, std::string statut, std::string succes) {
        const Garde g = garde();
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
        if (telephone.empty()) {
            annonces.erreur("Ajoutez le numéro de " + lecture::texte(fournisseur, "nom") + " dans « Fournisseurs ».");
            co_return;
        }
        const std::string lien = lienWhatsApp(telephone, lecture::texte(bon, "texte"));
        std::shared_ptr<OuvreurLiens> liens = m_liens;
        bool ouvert = false;
        try {
            ouvert = liens && !lien.empty() && co_await liens->ouvrir(QUrl(QString::fromStdString(lien), QUrl::StrictMode));
        } catch (...) {
            ouvert = false;
        }
        if (!ouvert) {
            annonces.erreur(textes::whatsappIndisponible);
            co_return;
        }
        if (!g) co_return;
        if (lecture::texte(bon, "statut") == "brouillon")
        {
            std::string statut = "envoye", succes = "Bon " + numeroDe(bon) + " noté comme envoyé.";
            co_await changerStatut(bon, std::move(statut), std::move(succes));
        }
    }

    QCoro::Task<> nouveau() {
        const Garde g = garde();
        const std::string base = element().base;
        patron::ContenuFeuille contenu = [base](Contexte&) -> PtrElement { return cree<FicheBon>(base); };
        std::string titre = "Nouveau bon de commande";
        const std::optional<bool> r = co_await patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre));
        if (g && r.value_or(false) && m_conteneur) relirePatron(*m_conteneur, cle());
    }

    Occupation m_occupation{*this};
    // The order buttons: one send or cancel at a time (a second tap while the link opens or the
    // status is written does nothing).
    Occupation m_action{*this};
    Conteneur* m_conteneur = nullptr;
    std::shared_ptr<OuvreurLiens> m_liens;
};

class EtatFicheBon : public StateDe<FicheBon> {
public:
    std::optional<std::string> fournisseur;
    ControleurTexte note;

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const std::string& base = element().base;
            const CleLecture cleFournisseurs{base + "/fournisseurs", 0};
            const CleLecture cleProduits{base + "/stock/produits", 0};
            if (PtrElement echec = controle::echecDesLectures(ctx, s, {cleFournisseurs, cleProduits})) return echec;
            const Json* fournisseurs = s.surveiller(lecturePatronProvider(cleFournisseurs)).donnee();
            const Json* produits = s.surveiller(lecturePatronProvider(cleProduits)).donnee();
            return formulaire(fournisseurs ? *fournisseurs : Json::array(), produits ? *produits : Json::array());
        });
    }

private:
    PtrElement formulaire(const Json& fournisseurs, const Json& produits) {
        Options actifs;
        for (const Json& f : lecture::objets(fournisseurs))
            if (!lecture::faux(f, "actif")) actifs.emplace_back(lecture::texte(f, "id"), lecture::texte(f, "nom"));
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
        const auto liste = lecture::objets(produits);
        if (liste.empty()) {
            lignes.push_back(gris("Aucun produit de stock. Ajoutez-les dans « Stock »."));
        } else {
            auto entete = [](const std::string& t, double l) {
                return cree<BoiteTaillee>(l, std::nullopt,
                                          texte(t, {.style = jetons::texte(jetons::t(13), {.couleur = P::attenue, .graisse = 800})}));
            };
            Enfants rangs{rangee({cree<Etendu>(espace(0, 0)), entete("Quantité", 72), espace(8, 0), entete("Prix estimé (F)", 104)},
                                 0, AlignementTransversal::fin)};
            for (const Json& p : liste) {
                const std::string id = lecture::texte(p, "id");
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

    QCoro::Task<> enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        Json lignes = Json::array();
        for (const std::string& produit : m_quantites.ordre()) {
            const auto q = nombre(m_quantites[produit].texte());
            if (!q || *q < 1) continue;
            const auto prix = nombre(m_prix[produit].texte());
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
        EcriturePatron ecriture{.chemin = element().base + "/bons-commande",
                           .corps = Json{{"fournisseur", *fournisseur}, {"note", format::rogne(note.texte())}, {"lignes", std::move(lignes)}},
                           .succes = std::string("Bon de commande préparé.")};
        const std::optional<Json> r =co_await ecrirePatron(PorteeEtat::de(contexte()), std::move(ecriture));
        if (g && r) patron::fermerFeuille<bool>(contexte(), true);
    }

    Controleurs m_quantites, m_prix;
    Occupation m_occupation{*this};
};

// ---- The page ------------------------------------------------------------------------------------

class EtatPageAchats : public StateDe<PageAchats> {
public:
    PtrElement construire(Contexte&) override {
        return cree<patron::PageOnglets>(patron::ChampsPageOnglets{
            .titre = "Achats et marges",
            .sousTitre = "Ce que vous gagnez vraiment, plat par plat, et vos commandes aux fournisseurs.",
            .onglets = {"Bénéfice", "Marges", "Bons de commande", "Fournisseurs"},
            .cleOnglets = "onglets-achats",
            .corps = [](int onglet, const std::string& base) -> PtrElement {
                switch (onglet) {
                case 1:
                    return cree<MargesPlats>(base, Cle("onglet-marges"));
                case 2:
                    return cree<Bons>(base, Cle("onglet-bons"));
                case 3:
                    return cree<Fournisseurs>(base, Cle("onglet-fournisseurs"));
                default:
                    return cree<Benefice>(base, Cle("onglet-benefice"));
                }
            }});
    }
};

} // namespace

std::unique_ptr<State> Benefice::creerEtat() const {
    return std::make_unique<EtatBenefice>();
}
std::unique_ptr<State> MargesPlats::creerEtat() const {
    return std::make_unique<EtatMarges>();
}
std::unique_ptr<State> FicheRecette::creerEtat() const {
    return std::make_unique<EtatFicheRecette>();
}
std::unique_ptr<State> Bons::creerEtat() const {
    return std::make_unique<EtatBons>();
}
std::unique_ptr<State> FicheBon::creerEtat() const {
    return std::make_unique<EtatFicheBon>();
}
std::unique_ptr<State> Fournisseurs::creerEtat() const {
    return std::make_unique<EtatFournisseurs>();
}
std::unique_ptr<State> FicheFournisseur::creerEtat() const {
    return std::make_unique<EtatFicheFournisseur>();
}

} // namespace achats

std::unique_ptr<State> PageAchats::creerEtat() const {
    return std::make_unique<achats::EtatPageAchats>();
}
