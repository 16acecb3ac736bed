/*
 * Lists suppliers and adds new ones. EtatFournisseurs reads base/fournisseurs and shows one row
 * per supplier with its phone and note, or an empty notice. Its button opens a sheet holding
 * EtatFicheFournisseur, which checks the name, writes the three trimmed fields and closes the
 * sheet with true. That result makes the list state reread its key through the container stored in
 * construire.
 */
#include "patron/achats/page_achats.h"

#include "etat/annonces.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "patron/achats/pieces_achats.h"
#include "patron/ecriture_patron.h"
#include "patron/kit/elements.h"
#include "patron/kit/feuille.h"
#include "patron/lecture_patron.h"
#include "patron/offres/page_offres.h"
#include "theme/jetons.h"
#include "ui/champs.h"
#include "ui/occupation.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <memory>

using namespace moteur;

namespace achats {

namespace {

class EtatFournisseurs : public StateDe<Fournisseurs> {
public:
    PtrElement construire(Contexte& ctx) override {
        // The container is stored on each build so nouveau can reread the list after the sheet
        // closes.
        m_conteneur = &PorteeEtat::de(ctx);
        return controle::selonLecture(cle(), [this](const Json& v) { return corps(v); });
    }

private:
    // The same key is used for the read and for the reread after an addition.
    CleLecture cle() const { return {element().base + "/fournisseurs", 0}; }

    PtrElement corps(const Json& valeur) {
        // Anything but an array is refused by throwing.
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        Enfants rangs;
        for (const Json& f : lecture::objets(valeur)) {
            // The detail line is the phone or "pas de numéro", then " · note" only when a note
            // exists. For example, no phone and note "mardi" gives "pas de numéro · mardi".
            std::string detail = lecture::texte(f, "telephone");
            if (detail.empty()) detail = "pas de numéro";
            if (const std::string note = lecture::texte(f, "note"); !note.empty()) detail += " · " + note;
            rangs.push_back(cree<Rembourrage>(Marges{0, 6, 0, 6}, pile({patron::texteGras(lecture::texte(f, "nom")), gris(detail, 13)}),
                                              Cle("fournisseur:" + lecture::texte(f, "id"))));
        }
        // With no supplier, an empty notice takes the place of the card.
        PtrElement liste = rangs.empty() ? PtrElement(cree<patron::VidePatron>(
                                               "Aucun fournisseur", "Boissons, poisson, gaz… avec leur numéro WhatsApp."))
                                         : cree<patron::CartePatron>(patron::ChampsCartePatron{
                                               .contenu = cree<patron::ListeSeparee>(std::move(rangs))});
        return pile({liste, espace(0, 16),
                     principal("Nouveau fournisseur", m_occupation.sur([this]() -> QCoro::Task<> { return nouveau(); }),
                               Cle("nouveau-fournisseur"))});
    }

    // Opens the sheet with a FicheFournisseur on the same base. The list is reread only on a true
    // result, with the guard still holding and the container known.
    QCoro::Task<> nouveau() {
        const Garde g = garde();
        const std::string base = element().base;
        // base is captured by value because the sheet builds its content later.
        patron::ContenuFeuille contenu = [base](Contexte&) -> PtrElement { return cree<FicheFournisseur>(base); };
        std::string titre = "Nouveau fournisseur";
        const std::optional<bool> r = co_await patron::ouvrirFeuille<bool>(contexte(), std::move(contenu), std::move(titre));
        if (g && r.value_or(false) && m_conteneur) relirePatron(*m_conteneur, cle());
    }

    Occupation m_occupation{*this};
    Conteneur* m_conteneur = nullptr;
};

// Form for one new supplier; only the name is required.
class EtatFicheFournisseur : public StateDe<FicheFournisseur> {
public:
    // Text controllers for the three fields, read by enregistrer.
    ControleurTexte nom, telephone, note;

    // Shows three fields and the add button. The button has no handler while a save is running, so
    // a second tap does nothing.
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
    // Rejects a name that is empty after trimming, then writes the trimmed name, phone and note.
    // An empty phone or note is still sent.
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
        // The sheet closes with true only after a successful write with the guard still holding;
        // otherwise the entries stay.
        const std::optional<Json> r =co_await ecrirePatron(PorteeEtat::de(contexte()), std::move(ecriture));
        if (g && r) patron::fermerFeuille<bool>(contexte(), true);
    }

    Occupation m_occupation{*this};
};

} // namespace

// Each page and each sheet gets a fresh state.
std::unique_ptr<State> Fournisseurs::creerEtat() const {
    return std::make_unique<EtatFournisseurs>();
}
std::unique_ptr<State> FicheFournisseur::creerEtat() const {
    return std::make_unique<EtatFicheFournisseur>();
}

} // namespace achats
