/*
 * Runs the cash closing of one register inside a dialog opened by `ouvrirCloture`. The state shows
 * a counting step until a result exists, then a result step. In counting, rows per banknote and
 * coin value feed a map of counts, and a large running total is shown. "Valider" sends
 * "caisse.cloturer" with the counts merged by `comptage`. The answer's "caisse" object becomes the
 * result. For "ecart_a_expliquer" an explanation is sent with "caisse.expliquer_ecart", and a
 * validator is asked for when the gap passes the establishment threshold. Otherwise a receipt can
 * be printed before the dialog closes with true. Two `Occupation` guards keep each action from
 * running twice at once.
 */
#include "ecrans/caisse/cloture.h"

#include "ecrans/caisse/elements_caisse.h"
#include "ecrans/commun/agir.h"
#include "ecrans/commun/motif.h"
#include "ecrans/commun/occupation.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/impression.h"
#include "noyau/format.h"
#include "noyau/impression/tickets_caisse.h"
#include "noyau/lecture.h"
#include "noyau/libelles.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"
#include "moteur/saisie/focus.h"

#include <cstdlib>
#include <memory>

using namespace moteur;

// Keys are a letter plus a value, like "b5000" or "p500". The letter is dropped, so banknotes and
// coins of the same value are merged: {"b500":2,"p500":3} gives {"500":5}. Zero counts and keys
// under two characters are skipped. A value whose merged total is 0 is left out, and values are
// inserted from the highest down.
Json comptage(const std::map<std::string, int64_t>& comptes) {
    std::map<int64_t, int64_t> parValeur;
    for (const auto& [cle, n] : comptes) {
        if (n == 0 || cle.size() < 2) continue;
        parValeur[std::stoll(cle.substr(1))] += n;
    }
    Json c = Json::object();
    for (auto it = parValeur.rbegin(); it != parValeur.rend(); ++it)
        if (it->second != 0) c[std::to_string(it->first)] = it->second;
    return c;
}

namespace {

// Row order on screen, highest first. 500 appears in both lists and is merged by `comptage`.
const std::vector<int64_t> billets{10000, 5000, 2000, 1000, 500};
const std::vector<int64_t> pieces{500, 250, 200, 100, 50, 25, 10, 5};

// The count field of one row: a bordered box around a centred digits-only input.
class Nombre : public ElementAvecEtat {
public:
    // The controller is owned by the closing state's `champs` map. The label is also the text the
    // element exposes through `texteAffiche`.
    Nombre(ControleurTexte* controleur, std::string libelle, std::function<void(const std::string&)> onChange, Cle cle)
        : ElementAvecEtat(std::move(cle)), controleur(controleur), libelle(std::move(libelle)),
          onChange(std::move(onChange)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::optional<std::string> texteAffiche() const override { return libelle; }
    ControleurTexte* controleur;
    std::string libelle;
    std::function<void(const std::string&)> onChange;
};

class EtatNombre : public StateDe<Nombre> {
public:
    // Listening to focus rebuilds the box so its border colour follows whether the input has
    // focus.
    NoeudFocus focus;
    int ecoute = -1;
    void initialiser() override {
        ecoute = focus.ecouter([g = garde(), this] {
            if (g) modifier();
        });
    }
    void liberer() override { focus.nePlusEcouter(ecoute); }
    PtrElement construire(Contexte&) override {
        const Nombre& e = element();
        // Digits only, at most four characters. This matches the 0–9999 clamp applied when the row
        // reads the text.
        auto saisie = cree<EditableTextSimple>(ChampsEditableTextSimple{
            .controleur = e.controleur,
            .focus = &focus,
            .style = jetons::texte(jetons::t18, {.graisse = 800}),
            .indication = "0",
            .chiffres = true,
            .centre = true,
            .longueurMax = 4,
            .onChange = e.onChange,
            .libelle = e.libelle});
        // A tap anywhere in the 64×48 box gives the input focus, not just a tap on the digits.
        return toucher(boite({.alignement = Alignement::centre(),
                              .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()),
                                                            .bordure = Bordure::toutes(
                                                                Couleur((focus.aLeFocus() ? Couleurs::primaire
                                                                                          : Couleurs::bordure)
                                                                            .rgba()),
                                                                2),
                                                            .rayons = Rayons::tous(12)},
                              .largeur = 64,
                              .hauteur = 48,
                              .enfant = std::move(saisie)}),
                       [g = garde(), this] {
                           if (g) focus.demanderFocus();
                       });
    }
};

std::unique_ptr<State> Nombre::creerEtat() const {
    return std::make_unique<EtatNombre>();
}

class Cloture : public ElementAvecEtat {
public:
    Cloture(std::string caisse, std::optional<Json> resultatInitial)
        : caisse(std::move(caisse)), resultatInitial(std::move(resultatInitial)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string caisse;
    std::optional<Json> resultatInitial;
};

class EtatCloture : public StateDe<Cloture> {
public:
    // Count per key such as "p250". A missing key means zero.
    std::map<std::string, int64_t> comptes;
    // One controller per key, created on first use and held by unique_ptr, so the pointer handed
    // to `Nombre` stays valid across rebuilds.
    std::map<std::string, std::unique_ptr<ControleurTexte>> champs;
    ControleurTexte explication;
    Occupation occupation{*this}; // one closing operation at a time
    Occupation impressionRecu{*this}; // one receipt per press
    // Empty while counting. Its presence alone selects the result step.
    std::optional<Json> resultat;
    int ecoute = -1;

    void initialiser() override {
        // `ouvrirCloture` passes a status-only object for a pending gap, which opens straight on
        // the explanation.
        resultat = element().resultatInitial;
        // Rebuilding on each edit lets the explanation button become active once the trimmed text
        // is non-empty.
        ecoute = explication.ecouter([g = garde(), this] {
            if (g) modifier();
        });
        // The drawer opens for a fresh count only.
        if (!resultat)
            apresImage([this] {
                Conteneur& conteneur = PorteeEtat::de(contexte());
                lancer(conteneur.lire(impressionProvider)->ouvrirTiroir());
            });
    }
    void liberer() override { explication.nePlusEcouter(ecoute); }

    // Sum of value times count, with the value read from the key after its letter. For example
    // b5000×3 plus p100×4 gives 15400.
    int64_t total() const {
        int64_t t = 0;
        for (const auto& [cle, n] : comptes) t += std::stoll(cle.substr(1)) * n;
        return t;
    }

    // The gap threshold from the establishment settings. No ready app state, a missing field or a
    // read error all give 0, so any non-zero gap then exceeds it.
    int64_t seuil(Conteneur& conteneur) const {
        const Pret* pret = pretDe(conteneur.lire(appliProvider));
        if (!pret) return 0;
        try {
            return lecture::entier(pret->configuration.etablissement(), "seuil_ecart_validation").value_or(0);
        } catch (const std::exception&) {
            return 0;
        }
    }

    // `depuisChamp` is true when the number came from the field itself, so the typed text is not
    // rewritten under the user. A count of 0 shows as empty text, letting the "0" hint appear.
    void poser(const std::string& cle, int64_t n, bool depuisChamp = false) {
        modifier([&] { comptes[cle] = n; });
        if (!depuisChamp) champ(cle).definirTexte(n == 0 ? std::string() : std::to_string(n));
    }

    ControleurTexte& champ(const std::string& cle) {
        auto& c = champs[cle];
        if (!c) c = std::make_unique<ControleurTexte>();
        return *c;
    }

    PtrElement construire(Contexte& ctx) override {
        Conteneur& conteneur = PorteeEtat::de(ctx);
        if (resultat) return etapeResultat(conteneur);
        // At 768 wide or more the banknote and coin columns sit side by side. Narrower screens
        // stack them.
        return etapeComptage(DonneesMedia::de(ctx).taille.largeur >= 768);
    }

private:
    PtrElement ligne(int64_t valeur, bool piece) {
        const std::string v = std::to_string(valeur);
        // The key format read back by `total` and `comptage`, e.g. `ligne(250, true)` gives
        // "p250".
        const std::string cle = (piece ? "p" : "b") + v;
        const std::string mot = piece ? "pièce" : "billet";
        auto rang = rangee(
            {cree<BoiteTaillee>(96.0, std::nullopt,
                                ::texte(format::montant(valeur), {.style = jetons::texte(jetons::t16, {.graisse = 800})})),
             cree<Etendu>(cree<BoiteTaillee>(std::nullopt, 0.0)),
             boutonRond("−", "Un " + mot + " de " + v + " de moins", 48,
                        [g = garde(), this, cle] {
                            if (!g) return;
                            // Minus stops at 0, and a key not yet counted reads as 0.
                            const int64_t actuel = comptes.count(cle) ? comptes.at(cle) : 0;
                            poser(cle, std::max<int64_t>(0, actuel - 1));
                        },
                        Cle("moins-" + cle)),
             cree<Nombre>(&champ(cle), "Nombre de " + mot + "s de " + v + " F",
                          [g = garde(), this, cle](const std::string& texte) {
                              if (!g) return;
                              // Unreadable text counts as 0. 12000 is not possible from four
                              // digits, but the clamp keeps any value within 0–9999.
                              const int64_t lu = montantSaisi(texte).value_or(0);
                              poser(cle, std::clamp<int64_t>(lu, 0, 9999), true);
                          },
                          Cle("nombre-" + cle)),
             boutonRond("+", "Un " + mot + " de " + v + " de plus", 48,
                        [g = garde(), this, cle] {
                            if (!g) return;
                            const int64_t actuel = comptes.count(cle) ? comptes.at(cle) : 0;
                            // Plus starts from 0 for a value not yet counted.
                            poser(cle, actuel + 1);
                        },
                        Cle("plus-" + cle))},
            8);
        return boite({.remplissage = Marges::symetriques(12, 6),
                      .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()), .rayons = Rayons::tous(12)},
                      .enfant = std::move(rang)});
    }

    PtrElement colonneValeurs(const std::string& titre, const std::vector<int64_t>& valeurs, bool piece) {
        Enfants enfants{::texte(titre, {.style = jetons::texte(jetons::t16, {.graisse = 800})})};
        for (int64_t v : valeurs) enfants.push_back(ligne(v, piece));
        return colonne(std::move(enfants), 6, AlignementTransversal::etirer);
    }

    PtrElement etapeComptage(bool large) {
        PtrElement notes = colonneValeurs("Billets", billets, false);
        PtrElement coins = colonneValeurs("Pièces", pieces, true);
        PtrElement colonnes =
            large ? PtrElement(rangee({cree<Etendu>(std::move(notes)), cree<Etendu>(std::move(coins))}, 16,
                                      AlignementTransversal::debut))
                  : PtrElement(colonne({std::move(notes), std::move(coins)}, 16, AlignementTransversal::etirer));
        auto totalBoite = boite(
            {.remplissage = Marges::toutes(16),
             .decoration = DecorationBoite{.couleur = Couleur(Couleurs::encre.rgba()), .rayons = Rayons::tous(16)},
             .enfant = colonne({::texte("Espèces comptées", {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::blanc,
                                                                                                   .graisse = 600})}),
                                ::texte(format::montant(total()),
                                        {.style = jetons::texte(jetons::t30, {.couleur = Couleurs::jaune, .titre = true})},
                                        Cle("especes-comptees"))},
                               0, AlignementTransversal::debut)});
        // While an operation runs the button gets no handler and so cannot be pressed.
        // `occupation.sur` marks it busy for the task's duration.
        std::function<void()> valider;
        if (!occupation.active()) valider = occupation.sur([this] { return envoyerComptage(); });
        return colonne({std::move(colonnes), std::move(totalBoite),
                        cree<Bouton>(ChampsBouton{.libelle = "Valider le comptage",
                                                  .variante = Variante::principal,
                                                  .taille = TailleBouton::grand,
                                                  .pleineLargeur = true,
                                                  .onTap = std::move(valider)},
                                     Cle("valider-comptage"))},
                       16, AlignementTransversal::etirer);
    }

    PtrElement etapeResultat(Conteneur& conteneur) {
        const Json& r = *resultat;
        const std::string statut = lecture::texte(r, "statut");
        const int64_t ecart = lecture::entier(r, "ecart").value_or(0);
        // "Just" needs both a "cloturee" status and a zero gap. A closed register with a gap shows
        // as explained, and any other status shows "Écart constaté".
        const bool juste = statut == "cloturee" && ecart == 0;
        const QColor texteCouleur = juste ? Couleurs::vert : Couleurs::rougeFonce;
        std::string titre = juste ? "Caisse clôturée"
                            : statut == "cloturee" ? "Caisse clôturée · écart expliqué"
                                                   : "Écart constaté";
        // A positive gap gets an explicit "+", e.g. 500 shows as "+" followed by the formatted
        // 500. A zero gap still pending explanation shows "Écart à expliquer" instead of a number.
        std::string chiffre = ecart != 0                      ? (ecart > 0 ? "+" : "") + format::montant(ecart)
                              : statut == "ecart_a_expliquer" ? "Écart à expliquer"
                                                              : "Caisse juste";
        Enfants lignesBoite{::texte(titre, {.style = jetons::texte(jetons::t14, {.couleur = texteCouleur, .graisse = 800})},
                                    Cle("titre-resultat")),
                            ::texte(chiffre, {.style = jetons::texte(jetons::t36, {.couleur = texteCouleur, .titre = true})},
                                    Cle("ecart"))};
        if (ecart != 0)
            lignesBoite.push_back(::texte(ecart < 0 ? "Moins d’espèces que prévu." : "Plus d’espèces que prévu.",
                                          {.style = jetons::texte(jetons::t14, {.couleur = texteCouleur, .graisse = 600})}));
        Enfants enfants{boite({.remplissage = Marges::toutes(16),
                               .decoration = DecorationBoite{.couleur = Couleur((juste ? Couleurs::fondVert : Couleurs::fondErreur).rgba()),
                                                             .rayons = Rayons::tous(16)},
                               .enfant = colonne(std::move(lignesBoite), 4, AlignementTransversal::debut)})};

        // Mobile money totals per method, shown only when the answer carries a non-empty object,
        // labelled through `libelleMoyen`.
        const Json& mobile = lecture::objet(r, "mobile_money");
        if (!mobile.empty()) {
            Enfants lignes{::texte("Mobile Money à comparer avec le relevé du numéro marchand",
                                   {.style = jetons::texte(jetons::t14, {.graisse = 800})})};
            for (const auto& [moyen, montant] : mobile.items())
                lignes.push_back(cree<DeuxBouts>(
                    ::texte(libelleMoyen(moyen), {.style = jetons::texte(jetons::t14, {.graisse = 600})}),
                    ::texte(format::montant(lecture::entier(montant)), {.style = jetons::texte(jetons::t14, {.graisse = 800})})));
            enfants.push_back(boite({.remplissage = Marges::toutes(16),
                                     .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()),
                                                                   .rayons = Rayons::tous(16)},
                                     .enfant = colonne(std::move(lignes), 8, AlignementTransversal::etirer)}));
        }

        if (statut == "ecart_a_expliquer") {
            const int64_t s = seuil(conteneur);
            enfants.push_back(::texte("Expliquez l’écart", {.style = jetons::texte(jetons::t16, {.graisse = 800})}));
            enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Explication",
                                                      .controleur = &explication,
                                                      .style = jetons::texte(jetons::t16, {.graisse = 600}),
                                                      .longueurMax = 300,
                                                      .hauteur = 100,
                                                      .libelleVisible = false,
                                                      .multiligne = true,
                                                      .lignesMax = 3},
                                          Cle("explication")));
            // This uses the same comparison that sets `avecValidateur` when the explanation is
            // sent. With threshold 1000 and gap -1500, 1000 < 1500, so the warning shows.
            if (s < std::llabs(ecart))
                enfants.push_back(::texte("Au-delà de " + format::montant(s) + ", un gérant ou le patron doit valider.",
                                          {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue,
                                                                                .graisse = 600})}));
            std::function<void()> expliquer;
            // Both a free guard and a non-empty trimmed explanation are needed. Otherwise the
            // button has no handler.
            if (!occupation.active() && !format::rogne(explication.texte()).empty())
                expliquer = occupation.sur([this] { return envoyerExplication(); });
            enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = "Clôturer avec cette explication",
                                                        .variante = Variante::principal,
                                                        .pleineLargeur = true,
                                                        .onTap = std::move(expliquer)},
                                           Cle("cloturer-explication")));
        } else {
            enfants.push_back(cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
                // Without a printer usable for the register, a 0×0 box takes the button's place.
                if (!s.surveiller(peutImprimerProvider(impression::Usage::caisse))) return cree<BoiteTaillee>(0.0, 0.0);
                return cree<Bouton>(ChampsBouton{.libelle = "Imprimer le reçu",
                                                 .variante = Variante::secondaire,
                                                 .pleineLargeur = true,
                                                 .onTap = impressionRecu.sur([this] { return imprimerRecu(); })},
                                    Cle("imprimer-recu"));
            }));
            enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = "Terminer",
                                                        .variante = Variante::principal,
                                                        .pleineLargeur = true,
                                                        .onTap =
                                                            [g = garde(), this] {
                                                                // Closing with true is what `ouvrirCloture` returns
                                                                // to its caller.
                                                                if (g) fermerDialogue(contexte(), true);
                                                            }},
                                           Cle("terminer")));
        }
        return colonne(std::move(enfants), 12, AlignementTransversal::etirer);
    }

    // Runs one operation of the closing; its register state, when it answers one, is the new result.
    TacheLiee executer(std::string type, Json donnees, OptionsAgir options) {
        // The announcer, guard and container are taken before the await. After it, the guard tells
        // whether the state still exists. A thrown error is announced, and the result is replaced
        // only when the answer carries a "caisse" object. Otherwise the current step stays and is
        // just rebuilt.
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        Contexte& ctx = contexte();
        Conteneur& conteneur = PorteeEtat::de(ctx);
        std::optional<Resultat> r;
        try {
            r = co_await agir::agir(ctx, conteneur, std::move(type), std::move(donnees), std::move(options));
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        if (!g) co_return;
        if (r && r->etat) {
            const Json* caisse = lecture::membre(*r->etat, "caisse");
            if (caisse && caisse->is_object()) resultat = *caisse;
        }
        modifier();
    }

    TacheLiee envoyerComptage() {
        OptionsAgir options;
        options.titre = std::string("Clôturer ma caisse");
        // Sends the merged counts, not the raw per-key map.
        Json donnees{{"caisse", element().caisse}, {"comptage", comptage(comptes)}};
        co_await executer(std::string("caisse.cloturer"), std::move(donnees), std::move(options));
    }

    TacheLiee envoyerExplication() {
        Conteneur& conteneur = PorteeEtat::de(contexte());
        // The gap comes from the current result, or 0 if there is none.
        const int64_t ecart = resultat ? lecture::entier(*resultat, "ecart").value_or(0) : 0;
        OptionsAgir options;
        options.titre = std::string("Expliquer l’écart");
        // A validator is asked for only when the absolute gap is above the threshold.
        options.avecValidateur = seuil(conteneur) < std::llabs(ecart);
        Json donnees{{"caisse", element().caisse}, {"explication", format::rogne(explication.texte())}};
        co_await executer(std::string("caisse.expliquer_ecart"), std::move(donnees), std::move(options));
    }

    QCoro::Task<> imprimerRecu() {
        Conteneur& conteneur = PorteeEtat::de(contexte());
        const Pret* pret = pretDe(conteneur.lire(appliProvider));
        // Without a ready app state or a result there is nothing to print and nothing is
        // announced.
        if (!pret || !resultat) co_return;
        const std::optional<Membre>& membre = conteneur.notifier(equipe::equipeProvider).etat().membre;
        const std::shared_ptr<const Impression> impression = conteneur.lire(impressionProvider);
        Json etablissement;
        // A settings read failure prints with an empty establishment object rather than giving up.
        try {
            etablissement = pret->configuration.etablissement();
        } catch (const std::exception&) {
            etablissement = Json::object();
        }
        Json recu = *resultat;
        // The receipt takes the register identifier as its "id", on a copy so the displayed result
        // is unchanged.
        recu["id"] = element().caisse;
        impression::Ticket ticket = impression::ticketCloture(etablissement, membre ? membre->nom() : "", recu);
        std::string succes = "Reçu de clôture envoyé à l’imprimante.";
        co_await impression->imprimer(std::move(ticket), std::move(succes));
    }
};

std::unique_ptr<State> Cloture::creerEtat() const {
    return std::make_unique<EtatCloture>();
}

} // namespace

// Returns true only when "Terminer" closes the dialog. A dialog dismissed otherwise yields no
// value, which becomes false.
QCoro::Task<bool> ouvrirCloture(Contexte& ctx, std::string caisse, std::optional<std::string> statut) {
    std::optional<Json> initial;
    // Any other status, or none, starts a fresh count and opens the drawer.
    if (statut == "ecart_a_expliquer") initial = Json{{"statut", "ecart_a_expliquer"}};
    OptionsDialogue options;
    options.description =
        std::string("Comptez les espèces sans regarder l’écran du total attendu : il n’est jamais affiché.");
    options.large = true;
    // The register and initial result are moved into the builder, which creates the element from
    // its own copies each time it runs.
    ContenuDialogue contenu = [caisse = std::move(caisse), initial = std::move(initial)](Contexte&) -> PtrElement {
        return cree<Cloture>(caisse, initial);
    };
    const std::optional<bool> fin =
        co_await ouvrirDialogue<bool>(ctx, std::move(contenu), std::string("Clôturer ma caisse"), std::move(options));
    co_return fin.value_or(false);
}
