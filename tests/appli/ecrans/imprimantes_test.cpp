// The printer set-up dialog: adding, testing, editing and removing printers of this device, the
// search of Windows printers, and a list that cannot be read; its pictures go to the gallery.
#include "commun/parcours.h"
#include "appli/etat/banc_impression.h"
#include "appli/ui/kit_essai.h"
#include "ecrans/imprimantes/imprimantes.h"
#include "etat/impression.h"
#include "etat/imprimantes.h"
#include "moteur/elements/constructeurs.h"
#include "moteur/execution/lancer.h"
#include "moteur/navigation/navigateur.h"
#include "moteur/navigation/portee_etat.h"
#include "ui/bouton.h"

#include <gtest/gtest.h>

using namespace essai_impression;
using namespace moteur;
using namespace std::chrono_literals;
using impression::AppareilImprimante;
using impression::Imprimante;
using impression::Liaison;
using impression::Usage;

namespace {

// Network printers go through TCP as usual; a search answers what the test sets.
class TransportEssai final : public impression::TransportChercheur {
public:
    // Sending goes through the real transport (TransportParLiaison), so a network printer such as
    // an ImprimanteEcoute on a local port receives actual bytes; only the search is replaced.
    QCoro::Task<> envoyer(Imprimante imprimante, impression::Octets octets) override {
        co_await m_vrai.envoyer(std::move(imprimante), std::move(octets));
    }
    // The liaison is recorded before `panne` is checked, so a search that throws is still counted.
    // In ChoisitUneImprimanteDeWindows one empty, one failing and one successful search leave
    // three Liaison::windows entries.
    QCoro::Task<std::vector<AppareilImprimante>> chercher(Liaison liaison) override {
        liaisons.push_back(liaison);
        if (panne) throw impression::ErreurImpression(*panne);
        co_return trouvees;
    }
    // The answer of every later search, until the test changes it.
    std::vector<AppareilImprimante> trouvees;
    // When set, each search throws ErreurImpression carrying this text instead of returning
    // `trouvees`.
    std::optional<std::string> panne;
    // Every liaison a search was asked for, in call order.
    std::vector<Liaison> liaisons;

private:
    impression::TransportParLiaison m_vrai;
};

class EcranImprimantes {
public:
    explicit EcranImprimantes(AppareilEssai& appareil) : m_appareil(appareil) {
        essai_kit::chargerPolices();
        transport = std::make_shared<TransportEssai>();
        // The fake transport is placed in the container before the tree is mounted, so it is
        // already there when the printer screen first reads transportProvider.
        conteneur.notifier(transportProvider).poserEtat(transport);
        t.monter(cree<PorteeEtat>(
            conteneur, cree<Navigateur>(cree<Constructeur>(
                           [](Contexte&) -> PtrElement { return boite({.couleur = 0xFFF3F5FB}); }, "page"))));
        // The screen is opened from the "page" node, which sits under the Navigator mounted just
        // above it.
        lancer(ouvrirImprimantes(*t.parCle("page")));
        attendre();
    }
    // An empty box replaces the tree in the destructor body, which runs before the members are
    // destroyed, so the screen's state goes while `conteneur` and `transport` still exist.
    ~EcranImprimantes() { t.monter(boite({})); }

    // The condition never holds, so this pumps frames until the `ms` limit runs out, then moves
    // the virtual clock 300 ms so transitions finish.
    void attendre(int ms = 300) {
        essai::attendreQue(
            [&] {
                t.pomper();
                return false;
            },
            ms);
        t.avancer(300ms);
    }
    // Pumps until `condition` holds (the database answers on its own thread, slower under load).
    bool quand(const std::function<bool()>& condition) {
        return essai::attendreQue([&] {
            t.pomper();
            return condition();
        });
    }
    // The ASSERT in this void helper only leaves the helper, so the caller keeps running after a
    // missing text has already failed the test.
    void taper(const std::string& texte) {
        Noeud* n = t.parTexte(texte);
        ASSERT_NE(n, nullptr) << texte;
        t.taper(n);
        attendre();
    }
    void saisir(const std::string& cle, const std::string& texte) {
        t.entrerTexte(t.parCle(cle), texte);
        // A short wait is enough here: typing starts no transition.
        attendre(50);
    }
    bool actif(const std::string& cle) {
        Noeud* n = t.parCle(cle);
        // A button counts as enabled when its onTap is set. The reference dynamic_cast throws
        // std::bad_cast if the key is on an element that is not a Bouton.
        return n && bool(dynamic_cast<const Bouton&>(n->element()).onTap);
    }
    std::vector<Imprimante> stockees() {
        // The setting is read straight from the device, not from the screen; a device with no
        // setting gives an empty list.
        const auto texte = m_appareil.reglage("imprimantes");
        return texte ? impression::imprimantesDepuisTexte(*texte) : std::vector<Imprimante>{};
    }

    Testeur t{{1024, 1400}, 1};
    Conteneur conteneur;
    std::shared_ptr<TransportEssai> transport;

private:
    AppareilEssai& m_appareil;
};

} // namespace

TEST(EcranImprimantes, AjouteUneImprimanteQuandLeFormulaireEstValable) {
    AppareilEssai appareil("caisse");
    EcranImprimantes e(appareil);
    EXPECT_TRUE(e.t.parTexte("Aucune imprimante"));
    e.taper("Ajouter une imprimante");
    ASSERT_TRUE(e.t.parTexte("Nouvelle imprimante"));
    // A new printer: network, 80 mm, cash register only, no automatic row, no drawer ticked.
    EXPECT_FALSE(e.t.parTexte("Sortir les commandes toutes seules"));
    EXPECT_TRUE(e.t.parTexte("Un tiroir-caisse y est branché"));
    EXPECT_FALSE(e.actif("enregistrer"));
    // The name is typed with spaces around it; the stored name is expected trimmed to "Comptoir".
    e.saisir("nom", "  Comptoir ");
    struct Cas {
        const char* adresse;
        bool valable;
    };
    for (const Cas& c : {Cas{"10.0.0.300", false}, Cas{"10.0.0", false}, Cas{"10.0.0.a", false},
                         Cas{"192.168.001.010", true}}) {
        e.saisir("adresse", c.adresse);
        EXPECT_EQ(e.actif("enregistrer"), c.valable) << c.adresse;
    }
    e.taper("Un tiroir-caisse y est branché");
    e.taper("Les commandes du bar");
    // The automatic-output row is absent before (first check) and appears only once the bar usage
    // is ticked.
    EXPECT_TRUE(e.t.parTexte("Sortir les commandes toutes seules"));
    e.taper("Papier 58 mm");
    // Port 9100 and 32 columns are never typed: they come from the defaults and from the 58 mm
    // paper.
    e.taper("Enregistrer");
    ASSERT_TRUE(e.quand(
        [&] { return e.t.parTexte("192.168.001.010 · papier 58 mm · Bar, Caisse · tiroir-caisse"); }));
    EXPECT_FALSE(e.t.parTexte("Nouvelle imprimante"));
    const auto liste = e.stockees();
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0].nom, "Comptoir");
    EXPECT_EQ(liste[0].port, 9100);
    EXPECT_EQ(liste[0].colonnes, 32);
    // The stored order is caisse then bar, while the summary shows "Bar, Caisse".
    EXPECT_EQ(liste[0].usages, (std::vector<Usage>{Usage::caisse, Usage::bar}));
    // Expected on, although its row was never tapped after it appeared.
    EXPECT_TRUE(liste[0].automatique);
    EXPECT_TRUE(liste[0].tiroir);
}

TEST(EcranImprimantes, EssaieModifieEtRetire) {
    AppareilEssai appareil("caisse");
    ImprimanteEcoute ecoute;
    Imprimante cuisine = ecoute.imprimante("Cuisine", {Usage::cuisine});
    Imprimante caisse = ecoute.imprimante("Caisse", {Usage::caisse}, true);
    // No one listens on this port, so the cash printer's test ticket fails with the "ne répond
    // pas" toast while the kitchen ticket reaches `ecoute`.
    caisse.port = portFerme();
    appareil.poserReglage("imprimantes", impression::texteImprimantes({cuisine, caisse}));
    EcranImprimantes e(appareil);
    Toasts toasts(e.conteneur);
    // The list comes from the device setting and appears only after the database answers, so the
    // test waits for the row keyed by the printer's id.
    ASSERT_TRUE(e.quand([&] { return e.t.parCle(Cle(caisse.id)); }));
    e.t.taper(e.t.parCle(Cle("essai:" + cuisine.id)));
    // Waiting for the kitchen job before tapping the second test keeps the toast order fixed:
    // recus[0] is the kitchen success.
    ASSERT_TRUE(essai::attendreQue([&] {
        e.t.pomper();
        return ecoute.travaux.size() == 1;
    }));
    e.t.taper(e.t.parCle(Cle("essai:" + caisse.id)));
    ASSERT_TRUE(essai::attendreQue([&] {
        e.t.pomper();
        return toasts.recus.size() == 2;
    }));
    EXPECT_EQ(toasts.recus[0].texte, "Ticket d’essai envoyé à « Cuisine ».");
    EXPECT_EQ(toasts.recus[1].type, TypeAnnonce::erreur);
    EXPECT_EQ(toasts.recus[1].texte, "« Caisse » ne répond pas. Est-elle allumée et sur le même réseau ?");

    // Editing keeps the id and the place; the port becomes the usual one; a drawer needs the cash usage.
    e.t.taper(e.t.parCle(Cle("modifier:" + caisse.id)));
    e.attendre();
    // Unticking the cash usage hides the drawer row and leaves no usage, so saving is refused
    // until the kitchen usage is ticked.
    e.taper("Les additions et les clôtures de caisse");
    EXPECT_FALSE(e.t.parTexte("Un tiroir-caisse y est branché"));
    EXPECT_FALSE(e.actif("enregistrer")); // no usage left
    e.taper("Les commandes de la cuisine");
    EXPECT_TRUE(e.t.parTexte("Sortir les commandes toutes seules"));
    e.saisir("nom", "Passe");
    e.taper("Enregistrer");
    // The form is known to be closed once no node carries the "enregistrer" key.
    ASSERT_TRUE(e.quand([&] { return e.t.parTexte("Passe") && !e.t.parCle("enregistrer"); }));
    auto liste = e.stockees();
    ASSERT_EQ(liste.size(), 2u);
    // The edited printer stays at index 1, after Cuisine, with its id unchanged.
    EXPECT_EQ(liste[1].id, caisse.id);
    EXPECT_EQ(liste[1].nom, "Passe");
    // Back to 9100 although it was saved with `portFerme()`.
    EXPECT_EQ(liste[1].port, 9100);
    EXPECT_FALSE(liste[1].tiroir);
    EXPECT_EQ(liste[1].usages, std::vector<Usage>{Usage::cuisine});

    e.t.taper(e.t.parCle(Cle("modifier:" + cuisine.id)));
    e.attendre();
    e.taper("Retirer cette imprimante");
    // Removal is checked through the row disappearing, then through the stored list.
    ASSERT_TRUE(e.quand([&] { return !e.t.parCle(Cle(cuisine.id)); }));
    liste = e.stockees();
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_EQ(liste[0].id, caisse.id);
    EXPECT_FALSE(e.t.parCle(Cle(cuisine.id)));
    EXPECT_TRUE(e.t.parCle(Cle(caisse.id)));
}

TEST(EcranImprimantes, ChoisitUneImprimanteDeWindows) {
    AppareilEssai appareil("caisse");
    EcranImprimantes e(appareil);
    Toasts toasts(e.conteneur);
    e.taper("Ajouter une imprimante");
    e.saisir("adresse", "10.0.0.7");
    e.taper("Imprimante de ce PC");
    EXPECT_TRUE(e.t.parTexte(
        "L’imprimante doit déjà être installée dans Windows, par câble USB, Bluetooth ou réseau."));
    e.taper("Chercher les imprimantes"); // the address was emptied with the change of connection
    EXPECT_TRUE(e.t.parTexte(
        "Aucune imprimante trouvée. Vérifiez qu’elle est allumée et préparée comme indiqué plus haut."));
    e.transport->panne = "Le spouleur ne répond pas.";
    // The thrown text becomes the only error toast, and the button shows its label again.
    e.taper("Chercher les imprimantes");
    EXPECT_EQ(toasts.textes(TypeAnnonce::erreur), std::vector<std::string>{"Le spouleur ne répond pas."});
    EXPECT_TRUE(e.t.parTexte("Chercher les imprimantes")); // not stuck on "Recherche…"
    e.transport->panne.reset();
    const std::string longNom = "EPSON TM-T20III Receipt de la caisse 2";
    e.transport->trouvees = {{longNom, longNom}, {"Bureau", "Bureau"}};
    e.taper("Chercher les imprimantes");
    e.taper(longNom);
    EXPECT_TRUE(e.t.parTexte("Choisie : " + longNom));
    // The name is 38 characters and the field keeps the first 30, which end on the space after
    // "la".
    EXPECT_EQ(e.t.texteDe(e.t.parCle("nom")), longNom.substr(0, 30));
    EXPECT_TRUE(e.actif("enregistrer"));
    // Three searches were made, the failed one included, all over the Windows liaison.
    EXPECT_EQ(e.transport->liaisons, std::vector<Liaison>(3, Liaison::windows));
    // Back to the network: the address is empty again, so nothing can be saved yet.
    e.taper("Wi-Fi ou câble réseau");
    EXPECT_FALSE(e.actif("enregistrer"));
}

TEST(EcranImprimantes, UneListeIllisibleNEstPasEcrasee) {
    AppareilEssai appareil("caisse");
    // This is readable JSON but not a printer list: the screen shows none and must not overwrite
    // it.
    appareil.poserReglage("imprimantes", "[1, 2]");
    EcranImprimantes e(appareil);
    Toasts toasts(e.conteneur);
    EXPECT_TRUE(e.t.parTexte("Aucune imprimante"));
    e.taper("Ajouter une imprimante");
    e.saisir("nom", "Caisse");
    e.saisir("adresse", "10.0.0.7");
    e.taper("Enregistrer");
    // Both are needed: the toast says the save ended, and the button is enabled again afterwards.
    ASSERT_TRUE(e.quand([&] { return !toasts.recus.empty() && e.actif("enregistrer"); }));
    EXPECT_TRUE(e.t.parTexte("Nouvelle imprimante")); // the form stays open
    EXPECT_EQ(toasts.textes(TypeAnnonce::erreur),
              std::vector<std::string>{
                  "La liste des imprimantes de cet appareil n’a pas pu être lue : rien n’a été changé."});
    // The setting is left exactly as it was.
    EXPECT_EQ(appareil.reglage("imprimantes"), "[1, 2]");
    EXPECT_TRUE(e.actif("enregistrer")); // the form is usable again
}

GALERIE(EcranImprimantes, Galerie) {
    AppareilEssai appareil("caisse");
    Imprimante cuisine;
    cuisine.nom = "Cuisine";
    cuisine.adresse = "192.168.1.50";
    cuisine.usages = {Usage::cuisine, Usage::bar};
    // A Windows printer whose adresse holds the name of the installed printer, 32 columns, with a
    // drawer.
    Imprimante caisse;
    caisse.nom = "Caisse";
    caisse.liaison = Liaison::windows;
    caisse.adresse = "EPSON TM-T20";
    caisse.colonnes = 32;
    caisse.usages = {Usage::caisse};
    caisse.tiroir = true;
    appareil.poserReglage("imprimantes", impression::texteImprimantes({cuisine, caisse}));
    EcranImprimantes e(appareil);
    // Wait for the list, then let transitions finish before the first picture.
    ASSERT_TRUE(e.quand([&] { return e.t.parCle(Cle(caisse.id)); }));
    e.attendre();
    const QString dossier = essai_kit::dossierGalerie();
    EXPECT_TRUE(e.t.enregistrerPng(dossier + "/imprimantes-liste.png"));
    e.t.taper(e.t.parCle(Cle("modifier:" + caisse.id)));
    e.attendre();
    EXPECT_TRUE(e.t.enregistrerPng(dossier + "/imprimantes-fiche-windows.png"));
    // The third picture shows the form after the kitchen usage is ticked.
    e.taper("Les commandes de la cuisine");
    EXPECT_TRUE(e.t.enregistrerPng(dossier + "/imprimantes-fiche-cuisine.png"));
}
