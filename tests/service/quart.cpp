#include "service/quart.h"

#include "service/appareil_pilote.h"
#include "service/calendrier_pannes.h"
#include "service/lectures_caisse.h"
#include "serveur/certificats.h"
#include "serveur/etablissement.h"
#include "serveur/module.h"
#include "serveur/serveur_factice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

namespace service {
namespace {

using namespace std::chrono_literals;
using essai::Cote;
using essai::Panne;
using essai::Script;
using essai::ServeurFactice;

enum Poste { kCaisse = 0, kPremierTelephone = 1, kTelephones = 4, kCuisine = 5, kBar = 6, kAppareils = 7 };

// The dishes a shift sells (priced by the venue; the amiwo at its price of the moment).
struct PlatVendu {
    const char* id;
    Poste poste;
};
const PlatVendu kPlats[] = {{"p-poulet", kCuisine}, {"p-amiwo", kCuisine}, {"p-biere", kBar}, {"p-bissap", kBar}};
const char* const kTables[] = {"t-1", "t-4", "t-6", "t-7", "t-9", "t-10"};
const char* const kMobileMoney[] = {"mtn_momo", "moov_money", "celtiis_cash"};

// What identifies an action whatever envelope carries it: the id of the thing it makes or changes.
std::string cleDe(const std::string& type, const Json& d) {
    const auto t = [&d](const char* cle) { return essai::lieu::texte(d, cle); };
    if (type == "session.ouvrir") return "session:" + t("session");
    if (type == "commande.envoyer") return "commande:" + t("commande");
    if (type == "ticket.statut") return "ticket:" + t("ticket") + ":" + t("statut");
    if (type == "ligne.servir") return "servir:" + (d.contains("lignes") && !d["lignes"].empty() ? d["lignes"][0].get<std::string>() : "");
    if (type == "ligne.remise") return "remise:" + t("session") + t("commande");
    if (type == "paiement.enregistrer") return "paiement:" + t("paiement");
    if (type == "caisse.depense" || type == "ardoise.rembourser") return "mouvement:" + t("mouvement");
    return type + ":" + t("caisse");
}

struct Action {
    enum Etat { aEnvoyer, enVol, faite, inconnue, refusee };
    std::string cle, type;
    int appareil = 0;
    Json donnees;
    std::string pin, action; // a code-protected action: its code and its form's id
    Etat etat = aEnvoyer;
    std::string enveloppe, issue;
    std::chrono::steady_clock::time_point pasAvant{}, envoyeeLe{};
    // Sent while the network took operations without answering: the earlier actions without code of
    // its device that had been waiting a second already.
    std::vector<std::string> devant;
    // When the device read this send and answered it, on the machine's monotonic clock (ms); -1
    // until it answered.
    int64_t debutAppareil = -1, finAppareil = -1;
    int envois = 0;
    int coupure = -1, numeroCoupure = 0; // the kind and number of the cut it was sent during; -1: none
};

struct Commande {
    enum Etape { ouvrir, envoyer, cuisine, servir, remise, payer, rembourser, finie };
    std::string id, session, table;
    int telephone = kPremierTelephone;
    std::vector<std::pair<std::string, Poste>> lignes; // id, station
    std::string mode;                                   // especes, mobile, parts, plat, ardoise
    int parts = 1, partsPayees = 0;
    bool promo = false;
    Etape etape = ouvrir;
    std::vector<std::string> enCours; // keys of the actions of the current step
    int paiements = 0;
    std::string ardoise;
    std::mt19937 alea; // its own: the same seed makes the same orders whatever the timing
    int hasard(int n) { return std::uniform_int_distribution<int>(0, n - 1)(alea); }
};

struct Sondage {
    bool recu = false;
    int64_t file = -1;
    std::string membre;
    bool verrouille = false, dialogue = false, boitier = false;
    std::chrono::steady_clock::time_point le{};
};

class Quart : public QObject {
public:
    explicit Quart(const OptionsQuart& o) : m_options(o), m_calendrier(o.graine, o.commandes, kAppareils) {}

    BilanQuart jouer() {
        m_chrono.start();
        m_serveur = std::make_unique<ServeurFactice>();
        m_serveur->semerEquipe();
        m_serveur->validerADistance(true);
        m_serveur->poserHorloge([this] { return m_maintenant; });
        // The venue has a relay box: every device goes to it first, the server when it does not answer.
        m_serveur->nommerBoitier();
        for (const auto& [id, nom, pin] : {std::tuple{"m-yao", "Yao", "2456"}, {"m-edem", "Edem", "2567"},
                                           {"m-nadia", "Nadia", "2678"}})
            m_serveur->ajouterMembre({{"id", id}, {"nom_affiche", nom}, {"role", "serveur"}}, pin);
        const QString autorite = QDir(m_options.dossier).filePath("autorite.pem");
        QDir().mkpath(m_options.dossier);
        QFile pem(autorite);
        if (!pem.open(QIODevice::WriteOnly) || pem.write(essai::certificats().autorite.toPem()) < 0)
            throw std::runtime_error("autorité illisible");
        pem.close();

        const std::vector<std::tuple<std::string, std::string, std::string, std::string>> appareils{
            {"caisse", "caisse", "m-awa", "1234"},      {"telephone-1", "telephone", "m-koffi", "2345"},
            {"telephone-2", "telephone", "m-yao", "2456"}, {"telephone-3", "telephone", "m-edem", "2567"},
            {"telephone-4", "telephone", "m-nadia", "2678"}, {"cuisine", "cuisine", "", ""},
            {"bar", "bar", "", ""}};
        int numero = 0;
        for (const auto& [nom, type, membre, pin] : appareils) {
            const std::string code = std::to_string(700001 + numero++);
            m_serveur->ajouterCodeLiaison(code, type);
            AppareilPilote::Reglages r{nom, type, code, membre, pin, QDir(m_options.dossier).filePath(QString::fromStdString(nom))};
            QDir(r.dossier).removeRecursively();
            m_appareils.push_back(std::make_unique<AppareilPilote>(r, m_options.pilote, m_serveur->url(), autorite));
            const int indice = static_cast<int>(m_appareils.size()) - 1;
            m_appareils.back()->surEvenement = [this, indice](const Json& e) {
                if (e.value("evenement", "") == "refus") faute("refus rejoué (" + m_appareils[indice]->reglages().nom + ") : " + e.value("code", "") + " " + e.value("id", ""));
            };
            m_appareils.back()->surErreur = [this, indice](const std::string& ligne) {
                faute(m_appareils[indice]->reglages().nom + " : " + ligne);
            };
            m_appareils.back()->surMort = [this, indice] {
                faute("appareil " + m_appareils[indice]->reglages().nom + " mort de lui-même");
                QTimer::singleShot(500, this, [this, indice] { relancer(indice); });
            };
            m_appareils.back()->lancer();
        }
        m_sondages.resize(kAppareils);
        m_vies.resize(kAppareils);
        ecrireCalendrier();
        m_caisse = "caisse-awa";
        nouvelle(kCaisse, "caisse.ouvrir", {{"caisse", m_caisse}, {"type", "caisse"}, {"membre", "m-awa"}, {"fond", 25000}}, "1234");
        m_ouverture = "caisse.ouvrir:" + m_caisse;

        QTimer pas;
        connect(&pas, &QTimer::timeout, this, [this] { avancer(); });
        pas.start(20);
        QTimer sondage;
        connect(&sondage, &QTimer::timeout, this, [this] { sonder(); });
        sondage.start(700);
        QEventLoop boucle;
        m_fin = [&boucle] { boucle.quit(); };
        boucle.exec();
        pas.stop();
        sondage.stop();
        m_bilan.secondes = m_chrono.elapsed() / 1000;
        for (auto& a : m_appareils)
            a.reset();
        return m_bilan;
    }

private:
    // The schedule of faults, in the devices' folder, and its digest on the output: two runs of one
    // seed show the same digest.
    void ecrireCalendrier() {
        std::vector<std::string> noms;
        for (const auto& a : m_appareils)
            noms.push_back(a->reglages().nom);
        const std::string texte = m_calendrier.texte(noms);
        m_bilan.calendrier = CalendrierPannes::empreinte(texte);
        const QString chemin = QDir(m_options.dossier).filePath(QString("pannes-graine-%1.txt").arg(m_options.graine));
        QFile fichier(chemin);
        if (!fichier.open(QIODevice::WriteOnly | QIODevice::Truncate) || fichier.write(QByteArray::fromStdString(texte)) < 0)
            throw std::runtime_error("calendrier des pannes : " + chemin.toStdString() + " ne s’écrit pas");
        std::cout << "Pannes de la graine " << m_options.graine << " (empreinte " << m_bilan.calendrier
                  << ") : " << chemin.toStdString() << "\n" << std::flush;
    }

    void faute(std::string texte) {
        if (m_bilan.fautes.size() < 40) m_bilan.fautes.push_back(std::move(texte));
        else if (m_bilan.fautes.size() == 40) m_bilan.fautes.push_back("…");
    }
    bool reseauEntier() const { return !m_coupe.has_value(); }

    std::string nouvelle(int appareil, std::string type, Json donnees, std::string pin = {}) {
        Action a;
        a.cle = cleDe(type, donnees);
        a.type = std::move(type);
        a.appareil = appareil;
        a.donnees = std::move(donnees);
        a.pin = std::move(pin);
        if (!a.pin.empty()) a.action = "action-" + std::to_string(++m_formulaires);
        if (m_actions.count(a.cle)) throw std::logic_error("action en double : " + a.cle);
        ++m_bilan.actions;
        m_ordre.push_back(a.cle);
        const std::string cle = a.cle;
        m_actions.emplace(cle, std::move(a));
        return cle;
    }

    void envoyer(Action& a) {
        AppareilPilote& appareil = *m_appareils[a.appareil];
        Json commande{{"faire", "executer"}, {"type", a.type}, {"donnees", a.donnees}};
        if (!a.pin.empty()) {
            commande["pin"] = a.pin;
            commande["action"] = a.action;
        }
        const auto maintenant = std::chrono::steady_clock::now();
        a.devant.clear();
        if (m_coupe == 3)
            for (const auto& [cle, autre] : m_actions)
                if (autre.appareil == a.appareil && autre.etat == Action::enVol && autre.pin.empty() &&
                    autre.envoyeeLe <= maintenant - 1s)
                    a.devant.push_back(cle);
        a.envoyeeLe = maintenant;
        a.debutAppareil = a.finAppareil = -1;
        a.etat = Action::enVol;
        a.coupure = m_coupe.value_or(-1);
        a.numeroCoupure = m_coupe ? m_numeroCoupure : 0;
        if (!a.pin.empty() && a.envois == 0 && m_creees < m_options.commandes * 95 / 100) {
            // The answer of this code-protected action may be lost after the venue applied it, and
            // the register may die before it learns it.
            const CalendrierPannes::ActionACode& sort = m_calendrier.actionACode(++m_actionsACode);
            if (sort.perdue) perdreUneReponse(sort.cote);
            if (sort.tuerCaisseMs >= 0)
                QTimer::singleShot(sort.tuerCaisseMs, this, [this, relance = sort.relanceMs] { m_morts.push_back({kCaisse, relance}); });
        }
        ++a.envois;
        const std::string cle = a.cle;
        appareil.envoyer(commande, [this, cle](const Json& r) { repondu(cle, r); });
    }

    void repondu(const std::string& cle, const Json& r) {
        relever(); // the listener that carried its envelope
        Action& a = m_actions.at(cle);
        const std::string issue = r.value("resultat", "");
        if (a.coupure >= 0) compterPendantCoupure(a, issue, r.value("id", ""));
        a.debutAppareil = r.value("debut_ms", int64_t{-1});
        a.finAppareil = r.value("fin_ms", int64_t{-1});
        // An action that needs no code is kept on the device at once when the network does not
        // answer: the member never waits behind a send already known to hang.
        if (a.pin.empty() && r.value("erreur", "") != "tue" && attenduDerriere(a) > 4s) {
            ++m_bilan.attentesDerriere;
            faute(a.cle + " a attendu " + std::to_string(attenduDerriere(a) / 1ms) + " ms derrière un envoi sans réponse (" + issue + ")");
        }
        if (issue == "acceptee" || issue == "a_verifier" || issue == "en_file" || issue == "transmise") {
            if (r.contains("etat")) lireReponse(a, r["etat"]);
            a.etat = Action::faite;
            m_progres = std::chrono::steady_clock::now();
            a.enveloppe = r.value("id", "");
            a.issue = issue;
            return;
        }
        if (issue == "refusee") {
            ++m_bilan.refusees;
            faute("refusée : " + a.cle + " (" + r.value("code", "") + ")");
            // Refused because the venue has it already, under another envelope: the shift goes on
            // from what the venue holds.
            a.etat = applique(a.cle) ? Action::faite : Action::refusee;
            a.issue = "refusee";
            return;
        }
        const std::string erreur = r.value("erreur", "");
        if (erreur == "tue") {
            a.etat = Action::inconnue;
            return;
        }
        // Offline, not ready yet or a failure of the network: the member taps again a little later,
        // on the same form.
        a.etat = Action::aEnvoyer;
        a.pasAvant = std::chrono::steady_clock::now() + 1500ms;
    }

    // What the register shows after a payment (what is left to pay) and after a closing (its totals).
    void lireReponse(const Action& a, const Json& etat) {
        if (a.type == "paiement.enregistrer" && etat.is_object() && etat.contains("reste_a_payer") &&
            essai::lieu::entier(etat, "reste_a_payer") < 0)
            faute("reste à payer négatif après " + a.cle + " : " + etat.dump());
        if (a.type == "caisse.cloturer" && etat.is_object() && etat.contains("caisse")) {
            const std::string caisse = essai::lieu::texte(a.donnees, "caisse");
            TotauxCaisse attendu = totauxDe(caisse);
            attendu.especesComptees = m_attendu[caisse];
            for (const std::string& e : ecartsCaisse(attendu, etat["caisse"]))
                faute("clôture de " + caisse + " lue par la caisse : " + e);
        }
    }

    // Where an action sent during a cut went: the listener that received its envelope last, or
    // the device's queue.
    void compterPendantCoupure(const Action& a, const std::string& issue, const std::string& enveloppe) {
        BilanQuart::ParCoupure& p = m_bilan.parCoupure[a.coupure];
        const auto cote = m_coteEnveloppe.find(enveloppe);
        if (issue == "en_file") ++p.enFile;
        else if ((issue == "acceptee" || issue == "a_verifier" || issue == "transmise") && cote != m_coteEnveloppe.end())
            ++(cote->second == Cote::Relais ? p.boitier : p.serveur);
        else ++p.autres;
        if (a.coupure == kCoupeServeur && (issue == "en_file" || issue == "acceptee" || issue == "a_verifier" || issue == "transmise"))
            m_coupuresServeur[a.numeroCoupure].push_back(enveloppe);
    }

    // How long the member waited for an action behind an earlier one still waiting on a silent
    // network; zero when nothing was ahead of it. The wait is the device's own, from reading the
    // tap to answering it: this loop, which also runs the venue, may be seconds late to read an
    // answer (its work grows with the shift), and that delay is no wait of the member's. For the
    // same reason an action ahead whose answer the device gave within a second of this one's start
    // was not holding it, even if this loop had not read that answer yet when it sent this one.
    std::chrono::milliseconds attenduDerriere(const Action& a) const {
        const bool mesuree = a.debutAppareil >= 0 && a.finAppareil >= a.debutAppareil;
        const bool retenue = std::any_of(a.devant.begin(), a.devant.end(), [&](const std::string& cle) {
            const Action& autre = m_actions.at(cle);
            return !mesuree || autre.finAppareil < 0 || autre.finAppareil > a.debutAppareil + 1000;
        });
        if (!retenue) return 0ms;
        if (mesuree) return std::chrono::milliseconds(a.finAppareil - a.debutAppareil);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - a.envoyeeLe);
    }

    bool fait(const std::string& cle) const { return m_actions.at(cle).etat == Action::faite; }
    bool applique(const std::string& cle) const { return m_appliquees.count(cle) > 0; }
    bool tousFaits(const std::vector<std::string>& cles) const {
        return std::all_of(cles.begin(), cles.end(), [this](const auto& c) { return fait(c); });
    }
    bool tousAppliques(const std::vector<std::string>& cles) const {
        return std::all_of(cles.begin(), cles.end(), [this](const auto& c) { return applique(c); });
    }
    Json& etat() { return m_serveur->lieu().etat(); }

    // What the venue applied and what it received since the last step.
    void relever() {
        const auto& appliquees = m_serveur->operationsAppliquees();
        for (; m_lues < appliquees.size(); ++m_lues) {
            const Json& e = appliquees[m_lues];
            const std::string cle = cleDe(essai::lieu::texte(e, "type"), e.value("donnees", Json::object()));
            if (++m_appliquees[cle] == 2) {
                ++m_bilan.doublees;
                faute("appliquée deux fois : " + cle);
            }
        }
        for (const auto& requete : m_serveur->requetes()) {
            if (requete.methode != "POST" || requete.cheminSeul() != "/v1/operations") continue;
            const Cote cote = requete.ecoute == "relais" ? Cote::Relais : Cote::Serveur;
            ++(cote == Cote::Relais ? m_bilan.operationsBoitier : m_bilan.operationsServeur);
            const Json corps = requete.json();
            if (m_perteArmee[cote]) {
                m_perteArmee[cote] = false;
                ++m_bilan.reponsesPerdues;
                if (!corps.value("preuves", Json::object()).empty()) ++m_bilan.reponsesPerduesAvecCode;
            }
            for (const Json& e : corps.value("operations", Json::array())) {
                if (!e.is_object()) continue;
                auto& ids = m_enveloppes[cleDe(essai::lieu::texte(e, "type"), e.value("donnees", Json::object()))];
                ids.insert(essai::lieu::texte(e, "id"));
                m_coteEnveloppe[essai::lieu::texte(e, "id")] = cote;
            }
        }
        m_serveur->oublierRequetes();
    }

    void sonder() {
        const auto maintenant = std::chrono::steady_clock::now();
        for (int i = 0; i < kAppareils; ++i) {
            AppareilPilote& a = *m_appareils[i];
            if (const int64_t rss = a.rss(); rss > 0) m_vies[i][a.lancements()].emplace_back(heures(), rss);
            if (!a.pret()) continue;
            a.envoyer({{"faire", "etat"}}, [this, i, maintenant](const Json& r) {
                if (!r.contains("file")) return;
                Sondage& s = m_sondages[i];
                s = {true, r.value("file", int64_t{-1}), r["membre"].is_string() ? r["membre"].get<std::string>() : "",
                     r.value("verrouille", false), r.value("dialogue", false), r.value("boitier", false), maintenant};
            });
        }
    }
    double heures() const { return std::chrono::duration<double, std::ratio<3600>>(m_maintenant - m_debut).count(); }

    // A device is settled when it is ready, the network is whole and its queue was seen empty since.
    bool calme(int appareil) const {
        const Sondage& s = m_sondages[appareil];
        const auto lance = m_depuisLancement.find(appareil);
        return m_appareils[appareil]->pret() && reseauEntier() && s.recu && s.file == 0 && s.le > m_depuisRetablissement &&
               (lance == m_depuisLancement.end() || s.le > lance->second);
    }

    void avancer() {
        relever();
        const auto maintenant = std::chrono::steady_clock::now();
        if (m_options.limiteSecondes > 0 && m_chrono.elapsed() > m_options.limiteSecondes * 1000LL) {
            faute("délai dépassé : " + std::to_string(m_options.limiteSecondes) + " s");
            terminer();
            return;
        }
        if (maintenant - m_progres > 120s) {
            // Nothing recorded for two minutes: say what waits, and stop.
            std::string attente;
            for (const std::string& cle : m_ordre) {
                const Action& a = m_actions.at(cle);
                if (a.etat != Action::faite && a.etat != Action::refusee && attente.size() < 400)
                    attente += " " + cle + "@" + m_appareils[a.appareil]->reglages().nom + "(" + std::to_string(a.etat) + ")";
            }
            for (int i = 0; i < kAppareils; ++i)
                if (!calme(i) && attente.size() < 600)
                    attente += " " + m_appareils[i]->reglages().nom + "(file " + std::to_string(m_sondages[i].file) +
                               (m_appareils[i]->pret() ? "" : ", pas prêt") + ")";
            if (m_finale)
                attente += " ; fin : clôture « " + m_clotureFinale + " », lectures en attente " + std::to_string(m_lecturesFinales) +
                           ", caisse lue « " + m_caisseLue + " »";
            faute("plus rien n’avance depuis deux minutes :" + attente);
            terminer();
            return;
        }
        // Cuts end on time; the faults waiting their turn come.
        if (m_coupe && maintenant >= m_finCoupure) retablir();
        appliquerPannes();

        // Actions to send, and the fate of those a kill left unknown.
        for (const std::string& cle : m_ordre) {
            Action& a = m_actions.at(cle);
            if (a.etat == Action::inconnue) {
                if (!calme(a.appareil)) continue;
                // A code-protected action is tapped again (the member never saw it confirmed); any
                // other one was queued on disk or never recorded: the queue has told.
                if (!a.pin.empty() || !applique(a.cle)) a.etat = Action::aEnvoyer;
                else {
                    a.etat = Action::faite;
                    a.issue = "apres_reprise";
                }
            }
            if (a.etat == Action::aEnvoyer && m_appareils[a.appareil]->pret() && maintenant >= a.pasAvant) envoyer(a);
        }
        if (m_ordre.size() > 4000) {
            std::vector<std::string> restantes;
            for (const std::string& cle : m_ordre)
                if (m_actions.at(cle).etat != Action::faite && m_actions.at(cle).etat != Action::refusee) restantes.push_back(cle);
            m_ordre.swap(restantes);
        }

        releveDeCaisse();
        for (Commande& c : m_commandes)
            avancer(c);
        std::erase_if(m_commandes, [](const Commande& c) { return c.etape == Commande::finie; });

        if (m_creees < m_options.commandes) {
            if (m_commandes.size() < 14 && caisseOuverte()) creer();
        } else if (m_commandes.empty() && !m_finale) {
            m_finale = true;
        }
        if (m_finale) finir();
        if (m_chrono.elapsed() >= m_prochainPoint) {
            m_prochainPoint += 10000;
            std::map<int, int> etats;
            for (const auto& [cle, a] : m_actions)
                ++etats[a.etat];
            std::cerr << "[quart] " << m_chrono.elapsed() / 1000 << " s : commandes " << m_creees << " (" << m_commandes.size()
                      << " en cours), actions à envoyer " << etats[Action::aEnvoyer] << ", en vol " << etats[Action::enVol]
                      << ", faites " << etats[Action::faite] << ", inconnues " << etats[Action::inconnue]
                      << (m_coupe ? ", réseau coupé" : "") << ", relève " << m_releve << "\n";
        }
    }

    bool caisseOuverte() const { return !m_caisse.empty() && fait(m_ouverture); }

    void creer() {
        Commande c;
        const int n = ++m_creees;
        c.id = "c-" + std::to_string(n);
        c.alea.seed(m_options.graine * 100003u + static_cast<uint32_t>(n));
        m_maintenant = m_debut + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                     std::chrono::duration<double, std::ratio<3600>>(m_options.heures * n / m_options.commandes));
        c.telephone = kPremierTelephone + c.hasard(kTelephones);
        std::set<std::string> occupees;
        for (const Commande& autre : m_commandes)
            occupees.insert(autre.table);
        for (const char* t : kTables)
            if (!occupees.count(t) && c.hasard(2) && tableLibre(t)) c.table = t;
        if (!c.table.empty()) c.session = "s-" + std::to_string(n);
        else c.etape = Commande::envoyer; // a counter order
        const int nombre = 1 + c.hasard(3);
        for (int i = 0; i < nombre; ++i)
            c.lignes.emplace_back(c.id + "-l" + std::to_string(i), kPlats[c.hasard(4)].poste);
        const char* const modes[] = {"especes", "especes", "mobile", "parts", "plat", "ardoise"};
        c.mode = modes[c.hasard(6)];
        c.parts = 2 + c.hasard(3);
        c.promo = c.hasard(8) == 0;
        m_commandes.push_back(std::move(c));
        ++m_bilan.commandes;

        // What happens to the venue meanwhile.
        prendrePannes(n);
        if (const auto depense = m_calendrier.auPassage(n).depense; depense && caisseOuverte() && m_releve <= 0)
            nouvelle(kCaisse, "caisse.depense", {{"mouvement", "dep-" + std::to_string(n)}, {"caisse", m_caisse}, {"type", "depense"},
                      {"montant", *depense}, {"motif", "Glace et charbon"}}, pinCaisse());
    }

    bool tableLibre(const std::string& table) {
        for (const Json& s : etat()["sessions"])
            if (essai::lieu::texte(s, "table") == table && essai::lieu::texte(s, "etat") != "fermee") return false;
        return true;
    }

    std::string pinCaisse() const { return m_caisse == "caisse-awa" ? "1234" : "3456"; }

    // What the venue still expects for an order, less what the register recorded and has not yet sent.
    long long reste(const Commande& c) {
        long long r = 0;
        if (!c.session.empty()) r = essai::lieu::resteSession(etat(), c.session);
        else if (const Json* commande = essai::lieu::parId(etat()["commandes"], c.id)) {
            for (const Json& l : (*commande)["lignes"])
                r += essai::lieu::entier(l, "montant") - essai::lieu::entier(l, "remise");
            for (const Json& p : etat()["paiements"])
                if (essai::lieu::texte(p, "commande") == c.id) r -= essai::lieu::entier(p, "montant");
        }
        for (int k = 1; k <= c.paiements; ++k) {
            const std::string cle = "paiement:p-" + c.id + "-" + std::to_string(k);
            if (!applique(cle)) r -= essai::lieu::entier(m_actions.at(cle).donnees, "montant");
        }
        return r;
    }

    void avancer(Commande& c) {
        if (!tousFaits(c.enCours)) return;
        switch (c.etape) {
        case Commande::ouvrir:
            c.enCours = {nouvelle(c.telephone, "session.ouvrir", {{"session", c.session}, {"table", c.table}})};
            c.etape = Commande::envoyer;
            return;
        case Commande::envoyer: {
            Json lignes = Json::array();
            for (const auto& [id, poste] : c.lignes) {
                const auto& plats = poste == kCuisine ? std::vector<const char*>{"p-poulet", "p-amiwo"}
                                                      : std::vector<const char*>{"p-biere", "p-bissap"};
                lignes.push_back({{"id", id}, {"plat", plats[c.hasard(2)]}, {"quantite", 1 + c.hasard(2)},
                                  {"options", Json::array()}, {"note", ""}});
            }
            Json d{{"commande", c.id}, {"type", c.session.empty() ? "comptoir" : "sur_place"}, {"lignes", lignes}};
            if (!c.session.empty()) d["session"] = c.session;
            d["note_cuisine"] = "";
            c.enCours = {nouvelle(c.telephone, "commande.envoyer", d)};
            c.etape = Commande::cuisine;
            return;
        }
        case Commande::cuisine: {
            if (!applique("commande:" + c.id)) return;
            c.enCours.clear();
            for (const Json& t : etat()["tickets"])
                if (essai::lieu::texte(t, "commande") == c.id)
                    c.enCours.push_back(nouvelle(essai::lieu::texte(t, "poste") == "bar" ? kBar : kCuisine, "ticket.statut",
                                                 {{"ticket", t["id"]}, {"statut", "pret"}}));
            c.etape = Commande::servir;
            return;
        }
        case Commande::servir: {
            if (!tousAppliques(c.enCours)) return;
            Json lignes = Json::array();
            for (const auto& l : c.lignes)
                lignes.push_back(l.first);
            c.enCours = {nouvelle(c.telephone, "ligne.servir", {{"lignes", lignes}})};
            c.etape = c.promo ? Commande::remise : Commande::payer;
            return;
        }
        case Commande::remise: {
            // Decided by the cashier signed in, with her code: not while the register changes hands.
            if (!caisseOuverte() || m_releve > 0) return;
            Json d{{"type", "pourcentage"}, {"valeur", 10}, {"motif", "Code promo BIENVENUE"}, {"code_promo", "BIENVENUE"}};
            d[c.session.empty() ? "commande" : "session"] = c.session.empty() ? c.id : c.session;
            c.enCours = {nouvelle(kCaisse, "ligne.remise", d, pinCaisse())};
            c.etape = Commande::payer;
            return;
        }
        case Commande::payer:
            payer(c);
            return;
        case Commande::rembourser:
            if (!tousAppliques(c.enCours) || !caisseOuverte() || m_releve > 0) return;
            c.enCours = {nouvelle(kCaisse, "ardoise.rembourser", {{"mouvement", "remb-" + c.id}, {"caisse", m_caisse},
                                  {"ardoise", c.ardoise}, {"moyen", "especes"}, {"montant", m_ardoises[c.ardoise]}})};
            c.etape = Commande::finie;
            return;
        case Commande::finie:
            return;
        }
    }

    void payer(Commande& c) {
        // The register pays what it sees: the order (and its discount) at the venue, its own
        // earlier payments of the bill recorded.
        if (!tousAppliques(c.enCours) && !(c.paiements > 0 && tousFaits(c.enCours))) return;
        if (!applique("commande:" + c.id) || !caisseOuverte() || m_releve > 0) return;
        const long long du = reste(c);
        if (du <= 0) {
            c.etape = Commande::finie;
            c.enCours.clear();
            return;
        }
        Json d{{"paiement", "p-" + c.id + "-" + std::to_string(c.paiements + 1)}, {"caisse", m_caisse}};
        d[c.session.empty() ? "commande" : "session"] = c.session.empty() ? c.id : c.session;
        long long montant = du;
        std::string moyen = "especes";
        if (c.mode == "mobile") moyen = kMobileMoney[c.hasard(3)];
        if (c.mode == "parts") {
            const int restantes = std::max(1, c.parts - c.partsPayees);
            montant = restantes > 1 ? du / restantes : du;
            moyen = c.partsPayees % 2 ? "mtn_momo" : "especes";
            ++c.partsPayees;
        }
        if (c.mode == "plat") {
            // The next line not paid yet, for its own amount.
            for (const auto& [ligne, poste] : c.lignes) {
                bool payee = false;
                for (int k = 1; k <= c.paiements; ++k)
                    for (const Json& p : m_actions.at("paiement:p-" + c.id + "-" + std::to_string(k)).donnees.value("lignes", Json::array()))
                        payee = payee || p.value("ligne", "") == ligne;
                if (payee) continue;
                for (const Json& commande : etat()["commandes"])
                    if (const Json* l = essai::lieu::parId(commande["lignes"], ligne))
                        montant = essai::lieu::entier(*l, "montant") - essai::lieu::entier(*l, "remise");
                d["lignes"] = Json::array({{{"ligne", ligne}}});
                break;
            }
            montant = std::min(montant, du);
        }
        if (c.mode == "ardoise" && du <= 10000 && c.paiements == 0) {
            moyen = "ardoise";
            c.ardoise = "ard-" + c.id;
            d["nouvelle_ardoise"] = {{"id", c.ardoise}, {"nom", "Client " + c.id}};
            m_ardoises[c.ardoise] = montant;
        }
        if (moyen == "especes") d["montant_recu"] = (montant + 999) / 1000 * 1000;
        if (moyen != "especes" && moyen != "ardoise") d["reference_sms"] = "SMS" + std::to_string(100000000 + ++m_sms);
        d["moyen"] = moyen;
        d["montant"] = montant;
        d["pourboire"] = 0;
        ++c.paiements;
        ++m_bilan.paiements;
        c.enCours = {nouvelle(kCaisse, "paiement.enregistrer", d)};
        if (moyen == "ardoise" && c.hasard(2)) c.etape = Commande::rembourser;
    }

    // Halfway through, the first cashier counts her drawer blind and hands the register over.
    void releveDeCaisse() {
        if (m_releve == 0 && m_creees >= m_options.commandes / 2 && m_caisse == "caisse-awa") m_releve = 1;
        if (m_releve == 1 && registreCalme() && caisseLue()) {
            m_cloture = nouvelle(kCaisse, "caisse.cloturer", {{"caisse", m_caisse}, {"comptage", comptage(m_caisse)}}, "1234");
            m_releve = 2;
        } else if (m_releve == 2 && fait(m_cloture)) {
            m_releve = 3;
            m_appareils[kCaisse]->poserMembre("m-chantal", "3456");
            m_appareils[kCaisse]->envoyer({{"faire", "connecter"}, {"membre", "m-chantal"}, {"pin", "3456"}},
                                          [this](const Json& r) { m_releve = r.value("ok", false) ? 4 : 1000; });
        } else if (m_releve == 1000 && m_appareils[kCaisse]->pret()) {
            m_releve = 3; // killed or offline meanwhile: sign in again
            m_appareils[kCaisse]->envoyer({{"faire", "connecter"}, {"membre", "m-chantal"}, {"pin", "3456"}},
                                          [this](const Json& r) { m_releve = r.value("ok", false) ? 4 : 1000; });
        } else if (m_releve == 4) {
            m_caisse = "caisse-chantal";
            nouvelle(kCaisse, "caisse.ouvrir", {{"caisse", m_caisse}, {"type", "caisse"}, {"membre", "m-chantal"}, {"fond", 20000}}, "3456");
            m_ouverture = "caisse.ouvrir:" + m_caisse;
            m_releve = -1;
        }
    }

    // Nothing of the register still in flight, unknown or waiting, and its queue empty.
    bool registreCalme() {
        for (const auto& [cle, a] : m_actions)
            if (a.appareil == kCaisse && a.etat != Action::faite && a.etat != Action::refusee) return false;
        return calme(kCaisse);
    }

    // One register as the shift recorded it: the actions done on it.
    TotauxCaisse totauxDe(const std::string& caisse) const {
        TotauxCaisse t;
        for (const auto& [cle, a] : m_actions) {
            if (a.etat != Action::faite || essai::lieu::texte(a.donnees, "caisse") != caisse) continue;
            const long long m = essai::lieu::entier(a.donnees, "montant");
            if (a.type == "caisse.ouvrir") t.fond += essai::lieu::entier(a.donnees, "fond");
            if (a.type == "caisse.depense") t.depenses += m;
            if (a.type != "paiement.enregistrer") continue;
            ++t.encaissements;
            const std::string moyen = essai::lieu::texte(a.donnees, "moyen");
            if (moyen == "ardoise") t.aCredit += m;
            else if (moyen != "especes") t.mobileMoney[moyen] += m;
        }
        return t;
    }

    // Before its blind closing, the register reads its own totals, as its screen shows them; true
    // once it has (the register is settled then, and nothing is added to it before the closing).
    bool caisseLue() {
        if (m_caisseLue == m_caisse) return true;
        if (m_lectureCaisse || !m_appareils[kCaisse]->pret()) return false;
        m_lectureCaisse = true;
        const std::string caisse = m_caisse;
        m_appareils[kCaisse]->envoyer({{"faire", "lire"}, {"chemin", "/equipe/ma-caisse"}}, [this, caisse](const Json& r) {
            m_lectureCaisse = false;
            if (!r.contains("valeur")) return; // killed, or the network failed: read again
            for (const std::string& e : ecartsCaisse(totauxDe(caisse), r["valeur"]))
                faute("caisse " + caisse + " lue avant sa clôture : " + e);
            m_caisseLue = caisse;
        });
        return false;
    }

    // The blind count: what the cashier's own records say the drawer holds.
    Json comptage(const std::string& caisse) {
        long long especes = 0;
        for (const auto& [cle, a] : m_actions) {
            if (a.etat != Action::faite || essai::lieu::texte(a.donnees, "caisse") != caisse) continue;
            const long long m = essai::lieu::entier(a.donnees, "montant");
            if (a.type == "caisse.ouvrir") especes += essai::lieu::entier(a.donnees, "fond");
            if (a.type == "caisse.depense") especes -= m;
            if ((a.type == "paiement.enregistrer" || a.type == "ardoise.rembourser") && essai::lieu::texte(a.donnees, "moyen") == "especes")
                especes += m + essai::lieu::entier(a.donnees, "pourboire");
        }
        m_attendu[caisse] = especes;
        return Json{{"10000", especes / 10000}, {"1", especes % 10000}};
    }

    // ---- Faults ------------------------------------------------------------------------------------

    // The faults drawn for this order wait their turn: a cut while another lasts starts when it
    // ends, a device is killed once it runs again, an answer is lost once it can be.
    void prendrePannes(int n) {
        const CalendrierPannes::AuPassage& p = m_calendrier.auPassage(n);
        if (p.coupure) m_coupures.push_back(*p.coupure);
        if (p.miseAMort) m_morts.push_back(*p.miseAMort);
        if (p.perte) m_pertes.push_back(*p.perte);
    }

    void appliquerPannes() {
        if (!m_coupe && !m_coupures.empty()) {
            couper(m_coupures.front());
            m_coupures.pop_front();
        }
        for (auto it = m_morts.begin(); it != m_morts.end();) {
            if (!m_appareils[it->appareil]->vivant()) {
                ++it;
                continue;
            }
            tuer(it->appareil, it->relanceMs);
            it = m_morts.erase(it);
        }
        while (!m_pertes.empty() && perdreUneReponse(m_pertes.front()))
            m_pertes.pop_front();
    }

    void couper(const CalendrierPannes::Coupure& coupure) {
        const int quoi = coupure.type;
        m_coupe = quoi;
        ++m_numeroCoupure;
        if (quoi == kCoupeMuette) {
            // A network that takes the operations and never answers.
            for (const Cote cote : {Cote::Serveur, Cote::Relais})
                m_serveur->scripter("POST", "/v1/operations", Script::avecPanne(Panne::Suspendre), cote);
            m_perteArmee.clear();
        } else {
            if (quoi != kCoupeBoitier) m_serveur->arreter(Cote::Serveur);
            if (quoi != kCoupeServeur) m_serveur->arreter(Cote::Relais);
        }
        (quoi == kCoupeServeur ? m_bilan.coupuresServeur : quoi == kCoupeBoitier ? m_bilan.coupuresBoitier
                                                         : quoi == kCoupeTout    ? m_bilan.coupuresTout
                                                                                 : m_bilan.coupuresMuettes)++;
        m_finCoupure = std::chrono::steady_clock::now() + std::chrono::milliseconds(coupure.dureeMs);
    }

    void retablir() {
        if (m_coupe == kCoupeMuette) {
            m_serveur->effacerScripts();
            m_perteArmee.clear();
        }
        m_serveur->demarrer(Cote::Serveur);
        m_serveur->demarrer(Cote::Relais);
        m_coupe.reset();
        m_depuisRetablissement = std::chrono::steady_clock::now();
    }

    void tuer(int i, int relanceMs) {
        AppareilPilote& a = *m_appareils[i];
        if (!a.vivant()) return;
        a.tuer();
        ++m_bilan.tues;
        QTimer::singleShot(relanceMs, this, [this, i] { relancer(i); });
    }

    // Started again on the same folders, as after a power cut.
    void relancer(int i) {
        if (m_appareils[i]->vivant()) return;
        m_appareils[i]->lancer();
        m_depuisLancement[i] = std::chrono::steady_clock::now();
        m_sondages[i] = {};
    }

    // The next answer of the box, of the server or of both is lost after the venue applied it;
    // false when it cannot be now (the network does not answer at all, or that answer is to be
    // lost already).
    bool perdreUneReponse(int ou) {
        if (m_coupe == kCoupeMuette) return false;
        std::vector<Cote> cotes;
        if (ou != CalendrierPannes::kPerteServeur) cotes.push_back(Cote::Relais);
        if (ou != CalendrierPannes::kPerteBoitier) cotes.push_back(Cote::Serveur);
        for (const Cote cote : cotes)
            if (m_perteArmee[cote]) return false;
        for (const Cote cote : cotes) {
            m_serveur->scripter("POST", "/v1/operations", Script::avecPanne(Panne::CouperAvantTete).seulement(1), cote);
            m_perteArmee[cote] = true;
        }
        return true;
    }

    // ---- The end -----------------------------------------------------------------------------------

    void finir() {
        for (int i = 0; i < kAppareils; ++i)
            if (!calme(i)) return;
        for (const auto& [cle, a] : m_actions)
            if (a.etat != Action::faite && a.etat != Action::refusee) return;
        if (m_releve != -1 && m_releve != 0) return;
        if (m_clotureFinale.empty()) {
            if (!caisseLue()) return;
            m_clotureFinale = nouvelle(kCaisse, "caisse.cloturer", {{"caisse", m_caisse}, {"comptage", comptage(m_caisse)}}, pinCaisse());
            return;
        }
        if (!fait(m_clotureFinale) || !applique(m_clotureFinale)) return;
        if (m_lecturesFinales < 0) lireALaFin();
        if (m_lecturesFinales > 0) return;
        verifier();
        terminer();
    }

    // At the end the register reads the tabs, the bills still open and each table's bill; the
    // shift ends once every read has answered.
    void lireALaFin() {
        std::map<std::string, long long> soldes, payeParSession;
        std::set<std::string> sessions, commandes;
        for (const auto& [cle, a] : m_actions) {
            if (a.etat != Action::faite) continue;
            const long long m = essai::lieu::entier(a.donnees, "montant");
            if (a.type == "session.ouvrir") sessions.insert(essai::lieu::texte(a.donnees, "session"));
            if (a.type == "commande.envoyer") commandes.insert(essai::lieu::texte(a.donnees, "commande"));
            if (a.type == "paiement.enregistrer") {
                if (a.donnees.contains("nouvelle_ardoise")) soldes[essai::lieu::texte(a.donnees["nouvelle_ardoise"], "id")] += m;
                if (a.donnees.contains("session")) payeParSession[essai::lieu::texte(a.donnees, "session")] += m;
            }
            if (a.type == "ardoise.rembourser") soldes[essai::lieu::texte(a.donnees, "ardoise")] -= m;
        }
        m_lecturesFinales = 0;
        const auto lire = [this](const std::string& chemin, std::function<void(const Json&)> comparer) {
            ++m_lecturesFinales;
            m_lectures.emplace_back(chemin, std::move(comparer));
        };
        lire("/ardoises", [this, soldes](const Json& lue) {
            for (const std::string& e : ecartsArdoises(soldes, lue))
                faute("ardoises lues par la caisse : " + e);
        });
        lire("/caisse/additions-ouvertes", [this, sessions, commandes](const Json& lue) {
            for (const Json& addition : lue.is_array() ? lue : Json::array()) {
                const long long reste = essai::lieu::entier(addition, "reste_a_payer");
                if (sessions.count(essai::lieu::texte(addition, "session")) ||
                    commandes.count(essai::lieu::texte(addition, "commande")) || reste < 0)
                    faute("addition encore ouverte à la caisse : " + addition.dump());
            }
        });
        for (const std::string& session : sessions)
            lire("/sessions/" + session + "/detail", [this, session, paye = payeParSession[session]](const Json& lue) {
                for (const std::string& e : ecartsAddition(paye, lue))
                    faute("addition de " + session + " lue par la caisse : " + e);
            });
        lireSuivante();
    }

    // One read at a time, as a cashier opens one screen after another: a thousand at once would
    // only wait on each other past the client's time limits.
    void lireSuivante() {
        if (m_lectures.empty()) return;
        auto [chemin, comparer] = std::move(m_lectures.front());
        m_lectures.pop_front();
        m_appareils[kCaisse]->envoyer({{"faire", "lire"}, {"chemin", chemin}}, [this, chemin, comparer](const Json& r) {
            --m_lecturesFinales;
            if (r.contains("valeur")) comparer(r["valeur"]);
            else faute("lecture de " + chemin + " par la caisse : " + r.dump());
            lireSuivante();
        });
    }

    void terminer() {
        if (m_fin) std::exchange(m_fin, {})();
    }

    void verifier() {
        BilanQuart& b = m_bilan;
        b.verifie = true;
        b.renvoisDedupliques = m_serveur->renvoisDedupliques();
        // Every action recorded reached the venue once.
        for (const auto& [cle, a] : m_actions) {
            if (a.etat != Action::faite) continue;
            const int n = m_appliquees.count(cle) ? m_appliquees.at(cle) : 0;
            if (n == 0) {
                ++b.perdues;
                faute("perdue : " + cle + " (" + a.issue + ")");
            }
        }
        for (const auto& [cle, ids] : m_enveloppes)
            if (ids.size() > 1) {
                ++b.nouveauxIds;
                faute("envoyée sous " + std::to_string(ids.size()) + " identifiants : " + cle);
            }
        // The venue's totals per register and means of payment are the register's records.
        std::map<std::string, long long> lieu, appareils;
        for (const Json& p : etat()["paiements"]) {
            const std::string caisse = essai::lieu::texte(p, "caisse");
            if (caisse.rfind("caisse-", 0) == 0)
                lieu[caisse + "/" + essai::lieu::texte(p, "moyen")] += essai::lieu::entier(p, "montant");
        }
        for (const auto& [cle, a] : m_actions)
            if (a.etat == Action::faite && a.type == "paiement.enregistrer")
                appareils[essai::lieu::texte(a.donnees, "caisse") + "/" + essai::lieu::texte(a.donnees, "moyen")] +=
                    essai::lieu::entier(a.donnees, "montant");
        if (lieu != appareils) {
            std::ostringstream ecart;
            for (const auto& [k, v] : appareils)
                ecart << " " << k << " " << v << "/" << (lieu.count(k) ? lieu[k] : 0);
            faute("totaux du lieu différents de ceux de la caisse :" + ecart.str());
        }
        // Each blind closing found the cash the venue expected.
        for (const char* caisse : {"caisse-awa", "caisse-chantal"}) {
            const Json* c = essai::lieu::parId(etat()["caisses"], caisse);
            if (!c || essai::lieu::texte(*c, "statut") != "cloturee" || essai::lieu::entier(*c, "ecart", -1) != 0)
                faute(std::string("clôture de ") + caisse + " : " + (c ? c->dump() : "absente") + ", comptées " +
                      std::to_string(m_attendu[caisse]));
        }
        // No device left on a screen it cannot leave, nothing waiting.
        for (int i = 0; i < kAppareils; ++i) {
            const Sondage& s = m_sondages[i];
            const AppareilPilote& a = *m_appareils[i];
            if (s.file != 0 || s.dialogue || s.membre != a.reglages().membre || a.enAttente() > 1)
                faute("appareil " + a.reglages().nom + " : file " + std::to_string(s.file) + ", membre « " + s.membre +
                      " », " + std::to_string(a.enAttente()) + " réponses attendues");
        }
        // Resident memory, within one process: its last hour against its first, for the process
        // of each device that lived longest (a process started again starts small).
        for (int i = 0; i < kAppareils; ++i) {
            const std::vector<std::pair<double, int64_t>>* vie = nullptr;
            for (const auto& [lancement, releves] : m_vies[i])
                if (!vie || releves.back().first - releves.front().first > vie->back().first - vie->front().first) vie = &releves;
            if (!vie) continue;
            const double debut = vie->front().first, fin = vie->back().first;
            int64_t premiere = 0, derniere = 0;
            for (const auto& [t, rss] : *vie) {
                if (t <= debut + 1) premiere = std::max(premiere, rss);
                if (t >= fin - 1) derniere = std::max(derniere, rss);
            }
            std::ostringstream t;
            t.precision(2);
            t << m_appareils[i]->reglages().nom << " " << premiere / 1024 << " → " << derniere / 1024 << " Mo en "
              << std::fixed << fin - debut << " h";
            b.memoire.push_back(t.str());
            if (fin - debut >= 3 && derniere > premiere * 11 / 10) faute("mémoire de " + t.str() + " (plus de 10 %)");
        }
        // Every device went to the relay box first, and the server-alone cuts were carried by it.
        for (int i = 0; i < kAppareils; ++i)
            if (!m_sondages[i].boitier) faute("appareil " + m_appareils[i]->reglages().nom + " : n’utilise pas le boîtier");
        // An action queued during such a cut (the device still held the network for silent after a
        // cut of both) is sent on by its queue, through the box too: what counts is where its
        // envelope reached the venue.
        for (const auto& [numero, enveloppes] : m_coupuresServeur) {
            const auto parBoitier = std::count_if(enveloppes.begin(), enveloppes.end(), [this](const std::string& id) {
                const auto cote = m_coteEnveloppe.find(id);
                return cote != m_coteEnveloppe.end() && cote->second == Cote::Relais;
            });
            if (!enveloppes.empty() && parBoitier == 0)
                faute("coupure du serveur n° " + std::to_string(numero) + " : " + std::to_string(enveloppes.size()) +
                      " actions faites, aucune arrivée par le boîtier");
        }
    }

    OptionsQuart m_options;
    CalendrierPannes m_calendrier;
    std::deque<CalendrierPannes::Coupure> m_coupures; // cuts due, in order
    std::deque<CalendrierPannes::MiseAMort> m_morts;  // devices to kill once they run
    std::deque<int> m_pertes;                         // answers to lose once they can be
    int m_actionsACode = 0, m_numeroCoupure = 0;
    // Server-alone cuts by number: the envelopes of the actions done during it.
    std::map<int, std::vector<std::string>> m_coupuresServeur;
    std::map<std::string, Cote> m_coteEnveloppe; // envelope id -> the listener that received it last
    BilanQuart m_bilan;
    QElapsedTimer m_chrono;
    std::function<void()> m_fin;
    std::unique_ptr<ServeurFactice> m_serveur;
    std::vector<std::unique_ptr<AppareilPilote>> m_appareils;
    std::vector<Sondage> m_sondages;
    // Per device and per process (its start's number): the resident memory read (kB), with the
    // venue's clock (hours) at each reading.
    std::vector<std::map<int, std::vector<std::pair<double, int64_t>>>> m_vies;
    std::map<int, std::chrono::steady_clock::time_point> m_depuisLancement;
    std::chrono::steady_clock::time_point m_depuisRetablissement{};
    // 2026-12-11 09:00 in Benin: the shift starts.
    const std::chrono::system_clock::time_point m_debut = std::chrono::system_clock::from_time_t(1796976000);
    std::chrono::system_clock::time_point m_maintenant = m_debut;

    std::map<std::string, Action> m_actions;
    std::vector<std::string> m_ordre;
    std::vector<Commande> m_commandes;
    std::map<std::string, int> m_appliquees;               // key -> times applied
    std::map<std::string, std::set<std::string>> m_enveloppes; // key -> envelope ids received
    size_t m_lues = 0;
    std::map<Cote, bool> m_perteArmee;
    std::optional<int> m_coupe; // 0: server, 1: box, 2: both
    std::chrono::steady_clock::time_point m_finCoupure{};
    std::map<std::string, long long> m_ardoises, m_attendu;
    int m_creees = 0, m_formulaires = 0, m_releve = 0;
    int64_t m_sms = 0;
    std::string m_caisse, m_ouverture, m_cloture, m_clotureFinale;
    bool m_finale = false, m_lectureCaisse = false;
    std::string m_caisseLue;      // the register whose totals were read before its closing
    int m_lecturesFinales = -1;   // the end's reads still unanswered; -1: not asked yet
    std::deque<std::pair<std::string, std::function<void(const Json&)>>> m_lectures; // not sent yet
    int64_t m_prochainPoint = 10000;
    std::chrono::steady_clock::time_point m_progres = std::chrono::steady_clock::now();
};

} // namespace

std::string BilanQuart::texte() const {
    std::ostringstream t;
    t << "Commandes " << commandes << ", actions " << actions << " (paiements " << paiements << "), en " << secondes
      << " s ; pannes d’empreinte " << calendrier << "\n"
      << "Appareils tués " << tues << " ; coupures : serveur " << coupuresServeur << ", boîtier " << coupuresBoitier
      << ", les deux " << coupuresTout << ", sans réponse " << coupuresMuettes << "\n"
      << "Actions envoyées pendant une coupure (par le boîtier / par le serveur / en file / non faites) :";
    for (int type = 0; type < kTypesCoupure; ++type) {
        const ParCoupure& p = parCoupure[type];
        t << (type ? ";" : "") << " " << CalendrierPannes::nomCoupure(type) << " " << p.boitier << " / " << p.serveur
          << " / " << p.enFile << " / " << p.autres;
    }
    t << "\n"
      << "Opérations reçues : par le boîtier " << operationsBoitier << ", par le serveur " << operationsServeur << "\n"
      << "Réponses perdues " << reponsesPerdues << " (dont avec code " << reponsesPerduesAvecCode
      << ") ; renvois dédupliqués par le lieu " << renvoisDedupliques << "\n";
    if (verifie) {
        t << "Perdues " << perdues << ", appliquées deux fois " << doublees << ", envoyées sous plusieurs identifiants "
          << nouveauxIds << ", refusées " << refusees << ", attentes derrière un envoi sans réponse " << attentesDerriere
          << "\n"
          << "Mémoire (par appareil, son processus le plus long : 1re heure → dernière heure) :";
        for (const std::string& m : memoire)
            t << " " << m << ";";
        t << "\n";
    } else {
        t << "Arrêté avant la fin : pertes, totaux et mémoire non vérifiés ; appliquées deux fois jusque-là " << doublees
          << ", refusées " << refusees << "\n";
    }
    for (const std::string& f : fautes)
        t << "FAUTE " << f << "\n";
    return t.str();
}

BilanQuart jouerQuart(const OptionsQuart& options) {
    return Quart(options).jouer();
}

} // namespace service
