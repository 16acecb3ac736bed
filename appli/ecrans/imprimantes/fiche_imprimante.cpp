/*
 * Edits one printer of this device and saves or removes it through the printer list. EtatFiche
 * holds the whole form: two text controllers for name and address, the connection, paper width,
 * uses and options, and rebuilds on each change so that the save button follows valide(). For a
 * network printer the address is typed; for the other connections a search fills the same address
 * controller from the chosen device. Saving and removing share one Occupation, so only one of them
 * runs at a time, and success closes the dialog with true.
 */
#include "ecrans/imprimantes/fiche_imprimante.h"

#include "ecrans/commun/occupation.h"

#include "etat/annonces.h"
#include "etat/impression.h"
#include "etat/imprimantes.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/grille_choix.h"
#include "ui/texte.h"

#include <algorithm>

using namespace moteur;
using impression::AppareilImprimante;
using impression::Imprimante;
using impression::Liaison;
using impression::Usage;

// Gives the label shown in the connection grid and in the list's summary line; a value outside the
// four cases gives an empty label.
std::string libelleLiaison(Liaison liaison) {
    switch (liaison) {
    case Liaison::reseau:
        return "Wi-Fi ou câble réseau";
    case Liaison::bluetooth:
        return "Bluetooth";
    case Liaison::usb:
        return "Câble USB";
    case Liaison::windows:
        return "Imprimante de ce PC";
    }
    return "";
}

std::string libelleUsage(Usage usage) {
    switch (usage) {
    case Usage::cuisine:
        return "Cuisine";
    case Usage::bar:
        return "Bar";
    case Usage::caisse:
        return "Caisse";
    }
    return "";
}

namespace {

// Trims spaces, tabs, CR and LF at both ends, e.g. "  Bar \n" gives "Bar"; an empty or all-blank
// text gives "".
std::string sansEspaces(const std::string& texte) {
    const auto debut = texte.find_first_not_of(" \t\r\n");
    if (debut == std::string::npos) return "";
    const auto fin = texte.find_last_not_of(" \t\r\n");
    return texte.substr(debut, fin - debut + 1);
}

// The first `n` characters of a UTF-8 text.
std::string premiers(const std::string& texte, int n) {
    // Counts UTF-16 units of the QString, not bytes.
    const QString q = QString::fromStdString(texte);
    if (q.size() <= n) return texte;
    int fin = n;
    // Steps back one unit when the cut would split a surrogate pair, e.g. with n = 30 and a high
    // surrogate at index 29, only 29 units are kept.
    if (fin > 0 && q.at(fin - 1).isHighSurrogate()) --fin;
    return q.left(fin).toStdString();
}

// Shown when a save or removal fails and the printer list itself holds no data.
const char* const messageListeIllisible =
    "La liste des imprimantes de cet appareil n’a pas pu être lue : rien n’a été changé.";

// The network connection has no help here, and the empty text makes choixAppareil skip the help
// line.
std::string aideBranchement(Liaison liaison) {
    switch (liaison) {
    case Liaison::bluetooth:
        return "Allumez l’imprimante et associez-la d’abord dans les réglages Bluetooth de l’appareil "
               "(code 0000 ou 1234 le plus souvent).";
    case Liaison::usb:
        return "Branchez l’imprimante sur l’appareil, avec son câble et un adaptateur si la prise est "
               "différente.";
    case Liaison::windows:
        return "L’imprimante doit déjà être installée dans Windows, par câble USB, Bluetooth ou réseau.";
    case Liaison::reseau:
        break;
    }
    return "";
}

// A bold 14 title used by the form's headings and check rows.
PtrElement gras(std::string texte) {
    return ::texte(std::move(texte), {.style = jetons::texte(jetons::t14, {.graisse = 700})});
}

// Defaults of the fields below are those of a new printer; initialiser overwrites them from an
// existing one.
class EtatFiche : public StateDe<FicheImprimante> {
public:
    void initialiser() override {
        const auto& i = element().imprimante;
        // Both controllers start from the edited printer, or empty for a new one.
        m_nom = std::make_unique<ControleurTexte>(i ? i->nom : std::string());
        m_adresse = std::make_unique<ControleurTexte>(i ? i->adresse : std::string());
        // Each keystroke calls modifier(), so the form rebuilds and the save button is enabled or
        // disabled again from valide().
        m_ecouteNom = m_nom->ecouter([this] { modifier(); });
        m_ecouteAdresse = m_adresse->ecouter([this] { modifier(); });
        if (i) {
            m_liaison = i->liaison;
            m_colonnes = i->colonnes;
            m_usages = i->usages;
            m_automatique = i->automatique;
            m_sansAccents = i->sansAccents;
            m_tiroir = i->tiroir;
        }
    }

    // Removes the two listeners by the ids ecouter returned, so their captured `this` is not
    // called once the state is gone.
    void liberer() override {
        m_nom->nePlusEcouter(m_ecouteNom);
        m_adresse->nePlusEcouter(m_ecouteAdresse);
    }

    PtrElement construire(Contexte& ctx) override {
        Conteneur& conteneur = PorteeEtat::de(ctx);
        Enfants enfants;
        const std::vector<Liaison> liaisons = conteneur.lire(liaisonsProvider);
        // With one connection or none on offer the grid is hidden and m_liaison keeps its current
        // value.
        if (liaisons.size() > 1) {
            std::vector<std::pair<Liaison, std::string>> choix;
            for (Liaison l : liaisons)
                choix.emplace_back(l, libelleLiaison(l));
            enfants.push_back(gras("Comment est-elle branchée ?"));
            enfants.push_back(cree<GrilleChoix<Liaison>>(
                std::move(choix), m_liaison, [this](const Liaison& l) { changerLiaison(l); }, 52,
                liaisons.size() < 3 ? 2 : 1, "Comment est-elle branchée ?"));
        }
        // The 30-character limit matches the cut premiers applies to a found device's name.
        enfants.push_back(cree<Champ>(
            ChampsChamp{
                .libelle = "Nom", .controleur = m_nom.get(), .indication = "Ex. Cuisine", .longueurMax = 30},
            Cle("nom")));
        // Only a network printer has a typed address; the other connections fill m_adresse through
        // the device search.
        if (m_liaison == Liaison::reseau) {
            enfants.push_back(cree<Champ>(
                ChampsChamp{
                    .libelle = "Adresse de l’imprimante",
                    .controleur = m_adresse.get(),
                    .indication = "192.168.1.50",
                    .aide = "Quatre nombres séparés par des points. Elle est écrite sur le ticket que "
                            "l’imprimante sort quand on l’allume en tenant son bouton d’avance du papier.",
                    .clavier = TypeClavier::nombre,
                    .longueurMax = 15},
                Cle("adresse")));
        } else {
            enfants.push_back(choixAppareil());
        }
        // 48 columns mean 80 mm paper and 32 mean 58 mm; the summary line of the list maps any
        // value under 48 to 58 mm.
        enfants.push_back(cree<GrilleChoix<int>>(
            std::vector<std::pair<int, std::string>>{{48, "Papier 80 mm"}, {32, "Papier 58 mm"}}, m_colonnes,
            [this](const int& c) { modifier([&] { m_colonnes = c; }); }, 52, 2, "Largeur du papier"));
        enfants.push_back(gras("Elle imprime"));
        enfants.push_back(caseUsage("Les commandes de la cuisine", Usage::cuisine));
        enfants.push_back(caseUsage("Les commandes du bar", Usage::bar));
        enfants.push_back(caseUsage("Les additions et les clôtures de caisse", Usage::caisse));
        // The automatic-print box shows only for kitchen or bar use; its value is kept when hidden
        // and is saved as it stands.
        if (sert(Usage::cuisine) || sert(Usage::bar))
            enfants.push_back(case_(
                "Sortir les commandes toutes seules", m_automatique,
                [this] { m_automatique = !m_automatique; },
                "Dès qu’une commande arrive, tant que cet appareil est allumé avec l’appli ouverte. À cocher "
                "sur "
                "un seul appareil du lieu, sinon le ticket sort deux fois."));
        // The cash-drawer box shows only for cash use; imprimanteDuFormulaire drops the drawer
        // when that use is unticked.
        if (sert(Usage::caisse))
            enfants.push_back(case_(
                "Un tiroir-caisse y est branché", m_tiroir, [this] { m_tiroir = !m_tiroir; },
                "Il s’ouvre seul quand des espèces entrent ou sortent : encaissement, "
                "remboursement d’ardoise, sortie de caisse, ouverture et clôture de la caisse."));
        enfants.push_back(case_(
            "Sans accents", m_sansAccents, [this] { m_sansAccents = !m_sansAccents; },
            "À cocher si les lettres accentuées sortent mal sur le ticket d’essai."));
        std::function<void()> enregistrer;
        // The tap action stays empty while the form is not valid or a save or removal is running.
        if (valide() && !m_occupation.active())
            enregistrer = m_occupation.sur([this] { return this->enregistrer(); });
        enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = "Enregistrer",
                                                    .taille = TailleBouton::grand,
                                                    .pleineLargeur = true,
                                                    .onTap = std::move(enregistrer)},
                                       Cle("enregistrer")));
        // Removal is offered only when editing an existing printer, which retirer relies on for
        // its id.
        if (element().imprimante) {
            std::function<void()> retirer;
            // Shares m_occupation with saving, so the two cannot overlap.
            if (!m_occupation.active()) retirer = m_occupation.sur([this] { return this->retirer(); });
            enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = "Retirer cette imprimante",
                                                        .variante = Variante::danger,
                                                        .pleineLargeur = true,
                                                        .onTap = std::move(retirer)},
                                           Cle("retirer")));
        }
        return colonne(std::move(enfants), 14, AlignementTransversal::etirer);
    }

private:
    bool sert(Usage u) const { return std::find(m_usages.begin(), m_usages.end(), u) != m_usages.end(); }

    // Valid only with a name not blank once trimmed, an address the connection accepts, and at
    // least one use.
    bool valide() const {
        return !sansEspaces(m_nom->texte()).empty() &&
               impression::branchementValable(m_liaison, m_adresse->texte()) && !m_usages.empty();
    }

    // Picking the same connection again changes nothing.
    void changerLiaison(Liaison l) {
        if (l == m_liaison) return;
        modifier([&] {
            m_liaison = l;
            // The chosen name and the found devices belong to the former connection, so both are
            // dropped.
            m_choisie.reset();
            m_trouvees.reset();
        });
        // The address is cleared so one found for or typed under the former connection is not
        // saved with the new one.
        m_adresse->vider();
    }

    PtrElement caseUsage(std::string titre, Usage u) {
        // Each tap removes the use if present, otherwise appends it, so m_usages keeps click
        // order; the summary line lists uses in its own fixed order.
        return case_(std::move(titre), sert(u), [this, u] {
            if (sert(u)) {
                std::erase(m_usages, u);
            } else {
                m_usages.push_back(u);
            }
        });
    }

    // A row at least 44 high: the check square, the bold title and its help under it.
    PtrElement case_(std::string titre, bool valeur, std::function<void()> action,
                     std::optional<std::string> aide = {}) {
        Enfants lignes{gras(titre)};
        if (aide)
            lignes.push_back(
                ::texte(*aide, {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue})}));
        auto rangee =
            moteur::rangee(Enfants{cree<CaseCochee>(valeur),
                                   cree<Etendu>(colonne(std::move(lignes), 2, AlignementTransversal::debut))},
                           12, AlignementTransversal::centre);
        // The minimum height of 44 gives a tall enough target, and the title doubles as the
        // element key.
        auto zone = std::make_shared<DetecteurGestes>(
            boite({.contraintes = Contraintes{0, INFINITY, 44, INFINITY}, .enfant = rangee}), Cle(titre));
        // Opaque so that taps on the empty parts of the row still toggle the box.
        zone->comportement = Comportement::opaque;
        // The action runs inside modifier so the row redraws with its new check state.
        zone->surTape = [this, action = std::move(action)] { modifier(action); };
        // One check box named by its title.
        return cree<Semantique>(
            InfosSemantiques{.libelle = titre, .role = RoleSemantique::caseACocher, .coche = valeur},
            std::move(zone));
    }

    // The device-choice block of every connection but the network.
    PtrElement choixAppareil() {
        Enfants enfants{gras("Imprimante")};
        const std::string aide = aideBranchement(m_liaison);
        if (!aide.empty())
            enfants.push_back(
                ::texte(aide, {.style = jetons::texte(jetons::t12, {.couleur = Couleurs::attenue})}));
        // The trimmed address is the chosen device; it drives the "Choisie" box, the button label
        // and which result shows as chosen.
        const std::string adresse = sansEspaces(m_adresse->texte());
        if (!adresse.empty()) {
            DecorationBoite fond;
            fond.couleur = Couleurs::blanc.rgba();
            fond.bordure = Bordure::toutes(Couleurs::bordure.rgba(), 1);
            fond.rayons = Rayons::tous(10);
            enfants.push_back(
                boite({.remplissage = Marges::symetriques(12, 10),
                       .decoration = fond,
                       .enfant = ::texte("Choisie : " + m_choisie.value_or(adresse),
                                         {.style = jetons::texte(jetons::t14, {.graisse = 600})})}));
        }
        std::string libelle = m_recherche.active() ? "Recherche…"
                              : adresse.empty()    ? "Chercher les imprimantes"
                                                   : "En choisir une autre";
        std::function<void()> chercher;
        // No tap action while a search is running, so searches never overlap.
        if (!m_recherche.active()) chercher = m_recherche.sur([this] { return this->chercher(); });
        enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = std::move(libelle),
                                                    .variante = Variante::secondaire,
                                                    .pleineLargeur = true,
                                                    .onTap = std::move(chercher)},
                                       Cle("chercher")));
        // An empty result means a search found nothing; nullopt means no search yet, or the list
        // was hidden after a choice.
        if (m_trouvees && m_trouvees->empty()) {
            enfants.push_back(
                ::texte("Aucune imprimante trouvée. Vérifiez qu’elle est allumée et préparée comme "
                        "indiqué plus haut.",
                        {.style = jetons::texte(jetons::t14, {.couleur = Couleurs::rougeFonce})}));
        } else if (m_trouvees) {
            for (const auto& appareil : *m_trouvees) {
                // The device whose address matches the current one is drawn blue.
                const bool choisi = appareil.adresse == adresse;
                enfants.push_back(cree<Bouton>(
                    ChampsBouton{.libelle = appareil.nom.empty() ? appareil.adresse : appareil.nom,
                                 .variante = choisi ? Variante::bleu : Variante::secondaire,
                                 .pleineLargeur = true,
                                 .aGauche = true,
                                 .onTap = [this, appareil] { choisir(appareil); }}));
            }
        }
        return colonne(std::move(enfants), 8, AlignementTransversal::etirer);
    }

    // Records the name for the "Choisie" box and hides the results.
    void choisir(const AppareilImprimante& appareil) {
        modifier([&] {
            m_choisie = appareil.nom;
            m_trouvees.reset();
        });
        // Setting the address fires the address listener, which rebuilds the form.
        m_adresse->definirTexte(appareil.adresse);
        // The name is filled from the device only when blank, cut to the field's 30-character
        // limit.
        if (sansEspaces(m_nom->texte()).empty()) m_nom->definirTexte(premiers(appareil.nom, 30));
    }

    // Toasts, the guard, the search function and the connection are all taken before the await, so
    // the search goes on with the connection it started with even if the user changes it
    // meanwhile.
    QCoro::Task<> chercher() {
        const Annonces annonces = annoncesDe(contexte());
        auto garde = this->garde();
        ChercheImprimantes recherche = PorteeEtat::de(contexte()).lire(chercheImprimantesProvider);
        const Liaison liaison = m_liaison;
        try {
            auto trouvees = co_await recherche(liaison);
            // Results are stored only if the guard still holds after the await.
            if (garde) modifier([&] { m_trouvees = std::move(trouvees); });
        } catch (const impression::ErreurImpression& e) {
            // A printing error shows its own message; any other failure gets a generic one.
            annonces.erreur(e.message());
        } catch (...) {
            annonces.erreur("Recherche impossible.");
        }
    }

    // Keeps the id of the edited printer so saving replaces it; a new printer gets no id.
    Imprimante imprimanteDuFormulaire() const {
        Imprimante i(element().imprimante ? std::optional<std::string>(element().imprimante->id)
                                          : std::nullopt);
        i.nom = sansEspaces(m_nom->texte());
        i.adresse = sansEspaces(m_adresse->texte());
        i.liaison = m_liaison;
        i.colonnes = m_colonnes;
        i.usages = m_usages;
        i.automatique = m_automatique;
        i.sansAccents = m_sansAccents;
        // The drawer is kept only while the printer also serves the cash register.
        i.tiroir = m_tiroir && sert(Usage::caisse);
        return i;
    }

    // The change is built before the co_await: GCC 12 destroys a lambda temporary of a co_await
    // expression twice.
    QCoro::Task<> enregistrer() {
        // The printer is copied into the lambda from the form's current values.
        std::function<QCoro::Task<>(ImprimantesNotifier&)> changement =
            [imprimante = imprimanteDuFormulaire()](ImprimantesNotifier& n) {
                return n.enregistrer(imprimante);
            };
        co_await changer(std::move(changement));
    }

    // Only reached from the removal button, which exists only when element().imprimante is set.
    QCoro::Task<> retirer() {
        std::function<QCoro::Task<>(ImprimantesNotifier&)> changement =
            [id = element().imprimante->id](ImprimantesNotifier& n) { return n.retirer(id); };
        co_await changer(std::move(changement));
    }

    // Saves or removes, then closes the form; a failure is an error toast and the form stays open.
    QCoro::Task<> changer(std::function<QCoro::Task<>(ImprimantesNotifier&)> changement) {
        // Toasts and the guard are taken before the await, so an error can still be shown after
        // the form is gone.
        const Annonces annonces = annoncesDe(contexte());
        auto garde = this->garde();
        Conteneur& conteneur = PorteeEtat::de(contexte());
        try {
            co_await changement(conteneur.notifier(imprimantesProvider));
        } catch (...) {
            // The list is only ever written whole: a list that could not be read is left as it is.
            if (garde && !conteneur.lire(imprimantesProvider).donnee())
                annonces.erreur(messageListeIllisible);
            else
                annonces.erreur(texteErreur(std::current_exception()));
            co_return;
        }
        // The dialog is closed only if the guard still holds after the await; true tells the
        // opener that a change was made.
        if (!garde) co_return;
        fermerDialogue(contexte(), true);
    }

    std::unique_ptr<ControleurTexte> m_nom, m_adresse;
    // Listener ids returned by ecouter, used by liberer to remove them.
    int m_ecouteNom = 0, m_ecouteAdresse = 0;
    Liaison m_liaison = Liaison::reseau;
    int m_colonnes = 48;
    // A new printer starts with the cash-register use ticked.
    std::vector<Usage> m_usages{Usage::caisse};
    bool m_automatique = true;
    bool m_sansAccents = false;
    bool m_tiroir = false;
    // Devices found by the last search for the current connection.
    std::optional<std::vector<AppareilImprimante>> m_trouvees;
    Occupation m_recherche{*this}; // the search for printers
    // Name of the device picked from the results; nullopt when nothing was picked since the form
    // opened or the connection changed.
    std::optional<std::string> m_choisie;
    Occupation m_occupation{*this}; // saving or removing
};

} // namespace

// Each form element gets a fresh state, which reads its printer in initialiser.
std::unique_ptr<State> FicheImprimante::creerEtat() const {
    return std::make_unique<EtatFiche>();
}
