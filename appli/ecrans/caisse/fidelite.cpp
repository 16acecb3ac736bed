/*
 * Runs the loyalty blocks of the register: on an open bill, it looks up a customer's rewards by
 * phone number and uses one; on a paid bill, it credits the customer with points once they
 * consent, then shows the state of that claim. Both blocks show nothing unless fideliteProposee
 * finds the programme switched on. A reward's use is first recorded on the server under a reusable
 * key. If the reward carries an amount or a percentage, the use then becomes a "ligne.remise"
 * operation through agir, and annuler cancels the use when that discount is not recorded. State
 * changes go through modifier, and each coroutine tests its guard after an await before touching
 * the state.
 */
#include "ecrans/caisse/fidelite.h"

#include "ecrans/caisse/elements_caisse.h"
#include "ecrans/commun/agir.h"
#include "ecrans/commun/motif.h"
#include "etat/annonces.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/services.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/messages_refus.h"
#include "noyau/operations.h"
#include "noyau/textes.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/grille_choix.h"
#include "ui/icone.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QString>

#include <algorithm>
#include <cmath>

using namespace moteur;

namespace {

const QColor vertFidelite = Couleurs::vert;
// Converted once to Couleur so that encadre can draw its two-pixel frame with it.
const Couleur bordure(Couleurs::bordure.rgba());

// SVG element markup for the gift icon drawn at size 16 by both blocks.
constexpr const char* cadeauFidelite =
    R"(<path d="M12 7v14"/><path d="M20 11v8a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-8"/><path d="M7.5 7a1 1 0 0 1 0-5A4.8 8 0 0 1 12 7a4.8 8 0 0 1 4.5-5 1 1 0 0 1 0 5"/><rect x="3" y="7" width="18" height="4" rx="1"/>)";

// Placeholder text shown in the phone field of both blocks.
constexpr const char* numeroIndication = "01 97 00 00 00";

// The venue has a loyalty programme and the device is ready.
bool fideliteProposee(Surveillant& s) {
    // With no ready state, pretDe gives null and the programme counts as not offered.
    const Pret* pret = pretDe(s.surveiller(appliProvider));
    if (!pret) return false;
    // Only a JSON boolean true switches the blocks on; a missing key, a string or the number 1 all
    // leave them hidden.
    const Json* f = lecture::membre(pret->configuration.etablissement(), "fidelite");
    return f && f->is_boolean() && f->get<bool>();
}

// A number as the server wrote it: an integer (or a real without fraction) in digits, else its
// shortest decimal form.
std::string nombre(const Json* v, const std::string& defaut) {
    if (!v) return defaut;
    if (const auto n = lecture::entier(*v)) return std::to_string(*n);
    // A non-finite double falls back to the default, because dump would not write it as digits.
    // For example 2.5 gives "2.5", and NaN gives the default.
    if (v->is_number_float() && std::isfinite(v->get<double>())) return v->dump();
    return defaut;
}

Json cibleDe(const std::optional<std::string>& session, const std::string& commande) {
    // A session that is present takes the place of the order, whatever the order holds.
    return session ? Json{{"session", *session}} : Json{{"commande", commande}};
}

PtrElement encadre(PtrElement enfant, Cle cle = {}) {
    // Shared frame of both blocks: 12 of padding on every side, a border of 2 and corners of
    // radius 16.
    return boite({.remplissage = Marges::toutes(12),
                  .decoration = DecorationBoite{.bordure = Bordure::toutes(bordure, 2), .rayons = Rayons::tous(16)},
                  .enfant = std::move(enfant)},
                 std::move(cle));
}

// ----- Rewards of an open bill -----

class EtatRecompense : public StateDe<RecompenseFidelite> {
public:
    // False shows only the opening button. It is set to true by that button and is never set back
    // here.
    bool ouvert = false;
    ControleurTexte telephone;
    // The last rewards reading for the number typed. It is cleared on every edit of the field.
    std::optional<Json> reponse;
    // Set while a read or a use runs. It disables the buttons, and lire and utiliser return early
    // while it is set.
    bool occupe = false;
    // Label of the reward used last, shown as a confirmation line until the number is edited.
    std::optional<std::string> utilisee;
    // The key of the next use, made before any tap: a use whose answer was lost goes again under
    // the same key; once the server answered, the next use gets a new one.
    std::string cleUtilisation = uuid7();

    Json cible() const { return cibleDe(element().session, element().commande); }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            // A zero-sized box, so that the block takes no room when the programme is not offered.
            if (!fideliteProposee(s)) return cree<BoiteTaillee>(0.0, 0.0);
            return colonne(Enfants{espaceVertical(16), ouvert ? bloc() : ferme()}, 0, AlignementTransversal::etirer,
                           AlignementPrincipal::debut, TailleAxePrincipal::min);
        });
    }

    PtrElement ferme() {
        return cree<Bouton>(ChampsBouton{.libelle = "Récompense Zimo Fidélité",
                                         .variante = Variante::discret,
                                         .icone = cree<Icone>(cadeauFidelite, 16, std::nullopt, Couleurs::attenue),
                                         .pleineLargeur = true,
                                         .aGauche = true,
                                         .onTap =
                                             [g = garde(), this] {
                                                 // Acts only while the guard holds, like every
                                                 // callback of this state.
                                                 if (g) modifier([&] { ouvert = true; });
                                             }},
                            Cle("ouvrir-recompense"));
    }

    PtrElement bloc() {
        // Only digits are counted, so spaces are allowed. For example "01 97 00 00 00" has 10
        // digits and enables the button.
        const bool assez = fidelite::chiffres(telephone.texte()) >= 8;
        Enfants e;
        e.push_back(rangee(
            Enfants{cree<Etendu>(cree<Champ>(ChampsChamp{.libelle = "Numéro du client",
                                                         .controleur = &telephone,
                                                         .indication = std::string(numeroIndication),
                                                         .clavier = TypeClavier::telephone,
                                                         .onChange =
                                                             [g = garde(), this](const std::string&) {
                                                                 if (!g) return;
                                                                 // A new number makes the rewards shown and the use
                                                                 // notice belong to someone else, so both are
                                                                 // dropped.
                                                                 modifier([&] {
                                                                     reponse.reset();
                                                                     utilisee.reset();
                                                                 });
                                                             },
                                                         .onValide =
                                                             [g = garde(), this](const std::string&) {
                                                                 // Validation skips the button's checks; lire checks
                                                                 // the digit count and the busy flag again itself.
                                                                 if (g) lancer(lire());
                                                             }},
                                             Cle("telephone-recompense"))),
                    cree<BoiteTaillee>(8.0, std::nullopt),
                    cree<Bouton>(ChampsBouton{.libelle = "Voir",
                                              .variante = Variante::secondaire,
                                              .onTap = assez && !occupe ? std::function<void()>([g = garde(), this] {
                                                  if (g) lancer(lire());
                                              })
                                                                        : nullptr},
                                 Cle("voir-recompenses"))},
            0, AlignementTransversal::fin));
        if (utilisee) {
            e.push_back(espaceVertical(12));
            e.push_back(texte("Récompense « " + *utilisee + " » utilisée.",
                              {.style = jetons::texte(jetons::t14, {.couleur = vertFidelite, .graisse = 800})}));
        }
        if (reponse) {
            // A missing or non-numeric balance reads as "0".
            const std::string solde = nombre(lecture::membre(*reponse, "solde"), "0");
            const auto recompenses = lecture::objets(*reponse, "recompenses");
            const auto style = jetons::texte(jetons::t14, {.couleur = Couleurs::attenue, .graisse = 600});
            if (!recompenses.empty()) {
                e.push_back(espaceVertical(12));
                e.push_back(texte("Le client a " + solde + " points chez vous", {.style = style}));
                // Only the first three rewards get a card.
                for (size_t i = 0; i < recompenses.size() && i < 3; ++i) {
                    const Json r = recompenses[i].get();
                    e.push_back(espaceVertical(8));
                    e.push_back(carteRecompense(r, i));
                }
            } else if (!utilisee) {
                e.push_back(espaceVertical(12));
                // The balance text "0" chooses the no-points message. Any other balance says it is
                // not yet enough.
                e.push_back(texte(solde == "0" ? std::string("Ce client n’a pas encore de points chez vous.")
                                               : "Le client a " + solde +
                                                     " points chez vous, pas encore assez pour une récompense.",
                                  {.style = style}));
            }
        }
        return encadre(colonne(std::move(e), 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                               TailleAxePrincipal::min),
                       Cle("bloc-recompense"));
    }

    PtrElement carteRecompense(const Json& r, size_t rang) {
        const std::string id = lecture::texte(r, "id");
        return boite(
            {.remplissage = Marges::symetriques(12, 8),
             .decoration = DecorationBoite{.couleur = Couleur(Couleurs::fond.rgba()), .rayons = Rayons::tous(12)},
             .enfant = rangee(
                 Enfants{cree<Etendu>(texte(lecture::texte(r, "libelle"),
                                            {.style = jetons::texte(jetons::t16, {.couleur = Couleurs::encre, .graisse = 800})})),
                         cree<BoiteTaillee>(8.0, std::nullopt),
                         cree<Bouton>(ChampsBouton{.libelle = "Utiliser",
                                                   .onTap = occupe ? std::function<void()>()
                                                                   : [g = garde(), this, r] {
                                                                         if (g) lancer(utiliser(r));
                                                                     }},
                                      Cle("utiliser:" + (id.empty() ? std::to_string(rang) : id)))},
                 0, AlignementTransversal::centre)});
    }

    QCoro::Task<> lire() {
        const Annonces annonces = annoncesDe(contexte());
        const std::string saisi = telephone.texte();
        // Repeats the button's checks, since the field's validation calls in without them.
        if (occupe || fidelite::chiffres(saisi) < 8) co_return;
        const Garde g = garde();
        modifier([&] { occupe = true; });
        const std::shared_ptr<Api> api = PorteeEtat::de(contexte()).lire(apiProvider);
        std::optional<Json> lu;
        // The number goes as a query parameter exactly as typed, spaces included.
        const std::string chemin = chemins::avecRequete("/fidelite/recompenses", {{"telephone", saisi}});
        try {
            lu = co_await api->lire(chemin);
            // An answer that is not an object is reported as an unknown error and never shown.
            if (!lu->is_object()) {
                lu.reset();
                annonces.erreur(textes::erreurInconnue);
            }
        } catch (...) {
            annonces.erreur(fidelite::messageErreur(std::current_exception()));
        }
        // After the await the state may be gone; then nothing is touched.
        if (!g) co_return;
        modifier([&] {
            // The rewards of a number that is no longer the one typed are not this customer's.
            if (lu && telephone.texte() == saisi) reponse = std::move(*lu);
            occupe = false;
        });
    }

    // Cancels a recorded use whose discount did not go through; tells whether it worked.
    static QCoro::Task<bool> annuler(Annonces annonces, std::shared_ptr<Api> api, std::string utilisation) {
        try {
            const std::string chemin = "/fidelite/utilisations/" + chemins::segment(utilisation) + "/annulation";
            co_await api->ecrire(chemin, Json::object());
        } catch (...) {
            annonces.erreur(fidelite::messageErreur(std::current_exception()));
            co_return false;
        }
        annonces.info("Remise abandonnée : la récompense reste disponible pour le client.");
        co_return true;
    }

    QCoro::Task<> utiliser(Json recompense) {
        const Annonces annonces = annoncesDe(contexte());
        // A use needs a reading, because the phone number sent comes from the server's answer and
        // not from the field.
        if (occupe || !reponse) co_return;
        const Garde g = garde();
        Conteneur& conteneur = PorteeEtat::de(contexte());
        const std::shared_ptr<Api> api = conteneur.lire(apiProvider);
        const Json cible = this->cible();
        // The remaining amount is read at tap time, before any await, and caps the discount
        // computed below.
        const int64_t reste = element().reste;
        const std::string libelle = lecture::texte(recompense, "libelle");
        const std::string id = lecture::texte(recompense, "id");
        // A reward without an id sends null. The key lets the server recognise a repeat of the
        // same use.
        Json corps{{"recompense", recompense.contains("id") ? recompense["id"] : Json()},
                   {"telephone", lecture::texte(*reponse, "telephone")},
                   {"cle", cleUtilisation}};
        // The bill's target key, "session" or "commande", is merged into the body.
        for (const auto& [k, v] : cible.items()) corps[k] = v;
        modifier([&] { occupe = true; });

        std::string utilisation;
        try {
            const std::string chemin = "/fidelite/utilisations";
            const Json reponseUtilisation = co_await api->ecrire(chemin, corps);
            utilisation = lecture::texte(reponseUtilisation, "utilisation");
            // The server recorded the use, so the next use gets a fresh key.
            if (g) cleUtilisation = uuid7();
        } catch (const ErreurApi& e) {
            // The server answered: this key is spent.
            if (g && e.statut != 0) cleUtilisation = uuid7();
            annonces.erreur(fidelite::messageErreur(std::current_exception()));
            if (g) modifier([&] { occupe = false; });
            co_return;
        } catch (...) {
            annonces.erreur(fidelite::messageErreur(std::current_exception()));
            if (g) modifier([&] { occupe = false; });
            co_return;
        }

        // No discount means a reward, such as a free item, that staff must offer by hand on the
        // dish's line.
        const std::optional<RemiseRecompense> remise = remiseDeRecompense(recompense, reste);
        if (!remise) {
            annonces.succes("Récompense notée. Offrez « " + libelle + " » avec « Offrir » sur la ligne du plat.");
        } else if (utilisation.empty()) {
            // A use without its id can be neither linked to a discount nor cancelled.
            annonces.erreur(textes::erreurInconnue);
            if (g) modifier([&] { occupe = false; });
            co_return;
        } else {
            // Stays false if the state disappeared before the discount was submitted, so that the
            // recorded use is then cancelled.
            bool appliquee = false;
            if (g) {
                // Each attempt gets a new discount id.
                Json d{{"remise", uuid7()}};
                for (const auto& [k, v] : cible.items()) d[k] = v;
                d["type"] = remise->type;
                d["valeur"] = remise->valeur;
                // Cut to 200 UTF-16 units through QString, so an accented character is never split
                // mid-byte.
                d["motif"] = QString::fromStdString("Récompense Zimo Fidélité : " + libelle).left(200).toStdString();
                // Links the discount to the recorded use.
                d["recompense_fidelite"] = utilisation;
                OptionsAgir options;
                options.titre = "Récompense Zimo Fidélité";
                options.sansValidateur = true;
                options.succes = "Récompense appliquée";
                try {
                    const std::string type = "ligne.remise";
                    // A null result counts as not applied.
                    const std::optional<Resultat> r = co_await agir::agir(contexte(), conteneur, type, std::move(d), std::move(options));
                    // Recorded in any form (applied, queued, handed over): the discount stands.
                    appliquee = r && r->resultat != IssueOperation::refusee;
                } catch (...) {
                    annonces.erreur(fidelite::messageErreur(std::current_exception()));
                }
            }
            if (!appliquee) {
                // Cancelling keeps the reward available to the customer. It runs even without the
                // state, and its result is not used here.
                co_await annuler(annonces, api, utilisation);
                if (g) modifier([&] { occupe = false; });
                co_return;
            }
        }
        if (!g) co_return;
        modifier([&] {
            // The card of the used reward is removed locally by its id, without a new reading.
            utilisee = libelle;
            // The reading may have been cleared by an edit during the awaits, so its shape is
            // checked again.
            if (reponse && reponse->is_object() && (*reponse)["recompenses"].is_array()) {
                Json& liste = (*reponse)["recompenses"];
                for (auto it = liste.begin(); it != liste.end(); ++it)
                    if (lecture::texte(*it, "id") == id) {
                        liste.erase(it);
                        break;
                    }
            }
            occupe = false;
        });
    }
};

// ----- Points of a paid bill -----

class EtatPoints : public StateDe<PointsFidelite> {
public:
    // Field controllers for the number and the optional first name.
    ControleurTexte telephone, prenom;
    // The customer's consent. The add button needs it, and it is sent with the claim.
    bool accord = false;
    std::optional<Json> etat; // this device's own claim, until the bill's reading carries one
    // Set while the claim is being sent; it disables the button and blocks a second ajouter.
    bool occupe = false;

    // The claim in force: the bill's, as the last reading of the bill has it (every refresh of the
    // bill is followed), else the one this device just made.
    std::optional<Json> reclamationEnVigueur() const {
        // A fidelite object on the bill always wins over this device's own claim.
        if (const Json* f = lecture::membre(element().addition, "fidelite"); f && f->is_object()) return *f;
        return etat;
    }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            if (!fideliteProposee(s)) return cree<BoiteTaillee>(0.0, 0.0);
            const std::optional<Json> r = reclamationEnVigueur();
            // Once a claim is in force, the form gives way to a single status line.
            return r ? reclamation(*r) : formulaire();
        });
    }

    PtrElement reclamation(const Json& r) {
        return rangee(Enfants{cree<Icone>(cadeauFidelite, 16, std::nullopt, Couleurs::encre), cree<BoiteTaillee>(8.0, std::nullopt),
                              texte("Zimo Fidélité", {.style = jetons::texte(jetons::t14, {.graisse = 800})}),
                              cree<BoiteTaillee>(8.0, std::nullopt),
                              cree<Etendu>(cree<Aligner>(Alignement::centreGauche(), cree<Badge>(fidelite::libelleEtat(r),
                                                         lecture::texte(r, "statut") == "envoye" ? CouleurBadge::vert
                                                                                                 : CouleurBadge::jaune,
                                                         Cle("etat-points")), std::nullopt, 1.0))},
                      0, AlignementTransversal::centre);
    }

    PtrElement formulaire() {
        // The button needs consent, at least 8 digits and no request running.
        const bool pret = accord && fidelite::chiffres(telephone.texte()) >= 8 && !occupe;
        Enfants e;
        e.push_back(rangee(Enfants{cree<Icone>(cadeauFidelite, 16, std::nullopt, Couleurs::encre), cree<BoiteTaillee>(8.0, std::nullopt),
                                   cree<Etendu>(texte("Points Zimo Fidélité (" +
                                                          format::montant(lecture::entier(element().addition, "total")) + ")",
                                                      {.style = jetons::texte(jetons::t16, {.graisse = 800})}))},
                           0, AlignementTransversal::centre));
        e.push_back(espaceVertical(12));
        e.push_back(rangee(Enfants{cree<Etendu>(cree<Champ>(ChampsChamp{.libelle = "Numéro du client",
                                                                        .controleur = &telephone,
                                                                        .indication = std::string(numeroIndication),
                                                                        .clavier = TypeClavier::telephone,
                                                                        .onChange =
                                                                            [g = garde(), this](const std::string&) {
                                                                                // Rebuilds without changing anything, so that the
                                                                                // button's enabled state follows the digit count as
                                                                                // the user types.
                                                                                if (g) modifier();
                                                                            }},
                                                            Cle("telephone-points"))),
                                   cree<BoiteTaillee>(8.0, std::nullopt),
                                   cree<Etendu>(cree<Champ>(
                                       ChampsChamp{.libelle = "Prénom (facultatif)", .controleur = &prenom, .longueurMax = 60},
                                       Cle("prenom-points")))},
                           0, AlignementTransversal::fin));
        e.push_back(espaceVertical(12));
        auto rang = rangee(Enfants{cree<Rembourrage>(Marges{0, 2, 0, 0}, cree<CaseCochee>(accord)),
                                   cree<BoiteTaillee>(8.0, std::nullopt),
                                   cree<Etendu>(texte("Le client accepte que son numéro, son prénom et le montant soient "
                                                      "transmis à Zimo Fidélité (Quenor) pour cumuler des points.",
                                                      {.style = jetons::texte(jetons::t14, {.graisse = 600})}))},
                           0, AlignementTransversal::debut);
        // The whole row, text included, toggles the consent.
        e.push_back(caseTouchable(
            accord, std::move(rang),
            [g = garde(), this] {
                if (g) modifier([&] { accord = !accord; });
            },
            Cle("accord-points")));
        e.push_back(espaceVertical(12));
        e.push_back(cree<Bouton>(ChampsBouton{.libelle = "Ajouter les points",
                                              .pleineLargeur = true,
                                              .onTap = pret ? std::function<void()>([g = garde(), this] {
                                                  if (g) lancer(ajouter());
                                              })
                                                            : nullptr},
                                 Cle("ajouter-points")));
        return encadre(colonne(std::move(e), 0, AlignementTransversal::etirer, AlignementPrincipal::debut,
                               TailleAxePrincipal::min),
                       Cle("bloc-points"));
    }

    QCoro::Task<> ajouter() {
        const Annonces annonces = annoncesDe(contexte());
        // No second claim is sent while one is in force, whether it is the bill's or this device's
        // own.
        if (occupe || reclamationEnVigueur()) co_return;
        const Garde g = garde();
        Conteneur& conteneur = PorteeEtat::de(contexte());
        const std::shared_ptr<Api> api = conteneur.lire(apiProvider);
        const Json& a = element().addition;
        Json corps{{"telephone", telephone.texte()}, {"accord", accord}};
        // The first name is trimmed and left out when nothing remains.
        if (const std::string p = format::rogne(prenom.texte()); !p.empty()) corps["prenom"] = p;
        // An empty or missing session counts as absent, and the order is sent instead.
        if (const std::string session = lecture::texte(a, "session"); !session.empty())
            corps["session"] = session;
        else
            corps["commande"] = lecture::texte(a, "commande");
        modifier([&] { occupe = true; });
        std::optional<Json> reponse;
        try {
            const std::string chemin = "/fidelite/achats";
            reponse = co_await api->ecrire(chemin, corps);
        } catch (...) {
            annonces.erreur(fidelite::messageErreur(std::current_exception()));
        }
        if (!g) co_return;
        modifier([&] {
            // Points are left null, so libelleEtat shows the generic label until the bill's own
            // reading brings the number.
            if (reponse)
                etat = Json{{"statut", lecture::texte(*reponse, "statut")},
                            {"points", nullptr},
                            {"telephone", lecture::texte(*reponse, "telephone")}};
            occupe = false;
        });
        if (reponse) {
            annonces.succes("Points Zimo Fidélité ajoutés.");
            // Only on success is the team provider refreshed, after the local claim is in place.
            conteneur.notifier(equipe::equipeProvider).rafraichir();
        }
    }
};

} // namespace

// Each element gets its own fresh state.
std::unique_ptr<State> RecompenseFidelite::creerEtat() const {
    return std::make_unique<EtatRecompense>();
}

std::unique_ptr<State> PointsFidelite::creerEtat() const {
    return std::make_unique<EtatPoints>();
}

// Turns a reward into a discount capped by the bill's total, or nothing when it is not a discount.
// A missing or zero value gives nothing. For example an amount of 5000 on a total of 3000 gives
// "montant" 3000.
std::optional<RemiseRecompense> remiseDeRecompense(const Json& recompense, int64_t total) {
    const std::string type = lecture::texte(recompense, "type");
    const int64_t valeur = lecture::entier(recompense, "valeur").value_or(0);
    if (valeur == 0) return std::nullopt;
    if (type == "remise_montant") return RemiseRecompense{"montant", std::min(valeur, total)};
    if (type == "remise_pourcentage") {
        const int64_t plafond = lecture::entier(recompense, "plafond").value_or(0);
        // Without a cap the percentage is passed on as it stands, for example 10 stays
        // "pourcentage" 10.
        if (plafond == 0) return RemiseRecompense{"pourcentage", valeur};
        // Computed in 128 bits, so that the total times the value cannot overflow. For example a
        // total of 25000 at 10 with a cap of 1000 gives a part of 2500, then "montant" 1000.
        const __int128 part = static_cast<__int128>(total) * valeur / 100;
        return RemiseRecompense{"montant", static_cast<int64_t>(std::min<__int128>(part, plafond))};
    }
    // Any other type is not a discount.
    return std::nullopt;
}

namespace fidelite {

// Counts ASCII digits only; every other character is ignored.
int chiffres(const std::string& texte) {
    return static_cast<int>(std::count_if(texte.begin(), texte.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

std::string messageErreur(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const ErreurApi& erreur) {
        // The server's own message wins; an empty one is replaced by the refusal text for its
        // code.
        return erreur.message.empty() ? messages::messageRefus(erreur.code) : erreur.message;
    } catch (...) {
        // Any other exception is worded as a network refusal.
        return messages::messageRefus("reseau");
    }
}

std::string libelleEtat(const Json& r) {
    const std::string tel = lecture::texte(r, "telephone");
    // Status "a_envoyer" means waiting to be sent, whatever the points.
    if (lecture::texte(r, "statut") == "a_envoyer") return "En attente d’envoi pour " + tel;
    const Json* points = lecture::membre(r, "points");
    // Missing or non-numeric points give the generic added label.
    if (!points || !points->is_number()) return "Points ajoutés au client " + tel;
    std::string n = nombre(points, "");
    // Decimals are written with a comma, for example 12.5 points give "+12,5 points".
    std::replace(n.begin(), n.end(), '.', ',');
    return "Client " + tel + " : +" + n + " points";
}

} // namespace fidelite
