/*
 * Holds the small routines and pieces shared by the offer pages: reading typed times, numbers and
 * codes, labels for discounts, days and dates, and a few button and text builders. Choix keeps no
 * state and reports each tap through onChange, leaving the selection to the caller, which rebuilds
 * it with the new one. Validite's state opens one date picker per field and hands the picked day
 * back through onDu or onAu.
 */
#include "patron/offres/page_offres.h"

#include "noyau/horaires.h"
#include "noyau/lecture.h"
#include "patron/kit/jours.h"
#include "patron/offres/pieces_offres.h"
#include "ui/bouton.h"
#include "ui/occupation.h"
#include "ui/rangees.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"

#include <QRegularExpression>

using namespace moteur;

namespace offres {

Json jourOuNul(const std::string& iso) {
    // An empty text becomes JSON null, any other text a JSON string.
    return iso.empty() ? Json() : Json(iso);
}

// A left-aligned 44-px secondary button; a null onTap is passed on as is.
PtrElement secondaire(const std::string& libelle, std::function<void()> onTap, Cle cle) {
    return cree<Aligner>(Alignement::centreGauche(),
                         cree<Bouton>(ChampsBouton{.libelle = libelle,
                                                   .variante = Variante::secondaire,
                                                   .hauteur = 44,
                                                   .tailleTexte = jetons::tBouton,
                                                   .onTap = std::move(onTap)},
                                      std::move(cle)));
}

PtrElement enTete(PtrElement nom, PtrElement badge) {
    // The name takes the free width and the badge keeps its own, 8 px apart and centred on one
    // line.
    return rangee({cree<Etendu>(std::move(nom)), espace(8, 0), std::move(badge)}, 0, AlignementTransversal::centre);
}

// ---- Small routines ----------------------------------------------------------------------------

std::optional<std::string> heureIso(std::string_view texte) {
    // lireHeure gives hour and minute; both are zero-padded to two digits, so (7, 5) gives
    // "07:05".
    const auto h = lireHeure(texte);
    if (!h) return std::nullopt;
    const QString t = QString("%1:%2").arg(h->first, 2, 10, QChar('0')).arg(h->second, 2, 10, QChar('0'));
    return t.toStdString();
}

std::string reduction(const std::string& type, std::int64_t valeur) {
    if (type == "pourcentage") return "\u2212" + std::to_string(valeur) + " %";
    if (type == "prix") return "prix fixe " + format::montant(valeur);
    return "\u2212" + format::montant(valeur);
}

std::string joursOffre(const Json& jours) {
    static const char* const kJours[] = {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."};
    // The set drops repeats and sorts: [4, 0, 4, 9] keeps {0, 4} and gives "lun., ven.". A
    // non-array or empty list gives "".
    std::set<std::int64_t> vus;
    if (jours.is_array())
        for (const Json& j : jours)
            if (const auto n = lecture::entier(j); n && *n >= 0 && *n <= 6) vus.insert(*n);
    // A set can hold 7 values only when every day from 0 to 6 is present.
    if (vus.size() == 7) return "tous les jours";
    std::string t;
    for (const std::int64_t n : vus)
        t += (t.empty() ? "" : ", ") + std::string(kJours[n]);
    return t;
}

std::string jourEtMois(const std::string& iso) {
    static const char* const kMois[] = {"janv.", "févr.", "mars", "avr.",  "mai",  "juin",
                                        "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
    // An unreadable text gives "" with no exception.
    const auto jour = jours::lire(iso);
    if (!jour) return {};
    // Months are 1 to 12, hence the -1 for the table: "2025-03-05" gives "5 mars".
    return std::to_string(static_cast<unsigned>(jour->day())) + " " + kMois[static_cast<unsigned>(jour->month()) - 1];
}

std::optional<std::string> codePromo(std::string_view texte) {
    // The input is trimmed and upper-cased before the full-match test: "bienvenue " gives
    // "BIENVENUE", while "ab" (too short) or "a-b1" (a dash) gives nothing.
    const std::string code = QString::fromStdString(format::rogne(texte)).toUpper().toStdString();
    static const QRegularExpression motif(QStringLiteral("^[A-Z0-9]{3,20}$"));
    if (!motif.match(QString::fromStdString(code)).hasMatch()) return std::nullopt;
    return code;
}

std::optional<std::int64_t> nombre(std::string_view texte) {
    const std::string t = format::rogne(texte);
    // Capping at 18 digits keeps stoll within int64, since 999…9 with 18 nines is below its limit.
    // Signs, spaces inside and decimal points are refused.
    if (t.empty() || t.size() > 18 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(t);
}

// Toggling the same key twice leaves the vector as it was; new keys go at the end.
void basculer(std::vector<std::string>& ensemble, const std::string& cle) {
    const auto it = std::find(ensemble.begin(), ensemble.end(), cle);
    if (it == ensemble.end())
        ensemble.push_back(cle);
    else
        ensemble.erase(it);
}

PtrElement titreChamp(const std::string& t) {
    return cree<Rembourrage>(Marges{0, 0, 0, 6}, patron::texteGras(t, jetons::t(14)));
}

PtrElement principal(const std::string& libelle, std::function<void()> onTap, Cle cle) {
    return cree<Bouton>(ChampsBouton{.libelle = libelle,
                                     .hauteur = 48,
                                     .tailleTexte = jetons::tBouton,
                                     .pleineLargeur = true,
                                     .onTap = std::move(onTap)},
                        std::move(cle));
}

PtrElement gris(const std::string& t, double taille) {
    return patron::texteAttenue(t, jetons::t(taille));
}

PtrElement Choix::construire(Contexte&) const {
    Enfants boutons;
    for (const auto& [cle, libelle] : options) {
        // A button is blue if it matches the single choice or appears among the multiple choices,
        // so either mode works through the same piece.
        const bool bleu = (choisi && *choisi == cle) || std::find(choisis.begin(), choisis.end(), cle) != choisis.end();
        boutons.push_back(cree<Bouton>(ChampsBouton{.libelle = libelle,
                                                    .variante = bleu ? Variante::bleu : Variante::secondaire,
                                                    .hauteur = 44,
                                                    .tailleTexte = jetons::tBouton,
                                                    .onTap = onChange ? std::function<void()>([f = onChange, cle = cle] { f(cle); })
                                                                      : nullptr},
                                       Cle(prefixe + cle)));
    }
    return cree<RangeeRepliee>(8, std::move(boutons));
}

// ---- Validity dates --------------------------------------------------------------------------------

namespace {

// Draws the two optional date fields and picks a date for each.
class EtatValidite : public StateDe<Validite> {
public:
    PtrElement construire(Contexte&) override {
        const Validite& v = element();
        auto champ = [this](const std::string& libelle, const std::string& valeur, bool debut) {
            // Both fields go through the same m_occupation for their picker.
            return cree<patron::ChampDate>(libelle, valeur,
                                           m_occupation.sur([this, debut]() -> QCoro::Task<> { return choisir(debut); }),
                                           true, Cle(debut ? "valide-du" : "valide-au"));
        };
        Enfants lignes{cree<Grille>(2, 12,
                                    Enfants{champ("À partir du (facultatif)", v.du, true),
                                            champ("Jusqu’au (facultatif)", v.au, false)})};
        // The clear link appears once either date is set. It sends "" to both callbacks, which
        // returns the form to "valable tout le temps".
        if (!v.du.empty() || !v.au.empty())
            lignes.push_back(cree<Aligner>(Alignement::centreGauche(),
                                           cree<patron::BoutonLien>(patron::ChampsBoutonLien{
                                                                        .libelle = "Enlever les dates",
                                                                        .onTap =
                                                                            [du = v.onDu, au = v.onAu] {
                                                                                du({});
                                                                                au({});
                                                                            }},
                                                                    Cle("enlever-dates"))));
        else
            lignes.push_back(gris("Sans date : valable tout le temps.", 13));
        return pile(std::move(lignes), 8);
    }

private:
    QCoro::Task<> choisir(bool debut) {
        const Garde g = garde();
        const Validite& v = element();
        // The picker opens on the current value of the tapped field.
        std::string valeur = debut ? v.du : v.au;
        std::string titre = debut ? "À partir de quel jour ?" : "Jusqu’à quel jour ?";
        const std::optional<std::string> jour =
            co_await patron::choisirDate(contexte(), std::move(valeur), std::nullopt, std::move(titre));
        // Nothing is stored if this state is gone or the picker was dismissed.
        if (!g || !jour) co_return;
        // element() is read again after the wait because the parent may have rebuilt this piece,
        // with new callbacks, while the picker was open.
        const Validite& maintenant = element();
        if (debut)
            maintenant.onDu(*jour);
        else
            maintenant.onAu(*jour);
    }

    Occupation m_occupation{*this};
};

} // namespace

std::unique_ptr<State> Validite::creerEtat() const {
    return std::make_unique<EtatValidite>();
}

} // namespace offres
