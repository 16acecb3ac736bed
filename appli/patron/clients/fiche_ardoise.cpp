/*
 * Builds the detail sheet of one customer tab and its two sub-sheets, one for the tab's settings
 * and one for the write-off. EtatFiche watches the read of the tab at the server path for the
 * venue and id, then lays out the figures, the note, the action buttons and the movement history.
 * Its Occupation runs either the reminder or one sub-sheet at a time, and the buttons get no
 * action meanwhile. Each sub-sheet receives a copy of the tab JSON and writes through
 * ardoises::ecrire. On success it closes with true, which makes the detail read the tab again.
 * ardoises::fiche is the entry point: it returns a builder closure for the sheet.
 */
#include "patron/clients/fiche_ardoise.h"

#include "noyau/libelles.h"
#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/chemins.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/textes.h"
#include "patron/clients/page_ardoises.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/lecture_patron.h"
#include "patron/suivi/commun.h"
#include "theme/jetons.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <QString>

using namespace moteur;
namespace P = CouleursPatron;

namespace {

// Path of one tab on the server, with both the venue and the id passed through chemins::segment.
// The detail read, the settings PATCH, the /remise write-off and the /rappel reminder all build on
// it.
std::string cheminArdoise(const std::string& etablissement, const std::string& id) {
    return "/patron/" + chemins::segment(etablissement) + "/ardoises/" + chemins::segment(id);
}

// Badge tone of a history movement, chosen by its type. Any other type, or a missing one, gets
// grey.
patron::TonBadge tonMouvement(const std::string& type) {
    if (type == "dette") return patron::TonBadge::alerte;
    if (type == "remboursement") return patron::TonBadge::vert;
    if (type == "remise") return patron::TonBadge::attente;
    return patron::TonBadge::gris;
}

// One history row: the badge and date-time on top, then a detail line joined with " · " from the
// parts that are present. The author part is always there and falls back to the patron-space
// wording when no member is named. Example: reference "T12", no means, member "Awa" and no
// validator give "T12 · par Awa".
PtrElement mouvement(const Json& m) {
    const std::string le = lecture::texte(m, "le");
    std::vector<std::string> details;
    if (std::string r = lecture::texte(m, "reference"); !r.empty()) details.push_back(r);
    if (std::string moyen = lecture::texte(m, "moyen"); !moyen.empty()) details.push_back(libelleMoyen(moyen));
    const std::string membre = lecture::texte(m, "membre");
    details.push_back(membre.empty() ? "depuis l’espace patron" : "par " + membre);
    if (std::string v = lecture::texte(m, "validateur"); !v.empty()) details.push_back("accord de " + v);
    std::string detail;
    for (const std::string& d : details) detail += (detail.empty() ? "" : " · ") + d;

    Enfants gauche{cree<RangeeRepliee>(
                       8, Enfants{cree<patron::BadgePatron>(lecture::texte(m, "type_libelle"),
                                                            tonMouvement(lecture::texte(m, "type"))),
                                  texte(format::date(le) + " à " + format::heure(le), {.style = jetons::texteEn(jetons::t14, P::attenue)})}),
                   patron::espace(0, 4), texte(detail, {.style = jetons::texteEn(jetons::t14, P::encre)})};
    // The reason line appears only for movements that carry a reason, and it is shown between
    // quotation marks.
    if (std::string motif = lecture::texte(m, "motif"); !motif.empty())
        gauche.push_back(texte("« " + motif + " »", {.style = jetons::texteEn(jetons::t14, P::attenue)}));
    // The sign and colour come from the amount. Below 1, zero included, it shows as a minus sign
    // with the absolute value in green. From 1 up it shows with a plus sign in dark red. A missing
    // amount reads as 0.
    const int64_t montant = lecture::entier(m, "montant").value_or(0);
    PtrElement somme =
        montant < 1 ? texte("\u2212" + format::montant(montant < 0 ? -montant : montant),
                            {.style = jetons::texteEn(jetons::t16, P::texteVert, 800)})
                    : texte("+" + format::montant(montant), {.style = jetons::texteEn(jetons::t16, P::rougeFonce, 800)});
    return rangee({cree<Etendu>(patron::pile(std::move(gauche))), patron::espace(12, 0), somme}, 0,
                  AlignementTransversal::debut);
}

// ---- Write-off -------------------------------------------------------------------------------

class Remise : public ElementAvecEtat {
public:
    // Write-off form element. It holds the venue and a copy of the tab, whose "id" and "solde" the
    // state reads.
    Remise(std::string etablissement, Json ardoise, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), ardoise(std::move(ardoise)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    Json ardoise;
};

// State of the write-off form: the amount and reason fields plus a flag for a write in flight.
class EtatRemise : public StateDe<Remise> {
public:
    ControleurTexte somme, motif;
    bool envoi = false;

    // Prefills the amount with the whole balance, so the default write-off clears the tab.
    void initialiser() override {
        somme.definirTexte(std::to_string(lecture::entier(element().ardoise, "solde").value_or(0)));
    }

    // The typed amount, parsed by ardoises::nombreSaisi; an empty field counts as 0.
    int64_t montant() const { return ardoises::nombreSaisi(somme.texte()).value_or(0); }

    // Ready only when nothing is sending, the amount lies between 1 and the tab's balance, and the
    // trimmed reason is not empty. Example: with a balance of 5000, an amount of 6000 is not
    // ready; 5000 with a reason is.
    bool pret() const {
        const int64_t m = montant();
        return !envoi && m >= 1 && m <= lecture::entier(element().ardoise, "solde").value_or(0) &&
               !format::rogne(motif.texte()).empty();
    }

    // Sends the amount and the trimmed reason to the tab's /remise path. Both values are taken now
    // and passed into the coroutine. The flag is set first, so the rebuild leaves the button with
    // no action.
    void effacer() {
        if (!pret()) return;
        modifier([&] { envoi = true; });
        const int64_t m = montant();
        const std::string chemin =
            cheminArdoise(element().etablissement, lecture::texte(element().ardoise, "id")) + "/remise";
        Conteneur& conteneur = PorteeEtat::de(contexte());
        conteneur.lancer([](EtatRemise* self, Garde g, Conteneur& c, std::string chemin, int64_t m,
                            std::string motif) -> QCoro::Task<> {
            auto tache = ardoises::ecrire(c, "POST", chemin, Json{{"montant", m}, {"motif", motif}},
                                          format::montant(m) + " effacés de l’ardoise.");
            const bool ok = co_await std::move(tache);
            // The guard is empty once the state is gone; nothing of the state may be touched after
            // that.
            if (!g) co_return;
            if (ok) {
                // Closing with true makes the detail sheet read the tab again; ecrire has already
                // shown the success toast.
                patron::fermerFeuille(self->contexte(), true);
                co_return;
            }
            // On failure ecrire has already shown the error toast; lowering the flag lets the user
            // try again.
            self->modifier([&] { self->envoi = false; });
        }(this, garde(), conteneur, chemin, m, format::rogne(motif.texte())));
    }

    PtrElement construire(Contexte&) override {
        // Each keystroke rebuilds the form, so the button's label and whether it can be tapped
        // follow the fields.
        auto rebatir = [this](const std::string&) { modifier(); };
        return patron::pile({cree<Champ>(ChampsChamp{.libelle = "Montant effacé (F)",
                                                     .controleur = &somme,
                                                     .style = ardoises::saisie(),
                                                     .clavier = TypeClavier::nombre,
                                                     .chiffres = true,
                                                     .onChange = rebatir},
                                         Cle("remise:montant")),
                             cree<Champ>(ChampsChamp{.libelle = "Pourquoi",
                                                     .controleur = &motif,
                                                     .indication = "Geste commercial, client parti…",
                                                     .style = ardoises::saisie(),
                                                     .longueurMax = 200,
                                                     .onChange = rebatir},
                                         Cle("remise:motif")),
                             cree<Bouton>(ChampsBouton{.libelle = "Effacer " + format::montant(montant()),
                                                       .variante = Variante::danger,
                                                       .onTap = pret() ? std::function<void()>([this] { effacer(); })
                                                                       : std::function<void()>()},
                                          Cle("remise:effacer"))},
                            12);
    }
};

std::unique_ptr<State> Remise::creerEtat() const {
    return std::make_unique<EtatRemise>();
}

// ---- Tab settings ----------------------------------------------------------------------------

class Reglage : public ElementAvecEtat {
public:
    // Settings form element. plafondDefaut appears only in the help text of the ceiling field.
    Reglage(std::string etablissement, Json ardoise, int64_t plafondDefaut, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), ardoise(std::move(ardoise)),
          plafondDefaut(plafondDefaut) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    Json ardoise;
    int64_t plafondDefaut;
};

// State of the settings form: four text fields, the open switch and the flag for a write in
// flight.
class EtatReglage : public StateDe<Reglage> {
public:
    ControleurTexte nom, telephone, plafond, note;
    bool actif = false;
    bool envoi = false;

    // Fills the fields from the tab. An empty phone becomes the "+229 " prefix. The ceiling field
    // stays empty when the tab has no ceiling of its own. The switch is on only when "actif" is a
    // boolean true.
    void initialiser() override {
        const Json& a = element().ardoise;
        nom.definirTexte(lecture::texte(a, "nom"));
        const std::string t = lecture::texte(a, "telephone");
        telephone.definirTexte(t.empty() ? "+229 " : t);
        if (const auto p = lecture::entier(a, "plafond_propre")) plafond.definirTexte(std::to_string(*p));
        note.definirTexte(lecture::texte(a, "note"));
        const Json* v = lecture::membre(a, "actif");
        actif = v && v->is_boolean() && v->get<bool>();
    }

    // PATCH body. The phone is sent only when it holds more than three digits, otherwise as empty
    // text, so the bare "+229 " prefix clears it. An empty ceiling field is sent as null, which
    // the help text describes as using the venue's ceiling.
    Json corps() const {
        const auto p = ardoises::nombreSaisi(plafond.texte());
        return Json{{"nom", format::rogne(nom.texte())},
                    {"telephone", ardoises::numeroDonne(telephone.texte()) ? telephone.texte() : std::string()},
                    {"note", format::rogne(note.texte())},
                    {"plafond", p ? Json(*p) : Json(nullptr)},
                    {"actif", actif}};
    }

    // A tap while a write is in flight does nothing. An empty trimmed name stops with an error
    // toast before anything is sent.
    void enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        if (envoi) return;
        if (format::rogne(nom.texte()).empty()) {
            annonces.erreur("Donnez le nom du client.");
            return;
        }
        modifier([&] { envoi = true; });
        const std::string chemin = cheminArdoise(element().etablissement, lecture::texte(element().ardoise, "id"));
        Conteneur& conteneur = PorteeEtat::de(contexte());
        // Same outcome as the write-off: on success close with true so the tab is read again, on
        // failure lower the flag.
        conteneur.lancer([](EtatReglage* self, Garde g, Conteneur& c, std::string chemin, Json corps) -> QCoro::Task<> {
            auto tache = ardoises::ecrire(c, "PATCH", chemin, corps, "Ardoise enregistrée.");
            const bool ok = co_await std::move(tache);
            if (!g) co_return;
            if (ok) {
                patron::fermerFeuille(self->contexte(), true);
                co_return;
            }
            self->modifier([&] { self->envoi = false; });
        }(this, garde(), conteneur, chemin, corps()));
    }

    // The save button has no action while sending. The fields don't rebuild on change, since only
    // the flag decides the button.
    PtrElement construire(Contexte&) override {
        return patron::pile(
            {cree<Champ>(ChampsChamp{.libelle = "Nom", .controleur = &nom, .style = ardoises::saisie(), .longueurMax = 80},
                         Cle("reglage:nom")),
             cree<Champ>(ChampsChamp{.libelle = "WhatsApp",
                                     .controleur = &telephone,
                                     .style = ardoises::saisie(),
                                     .clavier = TypeClavier::telephone},
                         Cle("reglage:telephone")),
             cree<Champ>(ChampsChamp{.libelle = "Plafond propre (F)",
                                     .controleur = &plafond,
                                     .aide = "Vide : celui du restaurant (" + format::montant(element().plafondDefaut) +
                                             "). 0 : plus de crédit sans votre accord.",
                                     .styleAide = jetons::texteEn(jetons::t(13, 18), P::attenue),
                                     .style = ardoises::saisie(),
                                     .clavier = TypeClavier::nombre,
                                     .chiffres = true},
                         Cle("reglage:plafond")),
             cree<patron::ZoneTextePatron>(
                 patron::ChampsZoneTextePatron{.libelle = "Note", .controleur = &note, .longueurMax = 200, .hauteurMin = 80},
                 Cle("reglage:note")),
             cree<patron::Interrupteur>(
                 patron::ChampsInterrupteur{
                     .libelle = "Ardoise ouverte",
                     .aide = "Fermée : la caisse ne peut plus y ajouter de dette ; les remboursements restent possibles.",
                     .valeur = actif,
                     .onChanged = [this](bool v) { modifier([&] { actif = v; }); }},
                 Cle("reglage:actif")),
             ardoises::principal("Enregistrer", envoi ? std::function<void()>() : [this] { enregistrer(); },
                                 Cle("reglage:enregistrer"))},
            12);
    }
};

std::unique_ptr<State> Reglage::creerEtat() const {
    return std::make_unique<EtatReglage>();
}

// ---- The detail sheet ------------------------------------------------------------------------

class Fiche : public ElementAvecEtat {
public:
    // Detail sheet element; `patron` enables the settings and write-off buttons.
    Fiche(std::string etablissement, std::string id, bool patron, int64_t plafondDefaut, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), id(std::move(id)), patron(patron),
          plafondDefaut(plafondDefaut) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement, id;
    bool patron;
    int64_t plafondDefaut;
};

class EtatFiche : public StateDe<Fiche> {
public:
    Occupation occupation{*this}; // the reminder and the sub-sheets, one at a time

    // Read key of the tab: its server path paired with 0. A sub-sheet that closes with true
    // rereads this same key.
    CleLecture cle() const { return {cheminArdoise(element().etablissement, element().id), 0}; }

    // Posts an empty object to the tab's /rappel path. The only outcome is the toast from ecrire;
    // nothing is read again.
    void rappel() {
        occupation.lancer([this]() -> moteur::TacheLiee {
            auto tache = ardoises::ecrire(PorteeEtat::de(contexte()), "POST", cle().first + "/rappel", Json::object(),
                                          "Rappel envoyé sur WhatsApp.");
            co_await std::move(tache);
        });
    }

    // A sub-sheet over the detail; the tab is read again when it closes with true.
    void feuille(std::string titre, std::optional<std::string> description, patron::ContenuFeuille contenu) {
        // The container and read key are taken before the await and used after it, so the reread
        // targets the same tab. A sheet closed with no value or with false rereads nothing.
        occupation.lancer([this, titre, description, contenu]() -> moteur::TacheLiee {
            Conteneur* conteneur = &PorteeEtat::de(contexte());
            const CleLecture c = cle();
            auto tache = patron::ouvrirFeuille<bool>(contexte(), contenu, titre, description);
            const auto fait = co_await std::move(tache);
            if (fait && *fait) relirePatron(*conteneur, c);
        });
    }

    // Lays out the tab: figures, note, action buttons, the cash-drawer notice and the history.
    // While the occupation runs, every button gets an empty action.
    PtrElement detail(const Json& a) {
        const Fiche& e = element();
        const int64_t solde = lecture::entier(a, "solde").value_or(0);
        const auto plafondPropre = lecture::entier(a, "plafond_propre");
        const std::string nom = lecture::texte(a, "nom");
        const bool inerte = occupation.active();
        // The ceiling figure is the server's "plafond". Its label says whether the tab has its own
        // ceiling or uses the venue's.
        Enfants blocs{cree<Grille>(
            2, 8,
            Enfants{cree<patron::Chiffre>(format::montant(solde), "doit"),
                    cree<patron::Chiffre>(format::montant(lecture::entier(a, "plafond").value_or(0)),
                                          plafondPropre ? "plafond du client" : "plafond du restaurant")},
            false, Cle("fiche:chiffres"))};
        if (std::string note = lecture::texte(a, "note"); !note.empty())
            blocs.push_back(cree<patron::AlertePatron>(patron::ChampsAlertePatron{.texte = note, .ton = patron::TonAlerte::info},
                                                       Cle("fiche:note")));
        Enfants boutons;
        // The reminder needs a positive balance and a phone on the tab. It is offered to every
        // role.
        if (solde > 0 && !lecture::texte(a, "telephone").empty())
            boutons.push_back(ardoises::principal("Envoyer un rappel WhatsApp",
                                                  inerte ? std::function<void()>() : [this] { rappel(); },
                                                  Cle("fiche:rappel")));
        if (e.patron) {
            // The tab, venue and ceiling are copied into the closures, so each sub-sheet builder
            // holds its own values.
            const Json tab = a;
            const std::string etab = e.etablissement;
            const int64_t plafond = e.plafondDefaut;
            boutons.push_back(cree<Bouton>(
                ChampsBouton{.libelle = "Modifier",
                             .variante = Variante::secondaire,
                             .onTap = inerte ? std::function<void()>()
                                             : [this, tab, etab, plafond, nom] {
                                                   feuille("Modifier · " + nom, std::nullopt, [etab, tab, plafond](Contexte&) {
                                                       return cree<Reglage>(etab, tab, plafond);
                                                   });
                                               }},
                Cle("fiche:modifier")));
            // A write-off is offered only for a positive balance, and its description repeats that
            // balance.
            if (solde > 0)
                boutons.push_back(cree<Bouton>(
                    ChampsBouton{.libelle = "Effacer une dette",
                                 .variante = Variante::danger,
                                 .onTap = inerte ? std::function<void()>()
                                                 : [this, tab, etab, nom, solde] {
                                                       feuille("Effacer une dette",
                                                               nom + " doit " + format::montant(solde) +
                                                                   ". L’effacement est inscrit au journal ; aucune somme "
                                                                   "n’entre en caisse.",
                                                               [etab, tab](Contexte&) { return cree<Remise>(etab, tab); });
                                                   }},
                    Cle("fiche:effacer")));
        }
        // The button row is added only when at least one button applies.
        if (!boutons.empty()) blocs.push_back(cree<RangeeRepliee>(8, std::move(boutons), 0.5, false, std::nullopt,
                                                                  std::nullopt, Cle("fiche:boutons")));
        blocs.push_back(texte("Un remboursement s’encaisse en caisse (bouton « Ardoises ») : l’argent entre dans le "
                              "tiroir et se compte à la clôture.",
                              {.style = jetons::texteEn(jetons::t14, P::attenue)}));
        Enfants lignes;
        // Each object in "mouvements" becomes a row, in the server's order. With no movements, a
        // plain line replaces the list.
        for (const Json& m : lecture::objets(a, "mouvements")) lignes.push_back(mouvement(m));
        PtrElement historique = lignes.empty()
                                    ? PtrElement(texte("Aucun mouvement.", {.style = jetons::texteEn(jetons::t14, P::attenue)}))
                                    : PtrElement(cree<patron::ListeSeparee>(std::move(lignes)));
        blocs.push_back(cree<patron::CartePatron>(patron::ChampsCartePatron{.titre = "Historique", .contenu = historique},
                                                  Cle("fiche:historique")));
        return patron::pile(std::move(blocs), 12);
    }

    PtrElement construire(Contexte&) override {
        // Rebuilds when the read of the tab changes. A JSON object shows the detail, a failed read
        // shows the error, and anything else shows the loader.
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const ValeurAsync<Json>& lu = s.surveiller(lecturePatronProvider(cle()));
            const Json* valeur = lu.donnee();
            if (valeur && valeur->is_object()) return detail(*valeur);
            // No retry here: closing and opening the sheet reads again.
            if (lu.erreur()) return cree<patron::ErreurPatron>(messageDErreur(lu.erreur()));
            return cree<patron::ChargementPatron>();
        });
    }
};

std::unique_ptr<State> Fiche::creerEtat() const {
    return std::make_unique<EtatFiche>();
}

} // namespace

namespace ardoises {

// Builder for the sheet. It captures its arguments by value and creates a new Fiche on each call.
patron::ContenuFeuille fiche(std::string etablissement, std::string id, bool patron, int64_t plafondDefaut) {
    return [etablissement, id, patron, plafondDefaut](Contexte&) {
        return cree<Fiche>(etablissement, id, patron, plafondDefaut);
    };
}

} // namespace ardoises
