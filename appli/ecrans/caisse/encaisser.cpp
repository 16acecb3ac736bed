/*
 * Runs the dialog that records one payment on an open bill or order. `ouvrirEncaisser` allows one
 * dialog at a time and passes `Encaisser` the target, the register, a callback that updates the
 * dialog's live description, and a shared "recorded" flag. `EtatEncaisser` holds the split mode,
 * the text fields, the means of payment and the tab client. From these, `aPayer` derives the
 * amount, `valide` gates the button, and `donnees` builds the body of "paiement.enregistrer",
 * which is sent through `agir::agir`. After each recorded payment it adds to `encaisse` and renews
 * its ids, then either moves on to the next equal part or closes. When the bill is fully paid, it
 * may also start a loyalty claim that outlives the dialog.
 */
#include "ecrans/caisse/encaisser.h"

#include "ecrans/caisse/choix_ardoise.h"
#include "ecrans/caisse/elements_caisse.h"
#include "ecrans/commun/agir.h"
#include "ecrans/commun/motif.h"
#include "ecrans/commun/occupation.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/points_en_attente.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/libelles.h"
#include "noyau/messages_refus.h"
#include "noyau/montants.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/grille_choix.h"
#include "ui/icone.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/defilement/defilement.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/media.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QString>

#include <algorithm>
#include <limits>

using namespace moteur;

// Each part is rounded down to a multiple of 5 and the first part absorbs the remainder. For total
// 1000 and n 3: 1000/3 = 333, which rounds down to 330, giving [340, 330, 330]. An n of 0 or less
// is treated as 1.
std::vector<int64_t> partsEgales(int64_t total, int n) {
    n = std::max(n, 1);
    const int64_t part = total / n / 5 * 5;
    std::vector<int64_t> parts(static_cast<size_t>(n), part);
    parts[0] = total - (n - 1) * part;
    return parts;
}

// The line's amount minus its discount, with missing fields read as 0. It is empty when
// `montants::difference` gives none.
std::optional<int64_t> netLigne(const Json& ligne) {
    return montants::difference(lecture::entier(ligne, "montant").value_or(0), lecture::entier(ligne, "remise").value_or(0));
}

// Skipped lines: those whose "payee" is a true boolean, those cancelled, sold out or refused, and
// those whose net is zero, negative or uncountable.
std::vector<Json> lignesPayables(const std::vector<Json>& lignes) {
    std::vector<Json> payables;
    for (const Json& l : lignes) {
        const Json* payee = lecture::membre(l, "payee");
        if (payee && payee->is_boolean() && payee->get<bool>()) continue;
        const std::string statut = lecture::texte(l, "statut");
        if (statut == "annulee" || statut == "epuisee" || statut == "refusee") continue;
        if (const auto net = netLigne(l); net && *net > 0) payables.push_back(l);
    }
    return payables;
}

// Separators are ignored and only digits are counted: "01 97 00 00 00" has 10 digits, so it
// qualifies.
bool numeroPointsDonne(const std::string& telephone) {
    return std::count_if(telephone.begin(), telephone.end(), [](char c) { return c >= '0' && c <= '9'; }) > 7;
}

namespace {

enum class Mode { tout, partsEgales, mesPlats, libre };

// These strings are sent as "mode_part". The return after the switch covers values outside the
// enum.
const char* valeurMode(Mode m) {
    switch (m) {
    case Mode::tout: return "tout";
    case Mode::partsEgales: return "parts_egales";
    case Mode::mesPlats: return "mes_plats";
    case Mode::libre: return "libre";
    }
    return "tout";
}

const char* const kPaiement = "paiement.enregistrer";

// This order is the order of the payment grid. "ardoise" puts the amount on a customer's tab
// instead of collecting it.
const std::vector<std::string> moyens{"especes", "mtn_momo", "moov_money", "celtiis_cash", "ardoise"};

bool mobileMoney(const std::string& moyen) {
    return moyen == "mtn_momo" || moyen == "moov_money" || moyen == "celtiis_cash";
}

constexpr const char* cadeau =
    R"(<path d="M12 7v14"/><path d="M20 11v8a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-8"/><path d="M7.5 7a1 1 0 0 1 0-5A4.8 8 0 0 1 12 7a4.8 8 0 0 1 4.5-5 1 1 0 0 1 0 5"/><rect x="3" y="7" width="18" height="4" rx="1"/>)";

// One payment dialog at a time, whoever opens it.
bool dialogueOuvert = false;

// Whether the loyalty box is offered: device ready, loyalty on, not a tab, a cashier or manager.
bool pointsProposes(const EtatAppli& appli, const EtatEquipe& equipe, const std::string& moyen) {
    const Pret* pret = pretDe(appli);
    if (!pret || moyen == "ardoise" || !equipe.membre) return false;
    const Json* fidelite = nullptr;
    // Reading the shop settings may throw. A failure is treated as loyalty being off.
    try {
        fidelite = lecture::membre(pret->configuration.etablissement(), "fidelite");
    } catch (const std::exception&) {
        return false;
    }
    if (!fidelite || !fidelite->is_boolean() || !fidelite->get<bool>()) return false;
    const std::string role = equipe.membre->role();
    return role == "caissier" || role == "gerant" || role == "patron";
}

// What the loyalty claim needs, copied before the dialog closes.
struct Reclamation {
    std::string telephone;
    bool accord = false;
    std::optional<std::string> session, commande;
};

// It takes the container rather than a context because it is launched after the dialog has closed.
// Without consent nothing is sent. When the payment was queued, the claim is stored locally with
// it. Otherwise it is posted to "/fidelite/achats" and the outcome is announced.
QCoro::Task<> reclamerPoints(Conteneur* conteneur, Reclamation r, bool enFile) {
    const Annonces annonces = annoncesDe(*conteneur);
    if (!r.accord) {
        annonces.info("Points non ajoutés : l’accord du client n’est pas coché. Vous pouvez les ajouter dans "
                      "« Réglées ».");
        co_return;
    }
    if (enFile) {
        co_await points_en_attente::garderPoints(conteneur->lire(baseProvider), r.commande, r.session,
                                                 r.telephone);
        // Held back by a wrong date, the payment does not leave when the network returns.
        if (conteneur->lire(apiProvider)->horlogeFausse())
            annonces.info("Points gardés sur cet appareil : ils partiront avec le paiement quand sa date et son "
                          "heure seront justes.");
        else
            annonces.info("Sans réseau : les points partiront avec le paiement, au retour du réseau.");
        co_return;
    }
    const std::shared_ptr<Api> api = conteneur->lire(apiProvider);
    EquipeNotifier& equipe = conteneur->notifier(equipe::equipeProvider);
    // The guard is taken before the await, so the team refresh only happens if the notifier is
    // still alive.
    const GardeNotifier gardeEquipe = equipe.garde();
    Json corps{{"telephone", r.telephone}, {"accord", true}};
    // As in `donnees`: the session wins, otherwise the order is used, empty when neither is set.
    if (r.session)
        corps["session"] = *r.session;
    else
        corps["commande"] = r.commande.value_or("");
    std::string echec;
    try {
        co_await api->ecrire(std::string("/fidelite/achats"), std::optional<Json>(corps));
    } catch (const ErreurApi& e) {
        // The server's message is preferred and the code's refusal text is the fallback. Any other
        // exception is reported as a network failure.
        echec = e.message.empty() ? messages::messageRefus(e.code) : e.message;
    } catch (...) {
        echec = messages::messageRefus("reseau");
    }
    if (echec.empty()) {
        annonces.succes("Points Zimo Fidélité ajoutés.");
        if (gardeEquipe) equipe.rafraichir();
    } else {
        annonces.info("Points non ajoutés : " + echec + " Vous pouvez réessayer dans « Réglées ».");
    }
}

class Encaisser : public ElementAvecEtat {
public:
    Encaisser(Cible cible, std::string caisse, std::function<void(int64_t)> onReste,
              std::shared_ptr<bool> enregistre)
        : cible(std::move(cible)), caisse(std::move(caisse)), onReste(std::move(onReste)),
          enregistre(std::move(enregistre)) {}
    std::unique_ptr<State> creerEtat() const override;

    Cible cible;
    std::string caisse;
    std::function<void(int64_t)> onReste;
    // Shared with `ouvrirEncaisser`, so a recorded payment is known even when the dialog is
    // dismissed afterwards.
    std::shared_ptr<bool> enregistre; // set once a payment is recorded
};

class EtatEncaisser : public StateDe<Encaisser> {
public:
    Mode mode = Mode::tout;
    // Kept between 2 and 30 by the "−" and "+" buttons.
    int partTotal = 2;
    // Zero-based index of the part being paid. It only grows after a recorded part.
    int partRang = 0;
    // Ids of the lines chosen in "Ses plats". Toggling keeps them free of duplicates.
    std::vector<std::string> lignesChoisies;
    ControleurTexte montant, recu, reference, pourboire, telephone;
    std::string moyen = "especes";
    ChoixClient client;
    bool accord = false;
    Occupation envoi{*this}; // one payment sent at a time
    // The sum recorded in this dialog, taken off the target's remaining amount in `reste`.
    int64_t encaisse = 0;
    // Made once per payment, so that a lost answer never records it twice.
    std::string paiement = uuid7();
    // Sent with every attempt of the current payment and renewed only after a recorded one.
    std::string action = Operations::nouvelleAction();
    // Fixed for the dialog's life, so a retried creation of the same new tab keeps the same id.
    const std::string idNouvelleArdoise = uuid7();
    // Listener ids, in the same order as the controller list in `initialiser` and `liberer`.
    std::vector<int> ecoutes;

    void initialiser() override {
        // Each keystroke in any field rebuilds the state, so the amounts, the change and the
        // button follow the text.
        for (ControleurTexte* c : {&montant, &recu, &reference, &pourboire, &telephone})
            ecoutes.push_back(c->ecouter([g = garde(), this] {
                if (g) modifier();
            }));
    }
    void liberer() override {
        // Walks the controllers in the same order as `initialiser`, so each one drops its own
        // listener.
        int i = 0;
        for (ControleurTexte* c : {&montant, &recu, &reference, &pourboire, &telephone})
            c->nePlusEcouter(ecoutes[static_cast<size_t>(i++)]);
    }

    int64_t reste() const {
        // The target's remaining amount minus what was collected here. An uncountable difference
        // gives 0, and the result is clamped to between 0 and 2^31.
        return std::clamp<int64_t>(montants::difference(element().cible.resteAPayer, encaisse).value_or(0), 0,
                                   int64_t(1) << 31);
    }
    std::vector<Json> payables() const { return lignesPayables(element().cible.lignes); }

    // The sum of the nets of the chosen lines; nothing when it leaves the 64-bit range.
    std::optional<int64_t> sommeDesPlats(const std::vector<std::string>& choisies) const {
        std::optional<int64_t> somme = 0;
        for (const Json& l : payables())
            if (std::find(choisies.begin(), choisies.end(), lecture::texte(l, "id")) != choisies.end())
                somme = montants::somme(somme, netLigne(l));
        return somme;
    }

    // What this payment takes; nothing when it cannot be counted.
    std::optional<int64_t> aPayer() const {
        switch (mode) {
        case Mode::tout: return reste();
        // Splits what remains over the parts still to pay. For a remainder of 1000 in 3 parts this
        // gives 340. Then 660 over 2 parts gives 330, and the last part is 330.
        case Mode::partsEgales: return partsEgales(reste(), std::clamp(partTotal - partRang, 1, 30)).front();
        case Mode::mesPlats: return sommeDesPlats(lignesChoisies);
        // Text that is not an amount counts as 0, which `valide` then rejects.
        case Mode::libre: return montantSaisi(montant.texte()).value_or(0);
        }
        return 0;
    }
    // The tip; none when the field holds something else than digits.
    std::optional<int64_t> pourboireSaisi() const {
        // A tab takes no tip.
        if (moyen == "ardoise") return 0;
        return montantSaisi(pourboire.texte());
    }
    // Cash only: the amount received minus the amount due and the tip, never below 0. For 3500
    // due, a 500 tip and 5000 received, the change is 1000.
    int64_t monnaie() const {
        if (moyen != "especes") return 0;
        const int64_t r = montantSaisi(recu.texte()).value_or(0);
        const auto rendu = montants::difference(r, montants::somme(aPayer(), pourboireSaisi().value_or(0)));
        return std::max<int64_t>(0, rendu.value_or(0));
    }
    bool valide() const {
        const std::optional<int64_t> du = aPayer();
        // The amount due must be countable, at least 1, and no more than what remains.
        if (!du || *du < 1 || *du > reste()) return false;
        const int64_t a = *du;
        const std::optional<int64_t> tip = pourboireSaisi();
        if (!tip) return false;
        if (moyen == "ardoise") return client.valide();
        if (moyen == "especes") {
            const std::optional<int64_t> r = montantSaisi(recu.texte());
            const std::optional<int64_t> avecPourboire = montants::somme(a, *tip);
            // An empty "received" field means the exact amount was given. Otherwise the amount
            // received must cover the amount due plus the tip.
            return r && (recu.texte().empty() || (avecPourboire && *r >= *avecPourboire));
        }
        // For mobile money, the SMS reference must have at least 6 characters once trimmed,
        // counted as QString units.
        return QString::fromStdString(reference.texte()).trimmed().size() >= 6;
    }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const bool points = pointsProposes(s.surveiller(appliProvider), s.surveiller(equipe::equipeProvider), moyen);
            // At 768 or more the columns sit side by side and the loyalty box goes in the left
            // column. When narrower they are stacked and it goes in the right one, after the tip,
            // so only one column shows it.
            const bool large = DonneesMedia::de(ctx).taille.largeur >= 768;
            PtrElement gauche = colonneGauche(points && large);
            PtrElement droite = colonneDroite(points && !large);
            if (large)
                return rangee({cree<Etendu>(std::move(gauche)), cree<Etendu>(std::move(droite))}, 16,
                              AlignementTransversal::debut);
            return colonne({std::move(gauche), std::move(droite)}, 16, AlignementTransversal::etirer);
        });
    }

private:
    PtrElement colonneGauche(bool points) {
        const Cible& cible = element().cible;
        std::vector<std::pair<Mode, std::string>> modes{{Mode::tout, "Tout"}, {Mode::partsEgales, "Parts égales"}};
        // "Ses plats" is offered only when the target has lines.
        if (!cible.lignes.empty()) modes.emplace_back(Mode::mesPlats, "Ses plats");
        modes.emplace_back(Mode::libre, "Montant libre");
        Enfants enfants;
        enfants.push_back(cree<GrilleChoix<Mode>>(
            std::move(modes), mode,
            [g = garde(), this](const Mode& m) {
                if (g) modifier([&] { mode = m; });
            },
            52, 2, "Comment payer"));
        if (mode == Mode::partsEgales) enfants.push_back(blocParts());
        if (mode == Mode::mesPlats) enfants.push_back(blocPlats());
        if (mode == Mode::libre)
            enfants.push_back(cree<Champ>(
                ChampsChamp{.libelle = "Montant (F)", .controleur = &montant, .chiffres = true}, Cle("montant-libre")));
        enfants.push_back(boite(
            {.remplissage = Marges::toutes(16),
             .decoration = DecorationBoite{.couleur = Couleur(Couleurs::encre.rgba()), .rayons = Rayons::tous(16)},
             .enfant = colonne({::texte("À encaisser", {.style = jetons::texte(jetons::t14,
                                                                                {.couleur = Couleurs::blancDiscret,
                                                                                 .graisse = 600})}),
                                ::texte(format::montant(aPayer()), // "—" when it cannot be counted
                                        {.style = jetons::texte(jetons::t36, {.couleur = Couleurs::jaune, .titre = true})},
                                        Cle("a-encaisser"))},
                               0, AlignementTransversal::debut)}));
        if (points) enfants.push_back(boitePoints());
        return colonne(std::move(enfants), 12, AlignementTransversal::etirer);
    }

    PtrElement blocParts() {
        const auto moins = [g = garde(), this] {
            // Never below 2 and never below the current part's number, so the part being paid
            // stays within the total. At part index 2, the lowest total is 3.
            if (g) modifier([&] { partTotal = std::max(partTotal - 1, std::max(partRang + 1, 2)); });
        };
        const auto plus = [g = garde(), this] {
            // The cap of 30 matches the clamp in `aPayer`.
            if (g) modifier([&] { partTotal = std::min(partTotal + 1, 30); });
        };
        auto rang = rangee(
            {cree<Etendu>(::texte("Nombre de parts", {.style = jetons::texte(jetons::t16, {.graisse = 800})})),
             boutonRond("−", "Une part de moins", 44, moins, Cle("part-moins")), cree<BoiteTaillee>(8.0, std::nullopt),
             cree<BoiteTaillee>(32.0, std::nullopt,
                                ::texte(std::to_string(partTotal),
                                        {.style = jetons::texte(jetons::t20, {.graisse = 800}),
                                         .alignement = AlignementTexte::centre},
                                        Cle("nombre-parts"))),
             cree<BoiteTaillee>(8.0, std::nullopt), boutonRond("+", "Une part de plus", 44, plus, Cle("part-plus"))});
        return boite({.remplissage = Marges::toutes(12),
                      .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()), .rayons = Rayons::tous(16)},
                      .enfant = colonne({std::move(rang),
                                         ::texte("Part " + std::to_string(partRang + 1) + " sur " + std::to_string(partTotal),
                                                 {.style = jetons::texte(jetons::t14,
                                                                         {.couleur = Couleurs::attenue, .graisse = 600})})},
                                        8, AlignementTransversal::debut)});
    }

    PtrElement blocPlats() {
        Enfants lignes;
        const auto style = jetons::texte(jetons::t14, {.graisse = 800});
        for (const Json& l : payables()) {
            const std::string id = lecture::texte(l, "id");
            const bool cochee = std::find(lignesChoisies.begin(), lignesChoisies.end(), id) != lignesChoisies.end();
            auto rang = rangee({cree<CaseCochee>(cochee), cree<BoiteTaillee>(12.0, std::nullopt),
                                cree<Etendu>(::texte(std::to_string(lecture::entier(l, "quantite").value_or(1)) + " × " +
                                                         lecture::texte(l, "nom_plat"),
                                                     {.style = style})),
                                cree<BoiteTaillee>(12.0, std::nullopt), ::texte(format::montant(netLigne(l)), {.style = style})});
            lignes.push_back(caseTouchable(
                cochee,
                boite({.remplissage = Marges::symetriques(8, 0),
                       .contraintes = Contraintes{.minHauteur = 44},
                       .enfant = std::move(rang)}),
                [g = garde(), this, id] {
                    if (!g) return;
                    // The toggle is tried on a copy. If the new sum would leave the 64-bit range,
                    // the choice is refused and announced instead of being stored.
                    std::vector<std::string> choisies = lignesChoisies;
                    auto it = std::find(choisies.begin(), choisies.end(), id);
                    if (it == choisies.end())
                        choisies.push_back(id);
                    else
                        choisies.erase(it);
                    if (!sommeDesPlats(choisies)) {
                        annoncesDe(contexte()).erreur("Montant trop grand : encaissez ce plat à part.");
                        return;
                    }
                    modifier([&] { lignesChoisies = std::move(choisies); });
                },
                Cle("plat-" + id)));
        }
        return boite({.remplissage = Marges::toutes(8),
                      .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()), .rayons = Rayons::tous(16)},
                      .enfant = cree<BoiteLimitee>(std::numeric_limits<double>::infinity(), 224.0 - 16,
                                                   cree<DefilementSimple>(colonne(std::move(lignes), 6,
                                                                                  AlignementTransversal::etirer)))});
    }

    PtrElement boitePoints() {
        Enfants enfants{rangee({cree<Icone>(cadeau, 16, std::nullopt, Couleurs::encre), cree<BoiteTaillee>(8.0, std::nullopt),
                                cree<Etendu>(::texte("Points Zimo Fidélité",
                                                     {.style = jetons::texte(jetons::t14, {.graisse = 800})}))}),
                        cree<Champ>(ChampsChamp{.libelle = "Numéro du client (facultatif)",
                                                .controleur = &telephone,
                                                .indication = "01 97 00 00 00",
                                                .clavier = TypeClavier::telephone},
                                    Cle("telephone-points"))};
        // The consent box appears only once the number has more than 7 digits.
        if (numeroPointsDonne(telephone.texte())) {
            auto rang = rangee({cree<CaseCochee>(accord), cree<BoiteTaillee>(8.0, std::nullopt),
                                cree<Etendu>(::texte("Le client accepte que son numéro et le montant soient transmis à Zimo "
                                                     "Fidélité (Quenor) pour cumuler des points.",
                                                     {.style = jetons::texte(jetons::t14, {.graisse = 600})}))});
            enfants.push_back(caseTouchable(
                accord, std::move(rang),
                [g = garde(), this] {
                    if (g) modifier([&] { accord = !accord; });
                },
                Cle("accord-points")));
        }
        return boite({.remplissage = Marges::toutes(12),
                      .decoration = DecorationBoite{.bordure = Bordure::toutes(Couleur(Couleurs::bordure.rgba()), 2),
                                                    .rayons = Rayons::tous(16)},
                      .enfant = colonne(std::move(enfants), 8, AlignementTransversal::etirer)});
    }

    PtrElement colonneDroite(bool points) {
        std::vector<std::pair<std::string, std::string>> liste;
        for (const std::string& m : moyens) liste.emplace_back(m, libelleMoyen(m));
        Enfants enfants;
        enfants.push_back(cree<GrilleChoix<std::string>>(
            std::move(liste), moyen,
            [g = garde(), this](const std::string& m) {
                if (g) modifier([&] { moyen = m; });
            },
            56, 2, "Moyen de paiement"));
        // `du` can be none here, and the button label then shows the formatted missing amount.
        const std::optional<int64_t> du = aPayer();
        const int64_t a = du.value_or(0);
        if (moyen == "especes") {
            enfants.push_back(blocEspeces(a));
        } else if (mobileMoney(moyen)) {
            enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Référence du SMS de paiement",
                                                      .controleur = &reference,
                                                      .aide = "Recopiez la référence du SMS reçu sur le numéro marchand."},
                                          Cle("reference-sms")));
        } else {
            enfants.push_back(cree<ChoixArdoise>(a, client,
                                                 [g = garde(), this](ChoixClient c) {
                                                     if (g) modifier([&] { client = std::move(c); });
                                                 },
                                                 Cle("choix-ardoise")));
        }
        if (moyen != "ardoise")
            enfants.push_back(cree<Champ>(
                ChampsChamp{.libelle = "Pourboire (facultatif)", .controleur = &pourboire, .chiffres = true},
                Cle("pourboire")));
        if (points) enfants.push_back(boitePoints());
        enfants.push_back(::texte("Paiement en ligne : bientôt disponible.",
                                  {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600})}));
        std::function<void()> action;
        // The button gets a handler only when no payment is being sent and the form is valid.
        if (!envoi.active() && valide()) action = envoi.sur([this] { return enregistrer(); });
        const std::string libelle = moyen == "ardoise" ? "Mettre " + format::montant(du) + " sur l’ardoise"
                                                       : "Encaisser " + format::montant(du);
        enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = libelle,
                                                    .variante = Variante::principal,
                                                    .taille = TailleBouton::grand,
                                                    .pleineLargeur = true,
                                                    .onTap = std::move(action)},
                                       Cle("encaisser")));
        return colonne(std::move(enfants), 12, AlignementTransversal::etirer);
    }

    PtrElement blocEspeces(int64_t a) {
        Enfants puces;
        std::vector<int64_t> offerts;
        // Offers the exact amount, then the standard notes that cover it, skipping any zero or
        // duplicate value. For 5000 due: "Compte juste" and 10000.
        for (int64_t v : {a, int64_t(2000), int64_t(5000), int64_t(10000)}) {
            if (v <= 0 || v < a || std::find(offerts.begin(), offerts.end(), v) != offerts.end()) continue;
            offerts.push_back(v);
            puces.push_back(cree<Suggestion>(v == a ? "Compte juste" : format::montant(v), [g = garde(), this, v] {
                if (g) recu.definirTexte(std::to_string(v));
            }));
        }
        Enfants enfants{cree<Champ>(ChampsChamp{.libelle = "Montant reçu (F)",
                                                .controleur = &recu,
                                                .indication = std::to_string(a),
                                                .chiffres = true},
                                    Cle("montant-recu"))};
        if (!puces.empty()) enfants.push_back(cree<RangeeRepliee>(8, std::move(puces)));
        // The change to give back is read out as soon as it shows and whenever it changes.
        if (const int64_t rendu = monnaie(); rendu > 0)
            enfants.push_back(Semantique::regionVivante(
                {}, boite({.remplissage = Marges::toutes(12),
                           .decoration =
                               DecorationBoite{.couleur = Couleur(Couleurs::fondVert.rgba()), .rayons = Rayons::tous(12)},
                           .enfant = ::texte(
                               "Monnaie à rendre : " + format::montant(rendu),
                               {.style = jetons::texte(
                                    jetons::t16, {.couleur = Couleurs::vert, .graisse = 800})},
                               Cle("monnaie"))})));
        return colonne(std::move(enfants), 12, AlignementTransversal::etirer);
    }

    // Builds the operation's body. For a tab the tip is forced to 0, and it carries either the
    // chosen tab's id or a new tab with its name and phone trimmed. Cash carries the amount
    // received. Mobile money carries the trimmed SMS reference. Split modes add the 1-based part
    // or the chosen lines with their nets.
    Json donnees(int64_t a, int64_t tip) const {
        const Cible& cible = element().cible;
        Json d{{"paiement", paiement}, {"caisse", element().caisse}, {"moyen", moyen}, {"montant", a},
               {"pourboire", tip},     {"mode_part", valeurMode(mode)}};
        if (cible.session)
            d["session"] = *cible.session;
        else
            d["commande"] = cible.commande.value_or("");
        if (moyen == "ardoise") {
            d["pourboire"] = 0;
            if (client.ardoise)
                d["ardoise"] = lecture::texte(*client.ardoise, "id");
            else
                d["nouvelle_ardoise"] = Json{{"id", idNouvelleArdoise},
                                             {"nom", format::rogne(client.nom.value_or(""))},
                                             {"telephone", format::rogne(client.telephone.value_or(""))}};
        } else if (moyen == "especes") {
            // An empty field records the exact amount: 3000 due with a 200 tip records 3200
            // received.
            d["montant_recu"] = recu.texte().empty() ? a + tip : montantSaisi(recu.texte()).value_or(0);
        } else {
            d["reference_sms"] = format::rogne(reference.texte());
        }
        if (mode == Mode::partsEgales) {
            d["part_rang"] = partRang + 1;
            d["part_total"] = partTotal;
        }
        if (mode == Mode::mesPlats) {
            Json lignes = Json::array();
            for (const Json& l : payables())
                if (std::find(lignesChoisies.begin(), lignesChoisies.end(), lecture::texte(l, "id")) !=
                    lignesChoisies.end())
                    lignes.push_back(Json{{"ligne", lecture::texte(l, "id")}, {"montant", netLigne(l).value_or(0)}});
            d["lignes"] = std::move(lignes);
        }
        return d;
    }

    TacheLiee enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        if (!valide()) co_return;
        const Garde g = garde();
        Contexte& ctx = contexte();
        Conteneur& conteneur = PorteeEtat::de(ctx);
        const int64_t a = aPayer().value_or(0); // valid: counted
        const int64_t tip = pourboireSaisi().value_or(0);
        const int64_t rendu = monnaie();
        // The means, the change and the client's name are copied before the awaits, so the
        // announcement matches what was sent.
        const std::string moyenPaye = moyen;
        const std::string nom = client.nomClient();
        Json d = donnees(a, tip);

        std::optional<Resultat> r;
        try {
            if (moyenPaye == "ardoise") {
                const std::optional<Membre>& membre = conteneur.notifier(equipe::equipeProvider).etat().membre;
                OptionsAgir options;
                options.titre = std::string("Mettre sur l’ardoise");
                options.description = format::montant(a) + " pour " + nom + " : code d’un gérant ou du patron";
                // A validator's code is asked for unless the signed-in member is a manager.
                options.avecValidateur = !(membre && membre->chef());
                options.toujoursCode = true;
                options.action = action;
                r = co_await agir::agir(ctx, conteneur, std::string(kPaiement), d, std::move(options));
                // A refusal for exceeding the tab's limit is retried once, with a forced
                // validator.
                if (g && r && r->resultat == IssueOperation::refusee && r->code == "plafond_ardoise_depasse") {
                    Json encore = d;
                    // A fresh payment id and action, so the second attempt is not the same
                    // operation as the refused one.
                    encore["paiement"] = uuid7();
                    OptionsAgir plafond;
                    plafond.titre = std::string("Plafond dépassé");
                    plafond.description = nom + " : code du patron nécessaire";
                    plafond.avecValidateur = true;
                    plafond.toujoursCode = true;
                    plafond.action = Operations::nouvelleAction();
                    r = co_await agir::agir(ctx, conteneur, std::string(kPaiement), std::move(encore), std::move(plafond));
                }
            } else {
                OptionsAgir options;
                options.action = action;
                r = co_await agir::agir(ctx, conteneur, std::string(kPaiement), d, std::move(options));
            }
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
            r.reset();
        }
        if (!g) co_return;
        // Nothing recorded: the ids are kept, so a retry is the same payment, and the state is
        // rebuilt to bring the button back.
        if (!r || !r->enregistre()) {
            modifier();
            co_return;
        }

        if (moyenPaye == "ardoise")
            annonces.succes(format::montant(a) + " sur l’ardoise de " + nom);
        else if (rendu < 1)
            annonces.succes("Encaissé : " + format::montant(a));
        else
            annonces.succes("Encaissé : " + format::montant(a) + ". Monnaie à rendre : " + format::montant(rendu));
        *element().enregistre = true;
        recu.vider();
        reference.vider();
        pourboire.vider();
        lignesChoisies.clear();
        // Renewing the ids starts a new payment, so the next part cannot be mistaken for the one
        // just recorded.
        encaisse += a;
        paiement = uuid7();
        action = Operations::nouvelleAction();

        const int64_t resteApres = reste();
        // Parts still to pay: move to the next part and keep the dialog open, with the live
        // description updated. The phone number and consent are not cleared, so the last part can
        // still claim points.
        if (resteApres >= 1 && mode == Mode::partsEgales && partRang + 1 < partTotal) {
            ++partRang;
            modifier();
            if (element().onReste) element().onReste(resteApres);
            co_return;
        }
        // Loyalty points are claimed only once the whole bill is paid, the box is still offered
        // and a number was given.
        if (resteApres < 1 && pointsProposes(conteneur.lire(appliProvider),
                                             conteneur.notifier(equipe::equipeProvider).etat(), moyenPaye) &&
            numeroPointsDonne(telephone.texte())) {
            const Cible& cible = element().cible;
            // Launched detached with the container, since the dialog closes right after. A queued
            // payment makes the claim wait with it.
            lancer(reclamerPoints(&conteneur,
                                  Reclamation{telephone.texte(), accord, cible.session, cible.commande},
                                  r->resultat == IssueOperation::en_file));
        }
        fermerDialogue(contexte(), true);
    }
};

std::unique_ptr<State> Encaisser::creerEtat() const {
    return std::make_unique<EtatEncaisser>();
}

} // namespace

QCoro::Task<bool> ouvrirEncaisser(Contexte& ctx, std::string caisse, Cible cible) {
    // A second call while a dialog is open returns false at once.
    if (dialogueOuvert) co_return false;
    dialogueOuvert = true;
    // Resets the flag on every exit, including an exception or the coroutine being destroyed.
    struct Liberer {
        ~Liberer() { dialogueOuvert = false; }
    } liberer;
    // The live description that `onReste` updates after each part.
    auto description = std::make_shared<TexteVivant>("Reste à payer : " + format::montant(cible.resteAPayer));
    auto enregistre = std::make_shared<bool>(false);
    const std::string titre = "Encaisser · " + cible.libelle;
    OptionsDialogue options;
    options.descriptionVivante = description;
    options.large = true;
    ContenuDialogue contenu = [cible = std::move(cible), caisse = std::move(caisse), description,
                               enregistre](Contexte&) -> PtrElement {
        return cree<Encaisser>(
            cible, caisse,
            [description](int64_t reste) { description->definir("Reste à payer : " + format::montant(reste)); },
            enregistre);
    };
    const std::optional<bool> ferme = co_await ouvrirDialogue<bool>(ctx, std::move(contenu), titre, std::move(options));
    // True when the dialog closes with true, or when any payment was recorded, even if it was
    // dismissed afterwards.
    co_return ferme.value_or(false) || *enregistre;
}
