/*
 * Lists the venue's menu by category so the owner can set or clear today's dish and share the one
 * that is set. The state watches the owner session to keep the open venue, reads base +
 * "/categories" through selonLecture, and builds one card per category holding a row per dish. A
 * dish counts as today's when its du_jour_le equals today's ISO date; such a row offers Partager
 * and Enlever, the others Choisir. Writes go through ecrirePatron with the same categories key to
 * re-read, so the rows follow each change.
 */
#include "patron/offres/page_offres.h"

#include "etat/annonces.h"
#include "etat/patron.h"
#include "noyau/chemins.h"
#include "noyau/format.h"
#include "noyau/jours.h"
#include "noyau/lecture.h"
#include "patron/ecriture_patron.h"
#include "patron/kit/elements.h"
#include "patron/lecture_patron.h"
#include "patron/offres/affiche_plat.h"
#include "patron/offres/pieces_offres.h"
#include "theme/jetons.h"
#include "ui/occupation.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;

namespace offres {

namespace {

class EtatPlatDuJour : public StateDe<PlatDuJour> {
public:
    PtrElement construire(Contexte& ctx) override {
        // The container is kept because poser runs later from a tap, outside any build, and needs
        // it to write.
        m_conteneur = &PorteeEtat::de(ctx);
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const auto* ouvert = std::get_if<PatronOuvert>(&s.surveiller(patronProvider));
            // m_etab follows the session on every rebuild; it is empty while no venue is open, and
            // partager then does nothing.
            m_etab = ouvert ? std::optional<Json>(ouvert->etab()) : std::nullopt;
            return controle::selonLecture(cle(), [this](const Json& v) { return corps(v); });
        });
    }

private:
    // The read key of the categories list; poser passes this same key to be read again after a
    // write, so the two must stay in step.
    CleLecture cle() const { return {element().base + "/categories", 0}; }

    PtrElement corps(const Json& valeur) {
        // Anything but a JSON array is refused by throwing rather than drawn as an empty list.
        if (!valeur.is_array()) throw std::runtime_error("liste attendue");
        const std::string aujourdhui = jours::isoDuJour(jours::aujourdhui());
        Enfants lignes{gris("Le plat du jour passe en tête du menu des clients, avec son étiquette, jusqu’à ce soir.")};
        for (const Json& categorie : lecture::objets(valeur)) {
            Enfants plats;
            for (const Json& plat : lecture::objets(categorie, "plats")) plats.push_back(ligne(plat, aujourdhui));
            // A category with no dishes gets neither a card nor the spacer before it.
            if (plats.empty()) continue;
            lignes.push_back(espace(0, 12));
            lignes.push_back(cree<patron::CartePatron>(
                patron::ChampsCartePatron{.titre = lecture::texte(categorie, "nom"),
                                          .contenu = cree<patron::ListeSeparee>(std::move(plats))},
                Cle("categorie:" + lecture::texte(categorie, "id"))));
        }
        return pile(std::move(lignes));
    }

    PtrElement ligne(const Json& plat, const std::string& aujourdhui) {
        const std::string id = lecture::texte(plat, "id");
        // An empty today string marks no dish as today's, even one whose du_jour_le is also empty.
        const bool duJour = !aujourdhui.empty() && lecture::texte(plat, "du_jour_le") == aujourdhui;
        Enfants gauche{patron::texteGras(lecture::texte(plat, "nom"))};
        if (duJour) gauche.push_back(cree<Aligner>(Alignement::centreGauche(),
                                                   cree<patron::BadgePatron>("Plat du jour", patron::TonBadge::attente)));
        Enfants droite;
        auto lien = [](const std::string& libelle, std::function<void()> f, Cle cle) {
            return cree<patron::BoutonLien>(patron::ChampsBoutonLien{.libelle = libelle, .onTap = std::move(f)}, std::move(cle));
        };
        if (duJour) {
            // Sharing is a coroutine run through m_occupation, kept apart from m_poser, so sharing
            // and setting are tracked separately.
            droite.push_back(lien("Partager", m_occupation.sur([this, plat]() -> QCoro::Task<> { return partager(plat); }),
                                  Cle("partager:" + id)));
            droite.push_back(espace(16, 0));
            droite.push_back(lien("Enlever", [this, plat] { poser(plat, false); }, Cle("enlever:" + id)));
        } else {
            droite.push_back(lien("Choisir", [this, plat] { poser(plat, true); }, Cle("choisir:" + id)));
        }
        return cree<Rembourrage>(
            Marges{0, 6, 0, 6},
            rangee({cree<Etendu>(pile(std::move(gauche), 4)), espace(8, 0),
                    rangee(std::move(droite), 0, AlignementTransversal::centre, AlignementPrincipal::fin, TailleAxePrincipal::min)},
                   0, AlignementTransversal::centre));
    }

    // Choosing sends only the dish id; removing also sends a null date. The success line names the
    // dish, and the categories key is read again so the badge and buttons change with it.
    void poser(const Json& plat, bool oui) {
        const std::string nom = lecture::texte(plat, "nom");
        Json corps{{"plat", lecture::texte(plat, "id")}};
        if (!oui) corps["date"] = nullptr;
        ecrirePatron(m_poser, *m_conteneur,
                     EcriturePatron{.chemin = element().base + "/plat-du-jour",
                                    .corps = std::move(corps),
                                    .succes = oui ? nom + " est le plat du jour." : nom + " n’est plus le plat du jour.",
                                    .relire = {cle()}});
    }

    QCoro::Task<> partager(Json plat) {
        // No venue was open at the last build, so there is nothing to put on the poster.
        if (!m_etab) co_return;
        co_await ouvrirAffichePlat(contexte(), *m_etab, std::move(plat));
    }

    std::optional<Json> m_etab;
    Occupation m_occupation{*this};
    Occupation m_poser{*this};
    Conteneur* m_conteneur = nullptr;
};

} // namespace

std::unique_ptr<State> PlatDuJour::creerEtat() const {
    return std::make_unique<EtatPlatDuJour>();
}

} // namespace offres
