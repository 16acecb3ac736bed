/*
 * Builds the owner's team page from the members reading. Active members get a row with a role
 * badge, a rights or post summary and an edit link; former members get a row with a reactivate
 * link. Adding and editing go through a sheet whose state prefills from the member, checks the
 * name and code, and sends a PATCH or POST body built by equipe::corpsMembre. Deactivation is a
 * confirmation view inside that same sheet. A sheet closed with true, or a successful
 * reactivation, rereads the members under the same reading key the page was built from.
 */
#include "patron/equipe/page_equipe.h"

#include "etat/patron.h"
#include "noyau/api.h"
#include "noyau/chemins.h"
#include "noyau/lecture.h"
#include "noyau/libelles.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "theme/jetons.h"
#include "etat/annonces.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/rangees.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/peinture.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"
#include "noyau/format.h"

#include <QString>

#include <algorithm>
#include <array>

using namespace moteur;
namespace P = CouleursPatron;
using patron::espace;
using patron::pile;

namespace {

// One manager right: the key used in the member's "droits" object, the switch label, its help
// text, and whether a new member starts with it on.
struct Droit {
    const char* cle;
    const char* libelle;
    const char* description;
    bool pourNouveau;
};
// This order is the order of droitsNouveau, of the sheet's switches and of the summary under a
// manager's row. Only the first right is on for a new member.
const std::array<Droit, 3> kDroits{{{"voir_ventes", "Voir les ventes", "Aujourd’hui et clôtures", true},
                                    {"changer_carte", "Changer la carte et les prix", "Plats, prix, options", false},
                                    {"gerer_tables", "Créer et nommer les tables", "Zones, tables, QR", false}}};

} // namespace

namespace equipe {

// Gives [("voir_ventes", true), ("changer_carte", false), ("gerer_tables", false)].
Droits droitsNouveau() {
    Droits d;
    for (const Droit& droit : kDroits) d.emplace_back(droit.cle, droit.pourNouveau);
    return d;
}

// Example: {"changer_carte": true, "voir_ventes": "oui", "extra": true} gives voir_ventes false (a
// string is not the boolean true), changer_carte true, gerer_tables false (its default), then
// ("extra", true) appended at the end.
Droits droitsDe(const Json& membre) {
    Droits d = droitsNouveau();
    const Json& donnes = lecture::objet(membre, "droits");
    for (const auto& [cle, valeur] : donnes.items()) {
        const bool oui = valeur.is_boolean() && valeur.get<bool>();
        // Known keys and already appended keys are updated in place, so each key appears at most
        // once in the result.
        auto it = std::find_if(d.begin(), d.end(), [&c = cle](const auto& p) { return p.first == c; });
        if (it != d.end())
            it->second = oui;
        else
            d.emplace_back(cle, oui);
    }
    return d;
}

// The "droits" key is always sent. For any role but "gerant" it is an empty object, so rights
// still held by the sheet after switching away from manager are dropped.
Json corpsMembre(const std::string& nom, const std::string& role, const std::string& telephone,
                 const Droits& droits, const std::string& poste, const std::string& salaire,
                 const std::string& code) {
    Json corps = Json::object();
    corps["nom_affiche"] = format::rogne(nom);
    corps["role"] = role;
    corps["telephone"] = format::rogne(telephone);
    Json d = Json::object();
    if (role == "gerant")
        for (const auto& [cle, valeur] : droits) d[cle] = valeur;
    corps["droits"] = std::move(d);
    corps["poste"] = format::rogne(poste);
    bool ok = false;
    // The salary is parsed after trimming. Empty text or any non-digit makes ok false and sends
    // null: " 150000 " gives 150000, "150 000" gives null.
    const qlonglong montant = QString::fromStdString(salaire).trimmed().toLongLong(&ok);
    corps["salaire_mensuel"] = ok ? Json(static_cast<int64_t>(montant)) : Json(nullptr);
    // An empty code leaves "pin" out of the body, matching the edit field's label that a blank
    // code keeps the old one.
    if (!code.empty()) corps["pin"] = code;
    return corps;
}

} // namespace equipe

namespace {

// Order of the role buttons in the sheet. The member's stored role is compared to these strings
// exactly.
const std::array<const char*, 5> kRoles{"serveur", "caissier", "gerant", "patron", "employe"};

// Only a boolean true counts as active. A missing, null or non-boolean "actif" puts the member
// among the former members.
bool actif(const Json& m) {
    const Json* a = lecture::membre(m, "actif");
    return a && a->is_boolean() && a->get<bool>();
}

// Base path of the member endpoints. The establishment goes through chemins::segment, as does each
// member id later appended to this path.
std::string cheminMembres(const std::string& etab) {
    return "/patron/" + chemins::segment(etab) + "/membres";
}

// ---- The member sheet --------------------------------------------------------------------------

class FichePageEquipe : public ElementAvecEtat {
public:
    // membre is nullopt for a new member. Otherwise it is the member object from the list, read by
    // initialiser to prefill and by id() to choose PATCH or POST.
    FichePageEquipe(std::string etablissement, std::optional<Json> membre, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), membre(std::move(membre)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    std::optional<Json> membre;
};

// Form state for one member. The controllers hold raw text; trimming and parsing happen only in
// corpsMembre.
class EtatFichePageEquipe : public StateDe<FichePageEquipe> {
public:
    ControleurTexte nom, telephone, poste, salaire, code;
    std::string role = "serveur";
    equipe::Droits mesDroits = equipe::droitsNouveau();
    // its request runs as a plain task: its outcome is told even once the sheet is gone
    Occupation occupation{*this};
    // When true, construire shows the deactivation question instead of the form. The Désactiver
    // button sets it and Annuler clears it.
    bool confirme = false;

    // Prefills only when editing. The code field stays empty, so saving without typing one sends
    // no "pin". The salary is set only when lecture::entier reads a number, and the role only when
    // non-empty; otherwise the defaults remain.
    void initialiser() override {
        const auto& m = element().membre;
        if (!m) return;
        nom.definirTexte(lecture::texte(*m, "nom_affiche"));
        telephone.definirTexte(lecture::texte(*m, "telephone"));
        poste.definirTexte(lecture::texte(*m, "poste"));
        if (const auto s = lecture::entier(*m, "salaire_mensuel")) salaire.definirTexte(std::to_string(*s));
        if (const std::string r = lecture::texte(*m, "role"); !r.empty()) role = r;
        mesDroits = equipe::droitsDe(*m);
    }

    // nullopt means a new member. An existing member whose "id" reads as empty text still counts
    // as existing.
    std::optional<std::string> id() const {
        if (!element().membre) return std::nullopt;
        return lecture::texte(*element().membre, "id");
    }

    // The checks run in this order and stop at the first failure with an error toast: a name empty
    // after trimming, a typed code whose length is not 4, then a new member with no code. The
    // length is counted on the QString in UTF-16 units, not in UTF-8 bytes.
    QCoro::Task<> enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        const std::string pin = code.texte();
        if (format::rogne(nom.texte()).empty()) {
            annonces.erreur("Donnez le nom affiché.");
            co_return;
        }
        if (!pin.empty() && QString::fromStdString(pin).size() != 4) {
            annonces.erreur("Le code doit avoir 4 chiffres.");
            co_return;
        }
        if (!id() && pin.empty()) {
            annonces.erreur("Donnez un code à 4 chiffres à ce membre.");
            co_return;
        }
        const Json corps = equipe::corpsMembre(nom.texte(), role, telephone.texte(), mesDroits, poste.texte(),
                                               salaire.texte(), pin);
        // With an id, PATCH goes to the member's own path; without one, POST goes to the
        // collection. Only the POST success text reminds the owner to give the code.
        if (const auto i = id())
            co_await envoyer(std::string("PATCH"), cheminMembres(element().etablissement) + "/" + chemins::segment(*i),
                             corps, std::string("Membre modifié."));
        else
            co_await envoyer(std::string("POST"), cheminMembres(element().etablissement), corps,
                             std::string("Membre ajouté. Donnez-lui son code de vive voix."));
    }

    QCoro::Task<> desactiver() {
        // A new member has nothing to deactivate.
        if (!id()) co_return;
        // Built before the co_await: GCC 12 cannot keep an array temporary across one.
        const Json corps{{"actif", false}};
        co_await envoyer(std::string("PATCH"), cheminMembres(element().etablissement) + "/" + chemins::segment(*id()),
                         corps, std::string("Membre désactivé."));
    }

    // The toast handle, guard and API are taken before the await, since the sheet may be gone when
    // the call returns. Any exception becomes an error toast and the sheet stays open. On success
    // the toast is always shown, but the sheet is closed with true only while the guard holds;
    // that true is what makes ouvrir reread the list.
    QCoro::Task<> envoyer(std::string methode, std::string chemin, Json corps, std::string succes) {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        const std::shared_ptr<Api> api = PorteeEtat::de(contexte()).lire(apiPatronProvider);
        try {
            co_await api->appeler(methode, chemin, corps);
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
            co_return;
        }
        annonces.succes(succes);
        if (g) patron::fermerFeuille(contexte(), true);
    }

    // oui gets no action while the occupation is busy, so a second tap cannot start another
    // deactivation.
    PtrElement question() {
        std::function<void()> oui;
        if (!occupation.active()) oui = occupation.sur([this] { return desactiver(); });
        return pile({texte("Désactiver ce membre ?", {.style = jetons::texteEn(jetons::t(16, 24), P::encre, 800)}),
                     espace(0, 8),
                     texte(nom.texte() + " ne pourra plus se connecter. Son historique est gardé.",
                           {.style = jetons::texteEn(jetons::t(14, 20), P::attenue)}),
                     espace(0, 16),
                     cree<RangeeRepliee>(
                         8, Enfants{cree<Bouton>(ChampsBouton{.libelle = "Annuler",
                                                              .variante = Variante::secondaire,
                                                              .onTap = [this] { modifier([&] { confirme = false; }); }},
                                                 Cle("annuler-desactivation")),
                                    cree<Bouton>(ChampsBouton{.libelle = "Désactiver",
                                                              .variante = Variante::danger,
                                                              .onTap = oui},
                                                 Cle("confirmer-desactivation"))})});
    }

    PtrElement construire(Contexte&) override {
        if (confirme) return question();
        const bool nouveau = !id();
        Enfants roles;
        // Each role button captures its own r. The one equal to the current role is drawn blue,
        // and tapping it rebuilds with that role.
        for (const char* r : kRoles)
            roles.push_back(cree<Bouton>(ChampsBouton{.libelle = libelleRole(r),
                                                      .variante = role == r ? Variante::bleu : Variante::secondaire,
                                                      .hauteur = 44,
                                                      .onTap = [this, r] { modifier([&] { role = r; }); }},
                                         Cle(std::string("role:") + r)));
        Enfants blocs{cree<Champ>(ChampsChamp{.libelle = "Nom affiché", .controleur = &nom, .longueurMax = 60},
                                  Cle("nom-membre")),
                      espace(0, 12),
                      texte("Rôle", {.style = jetons::texteEn(jetons::t(14, 20), P::attenue, 600)}),
                      espace(0, 6),
                      cree<RangeeRepliee>(8, std::move(roles))};
        // The explanatory note under the roles appears only for "employe".
        if (role == "employe") {
            blocs.push_back(espace(0, 8));
            blocs.push_back(texte("Cuisine, plonge, vigile… : pointe ses heures, ne prend pas de commande.",
                                  {.style = jetons::texteEn(jetons::t(13, 18), P::attenue)}));
        }
        blocs.push_back(espace(0, 12));
        // The code field is capped at 320 wide and left-aligned. Its label changes for an edit,
        // where a blank code keeps the old one.
        blocs.push_back(cree<Aligner>(
            Alignement::centreGauche(),
            cree<BoiteContrainte>(
                Contraintes{.maxLargeur = 320},
                cree<Champ>(ChampsChamp{.libelle = nouveau ? "Code à 4 chiffres"
                                                           : "Nouveau code (laisser vide pour garder l’ancien)",
                                        .controleur = &code,
                                        .aide = "4 chiffres",
                                        .longueurMax = 4,
                                        .masque = true,
                                        .chiffres = true},
                            Cle("code-membre"))),
            1.0));
        blocs.push_back(espace(0, 12));
        blocs.push_back(cree<Champ>(ChampsChamp{.libelle = "Téléphone (facultatif)",
                                                .controleur = &telephone,
                                                .clavier = TypeClavier::telephone},
                                    Cle("telephone-membre")));
        blocs.push_back(espace(0, 12));
        blocs.push_back(cree<Champ>(ChampsChamp{.libelle = "Poste (facultatif)",
                                                .controleur = &poste,
                                                .indication = "Cuisine, salle, plonge…",
                                                .longueurMax = 40},
                                    Cle("poste-membre")));
        blocs.push_back(espace(0, 12));
        blocs.push_back(cree<Champ>(ChampsChamp{.libelle = "Salaire du mois en F (facultatif)",
                                                .controleur = &salaire,
                                                .aide = "Sert au bilan du mois : salaire moins les avances.",
                                                .chiffres = true},
                                    Cle("salaire-membre")));
        // The switches appear only for a manager and list the three kDroits entries. Any further
        // keys in mesDroits from the server are kept and sent, but have no switch.
        if (role == "gerant") {
            Enfants droits{texte("Ce que le gérant peut faire", {.style = jetons::texteEn(jetons::t(15, 22), P::encre, 800)}),
                           texte("Il valide toujours les annulations, remises et plats offerts.",
                                 {.style = jetons::texteEn(jetons::t(13, 18), P::attenue)})};
            for (const Droit& d : kDroits) {
                const std::string cle = d.cle;
                // A right missing from mesDroits shows as off.
                const auto it = std::find_if(mesDroits.begin(), mesDroits.end(), [&c = cle](const auto& p) { return p.first == c; });
                droits.push_back(cree<patron::Interrupteur>(
                    patron::ChampsInterrupteur{.libelle = d.libelle,
                                               .aide = std::string(d.description),
                                               .valeur = it != mesDroits.end() && it->second,
                                               .onChanged =
                                                   [this, cle](bool v) {
                                                       // Updates in place or appends, as droitsDe does, so
                                                       // toggling never duplicates a key.
                                                       modifier([&] {
                                                           auto j = std::find_if(mesDroits.begin(), mesDroits.end(),
                                                                                 [&c = cle](const auto& p) { return p.first == c; });
                                                           if (j != mesDroits.end())
                                                               j->second = v;
                                                           else
                                                               mesDroits.emplace_back(cle, v);
                                                       });
                                                   }},
                    Cle("droit:" + cle)));
            }
            blocs.push_back(espace(0, 12));
            blocs.push_back(cree<BoiteDecoree>(
                DecorationBoite{.couleur = P::blanc.rgba(), .rayons = Rayons::tous(12)},
                cree<Rembourrage>(Marges::toutes(12), pile(std::move(droits), 8)), PositionDecoration::arriere,
                Cle("droits-gerant")));
        }
        std::function<void()> sauver;
        // Same rule as the question's button: no save action while a request is running.
        if (!occupation.active()) sauver = occupation.sur([this] { return enregistrer(); });
        // A new member gets a zero-size box instead of Désactiver, so the Etendu spacer still
        // pushes Enregistrer to the right end of the row.
        PtrElement gauche = nouveau ? PtrElement(cree<BoiteTaillee>(0.0, 0.0))
                                    : PtrElement(cree<Bouton>(ChampsBouton{.libelle = "Désactiver",
                                                                           .variante = Variante::danger,
                                                                           .onTap = [this] { modifier([&] { confirme = true; }); }},
                                                              Cle("desactiver-membre")));
        blocs.push_back(espace(0, 16));
        blocs.push_back(rangee({gauche, cree<Etendu>(cree<BoiteTaillee>(std::nullopt, 0.0)),
                                cree<Bouton>(ChampsBouton{.libelle = "Enregistrer", .onTap = sauver}, Cle("enregistrer-membre"))}));
        return pile(std::move(blocs));
    }

};

std::unique_ptr<State> FichePageEquipe::creerEtat() const {
    return std::make_unique<EtatFichePageEquipe>();
}

// ---- The page --------------------------------------------------------------------------------

// The page under its members reading; holds the guard that keeps one sheet open at a time.
class CorpsEquipe : public ElementAvecEtat {
public:
    CorpsEquipe(std::string etablissement, CleLecture lecture, Json liste, Cle cle = {})
        : ElementAvecEtat(std::move(cle)), etablissement(std::move(etablissement)), cleLecture(std::move(lecture)),
          liste(std::move(liste)) {}
    std::unique_ptr<State> creerEtat() const override;
    std::string etablissement;
    CleLecture cleLecture;
    Json liste;
};

class EtatCorpsEquipe : public StateDe<CorpsEquipe> {
public:
    Occupation occupation{*this};

    // The sheet content captures copies of the establishment and member, not this state. The
    // reading key and container are taken before awaiting the sheet, so the reread after a true
    // result uses the key this page was built with.
    void ouvrir(std::optional<Json> membre) {
        occupation.lancer([this, membre]() -> moteur::TacheLiee {
            const std::string etab = element().etablissement;
            const CleLecture cle = element().cleLecture;
            Conteneur* conteneur = &PorteeEtat::de(contexte());
            const Garde conteneurVivant = conteneur->garde();
            patron::ContenuFeuille contenu = [etab, membre](Contexte&) -> PtrElement { return cree<FichePageEquipe>(etab, membre); };
            std::string titre = membre ? "Modifier le membre" : "Nouveau membre";
            auto tache = patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre));
            const auto fait = co_await std::move(tache);
            if (fait && *fait) relirePatron(*conteneur, cle);
        });
    }

    // occ is the row's own occupation from AvecOccupation, so reactivating one former member does
    // not mark the others busy. Sends PATCH with "actif": true. On failure it shows an error toast
    // and stops. On success it shows a toast with the name, then rereads only if the container's
    // guard still holds.
    void reactiver(Occupation& occ, Json membre) {
        occ.lancer([this, membre]() -> moteur::TacheLiee {
            const Annonces annonces = annoncesDe(contexte());
            const CleLecture cle = element().cleLecture;
            Conteneur* conteneur = &PorteeEtat::de(contexte());
            const Garde conteneurVivant = conteneur->garde();
            const std::shared_ptr<Api> api = conteneur->lire(apiPatronProvider);
            const std::string chemin =
                cheminMembres(element().etablissement) + "/" + chemins::segment(lecture::texte(membre, "id"));
            try {
                auto tache = api->appeler("PATCH", chemin, Json{{"actif", true}});
                co_await std::move(tache);
            } catch (...) {
                annonces.erreur(texteErreur(std::current_exception()));
                co_return;
            }
            annonces.succes(lecture::texte(membre, "nom_affiche") + " est de nouveau actif.");
            if (conteneurVivant) relirePatron(*conteneur, cle);
        });
    }

    // A manager's subline lists the labels of the known rights that are on: voir_ventes and
    // gerer_tables give "Voir les ventes · Créer et nommer les tables". Unknown keys are skipped,
    // and none on gives "Validations seulement". Other roles join post and phone: post "Cuisine"
    // with no phone gives "Cuisine", and neither gives a single space.
    PtrElement ligneActif(const Json& m) {
        const std::string role = lecture::texte(m, "role");
        std::string sousLigne;
        if (role == "gerant") {
            for (const auto& [cle, oui] : equipe::droitsDe(m)) {
                if (!oui) continue;
                const auto d = std::find_if(kDroits.begin(), kDroits.end(), [&c = cle](const Droit& x) { return c == x.cle; });
                if (d == kDroits.end()) continue;
                if (!sousLigne.empty()) sousLigne += " · ";
                sousLigne += d->libelle;
            }
            if (sousLigne.empty()) sousLigne = "Validations seulement";
        } else {
            for (const char* champ : {"poste", "telephone"}) {
                const std::string v = lecture::texte(m, champ);
                if (v.empty()) continue;
                if (!sousLigne.empty()) sousLigne += " · ";
                sousLigne += v;
            }
            if (sousLigne.empty()) sousLigne = " ";
        }
        // "patron" is blue, "gerant" uses the attente tone, and every other role is gray.
        const patron::TonBadge ton = role == "patron"   ? patron::TonBadge::bleu
                                     : role == "gerant" ? patron::TonBadge::attente
                                                        : patron::TonBadge::gris;
        const std::string id = lecture::texte(m, "id");
        Enfants ligne{cree<Etendu>(pile({texte(lecture::texte(m, "nom_affiche"), {.style = jetons::texteEn(jetons::t(15, 22), P::encre, 800)}),
                                         texte(sousLigne, {.style = jetons::texteEn(jetons::t(13, 18), P::attenue)})})),
                      cree<patron::BadgePatron>(libelleRole(role), ton)};
        // The "Sans code" badge shows unless "pin_defini" is the boolean true, so a missing or
        // non-boolean value counts as no code.
        const Json* pin = lecture::membre(m, "pin_defini");
        if (!(pin && pin->is_boolean() && pin->get<bool>()))
            ligne.push_back(cree<patron::BadgePatron>("Sans code", patron::TonBadge::alerte, Cle("sans-code:" + id)));
        std::function<void()> tap;
        // The edit link has no action while a task launched through the page's occupation, such as
        // ouvrir's sheet, is running.
        if (!occupation.active()) tap = [this, m] { ouvrir(m); };
        ligne.push_back(cree<patron::BoutonLien>(patron::ChampsBoutonLien{.libelle = "Modifier", .onTap = tap},
                                                 Cle("modifier:" + id)));
        return cree<Rembourrage>(Marges::symetriques(0, 6), rangee(std::move(ligne), 8, AlignementTransversal::centre),
                                 Cle("membre:" + id));
    }

    // The label is built once outside the builder. AvecOccupation, keyed by the member id,
    // supplies the per-row occupation handed to reactiver.
    PtrElement ligneAncien(const Json& m) {
        const std::string id = lecture::texte(m, "id");
        const std::string libelle = lecture::texte(m, "nom_affiche") + " · " + libelleRole(lecture::texte(m, "role"));
        return cree<AvecOccupation>(
            [this, m, libelle, id](Contexte&, Occupation& occ) -> PtrElement {
                std::function<void()> tap;
                if (!occ.active()) tap = [this, &occ, m] { reactiver(occ, m); };
                return rangee({cree<Etendu>(texte(libelle, {.style = jetons::texteEn(jetons::t(15, 22), P::attenue)})),
                               cree<patron::BoutonLien>(patron::ChampsBoutonLien{.libelle = "Réactiver", .onTap = tap},
                                                        Cle("reactiver:" + id))},
                              8, AlignementTransversal::centre);
            },
            Cle("ancien:" + id));
    }

    // Members are split by actif() and keep list order. The count in the first card's title counts
    // only active members.
    PtrElement construire(Contexte&) override {
        Enfants actifs, anciens;
        for (const Json& m : lecture::objets(element().liste)) {
            if (actif(m))
                actifs.push_back(ligneActif(m));
            else
                anciens.push_back(ligneAncien(m));
        }
        std::function<void()> ajouter;
        if (!occupation.active()) ajouter = [this] { ouvrir(std::nullopt); };
        const size_t n = actifs.size();
        Enfants blocs{cree<patron::EntetePatron>(patron::ChampsEntetePatron{
                          .titre = "Équipe",
                          .sousTitre = "Chacun entre par son nom et son code à 4 chiffres. Les codes ne s’affichent jamais.",
                          .action = cree<Bouton>(ChampsBouton{.libelle = "Ajouter un membre", .onTap = ajouter},
                                                 Cle("ajouter-membre"))}),
                      cree<patron::CartePatron>(
                          patron::ChampsCartePatron{.titre = "Membres actifs (" + std::to_string(n) + ")",
                                                    .contenu = cree<patron::ListeSeparee>(std::move(actifs))},
                          Cle("membres-actifs"))};
        // The former-members card appears only when at least one inactive member exists.
        if (!anciens.empty()) {
            blocs.push_back(espace(0, 16));
            blocs.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{
                    .titre = "Anciens membres",
                    .contenu = pile({texte("Gardés pour l’historique : ils apparaissent dans le journal et les clôtures.",
                                           {.style = jetons::texteEn(jetons::t(13, 18), P::attenue)}),
                                     espace(0, 8), cree<patron::ListeSeparee>(std::move(anciens))})},
                Cle("anciens-membres")));
        }
        return pile(std::move(blocs));
    }
};

std::unique_ptr<State> CorpsEquipe::creerEtat() const {
    return std::make_unique<EtatCorpsEquipe>();
}

} // namespace

// Shows an empty box until the owner state is PatronOuvert. The key (members path, 0) is built
// here and passed to CorpsEquipe, so its rereads refresh the very reading that built it.
PtrElement PageEquipe::construire(Contexte&) const {
    return cree<Consommateur>([](Contexte&, Surveillant& s) -> PtrElement {
        const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
        if (!ouvert) return cree<BoiteTaillee>(0.0, 0.0);
        const CleLecture cle{cheminPatron(*ouvert, "/membres"), 0};
        return controle::selonLecture(cle, [cle, etab = ouvert->choisi](const Json& liste) -> PtrElement {
            return cree<CorpsEquipe>(etab, cle, liste);
        });
    });
}
