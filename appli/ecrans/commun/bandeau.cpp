/*
 * Builds the staff banner from four watched values: connectivity, the number of queued operations,
 * whether the venue works through a relay box, and the clock flag. texte picks one message in a
 * fixed priority: wrong clock first, then online with a queue, then relay box, then plain offline.
 * construire shows it as a bold first sentence and the rest, beside an icon, inside a live region.
 * When there is nothing to say it shows a zero-size box.
 */
#include "ecrans/commun/bandeau.h"

#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/horloge_fausse.h"
#include "etat/lectures.h"
#include "theme/jetons.h"
#include "theme/jetons_tons.h"
#include "ui/boite.h"
#include "ui/icone.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/navigation/portee_etat.h"

using namespace moteur;

namespace {
// A Wi-Fi fan crossed out.
constexpr const char* wifiBarre =
    R"(<path d="M2 8.5a15 15 0 0 1 20 0"/><path d="M5 12a10 10 0 0 1 14 0"/>)"
    R"(<path d="M8.5 15.5a5 5 0 0 1 7 0"/><path d="M12 19h.01"/><path d="M3 3l18 18"/>)";
// A clock face: the network is not at fault, the device's date is.
constexpr const char* cadran = R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 2"/>)";
} // namespace

std::optional<std::pair<std::string, std::string>> Bandeau::texte(bool enLigne, int64_t n, bool relais,
                                                                  bool horlogeFausse) {
    // For example n = 3 gives " (3 en attente)", and n = 0 gives an empty string so the sentences
    // read without a count.
    const std::string attente = n == 0 ? "" : " (" + std::to_string(n) + " en attente)";
    // Nothing leaves until the date is right, whatever the network does.
    if (horlogeFausse)
        return std::pair<std::string, std::string>{
            "La date ou l’heure de cet appareil est fausse.",
            " Corrigez-la dans les réglages de l’appareil. Les commandes et encaissements sont gardés ici" +
                attente + " et partiront dès qu’elle sera juste."};
    // The only case without a banner, and it is reached only when the clock is right.
    if (enLigne && n == 0) return std::nullopt;
    // The count is pluralised from 2: n = 1 gives "1 action à envoyer.", n = 2 gives "2 actions à
    // envoyer.".
    if (enLigne)
        return std::pair<std::string, std::string>{
            "Envoi en cours.", " " + std::to_string(n) + " action" + (n >= 2 ? "s" : "") + " à envoyer."};
    // Offline with a relay box names the box, not the network.
    if (relais)
        return std::pair<std::string, std::string>{
            "Le boîtier ne répond pas.",
            " Vérifiez que cet appareil est sur le Wi-Fi du restaurant et que le boîtier est branché. Les "
            "commandes sont gardées ici" +
                attente + " et partiront à son retour."};
    return std::pair<std::string, std::string>{
        "Hors ligne.", " Les commandes et encaissements sont gardés sur cet appareil" + attente +
                           " et partiront au retour du réseau. Les actions à code attendent le réseau."};
}

// Any std::exception raised while reading the authority counts as no relay box. Only the exact
// value "relais" counts as one.
bool Bandeau::parBoitier(const Pret* pret) {
    if (!pret) return false;
    try {
        return pret->configuration.autorite() == "relais";
    } catch (const std::exception&) {
        return false; // a configuration without a readable authority counts as no relay box
    }
}

PtrElement Bandeau::construire(Contexte&) const {
    return cree<Consommateur>([](Contexte&, Surveillant& s) -> PtrElement {
        const bool enLigne = s.surveiller(enLigneProvider);
        const ValeurAsync<int64_t>& file = s.surveiller(equipe::tailleFileProvider);
        // A queue size not yet loaded counts as 0, so it alone never adds a count.
        const int64_t n = file.donnee() ? *file.donnee() : 0;
        const Pret* pret = pretDe(s.surveiller(appliProvider));
        const bool relais = parBoitier(pret);
        const bool horlogeFausse = s.surveiller(horlogeFausseProvider);
        const auto t = texte(enLigne, n, relais, horlogeFausse);
        // A zero-size box so the banner takes no room in the header's column.
        if (!t) return cree<BoiteTaillee>(0.0, 0.0);
        const StyleTexte base = jetons::texte({13, 17.875});
        StyleTexte gras;
        gras.graisse = 800;
        // The parent span carries the base style with no text. Only the first child overrides the
        // weight to 800, so the rest inherits the base style.
        SpanTexte riche(QString(), base,
                        {SpanTexte(QString::fromStdString(t->first), gras),
                         SpanTexte(QString::fromStdString(t->second))});
        // Yellow waiting background with a 2-pixel ink border and 12-pixel corners.
        DecorationBoite d;
        d.couleur = Couleurs::fondAttente.rgba();
        d.bordure = Bordure::toutes(Couleurs::encre.rgba(), 2);
        d.rayons = Rayons::tous(12);
        // A live region: its text is read out when it shows and whenever it changes.
        return Semantique::regionVivante(
            {}, boite({.remplissage = Marges{12, 10, 12, 10},
                       .decoration = d,
                       .marge = Marges{16, 12, 16, 0},
                       .enfant = rangee({cree<Icone>(horlogeFausse ? cadran : wifiBarre, 16, std::nullopt, Couleurs::rouge),
                                         cree<BoiteTaillee>(10.0, std::nullopt),
                                         cree<Etendu>(cree<Texte>(std::move(riche)))},
                                        0, AlignementTransversal::centre)}));
    });
}
