/*
 * Runs the state of the kitchen board. It watches the device's readiness and the current station's
 * ticket document, then assembles a PlancheCuisine with the tickets, venue, clock, chosen station
 * and callbacks, leaving drawing to that board. A periodic tick refreshes the clock. A station
 * picked on the board overrides the device's own. Full screen goes through the platform service,
 * which liberer turns off again.
 */
#include "ecrans/cuisine/ecran_cuisine.h"

#include "ecrans/commun/bandeau.h"
#include "ecrans/commun/occupation.h"
#include "ecrans/cuisine/epuises.h"
#include "ecrans/cuisine/planche.h"
#include "etat/appli_notifier.h"
#include "etat/lectures.h"
#include "etat/plateforme.h"

#include "moteur/elements/disposition.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;

namespace {

class EtatEcranCuisine : public StateDe<EcranCuisine> {
public:
    void initialiser() override {
        m_maintenant = format::horloge();
        // Reads the clock once so the first build has a time, then again every tic (20 s) inside
        // modifier so the board rebuilds with it.
        chaque(EcranCuisine::tic, [this] { modifier([this] { m_maintenant = format::horloge(); }); });
    }

    void liberer() override {
        // Leaving the board in full screen gives the system bars back.
        if (m_pleinEcran && m_servicePleinEcran) m_servicePleinEcran->definir(false);
    }

    PtrElement construire(Contexte&) override {
        return cree<Consommateur>([this](Contexte& ctx, Surveillant& s) -> PtrElement {
            const Pret* pret = pretDe(s.surveiller(appliProvider));
            // Until the device is ready, a zero-size box is drawn.
            if (!pret) return cree<BoiteTaillee>(0.0, 0.0);
            return planche(ctx, s, *pret);
        });
    }

private:
    std::optional<Poste> m_poste;
    bool m_pleinEcran = false;
    std::shared_ptr<PleinEcran> m_servicePleinEcran;
    format::Instant m_maintenant;
    // The dialogs: one at a time, and the operation chosen there.
    Occupation m_occupation{*this};

    // A station picked on the board wins. Otherwise it comes from the device type, and a type that
    // posteDeAppareil rejects by throwing falls back to every station (Poste::tout).
    Poste poste(const Pret& pret) const {
        if (m_poste) return *m_poste;
        try {
            return cuisine::posteDeAppareil(pret.appareil.type());
        } catch (const std::exception&) {
            return Poste::tout;
        }
    }

    PtrElement planche(Contexte& ctx, Surveillant& s, const Pret& pret) {
        // A fresh board element is built on each rebuild and filled from the watched readings and
        // this state's members.
        auto p = std::make_shared<PlancheCuisine>();
        p->poste = poste(pret);
        try {
            // Watching the current station's ticket path makes the state rebuild when that
            // document changes; choosing another station changes the path watched.
            if (auto liste = LectureJson::liste(s.surveiller(lectureProvider(cuisine::cheminTickets(p->poste)))))
                p->tickets = std::make_shared<const std::vector<Json>>(std::move(*liste));
        } catch (const std::exception&) {
            // A document of another shape shows empty columns, as before the first answer.
        }
        try {
            // When reading the venue throws, etablissement keeps its default.
            p->etablissement = pret.configuration.etablissement();
        } catch (const std::exception&) {
        }
        p->maintenant = m_maintenant;
        p->integre = element().integre;
        p->pleinEcran = m_pleinEcran;
        p->bandeau = cree<Bandeau>();
        p->surPoste = [this](Poste choisi) { modifier([this, choisi] { m_poste = choisi; }); };
        // The station is captured at build time, so the list that opens matches the station shown
        // when it was tapped.
        p->surCarte = m_occupation.sur([this, choisi = p->poste] { return cuisine::ouvrirCarte(contexte(), choisi); });
        p->surPleinEcran = [this, &ctx] { basculerPleinEcran(ctx); };
        p->surLigne = [this](const Json& ligne) {
            // garde() lets ouvrirLigne send nothing when this board is gone by the time the dialog
            // closes.
            m_occupation.lancer([this, ligne] { return cuisine::ouvrirLigne(contexte(), garde(), ligne); });
        };
        return p;
    }

    void basculerPleinEcran(Contexte& ctx) {
        // The service is looked up on the first toggle and kept, so liberer can turn full screen
        // off without a context.
        if (!m_servicePleinEcran) m_servicePleinEcran = PorteeEtat::de(ctx).lire(plateformeProvider)->pleinEcran;
        modifier([this] {
            m_pleinEcran = !m_pleinEcran;
            if (m_servicePleinEcran) m_servicePleinEcran->definir(m_pleinEcran);
        });
    }
};

} // namespace

std::unique_ptr<State> EcranCuisine::creerEtat() const {
    return std::make_unique<EtatEcranCuisine>();
}
