/*
 * Implements the promo-code list of the offers page and the sheet form that creates a code.
 * EtatCodes reads `base + "/codes-promo"` through controle::selonLecture and draws one card per
 * code. Each card has a button that sends a PATCH flipping `actif` and re-reads the list.
 * EtatFicheCode checks the form locally, writes the new code to the same path, and closes its
 * sheet with true on success. EtatCodes::nouveau then re-reads the list. m_conteneur, set at
 * build, is what the card buttons and nouveau use outside a build.
 */
#include "patron/offres/page_offres.h"

#include "etat/annonces.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "patron/ecriture_patron.h"
#include "patron/kit/choix.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "patron/offres/pieces_offres.h"
#include "theme/jetons.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/texte.h"

#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

using namespace moteur;

namespace offres {

namespace {

class EtatCodes : public StateDe<Codes> {
public:
    PtrElement construire(Contexte& ctx) override {
        // Kept for the toggle and for nouveau, which run after the build; it stays null until the
        // first build.
        m_conteneur = &PorteeEtat::de(ctx);
        return controle::selonLecture(cle(), [this](const Json& v) { return corps(v); });
    }

private:
    // The read key shared by the list, the toggle's `relire` and the re-read after a creation.
    CleLecture cle() const { return {element().base + "/codes-promo", 0}; }

    PtrElement corps(const Json& valeur) {
        // Anything but an array is thrown as an error rather than drawn as a list.
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        Enfants cartes;
        for (const Json& code : lecture::objets(valeur)) cartes.push_back(carte(code));
        Enfants lignes;
        // When no code object remains, an explanatory empty state replaces the cards; the creation
        // button follows in both cases.
        if (cartes.empty())
            lignes.push_back(cree<patron::VidePatron>(
                "Aucun code promo",
                "Un code à donner à vos clients (BIENVENUE, ANNIV…). La caisse le tape au moment de l’addition."));
        else
            lignes.push_back(pile(std::move(cartes), 12));
        lignes.push_back(espace(0, 16));
        lignes.push_back(principal("Nouveau code promo", m_occupation.sur([this]() -> QCoro::Task<> { return nouveau(); }),
                                   Cle("nouveau-code")));
        return pile(std::move(lignes));
    }

    PtrElement carte(const Json& code) {
        const std::string id = lecture::texte(code, "id");
        const bool actif = lecture::vrai(code, "actif");
        // Missing valeur or utilise values count as 0. A cap adds " sur N" and an end date adds "
        // · jusqu’au …", so a capped code might read "… · utilisé 3 fois sur 50".
        std::string ligne = reduction(lecture::texte(code, "type"), lecture::entier(code, "valeur").value_or(0)) + " · utilisé " +
                            std::to_string(lecture::entier(code, "utilise").value_or(0)) + " fois";
        if (const auto max = lecture::entier(code, "utilisations_max")) ligne += " sur " + std::to_string(*max);
        if (const std::string au = jourEtMois(lecture::texte(code, "au")); !au.empty()) ligne += " · jusqu’au " + au;
        Enfants contenu{enTete(texte(lecture::texte(code, "code"), {.style = jetons::texte(jetons::t20, {.titre = true})}),
                               cree<patron::BadgePatron>(actif ? "Actif" : "Arrêté",
                                                         actif ? patron::TonBadge::vert : patron::TonBadge::gris)),
                        texte(ligne)};
        if (const std::string note = lecture::texte(code, "note"); !note.empty()) contenu.push_back(gris(note));
        contenu.push_back(espace(0, 12));
        // Captures `actif` as it was when the card was drawn: the PATCH sends its opposite, with a
        // matching success message, and re-reads the list key.
        auto basculerCode = [this, id, actif] {
            EcriturePatron e{.methode = "PATCH",
                             .chemin = element().base + "/codes-promo/" + chemins::segment(id),
                             .corps = Json{{"actif", !actif}},
                             .succes = std::string(actif ? "Code arrêté." : "Code remis."),
                             .relire = {cle()}};
            // Runs under m_basculer, an occupation separate from the creation button's.
            ecrirePatron(m_basculer, *m_conteneur, std::move(e));
        };
        contenu.push_back(secondaire(actif ? "Arrêter le code" : "Remettre le code",
                                     id.empty() ? nullptr : std::function<void()>(basculerCode), Cle("basculer-code:" + id)));
        return cree<patron::CartePatron>(patron::ChampsCartePatron{.contenu = pile(std::move(contenu))}, Cle("code:" + id));
    }

    QCoro::Task<> nouveau() {
        const Garde g = garde();
        const std::string base = element().base;
        patron::ContenuFeuille contenu = [base](Contexte&) -> PtrElement { return cree<FicheCode>(base); };
        std::string titre = "Nouveau code promo";
        const std::optional<bool> r = co_await patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre));
        // The list is re-read only when the sheet returned true, `g` still holds and the container
        // is known. A closed or cancelled sheet leaves the list as it was.
        if (g && r.value_or(false) && m_conteneur) relirePatron(*m_conteneur, cle());
    }

    Occupation m_occupation{*this};
    Occupation m_basculer{*this};
    Conteneur* m_conteneur = nullptr;
};

class EtatFicheCode : public StateDe<FicheCode> {
public:
    ControleurTexte code, valeur, utilisations, note;
    // Starts as a percentage; switching it changes the value field's label, its hint and the range
    // checked on save.
    std::string type = "pourcentage";
    std::string du, au;

    PtrElement construire(Contexte&) override {
        const bool pourcentage = type == "pourcentage";
        return pile(
            {cree<Champ>(ChampsChamp{.libelle = "Code", .controleur = &code, .indication = "BIENVENUE", .longueurMax = 40,
                                     .autofocus = true},
                         Cle("code")),
             pile({titreChamp("Réduction"),
                   cree<Choix>(Options{{"pourcentage", "En %"}, {"montant", "En francs"}}, type, std::vector<std::string>{},
                               [g = garde(), this](const std::string& v) {
                                   // Each callback changes its field only while `g` holds, and
                                   // inside modifier.
                                   if (g) modifier([&] { type = v; });
                               },
                               "type:")}),
             cree<Champ>(ChampsChamp{.libelle = pourcentage ? "Pourcentage" : "Montant (F)",
                                     .controleur = &valeur,
                                     .indication = pourcentage ? "10" : "500",
                                     .chiffres = true},
                         Cle("valeur")),
             cree<Champ>(ChampsChamp{.libelle = "Nombre d’utilisations (facultatif)",
                                     .controleur = &utilisations,
                                     .indication = "50",
                                     .aide = "Vide : sans limite.",
                                     .chiffres = true},
                         Cle("utilisations")),
             cree<Champ>(ChampsChamp{.libelle = "Note (facultatif)",
                                     .controleur = &note,
                                     .indication = "Pour les nouveaux clients",
                                     .longueurMax = 200},
                         Cle("note")),
             cree<Validite>(
                 du, au, [g = garde(), this](std::string v) { if (g) modifier([&] { du = std::move(v); }); },
                 [g = garde(), this](std::string v) { if (g) modifier([&] { au = std::move(v); }); }, Cle("validite")),
             espace(0, 4),
             principal("Enregistrer le code",
                       m_occupation.active() ? nullptr : m_occupation.sur([this]() -> QCoro::Task<> { return enregistrer(); }),
                       Cle("enregistrer-code"))},
            12);
    }

private:
    QCoro::Task<> enregistrer() {
        const Annonces annonces = annoncesDe(contexte());
        const Garde g = garde();
        const bool pourcentage = type == "pourcentage";
        const std::optional<std::string> c = codePromo(code.texte());
        // An empty or non-numeric value becomes 0 and is then refused.
        const std::int64_t v = nombre(valeur.texte()).value_or(0);
        std::optional<std::string> refus;
        // Only the first failing check is announced, in order: the code, then the value (1 to 100
        // for a percentage, above 0 for an amount), then the dates. Nothing is sent on a refusal.
        if (!c)
            refus = "Le code : 3 à 20 lettres ou chiffres, sans espace ni accent.";
        else if (v <= 0 || (pourcentage && v > 100))
            refus = pourcentage ? "Réduction entre 1 et 100 %." : "Donnez le montant de la réduction.";
        else if (!du.empty() && !au.empty() && au < du)
            refus = "La date de fin est avant la date de début.";
        if (refus) {
            annonces.erreur(*refus);
            co_return;
        }
        // An empty or unreadable count becomes JSON null, which is the "no limit" the form's help
        // text describes.
        const auto max = nombre(utilisations.texte());
        Json corps{{"code", *c},
                   {"type", type},
                   {"valeur", v},
                   {"du", jourOuNul(du)},
                   {"au", jourOuNul(au)},
                   {"utilisations_max", max ? Json(*max) : Json()},
                   {"note", format::rogne(note.texte())}};
        // No method is set here, so EcriturePatron's default applies. The code in the success
        // message is the normalised one from codePromo.
        EcriturePatron ecriture{.chemin = element().base + "/codes-promo",
                                                       .corps = std::move(corps),
                                                       .succes = "Code " + *c + " enregistré."};
        const std::optional<Json> r =co_await ecrirePatron(PorteeEtat::de(contexte()), std::move(ecriture));
        // The sheet closes with true only after a result and while `g` holds. A failed write
        // leaves the form open with its entries.
        if (g && r) patron::fermerFeuille<bool>(contexte(), true);
    }

    Occupation m_occupation{*this};
};

} // namespace

std::unique_ptr<State> Codes::creerEtat() const {
    return std::make_unique<EtatCodes>();
}
std::unique_ptr<State> FicheCode::creerEtat() const {
    return std::make_unique<EtatFicheCode>();
}

} // namespace offres
