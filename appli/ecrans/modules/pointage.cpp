/*
 * Shows the time clock: the team's rows from the "/equipe/pointages" reading, sorted so the
 * signed-in member comes first, then those present or on break, then the rest. Tapping a row opens
 * a nested dialog. There the member types a four-digit code and picks one of the actions their
 * current state allows. The action is sent as a "pointage.enregistrer" operation, with the code as
 * the member's own pin or as pinPointe for a colleague. The outcome is announced and the reading
 * reloaded, and the nested dialog closes on success or clears the code for another try. One
 * Occupation, made around the list, serves every row's tap.
 */
#include "ecrans/modules/pointage.h"

#include "ecrans/commun/occupation.h"
#include "ecrans/modules/affichage.h"
#include "etat/annonces.h"
#include "etat/appli_notifier.h"
#include "etat/equipe.h"
#include "etat/lectures.h"
#include "noyau/erreur_api.h"
#include "noyau/format.h"
#include "noyau/lecture.h"
#include "noyau/libelles.h"
#include "noyau/messages_refus.h"
#include "noyau/operations.h"
#include "noyau/uuid.h"
#include "theme/jetons.h"
#include "ui/boite.h"
#include "ui/bouton.h"
#include "ui/champs.h"
#include "ui/dialogue.h"
#include "ui/texte.h"

#include "moteur/elements/disposition.h"
#include "moteur/elements/flex.h"
#include "moteur/elements/semantique.h"
#include "moteur/execution/lancer.h"
#include "moteur/gestes/detecteur.h"
#include "moteur/navigation/portee_etat.h"
#include "moteur/saisie/controleur.h"

#include <algorithm>
#include <ctime>

using namespace moteur;

namespace {

// Reading path of the day's rows. The list reads it, and it is reloaded after each server answer
// so states and badges refresh.
constexpr const char* cheminPointages = "/equipe/pointages";

// Pairs the operation type sent to the server with the button label and the start of the success
// announcement.
struct Action {
    const char* type;
    const char* bouton;
    const char* succes;
};
constexpr Action arrivee{"arrivee", "J’arrive", "Arrivée pointée"};
constexpr Action pause{"pause", "Je pars en pause", "Pause pointée"};
constexpr Action retour{"retour", "Je reviens de pause", "Retour pointé"};
constexpr Action depart{"depart", "Je m’en vais", "Départ pointé"};

// Offers only the actions that follow from the row's state. Present gives break or leave, on break
// gives return or leave, and any other state, empty or unknown included, gives arrival only. The
// first action returned is drawn as the main button.
std::vector<Action> actionsPour(const std::string& etat) {
    if (etat == "present") return {pause, depart};
    if (etat == "en_pause") return {retour, depart};
    return {arrivee};
}

// Minutes of lateness when the row gives a readable whole number.
std::optional<int64_t> retardDe(const Json& o) {
    return lecture::entier(o, "retard_min");
}

// Current time as HH:MM for the success message. The instant is shifted by format::heureBenin and
// then broken down with gmtime_r, so the machine's own time zone plays no part. The 8-byte buffer
// holds the five characters and the terminator.
std::string maintenantHHMM() {
    const std::time_t t = std::chrono::system_clock::to_time_t(format::heureBenin(format::horloge()));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char tampon[8];
    std::strftime(tampon, sizeof tampon, "%H:%M", &tm);
    return tampon;
}

// The job title, else the role's label (a role outside the table shows as it comes).
std::string posteDe(const Json& membre) {
    const std::string poste = lecture::texte(membre, "poste");
    if (!poste.empty()) return poste;
    return libelleRole(lecture::texte(membre, "role"));
}

// Sort key for the list: 0 for the signed-in member's own row, 1 for someone present or on break,
// 2 for everyone else. With no signed-in member (`moi` empty), no row takes rank 0, so an empty id
// in the data can't match.
int rangDe(const Json& ligne, const std::string& moi) {
    if (!moi.empty() && lecture::texte(lecture::objet(ligne, "membre"), "id") == moi) return 0;
    const std::string etat = lecture::texte(ligne, "etat");
    return etat == "present" || etat == "en_pause" ? 1 : 2;
}

PtrElement badgeDe(const Json& ligne) {
    const std::string etat = lecture::texte(ligne, "etat");
    // Lateness wins over the state badge. When the minutes are missing or unreadable, the badge
    // just says "Retard".
    if (lecture::vrai(ligne, "en_retard")) {
        const auto minutes = retardDe(ligne);
        return cree<Badge>(minutes ? "Retard " + std::to_string(*minutes) + " min" : std::string("Retard"),
                           CouleurBadge::rouge);
    }
    if (etat == "present") return cree<Badge>("Présent", CouleurBadge::vert);
    if (etat == "en_pause") return cree<Badge>("En pause", CouleurBadge::jaune);
    if (etat == "parti") return cree<Badge>("Parti", CouleurBadge::gris);
    // A forgotten departure is checked only after the known states, so a row in state parti never
    // shows it. With none of these, the row has no badge.
    if (lecture::vrai(ligne, "depart_manquant")) return cree<Badge>("Départ oublié", CouleurBadge::rouge);
    return nullptr;
}

// The dialog where a member types their own code and clocks.
class Pointer : public ElementAvecEtat {
public:
    // Keeps the row it was opened for; the state reads the member and the current clocking state
    // from it.
    explicit Pointer(Json ligne) : ligne(std::move(ligne)) {}
    std::unique_ptr<State> creerEtat() const override;
    Json ligne;
};

class EtatPointer : public StateDe<Pointer> {
public:
    void initialiser() override {
        // Rebuilds on each keystroke so the buttons take taps as soon as four digits are in. The
        // guard stops the rebuild once the state is gone.
        m_ecoute = m_code.ecouter([g = garde(), this] {
            if (g) modifier();
        });
    }
    // Removes the listener added in initialiser, using the handle it returned.
    void liberer() override { m_code.nePlusEcouter(m_ecoute); }

    PtrElement construire(Contexte&) override {
        const Json& ligne = element().ligne;
        const std::string nom = lecture::texte(lecture::objet(ligne, "membre"), "nom_affiche");
        Enfants enfants;
        enfants.push_back(cree<Champ>(ChampsChamp{.libelle = "Code de " + nom,
                                                  .controleur = &m_code,
                                                  .aide = "Son code à 4 chiffres, tapé par " + nom + ".",
                                                  .clavier = TypeClavier::nombre,
                                                  .longueurMax = 4,
                                                  .masque = true,
                                                  .autofocus = true,
                                                  .chiffres = true},
                                      Cle("code-pointage")));
        // Buttons take a tap only when exactly four characters are typed and no send is running;
        // otherwise they are drawn without onTap.
        const bool pret = m_code.texte().size() == 4 && !m_envoi;
        bool premier = true;
        for (const Action& a : actionsPour(lecture::texte(ligne, "etat"))) {
            std::function<void()> onTap;
            if (pret)
                onTap = [g = garde(), this, a] {
                    if (g) lancer(pointer(a));
                };
            // Each button is keyed by its action type, so it keeps its identity across rebuilds.
            enfants.push_back(cree<Bouton>(ChampsBouton{.libelle = a.bouton,
                                                        .variante = premier ? Variante::principal : Variante::secondaire,
                                                        .taille = TailleBouton::grand,
                                                        .pleineLargeur = true,
                                                        .onTap = std::move(onTap)},
                                           Cle(std::string("pointer:") + a.type)));
            premier = false;
        }
        return colonne(std::move(enfants), 8, AlignementTransversal::etirer);
    }

private:
    ControleurTexte m_code;
    int m_ecoute = -1;
    bool m_envoi = false;
    // This clocking, named once per opening: a second try after a refusal is the same clocking.
    const std::string m_pointage = uuid7();
    // Also fixed for the life of this state and passed as options.action on every try.
    const std::string m_action = Operations::nouvelleAction();

    // Sends one clocking for the row's member. Everything taken from the context, the state and
    // the team is read before the await, because the dialog can close meanwhile. After the await,
    // the guard `g` decides whether the state may still be touched.
    QCoro::Task<> pointer(Action action) {
        const Annonces annonces = annoncesDe(contexte());
        Contexte& ctx = contexte();
        Conteneur& conteneur = PorteeEtat::de(ctx);
        const Pret* pret = pretDe(conteneur.lire(appliProvider));
        // Returns quietly when the app isn't ready or a send is already running, so a second tap
        // can't send twice.
        if (!pret || m_envoi) co_return;
        EquipeNotifier& equipe = conteneur.notifier(equipe::equipeProvider);
        const GardeNotifier gardeEquipe = equipe.garde();
        const Garde g = garde();
        const Json membre = lecture::objet(element().ligne, "membre");
        const std::string id = lecture::texte(membre, "id");
        const std::string nom = lecture::texte(membre, "nom_affiche");
        const std::optional<std::string> moi =
            equipe.etat().membre ? std::optional<std::string>(equipe.etat().membre->id()) : std::nullopt;
        // Clocking oneself sends the code as `pin`. Clocking a colleague sends it as `pinPointe`
        // and names the colleague in `membre`.
        const bool soiMeme = moi && *moi == id;
        const std::string code = m_code.texte();
        modifier([&] { m_envoi = true; });

        Identite identite{pret->configuration.idEtablissement(), pret->appareil.id(), moi};
        Json donnees{{"pointage", m_pointage}, {"type", action.type}};
        if (!soiMeme) donnees["membre"] = id;
        OptionsExecution options;
        (soiMeme ? options.pin : options.pinPointe) = code;
        options.action = m_action;
        const std::shared_ptr<Operations> operations = pret->operations;
        bool ferme = false;
        try {
            auto tache = operations->executer(std::move(identite), std::string("pointage.enregistrer"),
                                              std::move(donnees), std::move(options));
            const Resultat r = co_await std::move(tache);
            // When recorded, announces the action, the member and the current time. If the
            // clocking the server returns is late with readable minutes, the lateness is added. A
            // result of a_verifier is announced as a warning instead of a success.
            if (r.enregistre()) {
                std::string texte = std::string(action.succes) + " pour " + nom + " à " + maintenantHHMM() + ".";
                const Json& pointage = r.etat ? lecture::objet(*r.etat, "pointage") : lecture::objet(Json());
                if (lecture::vrai(pointage, "en_retard"))
                    if (const auto minutes = retardDe(pointage))
                        texte += " Retard de " + std::to_string(*minutes) + " min.";
                if (r.resultat == IssueOperation::a_verifier)
                    annonces.attention(texte + " Le patron verra ce point « à vérifier ».");
                else
                    annonces.succes(texte);
                ferme = true;
            } else if (r.code == "etat_invalide" && r.message && !r.message->empty()) {
                annonces.erreur(*r.message);
            } else {
                annonces.erreur(messages::messageRefus(r.code, r.message));
            }
            // Runs after any server answer, recorded or refused, but not when an exception was
            // caught.
            relireLecture(conteneur, cheminPointages);
        } catch (const HorsLigne& e) {
            if (e.echec())
                annonces.erreur(e.texte());
            else
                annonces.attention(e.texte());
        } catch (const ErreurApi& e) {
            annonces.erreur(messages::messageRefus(e.code, e.message));
        } catch (...) {
            annonces.erreur(texteErreur(std::current_exception()));
        }
        // Reports activity to the team notifier whatever the outcome, as long as that notifier
        // still exists.
        if (gardeEquipe) equipe.activite();
        if (!g) co_return;
        // Success closes the dialog with true. Any other outcome keeps it open, clears the code
        // and lets the buttons take taps again.
        if (ferme) {
            fermerDialogue(contexte(), true);
            co_return;
        }
        m_code.definirTexte("");
        modifier([&] { m_envoi = false; });
    }
};

std::unique_ptr<State> Pointer::creerEtat() const {
    return std::make_unique<EtatPointer>();
}

// One member's row: the whole card opens the clocking dialog.
PtrElement ligneMembre(const Json& ligne, std::function<void()> onTap) {
    const Json& membre = lecture::objet(ligne, "membre");
    const std::string poste = posteDe(membre);
    // The card shows the name in bold, then the job and the clocking state in grey, or just the
    // state when there is no job. The badge goes at the end when badgeDe gives one. The same onTap
    // serves the gesture detector and the button semantics.
    Enfants haut{cree<Etendu>(colonne({modules::gras(lecture::texte(membre, "nom_affiche")),
                                       modules::gris(poste.empty() ? etatPointage(ligne)
                                                                   : poste + " · " + etatPointage(ligne))},
                                      2, AlignementTransversal::debut))};
    if (auto badge = badgeDe(ligne)) haut.push_back(std::move(badge));
    auto corps = boite({.contraintes = Contraintes{.minHauteur = 60 - 24},
                        .enfant = rangee(std::move(haut), 8)});
    auto bouton = std::make_shared<DetecteurGestes>(modules::carte(std::move(corps)));
    bouton->comportement = Comportement::opaque;
    bouton->surTape = onTap;
    return Semantique::bouton({}, std::move(bouton), std::move(onTap));
}

// Opens the nested dialog titled with the member's name and described by their clocking state; the
// lambda holds its own copy of the row.
QCoro::Task<> ouvrirPointer(Contexte& ctx, Json ligne) {
    const std::string nom = lecture::texte(lecture::objet(ligne, "membre"), "nom_affiche");
    const std::string description = etatPointage(ligne);
    auto tache = ouvrirDialogue<bool>(
        ctx, [ligne](Contexte&) { return cree<Pointer>(ligne); }, nom, OptionsDialogue{.description = description});
    co_await std::move(tache);
}

// Builds the list from the team state and the pointages reading. It shows the reading's wait text
// while there is no list, a hint when the list is empty, and otherwise the sorted rows.
PtrElement listePointages(Contexte& ctx, Surveillant& s, Occupation& occupation) {
    const EtatEquipe& equipe = s.surveiller(equipe::equipeProvider);
    const std::string moi = equipe.membre ? equipe.membre->id() : std::string();
    const modules::ListeLue lue = modules::lireListe(s, cheminPointages);
    if (!lue.liste) return modules::gris(lue.attente);
    if (lue.liste->empty())
        return modules::gris("Personne n’a encore de code. Le patron ajoute l’équipe dans son espace.");
    std::vector<Json> lignes = *lue.liste;
    // stable_sort keeps the reading's order within each rank. For example, ranks 2, 1, 0, 1 come
    // out as the rank-0 row, then the two rank-1 rows in their order, then the rank-2 row.
    std::stable_sort(lignes.begin(), lignes.end(),
                     [&](const Json& a, const Json& b) { return rangDe(a, moi) < rangDe(b, moi); });
    Enfants enfants;
    for (const Json& ligne : lignes) {
        const std::string id = lecture::texte(lecture::objet(ligne, "membre"), "id");
        // Each row gets its own consumer keyed by the member id, so a row keeps its identity when
        // the sort moves it. Its tap goes through the shared Occupation.
        enfants.push_back(cree<Consommateur>(
            [ligne, &occupation, &ctx](Contexte&, Surveillant&) {
                return ligneMembre(ligne, occupation.sur([&ctx, ligne] { return ouvrirPointer(ctx, ligne); }));
            },
            Cle("pointage:" + id)));
    }
    return colonne(std::move(enfants), 8, AlignementTransversal::etirer);
}

} // namespace


// Opens the top dialog. AvecOccupation makes the Occupation that every row's tap uses, and the
// inner consumer rebuilds the list when its readings change.
QCoro::Task<> ouvrirPointage(Contexte& ctx) {
    auto tache = ouvrirDialogue<bool>(
        ctx,
        [](Contexte&) {
            return cree<AvecOccupation>([](Contexte&, Occupation& occupation) {
                return cree<Consommateur>([&occupation](Contexte& ctx, Surveillant& s) {
                    return listePointages(ctx, s, occupation);
                });
            });
        },
        "Pointage",
        OptionsDialogue{.description = "Touchez votre nom, puis tapez votre code : arrivée, pause, retour ou départ."});
    co_await std::move(tache);
}
