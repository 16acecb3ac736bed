/*
 * Drives the Windows spooler code against an in-memory fake, given as a table of plain functions
 * in the order the Fonctions struct lists them. Each fake function records its name in the global
 * faux, and fails or throws at the call that faux names. Each test resets faux and then checks the
 * outcome (Issue or exception) together with the exact sequence of calls. Later tests go through
 * SpouleurWindows and TransportParLiaison to check the worker thread, the user-facing messages and
 * the case where no spooler exists.
 */
#include "noyau/impression/spouleur.h"
#include "noyau/impression/spouleur_windows.h"
#include "noyau/impression/transport.h"

#include "commun/attendre.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <thread>

using namespace impression;
using spouleur::Fonctions;
using spouleur::Issue;

namespace {

// A spooler in memory: records every call, and fails or throws at the call it is told to.
struct Faux {
    // Names of the calls in the order they were made, compared against whole expected sequences.
    std::vector<std::string> appels;
    // The call whose name matches this one reports failure. An empty name never matches a call.
    std::string echecA;
    // The call whose name matches this one throws runtime_error after being recorded.
    std::string exceptionA;
    // Subtracted from the size that WritePrinter reports as written, to simulate a short write
    // that still returns success.
    std::uint32_t ecritsEnMoins = 0;
    // Printer name passed to OpenPrinterW.
    std::u16string nomOuvert;
    std::u16string document;
    std::u16string typeDonnees;
    // True when the document info given to StartDocPrinterW had a null output file.
    bool sansFichierSortie = false;
    // The last buffer given to WritePrinter.
    std::vector<std::uint8_t> recus;
    // The thread that called OpenPrinterW, used to show the work ran off the test thread.
    std::thread::id fil;
    // Printer names that enumPrinters lists.
    std::vector<std::u16string> installees;
    // Makes the listing fail even when the buffer is big enough.
    bool listeRefusee = false;
    // One "flags/name/level/size" entry per enumPrinters call.
    std::vector<std::string> argumentsListe;
};
// Shared by every fake function, since plain function pointers carry no state. It must be reset
// before each case.
Faux faux;
// Never dereferenced. Each fake call only compares against this value to check it got back the
// handle OpenPrinterW gave.
const auto poigneeFausse = reinterpret_cast<Fonctions::Poignee>(0x5EA1);

// Records the call first, so a failing or throwing call still appears in appels.
bool appel(const std::string& nom) {
    faux.appels.push_back(nom);
    if (faux.exceptionA == nom) throw std::runtime_error("spouleur en panne : " + nom);
    return faux.echecA != nom;
}

// Follows the two-call pattern: a null or too-small buffer gets only the required size and a
// result of 0. For example, {u"X"} needs one PrinterInfo4 entry plus 4 bytes for "X" and its
// terminator.
int enumPrinters(std::uint32_t drapeaux, char16_t* nom, std::uint32_t niveau, std::uint8_t* tampon,
                 std::uint32_t taille, std::uint32_t* requis, std::uint32_t* nombre) {
    faux.argumentsListe.push_back(std::to_string(drapeaux) + "/" + (nom ? "nom" : "-") + "/" +
                                  std::to_string(niveau) + "/" + std::to_string(taille));
    // Entries first, then their texts, as the spooler lays them out.
    std::size_t besoin = faux.installees.size() * sizeof(spouleur::PrinterInfo4);
    for (const auto& n : faux.installees)
        besoin += (n.size() + 1) * sizeof(char16_t);
    *requis = static_cast<std::uint32_t>(besoin);
    // This check comes before listeRefusee, so a refused listing still reports a size and forces a
    // second call.
    if (!tampon || taille < besoin) {
        *nombre = 0;
        return 0;
    }
    if (faux.listeRefusee) return 0;
    // The names are written after the block of entries, and each entry's first field points at its
    // own name.
    auto* textes = tampon + faux.installees.size() * sizeof(spouleur::PrinterInfo4);
    for (std::size_t i = 0; i < faux.installees.size(); ++i) {
        spouleur::PrinterInfo4 entree{reinterpret_cast<char16_t*>(textes), nullptr, 0};
        std::memcpy(tampon + i * sizeof entree, &entree, sizeof entree);
        const auto& n = faux.installees[i];
        std::memcpy(textes, n.c_str(), (n.size() + 1) * sizeof(char16_t));
        textes += (n.size() + 1) * sizeof(char16_t);
    }
    *nombre = static_cast<std::uint32_t>(faux.installees.size());
    return 1;
}
int openPrinter(char16_t* nom, Fonctions::Poignee* poignee, void* defauts) {
    faux.fil = std::this_thread::get_id();
    faux.nomOuvert = nom;
    // The call is recorded before checking defauts, so an unexpected defaults pointer fails
    // without hiding the call.
    if (!appel("OpenPrinterW") || defauts) return 0;
    *poignee = poigneeFausse;
    return 1;
}
std::uint32_t startDocPrinter(Fonctions::Poignee p, std::uint32_t niveau, std::uint8_t* document) {
    const auto* doc = reinterpret_cast<const spouleur::DocInfo1*>(document);
    faux.document = doc->nomDocument;
    faux.typeDonnees = doc->typeDonnees;
    faux.sansFichierSortie = doc->fichierSortie == nullptr;
    // Returns a nonzero value only on success, with the fake handle and level 1. Otherwise it
    // returns 0.
    return appel("StartDocPrinterW") && p == poigneeFausse && niveau == 1 ? 42 : 0;
}
int startPagePrinter(Fonctions::Poignee p) {
    return appel("StartPagePrinter") && p == poigneeFausse;
}
int writePrinter(Fonctions::Poignee p, void* octets, std::uint32_t taille, std::uint32_t* ecrits) {
    const auto* debut = static_cast<const std::uint8_t*>(octets);
    faux.recus.assign(debut, debut + taille);
    *ecrits = taille - faux.ecritsEnMoins;
    return appel("WritePrinter") && p == poigneeFausse;
}
int endPagePrinter(Fonctions::Poignee p) {
    return appel("EndPagePrinter") && p == poigneeFausse;
}
int endDocPrinter(Fonctions::Poignee p) {
    return appel("EndDocPrinter") && p == poigneeFausse;
}
int closePrinter(Fonctions::Poignee p) {
    return appel("ClosePrinter") && p == poigneeFausse;
}

// Aggregate order must match the member order of Fonctions, or calls would reach the wrong fake.
const Fonctions table{enumPrinters, openPrinter,    startDocPrinter, startPagePrinter,
                      writePrinter, endPagePrinter, endDocPrinter,   closePrinter};
const Fonctions* fausseSource() {
    return &table;
}
// Stands for a machine without a Windows spooler.
const Fonctions* aucuneSource() {
    return nullptr;
}

class Spouleur : public ::testing::Test {
protected:
    // Other tests that loop also reset faux per case, since a previous case leaves fields set.
    void SetUp() override { faux = Faux{}; }
};

// The adresse, not the nom, is what gets opened in Windows. The nom only appears in messages.
Imprimante windows(std::string nom = "Caisse", std::string adresse = "POS-80 Caisse é") {
    Imprimante i("p");
    i.nom = std::move(nom);
    i.liaison = Liaison::windows;
    i.adresse = std::move(adresse);
    return i;
}

// The complete successful job, in the order the spooler expects. Page and document are closed in
// reverse order of opening.
const std::vector<std::string> toutLeTravail{"OpenPrinterW", "StartDocPrinterW", "StartPagePrinter",
                                             "WritePrinter", "EndPagePrinter",   "EndDocPrinter",
                                             "ClosePrinter"};

} // namespace

// Any bytes, including 0 and 255, must reach WritePrinter untouched. The document is named Brasto,
// sent as RAW, with no output file.
TEST_F(Spouleur, TravailBrutReussi) {
    const std::vector<std::uint8_t> octets{27, 64, 'A', 0, 255, 10};
    EXPECT_EQ(spouleur::imprimerBrut(table, "POS-80 Caisse é", octets), Issue::imprime);
    EXPECT_EQ(faux.appels, toutLeTravail);
    EXPECT_EQ(faux.nomOuvert, u"POS-80 Caisse é");
    EXPECT_EQ(faux.document, u"Brasto");
    EXPECT_EQ(faux.typeDonnees, u"RAW");
    EXPECT_TRUE(faux.sansFichierSortie);
    EXPECT_EQ(faux.recus, octets);
}

// Each case checks that whatever was opened gets closed. A failed open closes nothing. A failed
// document start only closes the printer. A failed page start also ends the document.
TEST_F(Spouleur, ChaquePointDEchecFermeCeQuiEstOuvert) {
    struct Cas {
        std::string echecA;
        std::uint32_t ecritsEnMoins;
        Issue issue;
        std::vector<std::string> appels;
    };
    const Cas cas[] = {
        {"OpenPrinterW", 0, Issue::introuvable, {"OpenPrinterW"}},
        {"StartDocPrinterW", 0, Issue::refus, {"OpenPrinterW", "StartDocPrinterW", "ClosePrinter"}},
        {"StartPagePrinter",
         0,
         Issue::refus,
         {"OpenPrinterW", "StartDocPrinterW", "StartPagePrinter", "EndDocPrinter", "ClosePrinter"}},
        {"WritePrinter", 0, Issue::refus, toutLeTravail},
        {"", 1, Issue::refus, toutLeTravail},
        // The job is judged on its bytes: a page or document end that complains changes nothing.
        {"EndPagePrinter", 0, Issue::imprime, toutLeTravail},
        {"EndDocPrinter", 0, Issue::imprime, toutLeTravail},
    };
    // Resets faux for each case, so appels from one case do not leak into the next.
    for (const auto& c : cas) {
        faux = Faux{};
        faux.echecA = c.echecA;
        faux.ecritsEnMoins = c.ecritsEnMoins;
        // With an empty echecA, the case differs only by the short write, which is still judged a
        // refusal.
        EXPECT_EQ(spouleur::imprimerBrut(table, "P", {1, 2, 3}), c.issue) << c.echecA << c.ecritsEnMoins;
        EXPECT_EQ(faux.appels, c.appels) << c.echecA << c.ecritsEnMoins;
    }
}

// Same cleanup order as for failures, but the exception propagates. An exception thrown by
// ClosePrinter still leaves every earlier step done.
TEST_F(Spouleur, UneExceptionFinitLeDocumentEtFermeLImprimante) {
    const std::pair<std::string, std::vector<std::string>> cas[] = {
        {"OpenPrinterW", {"OpenPrinterW"}},
        {"StartDocPrinterW", {"OpenPrinterW", "StartDocPrinterW", "ClosePrinter"}},
        {"StartPagePrinter",
         {"OpenPrinterW", "StartDocPrinterW", "StartPagePrinter", "EndDocPrinter", "ClosePrinter"}},
        {"WritePrinter", toutLeTravail},
        {"EndPagePrinter",
         {"OpenPrinterW", "StartDocPrinterW", "StartPagePrinter", "WritePrinter", "EndPagePrinter",
          "EndDocPrinter", "ClosePrinter"}},
        {"EndDocPrinter", toutLeTravail},
        {"ClosePrinter", toutLeTravail},
    };
    for (const auto& [point, appels] : cas) {
        faux = Faux{};
        faux.exceptionA = point;
        EXPECT_THROW(spouleur::imprimerBrut(table, "P", {1}), std::runtime_error) << point;
        EXPECT_EQ(faux.appels, appels) << point;
    }
}

// Names come back converted from UTF-16 to UTF-8, in the spooler's order.
TEST_F(Spouleur, ImprimantesInstallees) {
    faux.installees = {u"EPSON TM-T20II Receipt", u"Caisse é", u"Microsoft Print to PDF"};
    EXPECT_EQ(spouleur::imprimantesInstallees(table),
              (std::vector<std::string>{"EPSON TM-T20II Receipt", "Caisse é", "Microsoft Print to PDF"}));
    // Size first, then the listing: local printers and connections (6), no name, level 4.
    ASSERT_EQ(faux.argumentsListe.size(), 2u);
    EXPECT_EQ(faux.argumentsListe[0], "6/-/4/0");
    EXPECT_EQ(faux.argumentsListe[1].substr(0, 6), "6/-/4/");

    faux = Faux{};
    // With nothing installed, no second call is made because the required size is 0.
    EXPECT_TRUE(spouleur::imprimantesInstallees(table).empty());
    EXPECT_EQ(faux.argumentsListe.size(), 1u); // nothing installed: the first call needs 0 bytes

    // A listing refused on its second call yields an empty list rather than an error.
    faux = Faux{};
    faux.installees = {u"X"};
    faux.listeRefusee = true;
    EXPECT_TRUE(spouleur::imprimantesInstallees(table).empty());
}

// envoyer and chercher return awaitable tasks; essai::attendre blocks until each one finishes.
TEST_F(Spouleur, TransportSurUnFilDeTravail) {
    SpouleurWindows transport(&fausseSource);
    const Octets octets{27, 64, 'x', 10};
    essai::attendre(transport.envoyer(windows(), octets));
    EXPECT_EQ(faux.recus, octets);
    EXPECT_EQ(faux.nomOuvert, u"POS-80 Caisse é"); // the printer's "adresse" names it in Windows
    // The spooler calls run on a thread other than the caller's.
    EXPECT_NE(faux.fil, std::this_thread::get_id());

    // Introuvable maps to the "no longer installed" message. Any refusal, whether at document
    // start or at write time, maps to the "Windows refuse" message. Both name the printer by its
    // nom.
    const std::pair<std::string, std::string> echecs[] = {
        {"OpenPrinterW", "« Caisse » n’est plus installée dans Windows."},
        {"StartDocPrinterW", "Windows refuse d’imprimer sur « Caisse ». Est-elle allumée et branchée ?"},
        {"WritePrinter", "Windows refuse d’imprimer sur « Caisse ». Est-elle allumée et branchée ?"},
    };
    // The loop reuses one transport and resets faux for each case.
    for (const auto& [point, message] : echecs) {
        faux = Faux{};
        faux.echecA = point;
        try {
            essai::attendre(transport.envoyer(windows(), octets));
            ADD_FAILURE() << point;
        } catch (const ErreurImpression& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
    // Any other failure of the worker reaches the caller as it is.
    faux = Faux{};
    faux.exceptionA = "WritePrinter";
    // Unlike failures, an exception is not turned into ErreurImpression, and the cleanup sequence
    // still runs in full.
    EXPECT_THROW(essai::attendre(transport.envoyer(windows(), octets)), std::runtime_error);
    EXPECT_EQ(faux.appels, toutLeTravail);

    faux = Faux{};
    faux.installees = {u"POS-80", u"Bar"};
    // Each found printer has its name both as label and as address.
    EXPECT_EQ(essai::attendre(transport.chercher(Liaison::windows)),
              (std::vector<AppareilImprimante>{{"POS-80", "POS-80"}, {"Bar", "Bar"}}));
}

TEST_F(Spouleur, UnTravailQuiFinitAussitotEstVuFini) {
    // A worker often ends before its caller starts waiting for it, at any point of that start (the
    // more so when several run at once): every end is seen, none is left waiting.
    SpouleurWindows absent(&aucuneSource);
    // 25 batches of 16 concurrent jobs that fail at once, to give each finish many chances to race
    // the start of the wait.
    for (int lot = 0; lot < 25; ++lot) {
        auto tous = [&absent]() -> QCoro::Task<int> {
            std::vector<QCoro::Task<>> taches;
            for (int i = 0; i < 16; ++i)
                taches.push_back(absent.envoyer(windows(), {1}));
            int refus = 0;
            for (auto& tache : taches) {
                try {
                    co_await std::move(tache);
                } catch (const ErreurImpression&) {
                    ++refus;
                }
            }
            co_return refus;
        };
        try {
            // All 16 must end in ErreurImpression within the bound given to attendre. Any
            // runtime_error from waiting fails the test with the batch number.
            EXPECT_EQ(essai::attendre(tous(), 5000), 16);
        } catch (const std::runtime_error& e) {
            FAIL() << "lot " << lot << " : " << e.what();
        }
    }
}

TEST_F(Spouleur, SansSpouleurWindows) {
    // This machine has no Windows spooler: printing and searching fail with a printing error.
    SpouleurWindows absent(&aucuneSource);
    // The default TransportParLiaison is expected to give the same message for the Windows link on
    // this machine.
    TransportParLiaison systeme;
    for (TransportChercheur* t :
         {static_cast<TransportChercheur*>(&absent), static_cast<TransportChercheur*>(&systeme)}) {
        try {
            essai::attendre(t->envoyer(windows(), {1}));
            ADD_FAILURE();
        } catch (const ErreurImpression& e) {
            EXPECT_STREQ(e.what(), SpouleurWindows::messageSansSpouleur);
        }
        try {
            essai::attendre(t->chercher(Liaison::windows));
            ADD_FAILURE();
        } catch (const ErreurImpression& e) {
            EXPECT_STREQ(e.what(), SpouleurWindows::messageSansSpouleur);
        }
    }
    // Network printers are typed in by address: their search is empty at once.
    EXPECT_TRUE(essai::attendre(systeme.chercher(Liaison::reseau)).empty());
}
