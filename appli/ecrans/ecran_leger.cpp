/*
 * Builds the state of the one-phone screen. A consumer watches the /salle and /equipe/ma-caisse
 * readings and the team's member, then picks the body for the current tab and lays a bottom tab
 * bar under it. Opening a table from the floor or the alerts stores its session id, which stacks a
 * full-screen detail over the tabs. The back key or the detail's close callback clears that id.
 * The alert count is compared with the previous drawing, so the phone vibrates only when it rises.
 */
#include "ecrans/ecran_leger.h"

#include "ecrans/caisse/ecran_caisse.h"
#include "ecrans/cuisine/ecran_cuisine.h"
#include "ecrans/serveur/ecran_serveur.h"
#include "ecrans/serveur/plan_de_salle.h"
#include "ecrans/serveur/table_detail.h"
#include "etat/equipe.h"
#include "etat/lectures.h"
#include "etat/plateforme.h"
#include "noyau/lecture.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/onglets.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/pile.h"
#include "moteur/navigation/interception_retour.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;

namespace {

class EtatEcranLeger : public StateDe<EcranLeger> {
public:
    // The starting tab is copied once; after that, only the bar changes m_onglet.
    void initialiser() override { m_onglet = element().onglet; }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte&, Surveillant& s) -> PtrElement {
            const auto& lectureSalle = s.surveiller(lectureProvider("/salle"));
            const std::optional<Json> salle = LectureJson::objetOuRien(lectureSalle);
            const std::optional<Json> caisse = LectureJson::objetOuRien(s.surveiller(lectureProvider("/equipe/ma-caisse")));
            const auto& membre = s.surveiller(equipe::equipeProvider).membre;
            // Only a chef gets the Cuisine tab in the bar.
            const bool chef = membre && membre->chef();

            // A missing or unreadable floor reading counts as zero alerts.
            const size_t alertes = salle ? lecture::objets(*salle, "alertes").size() : 0;
            // Example: 2 alerts seen before and 3 now vibrates; going from 3 to 1 does not, but it
            // lowers m_alertesVues, so a later rise to 2 vibrates again.
            if (alertes > m_alertesVues) vibrer();
            m_alertesVues = alertes;

            // The guard makes these callbacks do nothing once the state is gone.
            auto ouvrir = [g = garde(), this](const std::string& id) {
                if (g) modifier([&] { m_session = id; });
            };
            PtrElement corps;
            switch (m_onglet) {
            case OngletLeger::salle:
                corps = cree<PlanDeSalle>(salle, LectureJson::messageErreur(lectureSalle), ouvrir, Cle("salle"));
                break;
            case OngletLeger::cuisine: corps = cree<EcranCuisine>(true, Cle("cuisine")); break;
            case OngletLeger::caisse: corps = cree<EcranCaisse>(true, VueCaisse::additions, Cle("caisse")); break;
            case OngletLeger::alertes: corps = cree<Alertes>(salle, ouvrir, Cle("alertes")); break;
            }

            std::vector<std::tuple<OngletLeger, std::string, int>> items{{OngletLeger::salle, "Salle", 0}};
            if (chef) items.emplace_back(OngletLeger::cuisine, "Cuisine", 0);
            items.emplace_back(OngletLeger::caisse, "Caisse", 0);
            // The alerts tab carries the current alert count as its badge number.
            items.emplace_back(OngletLeger::alertes, "Alertes", static_cast<int>(alertes));
            auto barre = cree<BarreBas<OngletLeger>>(std::move(items), m_onglet,
                                                     [g = garde(), this](const OngletLeger& o) {
                                                         if (g) modifier([&] { m_onglet = o; });
                                                     });

            Enfants couches{boite({.couleur = Couleurs::fond.rgba(),
                                   .enfant = colonne(Enfants{cree<Etendu>(std::move(corps)), std::move(barre)}, 0,
                                                     AlignementTransversal::etirer)})};
            if (m_session) {
                std::optional<std::string> idCaisse;
                // The detail gets a register id only when the register reading has a non-empty id.
                if (caisse)
                    if (std::string id = lecture::texte(*caisse, "id"); !id.empty()) idCaisse = id;
                // Bound to its session: opening another one builds a new detail.
                couches.push_back(cree<Positionne>(Bords{.gauche = 0, .haut = 0, .droite = 0, .bas = 0},
                                                   cree<TableDetail>(*m_session, salle, fermer(), idCaisse,
                                                                     Cle("detail:" + *m_session))));
            }
            // The back key is intercepted only while a detail is open, and it then closes that
            // detail.
            return cree<InterceptionRetour>(m_session.has_value(), fermer(),
                                            cree<Pile>(std::move(couches), Alignement::hautGauche(),
                                                       AjustementPile::etendre));
        });
    }

private:
    OngletLeger m_onglet = OngletLeger::salle;
    std::optional<std::string> m_session; // the table session whose detail is laid over the tabs
    size_t m_alertesVues = 0;             // the alerts at the previous drawing

    std::function<void()> fermer() {
        return [g = garde(), this] {
            if (g) modifier([&] { m_session.reset(); });
        };
    }

    // Does nothing when the platform or its haptics are absent.
    void vibrer() {
        const auto plateforme = PorteeEtat::de(contexte()).lire(plateformeProvider);
        if (plateforme && plateforme->haptique) plateforme->haptique->vibrer();
    }
};

} // namespace

std::unique_ptr<State> EcranLeger::creerEtat() const {
    return std::make_unique<EtatEcranLeger>();
}
