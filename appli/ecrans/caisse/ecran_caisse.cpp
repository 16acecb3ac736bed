#include "ecrans/caisse/ecran_caisse.h"

#include "ecrans/caisse/ardoises.h"
#include "ecrans/caisse/cloture.h"
#include "ecrans/caisse/contact_client.h"
#include "ecrans/caisse/depense.h"
#include "ecrans/caisse/elements_caisse.h"
#include "ecrans/caisse/encaisser.h"
#include "ecrans/caisse/factures.h"
#include "ecrans/caisse/fidelite.h"
#include "ecrans/caisse/panneau_caisse.h"
#include "ecrans/caisse/vues_caisse.h"
#include "ecrans/commun/agir.h"
#include "ecrans/commun/bandeau.h"
#include "ecrans/commun/motif.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/serveur/commander.h"
#include "ecrans/serveur/options_agir.h"
#include "ecrans/serveur/table_detail.h"
#include "ecrans/stock/stock.h"
#include "etat/annonces.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/lectures.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/onglets.h"
#include "ui/petits_elements.h"
#include "ui/rangees.h"
#include "ui/texte.h"
#include "ui/vide.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/pile.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/interception_retour.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QRegularExpression>
#include <QString>

using namespace moteur;

namespace {

enum class Filtre { tout, table, emporter, comptoir };

// A venue setting that counts only when it is exactly true.
const char* nomFiltre(Filtre f) {
    switch (f) {
    case Filtre::tout: return "tout";
    case Filtre::table: return "table";
    case Filtre::emporter: return "emporter";
    case Filtre::comptoir: return "comptoir";
    }
    return "tout";
}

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
    auto fin = texte(format::montant(lecture::entier(a, "reste_a_payer").value_or(0)),
                     {.style = jetons::texte(jetons::t16, {.graisse = 800})});
    return cree<CarteDeListe>(choisie, std::move(onTap), std::move(principal), std::move(fin),
                              Cle("addition:" + EcranCaisse::cle(a)));
}

// The help shown when the venue's relay box stops answering.
ContenuDialogue aideRelais() {
    return [](Contexte& dans) -> PtrElement {
        Contexte* d = &dans;
        const auto style = jetons::texte(jetons::t14);
        return colonne(
            Enfants{texte("1. Vérifiez qu’il est branché (lumière allumée) et relié au routeur par son câble. "
                          "Débranchez-le 10 secondes puis rebranchez-le : il repart tout seul en une minute, sans "
                          "rien perdre.",
                          {.style = style}),
                    texte("2. S’il ne repart pas : le patron le retire dans l’espace patron (Appareils → Retirer). "
                          "Le service repasse alors par internet, sur les mêmes téléphones, à l’adresse habituelle "
                          "de l’appli.",
                          {.style = style}),
                    boite({.remplissage = Marges::toutes(12),
                           .decoration = DecorationBoite{.couleur = Couleur(Couleurs::fondAttente.rgba()), .rayons = Rayons::tous(12)},
                           .enfant = texte("Ce que le boîtier n’avait pas encore envoyé y reste gardé : l’équipe Zimo "
                                           "peut le reprendre.",
                                           {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::texteAttente,
                                                                                 .graisse = 800})})}),
                    cree<Bouton>(ChampsBouton{.libelle = "Compris",
                                              .variante = Variante::secondaire,
                                              .pleineLargeur = true,
                                              .onTap = [d] { fermerDialogue(*d, true); }},
                                 Cle("compris"))},
            12, AlignementTransversal::etirer);
    };
}

Json operations(const std::vector<LigneChoisie>& lignes) {
    Json ops = Json::array();
    for (const LigneChoisie& l : lignes) ops.push_back(l.operation());
    return ops;
}

Json donneesComptoir(const std::string& commande, const std::string& note, bool payerAvant,
                     const std::vector<LigneChoisie>& lignes) {
    return Json{{"commande", commande},
                {"type", "comptoir"},
                {"note_cuisine", note},
                {"payer_avant_envoi", payerAvant},
                {"lignes", operations(lignes)}};
}

Json donneesEmporter(const std::string& commande, const std::string& note, const std::vector<LigneChoisie>& lignes,
                     const std::string& prenom, const std::string& whatsapp) {
    Json d{{"commande", commande}, {"type", "emporter"}, {"note_cuisine", note}, {"lignes", operations(lignes)}};
    const std::string p = QString::fromStdString(prenom).trimmed().toStdString();
    if (!p.empty()) d["prenom_client"] = p;
    const QString w = QString::fromStdString(whatsapp);
    if (!w.trimmed().isEmpty()) d["whatsapp_client"] = QString(w).remove(QRegularExpression("\\s")).toStdString();
    return d;
}

Json donneesOuvrir(const std::string& caisse, const std::optional<Membre>& membre, int64_t fond) {
    return Json{{"caisse", caisse}, {"type", "caisse"}, {"membre", membre ? Json(membre->id()) : Json()}, {"fond", fond}};
}

std::vector<std::string> motifsRefus() {
    return {"Client injoignable", "Plat épuisé", "Fermeture"};
}

Json donneesRefus(const std::string& commande, const std::string& motif) {
    return Json{{"commande", commande}, {"motif", motif}};
}

// The number the venue gave a new order ("etat" → "commande" → "numero"), empty when absent.
std::string numeroDe(const Resultat& r) {
    if (!r.etat) return {};
    const Json* commande = lecture::membre(*r.etat, "commande");
    if (!commande || !commande->is_object()) return {};
    return lecture::texte(*commande, "numero");
}

// Whether the venue took the order as it is (its own toast and what follows are only for those).
bool prise(const Resultat& r) {
    return r.resultat == IssueOperation::acceptee || r.resultat == IssueOperation::a_verifier;
}

// A step that nobody awaits: a failure is an error toast, never an escape.
QCoro::Task<> sansEchec(Annonces annonces, QCoro::Task<> tache) {
    try {
        co_await std::move(tache);
    } catch (const std::exception&) {
        annonces.erreur(textes::erreurInconnue);
    }
}

class EtatEcranCaisse : public StateDe<EcranCaisse> {
public:
    VueCaisse vue = VueCaisse::additions;
    Filtre filtre = Filtre::tout;
    std::optional<std::string> choisie;
    std::optional<std::string> regleeChoisie;
    std::optional<std::string> session;
    ControleurTexte fond, prenom, whatsapp;
    Occupation occupation{*this};

    Conteneur& conteneur() { return PorteeEtat::de(contexte()); }

    // Collecting a bill: once something was collected the selection goes, and on the register's
    // own device the session locks a moment later so the next action asks for a code again.
    QCoro::Task<> encaisser(Cible cible, std::string caisse) {
        const Garde g = garde();
        const bool encaisse = co_await ouvrirEncaisser(contexte(), std::move(caisse), std::move(cible));
        if (!g || !encaisse) co_return;
        modifier([&] { choisie.reset(); });
        if (!element().integre)
            apres(Duree(1500), [this] { conteneur().notifier(equipe::equipeProvider).verrouiller(); });
    }

    QCoro::Task<> cloturer(std::string caisse, std::optional<std::string> statut) {
        const Garde g = garde();
        const bool fini = co_await ouvrirCloture(contexte(), std::move(caisse), std::move(statut));
        if (!g || !fini) co_return;
        co_await conteneur().notifier(equipe::equipeProvider).deconnecter();
    }

    // The opening form names its cash and its action once: a second tap after a lost answer sends
    // the same envelope, so a second cash never opens. A recorded opening starts a new form.
    std::string caisseAOuvrir = uuid7();
    std::string actionOuvrir = Operations::nouvelleAction();

    TacheLiee ouvrirCaisse() {
        const auto montant = montantSaisi(fond.texte());
        if (!montant) co_return;
        const std::optional<Membre> membre = conteneur().notifier(equipe::equipeProvider).etat().membre;
        OptionsAgir options = optionsAgir("Caisse ouverte", "Ouvrir la caisse");
        options.action = actionOuvrir;
        const std::optional<Resultat> r = co_await agir::agir(contexte(), conteneur(), "caisse.ouvrir",
                                                               donneesOuvrir(caisseAOuvrir, membre, *montant), options);
        if (r && r->enregistre()) {
            caisseAOuvrir = uuid7();
            actionOuvrir = Operations::nouvelleAction();
        }
    }

    // The counter sale: the order dialog, then the payment of what was just recorded.
    QCoro::Task<> venteComptoir(std::string caisse, bool boutique, bool payerAvant) {
        const std::string titre = boutique ? "Nouvelle vente" : "Vente au comptoir";
        const std::string envoi = payerAvant ? "Enregistrer puis encaisser"
                                  : boutique ? "Enregistrer la vente"
                                             : "Envoyer en cuisine";
        EnvoiCommande envoyer = [this, g = garde(), caisse, payerAvant, commande = uuid7(),
                                 action = Operations::nouvelleAction()](std::vector<LigneChoisie> lignes,
                                                                        std::string note) -> QCoro::Task<bool> {
            return envoyerComptoir(g, caisse, commande, action, payerAvant, std::move(lignes), std::move(note));
        };
        co_await ouvrirCommander(contexte(), std::move(envoyer), titre, nullptr, envoi);
    }

    QCoro::Task<bool> envoyerComptoir(Garde g, std::string caisse, std::string commande, std::string action,
                                      bool payerAvant, std::vector<LigneChoisie> lignes, std::string note) {
        if (!g) co_return false;
        const Annonces annonces = annoncesDe(contexte());
        OptionsAgir options;
        options.action = action;
        const auto r = co_await agir::agir(contexte(), conteneur(), "commande.envoyer",
                                           donneesComptoir(commande, note, payerAvant, lignes), std::move(options));
        if (!r || !r->enregistre()) co_return false;
        if (!g || !prise(*r)) co_return true;
        const std::string numero = numeroDe(*r);
        annonces.succes(payerAvant ? "Vente " + numero + " : encaissez, elle partira ensuite en cuisine."
                                   : "Vente " + numero + " envoyée en cuisine.");
        Cible cible;
        cible.commande = commande;
        cible.libelle = numero.empty() ? "comptoir" : numero;
        cible.resteAPayer = panier::total(lignes);
        // The payment opens once the order dialog has gone.
        apres(Duree(0), [this, cible, caisse] { lancer(sansEchec(annoncesDe(contexte()), encaisser(cible, caisse))); });
        co_return true;
    }

    QCoro::Task<> aEmporter() {
        EnvoiCommande envoyer = [this, g = garde(), commande = uuid7(),
                                 action = Operations::nouvelleAction()](std::vector<LigneChoisie> lignes,
                                                                        std::string note) -> QCoro::Task<bool> {
            return envoyerEmporter(g, commande, action, std::move(lignes), std::move(note));
        };
        co_await ouvrirCommander(contexte(), std::move(envoyer), "Commande à emporter", enTeteEmporter(),
                                 "Enregistrer la commande");
    }

    QCoro::Task<bool> envoyerEmporter(Garde g, std::string commande, std::string action,
                                      std::vector<LigneChoisie> lignes, std::string note) {
        if (!g) co_return false;
        const Annonces annonces = annoncesDe(contexte());
        OptionsAgir options;
        options.action = action;
        const auto r = co_await agir::agir(contexte(), conteneur(), "commande.envoyer",
                                           donneesEmporter(commande, note, lignes, prenom.texte(), whatsapp.texte()),
                                           std::move(options));
        if (!r || !r->enregistre()) co_return false;
        if (!g) co_return true;
        if (prise(*r)) annonces.succes("Commande " + numeroDe(*r) + " enregistrée");
        prenom.vider();
        whatsapp.vider();
        co_return true;
    }

    PtrElement enTeteEmporter() {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant&) -> PtrElement {
            const bool large = DonneesMedia::de(ctx).taille.largeur >= 640;
            Enfants champs{cree<Champ>(ChampsChamp{.libelle = "Prénom du client", .controleur = &prenom, .longueurMax = 60},
                                       Cle("prenom-client")),
                           cree<Champ>(ChampsChamp{.libelle = "WhatsApp (facultatif)",
                                                   .controleur = &whatsapp,
                                                   .indication = "01 97 00 00 00",
                                                   .aide = "Pour prévenir le client quand c’est prêt.",
                                                   .clavier = TypeClavier::telephone},
                                       Cle("whatsapp-client"))};
            return cree<Rembourrage>(Marges{0, 0, 0, 12}, cree<Grille>(large ? 2 : 1, 12, std::move(champs)));
        });
    }

    QCoro::Task<> refuser(std::string commande) {
        const Garde g = garde();
        const auto motif = co_await demanderMotif(contexte(), motifsRefus(), "Refuser la commande à emporter");
        if (!g || !motif) co_return;
        co_await agir::agir(contexte(), conteneur(), "emporter.refuser", donneesRefus(commande, *motif),
                            optionsAgir("Commande refusée"));
    }

    QCoro::Task<> relais() {
        co_await ouvrirDialogue<bool>(contexte(), aideRelais(), "Le boîtier ne répond plus ?");
    }

    // What the room and kitchen views show: the bill of that session or order, else the table.
    void montrer(const std::optional<std::string>& idSession, const std::optional<std::string>& idCommande,
                 const std::vector<Json>& additions) {
        const std::optional<std::string> voulue = idSession ? idSession : idCommande;
        if (!voulue) return;
        for (const Json& a : additions)
            if (EcranCaisse::cle(a) == *voulue) {
                modifier([&] { choisie = *voulue; });
                return;
            }
        if (idSession) modifier([&] { session = *idSession; });
    }

    // The waiting pages: the bar without actions, the banner, and one centred card.
    PtrElement attente(Contexte& ctx, std::string titre, std::optional<Json> caisse, Enfants contenu) {
        auto carte = cree<Centrer>(cree<BoiteContrainte>(Contraintes{.maxLargeur = 448},
                                                         cree<Carte>(colonne(std::move(contenu), 12,
                                                                             AlignementTransversal::etirer))));
        auto defile = std::make_shared<DefilementSimple>(cree<Rembourrage>(Marges::toutes(24), carte));
        defile->auMoinsLaVue = true;
        auto page = colonne(Enfants{cree<BarreCaisse>(std::move(titre), std::move(caisse)), cree<Bandeau>(),
                                    cree<Etendu>(defile)},
                            0, AlignementTransversal::etirer);
        PtrElement corps = page;
        if (element().integre)
            corps = cree<DefilementSimple>(cree<BoiteTaillee>(std::nullopt, DonneesMedia::de(ctx).taille.hauteur, page));
        return boite({.couleur = Couleurs::fond.rgba(), .enfant = std::move(corps)});
    }

    PtrElement formulaireOuverture(Contexte& ctx, const EtatEquipe& equipe) {
        const bool valide = montantSaisi(fond.texte()).has_value();
        return attente(
            ctx, "Ouvrir la caisse", std::nullopt,
            Enfants{texte("Bonjour " + (equipe.membre ? equipe.membre->nom() : std::string()),
                          {.style = jetons::texte(jetons::t20, {.titre = true})}),
                    texte("Déclarez le fond de caisse : la monnaie présente dans le tiroir avant le service.",
                          {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})}),
                    cree<Champ>(ChampsChamp{.libelle = "Fond de caisse (F)",
                                            .controleur = &fond,
                                            .indication = "0",
                                            .chiffres = true,
                                            .onChange = [g = garde(), this](const std::string&) {
                                                if (g) modifier();
                                            }},
                                Cle("fond")),
                    cree<Bouton>(ChampsBouton{.libelle = "Ouvrir la caisse",
                                              .taille = TailleBouton::grand,
                                              .pleineLargeur = true,
                                              .onTap = valide ? occupation.sur([this] { return ouvrirCaisse(); })
                                                              : std::function<void()>()},
                                 Cle("ouvrir-caisse"))});
    }

    PtrElement clotureEnCours(Contexte& ctx, const Json& caisse) {
        const std::string statut = lecture::texte(caisse, "statut");
        const std::string id = lecture::texte(caisse, "id");
        return attente(
            ctx, "Clôture en cours", caisse,
            Enfants{texte("Clôture à terminer", {.style = jetons::texte(jetons::t20, {.titre = true})}),
                    texte(statut == "ecart_a_expliquer"
                              ? "Le comptage de votre caisse montre un écart. Expliquez-le pour clôturer."
                              : "Le comptage de votre caisse a commencé. Terminez-le pour clôturer.",
                          {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue})}),
                    cree<Bouton>(ChampsBouton{.libelle = "Terminer la clôture",
                                              .taille = TailleBouton::grand,
                                              .pleineLargeur = true,
                                              .onTap = occupation.sur([this, id, statut] { return cloturer(id, statut); })},
                                 Cle("terminer-cloture"))});
    }

    PtrElement erreurCaisse(const std::optional<std::string>& message) {
        return boite(
            {.couleur = Couleurs::fond.rgba(),
             .enfant = cree<Centrer>(cree<BoiteContrainte>(
                 Contraintes{.maxLargeur = 384},
                 colonne(Enfants{texte("Impossible de savoir si votre caisse est ouverte.",
                                       {.style = jetons::texte(jetons::t16, {.graisse = 800}),
                                        .alignement = AlignementTexte::centre}),
                                 texte(message.value_or(""), {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue}),
                                                              .alignement = AlignementTexte::centre}),
                                 cree<Bouton>(ChampsBouton{.libelle = "Réessayer",
                                                           .variante = Variante::secondaire,
                                                           .pleineLargeur = true,
                                                           .onTap = [this] { relireLecture(conteneur(), "/equipe/ma-caisse"); }},
                                              Cle("reessayer"))},
                         12, AlignementTransversal::etirer, AlignementPrincipal::debut, TailleAxePrincipal::min)))});
    }

    PtrElement caisseOuverte(Contexte& ctx, Surveillant& s, const Pret& pret, const Json& caisse) {
        const bool integre = element().integre;
        const Json& etablissement = pret.configuration.etablissement();
        const bool boutique = pret.configuration.boutique();
        const bool emporterActif = lecture::vrai(etablissement, "emporter_actif");
        const bool payerAvant = lecture::vrai(etablissement, "comptoir_payer_avant_envoi");
        const bool factureNormalisee = lecture::vrai(etablissement, "facture_normalisee");
        const bool regleesOffertes = factureNormalisee || lecture::vrai(etablissement, "fidelite");
        const std::string idCaisse = lecture::texte(caisse, "id");

        std::vector<Json> additions;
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
        if (!sallesOffertes && (vue == VueCaisse::salle || vue == VueCaisse::cuisine)) vue = VueCaisse::additions;
        if (!regleesOffertes && vue == VueCaisse::reglees) vue = VueCaisse::additions;
        std::optional<std::vector<Json>> payees;
        bool payeesEnChargement = false;
        if (vue == VueCaisse::reglees) {
            const auto& lu = s.surveiller(lectureProvider("/caisse/additions-reglees"));
            payeesEnChargement = lu.enChargement();
            try {
                if (const auto objet = LectureJson::objet(lu)) {
                    payees.emplace();
                    for (const Json& a : lecture::objets(*objet, "additions")) payees->push_back(a);
                }
            } catch (const std::exception&) {
                // an answer of another shape lists nothing
            }
        }
        PtrElement onglets;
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
                if (filtre != Filtre::tout && lecture::texte(a, "type") != nomFiltre(filtre)) continue;
                const std::string cle = EcranCaisse::cle(a);
                cartes.push_back(carteAddition(a, choisie && *choisie == cle, [g = garde(), this, cle] {
                    if (g) modifier([&] { choisie = cle; });
                }));
            }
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
                    montrerIci(s.empty() ? std::nullopt : std::optional<std::string>(s),
                               c.empty() ? std::nullopt : std::optional<std::string>(c));
                },
                !integre, Cle("suivi-cuisine"));
            defileSeul = !integre;
            break;
        }

        // The side panel.
        const Json* choix = nullptr;
        if (choisie)
            for (const Json& a : additions)
                if (EcranCaisse::cle(a) == *choisie) {
                    choix = &a;
                    break;
                }
        const Json* regleeChoix = nullptr;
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
                if (factureNormalisee) {
                    pieces.push_back(cree<PanneauFacture>(*regleeChoix, Cle("facture:" + cle)));
                    pieces.push_back(espaceVertical(12));
                }
                pieces.push_back(cree<PointsFidelite>(*regleeChoix, Cle("points:" + cle)));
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
                    if (g) occupation.lancer([this, cible, idCaisse] { return encaisser(cible, idCaisse); });
                },
                [g = garde(), this, idSession] {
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
            gauche.push_back(cree<Etendu>(defileSeul ? contenu : PtrElement(cree<DefilementSimple>(contenu))));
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
            defile->auMoinsLaVue = true;
            page = defile;
        }

        Enfants couches{boite({.couleur = Couleurs::fond.rgba(), .enfant = page})};
        if (session)
            couches.push_back(cree<Positionne>(
                Bords{.gauche = 0, .haut = 0, .droite = 0, .bas = 0},
                cree<TableDetail>(*session, salle,
                                  [g = garde(), this] {
                                      if (g) modifier([&] { session.reset(); });
                                  },
                                  idCaisse.empty() ? std::nullopt : std::optional<std::string>(idCaisse),
                                  Cle("detail:" + *session))));
        return cree<InterceptionRetour>(session.has_value(),
                                        [g = garde(), this] {
                                            if (g) modifier([&] { session.reset(); });
                                        },
                                        cree<Pile>(std::move(couches), Alignement::hautGauche(), AjustementPile::etendre));
    }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const Pret* pret = pretDe(s.surveiller(appliProvider));
            if (!pret) return cree<BoiteTaillee>(std::nullopt, std::nullopt);
            const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
            const auto& lu = s.surveiller(lectureProvider("/equipe/ma-caisse"));
            std::optional<Json> caisse;
            bool forme = true;
            try {
                caisse = LectureJson::objet(lu);
            } catch (const std::exception&) {
                forme = false;
            }
            if (!lu.donnee() && lu.enChargement())
                return boite({.couleur = Couleurs::fond.rgba(),
                              .enfant = cree<Centrer>(texte("Chargement de la caisse…",
                                                            {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600})}))});
            if (!lu.donnee() || !forme) return erreurCaisse(LectureJson::messageErreur(lu));
            if (!caisse) return formulaireOuverture(ctx, equipe);
            if (lecture::texte(*caisse, "statut") != "ouverte") return clotureEnCours(ctx, *caisse);
            return caisseOuverte(ctx, s, *pret, *caisse);
        });
    }
};

} // namespace

std::string EcranCaisse::libelleAdditions(size_t ouvertes) {
    return ouvertes == 0 ? "À encaisser" : "À encaisser (" + std::to_string(ouvertes) + ")";
}

std::optional<std::string> EcranCaisse::avisRemises(int64_t remises) {
    if (remises <= 0) return std::nullopt;
    return std::to_string(remises) + " remise" + (remises >= 2 ? "s" : "") +
           " de caisse d’un serveur à compter et accepter.";
}

std::string EcranCaisse::cle(const Json& addition) {
    const std::string session = lecture::texte(addition, "session");
    return session.empty() ? lecture::texte(addition, "commande") : session;
}

std::unique_ptr<State> EcranCaisse::creerEtat() const {
    return std::make_unique<EtatEcranCaisse>();
}
