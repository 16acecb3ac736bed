/*
 * Builds the cashier's open-register screen. It reads the open bills, the room and, on the paid
 * tab, the paid bills through watched reads, so each change rebuilds it. Venue settings decide
 * which tabs, filters and actions appear. The screen state keeps the tab, filter, chosen bill,
 * chosen paid bill and open table session across rebuilds. A side panel shows what is chosen, and
 * actions run through `occupation`. When standalone, the screen is two columns with a header. When
 * integrated, it is one scrolling column, and the table detail covers either one while a session
 * is set.
 */
#include "ecrans/caisse/ecran_caisse.h"

#include "ecrans/caisse/ardoises.h"
#include "ecrans/caisse/contact_client.h"
#include "ecrans/caisse/depense.h"
#include "ecrans/caisse/encaisser.h"
#include "ecrans/caisse/etat_ecran_caisse.h"
#include "ecrans/caisse/factures.h"
#include "ecrans/caisse/fidelite.h"
#include "ecrans/caisse/panneau_caisse.h"
#include "ecrans/caisse/vues_caisse.h"
#include "ecrans/commun/bandeau.h"
#include "ecrans/serveur/table_detail.h"
#include "ecrans/stock/stock.h"
#include "etat/annonces.h"
#include "etat/appli_notifier.h"
#include "etat/lectures.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/onglets.h"
#include "ui/rangees.h"
#include "ui/texte.h"
#include "ui/vide.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/interception_retour.h"

using namespace moteur;

namespace ecran_caisse {

namespace {

// A venue setting that counts only when it is exactly true.
const char* nomFiltre(Filtre f) {
    // This gives the filter's name as it appears in a bill's "type" field, and the same name is
    // used in the pill's key. A value outside the four cases reads as "tout".
    switch (f) {
    case Filtre::tout: return "tout";
    case Filtre::table: return "table";
    case Filtre::emporter: return "emporter";
    case Filtre::comptoir: return "comptoir";
    }
    return "tout";
}

// Any type other than "table" and "emporter" is labelled as counter.
std::string genre(const std::string& type) {
    if (type == "table") return "Sur place";
    if (type == "emporter") return "À emporter";
    return "Comptoir";
}

// One filter pill, announced as a button checked when it is the current filter.
PtrElement pastille(std::string libelle, bool choisie, std::function<void()> onTap, Cle cle) {
    const Couleur encre(Couleurs::encre.rgba());
    // Sized by its text: 16 on each side, at least 40 high (20 of text, 8 of padding, the borders).
    auto pilule = boite({.remplissage = Marges::symetriques(16, 8),
                         .decoration = DecorationBoite{.couleur = choisie ? encre : Couleur(Couleurs::blanc.rgba()),
                                                       .bordure = Bordure::toutes(choisie ? encre : Couleur(Couleurs::bordure.rgba()), 2),
                                                       .rayons = Rayons::tous(999)},
                         .contraintes = Contraintes{.minHauteur = 40},
                         .enfant = texte(libelle, {.style = jetons::texte(jetons::t14, {.couleur = choisie ? Couleurs::blanc : Couleurs::encre,
                                                                                         .graisse = 800}),
                                                   .alignement = AlignementTexte::centre})});
    // The pill is announced as a single checked or unchecked button. Its text is excluded from
    // semantics, and the same tap works from semantics and from touch.
    return cree<Semantique>(InfosSemantiques{.libelle = libelle,
                                             .role = RoleSemantique::bouton,
                                             .coche = choisie,
                                             .exclureDescendants = true,
                                             .surAppui = onTap},
                            tape(std::move(pilule), onTap), std::move(cle));
}

// One open bill in the list.
PtrElement carteAddition(const Json& a, bool choisie, std::function<void()> onTap) {
    const std::string type = lecture::texte(a, "type");
    auto principal = colonne(
        Enfants{texte(Panneau::titre(a), {.style = jetons::texte(jetons::t20, {.titre = true})}),
                texte(genre(type) + " · " + format::depuis(lecture::texte(a, "depuis")),
                      {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600})})},
        0, AlignementTransversal::debut, AlignementPrincipal::debut, TailleAxePrincipal::min);
    // A bill with no amount left to pay shows 0.
    auto fin = texte(format::montant(lecture::entier(a, "reste_a_payer").value_or(0)),
                     {.style = jetons::texte(jetons::t16, {.graisse = 800})});
    // The key comes from the bill's key, so each card keeps its identity as the list changes.
    return cree<CarteDeListe>(choisie, std::move(onTap), std::move(principal), std::move(fin),
                              Cle("addition:" + EcranCaisse::cle(a)));
}

} // namespace

PtrElement EtatEcranCaisse::caisseOuverte(Contexte& ctx, Surveillant& s, const Pret& pret, const Json& caisse) {
    const bool integre = element().integre;
    const Json& etablissement = pret.configuration.etablissement();
    const bool boutique = pret.configuration.boutique();
    const bool emporterActif = lecture::vrai(etablissement, "emporter_actif");
    const bool payerAvant = lecture::vrai(etablissement, "comptoir_payer_avant_envoi");
    const bool factureNormalisee = lecture::vrai(etablissement, "facture_normalisee");
    // The paid tab is offered when either standard invoices or loyalty is enabled, since its side
    // panel serves both.
    const bool regleesOffertes = factureNormalisee || lecture::vrai(etablissement, "fidelite");
    const std::string idCaisse = lecture::texte(caisse, "id");

    std::vector<Json> additions;
    // A failed read, or one of another shape, leaves the list empty. The screen then shows no open
    // bills rather than an error.
    try {
        if (auto l = LectureJson::liste(s.surveiller(lectureProvider("/caisse/additions-ouvertes"))))
            additions = std::move(*l);
    } catch (const std::exception&) {
        // a list of another shape shows as empty
    }
    std::optional<Json> salle;
    try {
        salle = LectureJson::objet(s.surveiller(lectureProvider("/salle")));
    } catch (const std::exception&) {
    }

    // The tabs: the paid bills for invoices and loyalty; room and kitchen are not for a shop.
    const bool sallesOffertes = !boutique;
    // A stored tab that is no longer offered falls back to the bills tab. For example, a shop left
    // on the room tab shows its bills. The state is changed in place during the build, with no
    // second rebuild.
    if (!sallesOffertes && (vue == VueCaisse::salle || vue == VueCaisse::cuisine)) vue = VueCaisse::additions;
    if (!regleesOffertes && vue == VueCaisse::reglees) vue = VueCaisse::additions;
    std::optional<std::vector<Json>> payees;
    bool payeesEnChargement = false;
    // The paid bills are watched only while their tab is shown. Other tabs do not keep that read
    // alive.
    if (vue == VueCaisse::reglees) {
        const auto& lu = s.surveiller(lectureProvider("/caisse/additions-reglees"));
        payeesEnChargement = lu.enChargement();
        try {
            if (const auto objet = LectureJson::objet(lu)) {
                // `payees` stays empty when the answer is not yet an object. An object with no
                // bills gives an empty list, so the list can tell loading from none.
                payees.emplace();
                for (const Json& a : lecture::objets(*objet, "additions")) payees->push_back(a);
            }
        } catch (const std::exception&) {
            // an answer of another shape lists nothing
        }
    }
    PtrElement onglets;
    // A shop with neither invoices nor loyalty has only the bills view, so no tab bar is built.
    if (sallesOffertes || regleesOffertes) {
        std::vector<std::pair<VueCaisse, std::string>> elements{
            {VueCaisse::additions, EcranCaisse::libelleAdditions(additions.size())}};
        if (sallesOffertes) {
            elements.emplace_back(VueCaisse::salle, "Salle");
            elements.emplace_back(VueCaisse::cuisine, "En cuisine");
        }
        if (regleesOffertes) elements.emplace_back(VueCaisse::reglees, "Réglées");
        onglets = cree<Onglets<VueCaisse>>(std::move(elements), vue,
                                           [g = garde(), this](const VueCaisse& v) {
                                               if (g) modifier([&] { vue = v; });
                                           },
                                           false, Cle("onglets-caisse"));
    }
    PtrElement filtres;
    // Filters appear only on the bills tab and never in a shop.
    if (vue == VueCaisse::additions && !boutique) {
        Enfants pills;
        const std::pair<Filtre, const char*> liste[] = {
            {Filtre::tout, "Tout"}, {Filtre::table, "Tables"}, {Filtre::emporter, "À emporter"}, {Filtre::comptoir, "Comptoir"}};
        for (const auto& [f, libelle] : liste)
            pills.push_back(pastille(libelle, filtre == f,
                                     [g = garde(), this, f = f] {
                                         if (g) modifier([&] { filtre = f; });
                                     },
                                     Cle(std::string("filtre:") + nomFiltre(f))));
        filtres = cree<RangeeRepliee>(8, std::move(pills));
    }

    // The content of the current tab.
    auto montrerIci = [g = garde(), this, additions](std::optional<std::string> s, std::optional<std::string> c) {
        if (g) montrer(s, c, additions);
    };
    PtrElement contenu;
    bool defileSeul = false;
    switch (vue) {
    case VueCaisse::reglees:
        contenu = cree<ListeReglees>(payees, payeesEnChargement, regleeChoisie,
                                     [g = garde(), this](const Json& a) {
                                         if (g) modifier([&] { regleeChoisie = cleAddition(a); });
                                     },
                                     Cle("liste-reglees"));
        break;
    case VueCaisse::additions: {
        Enfants cartes;
        for (const Json& a : additions) {
            // A filter other than "tout" keeps only bills whose "type" equals its name. A bill of
            // any other type shows only under "Tout".
            if (filtre != Filtre::tout && lecture::texte(a, "type") != nomFiltre(filtre)) continue;
            const std::string cle = EcranCaisse::cle(a);
            cartes.push_back(carteAddition(a, choisie && *choisie == cle, [g = garde(), this, cle] {
                if (g) modifier([&] { choisie = cle; });
            }));
        }
        // The empty message also appears when a filter hides every bill.
        if (cartes.empty())
            contenu = cree<::Vide>(boutique ? "Aucune vente à encaisser" : "Aucune addition ouverte");
        else
            contenu = colonne(std::move(cartes), 8, AlignementTransversal::etirer);
        break;
    }
    case VueCaisse::salle:
        contenu = cree<SalleCaisse>(salle, choisie,
                                    [montrerIci](const std::string& s) { montrerIci(s, std::nullopt); },
                                    Cle("salle-caisse"));
        break;
    case VueCaisse::cuisine:
        contenu = cree<SuiviCuisine>(
            [montrerIci](const Json& ticket) {
                const std::string s = lecture::texte(ticket, "session");
                const std::string c = lecture::texte(ticket, "commande");
                // An empty session or order id is passed as no id.
                montrerIci(s.empty() ? std::nullopt : std::optional<std::string>(s),
                           c.empty() ? std::nullopt : std::optional<std::string>(c));
            },
            !integre, Cle("suivi-cuisine"));
        // When standalone, the kitchen view scrolls by itself, so the layout below does not wrap
        // it in another scroll view.
        defileSeul = !integre;
        break;
    }

    // The side panel.
    const Json* choix = nullptr;
    // The chosen bill is looked up in the current list. Once it leaves the list, the panel asks
    // for a choice again, although `choisie` is kept.
    if (choisie)
        for (const Json& a : additions)
            if (EcranCaisse::cle(a) == *choisie) {
                choix = &a;
                break;
            }
    const Json* regleeChoix = nullptr;
    // The chosen paid bill is looked up only on its tab, and only once the paid list has loaded.
    if (vue == VueCaisse::reglees && regleeChoisie && payees)
        for (const Json& a : *payees)
            if (cleAddition(a) == *regleeChoisie) {
                regleeChoix = &a;
                break;
            }
    PtrElement panneau;
    if (vue == VueCaisse::reglees) {
        if (!regleeChoix) {
            panneau = cree<::Vide>("Choisissez une addition réglée",
                                 "Pour sa facture normalisée ou les points Zimo Fidélité du client.");
        } else {
            const std::string cle = cleAddition(*regleeChoix);
            Enfants pieces;
            // The invoice piece appears only with standard invoices. The loyalty piece is always
            // shown for a chosen paid bill.
            if (factureNormalisee) {
                pieces.push_back(cree<PanneauFacture>(*regleeChoix, Cle("facture:" + cle)));
                pieces.push_back(espaceVertical(12));
            }
            pieces.push_back(cree<PointsFidelite>(*regleeChoix, Cle("points:" + cle)));
            // The key follows the chosen paid bill, so choosing another one builds new invoice and
            // points pieces.
            panneau = cree<Rembourrage>(Marges{}, colonne(std::move(pieces), 0, AlignementTransversal::etirer,
                                                          AlignementPrincipal::debut, TailleAxePrincipal::min),
                                        Cle("reglee-choisie:" + cle));
        }
    } else if (!choix) {
        panneau = boutique ? cree<::Vide>("Aucune vente choisie", "Touchez « Nouvelle vente », ou une vente qui reste à encaisser.")
                           : cree<::Vide>("Choisissez une addition",
                                        "Touchez une table, une commande à emporter ou une vente au comptoir.");
    } else {
        const Json a = *choix;
        const std::string cle = EcranCaisse::cle(a);
        const std::string idSession = lecture::texte(a, "session");
        const std::string idCommande = lecture::texte(a, "commande");
        panneau = cree<Panneau>(
            a,
            [g = garde(), this, idCaisse](Cible cible) {
                // The charge callback receives the target the panel gives and runs `encaisser`
                // through `occupation.lancer` with this register's id.
                if (g) occupation.lancer([this, cible, idCaisse] { return encaisser(cible, idCaisse); });
            },
            [g = garde(), this, idSession] {
                // Only a bill tied to a table session opens the table detail over the screen.
                if (g && !idSession.empty()) modifier([&] { session = idSession; });
            },
            occupation.sur([this, idCommande] { return refuser(idCommande); }), Cle("panneau:" + cle));
    }

    // The register's actions.
    Enfants actions;
    actions.push_back(cree<Bouton>(ChampsBouton{.libelle = boutique ? "Nouvelle vente" : "Vente au comptoir",
                                                .onTap = occupation.sur([this, idCaisse, boutique, payerAvant] {
                                                    return venteComptoir(idCaisse, boutique, payerAvant);
                                                })},
                                   Cle("vente-comptoir")));
    // The takeaway button appears only when takeaway is enabled and the venue is not a shop.
    if (emporterActif && !boutique)
        actions.push_back(cree<Bouton>(ChampsBouton{.libelle = "À emporter",
                                                    .variante = Variante::secondaire,
                                                    .onTap = occupation.sur([this] { return aEmporter(); })},
                                       Cle("a-emporter")));
    actions.push_back(cree<Bouton>(ChampsBouton{.libelle = "Ardoises",
                                                .variante = Variante::secondaire,
                                                .onTap = occupation.sur([this, idCaisse] {
                                                    return ouvrirArdoises(contexte(), idCaisse);
                                                })},
                                   Cle("ardoises")));
    actions.push_back(cree<Bouton>(ChampsBouton{.libelle = "Sortie de caisse",
                                                .variante = Variante::secondaire,
                                                .onTap = occupation.sur([this, idCaisse] {
                                                    return ouvrirDepense(contexte(), idCaisse);
                                                })},
                                   Cle("sortie-caisse")));
    actions.push_back(cree<Bouton>(ChampsBouton{.libelle = "Clôturer ma caisse",
                                                .variante = Variante::secondaire,
                                                .onTap = occupation.sur([this, idCaisse] {
                                                    return cloturer(idCaisse, std::nullopt);
                                                })},
                                   Cle("cloturer")));
    std::optional<int> tire;
    // This button appears only when standalone and when the configuration's authority is "relais".
    // `tire` keeps its index among the actions.
    if (!integre && pret.configuration.autorite() == "relais") {
        actions.push_back(cree<Bouton>(ChampsBouton{.libelle = "Boîtier en panne ?",
                                                    .variante = Variante::discret,
                                                    .couleurTexte = Couleurs::blanc,
                                                    .onTap = occupation.sur([this] { return relais(); })},
                                       Cle("boitier-en-panne")));
        tire = int(actions.size()) - 1;
    }
    auto barre = cree<BarreCaisse>("Caisse", caisse, std::move(actions), tire,
                                   occupation.sur([this] { return ouvrirStock(contexte()); }));

    Enfants tete{barre, cree<Bandeau>()};
    // The notice appears only when `avisRemises` gives a text for the pending count. A missing
    // count counts as 0.
    if (const auto avis = EcranCaisse::avisRemises(lecture::entier(caisse, "remises_en_attente").value_or(0)))
        tete.push_back(cree<Rembourrage>(
            Marges{16, 16, 16, 0},
            boite({.remplissage = Marges::toutes(12),
                   .decoration = DecorationBoite{.couleur = Couleur(Couleurs::fondAttente.rgba()), .rayons = Rayons::tous(12)},
                   .enfant = texte(*avis, {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::texteAttente,
                                                                               .graisse = 800})})},
                 Cle("avis-remises"))));

    PtrElement page;
    if (!integre) {
        Enfants gauche;
        if (onglets) {
            gauche.push_back(onglets);
            gauche.push_back(espaceVertical(12));
        }
        if (filtres) {
            gauche.push_back(filtres);
            gauche.push_back(espaceVertical(12));
        }
        // The content is wrapped in a scroll view, except for the kitchen view, which scrolls
        // itself.
        gauche.push_back(cree<Etendu>(defileSeul ? contenu : PtrElement(cree<DefilementSimple>(contenu))));
        // The list and the panel share the width in a ratio of 100 to 115, with a gap of 16
        // between them.
        auto corps = rangee(Enfants{cree<Etendu>(colonne(std::move(gauche), 0, AlignementTransversal::etirer), 100),
                                    cree<BoiteTaillee>(16.0, std::nullopt),
                                    cree<Etendu>(cree<DefilementSimple>(panneau), 115)},
                            0, AlignementTransversal::etirer);
        tete.push_back(cree<Etendu>(cree<Rembourrage>(Marges::toutes(16), corps)));
        page = colonne(std::move(tete), 0, AlignementTransversal::etirer);
    } else {
        Enfants bas;
        if (onglets) {
            bas.push_back(onglets);
            bas.push_back(espaceVertical(12));
        }
        if (filtres) {
            bas.push_back(filtres);
            bas.push_back(espaceVertical(12));
        }
        bas.push_back(contenu);
        bas.push_back(espaceVertical(16));
        bas.push_back(panneau);
        tete.push_back(cree<Rembourrage>(Marges::toutes(16), colonne(std::move(bas), 0, AlignementTransversal::etirer)));
        auto defile = std::make_shared<DefilementSimple>(colonne(std::move(tete), 0, AlignementTransversal::etirer));
        // The scrolling column is asked to fill at least the visible height.
        defile->auMoinsLaVue = true;
        page = defile;
    }

    Enfants couches{boite({.couleur = Couleurs::fond.rgba(), .enfant = page})};
    // While a session is set, the table detail covers the whole page on every side. Its key
    // follows the session, so another session builds a new detail.
    if (session)
        couches.push_back(cree<Positionne>(
            Bords{.gauche = 0, .haut = 0, .droite = 0, .bas = 0},
            cree<TableDetail>(*session, salle,
                              [g = garde(), this] {
                                  if (g) modifier([&] { session.reset(); });
                              },
                              idCaisse.empty() ? std::nullopt : std::optional<std::string>(idCaisse),
                              Cle("detail:" + *session))));
    // Back is intercepted only while a table detail is open. It then closes the detail instead of
    // leaving the screen.
    return cree<InterceptionRetour>(session.has_value(),
                                    [g = garde(), this] {
                                        if (g) modifier([&] { session.reset(); });
                                    },
                                    cree<Pile>(std::move(couches), Alignement::hautGauche(), AjustementPile::etendre));
}

} // namespace ecran_caisse
