/*
 * This is the register's tabs dialog. It lists the debtors read from "/ardoises" and opens a
 * repayment form for the one tapped. The form checks the amount against the balance and, for
 * mobile money, an SMS reference, then sends one "ardoise.rembourser" action. The state keeps the
 * chosen debtor, two text controllers whose edits rebuild the form, and the movement and action
 * ids. Those ids are renewed only after a recorded repayment, so a failed send retried reuses
 * them.
 */
#include "ecrans/caisse/ardoises.h"

#include "ecrans/caisse/elements_caisse.h"
#include "ecrans/commun/agir.h"
#include "ecrans/commun/motif.h"
#include "etat/lectures.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/libelles.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/grille_choix.h"
#include "ui/texte.h"
#include "ui/vide.h"

#include "moteur/defilement/liste_paresseuse.h"
#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/vide.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QString>

using namespace moteur;

namespace {

// One debtor of the list.
PtrElement debiteur(const Json& ardoise, std::function<void()> onTap) {
    Enfants noms{::texte(lecture::texte(ardoise, "nom"), {.style = jetons::texte(jetons::t16, {.graisse = 800})})};
    // The age line appears only when the oldest debt is a string. "à l’instant" is capitalised on
    // its own; any other age reads "Depuis …".
    if (const Json* dette = lecture::membre(ardoise, "plus_ancienne_dette"); dette && dette->is_string()) {
        const std::string depuis = format::depuis(dette->get<std::string>());
        noms.push_back(::texte(depuis == "à l’instant" ? "À l’instant" : "Depuis " + depuis,
                               {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue, .graisse = 600})}));
    }
    auto rang = rangee({cree<Etendu>(colonne(std::move(noms), 0, AlignementTransversal::debut)),
                        ::texte(format::montant(lecture::entier(ardoise, "solde")),
                                {.style = jetons::texte(jetons::t20, {.titre = true})})},
                       12);
    return boutonTouchable({},
                           boite({.remplissage = Marges::symetriques(16, 8),
                                  .decoration = DecorationBoite{.couleur = Couleur(Couleurs::blanc.rgba()),
                                                                .rayons = Rayons::tous(16)},
                                  .contraintes = Contraintes{.minHauteur = 60},
                                  .enfant = std::move(rang)}),
                           std::move(onTap), Cle("debiteur-" + lecture::texte(ardoise, "id")));
}

class Ardoises : public ElementAvecEtat {
public:
    explicit Ardoises(std::string caisse) : caisse(std::move(caisse)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string caisse;
};

class EtatArdoises : public StateDe<Ardoises> {
public:
    // This holds the chosen debtor's JSON, copied when the row is tapped. While it is empty, the
    // list is shown.
    std::optional<Json> choisie;
    ControleurTexte montant, reference;
    std::string moyen = "especes";
    // This is true while a repayment is in flight. It removes the button's action and stops a
    // second send.
    bool envoi = false;
    std::string action = Operations::nouvelleAction();
    // The movement and action ids stay the same across failed attempts and change only after a
    // recorded repayment.
    std::string mouvement = uuid7();
    // These stay -1 until `initialiser` registers the listeners that `liberer` removes.
    int ecouteMontant = -1, ecouteReference = -1;

    void initialiser() override {
        // Each edit of the amount or the reference rebuilds the form, so the button label and its
        // validity follow the typed text. The guard skips the rebuild once the state is gone.
        ecouteMontant = montant.ecouter([g = garde(), this] {
            if (g) modifier();
        });
        ecouteReference = reference.ecouter([g = garde(), this] {
            if (g) modifier();
        });
    }
    void liberer() override {
        montant.nePlusEcouter(ecouteMontant);
        reference.nePlusEcouter(ecouteReference);
    }

    PtrElement construire(Contexte&) override { return choisie ? formulaire(*choisie) : liste(); }

private:
    PtrElement liste() {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            std::optional<std::vector<Json>> ardoises;
            try {
                // A read that throws and one that yields no list both show an empty element. Only
                // an actual empty list shows the "nobody owes" message.
                ardoises = LectureJson::liste(s.surveiller(lectureProvider("/ardoises")));
            } catch (const std::exception&) {
                ardoises.reset();
            }
            if (!ardoises) return cree<moteur::Vide>();
            if (ardoises->empty()) return cree<::Vide>("Personne ne doit rien");
            Enfants lignes;
            for (const Json& a : *ardoises)
                lignes.push_back(debiteur(a, [g = garde(), this, a] {
                    if (g) modifier([&] { choisie = a; });
                }));
            return listeParesseuse(std::move(lignes), 8);
        });
    }

    bool valide(int64_t solde) const {
        const std::optional<int64_t> m = montantSaisi(montant.texte());
        // The amount must parse and fall between 1 and the balance. With a balance of 5000, "5000"
        // passes, while "6000" and "0" fail.
        if (!m || *m < 1 || *m > solde) return false;
        // Non-cash payments also need a reference of at least 6 characters once trimmed. So "AB12"
        // fails for mobile money, while cash needs no reference.
        return moyen == "especes" || QString::fromStdString(reference.texte()).trimmed().size() >= 6;
    }

    PtrElement formulaire(const Json& ardoise) {
        // A missing balance counts as 0. With it, no amount validates, and "Tout" fills in "0".
        const int64_t solde = lecture::entier(ardoise, "solde").value_or(0);
        // An amount that does not parse shows as 0 on the button label.
        const int64_t m = montantSaisi(montant.texte()).value_or(0);
        Enfants enfants{
            ::texte(lecture::texte(ardoise, "nom") + " doit " + format::montant(lecture::entier(ardoise, "solde")),
                    {.style = jetons::texte(jetons::t16, {.graisse = 800})}),
            cree<Champ>(ChampsChamp{.libelle = "Montant remboursé (F)",
                                    .controleur = &montant,
                                    .autofocus = true,
                                    .chiffres = true},
                        Cle("montant-rembourse")),
            cree<Aligner>(Alignement::centreGauche(),
                          cree<Suggestion>("Tout (" + format::montant(solde) + ")",
                                           [g = garde(), this, solde] {
                                               // This sets the controller's text and does not
                                               // rebuild directly. The amount listener triggers the
                                               // rebuild.
                                               if (g) montant.definirTexte(std::to_string(solde));
                                           }),
                          1.0),
            cree<GrilleChoix<std::string>>(
                std::vector<std::pair<std::string, std::string>>{{"especes", libelleMoyen("especes")},
                                                                 {"mtn_momo", libelleMoyen("mtn_momo")},
                                                                 {"moov_money", libelleMoyen("moov_money")},
                                                                 {"celtiis_cash", libelleMoyen("celtiis_cash")}},
                moyen,
                [g = garde(), this](const std::string& v) {
                    if (g) modifier([&] { moyen = v; });
                },
                52, 2, "Moyen")};
        // The reference field appears only for mobile money. Its text survives a switch back to
        // cash, but `valide` ignores it there and it is not sent.
        if (moyen != "especes")
            enfants.push_back(cree<Champ>(
                ChampsChamp{.libelle = "Référence du SMS de paiement", .controleur = &reference}, Cle("reference-sms")));
        std::function<void()> encaisser;
        // The button gets no action while sending or while the form is invalid.
        if (!envoi && valide(solde))
            encaisser = [g = garde(), this, ardoise, m] {
                // `m` is taken at build time. Every keystroke rebuilds, so it matches the amount
                // shown on the button.
                if (g) lancer(rembourser(ardoise, m));
            };
        enfants.push_back(rangee({cree<Bouton>(ChampsBouton{.libelle = "Retour",
                                                            .variante = Variante::secondaire,
                                                            .hauteur = 48,
                                                            .onTap =
                                                                [g = garde(), this] {
                                                                    if (g) modifier([&] { choisie.reset(); });
                                                                }},
                                               Cle("retour")),
                                  cree<Etendu>(cree<Bouton>(ChampsBouton{.libelle = "Encaisser " + format::montant(m),
                                                                         .variante = Variante::principal,
                                                                         .pleineLargeur = true,
                                                                         .onTap = std::move(encaisser)},
                                                            Cle("rembourser")))},
                                 8));
        return colonne(std::move(enfants), 12, AlignementTransversal::etirer);
    }

    QCoro::Task<> rembourser(Json ardoise, int64_t m) {
        // The announcements and the container are taken before any suspension. After the await,
        // only the guard is checked before the state is touched.
        const Annonces annonces = annoncesDe(contexte());
        if (envoi) co_return;
        const Garde g = garde();
        Contexte& ctx = contexte();
        Conteneur& conteneur = PorteeEtat::de(ctx);
        Json d{{"mouvement", mouvement},
               {"ardoise", lecture::texte(ardoise, "id")},
               {"caisse", element().caisse},
               {"moyen", moyen},
               {"montant", m}};
        // The reference is trimmed before it is sent, and only for non-cash payments.
        if (moyen != "especes") d["reference_sms"] = format::rogne(reference.texte());
        // `envoi` is set through `modifier`, so the rebuild removes the button's action before the
        // request is awaited.
        modifier([&] { envoi = true; });
        std::optional<Resultat> r;
        try {
            OptionsAgir options;
            options.succes = "Remboursement de " + format::montant(m) + " encaissé";
            options.action = action;
            r = co_await agir::agir(ctx, conteneur, std::string("ardoise.rembourser"), std::move(d), std::move(options));
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        // If the state was released during the await, nothing more is touched.
        if (!g) co_return;
        envoi = false;
        // Every recorded repayment ends the form, so that a second tap cannot record it again.
        if (r && r->enregistre()) {
            montant.vider();
            reference.vider();
            choisie.reset();
            // Fresh ids are made only here, so the next repayment counts as a new movement.
            mouvement = uuid7();
            action = Operations::nouvelleAction();
        }
        modifier();
    }
};

std::unique_ptr<State> Ardoises::creerEtat() const {
    return std::make_unique<EtatArdoises>();
}

} // namespace

QCoro::Task<> ouvrirArdoises(Contexte& ctx, std::string caisse) {
    OptionsDialogue options;
    options.description = std::string("Clients qui paient plus tard. Un remboursement entre dans votre caisse.");
    options.large = true;
    ContenuDialogue contenu = [caisse = std::move(caisse)](Contexte&) -> PtrElement { return cree<Ardoises>(caisse); };
    // The dialog's boolean result is ignored; the task only waits for the dialog to close.
    co_await ouvrirDialogue<bool>(ctx, std::move(contenu), std::string("Ardoises"), std::move(options));
}
